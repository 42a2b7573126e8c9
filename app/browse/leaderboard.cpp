// The tellers' leaderboard on the home screen: the title and four blocks of run-time elements
// (picture holders, separators, name labels, score lines) for the pool of rows around the
// window, built from a joke-list reply, and the scrolling of the window of six rows in view.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "app/browse/leaderboard_window.h"
#include "app/core/grentu.h"
#include "app/protocol/reply.h"

namespace jr::app {

namespace {
// hideRadio looks up the title and rows by these same names, so both places must change together.
constexpr const char* kTitle = "container_main_users_title";
}  // namespace

void grentu::build_leaderboard_from_reply(const ReplyReader& rd, int t, bool first_build_rules) {
  const size_t tt = t > 0 ? static_cast<size_t>(t) : 0;
  const double w = P.stage.width();

  // 1. Remove the rows of the last build.
  if (flag_users == 1 || !first_build_rules) {
    c("button_users_drag").y = 180;
    c("button_users_drag_click").y = 180;
    P.stage.remove(kTitle);
    for (int j = leaderboard_pool_first; j < leaderboard_pool_first + leaderboard_pool_rows; ++j)
      for (const char* b : kLeaderboardBlocks) {
        P.stage.remove(b + std::to_string(j));
        unwire_tap(b + std::to_string(j));
      }
    leaderboard_pool_rows = 0;
    flag_users = 0;
  }
  // 2. Track and handle.
  if (first_build_rules) {
    c("users_bar").x = w - 9;
    c("users_bar").y = 205;
    c("button_users_drag").x = w - 63;
    c("button_users_drag_click").x = w - 70;
  }
  // 3. The teller records.
  const int u_raw = rd.int_at(layout::teller_count(tt));
  const int u = u_raw > 0 ? u_raw : 0;
  // The tellers whose five fields the reply holds, taken at once: their part of the reply is
  // copied once and the five columns name spans of that copy (no string per text, and the
  // jokes of this reply are not kept alive by the leaderboard once a later list replaces them).
  const size_t first = layout::teller_field(tt, 1, 0);
  const size_t whole =
      first < rd.size() ? std::min(static_cast<size_t>(u), (rd.size() - first) / 5) : 0;
  TextColumn* columns[] = {&main_author_list, &main_user_id_list, &main_user_score_list,
                           &main_user_votes_list, &main_user_counts_list};
  const ReplyFields& f = rd.fields();
  size_t begin = 0;
  std::shared_ptr<const std::string> part;
  if (whole > 0) {
    const size_t last = layout::teller_field(tt, whole, 4);
    begin = f.offset(first);
    part = std::make_shared<const std::string>(*f.bytes(), begin,
                                               f.offset(last) + f[last].size() - begin);
  }
  for (TextColumn* col : columns) {
    col->clear();
    if (part) col->share(part);
    col->reserve(whole + 1);
    col->push_back("");
  }
  for (size_t j = 1; j <= whole; ++j)
    for (size_t k = 0; k < 5; ++k) {
      const size_t field = layout::teller_field(tt, j, k);
      columns[k]->push_span(f.offset(field) - begin, f[field].size());
    }
  total_users = static_cast<int>(whole);
  // A reply cut inside the tellers stops here, with the whole tellers before the cut taken.
  if (whole < static_cast<size_t>(u)) rd.view(layout::teller_field(tt, whole + 1, 4));
  leaderboard_rows_shown = 0;  // the build shows rows 1 to 6 at most
  forget_users_pictures();

  // 4. Title and the four blocks.
  platform::Control title;
  title.name = kTitle;
  title.kind = platform::ControlKind::Text;
  title.runtime = true;
  title.x = 0;
  title.y = 155;
  title.width = 320;
  title.height = 24;
  title.font = "display";
  title.font_size = 16;
  title.bold = true;
  title.align = platform::Align::Center;
  title.takes_touches = false;
  title.text = editions::jokers_title(country, total_users).value_or("");
  title.visible = c("logo").visible;
  P.stage.add(title);

  // The controls of the pool's rows, 1 to min(U, kPoolRows): each block's run together.
  const int pool = std::min(total_users, kPoolRows);
  const double logo_w = c("logo").width * c("logo").scale_x;
  for (int block = 0; block < 4; ++block) {
    for (int j = 1; j <= pool; ++j) {
      platform::Control e;
      e.name = kLeaderboardBlocks[block] + std::to_string(j);
      e.runtime = true;
      const double row = 45.0 * (j - 1);
      switch (block) {
        case 0:
          e.kind = platform::ControlKind::Picture;
          e.x = (w - logo_w) / 2 - 90;
          e.y = 195 + row;
          e.width = e.height = 30;
          e.visible = e.y <= 450;
          break;
        case 1: {
          const auto& sep = c("main_author_separator");
          e.kind = sep.kind;
          e.image = sep.image;
          e.fill = sep.fill;
          e.width = sep.width;
          e.height = sep.height;
          e.x = 65;
          e.y = 232 + row;
          e.visible = j <= 5;
          e.takes_touches = false;
          break;
        }
        case 2:
          e.kind = platform::ControlKind::Text;
          e.font_size = 15;
          e.bold = true;
          e.width = 200;
          e.height = 21;
          e.x = 95;
          e.y = 190 + row;
          e.hand_pointer = true;
          e.visible = e.y <= 450;
          break;
        default:
          e.kind = platform::ControlKind::Text;
          e.font_size = 13;
          e.width = 200;
          e.height = 17;
          e.x = 95;
          e.y = 210 + row;
          e.visible = e.y <= 440;
          break;
      }
      if (!c("logo").visible) e.visible = false;
      P.stage.add(e);
    }
  }
  leaderboard_pool_first = 1;
  leaderboard_pool_rows = pool;
  for (int j = 1; j <= pool; ++j) fill_leaderboard_row(j);  // texts, colours, taps
  // 5. The arrow and the home-screen swipes scroll the rows; attached once.
  if (first_build_rules && !users_handlers_attached) {
    wire_tap("main_author_arrow", [this] { users_scroll(+1); });
    users_handlers_attached = true;
  }
  flag_users = 1;
}

namespace {
constexpr double kTrackTop = 180, kTrackBottom = 410;
}  // namespace

double leaderboard_step(int tellers) {
  if (tellers <= 0) return kTrackBottom;  // no rows: any step runs off the track
  // Six rows' share of the 230 units between 180 and 410: 20 tellers give 11.5 x 6 = 69.
  return std::floor(230.0 / tellers * 6);
}

void grentu::users_startDragging() {
  // A glide still running would go on moving the handle during the drag.
  if (usersTween != 0) P.tweens.stop(usersTween);
  hold_vertical_moves();
  hide("button_users_drag");
  show("button_users_drag_click");
  c("button_users_drag_click").x = P.stage.width() - 60;
  drag_move = [this](double, double y) {
    auto& knob = c("button_users_drag_click");
    knob.y = std::clamp(y, kTrackTop, kTrackBottom);
    c("button_users_drag").y = knob.y;
    show_leaderboard_window();
  };
  drag_up = [this](double, double) {
    allow_vertical_moves();
    c("button_users_drag").y = c("button_users_drag_click").y;
    show("button_users_drag");
    hide("button_users_drag_click");
    // Pictures are asked for once at release, not at every move.
    load_users_pictures();
    drag_move = nullptr;
    drag_up = nullptr;
  };
}

void grentu::users_scroll(int direction) {
  auto& handle = c("button_users_drag");
  auto& knob = c("button_users_drag_click");
  const double step = leaderboard_step(total_users);
  // The knob holds the handle's logical y at once; the handle itself may still be gliding.
  const double to = knob.y + direction * step;
  // With 20 tellers, steps down from 180 give 249, 318 and 387; the next, 456, is off the track,
  // so handle and knob jump to 410 without a glide.
  if (to >= kTrackTop && to <= kTrackBottom) {
    if (usersTween != 0) P.tweens.stop(usersTween);
    // Starts from where the handle is now, so a second tap during a glide carries on from that
    // point without a jump.
    usersTween = P.tweens.start("button_users_drag", platform::Property::Y, handle.y, to, 2.0,
                                platform::Ease::StrongOut);
    knob.y = to;  // the window follows at once while the handle glides
  } else {
    if (usersTween != 0) P.tweens.stop(usersTween);
    handle.y = knob.y = direction < 0 ? kTrackTop : kTrackBottom;
  }
  show_leaderboard_window();
  load_users_pictures();
}

// Scrolls only on the home screen, at position 0, with the record panel and menu closed and
// flag_vertical_stop at 1. Swiping up brings later rows into view; sideways swipes do nothing.
void grentu::users_onSwipe(platform::Swipe s) {
  if (banc_temp_id != 0 || flag_footer != 0 || menu_open() || flag_vertical_stop != 1) return;
  if (s.direction == platform::SwipeDirection::Down)
    users_scroll(-1);
  else if (s.direction == platform::SwipeDirection::Up)
    users_scroll(+1);
}

}  // namespace jr::app
