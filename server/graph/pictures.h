// Pictures the server draws itself: a teller's profile picture for the Graph stand-in (colours
// from the user id) and the anonymous teller's picture. JPEG, 100 x 100.
#pragma once

#include <string>
#include <string_view>

namespace jr::server {

std::string profile_picture_jpeg(std::string_view user_id);
std::string anonymous_picture_jpeg();

}  // namespace jr::server
