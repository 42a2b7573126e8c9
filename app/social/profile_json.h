// Reading the Graph API's answer to the profile query ("/me" with name, first_name,
// last_name, gender, email) into the profile record.
#pragma once

#include <optional>
#include <string_view>

#include "app/social/social_state.h"

namespace jr::app {

// nullopt when the text is no JSON object or is the Graph's error answer ({"error": ...}).
// A field that is absent or not a text (the user declined the e-mail, say) reads as "".
std::optional<FacebookUser> parse_profile(std::string_view json_text);

}  // namespace jr::app
