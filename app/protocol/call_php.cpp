// The one request channel: the normal form POST to req.php under the EN edition's address and
// the secure variant, with the identity of the installation, and the failure handling.
#include <cmath>

#include "app/core/grentu.h"
#include "app/protocol/reply.h"
#include "platform/transport_rules.h"

namespace jr::app {

std::string grentu::request_url() const {
  return P.config.edition("EN").web + "req.php";
}

std::string grentu::installation_number() {
  auto v = main_stored_data().get("main_session_id");
  if (!v) return "NaN";
  if (auto* d = std::get_if<double>(&*v)) return number_text(*d);
  return number_text(read_real(std::get<std::string>(*v)));
}

void grentu::call_php() {
  platform::HttpRequest req;
  req.method = platform::HttpMethod::PostForm;
  req.url = request_url();
  req.form = {{"params", params},
              {"fb_response", fb_response},
              {"main_session_id", installation_number()},
              {"platform", platform},
              {"version", version},
              {"country", country}};
  if (request_type == "SECURE") {
    req.url = P.config.secure_endpoint;
    req.form = {{"fb_response", fb_response_secure}, {"session_id", std::to_string(session_id)}};
  }
  platform::HttpHandlers h;
  h.on_complete = lifetime.guard([this](const platform::HttpResponse& r) { on_reply(r.text()); });
  // Without the network the app goes on with the last list it received.
  const bool is_access = request_type != "SECURE" && params.rfind("access|", 0) == 0;
  // Plain HTTP to another machine is never sent (the client refuses it too): the failure says why.
  const bool refused = !platform::transport_allowed(req.url);
  h.on_failure = lifetime.guard([this, is_access, refused](const std::string&) {
    on_request_failed();
    if (is_access && !offline) open_offline();
    if (refused) set_msg("info", editions::Msg::InsecureServerAddress);
  });
  P.http.send(std::move(req), std::move(h));
  request_type = "NORMAL";
  fb_response = fb_response_normal;
}

void grentu::send_command(const std::string& command) {
  params = command;
  call_php();
}

void grentu::await_access() {
  flag_access = 1;
}

void grentu::use_identities(const std::string& login, const std::string& secure,
                            const std::string& normal) {
  fb_response_login = login;
  fb_response_secure = secure;
  fb_response_normal = normal;
}

void grentu::send_login_identity() {
  fb_response = fb_response_login;
}

void grentu::go_anonymous() {
  fb_response = "Anonym";
  fb_response_normal = "Anonym";
}

void grentu::take_session(int id) {
  session_id = id;
}

void grentu::send_secure() {
  request_type = "SECURE";
  call_php();
}

void grentu::on_request_failed() {
  set_msg("info", editions::Msg::ConnectionDown);
  flag_access = 0;
  c("button_vote_plus").takes_touches = true;
  c("button_vote_minus").takes_touches = true;
  show("button_trimite");
  show("text_button_trimite");
  // A teller search that fails gets no reply to lift its cover: lift it here and give the
  // gestures back, so the app is usable again.
  if (search_cover_up == 1) {
    lift_search_cover();
    allow_vertical_moves();
    if (banc_temp_id == 0) showRadio();
  }
  if (offline) say_offline(editions::Msg::YouAreOffline);
}

}  // namespace jr::app
