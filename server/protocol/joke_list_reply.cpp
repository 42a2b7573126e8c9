// Reply formatting (see joke_list_reply.h). Every text goes through clean_field so that no
// stored value can add or remove a "|" and shift the app's field positions.
#include "server/protocol/joke_list_reply.h"

#include <algorithm>

#include "server/base/text_fields.h"

namespace jr::server {

namespace {
// Builds "|"-separated replies by appending to a string, with each add() writing its separator
// before the value. A list reply joins parts that format_shared_parts makes once for all listeners
// with the pieces listener_pieces makes for one. format_list_reply copies them into a single
// string, while list_reply_body hands the same sequence to a ReplyBody. The order and the
// separators at the seams must therefore stay equal in both.
void add(std::string& out, const std::string& text) {
  out.push_back('|');
  out += clean_field(text, 200);
}
void add(std::string& out, int64_t n) {
  out.push_back('|');
  out += std::to_string(n);
}
// A comma follows each id, the last one included: 7 and 9 give "7,9,". No ids give an empty
// string, so the field stays in place but empty.
std::string id_list(const std::vector<int64_t>& ids) {
  std::string s;
  for (int64_t id : ids) {
    s += std::to_string(id);
    s.push_back(',');
  }
  return s;
}
}  // namespace

// Rank and id share the first column, so rank 3 of joke 120 becomes "|3.120". Minus votes come
// before plus votes.
void append_joke_columns(std::string& out, const JokeRecord& j) {
  out.push_back('|');
  out += std::to_string(j.rank);
  out.push_back('.');
  out += std::to_string(j.id);
  add(out, j.title);
  add(out, j.teller_name);
  add(out, j.rate);
  add(out, j.background);
  add(out, format_date(j.created));
  add(out, j.listens);
  add(out, j.length_s);
  add(out, j.votes_minus);
  add(out, j.votes_plus);
  add(out, j.teller_id);
  add(out, j.fb_post);
  add(out, static_cast<int64_t>(j.strong ? 1 : 0));
  add(out, j.loudness);
}

// Commas stand only between items here, unlike in id_list, and there is no leading "|": the caller
// has to supply it.
std::string format_counts(const std::vector<std::pair<std::string, int64_t>>& counts) {
  std::string s;
  for (const auto& [code, n] : counts) {
    if (!s.empty()) s.push_back(',');
    s += code;
    s.push_back(',');
    s += std::to_string(n);
  }
  return s;
}

SharedListParts format_shared_parts(const std::vector<JokeRecord>& jokes,
                                    const std::vector<std::pair<std::string, int64_t>>& counts,
                                    const std::vector<TellerRow>& tellers) {
  SharedListParts p;
  // The 120 bytes a joke are only an estimate that saves reallocations; longer rows still fit
  // because the string grows.
  p.jokes.reserve(16 + jokes.size() * 120);
  add(p.jokes, static_cast<int64_t>(jokes.size()));
  for (const auto& j : jokes) append_joke_columns(p.jokes, j);
  p.counts = format_counts(counts);
  add(p.tellers, static_cast<int64_t>(tellers.size()));
  for (const auto& u : tellers) {
    add(p.tellers, u.name);
    add(p.tellers, u.user_id);
    add(p.tellers, u.score);
    add(p.tellers, u.votes);
    add(p.tellers, u.jokes);
  }
  return p;
}

namespace {
// This listener's fields, in the four places between and after the shared parts:
// head | jokes | middle | counts | stream | tellers | tail.
struct ListenerPieces {
  std::string head, middle, stream, tail;
};
ListenerPieces listener_pieces(const std::string& name, int64_t session, const ListTrailer& t) {
  ListenerPieces p;
  p.head = name;
  add(p.head, session);
  add(p.middle, t.message_kind);
  add(p.middle, t.message_text);
  // id_list text is appended directly rather than through add(), which would pass it through
  // clean_field with its limit of 200, so the separators are written by hand.
  p.middle.push_back('|');
  p.middle += id_list(t.heard);
  p.middle.push_back('|');
  p.middle += id_list(t.voted);
  // This opens the counts field, since shared.counts brings no separator of its own. Without it
  // the voted ids and the counts would run together.
  p.middle.push_back('|');
  add(p.stream, t.stream_url);
  add(p.tail, t.ads.campaign);
  add(p.tail, t.ads.counter_ref);
  add(p.tail, t.ads.counter_set);
  return p;
}
}  // namespace

std::string format_list_reply(const std::string& name, int64_t session, const SharedListParts& shared,
                              const ListTrailer& t) {
  ListenerPieces p = listener_pieces(name, session, t);
  std::string out;
  out.reserve(p.head.size() + shared.jokes.size() + p.middle.size() + shared.counts.size() + p.stream.size() +
              shared.tellers.size() + p.tail.size());
  out += p.head;
  out += shared.jokes;
  out += p.middle;
  out += shared.counts;
  out += p.stream;
  out += shared.tellers;
  out += p.tail;
  return out;
}

SharedListTexts share_parts(SharedListParts parts) {
  return {make_shared_text(std::move(parts.jokes)), make_shared_text(std::move(parts.counts)),
          make_shared_text(std::move(parts.tellers))};
}

// The listener's strings are moved into the body, so the pieces must not be read after their add()
// call.
ReplyBody list_reply_body(const std::string& name, int64_t session, const SharedListTexts& shared,
                          const ListTrailer& t) {
  ListenerPieces p = listener_pieces(name, session, t);
  ReplyBody body;
  body.add(std::move(p.head));
  body.add(shared.jokes);
  body.add(std::move(p.middle));
  body.add(shared.counts);
  body.add(std::move(p.stream));
  body.add(shared.tellers);
  body.add(std::move(p.tail));
  return body;
}

// Here the trailer's counts and tellers are used, unlike in the overload that takes ready shared
// parts.
std::string format_list_reply(const std::string& name, int64_t session, const std::vector<JokeRecord>& jokes,
                              const ListTrailer& t) {
  return format_list_reply(name, session, format_shared_parts(jokes, t.counts, t.tellers), t);
}

std::vector<JokeRecord> with_joke_last(std::vector<JokeRecord> jokes, int64_t id) {
  auto it = std::find_if(jokes.begin(), jokes.end(), [id](const JokeRecord& j) { return j.id == id; });
  // Rotating by one keeps the other jokes in order: ids 5, 8, 9 with 8 asked for become 5, 9, 8.
  // Each record keeps its rank, so the moved joke still shows its old one. The check for end() is
  // needed because it + 1 would be invalid there.
  if (it != jokes.end()) std::rotate(it, it + 1, jokes.end());
  return jokes;
}

std::string format_search_reply(const std::string& kind, const std::vector<JokeRecord>& jokes) {
  std::string out = "search";
  add(out, kind);
  add(out, static_cast<int64_t>(jokes.size()));
  for (const auto& j : jokes) append_joke_columns(out, j);
  return out;
}

// Counts of EN 120 and installation 7 give "welcome|EN,120|7"; without counts the middle field is
// empty.
std::string format_welcome(const std::vector<std::pair<std::string, int64_t>>& counts, int64_t installation) {
  return "welcome|" + format_counts(counts) + "|" + std::to_string(installation);
}

std::string format_check_vote(bool plus, bool counted) {
  return std::string("check_vote|") + (plus ? "PLUS" : "MINUS") + "|" + (counted ? "voted" : "already_voted");
}

std::string format_trimite_failed(const std::string& message) {
  std::string out = "trimite_failed";
  add(out, message);
  return out;
}

std::string format_trimite_approval(int64_t session, const std::string& message) {
  std::string out = "trimite_approval";
  add(out, session);
  add(out, message);
  return out;
}

}  // namespace jr::server
