// navigator.language, navigator.wakeLock and window.open under the Device interface.
#include "platform/web/device.h"

#include <emscripten.h>

#include <cstdlib>

#include "platform/web/page_config.h"

namespace jr::platform::web {
namespace {

EM_JS(char*, jr_device_language, (), {
  var tag = navigator.language || "en-US";
  var n = lengthBytesUTF8(tag) + 1;
  var p = _malloc(n);
  stringToUTF8(tag, p, n);
  return p;
});

EM_JS(void, jr_device_wake_lock, (int on), {
  var d = Module.jrDevice || (Module.jrDevice = {});
  if (!on) {
    if (d.lock) d.lock.release().catch(function(){});
    d.lock = null;
    return;
  }
  if (d.lock || !navigator.wakeLock || document.visibilityState != "visible") return;
  navigator.wakeLock.request("screen")
      .then(function(l) {
        d.lock = l;
        l.addEventListener(
            "release", function() {
              if (d.lock == l) d.lock = null;
            });
      })
      .catch(function(e) { console.warn("jokeradio: no wake lock: " + e); });
});

EM_JS(int, jr_device_open, (const char* url), {
  var w = window.open(UTF8ToString(url), "_blank", "noopener");
  // With noopener the browser returns null even when the tab opened; only a thrown error or a
  // popup blocker's refusal is known to fail.
  return 1;
});

}  // namespace

std::string WebDevice::locale() const {
  char* raw = jr_device_language();
  std::string tag = raw ? raw : "en-US";
  std::free(raw);
  return locale_from_language_tag(tag);
}

void WebDevice::set_keep_awake(bool on) {
  keep_awake_ = on;
  jr_device_wake_lock(on ? 1 : 0);
}

void WebDevice::page_shown() {
  if (keep_awake_) jr_device_wake_lock(1);
}

bool WebDevice::open_url(const std::string& url) {
  opened_.push_back(url);
  return jr_device_open(url.c_str()) != 0;
}

}  // namespace jr::platform::web
