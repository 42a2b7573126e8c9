// Moving through the list: swipes, the two arrows and the slide of the joke-view group.
#include <algorithm>

#include "app/browse/report_skip.h"
#include "app/core/grentu.h"
#include "app/core/id_set.h"

namespace jr::app {

namespace {
constexpr double kSlideDistance = 350;
constexpr int kSlideTicks = 3;  // the second half starts when the slide timer fired this often
constexpr size_t kGroupSize = 32;
}  // namespace

void grentu::onSwipe(platform::Swipe s) {
  using platform::SwipeDirection;
  const bool panel_closed = flag_footer == 0;
  switch (s.direction) {
    case SwipeDirection::Right:
      if (panel_closed && banc_temp_id >= 1) browse_step(-1);
      break;
    case SwipeDirection::Left:
      // From the home screen only a joke a link asked for is reached by a swipe.
      if (panel_closed && banc_temp_id <= total_bancuri - 1 &&
          (banc_temp_id >= 1 || banc_invoke_id != 0))
        browse_step(+1);
      break;
    case SwipeDirection::Down:
      if (flag_vertical_stop == 1 && flag_vertical_down == 1 && flag_footer == 1) moveDown();
      break;
    case SwipeDirection::Up:
      if (flag_vertical_stop == 1 && flag_vertical_up == 1 && !menu_open() && banc_temp_id >= 1)
        moveUp();
      else if (menu_open())
        hideMenu();
      break;
  }
}

void grentu::allow_vertical_moves() {
  if (!nowRecording) flag_vertical_stop = 1;
}

void grentu::hold_vertical_moves() {
  flag_vertical_stop = 0;
}

void grentu::slide_joke_view(int direction) {
  const double speed = tween_speed;
  const double out = direction * kSlideDistance;
  const size_t end = std::min(kGroupSize + 1, std::min(P.stage.size(), init_pos.size()));
  for (size_t i = 1; i < end; ++i) {
    P.tweens.start(P.stage.at(i).name, platform::Property::X, init_pos[i], init_pos[i] + out, speed,
                   platform::Ease::StrongOut);
  }
  // One slide timer: a move made while an earlier slide waits for its second half replaces
  // that second half with its own, which comes in from the opposite side and takes over from
  // the first half.
  auto& s = P.scheduler;
  if (timer_slide != 0) s.destroy(timer_slide);
  timer_slide = s.create_timer(
      tween_timer_speed, kSlideTicks, [] {}, lifetime.guard([this, out, speed] {
        const size_t last = std::min(kGroupSize + 1, std::min(P.stage.size(), init_pos.size()));
        for (size_t i = 1; i < last; ++i) {
          P.tweens.start(P.stage.at(i).name, platform::Property::X, init_pos[i] - out, init_pos[i],
                         speed, platform::Ease::StrongOut);
        }
      }));
  s.start(timer_slide);
}

void grentu::moveLeft() {
  if (flag_invoke == 0) slide_joke_view(-1);
  ++banc_temp_id;
  updateBanc();
  start_admob_ad("nav");
}

void grentu::moveRight() {
  if (flag_invoke == 0) slide_joke_view(+1);
  --banc_temp_id;
  updateBanc();
  start_admob_ad("nav");
}

void grentu::set_list_total(int total) {
  total_bancuri = total;
}

void grentu::set_list_position(int position) {
  banc_temp_id = position;
}

void grentu::place_in_list(int first_rank, int last_rank, int position, double rank, double id) {
  banc_id_first = first_rank;
  banc_id_last = last_rank;
  banc_temp_id = position;
  banc_rank = rank;
  banc_id = id;
}

void grentu::forget_joke_id() {
  banc_id = 0;
}

void grentu::set_linked_joke(int id) {
  banc_invoke_id = id;
}

bool grentu::show_linked_joke() {
  if (banc_invoke_id == 0) return false;
  flag_invoke = 1;
  const std::string wanted = std::to_string(banc_invoke_id);
  for (size_t p = 1; p < jokes.banc_id_list.size(); ++p) {
    if (jokes.banc_id_list[p] == wanted) {
      banc_temp_id = static_cast<int>(p) - 1;
      moveLeft();
      break;
    }
  }
  banc_invoke_id = 0;
  flag_invoke = 0;
  return true;
}

void grentu::browse_step(int step) {
  const std::string reported = stored_text(stored_data(), "reported");
  const int to =
      report_skip::next_position(jokes.banc_id_list, total_bancuri, banc_temp_id, step, reported);
  if (to < 0) return;  // only reported jokes lie ahead
  if (step > 0) {
    banc_temp_id = to - 1;
    moveLeft();
  } else {
    banc_temp_id = to + 1;
    moveRight();
  }
}

void grentu::pass_over_reported() {
  if (banc_temp_id < 1 || static_cast<size_t>(banc_temp_id) >= jokes.banc_id_list.size()) return;
  const std::string reported = stored_text(stored_data(), "reported");
  if (!id_set::contains(reported, jokes.banc_id_list[static_cast<size_t>(banc_temp_id)])) return;
  const int ahead =
      report_skip::next_position(jokes.banc_id_list, total_bancuri, banc_temp_id, +1, reported);
  if (ahead > 0) return browse_step(+1);
  const int back =
      report_skip::next_position(jokes.banc_id_list, total_bancuri, banc_temp_id, -1, reported);
  if (back >= 1) browse_step(-1);  // with every joke reported, the landing stays where it is
}

void grentu::onLeftPushed() {
  show("button_sageata_left_click");
}
void grentu::onLeftReleased() {
  hide("button_sageata_left_click");
}
void grentu::onLeftClick() {
  if (flag_footer == 0 && banc_temp_id >= 1) browse_step(-1);
}

void grentu::onRightPushed() {
  show("button_sageata_right_click");
}
void grentu::onRightReleased() {
  hide("button_sageata_right_click");
}
void grentu::onRightClick() {
  // Unlike the left swipe, no pending link is needed: from home this opens joke 1.
  if (flag_footer == 0 && banc_temp_id <= total_bancuri - 1) browse_step(+1);
}

std::vector<std::string> grentu::joke_view_group() const {
  std::vector<std::string> names;
  for (size_t i = 1; i <= kGroupSize && i < P.stage.size(); ++i)
    names.push_back(P.stage.at(i).name);
  return names;
}

void grentu::show_joke_view_group(bool visible) {
  for (size_t i = 1; i <= kGroupSize && i < P.stage.size(); ++i) P.stage.at(i).visible = visible;
}

}  // namespace jr::app
