// The simulated store backend: memory plus a save log.
#include "platform/sim/store_backend.h"

namespace jr::sim {

// Keeps each store as a map in memory and applies a save to it key by key, as a patch and not a
// replacement. A save attempt is logged with its outcome before the data changes, while seeding
// writes past the log.
std::map<std::string, StoreValue> SimStoreBackend::load(const std::string& store) {
  auto it = data_.find(store);
  return it == data_.end() ? std::map<std::string, StoreValue>{} : it->second;
}

bool SimStoreBackend::save(const std::string& store, const Changes& changes) {
  const bool ok = !fail_next_;
  // One attempt uses up the switch, so a retry succeeds unless it is set again.
  fail_next_ = false;
  log_.push_back(Save{store, changes, ok});
  if (!ok) return false;
  auto& values = data_[store];
  for (const auto& [key, v] : changes) {
    if (v) {
      values[key] = *v;
    } else {
      // An empty optional means delete; erasing an absent key does nothing.
      values.erase(key);
    }
  }
  return true;
}

void SimStoreBackend::seed(const std::string& store, const std::string& key, StoreValue v) {
  data_[store][key] = std::move(v);
}

const std::map<std::string, StoreValue>& SimStoreBackend::saved(const std::string& store) const {
  static const std::map<std::string, StoreValue> kEmpty;
  auto it = data_.find(store);
  return it == data_.end() ? kEmpty : it->second;
}

std::optional<StoreValue> SimStoreBackend::saved_value(const std::string& store,
                                                       const std::string& key) const {
  const auto& values = saved(store);
  auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

}  // namespace jr::sim
