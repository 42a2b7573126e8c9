// The joke-field rules: how one joke's record is written into the joke view, shared by
// updateBanc and every reply that loads a list.
#include <climits>

#include "app/browse/score_band.h"
#include "app/browse/vote_count.h"
#include "app/core/grentu.h"
#include "app/core/id_set.h"
#include "app/protocol/reply.h"

namespace jr::app {

// Label texts that depend on the edition are replaced only when the edition yields one; otherwise
// the old text stays. The joke's id, rank, post and language flag are not set here.
void grentu::render_joke_fields(const JokeRecord& r, int position, int total) {
  if (auto t = editions::joke_n_of_m(country, position, total)) set_text("txt_banc_id", *t);
  set_text("text_banc_title", r.title);
  if (auto t = editions::by_author(country, r.author)) set_text("text_author", *t);
  use_joke_sound(read_real(r.pitch), r.background);
  set_text("text_banc_date", r.date);
  listen_count = read_int(r.listens);
  if (auto t = editions::listened_n_times(country, r.listens)) set_text("text_ascultari", *t);
  banc_length = read_int(r.length);
  set_text("text_counter", length_text(banc_length));
  // The numbers feed the score, while the labels below show the reply's own text. Both counters
  // must be read before render_score, which works from them alone.
  counter_vote_minus = read_vote_count(r.vote_minus);
  counter_vote_plus = read_vote_count(r.vote_plus);
  set_text("text_vote_minus", r.vote_minus);
  set_text("text_vote_plus", r.vote_plus);
  render_score();
  user_id = r.user_id;
}

void grentu::render_score() {
  const int64_t votes = counter_vote_minus + counter_vote_plus;  // both within kMaxVoteCount
  const int64_t p = funny_percent(counter_vote_plus, counter_vote_minus);
  // All bars go first, so at most one is visible afterwards and none when there is no band.
  for (const char* bar : {"banc_score_green", "banc_score_yellow", "banc_score_red"}) hide(bar);
  const ScoreBand band = score_band(p, votes);
  if (band == ScoreBand::None) {
    set_text("text_banc_score", "");
    return;
  }
  if (auto t = editions::score_funny(country, p, votes)) set_text("text_banc_score", *t);
  show(band_bar(band));
  c("text_banc_score").text_color = band_colour(band);
}

void grentu::update_vote_controls() {
  // The comparison is false for zero and for an id that is no number, so the controls stay hidden
  // on the home screen.
  apply_vote_controls(number_text(banc_id), banc_id > 0);
}

void grentu::apply_vote_controls(const std::string& id, bool may_show) {
  const char* const four[] = {"button_vote_minus", "button_vote_plus", "text_vote_minus",
                              "text_vote_plus"};
  // Hidden and undimmed first, so that the early return below leaves no trace of the previous
  // joke.
  for (const char* n : four) {
    hide(n);
    c(n).alpha = 1;
  }
  auto& store = stored_data();
  if (!may_show || !id_set::contains(stored_text(store, "played"), id)) return;
  // Heard here: the controls show, dimmed once this device has voted the joke.
  const bool voted = id_set::contains(stored_text(store, "voted"), id);
  for (const char* n : four) {
    show(n);
    c(n).alpha = voted ? 0.3 : 1;
  }
}

void grentu::take_joke_flags(const JokeRecord& r) {
  fb_post_id = r.fb_post;
  flag_porcusor = read_int(r.flag_porcusor);
}

void grentu::count_listen() {
  const auto p = static_cast<size_t>(banc_temp_id);
  // Position 0 is the home screen and has no joke to count; a position past the column is ignored
  // too.
  if (banc_temp_id < 1 || p >= jokes.banc_ascultari_list.size()) return;
  const int n = read_int(jokes.banc_ascultari_list[p]);
  // A count of 41 becomes 42, but one already at INT_MAX stays there instead of overflowing.
  listen_count = n < INT_MAX ? n + 1 : n;
  // Written to the list before the label reads it back, so the new count also shows when the user
  // returns to this joke.
  set_list_listens(p, listen_count);
  if (auto t = editions::listened_n_times(country, jokes.banc_ascultari_list[p]))
    set_text("text_ascultari", *t);
}

// Changes the counter only; the score on screen follows at the next render_score.
void grentu::add_shown_vote(bool plus) {
  auto& counter = plus ? counter_vote_plus : counter_vote_minus;
  counter = one_more_vote(counter);
}

}  // namespace jr::app
