// The parallel joke lists and the reading of one joke record out of a reply.
#include "app/protocol/joke_list.h"

#include "app/protocol/reply.h"

namespace jr::app {

namespace {
template <class F>
void each_list(JokeColumns& j, F&& f) {
  for (auto* l : {&j.banc_id_list, &j.banc_rank_list, &j.banc_title_list, &j.banc_author_list,
                  &j.banc_pitch_value_list, &j.banc_background_list, &j.banc_date_list,
                  &j.banc_ascultari_list, &j.banc_counter_length_list, &j.banc_vote_minus_list,
                  &j.banc_vote_plus_list, &j.banc_user_id_list, &j.banc_fb_post_id,
                  &j.banc_flag_porcusor, &j.banc_activity_avg_list})
    f(*l);
}

const std::string& entry(const std::vector<std::string>& l, size_t p) {
  static const std::string empty;
  return p < l.size() ? l[p] : empty;
}
}  // namespace

void JokeColumns::reset() {
  each_list(*this, [](std::vector<std::string>& l) {
    l.clear();
    l.emplace_back();
  });
}

void JokeColumns::reserve(size_t jokes) {
  each_list(*this, [jokes](std::vector<std::string>& l) { l.reserve(jokes + 1); });
}

void JokeColumns::append(JokeRecord r) {
  if (banc_id_list.empty()) reset();
  banc_rank_list.push_back(std::move(r.rank));
  banc_title_list.push_back(std::move(r.title));
  banc_author_list.push_back(std::move(r.author));
  banc_pitch_value_list.push_back(std::move(r.pitch));
  banc_background_list.push_back(std::move(r.background));
  banc_date_list.push_back(std::move(r.date));
  banc_ascultari_list.push_back(std::move(r.listens));
  banc_counter_length_list.push_back(std::move(r.length));
  banc_vote_minus_list.push_back(std::move(r.vote_minus));
  banc_vote_plus_list.push_back(std::move(r.vote_plus));
  banc_user_id_list.push_back(std::move(r.user_id));
  banc_fb_post_id.push_back(std::move(r.fb_post));
  banc_flag_porcusor.push_back(std::move(r.flag_porcusor));
  banc_activity_avg_list.push_back(std::move(r.activity_avg));
  banc_id_list.push_back(std::move(r.id));  // last: the id list's length counts the jokes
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

void JokeColumns::append_from(const JokeColumns& other, size_t from) {
  append(other.record(from));
}

JokeRecord record_from_reply(const ReplyReader& rd, size_t i) {
  using layout::joke_field;
  JokeRecord r;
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
