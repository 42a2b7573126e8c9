// updateBanc: brings the joke view into line with the position banc_temp_id.
#include "app/core/grentu.h"
#include "app/protocol/reply.h"

namespace jr::app {

void grentu::updateBanc() {
  const int p = banc_temp_id;
  if (auto t = editions::joke_n_of_m(country, p, total_bancuri)) set_text("txt_banc_id", *t);
  stop_all_sound();
  const JokeRecord r = jokes.record(static_cast<size_t>(p > 0 ? p : 0));
  banc_id = p > 0 ? read_real(r.id) : read_real("");
  banc_rank = p > 0 ? read_real(r.rank) : read_real("");
  auto& store = stored_data();
  store.set("banc_id_actual", banc_id);
  store.save();
  if (p >= 1) {
    render_joke_fields(r, p, total_bancuri);
    load_user_profile();
    fb_post_id = r.fb_post;
    flag_porcusor = read_int(r.flag_porcusor);
  }
  if (p == 0) showRadio();
  else hideRadio();
  update_vote_controls();
}

}  // namespace jr::app
