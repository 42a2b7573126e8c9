// The login and share dialogs of the Facebook stand-in. Every result reaches the app later on
// the app thread (a timer of 0 ms or an HTTP completion), never from inside the call.
#include "platform/standin/facebook_standin.h"

#include <cctype>
#include <nlohmann/json.hpp>

namespace jr::platform {

namespace {
constexpr uint32_t kBlue = 0x1877F2, kHeader = 0x3B5998, kGrey = 0xE4E6EB, kInk = 0x1C1E21;
}

StandInFacebookSdk::StandInFacebookSdk(Stage& stage, Scheduler& scheduler, HttpClient& http,
                                       std::string graph_base, std::string user_name,
                                       std::string user_secret, SecretStore* secrets)
    : stage_(stage),
      scheduler_(scheduler),
      http_(http),
      graph_base_(std::move(graph_base)),
      user_name_(std::move(user_name)),
      user_secret_(std::move(user_secret)),
      secrets_(secrets ? *secrets : memory_),
      controls_(stage) {
  // The session of an earlier run: a kept token and its user, or nothing usable.
  const auto kept = secrets_.load(secret_key());
  if (!kept) return;
  const auto j = nlohmann::json::parse(*kept, nullptr, false);
  if (j.is_object() && j.contains("access_token") && j["access_token"].is_string() &&
      j.contains("user_id") && j["user_id"].is_string() &&
      !j["access_token"].get<std::string>().empty() && !j["user_id"].get<std::string>().empty()) {
    token_ = j["access_token"].get<std::string>();
    user_id_ = j["user_id"].get<std::string>();
  } else {
    secrets_.erase(secret_key());  // not ours to read: a fresh login replaces it
  }
}

void StandInFacebookSdk::keep_token() {
  const nlohmann::json j = {{"user_id", user_id_}, {"access_token", token_}};
  secrets_.save(secret_key(), j.dump());  // not kept: the login holds for this run
}

void StandInFacebookSdk::login(const std::vector<std::string>& permissions,
                               std::function<void(const FbLoginResult&)> on_result) {
  if (has_token()) {
    FbLoginResult r;
    r.kind = FbLoginResult::Kind::Success;
    r.user_id = user_id_;
    r.access_token = token_;
    scheduler_.after(0, [on_result, r] {
      if (on_result) on_result(r);
    });
    return;
  }
  on_login_ = std::move(on_result);
  show_login();
}

void StandInFacebookSdk::show_login() {
  controls_.clear();
  on_share_ = nullptr;
  logging_in_ = false;
  controls_.shape("fb_dialog_cover", 0, 0, stage_.width(), stage_.height(), 0x000000, 0.55);
  controls_.shape("fb_dialog_box", 25, 120, 270, 230, 0xFFFFFF, 1, 10);
  controls_.shape("fb_dialog_header", 25, 120, 270, 46, kHeader, 1, 10);
  controls_.shape("fb_dialog_header_base", 25, 150, 270, 16, kHeader);  // squares the lower corners
  controls_.text("fb_dialog_title", 25, 130, 270, 26, "facebook", 0xFFFFFF, 20, true);
  controls_.text("fb_dialog_text", 45, 180, 230, 60,
                 "Joke radio would like to use your public profile and e-mail address.", kInk, 13);
  controls_.text("fb_dialog_user", 45, 236, 230, 20, "Logged in as " + user_name_ + " (local)",
                 0x606770, 12);
  controls_.button("fb_dialog_continue", 45, 262, 230, 36, "Continue as " + user_name_, kBlue,
                   0xFFFFFF);
  controls_.button("fb_dialog_cancel", 45, 306, 230, 30, "Cancel", kGrey, kInk);
}

void StandInFacebookSdk::finish_login(FbLoginResult r) {
  controls_.clear();
  logging_in_ = false;
  auto cb = std::move(on_login_);
  on_login_ = nullptr;
  if (cb) cb(r);
}

void StandInFacebookSdk::on_tap(const std::string& control) {
  if (control == "fb_dialog_cancel" && !logging_in_) {
    FbLoginResult r;
    r.kind = FbLoginResult::Kind::Cancelled;
    finish_login(r);
  } else if (control == "fb_dialog_continue" && !logging_in_) {
    logging_in_ = true;
    if (Control* c = stage_.find("fb_dialog_continue")) c->text = "Logging in..";
    HttpRequest req;
    req.method = HttpMethod::PostForm;
    req.url = graph_base_ + "local/login";
    std::string email;
    for (char ch : user_name_)
      email += ch == ' ' ? '.' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    req.form = {{"name", user_name_}, {"secret", user_secret_}};
    HttpHandlers h;
    h.on_complete = [this](const HttpResponse& resp) {
      FbLoginResult r;
      auto j = nlohmann::json::parse(resp.text(), nullptr, false);
      if (j.is_object() && j.contains("access_token") && j["access_token"].is_string() &&
          j.contains("user_id")) {
        r.kind = FbLoginResult::Kind::Success;
        r.access_token = j["access_token"].get<std::string>();
        r.user_id =
            j["user_id"].is_string() ? j["user_id"].get<std::string>() : j["user_id"].dump();
        token_ = r.access_token;
        user_id_ = r.user_id;
        keep_token();
      } else {
        r.kind = FbLoginResult::Kind::Error;
        r.error = "the login answer holds no token";
      }
      finish_login(r);
    };
    h.on_failure = [this](const std::string& error) {
      FbLoginResult r;
      r.kind = FbLoginResult::Kind::Error;
      r.error = error;
      finish_login(r);
    };
    http_.send(std::move(req), std::move(h));
  } else if (control == "fb_share_post" || control == "fb_share_cancel") {
    bool shared = control == "fb_share_post";
    controls_.clear();
    auto cb = std::move(on_share_);
    on_share_ = nullptr;
    if (cb) cb(shared);
  }
}

void StandInFacebookSdk::graph(
    const std::string& path, const std::string& fields,
    std::function<void(bool ok, const std::string& json_or_error)> on_result) {
  HttpRequest req;
  req.method = HttpMethod::Get;
  std::string p = path;
  while (!p.empty() && p.front() == '/') p.erase(p.begin());
  // The token goes in a header: addresses end up in logs and caches, headers do not.
  req.url = graph_base_ + p + (p.find('?') == std::string::npos ? "?" : "&") +
            "fields=" + url_encode_component(fields);
  req.headers = {{"Authorization", "Bearer " + token_}};
  HttpHandlers h;
  h.on_complete = [on_result](const HttpResponse& r) {
    if (on_result) on_result(true, r.text());
  };
  h.on_failure = [on_result](const std::string& e) {
    if (on_result) on_result(false, e);
  };
  http_.send(std::move(req), std::move(h));
}

void StandInFacebookSdk::logout(std::function<void()> on_done) {
  token_.clear();
  user_id_.clear();
  secrets_.erase(secret_key());
  scheduler_.after(0, [on_done] {
    if (on_done) on_done();
  });
}

void StandInFacebookSdk::share_link(const std::string& url, const std::string& hashtag,
                                    std::function<void(bool shared)> on_result) {
  if (on_login_) {  // a dialog is open already: the share cannot show
    scheduler_.after(0, [on_result] {
      if (on_result) on_result(false);
    });
    return;
  }
  on_share_ = std::move(on_result);
  show_share(url, hashtag);
}

void StandInFacebookSdk::show_share(const std::string& url, const std::string& hashtag) {
  controls_.clear();
  controls_.shape("fb_share_cover", 0, 0, stage_.width(), stage_.height(), 0x000000, 0.55);
  controls_.shape("fb_share_box", 25, 130, 270, 210, 0xFFFFFF, 1, 10);
  controls_.text("fb_share_title", 25, 142, 270, 24, "Share on Facebook", kInk, 17, true);
  controls_.shape("fb_share_link_box", 40, 176, 240, 80, 0xF0F2F5, 1, 6);
  controls_.text("fb_share_link", 48, 182, 224, 70, url + (hashtag.empty() ? "" : "\n" + hashtag),
                 0x385898, 12);
  controls_.button("fb_share_post", 45, 266, 230, 34, "Post", kBlue, 0xFFFFFF);
  controls_.button("fb_share_cancel", 45, 306, 230, 26, "Cancel", kGrey, kInk);
}

std::string StandInFacebookSdk::picture_url(const std::string& user_id) const {
  return graph_base_ + user_id + "/picture";
}

}  // namespace jr::platform
