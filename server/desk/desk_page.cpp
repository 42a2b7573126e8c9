// HTML of the desk (see desk_page.h).
#include "server/desk/desk_page.h"

#include <algorithm>
#include <ctime>
#include <map>

#include "server/base/text_fields.h"

namespace jr::server {

namespace {

// Builds the desk's pages by joining strings. Both pages open with this shared head, whose inline
// style the content policy below has to permit. The queue page works down from section to card:
// jokes are grouped by edition, sorted, cut to a limit and turned into cards whose forms post back
// to the desk. Titles, names and other stored texts go through the escape function on their way
// in, while headings, labels and the charts are inserted as they are. No state is kept between
// calls.
const char* kHead =
    "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
    "<title>Joke radio desk</title><style>"
    "body{font:16px/1.4 system-ui,sans-serif;margin:0 auto;max-width:40rem;padding:0 .8rem 2rem;background:#faf7f2}"
    "h1{font-size:1.4rem}h2{font-size:1.15rem;margin-top:1.6rem}h3{font-size:1rem;margin:.2rem 0}"
    "article{background:#fff;border:1px solid #ddd;border-radius:.6rem;padding:.7rem;margin:.6rem 0}"
    "audio{width:100%;margin:.4rem 0}form.act{display:flex;gap:.5rem;flex-wrap:wrap}"
    "button,input{font:inherit;min-height:2.75rem;padding:0 .9rem;border-radius:.4rem;border:1px solid #888}"
    "input{width:100%;box-sizing:border-box;margin:.2rem 0 .7rem}"
    "button.approve,button.restore{background:#1f7a3a;color:#fff;border-color:#1f7a3a}"
    "button.reject,button.hide{background:#a32020;color:#fff;border-color:#a32020}"
    ".meta{color:#555;font-size:.9rem}.who{display:flex;justify-content:space-between;align-items:center}"
    "table{border-collapse:collapse;font-size:.85rem}td{padding:.15rem .4rem;border-bottom:1px solid #eee}"
    "svg{width:100%;height:auto;background:#fff;border:1px solid #ddd;border-radius:.6rem}"
    "</style></head><body>";

// A phone page stays small: the newest of each edition first, the rest after those are done.
constexpr size_t kShownPerEdition = 40;

std::string when(int64_t t) {
  return format_utc(t, "%Y-%m-%d %H:%M");
}

// Only the value is escaped; the name must be a literal that needs no escaping.
std::string hidden_field(const char* name, const std::string& value) {
  return std::string("<input type=\"hidden\" name=\"") + name + "\" value=\"" + html_escape(value) + "\">";
}

// The action word serves as CSS class and as the posted value, so it has to match both the style
// rules in the head and the words that action_name() gives.
std::string action_button(const char* action, const char* label) {
  return std::string("<button class=\"") + action + "\" name=\"action\" value=\"" + action + "\">" + label +
         "</button>";
}

std::string joke_card(const JokeRecord& j, const std::string& csrf) {
  std::string id = std::to_string(j.id);
  std::string out = "<article id=\"joke-" + id + "\"><h3>" + html_escape(j.title) + "</h3><p class=\"meta\">" +
                    html_escape(j.teller_name) + " · " + clock_length(j.length_s) + " · " + std::to_string(j.reports) +
                    (j.reports == 1 ? " report" : " reports") + " · " + when(j.created) + " · #" + id + "</p>";
  // With preload="none" a long queue does not make the browser fetch every recording at once.
  out += "<audio controls preload=\"none\" src=\"/desk/audio/" + id + ".mp3\"></audio>";
  out += "<form class=\"act\" method=\"post\" action=\"/desk/act\">" + hidden_field("csrf", csrf) +
         hidden_field("joke", id);
  // A hidden joke could be approved as well, but one button is enough: both actions publish it in
  // the same way.
  if (j.status == JokeStatus::hidden)
    out += action_button("restore", "Restore");
  else
    out += action_button("approve", "Approve");
  out += action_button("reject", "Reject") + "</form></article>";
  return out;
}

// Newest first, grouped by edition (editions in name order).
std::string joke_section(const char* title, std::vector<JokeRecord> jokes, const std::string& csrf) {
  // The count is taken before the per-edition limit and before the jokes are moved out below, so
  // it covers those not shown too.
  std::string out = std::string("<h2>") + title + " (" + std::to_string(jokes.size()) + ")</h2>";
  if (jokes.empty()) return out + "<p class=\"meta\">Nothing waiting.</p>";
  std::map<std::string, std::vector<JokeRecord>> by_edition;
  // The map copies the edition as its key before push_back moves the record, so the key is still
  // intact when it is read.
  for (auto& j : jokes) by_edition[j.edition].push_back(std::move(j));
  for (auto& [edition, list] : by_edition) {
    // Jokes made in the same second fall back to the higher id, which keeps their order the same
    // on each load.
    std::sort(list.begin(), list.end(), [](const JokeRecord& a, const JokeRecord& b) {
      return a.created != b.created ? a.created > b.created : a.id > b.id;
    });
    out += "<section class=\"edition\"><h3>" + html_escape(edition) + "</h3>";
    for (size_t i = 0; i < list.size() && i < kShownPerEdition; ++i) out += joke_card(list[i], csrf);
    // With 45 jokes in an edition, 40 cards are shown and this line speaks of 5 older ones.
    if (list.size() > kShownPerEdition)
      out += "<p class=\"meta\">" + std::to_string(list.size() - kShownPerEdition) +
             " older ones follow when these are done.</p>";
    out += "</section>";
  }
  return out;
}

}  // namespace

// Goes through the text once, so the & of an entity just written is not escaped again: "a<b&c"
// becomes "a&lt;b&amp;c". Both kinds of quote are replaced, which makes the result fit for quoted
// attribute values as well as for element text.
std::string html_escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// Minutes are not folded into hours: 725 gives "12:05" and 3700 gives "61:40". A negative length
// shows as "0:00".
std::string clock_length(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  std::string s = std::to_string(seconds % 60);
  return std::to_string(seconds / 60) + ":" + (s.size() == 1 ? "0" + s : s);
}

std::string sign_in_page(const std::string& message) {
  std::string out = kHead;
  out += "<h1>Joke radio desk</h1>";
  if (!message.empty()) out += "<p role=\"alert\">" + html_escape(message) + "</p>";
  out +=
      "<form method=\"post\" action=\"/desk/sign-in\">"
      "<label for=\"name\">Moderator</label><input id=\"name\" name=\"name\" autocomplete=\"username\" required>"
      "<label for=\"password\">Password</label>"
      "<input id=\"password\" name=\"password\" type=\"password\" autocomplete=\"current-password\" required>"
      "<button type=\"submit\">Sign in</button></form></body></html>";
  return out;
}

std::string desk_page(const DeskView& v) {
  std::string out = kHead;
  out += "<div class=\"who\"><h1>Joke radio desk</h1><form method=\"post\" action=\"/desk/sign-out\">" +
         hidden_field("csrf", v.csrf) + "<button type=\"submit\">Sign out</button></form></div>";
  out += "<p class=\"meta\">Signed in as " + html_escape(v.moderator) + "</p>";
  out += joke_section("Held uploads", v.held, v.csrf);
  out += joke_section("Hidden by reports", v.hidden, v.csrf);
  // Published jokes are not listed on this page, so the moderator types the number. The fields
  // have the same names as those of a card, which lets one handler serve both; the pattern is
  // checked by the browser alone and binds no other client.
  out += "<h2>Hide a published joke</h2><form class=\"act\" method=\"post\" action=\"/desk/act\">" +
         hidden_field("csrf", v.csrf) +
         "<input name=\"joke\" inputmode=\"numeric\" pattern=\"[0-9]+\" placeholder=\"Joke number\" "
         "aria-label=\"Joke number\" required>" +
         action_button("hide", "Hide") + "</form>";
  // Escaping would show the SVG as source text, so it goes in raw; whoever fills in charts must
  // have escaped any text inside it.
  if (!v.charts.empty()) out += "<h2>The station</h2>" + v.charts;
  out += "<h2>Recent actions</h2>";
  if (v.audit.empty()) {
    out += "<p class=\"meta\">None yet.</p>";
  } else {
    out += "<table>";
    // An entry whose joke is 0 concerns no joke and gets an empty last cell.
    for (const auto& a : v.audit)
      out += "<tr><td>" + when(a.created) + "</td><td>" + html_escape(a.moderator) + "</td><td>" +
             html_escape(a.action) + "</td><td>" + (a.joke ? "#" + std::to_string(a.joke) : "") + "</td></tr>";
    out += "</table>";
  }
  out += "</body></html>";
  return out;
}

// Everything not named here falls under default-src 'none', so a script, web font or outside image
// added to the page stays blocked until this policy allows it. 'unsafe-inline' is there for the
// style block in the head, and media-src 'self' for the players.
const char* desk_content_policy() {
  return "default-src 'none'; style-src 'unsafe-inline'; media-src 'self'; img-src 'self'; form-action 'self'; "
         "frame-ancestors 'none'; base-uri 'none'";
}

}  // namespace jr::server
