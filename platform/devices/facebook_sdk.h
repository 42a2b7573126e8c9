// The Facebook SDK as the app uses it: login with read permissions, the token and user id, a
// Graph call, logout and a link-share dialog. Results arrive later on the app thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace jr::platform {

struct FbLoginResult {
  enum class Kind { Success, Cancelled, Error } kind = Kind::Error;
  std::string user_id;
  std::string access_token;
  std::string error;
};

class FacebookSdk {
 public:
  virtual ~FacebookSdk() = default;
  virtual void init(const std::string& app_id) = 0;
  // Completes without a dialog when a token is held.
  virtual void login(const std::vector<std::string>& permissions,
                     std::function<void(const FbLoginResult&)> on_result) = 0;
  virtual bool has_token() const = 0;
  virtual std::string access_token() const = 0;
  virtual std::string user_id() const = 0;
  // GET of a Graph path ("/me") with fields; on_result gets the JSON text or an error.
  virtual void graph(const std::string& path, const std::string& fields,
                     std::function<void(bool ok, const std::string& json_or_error)> on_result) = 0;
  virtual void logout(std::function<void()> on_done) = 0;
  // Shows the share dialog for a link; on_result(true) when shared.
  virtual void share_link(const std::string& url, const std::string& hashtag,
                          std::function<void(bool shared)> on_result) = 0;
  // Address of a user's picture (the Graph picture path under the configured base).
  virtual std::string picture_url(const std::string& user_id) const = 0;
};

}  // namespace jr::platform
