// The simulated store backend: stores in memory, a log of every save (store name and changes),
// and a switch that makes the next save fail.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/store.h"

namespace jr::sim {

using jr::platform::StoreValue;

class SimStoreBackend : public jr::platform::StoreBackend {
 public:
  using Changes = std::map<std::string, std::optional<StoreValue>>;
  struct Save {
    std::string store;
    Changes changes;
    bool ok = true;
  };

  std::map<std::string, StoreValue> load(const std::string& store) override;
  bool save(const std::string& store, const Changes& changes) override;

  // Data present before the app starts (as if saved by an earlier run); not logged.
  void seed(const std::string& store, const std::string& key, StoreValue v);
  void fail_next_save() { fail_next_ = true; }

  // What is durable now, by store; and every save attempt, failed ones included.
  const std::map<std::string, StoreValue>& saved(const std::string& store) const;
  std::optional<StoreValue> saved_value(const std::string& store, const std::string& key) const;
  const std::vector<Save>& saves() const { return log_; }

 private:
  std::map<std::string, std::map<std::string, StoreValue>> data_;
  std::vector<Save> log_;
  bool fail_next_ = false;
};

}  // namespace jr::sim
