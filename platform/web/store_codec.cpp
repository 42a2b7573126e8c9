// Stores as JSON text for localStorage (see store_codec.h).
#include "platform/web/store_codec.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

namespace jr::platform::web {

// Counts bytes, and the limit itself stays inline: a text of 65536 goes into the entry, one of
// 65537 beside it. Numbers never go beside.
bool kept_beside(const StoreValue& v) {
  const auto* s = std::get_if<std::string>(&v);
  return s && s->size() > kBesideAbove;
}

std::string encode_entry(const std::map<std::string, StoreItem>& items) {
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [key, item] : items) {
    if (const auto* b = std::get_if<Beside>(&item)) {
      j[key] = nlohmann::json::array({"d", b->stamp});
      continue;
    }
    const auto& v = std::get<StoreValue>(item);
    if (const auto* s = std::get_if<std::string>(&v))
      j[key] = nlohmann::json::array({"t", *s});
    else
      j[key] = nlohmann::json::array({"n", store_value_text(v)});
  }
  // Compact output; bytes that are not valid UTF-8 become U+FFFD, where the default handler would
  // make dump() throw.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::map<std::string, StoreItem>> decode_entry(std::string_view text) {
  // With exceptions off, a syntax error gives a discarded value, tested next.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  std::map<std::string, StoreItem> items;
  for (auto& [key, v] : j.items()) {
    // One malformed item refuses the whole entry, so load() sets it aside instead of keeping a
    // part of it.
    if (!v.is_array() || v.size() != 2 || !v[0].is_string() || !v[1].is_string())
      return std::nullopt;
    const std::string kind = v[0].get<std::string>();
    std::string& body = v[1].get_ref<std::string&>();
    if (kind == "t") {
      items[key] = StoreValue(std::move(body));
    } else if (kind == "n") {
      char* end = nullptr;
      double d = std::strtod(body.c_str(), &end);
      // strtod must use up the whole text: "12x" stops at the x and is refused. An empty text
      // would pass the end test, so it is checked by itself.
      if (body.empty() || end != body.c_str() + body.size()) return std::nullopt;
      items[key] = StoreValue(d);
    } else if (kind == "d" && !body.empty()) {
      items[key] = Beside{std::move(body)};
    } else {
      return std::nullopt;
    }
  }
  return items;
}

// Works on a copy of saved, so the caller's items stay valid if the save fails. Replacing a long
// text stamped "5.1" by another gives drop[key] = "5.1", put[key] = the new stamp, and an item
// naming the new one.
EntrySave plan_save(const std::map<std::string, StoreItem>& saved,
                    const std::map<std::string, std::optional<StoreValue>>& changes,
                    bool durable_storage, const std::function<std::string()>& new_stamp) {
  EntrySave out{saved, {}, {}};
  for (const auto& [key, change] : changes) {
    auto was = out.items.find(key);
    if (was != out.items.end()) {
      // The stamp is copied out before the erase destroys it.
      if (const auto* b = std::get_if<Beside>(&was->second)) out.drop[key] = b->stamp;
      out.items.erase(was);
    }
    // No value means the key is removed, which the erase above has done.
    if (!change) continue;
    if (durable_storage && kept_beside(*change)) {
      std::string stamp = new_stamp();
      out.put[key] = stamp;
      out.items.emplace(key, Beside{std::move(stamp)});
    } else {
      out.items.emplace(key, *change);
    }
  }
  return out;
}

// No length test here: every text stays inline, however long.
std::string encode_store(const std::map<std::string, StoreValue>& values) {
  std::map<std::string, StoreItem> items;
  for (const auto& [key, v] : values) items.emplace(key, v);
  return encode_entry(items);
}

std::optional<std::map<std::string, StoreValue>> decode_store(std::string_view text) {
  auto items = decode_entry(text);
  if (!items) return std::nullopt;
  std::map<std::string, StoreValue> values;
  for (auto& [key, item] : *items) {
    if (auto* v = std::get_if<StoreValue>(&item))
      values.emplace(key, std::move(*v));
    else
      return std::nullopt;  // a value kept beside: the backend reads the entry itself
  }
  return values;
}

}  // namespace jr::platform::web
