// The eight editions: codes, stores, link schemes, menu codes and layout details, and the pure
// rules that read an edition or a joke id out of an invoke argument.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace jr::app::editions_table {

struct Edition {
  std::string_view code;           // "RO", "RO_KZ", ...
  std::string_view store;          // "ro_stored_data", ...
  std::string_view scheme;         // "pivolt://", ...
  std::string_view button;         // the language button that selects it
  std::string_view menu_code;      // the two letters of the menu's edition entry
  std::string_view suffix;         // lower-case suffix of per-edition controls: "ro_kz", "pt_br"
  std::string_view count_control;  // "text_count_jokes_ro"; empty for RO_KZ
  double score_menu_x;             // x of button_score_menu in the menu
  double like_page_y;              // y of text_like_page_menu
};

std::span<const Edition> all();
const Edition* find(std::string_view code);
const Edition* by_button(std::string_view control);

// The seven editions of the welcome list, in the order their counts are read.
inline constexpr std::string_view kWelcomeCodes[] = {"EN",    "FR", "IT", "PT_BR",
                                                     "PT_PT", "RO", "SP"};

// Edition named by a link scheme in an invoke argument, testing the schemes in the order
// RO, EN, FR, IT, PT_BR, PT_PT, SP (the RO_KZ scheme is not a choice by link).
std::optional<std::string_view> edition_from_link(std::string_view invoke_arg);
// True when the argument holds any of the eight schemes.
bool has_any_scheme(std::string_view invoke_arg);

// The joke id carried by an invoke argument that holds a scheme. platform is "ANDROID" or
// "IOS"; main_domain, short_url and id_ref are the current edition's. 0 when it is no number.
int linked_joke_id(std::string_view invoke_arg, std::string_view platform,
                   std::string_view main_domain, std::string_view short_url,
                   std::string_view id_ref);

// "FB" when the argument holds "target_url", else "ORG" when it holds "undefined", else "WEB".
std::string invoke_source(std::string_view invoke_arg);

}  // namespace jr::app::editions_table
