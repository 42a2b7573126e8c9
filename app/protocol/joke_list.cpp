// The parallel joke lists and the reading of one joke record out of a reply.
#include "app/protocol/joke_list.h"

#include <algorithm>

#include "app/protocol/reply.h"

namespace jr::app {

namespace {
// Runs f on the 15 lists of j in turn. reset, reserve and append_from_reply go through here, so a
// list left out of this table would lack entry 0 and fall out of step with the others.
template <class F>
void each_list(JokeColumns& j, F&& f) {
  for (TextColumn* l : {&j.banc_id_list, &j.banc_rank_list, &j.banc_title_list, &j.banc_author_list,
                        &j.banc_pitch_value_list, &j.banc_background_list, &j.banc_date_list,
                        &j.banc_ascultari_list, &j.banc_counter_length_list,
                        &j.banc_vote_minus_list, &j.banc_vote_plus_list, &j.banc_user_id_list,
                        &j.banc_fb_post_id, &j.banc_flag_porcusor, &j.banc_activity_avg_list})
    f(*l);
}

// Copies the text out of the column, so a JokeRecord owns its texts and does not depend on the
// reply's bytes.
std::string entry(const TextColumn& l, size_t p) {
  return std::string(l.at_or_empty(p));
}
}  // namespace

// Afterwards each list has length 1 and size() is 0, so the next joke appended lands at position
// 1.
void JokeColumns::reset() {
  each_list(*this, [](TextColumn& l) {
    l.clear();
    l.emplace_back();
  });
}

void JokeColumns::reserve(size_t jokes) {
  // One more than the jokes, for the unused entry 0.
  each_list(*this, [jokes](TextColumn& l) { l.reserve(jokes + 1); });
}

void JokeColumns::append(JokeRecord r) {
  // Columns never filled have no entry 0 yet; without it the first joke would land at position 0
  // and size() would not count it.
  if (banc_id_list.empty()) reset();
  banc_rank_list.push_back(r.rank);
  banc_title_list.push_back(r.title);
  banc_author_list.push_back(r.author);
  banc_pitch_value_list.push_back(r.pitch);
  banc_background_list.push_back(r.background);
  banc_date_list.push_back(r.date);
  banc_ascultari_list.push_back(r.listens);
  banc_counter_length_list.push_back(r.length);
  banc_vote_minus_list.push_back(r.vote_minus);
  banc_vote_plus_list.push_back(r.vote_plus);
  banc_user_id_list.push_back(r.user_id);
  banc_fb_post_id.push_back(r.fb_post);
  banc_flag_porcusor.push_back(r.flag_porcusor);
  banc_activity_avg_list.push_back(r.activity_avg);
  banc_id_list.push_back(r.id);  // last: the id list's length counts the jokes
}

void JokeColumns::append_from_reply(const ReplyFields& f, size_t i) {
  using layout::joke_field;
  // Checks the joke's last column before anything is pushed, so a cut-off joke leaves the lists at
  // equal length. Joke 2 covers fields 17 to 30: a reply of 20 fields throws MissingField(20), its
  // first missing column, and one of 10 fields throws MissingField(17), the joke's own start.
  const size_t last = joke_field(i, layout::kColumns - 1);
  if (last >= f.size()) throw MissingField(std::max(f.size(), joke_field(i, 0)));
  if (banc_id_list.empty()) reset();
  // Must come before the pushes below: push_span gets only an offset and a length, which mean
  // something only within these bytes.
  each_list(*this, [&f](TextColumn& l) { l.share(f.bytes()); });
  auto span = [&f](TextColumn& l, size_t field) { l.push_span(f.offset(field), f[field].size()); };
  // Column 0 holds rank "." id: the rank before the first ".", the id after it ("" without).
  const size_t c0 = joke_field(i, 0);
  const std::string_view v0 = f[c0];
  // Only the first "." splits. For "17.403" dot is 2: the rank is the 2 characters from the
  // field's start, the id the 6 - 2 - 1 = 3 characters from offset 3.
  const size_t dot = v0.find('.');
  banc_rank_list.push_span(f.offset(c0), dot == std::string_view::npos ? v0.size() : dot);
  span(banc_title_list, joke_field(i, 1));
  span(banc_author_list, joke_field(i, 2));
  span(banc_pitch_value_list, joke_field(i, 3));
  span(banc_background_list, joke_field(i, 4));
  span(banc_date_list, joke_field(i, 5));
  span(banc_ascultari_list, joke_field(i, 6));
  span(banc_counter_length_list, joke_field(i, 7));
  span(banc_vote_minus_list, joke_field(i, 8));
  span(banc_vote_plus_list, joke_field(i, 9));
  span(banc_user_id_list, joke_field(i, 10));
  span(banc_fb_post_id, joke_field(i, 11));
  span(banc_flag_porcusor, joke_field(i, 12));
  span(banc_activity_avg_list, joke_field(i, 13));
  // A joke without an id still gets an empty entry, as skipping it would shift the ids of all
  // later jokes against their titles and leave this joke uncounted.
  if (dot == std::string_view::npos)
    banc_id_list.emplace_back();
  else
    banc_id_list.push_span(f.offset(c0) + dot + 1, v0.size() - dot - 1);  // last: counts jokes
}

JokeRecord JokeColumns::record(size_t p) const {
  JokeRecord r;
  r.id = entry(banc_id_list, p);
  r.rank = entry(banc_rank_list, p);
  r.title = entry(banc_title_list, p);
  r.author = entry(banc_author_list, p);
  r.pitch = entry(banc_pitch_value_list, p);
  r.background = entry(banc_background_list, p);
  r.date = entry(banc_date_list, p);
  r.listens = entry(banc_ascultari_list, p);
  r.length = entry(banc_counter_length_list, p);
  r.vote_minus = entry(banc_vote_minus_list, p);
  r.vote_plus = entry(banc_vote_plus_list, p);
  r.user_id = entry(banc_user_id_list, p);
  r.fb_post = entry(banc_fb_post_id, p);
  r.flag_porcusor = entry(banc_flag_porcusor, p);
  r.activity_avg = entry(banc_activity_avg_list, p);
  return r;
}

// Goes through a record that owns its texts, so nothing ties the new entries to the other list. A
// position outside the other list appends a joke of empty texts, which size() still counts.
void JokeColumns::append_from(const JokeColumns& other, size_t from) {
  append(other.record(from));
}

// Reads the fields in ascending order into a local record, so a missing column throws before the
// caller gets anything. Joke 1 starts at field 3, its title is field 4.
JokeRecord record_from_reply(const ReplyReader& rd, size_t i) {
  using layout::joke_field;
  JokeRecord r;
  // at() returns a new string; binding it to this const reference keeps it alive until the
  // function returns.
  const std::string& c0 = rd.at(joke_field(i, 0));
  r.rank = rank_part(c0);
  r.id = id_part(c0);
  r.title = rd.at(joke_field(i, 1));
  r.author = rd.at(joke_field(i, 2));
  r.pitch = rd.at(joke_field(i, 3));
  r.background = rd.at(joke_field(i, 4));
  r.date = rd.at(joke_field(i, 5));
  r.listens = rd.at(joke_field(i, 6));
  r.length = rd.at(joke_field(i, 7));
  r.vote_minus = rd.at(joke_field(i, 8));
  r.vote_plus = rd.at(joke_field(i, 9));
  r.user_id = rd.at(joke_field(i, 10));
  r.fb_post = rd.at(joke_field(i, 11));
  r.flag_porcusor = rd.at(joke_field(i, 12));
  r.activity_avg = rd.at(joke_field(i, 13));
  return r;
}

}  // namespace jr::app
