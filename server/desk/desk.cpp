// The desk's routes (see desk.h). Handlers stay thin: access checks, then the storage, the
// moderation actions and the page.
#include "server/desk/desk.h"

#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>

#include "server/base/editions.h"
#include "server/base/text_fields.h"
#include "server/desk/csrf.h"
#include "server/desk/desk_access.h"
#include "server/desk/desk_page.h"
#include "server/desk/moderation.h"
#include "server/desk/password_hash.h"
#include "server/desk/session_cookie.h"
#include "server/http/client_address.h"
#include "server/metrics/request_log.h"

namespace jr::server {

namespace {

// Answers the requests under /desk, from signing in to judging a joke and hearing its audio.
// handle is the gate: it checks the channel, the origin of a form, the session and then the form's
// token, in that order, before it passes the request on. sign_in is reached ahead of the session
// check, since it is what creates the session. Replies are built through guarded, which adds the
// protective headers. Changes answer with a redirect to the page, which reads the current state
// from the storage again.
constexpr const char* kHtml = "text/html; charset=utf-8";

// Pages, redirects, refusals and audio all pass through here, so a header added here reaches them
// all. no-store keeps browsers and proxies from keeping copies of moderator pages.
HttpReply guarded(HttpReply r) {
  r.headers.emplace_back("Cache-Control", "no-store");
  r.headers.emplace_back("X-Frame-Options", "DENY");
  r.headers.emplace_back("X-Content-Type-Options", "nosniff");
  r.headers.emplace_back("Referrer-Policy", "same-origin");  // "no-referrer" would make forms send Origin: null
  r.headers.emplace_back("Content-Security-Policy", desk_content_policy());
  return r;
}

HttpReply html(std::string body, int status = 200) {
  return guarded(HttpReply::of(std::move(body), kHtml, status));
}

HttpReply see_other(const std::string& where) {
  // Status 303 makes the browser fetch the target with GET, so reloading the page afterwards does
  // not send the form again.
  HttpReply r = guarded(HttpReply::text("", 303));
  r.headers.emplace_back("Location", where);
  return r;
}

HttpReply refused(int status, const char* why) {
  return guarded(HttpReply::text(why, status));
}

// A change must come from a page of this origin: an Origin header, when the browser sends one,
// names the host the request went to.
bool same_origin(const HttpRequest& req) {
  std::string origin = req.header("Origin");
  // A missing Origin passes, because not every browser or request sends one. For forms of a
  // signed-in moderator, the token check in handle still follows.
  return origin.empty() || origin_matches_host(origin, req.header("Host"));
}

}  // namespace

// sessions_ and limit_ read options_ and not the parameter, which has been moved from by then.
// Members are initialised in the order of their declaration, so options_ must stay declared ahead
// of both.
Desk::Desk(Storage& storage, MediaStore& media, DeskOptions options)
    : storage_(storage),
      media_(media),
      options_(std::move(options)),
      sessions_(storage, options_.session_lifetime_s),
      limit_(options_.failures_per_address, options_.failures_per_name, options_.failure_window_s) {}

const std::string& Desk::dummy_hash() {
  // Hashing is slow on purpose, so it is done once, at first need. call_once makes other threads
  // wait until the value is ready.
  std::call_once(dummy_once_, [this] { dummy_hash_ = hash_password("no moderator has this password"); });
  return dummy_hash_;
}

int64_t Desk::now() const {
  // The clock option replaces the system time when set, so that session lifetimes and the failure
  // window can be tried out without waiting.
  return options_.clock ? options_.clock() : static_cast<int64_t>(std::time(nullptr));
}

std::string Desk::peer(const HttpRequest& req) const {
  return client_address(req.remote_addr, req.header("X-Forwarded-For"), options_.trusted_proxies);
}

void Desk::add_routes(RouteTable& table, bool tls) {
  // The handlers keep a pointer to this Desk, so it must outlive the table. tls is fixed per
  // table, which is how handle knows which kind of listener a request came through. The pattern
  // covers "/desk" and anything below "/desk/".
  for (const char* method : {"GET", "POST"})
    table.add(method, "/desk(/.*)?", RunOn::worker, [this, tls](const HttpRequest& req) { return handle(req, tls); });
}

HttpReply Desk::handle(const HttpRequest& req, bool tls) {
  Arrival arrival{tls, req.remote_addr, req.header("X-Forwarded-For"), req.header("X-Forwarded-Proto")};
  if (!desk_channel_allowed(arrival, options_.trusted_proxies))
    return refused(403, "The desk is served over HTTPS only.");
  const std::string& path = req.path;
  if (path == "/desk") return see_other("/desk/");
  bool post = req.method == "POST";
  if (post && !same_origin(req)) return refused(403, "This form came from another site.");

  if (post && path == "/desk/sign-in") return sign_in(req);
  std::string token = cookie_value(req.header("Cookie"), kDeskCookie);
  // Looked up from the cookie for each request, so a session that has ended stops working at the
  // next click. An unknown token gives no moderator.
  auto moderator = sessions_.moderator(token, now());
  if (!post && path == "/desk/") {
    // This is the one page shown without a session; other requests that get this far are refused
    // with 401 below.
    if (!moderator) return html(sign_in_page(""));
    return page(*moderator, token);
  }
  if (!moderator) return refused(401, "Sign in first.");
  if (!post) {
    // "/desk/audio/" is 12 characters long, so "/desk/audio/17.mp3" hands "17.mp3" to audio.
    if (path.rfind("/desk/audio/", 0) == 0) return audio(path.substr(12));
    return refused(404, "Not here.");
  }
  // From here on there are just POST requests with a session. The token is compared before the
  // path is looked at, so a new form action added below is covered as well.
  if (!csrf_matches(token, req.param("csrf"))) return refused(403, "This form has expired: open the desk again.");
  if (path == "/desk/sign-out") {
    // The session is ended on the server first; clearing the cookie merely tidies the browser, and
    // a kept copy of the token is of no use.
    sessions_.end(token);
    storage_.record_audit(*moderator, "sign-out", 0, "", now());
    HttpReply r = see_other("/desk/");
    r.headers.emplace_back("Set-Cookie", cleared_session_cookie());
    return r;
  }
  if (path == "/desk/act") return act(req, *moderator);
  return refused(404, "Not here.");
}

HttpReply Desk::sign_in(const HttpRequest& req) {
  // The name is cleaned by the rule used when moderators are added, so both sides compare the same
  // form. The password is taken exactly as typed.
  std::string name = clean_field(req.param("name"), 64), password = req.param("password");
  std::string address = peer(req);
  int64_t t = now();
  // Asked before any hashing, so tries over the limit do not cost the slow password check.
  if (!limit_.may_try(address, name, t))
    return html(sign_in_page("Too many failed sign-ins. Try again in a quarter of an hour."), 429);
  auto hash = name.empty() ? std::nullopt : storage_.moderator_password_hash(name);
  // The hash is checked even for an unknown name, against dummy_hash, so that the reply time does
  // not tell which names exist. The final "&& hash" keeps a match with the dummy from signing
  // anyone in.
  bool ok = password_matches(hash ? *hash : dummy_hash(), password) && hash;
  if (!ok) {
    limit_.failed(address, name, t);
    // The log wants milliseconds, hence t * 1000. It gets the address but not the typed name,
    // which might be a password entered in the wrong box.
    write_log_line(json_event_line(t * 1000, "warn", "desk sign-in refused from " + address));
    return html(sign_in_page("That name and password do not match."), 401);
  }
  std::string token = sessions_.begin(name, t);
  storage_.record_audit(name, "sign-in", 0, address, t);
  HttpReply r = see_other("/desk/");
  // The cookie gets the lifetime of the session itself, so browser and server let it lapse
  // together.
  r.headers.emplace_back("Set-Cookie", session_cookie(token, sessions_.lifetime_s()));
  return r;
}

HttpReply Desk::page(const std::string& moderator, const std::string& token) {
  DeskView v;
  v.moderator = moderator;
  // Derived from the session token, so the forms on this page pass csrf_matches for this session
  // and nothing needs to be stored.
  v.csrf = csrf_token(token);
  v.held = storage_.by_status(JokeStatus::pending);
  v.hidden = storage_.by_status(JokeStatus::hidden);
  v.audit = storage_.audit_entries(20);
  // Charts are optional; without the callback the page is built with that part left as it is by
  // default.
  if (options_.charts) v.charts = options_.charts();
  return html(desk_page(v));
}

HttpReply Desk::act(const HttpRequest& req, const std::string& moderator) {
  auto id = parse_id(req.param("joke"));
  auto action = moderation_action(req.param("action"));
  if (!id || !action) return refused(400, "Which joke, and what to do with it?");
  switch (moderate_joke(storage_, media_, *id, *action)) {
    case ModerationResult::done:
      // The audit entry is written after the change has succeeded, so refused and failed attempts
      // leave no trace of a change that did not happen.
      storage_.record_audit(moderator, action_name(*action), *id, "", now());
      return see_other("/desk/");
    case ModerationResult::no_such_joke:
      return refused(404, "No such joke.");
    case ModerationResult::not_allowed:
      return refused(409, "That joke is not in a state for this.");
    case ModerationResult::failed:
      break;
  }
  return refused(500, "The change did not go through.");
}

HttpReply Desk::audio(const std::string& id_text) {
  // At least five characters: one for the ID and four for ".mp3". The size test comes first,
  // because the subtraction in compare would wrap around on a shorter text.
  if (id_text.size() < 5 || id_text.compare(id_text.size() - 4, 4, ".mp3") != 0) return refused(404, "Not here.");
  auto id = parse_id(id_text.substr(0, id_text.size() - 4));
  auto joke = id ? storage_.joke(*id) : std::nullopt;
  const Edition* e = joke ? find_edition(joke->edition) : nullptr;
  if (!e) return refused(404, "No such joke.");
  // A published joke is read from its edition's folder, any other from the held files, so a
  // moderator can listen before deciding. The path is built from the parsed number and not from
  // the text of the request.
  auto file = joke->status == JokeStatus::published ? media_.published_path(e->path, *id) : media_.held_path(*id);
  std::ifstream in(file, std::ios::binary);
  if (!in) return refused(404, "No audio for this joke.");
  std::ostringstream data;
  // The whole file is read into memory before the reply is built, so the cost of a request grows
  // with the length of the recording.
  data << in.rdbuf();
  HttpReply r = guarded(HttpReply::of(data.str(), "audio/mpeg"));
  return r;
}

}  // namespace jr::server
