// The upload of a take and its replies: the new list with the new joke last, a refusal, or a
// joke that waits for approval.
#include "app/core/grentu.h"
#include "app/protocol/reply.h"

namespace jr::app {

void grentu::on_speed_check_tick() {}

void grentu::handle_trimite() {
  ReplyReader rd(params_received);
  session_id = rd.int_at(1);
  const int t = rd.int_at(2);
  total_bancuri = t;
  if (t >= 1) {
    const size_t tt = static_cast<size_t>(t);
    banc_id_first = read_int(rank_part(rd.at(layout::joke_field(1, 0))));
    const std::string& last = rd.at(layout::joke_field(tt, 0));
    banc_id_last = read_int(rank_part(last));
    banc_temp_id = t;
    banc_rank = read_real(rank_part(last));
    banc_id = read_real(id_part(last));
    load_current_from_reply(t);
  }
  fill_joke_list_from_reply(t);
  build_leaderboard_from_reply(t, false);
}

void grentu::handle_trimite_failed() {
  ReplyReader rd(params_received);
  set_info(rd.at(1));
}

void grentu::handle_trimite_approval() {
  ReplyReader rd(params_received);
  session_id = rd.int_at(1);
  set_info(rd.at(2));
}

}  // namespace jr::app
