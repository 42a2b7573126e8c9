// Building the identity strings of a Facebook login (see identity.h).
#include "app/social/identity.h"

#include "app/social/social_state.h"

namespace jr::app {

std::string identity_field(std::string_view value) {
  std::string out(value);
  for (char& ch : out)
    if (ch == '|') ch = ' ';
  return out;
}

std::string login_identity(std::string_view user_id, const FacebookUser& u) {
  std::string out = identity_field(user_id);
  // The separator precedes each value, so an empty one still holds its place: id 7 with only the
  // name Ana gives 7|Ana|||||FB.
  for (const std::string* f : {&u.name, &u.first_name, &u.last_name, &u.email, &u.gender}) {
    out += '|';
    out += identity_field(*f);
  }
  return out + "|FB";
}

std::string secure_identity(std::string_view user_id, std::string_view token) {
  return identity_field(user_id) + "|" + identity_field(token) + "|FB";
}

std::string normal_identity(std::string_view user_id) {
  // The five zeros fill the places of the login form's five profile values, so both forms have
  // seven fields.
  return identity_field(user_id) + "|0|0|0|0|0|FB";
}

}  // namespace jr::app
