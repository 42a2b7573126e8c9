// The not-heard and best-of filters and the go-to button. Turning the first filter on keeps
// the shown list unfiltered (_temp) with the played set of that moment; turning a filter off
// shows that list again with the other filter applied (without the heard jokes of then, or
// the best only), the list the other filter's snapshot would have held.
#include "app/browse/list_filters.h"
#include "app/core/colours.h"
#include "app/core/grentu.h"
#include "app/protocol/reply.h"

namespace jr::app {

namespace {
// With both filters off the unfiltered copy is not needed any more: its memory goes back.
void drop_snapshot(JokeColumns& temp, std::string& played) {
  temp = JokeColumns{};
  played = std::string{};
}
}  // namespace

// Each call sets its own timer, so when two calls come close together, as when a filter finds
// nothing and is undone at once, the earlier timer takes the cover down for both.
void grentu::flash_grey_cover() {
  show("grey_cover");
  P.scheduler.after(200, lifetime.guard([this] { hide("grey_cover"); }));
}

// Resets only the filter state and the buttons of the joke view. The shown list and its counts are
// left as they are, and with both filters off the next one turned on takes a new copy.
void grentu::filters_off() {
  ear = "off";
  score = "off";
  drop_snapshot(jokes_temp, jokes_temp_played);
  show("button_ear");
  show("button_score");
  hide("button_ear_click");
  hide("button_score_click");
}

// The idle and pressed buttons lie as a pair, with exactly one of them visible. The menu's own
// pair and label are touched only while the menu is open.
void grentu::set_filter_look(bool ear_filter, bool on) {
  const std::string idle = ear_filter ? "button_ear" : "button_score";
  c(idle).visible = !on;
  c(idle + "_click").visible = on;
  if (menu_open()) {
    c(idle + "_menu").visible = !on;
    c(idle + "_click_menu").visible = on;
    c(ear_filter ? "text_ear_menu" : "text_score_menu").text_color = on ? kWhite : kLabelOff;
  }
}

// Goes back to position 1 and reads the ends of the list again after it has changed. Despite their
// names, banc_id_first and banc_id_last hold ranks, which onSortClick uses as targets. Positions
// count from 1, and a position outside the column gives rank 0.
void grentu::recount() {
  banc_temp_id = 1;
  const int n = static_cast<int>(jokes.size());
  auto rank_at = [this](int p) {
    return p >= 0 && static_cast<size_t>(p) < jokes.banc_rank_list.size()
               ? read_int(jokes.banc_rank_list[static_cast<size_t>(p)])
               : 0;
  };
  banc_id_first = rank_at(1);
  banc_id_last = rank_at(n);
  total_bancuri = n;
}

// Must run before the list is narrowed, and only while the other filter is off; otherwise the full
// copy would be overwritten by a filtered one.
void grentu::take_filter_snapshots() {
  copy_filtered_lists(jokes, jokes_temp);
  jokes_temp_played = stored_text(stored_data(), "played");
}

void grentu::onEarClick() {
  using editions::Msg;
  flash_grey_cover();
  ear = "on";
  set_filter_look(true, true);
  const std::string played = stored_text(stored_data(), "played");
  // Tests the other filter, since ear is already "on" here. With score on, the copy from that
  // earlier click still holds the full list and must stay.
  if (score == "off") take_filter_snapshots();
  drop_heard_from_list(played);
  recount();
  if (total_bancuri >= 1) {
    updateBanc();
    pass_over_reported();
    set_msg("info", score == "on" ? Msg::BestJokesYouDidntListenAreNowListed
                                  : Msg::JokesYouDidntListenAreNowListed);
    return;
  }
  // Nothing is left to list, so the filter is undone through the normal way off. The message comes
  // after it because that call sets one of its own.
  onEarPushedClick();
  set_msg("info",
          score == "on" ? Msg::ThereAreNoNewJokesAmongTheGoodOnes : Msg::ThereAreNoNewJokes);
  set_filter_look(true, false);
  ear = "off";
}

void grentu::onEarPushedClick() {
  using editions::Msg;
  flash_grey_cover();
  ear = "off";
  set_filter_look(true, false);
  // Starts from the full copy, because jokes removed by a filter can't be recovered from the
  // narrowed list.
  show_list_copy(jokes_temp);
  if (score != "off")
    keep_best_in_list();
  else
    drop_snapshot(jokes_temp, jokes_temp_played);
  recount();
  updateBanc();
  pass_over_reported();
  set_msg("info", score == "on" ? Msg::BestJokesAreNowListed : Msg::AllJokesAreNowListed);
}

void grentu::onScoreClick() {
  using editions::Msg;
  flash_grey_cover();
  score = "on";
  set_filter_look(false, true);
  if (ear == "off") take_filter_snapshots();
  keep_best_in_list();
  recount();
  if (total_bancuri >= 1) {
    updateBanc();
    pass_over_reported();
    set_msg("info",
            ear == "on" ? Msg::BestJokesYouDidntListenAreNowListed : Msg::BestJokesAreNowListed);
    return;
  }
  onScorePushedClick();
  set_msg("info",
          ear == "on" ? Msg::ThereAreNoGreatJokesAmongTheNewOnes : Msg::ThereAreNoFunnyJokes);
  set_filter_look(false, false);
  score = "off";
}

void grentu::onScorePushedClick() {
  using editions::Msg;
  flash_grey_cover();
  score = "off";
  set_filter_look(false, false);
  show_list_copy(jokes_temp);
  // Uses the played set stored with the copy, not today's: a joke heard since then stays listed.
  if (ear != "off")
    drop_heard_from_list(jokes_temp_played);
  else
    drop_snapshot(jokes_temp, jokes_temp_played);
  recount();
  updateBanc();
  pass_over_reported();
  set_msg("info", ear == "on" ? Msg::JokesYouDidntListenAreNowListedAfterBestOff
                              : Msg::AllJokesAreNowListed);
}

void grentu::onSortClick() {
  using editions::Msg;
  hide("button_ordonare");
  hide("text_sort");
  // Slower slide values for this jump only; both are put back at the end.
  tween_speed = 1;
  tween_timer_speed = 200;
  auto& store = stored_data();
  if (stored_text(store, "sort_option") == "asc") {
    store.set("sort_option", std::string("desc"));
    set_msg("text_sort", Msg::GoToFirst);
    banc_invoke_rank = banc_id_last;
  } else {
    set_msg("text_sort", Msg::GoToLast);
    store.set("sort_option", std::string("asc"));
    banc_invoke_rank = banc_id_first;
  }
  store.save();
  // Rank walk: step toward the target rank, one position per round.
  flag_invoke = 1;
  auto rank_at = [this](int p) {
    return p >= 0 && static_cast<size_t>(p) < jokes.banc_rank_list.size()
               ? read_real(jokes.banc_rank_list[static_cast<size_t>(p)])
               : read_real("");
  };
  // Moves one position per round and stands still once the ranks match, which relies on ranks
  // rising with position. With ranks 1 to 5, going from position 2 to rank 5 takes three steps and
  // leaves two idle rounds.
  for (int i = 0; i < total_bancuri; ++i) {
    if (banc_rank > banc_invoke_rank)
      --banc_temp_id;
    else if (banc_rank < banc_invoke_rank)
      ++banc_temp_id;
    banc_rank = rank_at(banc_temp_id);
  }
  flag_invoke = 0;
  // The walk ended on the target, so the position is moved one place off it before the closing
  // slide. With a single joke both ends share a rank and this branch is taken.
  if (banc_invoke_rank == banc_id_first) {
    ++banc_temp_id;
    moveRight();
  } else {
    --banc_temp_id;
    moveLeft();
  }
  show("button_ordonare");
  show("text_sort");
  tween_speed = 0.5;
  tween_timer_speed = 50;
  banc_invoke_id = 0;
  load_user_profile();
}

}  // namespace jr::app
