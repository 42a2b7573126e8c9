// The Facebook SDK stand-in of the desktop and the web: a login dialog and a share dialog of named
// controls drawn over the app; the token and profile come from the reference server's Graph
// stand-in (POST graph_base + "local/login", GET graph_base + "me").
#pragma once

#include <string>
#include <vector>

#include "platform/devices/facebook_sdk.h"
#include "platform/devices/http_client.h"
#include "platform/devices/secret_store.h"
#include "platform/input/pointer_rules.h"
#include "platform/scheduler.h"
#include "platform/standin/overlay_controls.h"

namespace jr::platform {

class StandInFacebookSdk : public FacebookSdk, public Overlay {
 public:
  // graph_base ends in "/". user_name and user_secret: the local test user who logs in, as the
  // server's seeding created them. The token is kept in `secrets` (the device's secret store;
  // none: memory for the run), never in the store file, so a user who logged in before is
  // logged in again without the dialog, as a real SDK's session does. It travels in a header,
  // never in an address.
  StandInFacebookSdk(Stage& stage, Scheduler& scheduler, HttpClient& http, std::string graph_base,
                     std::string user_name = "Local Joker", std::string user_secret = "",
                     SecretStore* secrets = nullptr);

  // FacebookSdk
  void init(const std::string& app_id) override { app_id_ = app_id; }
  void login(const std::vector<std::string>& permissions,
             std::function<void(const FbLoginResult&)> on_result) override;
  bool has_token() const override { return !token_.empty(); }
  std::string access_token() const override { return token_; }
  std::string user_id() const override { return user_id_; }
  void graph(const std::string& path, const std::string& fields,
             std::function<void(bool ok, const std::string& json_or_error)> on_result) override;
  void logout(std::function<void()> on_done) override;
  void share_link(const std::string& url, const std::string& hashtag,
                  std::function<void(bool shared)> on_result) override;
  std::string picture_url(const std::string& user_id) const override;

  // Overlay
  bool open() const override { return !controls_.empty(); }
  bool owns(const std::string& control) const override { return controls_.owns(control); }
  void on_tap(const std::string& control) override;

  const std::string& app_id() const { return app_id_; }

 private:
  void show_login();
  void show_share(const std::string& url, const std::string& hashtag);
  void finish_login(FbLoginResult r);
  std::string secret_key() const { return "facebook-token " + graph_base_; }
  void keep_token();

  Stage& stage_;
  Scheduler& scheduler_;
  HttpClient& http_;
  std::string graph_base_, user_name_, user_secret_, app_id_;
  MemorySecretStore memory_;
  SecretStore& secrets_;
  std::string token_, user_id_;
  OverlayControls controls_;
  std::function<void(const FbLoginResult&)> on_login_;
  std::function<void(bool)> on_share_;
  bool logging_in_ = false;
};

}  // namespace jr::platform
