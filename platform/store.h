// Named key-value stores with explicit save. A Store keeps its values in memory and its
// pending changes until save(); the platform's StoreBackend (devices/store_backend.h) persists
// them.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/devices/store_backend.h"

namespace jr::platform {

// Text form of a value: a text as it is, a number in the shortest decimal form that reads back
// the same ("12", "0.5", "NaN").
std::string store_value_text(const StoreValue& v);

class Store {
 public:
  Store(std::string name, StoreBackend& backend);
  const std::string& name() const { return name_; }

  bool has(const std::string& key) const { return find(key) != nullptr; }
  std::optional<StoreValue> get(const std::string& key) const;
  // The value as text; nullopt when absent.
  std::optional<std::string> text(const std::string& key) const;
  void set(const std::string& key, StoreValue v);
  void remove(const std::string& key);
  // Writes every pending change through the backend; true when it is durable.
  bool save();
  size_t pending() const { return pending_.size(); }

 private:
  const StoreValue* find(const std::string& key) const;  // nullptr when absent
  std::string name_;
  StoreBackend& backend_;
  // The values as last saved, and the changes since (each value is in one of them only).
  std::map<std::string, StoreValue> values_;
  std::map<std::string, std::optional<StoreValue>> pending_;
};

// Opens each store once and hands out the same object afterwards.
class Stores {
 public:
  explicit Stores(StoreBackend& backend) : backend_(backend) {}
  Store& open(const std::string& name);
  // Lets an open store's values go from memory when none of its changes is pending (a store
  // written for a later start and seldom read); the next open loads it from the backend again.
  // False, the store staying open, while changes are pending. References to it end.
  bool close(const std::string& name);

  // The open stores with their values and pending changes, copied: a harness saves them and
  // puts them back to set the app to that moment (stores opened since are closed again; the
  // Store objects are new, so references to the old ones end).
  using Saved = std::map<std::string, Store>;
  Saved save() const;
  void restore(const Saved& saved);

 private:
  StoreBackend& backend_;
  std::map<std::string, std::unique_ptr<Store>> open_;
};

}  // namespace jr::platform
