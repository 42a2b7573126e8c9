// Data of the eight editions and the link rules.
#include "app/editions/edition_table.h"

#include <array>

#include "app/protocol/reply.h"

namespace jr::app::editions_table {

namespace {
// Holds the fixed facts of the eight editions and answers questions about them and about invoke
// arguments by searching text. The lookups scan this array and return pointers into it, which stay
// valid for the whole run, or nullptr when no row matches. For a start by link, edition_from_link
// picks the edition, and linked_joke_id then reads the joke id with that edition's address and
// scheme. Nothing here changes state.
constexpr std::array<Edition, 8> kEditions{{
    {"RO", "ro_stored_data", "pivolt://", "button_romanian", "RO", "ro", "text_count_jokes_ro", 232,
     230},
    {"RO_KZ", "kz_stored_data", "kramzi://", "button_romanian_kz", "RO", "ro_kz", "", 232, 230},
    {"EN", "en_stored_data", "grentu://", "button_english", "EN", "en", "text_count_jokes_en", 248,
     230},
    {"FR", "fr_stored_data", "moskaro://", "button_french", "FR", "fr", "text_count_jokes_fr", 232,
     230},
    {"IT", "it_stored_data", "tefluna://", "button_italian", "IT", "it", "text_count_jokes_it", 242,
     219},
    {"PT_BR", "br_stored_data", "drabixbr://", "button_portuguese_br", "BR", "pt_br",
     "text_count_jokes_pt_br", 237, 230},
    {"PT_PT", "pt_stored_data", "drabixpt://", "button_portuguese_pt", "PT", "pt_pt",
     "text_count_jokes_pt_pt", 237, 230},
    {"SP", "sp_stored_data", "olvento://", "button_spanish", "SP", "sp", "text_count_jokes_sp", 238,
     230},
}};
// The order decides when an argument holds several schemes: the first one listed here wins,
// wherever it stands in the text.
constexpr std::array<std::string_view, 7> kLinkOrder{"RO",    "EN",    "FR", "IT",
                                                     "PT_BR", "PT_PT", "SP"};

// Matches anywhere in the text, not just at its start, and an empty part always matches.
bool holds(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// A link's id text read as a number: the whole text must be a number, else 0.
int id_number(std::string_view text) {
  return read_int(text);
}

void erase_first(std::string& s, std::string_view part) {
  if (part.empty()) return;
  size_t p = s.find(part);
  if (p != std::string::npos) s.erase(p, part.size());
}
}  // namespace

std::span<const Edition> all() {
  return kEditions;
}

const Edition* find(std::string_view code) {
  for (const auto& e : kEditions)
    if (e.code == code) return &e;
  return nullptr;
}

const Edition* by_button(std::string_view control) {
  for (const auto& e : kEditions)
    if (e.button == control) return &e;
  return nullptr;
}

std::optional<std::string_view> edition_from_link(std::string_view arg) {
  for (auto code : kLinkOrder)
    if (holds(arg, find(code)->scheme)) return code;
  return std::nullopt;
}

bool has_any_scheme(std::string_view arg) {
  for (const auto& e : kEditions)
    if (holds(arg, e.scheme)) return true;
  return false;
}

int linked_joke_id(std::string_view arg, std::string_view platform, std::string_view main_domain,
                   std::string_view short_url, std::string_view id_ref) {
  std::string encoded = std::string(id_ref) + "%3D";
  if (holds(arg, encoded)) {
    // The id text starts 5 characters after the first occurrence of the reference ("id%3D").
    size_t start = arg.find(id_ref);
    if (start == std::string_view::npos || start + 5 > arg.size()) return 0;
    std::string_view rest = arg.substr(start + 5);
    if (platform == "IOS") {
      // On IOS more encoded fields can follow the id: "42%22%2C%22extras" is cut to "42", as the
      // tail would keep it from reading as a number.
      size_t end = rest.find("%22%2C%22extras");
      if (end != std::string_view::npos) rest = rest.substr(0, end);
    }
    return id_number(rest);
  }
  std::string s(arg);
  erase_first(s, std::string(main_domain) + "?" + std::string(id_ref) + "=");
  erase_first(s, short_url);
  return id_number(s);
}

std::string invoke_source(std::string_view arg) {
  if (holds(arg, "target_url")) return "FB";
  if (holds(arg, "undefined")) return "ORG";
  return "WEB";
}

}  // namespace jr::app::editions_table
