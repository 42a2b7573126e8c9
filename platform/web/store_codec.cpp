// Stores as JSON text for localStorage (see store_codec.h).
#include "platform/web/store_codec.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

namespace jr::platform::web {

// Turns a store's map into JSON text and back, tagging each value with its kind so that a text
// that looks like a number stays text. Decoding is all or nothing: one malformed entry rejects the
// whole store, and the caller never gets a partial map.
std::string encode_store(const std::map<std::string, StoreValue>& values) {
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [key, v] : values) {
    if (const auto* s = std::get_if<std::string>(&v))
      j[key] = nlohmann::json::array({"t", *s});
    else
      j[key] = nlohmann::json::array({"n", store_value_text(v)});
  }
  // With the replace handler, invalid UTF-8 in a text becomes U+FFFD; the default handler would
  // throw here.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::map<std::string, StoreValue>> decode_store(std::string_view text) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  std::map<std::string, StoreValue> values;
  for (const auto& [key, v] : j.items()) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_string() || !v[1].is_string())
      return std::nullopt;
    const std::string kind = v[0].get<std::string>();
    const std::string body = v[1].get<std::string>();
    if (kind == "t") {
      values[key] = body;
    } else if (kind == "n") {
      char* end = nullptr;
      double d = std::strtod(body.c_str(), &end);
      // strtod must consume the whole body: "1.5x" stops after three of four characters and is
      // refused. The empty check is separate because there end already equals the body's end.
      if (body.empty() || end != body.c_str() + body.size()) return std::nullopt;
      values[key] = d;
    } else {
      return std::nullopt;
    }
  }
  return values;
}

}  // namespace jr::platform::web
