// The web's blob store: the memory window in front of the page's IndexedDB.
#include "platform/web/blob_store.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace jr::platform::web {
namespace {

// The names of the blobs the page read before the start, one a line ("" when none).
EM_JS(char*, jr_durable_media_names, (), {
  var m = (window.jrDurable && window.jrDurable.media) || {};
  var s = Object.keys(m).join("\n");
  var n = lengthBytesUTF8(s) + 1;
  var p = _malloc(n);
  stringToUTF8(s, p, n);
  return p;
});

// One of them handed over (and dropped from the page's memory).
EM_JS(uint8_t*, jr_durable_media_take, (const char* name, int* size), {
  var m = (window.jrDurable && window.jrDurable.media) || {}, k = UTF8ToString(name), b = m[k];
  delete m[k];
  HEAP32[size >> 2] = 0;
  if (!b || !b.length) return 0;
  var p = _malloc(b.length);
  HEAPU8.set(b, p);
  HEAP32[size >> 2] = b.length;
  return p;
});

EM_JS(void, jr_durable_media_put, (const char* name, const uint8_t* bytes, int size), {
  if (window.jrDurable)
    window.jrDurable.mediaPut(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
});

EM_JS(void, jr_durable_media_remove, (const char* name), {
  if (window.jrDurable) window.jrDurable.mediaRemove(UTF8ToString(name));
});

}  // namespace

WebBlobStore::WebBlobStore() {
  char* raw = jr_durable_media_names();
  const std::string names = raw ? raw : "";
  std::free(raw);
  std::vector<std::string> list;
  size_t at = 0;
  while (at < names.size()) {
    size_t end = names.find('\n', at);
    if (end == std::string::npos) end = names.size();
    list.push_back(names.substr(at, end - at));
    at = end + 1;
  }
  // Most recent first from the page: the oldest goes in first, so it is the first to leave.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    int size = 0;
    uint8_t* bytes = jr_durable_media_take(it->c_str(), &size);
    if (bytes) window_.put(*it, std::vector<uint8_t>(bytes, bytes + size));
    std::free(bytes);
  }
}

std::optional<std::vector<uint8_t>> WebBlobStore::read(const std::string& name) {
  return window_.get(name);
}

bool WebBlobStore::write(const std::string& name, const std::vector<uint8_t>& bytes) {
  window_.put(name, bytes);
  jr_durable_media_put(name.c_str(), bytes.data(), static_cast<int>(bytes.size()));
  return true;
}

void WebBlobStore::remove(const std::string& name) {
  window_.remove(name);
  jr_durable_media_remove(name.c_str());
}

}  // namespace jr::platform::web
