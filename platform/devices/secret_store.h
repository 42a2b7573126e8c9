// Secrets the device keeps between runs (the Facebook token), and the memory store used where
// the device offers no secret store. Every call is synchronous, on the app thread.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace jr::platform {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // The secret kept under `key`; nullopt when there is none or the store cannot be read.
  virtual std::optional<std::string> load(const std::string& key) = 0;
  // Keeps `secret` under `key` in place of one kept before; false when it could not be kept.
  virtual bool save(const std::string& key, const std::string& secret) = 0;
  // Forgets the secret under `key`; none there is no error.
  virtual void erase(const std::string& key) = 0;
  // True when a saved secret outlives the process.
  virtual bool lasting() const = 0;
};

// Secrets for this run only.
class MemorySecretStore : public SecretStore {
 public:
  std::optional<std::string> load(const std::string& key) override {
    auto it = secrets_.find(key);
    if (it == secrets_.end()) return std::nullopt;
    return it->second;
  }
  bool save(const std::string& key, const std::string& secret) override {
    secrets_[key] = secret;
    return true;
  }
  void erase(const std::string& key) override { secrets_.erase(key); }
  bool lasting() const override { return false; }

 private:
  std::map<std::string, std::string> secrets_;
};

}  // namespace jr::platform
