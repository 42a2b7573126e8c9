// Named key-value stores: values in memory, pending changes until save() hands them to the
// backend in one step. A failed save keeps the changes pending for the next save.
#include "platform/store.h"

#include <charconv>
#include <cmath>

#include "platform/double_chars.h"

namespace jr::platform {

std::string store_value_text(const StoreValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  const double d = std::get<double>(v);
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  if (d == 0) return "0";  // -0 reads as "0" as well
  char buf[32];
  auto res = double_to_chars(buf, buf + sizeof buf, d);  // shortest form that reads back the same
  return std::string(buf, res.ptr);
}

Store::Store(std::string name, StoreBackend& backend)
    : name_(std::move(name)), backend_(backend), values_(backend_.load(name_)) {}

const StoreValue* Store::find(const std::string& key) const {
  // A pending change is the value now; the saved values hold the rest.
  if (auto p = pending_.find(key); p != pending_.end()) return p->second ? &*p->second : nullptr;
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

std::optional<StoreValue> Store::get(const std::string& key) const {
  const StoreValue* v = find(key);
  if (v == nullptr) return std::nullopt;
  return *v;
}

std::optional<std::string> Store::text(const std::string& key) const {
  const StoreValue* v = find(key);
  if (v == nullptr) return std::nullopt;
  return store_value_text(*v);
}

void Store::set(const std::string& key, StoreValue v) {
  // Held once: the pending change, until a save moves it among the saved values.
  pending_[key] = std::move(v);
}

void Store::remove(const std::string& key) {
  pending_[key] = std::nullopt;
}

bool Store::save() {
  if (pending_.empty()) return true;
  if (!backend_.save(name_, pending_)) return false;
  for (auto& [key, v] : pending_) {
    if (v)
      values_[key] = std::move(*v);
    else
      values_.erase(key);
  }
  pending_.clear();
  return true;
}

Store& Stores::open(const std::string& name) {
  auto it = open_.find(name);
  if (it == open_.end()) it = open_.emplace(name, std::make_unique<Store>(name, backend_)).first;
  return *it->second;
}

bool Stores::close(const std::string& name) {
  auto it = open_.find(name);
  if (it == open_.end()) return true;
  if (it->second->pending() > 0) return false;
  open_.erase(it);
  return true;
}

Stores::Saved Stores::save() const {
  Saved saved;
  for (const auto& [name, store] : open_) saved.emplace(name, *store);
  return saved;
}

void Stores::restore(const Saved& saved) {
  open_.clear();
  for (const auto& [name, store] : saved) open_.emplace(name, std::make_unique<Store>(store));
}

}  // namespace jr::platform
