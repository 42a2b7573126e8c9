// The stores in the browser: one localStorage entry per store ("jokeradio/" + name), written
// whole by each save (synchronous and durable across restarts); a long text (a kept joke list)
// goes beside it into IndexedDB through the page's durable storage (shell/durable.js).
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/store.h"
#include "platform/web/store_codec.h"

namespace jr::platform::web {

class WebStoreBackend : public StoreBackend {
 public:
  explicit WebStoreBackend(std::string prefix = "jokeradio/") : prefix_(std::move(prefix)) {}
  // An entry that cannot be read is kept aside as "<key>.unreadable-<time>", with a line on the
  // console, and the store starts empty (as the desktop does with an unreadable file). A text
  // kept beside that is not found (its write did not finish before the page went) is absent,
  // with a line on the console.
  std::map<std::string, StoreValue> load(const std::string& store) override;
  // False when the browser refuses the write (storage full or blocked): the changes stay pending.
  // A text kept beside is written in the background: its write failing later is reported on the
  // console, and the next start finds it absent.
  bool save(const std::string& store,
            const std::map<std::string, std::optional<StoreValue>>& changes) override;

 private:
  std::string record_key(const std::string& store, const std::string& key,
                         const std::string& stamp) const;
  std::string prefix_;
  long long stamps_ = 0;
  // As last loaded or saved; a text kept beside is here as its stamp only.
  std::map<std::string, std::map<std::string, StoreItem>> saved_;
};

}  // namespace jr::platform::web
