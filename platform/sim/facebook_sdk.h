// The simulated Facebook SDK: login, Graph and share outcomes are scripted (delivered on the
// next scheduler turn) or, when none is scripted, wait for the test to answer; calls are logged.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/devices/facebook_sdk.h"
#include "platform/scheduler.h"

namespace jr::sim {

using jr::platform::FbLoginResult;

class SimFacebookSdk : public jr::platform::FacebookSdk {
 public:
  SimFacebookSdk(jr::platform::Scheduler& scheduler, std::string graph_base)
      : scheduler_(&scheduler), graph_base_(std::move(graph_base)) {}

  void init(const std::string& app_id) override;
  void login(const std::vector<std::string>& permissions,
             std::function<void(const FbLoginResult&)> on_result) override;
  bool has_token() const override { return !token_.empty(); }
  std::string access_token() const override { return token_; }
  std::string user_id() const override { return user_; }
  void graph(const std::string& path, const std::string& fields,
             std::function<void(bool ok, const std::string& json_or_error)> on_result) override;
  void logout(std::function<void()> on_done) override;
  void share_link(const std::string& url, const std::string& hashtag,
                  std::function<void(bool shared)> on_result) override;
  // graph_base + id + "/picture"
  std::string picture_url(const std::string& user_id) const override;

  // Script: outcomes used in order by the next calls.
  static FbLoginResult success(std::string user_id, std::string token);
  static FbLoginResult cancelled();
  static FbLoginResult error(std::string message);
  void next_login(FbLoginResult r) { logins_.push_back(std::move(r)); }
  void next_graph(bool ok, std::string json_or_error) {
    graphs_.push_back({ok, std::move(json_or_error)});
  }
  void next_share(bool shared) { shares_.push_back(shared); }
  // A token held from an earlier session: login completes without a dialog.
  void hold_token(std::string user_id, std::string token);

  // Answers to calls made with nothing scripted (oldest first); they run now.
  // Each throws std::logic_error when no call is waiting.
  void answer_login(const FbLoginResult& r);
  void answer_graph(bool ok, const std::string& json_or_error);
  void answer_share(bool shared);
  size_t waiting_logins() const { return waiting_logins_.size(); }
  size_t waiting_graphs() const { return waiting_graphs_.size(); }
  size_t waiting_shares() const { return waiting_shares_.size(); }

  // Every call, in order: "init <id>", "login <perm,perm>", "graph <path> <fields>", "logout",
  // "share <url> <hashtag>".
  const std::vector<std::string>& calls() const { return calls_; }
  const std::string& app_id() const { return app_id_; }

 private:
  void apply(const FbLoginResult& r);
  jr::platform::Scheduler* scheduler_;  // a pointer, so that a saved copy can be assigned back
  std::string graph_base_, app_id_, user_, token_;
  std::deque<FbLoginResult> logins_;
  std::deque<std::pair<bool, std::string>> graphs_;
  std::deque<bool> shares_;
  std::deque<std::function<void(const FbLoginResult&)>> waiting_logins_;
  std::deque<std::function<void(bool, const std::string&)>> waiting_graphs_;
  std::deque<std::function<void(bool)>> waiting_shares_;
  std::vector<std::string> calls_;
};

}  // namespace jr::sim
