// The text form of one store in the browser's localStorage: a JSON object of its keys, each
// value ["t", text], ["n", number text] (numbers as text keep NaN and the infinities) or
// ["d", stamp] for a long text kept beside the entry, in the page's durable storage.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/store.h"

namespace jr::platform::web {

// localStorage holds a few MB per site (about 5 million characters in Chromium and WebKit), all
// stores together; a text longer than this goes to IndexedDB, whose quota is far larger.
inline constexpr size_t kBesideAbove = 64 * 1024;
bool kept_beside(const StoreValue& v);

// A text kept beside the entry under this stamp (a new one at each write, so an entry and a
// record written by different saves never pass for each other).
struct Beside {
  std::string stamp;
  bool operator==(const Beside&) const = default;
};
using StoreItem = std::variant<StoreValue, Beside>;

std::string encode_entry(const std::map<std::string, StoreItem>& items);
// nullopt when the text is not an entry written by encode_entry (corrupt, or another program's).
// Entries written before texts went beside (only "t" and "n", of any length) read as they are.
std::optional<std::map<std::string, StoreItem>> decode_entry(std::string_view text);

// One save of a store: its entry's items after the changes, the texts to write beside (key ->
// its new stamp; the text is the change's) and the records the entry no longer names (key -> old
// stamp), to remove once the entry is written. Without durable storage every value stays inline.
struct EntrySave {
  std::map<std::string, StoreItem> items;
  std::map<std::string, std::string> put;
  std::map<std::string, std::string> drop;
};
EntrySave plan_save(const std::map<std::string, StoreItem>& saved,
                    const std::map<std::string, std::optional<StoreValue>>& changes,
                    bool durable_storage, const std::function<std::string()>& new_stamp);

// The same for a store whose values are all in the entry.
std::string encode_store(const std::map<std::string, StoreValue>& values);
std::optional<std::map<std::string, StoreValue>> decode_store(std::string_view text);

}  // namespace jr::platform::web
