// Searching by text or teller, and the search reply that replaces the list.
#include "app/core/colours.h"
#include "app/core/grentu.h"
#include "app/protocol/commands.h"
#include "app/protocol/reply.h"

namespace jr::app {

void grentu::clear_search() {
  const std::string held = c("text_search").text;
  set_text("text_search", "");
  if (!editions::is_search_placeholder(held)) send_command(cmd::search_all());
}

void grentu::search(int char_code) {
  if (char_code != 13) return;
  send_command(cmd::search_text(c("text_search").text));
}

void grentu::onAuthorClick(const std::string& who) {
  // Without the network every joke there is is the kept list: open it instead of asking.
  if (who == "ALL" && open_kept_list()) return;
  send_command(cmd::search_teller(who));
  hideRadio();
  auto& cover = c("grey_cover");
  cover.has_tint = true;
  cover.tint = kWhite;
  cover.alpha = 1;
  cover.visible = true;
  set_text("text_button_listen_one", "");
  hold_vertical_moves();
  search_cover_up = 1;
}

void grentu::lift_search_cover() {
  auto& cover = c("grey_cover");
  cover.visible = false;
  cover.has_tint = false;
  search_cover_up = 0;
}

void grentu::handle_search(const ReplyReader& rd) {
  using editions::Msg;
  const std::string kind = rd.at(1);
  const int t = rd.int_at(2);

  // From the home screen: onto the joke view.
  if (banc_temp_id == 0) {
    moveLeft();
    allow_vertical_moves();
  }
  const std::string query = c("text_search").text;
  if (t > 0) {
    // The reply's list, at its first joke.
    show_list_from_reply(rd, t, 1);
    // Message.
    if (query.empty()) {
      set_msg("info", Msg::AllJokesAreNowListed);
    } else if (kind != "ALL" && kind != "Y") {
      if (auto m = editions::only_jokes_with(country, query)) set_info(*m);
    }
    // Go-to label.
    set_msg("text_sort", Msg::GoToLast);
    auto& store = stored_data();
    store.set("sort_option", std::string("asc"));
    store.save();
    // Arrows.
    show("button_sageata_left");
    c("button_sageata_right").visible = t >= 2;
    // The new list shows unfiltered.
    filters_off();
  } else {
    // Nothing found: the list stays.
    if (auto m = editions::no_joke_with(country, query)) set_info(*m);
  }
  // Off the home screen; the cover lifts; the listen-all label.
  hideRadio();
  lift_search_cover();
  auto& label = c("text_button_listen_one");
  label.x = 38;
  label.y = 50;
  set_msg("text_button_listen_one", Msg::Home);
  label.text_color = kListenOneGrey;
  // Vote controls of the shown joke: heard here and the record panel closed.
  apply_vote_controls(number_text(banc_id), flag_footer == 0);
  // The strong-language warning wins over any message.
  if (flag_porcusor == 1 && flag_footer == 0) set_msg("info", Msg::JokeContainsStrongLanguage);
  // A first joke the listener reported is passed over.
  if (t > 0) pass_over_reported();
}

}  // namespace jr::app
