// The simulated Facebook SDK: scripted or test-answered outcomes, never delivered inside a call.
#include "platform/sim/facebook_sdk.h"

#include <optional>
#include <stdexcept>

namespace jr::sim {

FbLoginResult SimFacebookSdk::success(std::string user_id, std::string token) {
  FbLoginResult r;
  r.kind = FbLoginResult::Kind::Success;
  r.user_id = std::move(user_id);
  r.access_token = std::move(token);
  return r;
}

FbLoginResult SimFacebookSdk::cancelled() {
  FbLoginResult r;
  r.kind = FbLoginResult::Kind::Cancelled;
  return r;
}

FbLoginResult SimFacebookSdk::error(std::string message) {
  FbLoginResult r;
  r.kind = FbLoginResult::Kind::Error;
  r.error = std::move(message);
  return r;
}

void SimFacebookSdk::init(const std::string& app_id) {
  app_id_ = app_id;
  calls_.push_back("init " + app_id);
}

// Leaves no entry in calls(). With a non-empty token has_token() turns true at once, and login()
// then succeeds with this pair.
void SimFacebookSdk::hold_token(std::string user_id, std::string token) {
  user_ = std::move(user_id);
  token_ = std::move(token);
}

// Only a success changes the session; a cancelled or failed login leaves the user and token as
// they were.
void SimFacebookSdk::apply(const FbLoginResult& r) {
  if (r.kind == FbLoginResult::Kind::Success) {
    user_ = r.user_id;
    token_ = r.access_token;
  }
}

void SimFacebookSdk::login(const std::vector<std::string>& permissions,
                           std::function<void(const FbLoginResult&)> on_result) {
  std::string line = "login ";
  // Commas go between permissions only: {"a", "b"} is logged as "login a,b", and an empty list as
  // "login " with its trailing space.
  for (size_t i = 0; i < permissions.size(); ++i) line += (i ? "," : "") + permissions[i];
  calls_.push_back(line);
  std::optional<FbLoginResult> outcome;
  // A held token takes precedence over the script, so an outcome queued by next_login() stays in
  // the queue for a later login made without a token.
  if (has_token()) {
    outcome = success(user_, token_);
  } else if (!logins_.empty()) {
    outcome = std::move(logins_.front());
    logins_.pop_front();
  }
  if (!outcome) {
    waiting_logins_.push_back(std::move(on_result));
    return;
  }
  // The zero delay keeps the callback from running inside login(). The session is updated first,
  // so that the callback already sees the new token and user; until this turn runs, has_token()
  // still gives the old state.
  scheduler_->after(0, [this, r = std::move(*outcome), fn = std::move(on_result)] {
    apply(r);
    if (fn) fn(r);
  });
}

void SimFacebookSdk::graph(const std::string& path, const std::string& fields,
                           std::function<void(bool, const std::string&)> on_result) {
  calls_.push_back("graph " + path + " " + fields);
  if (graphs_.empty()) {
    waiting_graphs_.push_back(std::move(on_result));
    return;
  }
  // The answer is taken when the call is made, not when it is delivered, so scripted answers pair
  // with calls in call order.
  auto answer = std::move(graphs_.front());
  graphs_.pop_front();
  scheduler_->after(0, [a = std::move(answer), fn = std::move(on_result)] {
    if (fn) fn(a.first, a.second);
  });
}

// The user and token are gone as soon as this returns; only the callback waits for the scheduler.
void SimFacebookSdk::logout(std::function<void()> on_done) {
  calls_.push_back("logout");
  user_.clear();
  token_.clear();
  scheduler_->after(0, [fn = std::move(on_done)] {
    if (fn) fn();
  });
}

void SimFacebookSdk::share_link(const std::string& url, const std::string& hashtag,
                                std::function<void(bool)> on_result) {
  calls_.push_back("share " + url + " " + hashtag);
  // With nothing scripted the callback is parked until answer_share(), and an outcome scripted
  // later does not release it.
  if (shares_.empty()) {
    waiting_shares_.push_back(std::move(on_result));
    return;
  }
  const bool shared = shares_.front();
  shares_.pop_front();
  scheduler_->after(0, [shared, fn = std::move(on_result)] {
    if (fn) fn(shared);
  });
}

std::string SimFacebookSdk::picture_url(const std::string& user_id) const {
  return graph_base_ + user_id + "/picture";
}

void SimFacebookSdk::answer_login(const FbLoginResult& r) {
  if (waiting_logins_.empty()) throw std::logic_error("sim facebook: no login is waiting");
  auto fn = std::move(waiting_logins_.front());
  // The entry leaves the queue before its callback runs, so a callback that logs in again joins
  // the back of the queue and cannot disturb the one being answered.
  waiting_logins_.pop_front();
  apply(r);
  if (fn) fn(r);
}

void SimFacebookSdk::answer_graph(bool ok, const std::string& json_or_error) {
  if (waiting_graphs_.empty()) throw std::logic_error("sim facebook: no graph call is waiting");
  auto fn = std::move(waiting_graphs_.front());
  waiting_graphs_.pop_front();
  if (fn) fn(ok, json_or_error);
}

void SimFacebookSdk::answer_share(bool shared) {
  if (waiting_shares_.empty()) throw std::logic_error("sim facebook: no share is waiting");
  auto fn = std::move(waiting_shares_.front());
  waiting_shares_.pop_front();
  if (fn) fn(shared);
}

}  // namespace jr::sim
