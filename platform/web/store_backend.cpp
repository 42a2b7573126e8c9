// localStorage and, for long texts, IndexedDB under the stores (see store_backend.h).
#include "platform/web/store_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace jr::platform::web {
namespace {

// The entry's text (malloc'd, the caller frees) or null when there is none or storage is barred.
EM_JS(char*, jr_storage_get, (const char* key), {
  try {
    var v = window.localStorage.getItem(UTF8ToString(key));
    if (v == null) return 0;
    // lengthBytesUTF8 leaves out the terminating zero that stringToUTF8 writes, hence the extra
    // byte: "é" needs 2 + 1 = 3.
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

// save() asks this at each call; on 0, plan_save keeps even long texts inline in the entry.
EM_JS(int, jr_durable_ready, (), { return window.jrDurable && window.jrDurable.db ? 1 : 0; });

// A text kept beside (malloc'd, the caller frees) or null when the page has none under the key.
EM_JS(char*, jr_durable_get, (const char* key), {
  var v = window.jrDurable && window.jrDurable.storeGet(UTF8ToString(key));
  if (typeof v != "string") return 0;
  var n = lengthBytesUTF8(v) + 1;
  var p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});

EM_JS(int, jr_durable_put, (const char* key, const char* text, size_t size), {
  return window.jrDurable && window.jrDurable.storePut(UTF8ToString(key), UTF8ToString(text, size))
             ? 1
             : 0;
});

EM_JS(void, jr_durable_remove, (const char* key), {
  if (window.jrDurable) window.jrDurable.storeRemove(UTF8ToString(key));
});

}  // namespace

// With prefix "p/", store "a", key "b" and stamp "5.1" this gives "p/a\nb\n5.1". load() and save()
// must build it alike, or a record is not found again.
std::string WebStoreBackend::record_key(const std::string& store, const std::string& key,
                                        const std::string& stamp) const {
  return prefix_ + store + "\n" + key + "\n" + stamp;
}

std::map<std::string, StoreValue> WebStoreBackend::load(const std::string& store) {
  std::string key = prefix_ + store;
  // Cleared before the early returns, so after an absent or unreadable entry the next save() plans
  // from an empty store, not from stale items.
  auto& saved = saved_[store];
  saved.clear();
  char* raw = jr_storage_get(key.c_str());
  if (!raw) return {};
  std::string text(raw);
  std::free(raw);
  auto items = decode_entry(text);
  if (!items) {
    // This is a copy: the original entry stays under its own key until a later save() overwrites
    // it.
    std::string aside =
        key + ".unreadable-" + std::to_string(static_cast<long long>(emscripten_get_now()));
    jr_storage_set(aside.c_str(), text.c_str());
    std::fprintf(stderr, "jokeradio: the store %s cannot be read; kept as %s\n", store.c_str(),
                 aside.c_str());
    return {};
  }
  std::map<std::string, StoreValue> values;
  for (auto& [k, item] : *items) {
    if (auto* v = std::get_if<StoreValue>(&item)) {
      // Copied before the move below, since v points into item.
      values.emplace(k, *v);
      saved.emplace(k, std::move(item));
      continue;
    }
    const std::string record = record_key(store, k, std::get<Beside>(item).stamp);
    char* beside = jr_durable_get(record.c_str());
    // The key stays out of saved too, so the next successful save() writes an entry that no longer
    // names this stamp.
    if (!beside) {
      std::fprintf(stderr, "jokeradio: the value %s of the store %s was not kept; it is absent\n",
                   k.c_str(), store.c_str());
      continue;
    }
    values.emplace(k, std::string(beside));
    std::free(beside);
    saved.emplace(k, std::move(item));
  }
  return values;
}

bool WebStoreBackend::save(const std::string& store,
                           const std::map<std::string, std::optional<StoreValue>>& changes) {
  // The counter keeps stamps made in the same millisecond apart, such as "1000.1" and "1000.2".
  auto plan = plan_save(saved_[store], changes, jr_durable_ready() != 0, [this] {
    return std::to_string(static_cast<long long>(emscripten_date_now())) + "." +
           std::to_string(++stamps_);
  });
  std::vector<std::string> written;
  bool ok = true;
  for (const auto& [k, stamp] : plan.put) {
    const auto& text = std::get<std::string>(*changes.at(k));
    // Noted before the put, so the cleanup below also covers a record whose put was refused.
    written.push_back(record_key(store, k, stamp));
    if (!jr_durable_put(written.back().c_str(), text.data(), text.size())) {
      ok = false;
      break;
    }
  }
  std::string key = prefix_ + store;
  // The entry is written after its records are handed over. If either step fails, only the new
  // records are removed: the old entry and the records it names are untouched, and saved_ still
  // describes them.
  if (!ok || !jr_storage_set(key.c_str(), encode_entry(plan.items).c_str())) {
    for (const auto& r : written) jr_durable_remove(r.c_str());
    return false;
  }
  // Only now does the stored entry no longer name the old records; removed earlier, a failed write
  // would leave it pointing at nothing.
  for (const auto& [k, stamp] : plan.drop) jr_durable_remove(record_key(store, k, stamp).c_str());
  saved_[store] = std::move(plan.items);
  return true;
}

}  // namespace jr::platform::web
