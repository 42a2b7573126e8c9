// The stores in the browser: one localStorage entry per store ("jokeradio/" + name), written
// whole by each save (localStorage is synchronous and durable across reloads and restarts).
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/store.h"

namespace jr::platform::web {

class WebStoreBackend : public StoreBackend {
 public:
  explicit WebStoreBackend(std::string prefix = "jokeradio/") : prefix_(std::move(prefix)) {}
  // An entry that cannot be read is kept aside as "<key>.unreadable-<time>", with a line on the
  // console, and the store starts empty (as the desktop does with an unreadable file).
  std::map<std::string, StoreValue> load(const std::string& store) override;
  // False when the browser refuses the write (storage full or blocked): the changes stay pending.
  bool save(const std::string& store,
            const std::map<std::string, std::optional<StoreValue>>& changes) override;

 private:
  std::string prefix_;
  std::map<std::string, std::map<std::string, StoreValue>> saved_;  // as last loaded or saved
};

}  // namespace jr::platform::web
