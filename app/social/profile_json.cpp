// The Graph profile answer read with nlohmann_json, without exceptions (see profile_json.h).
#include "app/social/profile_json.h"

#include <nlohmann/json.hpp>

namespace jr::app {

// Syntax, shape and error checks come first, so the field lookups below run on an object alone.
std::optional<FacebookUser> parse_profile(std::string_view json_text) {
  // Without exceptions, malformed text yields a discarded value, which the next test has to catch.
  const auto doc = nlohmann::json::parse(json_text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object() || doc.contains("error")) return std::nullopt;
  auto text = [&doc](const char* key) -> std::string {
    auto it = doc.find(key);
    // The type test keeps get from throwing: {"id": 42} leaves id empty.
    return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  FacebookUser u;
  u.id = text("id");
  u.name = text("name");
  u.first_name = text("first_name");
  u.last_name = text("last_name");
  u.email = text("email");
  u.gender = text("gender");
  return u;
}

}  // namespace jr::app
