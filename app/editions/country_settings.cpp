// Choosing the edition: at invoke (doubleInvokeFix), from the welcome list, and the switch
// itself (countrySettings), which ends with the "access" request.
#include "app/core/grentu.h"
#include "app/editions/accessible_names.h"
#include "app/editions/edition_table.h"
#include "app/protocol/commands.h"

namespace jr::app {

namespace {
// Picks the edition the app runs in and moves the screen, settings and labels over to it.
// doubleInvokeFix takes the first source that names an edition and, when none does, opens the
// welcome list and asks the server for its counts. select_edition sets country before
// countrySettings, because the lookups there go by country. countrySettings ends by sending
// access, whose reply, in handle_access, fills the joke list and leaves the splash screen.
// flag_delay_welcome ties the list to the timed step: opening the list clears it and the timer
// sets it again.
const char* const kLanguageButtons[] = {
    "button_english",       "button_french",   "button_italian", "button_portuguese_br",
    "button_portuguese_pt", "button_romanian", "button_spanish"};
}  // namespace

void grentu::set_default_address() {
  mainDomain = P.config.edition("EN").web;
}

void grentu::select_edition(const std::string& code) {
  country = code;
  countrySettings();
}

// The order of the tests is the priority: the KZ app looks at neither link nor stored choice, and
// a link beats the stored choice. countrySettings stores the edition a link chose, so later starts
// without a link use it too.
void grentu::doubleInvokeFix() {
  if (app == "KZ") {
    select_edition("RO_KZ");
    return;
  }
  if (auto code = editions_table::edition_from_link(invokeArg)) {
    select_edition(std::string(*code));
    return;
  }
  const std::string stored = stored_text(main_stored_data(), "country");
  // RO_KZ is not in this list, so a stored "RO_KZ" falls through to the welcome list, as an
  // unknown code does.
  for (const char* code : {"RO", "EN", "FR", "IT", "PT_BR", "PT_PT", "SP"}) {
    if (stored == code) {
      select_edition(code);
      return;
    }
  }
  open_welcome_list(false);
  send_command(cmd::welcome());
}

void grentu::open_welcome_list(bool from_menu) {
  show("white_cover");
  for (const char* b : kLanguageButtons) show(b);
  for (auto code : editions_table::kWelcomeCodes)
    show(std::string(editions_table::find(code)->count_control));
  flag_delay_welcome = 0;
  hold_vertical_moves();
  if (from_menu) {
    set_info("");
    await_access();
    hideMenu();
  }
}

void grentu::countrySettings() {
  // Close the welcome list.
  hide("white_cover");
  for (const char* b : kLanguageButtons) hide(b);
  for (auto code : editions_table::kWelcomeCodes)
    hide(std::string(editions_table::find(code)->count_control));
  // Leave the home screen; all sound stops.
  hideRadio();
  // The panel stays as it is; no word on the info line.
  hold_vertical_moves();
  set_info("");
  // The edition's settings.
  if (const auto* e = editions_table::find(country)) {
    auto& main = main_stored_data();
    main.set("country", country);
    main.save();
    stored_data_name_ = std::string(e->store);
    const auto& ec = P.config.edition(country);
    mainDomain = ec.web;
    shortURL = std::string(e->scheme);
    banc_id_reference = "id";
    auto& splash = c("welcome_screen_" + std::string(e->suffix));
    splash.x = 0;
    splash.visible = true;
    set_edition_labels();
    fb_page_id = ec.fb_page;
    set_msg("text_search", editions::Msg::SearchJokeJoker);
    auto& home = c("background_radio_" + std::string(e->suffix));
    home.visible = false;
    home.x = 0;
    home.y = 35;
    if (home.width > 0) home.scale_x = P.stage.width() / home.width;
    if (auto size = editions::question_text_size(country)) c("text_stii_banc").font_size = *size;
    set_msg("text_stii_banc", editions::Msg::DoYouKnowAGoodJoke);
    if (country == "RO_KZ") {
      set_msg("text_intreaga_tara", editions::Msg::SpuneLAiciSiFaIntreagaTaraSaRada);
      c("text_intreaga_tara").y = 536;
    }
    set_msg("text_button_play_live", editions::Msg::Play);
    set_msg("text_potriveste_vocea", editions::Msg::AdjustYourVoice);
    set_msg("text_alege_fundal", editions::Msg::BackgroundMusic);
    set_msg("text_titlu_banc", editions::Msg::JokeTitle);
    set_msg("text_button_trimite", editions::Msg::Send);
  }
  // Go-to label by the stored sort.
  auto& store = stored_data();
  if (stored_text(store, "sort_option") == "desc") {
    set_msg("text_sort", editions::Msg::GoToFirst);
  } else {
    store.set("sort_option", std::string("asc"));
    set_msg("text_sort", editions::Msg::GoToLast);
  }
  // The new edition's list shows unfiltered.
  filters_off();
  // The joke id a link carries.
  if (!editions_table::has_any_scheme(invokeArg)) {
    if (!store.has("banc_id_actual")) set_linked_joke(0);
  } else {
    set_linked_joke(editions_table::linked_joke_id(invokeArg, platform, mainDomain, shortURL,
                                                   banc_id_reference));
  }
  // Where the invoke came from.
  invokeSource = editions_table::invoke_source(invokeArg);
  // The welcome delay: the home screen shows 2 s after a choice from the welcome list.
  if (flag_delay_welcome == 0) {
    P.scheduler.after(2000, lifetime.guard([this] {
      if (flag_access == 0 && server_message != "mentenanta") {
        for (const auto& e : editions_table::all()) hide("welcome_screen_" + std::string(e.suffix));
        open_home_screen(true);
      }
      flag_delay_welcome = 1;
    }));
  }
  // The access request of the chosen edition.
  send_command(cmd::access(invokeSource, locale));
}

void grentu::set_edition_labels() {
  const auto* e = editions_table::find(country);
  if (!e) return;
  using editions::Msg;
  set_msg("text_filter_menu", Msg::FilterJokes);
  set_msg("text_ear_menu", Msg::NotListened);
  set_msg("text_score_menu", Msg::BestOf);
  const double score_x = e->score_menu_x;
  c("button_score_menu").x = score_x;
  c("button_score_click_menu").x = score_x;
  // These three sit 80 left of the score button: in EN, 248 - 80 = 168.
  for (const char* n : {"button_ear_menu", "text_ear_menu", "button_ear_click_menu"})
    c(n).x = score_x - 80;
  set_msg("text_country_menu", Msg::ListenJokesFromOtherCountries);
  if (auto label = editions::edition_label(country)) set_text("button_country_menu", *label);
  set_msg("text_login_menu", Msg::Authentication);
  double like_y = e->like_page_y;
  // The line has another place on the home screen, where banc_temp_id is 0: 230 - 70 = 160 in EN,
  // 230 - 140 = 90 in RO_KZ.
  if (banc_temp_id == 0) like_y -= (country == "RO_KZ") ? 140 : 70;
  c("text_like_page_menu").y = like_y;
  set_msg("text_like_page_menu", Msg::LikeGrentuOnFb);
  // What the keyboard focus and a screen reader call each control, in this edition's language.
  if (auto* line = P.stage.find("info")) line->announce = true;
  if (auto names = editions::accessible_names(country)) {
    for (const auto& n : *names) {
      // A listed control that is not on the stage is passed over.
      if (auto* ctl = P.stage.find(n.control)) {
        ctl->accessible_name = n.name;
        ctl->label_control = n.label_control;
      }
    }
  }
}

}  // namespace jr::app
