// Where the named stores persist (SQLite on the desktop, IndexedDB on the web, memory in the
// simulator): a device each platform implements; Store (platform/store.h) works on it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

namespace jr::platform {

using StoreValue = std::variant<std::string, double>;

class StoreBackend {
 public:
  virtual ~StoreBackend() = default;
  // Every key of a store as last saved; empty for a store never saved.
  virtual std::map<std::string, StoreValue> load(const std::string& store) = 0;
  // Applies the changes in one step (one transaction): a value writes, nullopt removes.
  // Returns false when the change could not be made durable (the store keeps it pending).
  virtual bool save(const std::string& store,
                    const std::map<std::string, std::optional<StoreValue>>& changes) = 0;
};

}  // namespace jr::platform
