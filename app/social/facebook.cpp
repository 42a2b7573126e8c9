// The Facebook login and logout with the identity strings they set, the secure replies, the
// likes of a joke's post and of the edition's page with their web fallback, and the shares.
#include "app/core/grentu.h"
#include "app/protocol/commands.h"
#include "app/protocol/reply.h"
#include "app/social/fb_page.h"
#include "app/social/identity.h"
#include "app/social/like_links.h"
#include "app/social/profile_json.h"

namespace jr::app {

namespace {
const std::vector<std::string> kReadPermissions = {"public_profile", "email"};
constexpr const char* kProfilePath = "/v2.11/me?metadata=0";
constexpr const char* kProfileFields = "name,first_name,last_name,gender,email";
}  // namespace

void grentu::fb_init() {
  P.facebook.init(app == "KZ" ? P.config.fb_app_id_kz : P.config.fb_app_id_multi);
}

void grentu::fb_login() {
  // A login of this run already holds its token (and its profile).
  if (accessToken) {
    fb_login_done();
    return;
  }
  // The SDK's login with the read permissions.
  P.facebook.login(kReadPermissions, lifetime.guard([this](const platform::FbLoginResult& r) {
    using Kind = platform::FbLoginResult::Kind;
    if (r.kind == Kind::Error) {  // No message; the user may try again.
      flag_exit = 0;
      return;
    }
    if (r.kind == Kind::Cancelled) {  // A cancelled login forgets the remembered one.
      auto& main = main_stored_data();
      main.set("login", std::string("OFF"));
      main.save();
      flag_exit = 0;
      return;
    }
    // The profile first: the token is kept only once the profile is in, so that a later
    // fb_login never completes without one.
    FacebookToken token{r.access_token, r.user_id};
    P.facebook.graph(kProfilePath, kProfileFields,
                     lifetime.guard([this, token](bool ok, const std::string& answer) {
                       auto user = ok ? parse_profile(answer) : std::nullopt;
                       if (!user) {  // the login does not complete: nothing is sent
                         flag_exit = 0;
                         return;
                       }
                       accessToken = token;
                       _user = std::move(*user);
                       fb_login_done();
                     }));
  }));
}

void grentu::fb_login_done() {
  // The login buttons give way to the logout one.
  for (const char* n : {"button_fblogin", "button_fblogin_vot", "button_fblogin_menu"}) hide(n);
  if (menu_open()) show("button_fblogout_menu");
  // Logged in.
  flag_login = 1;
  // The identity strings of this login.
  const FacebookToken token = accessToken.value_or(FacebookToken{});
  const FacebookUser user = _user.value_or(FacebookUser{});
  use_identities(login_identity(token.user_id, user), secure_identity(token.user_id, token.token),
                 normal_identity(token.user_id));
  // A login by hand tells the server the profile, once; call_php puts the normal string back.
  auto& main = main_stored_data();
  if (stored_text(main, "login") != "ON") {
    send_login_identity();
    send_command(cmd::login(country));
  }
  // The secure request with the token.
  send_secure();
  // The next run logs in again by itself.
  main.set("login", std::string("ON"));
  main.save();
  // Leaving the app from here on is an exit again.
  flag_exit = 0;
}

void grentu::fb_logout() {
  // The identity strings stay: later requests still carry the last user's normal string.
  P.facebook.logout({});
  accessToken.reset();
  _user.reset();
  // The login buttons come back.
  show("button_fblogin");
  show("button_fblogin_menu");
  hide("button_fblogout_menu");
  // The next run starts logged out.
  auto& main = main_stored_data();
  main.set("login", std::string("OFF"));
  main.save();
  // Logged out, and the server is told.
  flag_login = 0;
  send_command(cmd::logout());
}

void grentu::handle_secure_failed() {
  set_msg("info", editions::Msg::ThereIsAnIssueWithYourLogin);
  c("button_vote_plus").takes_touches = true;
  c("button_vote_minus").takes_touches = true;
}

void grentu::handle_secure_completed() {
  if (editions::has_login_issue_fragment(c("info").text)) set_info("");
}

namespace {
// Arms the one fallback: 200 ms from now the web page opens unless the Facebook app took the
// phone away first (the deactivation stops timer_like). A later press replaces it.
void arm_like_fallback(grentu& g, const std::string& url) {
  g.like_fallback_url = url;
  g.P.scheduler.reset(g.timer_like);
  g.P.scheduler.start(g.timer_like);
}

void like_page(grentu& g) {
  if (g.fb_page_id.empty()) return;  // no edition chosen yet: no page to open
  const LikeLinks l = page_like_links(g.platform, g.P.config.fb_web_base, g.fb_page_id);
  arm_like_fallback(g, l.web_fallback);
  g.P.device.open_url(l.app_link);
}
}  // namespace

void grentu::onLikeClick() {
  // The like is reported and announced.
  send_command(cmd::click_like(number_text(banc_id)));
  set_msg("info", editions::Msg::YouWillBeRedirectedToFacebook);
  // A joke without a usable post of its own is liked through the edition's page.
  if (auto l = post_like_links(platform, P.config.fb_web_base, fb_post_id)) {
    arm_like_fallback(*this, l->web_fallback);
    P.device.open_url(l->app_link);
  } else {
    like_page(*this);
  }
  // Coming back from Facebook does not reload the list.
  skip_access_10();
}

void grentu::like_edition_page() {
  send_command(cmd::click_like(country));
  like_page(*this);
  skip_access_10();
}

void grentu::on_like_timer() {
  if (like_fallback_url.empty()) return;
  const std::string url = std::move(like_fallback_url);
  like_fallback_url.clear();
  P.device.open_url(url);
}

void grentu::onShareClick() {
  // On the home screen the app itself is shared, as joke 0. (The SDK's link share takes
  // the link and the hashtag; the page is the one the app id belongs to.)
  std::string link = mainDomain;
  if (banc_temp_id == 0)
    forget_joke_id();
  else
    link += "?" + banc_id_reference + "=" + number_text(banc_id);
  const std::string hashtag = fb_page_id.empty() ? std::string() : page_hashtag(fb_page_id);
  // The share is reported.
  send_command(cmd::click_share(banc_id));
  // The outcome is not used.
  P.facebook.share_link(link, hashtag, [](bool) {});
}

}  // namespace jr::app
