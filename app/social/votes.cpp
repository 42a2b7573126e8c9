// Votes for and against the shown joke, the server's answer to a vote, and the two-tap report.
// Plus and minus work alike; one table row per direction names its controls and state.
#include <cmath>
#include <optional>

#include "app/browse/vote_count.h"
#include "app/core/colours.h"
#include "app/core/grentu.h"
#include "app/core/id_set.h"
#include "app/protocol/commands.h"
#include "app/protocol/reply.h"

namespace jr::app {

namespace {
constexpr double kVotedAlpha = 0.3;

struct VoteSide {
  const char* direction;  // "PLUS" or "MINUS"
  const char* button;
  const char* pressed;
  const char* count_text;
  bool plus;
  editions::Msg login_needed;
  int64_t grentu::*counter;
  TextColumn JokeColumns::*counts;
  std::optional<double> SocialState::*sent;
};

const VoteSide kPlus{"PLUS",
                     "button_vote_plus",
                     "button_vote_plus_click",
                     "text_vote_plus",
                     true,
                     editions::Msg::YouNeedToBeLoggedInToVoteUp,
                     &grentu::counter_vote_plus,
                     &JokeColumns::banc_vote_plus_list,
                     &SocialState::vote_sent_plus};
const VoteSide kMinus{"MINUS",
                      "button_vote_minus",
                      "button_vote_minus_click",
                      "text_vote_minus",
                      false,
                      editions::Msg::YouNeedToBeLoggedInToVoteDown,
                      &grentu::counter_vote_minus,
                      &JokeColumns::banc_vote_minus_list,
                      &SocialState::vote_sent_minus};

void pushed(grentu& g, const VoteSide& s) {
  // One timer serves both buttons: a new press restarts it for the button now held.
  g.vote_held = s.direction;
  g.P.scheduler.reset(g.timer_vote);
  g.P.scheduler.start(g.timer_vote);
  g.show(s.pressed);
  g.hide(s.button);
}

void released(grentu& g, const VoteSide& s) {
  g.hide(s.pressed);
  g.show(s.button);
}

void vote(grentu& g, const VoteSide& s) {
  if (g.flag_login == 0) {
    g.set_msg("info", s.login_needed);
    for (const char* bar : {"banc_score_green", "banc_score_yellow", "banc_score_red"}) g.hide(bar);
    g.set_text("text_banc_score", "");
    g.show("button_fblogin_vot");
    return;
  }
  if (g.flag_vote == 1) {
    g.set_msg("info", editions::Msg::YouAlreadyVotedThisJoke);
    return;
  }
  g.*s.sent = g.banc_id;
  g.send_command(cmd::check_vote(s.direction, g.banc_id, g.session_id));
  g.c(s.button).takes_touches = false;
}

// The list position of the joke with this id: the shown one when it is that joke, else the
// first position holding it (0: not in the current list).
size_t position_of(const grentu& g, const std::string& id) {
  const auto& ids = g.jokes.banc_id_list;
  const size_t shown = g.banc_temp_id > 0 ? static_cast<size_t>(g.banc_temp_id) : 0;
  if (shown > 0 && shown < ids.size() && ids[shown] == id) return shown;
  for (size_t p = 1; p < ids.size(); ++p)
    if (ids[p] == id) return p;
  return 0;
}

// Steps 1 to 3 of an answer for the joke `id`, which the user may have left since.
void answer(grentu& g, const VoteSide& s, const std::string& id, bool still_shown, bool counted) {
  if (counted) {
    g.set_info("");
    if (still_shown) {
      g.add_shown_vote(s.plus);
      g.set_text(s.count_text, std::to_string(g.*s.counter));
    }
    g.add_list_vote(position_of(g, id), s.plus);
    g.set_msg("info", editions::Msg::VoteRegistered);
  } else {
    g.set_msg("info", editions::Msg::YouAlreadyVotedThisJoke);
  }
  if (still_shown) g.flag_vote = 1;
}
}  // namespace

void grentu::allow_vote_again() {
  flag_vote = 0;
}

void grentu::onVotePlusPushed() {
  pushed(*this, kPlus);
}
void grentu::onVotePlusReleased() {
  released(*this, kPlus);
}
void grentu::onVotePlusClick() {
  vote(*this, kPlus);
}
void grentu::onVoteMinusPushed() {
  pushed(*this, kMinus);
}
void grentu::onVoteMinusReleased() {
  released(*this, kMinus);
}
void grentu::onVoteMinusClick() {
  vote(*this, kMinus);
}

void grentu::on_vote_timer() {
  if (vote_held == kMinus.direction)
    onVoteMinusReleased();
  else
    onVotePlusReleased();
}

void grentu::handle_check_vote(const ReplyReader& rd) {
  const std::string& direction = rd.at(1);
  const VoteSide* side = direction == kPlus.direction    ? &kPlus
                         : direction == kMinus.direction ? &kMinus
                                                         : nullptr;
  const bool counted = side && rd.at(2) == "voted";
  // The answer names no joke: it is the one this direction's vote was sent for (the shown
  // joke when none is on record).
  double voted_id = banc_id;
  if (side) {
    auto& sent = this->*side->sent;
    voted_id = sent.value_or(banc_id);
    sent.reset();
  }
  const std::string id = number_text(voted_id);
  const bool still_shown = banc_temp_id > 0 && number_text(banc_id) == id;
  if (side) answer(*this, *side, id, still_shown, counted);

  // Every answer: the vote controls dimmed, both buttons live again, the joke marked voted.
  if (still_shown) {
    for (const char* n :
         {"button_vote_minus", "button_vote_plus", "text_vote_plus", "text_vote_minus"})
      c(n).alpha = kVotedAlpha;
  }
  c("button_vote_plus").takes_touches = true;
  c("button_vote_minus").takes_touches = true;
  // No joke shown and none on record (the home screen): there is no id to mark.
  if (std::isfinite(voted_id)) add_to_id_set("voted", id);
}

void grentu::onReportInactiveClick() {
  show("button_report");
  c("text_button_report").text_color = kReportOrange;
  set_msg("info", editions::Msg::SomethingWrongWithThisJoke);
}

void grentu::onReportClick() {
  for (const char* n : {"button_report_inactive", "button_report", "text_button_report"}) hide(n);
  set_msg("info", editions::Msg::TheJokeWasReported);
  send_command(cmd::click_report(banc_id, c("text_input_title").text));
  // The reporter's browsing passes over this joke from now on.
  add_to_id_set("reported", number_text(banc_id));
}

}  // namespace jr::app
