// The desktop's secret store: the Secret Service of the user's session (GNOME Keyring, KeePassXC,
// KWallet...) reached over the session bus through libsecret; memory only where there is none.
#pragma once

#include <memory>
#include <string>

#include "platform/devices/secret_store.h"

namespace jr::platform::desktop {

// Secrets in the Secret Service's default collection, one item per key and installation (the
// scope: the app's data folder, so a fresh installation starts with no session), labelled for
// the user who looks into the keyring. Calls block on the bus (a locked keyring may ask to be
// unlocked).
class LibsecretStore : public SecretStore {
 public:
  explicit LibsecretStore(std::string scope) : scope_(std::move(scope)) {}
  std::optional<std::string> load(const std::string& key) override;
  bool save(const std::string& key, const std::string& secret) override;
  void erase(const std::string& key) override;
  bool lasting() const override { return true; }

 private:
  std::string scope_;
};

// The Secret Service when the session bus (DBUS_SESSION_BUS_ADDRESS) offers one that answers;
// otherwise a memory store, so a secret is never written anywhere else.
std::unique_ptr<SecretStore> open_secret_store(const std::string& scope);

}  // namespace jr::platform::desktop
