// The identity strings the app sends as `fb_response`: the login form with the profile, the
// secure form with the token and the normal form, built from one Facebook login.
#pragma once

#include <string>
#include <string_view>

namespace jr::app {

struct FacebookUser;

// A value as one field of an identity string: the server splits at "|", so a "|" inside a
// profile value (a name, say) is replaced by a blank rather than shifting every later field.
std::string identity_field(std::string_view value);

// id|name|first_name|last_name|email|gender|FB (a field the profile lacks is empty).
std::string login_identity(std::string_view user_id, const FacebookUser& u);
// id|token|FB: for the secure endpoint only.
std::string secure_identity(std::string_view user_id, std::string_view token);
// id|0|0|0|0|0|FB: every ordinary request after a login.
std::string normal_identity(std::string_view user_id);

}  // namespace jr::app
