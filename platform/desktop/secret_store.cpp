// The Secret Service through libsecret's synchronous calls, and the choice between it and
// memory (see secret_store.h).
#include "platform/desktop/secret_store.h"

#include <libsecret/secret.h>

#include <cstdlib>

namespace jr::platform::desktop {
namespace {

// Reads, writes and clears strings in the keyring under a (scope, key) pair, and picks between the
// keyring and memory. The store's methods and the lookup helper pass one shared schema and the
// same two attributes, so what save() writes is what load() finds and erase() clears.
// open_secret_store() makes one trial lookup, and only a lookup that ends without an error selects
// the keyring.
const SecretSchema* schema() {
  static const SecretSchema s = {"org.jokeradio.Secret",
                                 SECRET_SCHEMA_NONE,
                                 {{"scope", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                 0,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr};
  return &s;
}

// A lookup that tells a missing secret (nullopt, no error) from an unreachable store (error).
std::optional<std::string> lookup(const std::string& scope, const std::string& key, bool* failed) {
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "scope", scope.c_str(),
                                              "key", key.c_str(), nullptr);
  // A missing item leaves both error and secret null, so failed becomes false; the flag is taken
  // before error is freed.
  if (failed) *failed = error != nullptr;
  if (error) g_error_free(error);
  if (!secret) return std::nullopt;
  // Copied first, because secret_password_free() wipes and releases libsecret's buffer.
  std::string out(secret);
  secret_password_free(secret);
  return out;
}

}  // namespace

std::optional<std::string> LibsecretStore::load(const std::string& key) {
  // With nullptr for the flag, an unreachable store and a missing secret both come back as
  // nullopt.
  return lookup(scope_, key, nullptr);
}

bool LibsecretStore::save(const std::string& key, const std::string& secret) {
  GError* error = nullptr;
  const std::string label = "Joke radio (" + scope_ + "): " + key;
  // An item with the same attributes is replaced, not doubled; the label plays no part in the
  // match.
  const gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                 secret.c_str(), nullptr, &error, "scope",
                                                 scope_.c_str(), "key", key.c_str(), nullptr);
  if (error) g_error_free(error);
  return ok != FALSE;
}

void LibsecretStore::erase(const std::string& key) {
  GError* error = nullptr;
  secret_password_clear_sync(schema(), nullptr, &error, "scope", scope_.c_str(), "key", key.c_str(),
                             nullptr);
  if (error) g_error_free(error);
}

std::unique_ptr<SecretStore> open_secret_store(const std::string& scope) {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (bus != nullptr && *bus != '\0') {
    bool failed = true;
    // Nothing needs to be stored under "probe": finding no item is still an answer without an
    // error.
    lookup(scope, "probe", &failed);  // no Secret Service on the bus: an error, at once
    if (!failed) return std::make_unique<LibsecretStore>(scope);
  }
  return std::make_unique<MemorySecretStore>();
}

}  // namespace jr::platform::desktop
