// Searching by text or teller, and the search reply that replaces the list.
#include "app/core/grentu.h"
#include "app/protocol/commands.h"
#include "app/protocol/reply.h"

namespace jr::app {

void grentu::clear_search() {}
void grentu::search(int) {}
void grentu::onAuthorClick(const std::string& who) { send_command(cmd::search_teller(who)); }

void grentu::handle_search() {
  ReplyReader rd(params_received);
  const int t = rd.int_at(2);
  if (t > 0) {
    total_bancuri = t;
    banc_temp_id = 1;
    const std::string& c0 = rd.at(layout::joke_field(1, 0));
    banc_rank = read_real(rank_part(c0));
    banc_id = read_real(id_part(c0));
    banc_id_first = read_int(rank_part(c0));
    banc_id_last = read_int(rank_part(rd.at(layout::joke_field(static_cast<size_t>(t), 0))));
    load_current_from_reply(1);
    fill_joke_list_from_reply(t);
  }
}

}  // namespace jr::app
