// State of the joke view, navigation, panels, filters and the leaderboard.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/protocol/joke_list.h"
#include "platform/audio/mixer.h"
#include "platform/scheduler.h"
#include "platform/tweens.h"

namespace jr::app {

struct BrowseState {
  // Current joke.
  int banc_temp_id = 1;
  int total_bancuri = 1;
  double banc_id = 1;
  double banc_rank = 1;
  int banc_id_first = 1;
  int banc_id_last = 1;
  int banc_invoke_id = 0;
  int banc_invoke_rank = 0;
  int flag_invoke = 0;  // 1 while a walk to a linked or sorted joke runs: no slides
  int listen_count = 0;
  int banc_length = 0;
  // 64 bits: a server's count may pass 2^31 (vote_count.h bounds it).
  int64_t counter_vote_plus = 0;
  int64_t counter_vote_minus = 0;
  int flag_porcusor = 0;
  std::string user_id = "0";
  std::string fb_post_id = "0";

  // Navigation and screens.
  int flag_footer = 0;
  int flag_vertical_stop = 1;
  int flag_vertical_up = 1;
  int flag_vertical_down = 1;
  double tween_speed = 0.5;           // seconds
  double tween_timer_speed = 50;      // ms
  std::vector<double> init_pos;       // resting x of every top-level control, by stacking index
  std::vector<double> init_pos_vert;  // resting y of the record panel's controls
  platform::TimerId timer_slide = 0;  // starts the second half of the slide
  int panel_run = 0;  // counts panel opens and closes: the end of an older animation is stale

  // Live radio.
  platform::ChannelId channel_radio = 0;
  std::string radio_link;  // the configured stream until an access reply names one
  int radio_run = 0;       // counts radio starts and stops: a stream event of an older run is stale

  // Without the network.
  bool offline = false;              // the shown list is the kept one; the server did not answer
  bool replaying_kept_list = false;  // the kept access reply is being handled
  platform::TimerId timer_offline = 0;

  // Filters and sort. The unfiltered copy of the joke list taken when the first filter turns on,
  // with the played set as it was then; the not-heard and best lists are made again from it when
  // needed.
  JokeColumns jokes_temp;
  std::string jokes_temp_played;
  std::string ear = "off";
  std::string score = "off";
  int search_cover_up = 0;  // 1 while a teller search covers the screen

  // Leaderboard.
  int total_users = 0;
  int flag_users = 0;
  // The tellers' texts, row j at j (entry 0 empty): spans of one copy of the reply's tellers.
  TextColumn main_author_list, main_user_id_list, main_user_score_list, main_user_votes_list,
      main_user_counts_list;
  std::vector<double> container_main_user_picture_y, container_main_author_y,
      container_main_separator_y, container_main_user_score_y;
  platform::TweenId usersTween = 0;
  bool users_handlers_attached = false;
  // Rows above the window last placed: only rows leaderboard_rows_shown + 1 .. + 6 can be
  // visible, so a scroll hides those and places the new six, whatever the number of tellers.
  int leaderboard_rows_shown = 0;
  // The row controls exist for a pool of rows around the window only (app/browse/
  // leaderboard_window.h): rows leaderboard_pool_first .. + leaderboard_pool_rows - 1.
  int leaderboard_pool_first = 1;
  int leaderboard_pool_rows = 0;
};

}  // namespace jr::app
