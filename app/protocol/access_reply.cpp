// The access reply, step by step, and the welcome reply; the list loading they share with the
// search and upload replies.
#include <algorithm>
#include <cmath>

#include "app/core/colours.h"
#include "app/core/grentu.h"
#include "app/core/id_set.h"
#include "app/editions/edition_table.h"
#include "app/protocol/reply.h"

namespace jr::app {

namespace {

// Every element of a comma list but the last (what follows the final comma).
std::vector<std::string> comma_ids(const std::string& field) {
  auto parts = split_fields(field, ',');
  parts.pop_back();
  return parts;
}
}  // namespace

void grentu::load_current_from_reply(const ReplyReader& rd, int p) {
  JokeRecord r = record_from_reply(rd, static_cast<size_t>(p));
  render_joke_fields(r, p, total_bancuri);
  load_user_profile();
  take_joke_flags(r);
  if (flag_porcusor == 0) set_info("");
}

void grentu::take_list_ends(const ReplyReader& rd, int t, int p) {
  // Every field is read before anything is written, so a cut reply changes none of them.
  const std::string& first = rd.at(layout::joke_field(1, 0));
  const std::string& last = rd.at(layout::joke_field(static_cast<size_t>(t), 0));
  const std::string& current = rd.at(layout::joke_field(static_cast<size_t>(p), 0));
  place_in_list(read_int(rank_part(first)), read_int(rank_part(last)), p,
                read_real(rank_part(current)), read_real(id_part(current)));
}

void grentu::show_list_from_reply(const ReplyReader& rd, int t, int p) {
  set_list_total(t);
  if (t >= 1) {
    take_list_ends(rd, t, p);
    forget_loaded_joke();  // the next play press downloads the new current joke
    load_current_from_reply(rd, p);
  }
  fill_joke_list_from_reply(rd, t);
}

void grentu::fill_joke_list_from_reply(const ReplyReader& rd, int t) {
  jokes.reset();
  // Room for the jokes the reply holds: never more than its fields can carry, whatever T says.
  const size_t held = rd.size() > 3 ? (rd.size() - 3) / layout::kColumns : 0;
  jokes.reserve(std::min(t > 0 ? static_cast<size_t>(t) : 0, held));
  for (int i = 1; i <= t; ++i) jokes.append_from_reply(rd.fields(), static_cast<size_t>(i));
}

void grentu::apply_edition_counts(const std::string& field) {
  country_counts = split_fields(field, ',');
  for (auto code : editions_table::kWelcomeCodes) {
    const auto* e = editions_table::find(code);
    for (size_t i = 0; i + 1 < country_counts.size(); ++i) {
      if (country_counts[i] == code) {
        auto column = editions::column_for(code);
        if (column)
          set_text(std::string(e->count_control),
                   editions::welcome_count(*column, country_counts[i + 1]));
        break;
      }
    }
  }
}

void grentu::handle_access(const ReplyReader& rd) {
  auto& main = main_stored_data();

  // Message colour by the record panel.
  info_line(InfoLine::ByPanel);

  // Installation number.
  if (country == "RO_KZ" && stored_data().has("main_session_id")) {
    main.set("main_session_id", *stored_data().get("main_session_id"));
    main.save();
  } else if (!main.has("main_session_id")) {
    main.set("main_session_id", rd.at(1));
    main.save();
  }

  // Session, size, first and last ranks, the first joke as current.
  session_id = rd.int_at(1);
  const int t = rd.int_at(2);
  const size_t tt = t > 0 ? static_cast<size_t>(t) : 0;
  set_list_total(t);
  set_list_position(1);
  if (t >= 1) take_list_ends(rd, t, 1);
  forget_loaded_joke();

  // The first joke's fields.
  if (t >= 1) {
    load_current_from_reply(rd, 1);
  }

  // The joke list.
  fill_joke_list_from_reply(rd, t);

  // Both id sets exist from here on.
  auto& store = stored_data();
  if (!store.has("voted")) store.set("voted", std::string(id_set::kEmpty));
  if (!store.has("played")) store.set("played", std::string(id_set::kEmpty));

  // The access is answered: invokes count again.
  flag_access = 0;

  // A stored login starts again.
  if (stored_text(main, "login") == "ON") fb_login();

  // The server's message.
  server_message = rd.at(layout::message_kind(tt));
  if (server_message == "mentenanta") {
    info_line(InfoLine::Notice);
    set_info(rd.at(layout::message_text(tt)));
  } else if (server_message == "message") {
    auto last = store.get("banc_id_actual");
    bool no_joke_shown = !last || platform::store_value_text(*last) == "0";
    if (country == "RO_KZ" && no_joke_shown) {
      info_line(InfoLine::Middle);
      set_info(rd.at(layout::message_text(tt)));
    } else {
      set_red_info(rd.at(layout::message_text(tt)));
    }
  }

  // Heard and voted ids the server knows of, merged at once; the save at the reply's end
  // commits them.
  merge_into_id_set("played", comma_ids(rd.at(layout::heard_ids(tt))));
  merge_into_id_set("voted", comma_ids(rd.at(layout::voted_ids(tt))));

  // Joke counts of every edition.
  apply_edition_counts(rd.at(layout::edition_counts(tt)));

  // Vote controls of the first joke, shown when it was heard and the panel is closed.
  apply_vote_controls(std::string(jokes.banc_id_list.at_or_empty(1)), t >= 1 && flag_footer == 0);

  // The live radio's address.
  set_radio_link(rd.at(layout::stream_address(tt)));

  // Tellers' leaderboard.
  build_leaderboard_from_reply(rd, t, true);
  for (size_t i = 0; i < P.stage.size(); ++i) P.stage.at(i).cache_as_bitmap = true;

  // Off the splash screen, onto the home screen.
  for (const auto& e : editions_table::all()) hide("welcome_screen_" + std::string(e.suffix));
  open_home_screen(flag_vertical_up == 1);

  // The joke a link named.
  if (show_linked_joke()) {
    forget_invoke_link();
    load_user_profile();
  }

  // An arrow to the later jokes when there are any.
  if (banc_temp_id < total_bancuri) show("button_sageata_right");

  // A new list starts in ascending order.
  store.set("sort_option", std::string("asc"));
  store.save();

  // A new run's publish names the user again.
  forget_anonymous();

  // Advert settings.
  const size_t u = total_users > 0 ? static_cast<size_t>(total_users) : 0;
  set_advert_settings(rd.int_at(layout::admob_campaign(tt, u)),
                      rd.int_at(layout::admob_counter_ref(tt, u)),
                      rd.int_at(layout::admob_counter_set(tt, u)));
  setup_ads();

  // A take an earlier run kept waits in the record panel.
  offer_kept_take();
  // The list to open on without the network.
  if (!replaying_kept_list) keep_joke_list(rd);
}

void grentu::handle_welcome(const ReplyReader& rd) {
  apply_edition_counts(rd.at(1));
  auto& main = main_stored_data();
  if (country == "RO_KZ" && stored_data().has("main_session_id")) {
    main.set("main_session_id", *stored_data().get("main_session_id"));
  } else if (!main.has("main_session_id")) {
    main.set("main_session_id", rd.at(2));
  }
  main.save();
}

}  // namespace jr::app
