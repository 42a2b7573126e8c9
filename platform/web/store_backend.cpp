// localStorage under the stores (see store_backend.h).
#include "platform/web/store_backend.h"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>

#include "platform/web/store_codec.h"

namespace jr::platform::web {
namespace {

// The entry's text (malloc'd, the caller frees) or null when there is none or storage is barred.
EM_JS(char*, jr_storage_get, (const char* key), {
  try {
    var v = window.localStorage.getItem(UTF8ToString(key));
    // getItem gives null for a missing entry, which becomes a null pointer; an empty string is not
    // null and comes back as a one-byte buffer holding just the terminator.
    if (v == null) return 0;
    var n = lengthBytesUTF8(v) + 1;
    var p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
  } catch (e) {
    return 0;
  }
});

EM_JS(int, jr_storage_set, (const char* key, const char* value), {
  try {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    return 1;
  } catch (e) {
    console.warn("jokeradio: the store cannot be written: " + e);
    return 0;
  }
});

}  // namespace

// Every path through load() also resets saved_[store], the base that save() builds on. So load a
// store before saving it: otherwise save() starts from an empty map and the whole-entry write
// drops the keys already in the browser.
std::map<std::string, StoreValue> WebStoreBackend::load(const std::string& store) {
  std::string key = prefix_ + store;
  char* raw = jr_storage_get(key.c_str());
  if (!raw) return saved_[store] = {};
  std::string text(raw);
  std::free(raw);
  auto values = decode_store(text);
  if (!values) {
    // The text is copied under another key because the next save() rewrites the original entry
    // whole.
    std::string aside =
        key + ".unreadable-" + std::to_string(static_cast<long long>(emscripten_get_now()));
    jr_storage_set(aside.c_str(), text.c_str());
    std::fprintf(stderr, "jokeradio: the store %s cannot be read; kept as %s\n", store.c_str(),
                 aside.c_str());
    return saved_[store] = {};
  }
  return saved_[store] = *values;
}

bool WebStoreBackend::save(const std::string& store,
                           const std::map<std::string, std::optional<StoreValue>>& changes) {
  // Changes go into a copy, so a refused write leaves saved_ as it was. A change without a value
  // removes its key: saved {a, b} with changes {a: none, c: 3} writes {b, c}.
  auto next = saved_[store];
  for (const auto& [k, v] : changes) {
    if (v)
      next[k] = *v;
    else
      next.erase(k);
  }
  std::string key = prefix_ + store;
  if (!jr_storage_set(key.c_str(), encode_store(next).c_str())) return false;
  saved_[store] = std::move(next);
  return true;
}

}  // namespace jr::platform::web
