// The panel table: every record-panel control with its opening and closing move.
#include "app/browse/panel_table.h"

#include <array>

namespace jr::app {

namespace {
using platform::Ease;

// Holds the slide data of the record panel as one table and turns it into tween lists for opening
// and closing. The caller supplies a lookup for resting y values, and the results are absolute
// start and end positions. Row order matters: moveUp and moveDown in panels.cpp hang their
// completion step on the last move returned, and resting positions are stored and looked up by
// index in the order of panel_rest_controls.
enum class Open { UpBy, ToY, None };

// The closing fields apply to every row, while the opening always uses kFast and StrongOut,
// whatever close_ease and close_s say.
struct Row {
  std::string_view control;
  Open open;
  double open_value;  // UpBy: px above the rest; ToY: the y reached
  double close_from;  // the close starts this many px above the rest and ends at the rest
  Ease close_ease;
  double close_s;
};

constexpr double kFast = 0.1;
// The closing list ends with slow rows, so its last move outlasts the fast ones started with it.
constexpr double kSlow = 0.5;

// Table order; the opening ends with text_button_record, the closing with text_intreaga_tara.
constexpr Row kRows[] = {
    {"footer", Open::UpBy, 395, 395, Ease::StrongOut, kFast},
    {"button_play_live", Open::UpBy, 395, 395, Ease::StrongOut, kFast},
    {"text_button_play_live", Open::UpBy, 395, 395, Ease::StrongOut, kFast},
    {"button_play_live_click", Open::UpBy, 395, 395, Ease::StrongOut, kFast},
    {"button_trimite", Open::UpBy, 395, 395, Ease::StrongOut, kFast},
    {"button_trimite_click", Open::UpBy, 395, 395, Ease::StrongOut, kFast},
    {"text_button_trimite", Open::UpBy, 395, 395, Ease::StrongOut, kFast},
    {"button_fblogin", Open::UpBy, 395, 395, Ease::StrongOut, kFast},
    {"button_fblogout", Open::UpBy, 395, 395, Ease::StrongOut, kFast},
    {"text_input_title", Open::UpBy, 395, 395, Ease::StrongOut, kFast},
    {"button_slider", Open::UpBy, 395, 395, Ease::StrongOut, kFast},
    {"button_slider_square", Open::UpBy, 395, 395, Ease::StrongOut, kFast},
    {"button_slider_click", Open::UpBy, 395, 395, Ease::StrongOut, kFast},
    {"button_nota_1", Open::UpBy, 395, 395, Ease::StrongOut, kFast},
    {"button_nota_2", Open::UpBy, 395, 395, Ease::StrongOut, kFast},
    {"button_nota_3", Open::UpBy, 395, 395, Ease::StrongOut, kFast},
    {"button_nota_4", Open::UpBy, 395, 395, Ease::StrongOut, kFast},
    {"button_backgr_nota_1", Open::UpBy, 395, 395, Ease::StrongOut, kFast},
    {"button_backgr_nota_2", Open::UpBy, 395, 395, Ease::StrongOut, kFast},
    {"button_backgr_nota_3", Open::UpBy, 395, 395, Ease::StrongOut, kFast},
    {"button_backgr_nota_4", Open::UpBy, 395, 395, Ease::ElasticOut, kFast},
    {"button_nota_click", Open::UpBy, 395, 395, Ease::StrongOut, kFast},
    {"text_nota_click", Open::UpBy, 395, 395, Ease::StrongOut, kFast},
    {"text_potriveste_vocea", Open::UpBy, 395, 395, Ease::StrongOut, kFast},
    {"text_alege_fundal", Open::UpBy, 395, 395, Ease::StrongOut, kFast},
    {"text_titlu_banc", Open::UpBy, 395, 395, Ease::StrongOut, kFast},
    {"button_movedown", Open::UpBy, 560, 395, Ease::StrongOut, kFast},
    {"button_record", Open::ToY, 207, 395, Ease::ElasticOut, kFast},
    {"text_button_record", Open::ToY, 228, 395, Ease::ElasticOut, kFast},
    {"footer_off", Open::None, 0, 100, Ease::ElasticOut, kSlow},
    {"footer_off_main", Open::None, 0, 100, Ease::ElasticOut, kSlow},
    {"text_stii_banc", Open::None, 0, 100, Ease::ElasticOut, kSlow},
    {"text_intreaga_tara", Open::None, 0, 100, Ease::ElasticOut, kSlow},
};

// Built at compile time with one slot fewer than the table, because footer_off_main is left out.
// Leaving out another row would leave an empty name at the end.
constexpr auto kRest = [] {
  std::array<std::string_view, std::size(kRows) - 1> out{};
  size_t n = 0;
  for (const Row& r : kRows)
    if (r.control != "footer_off_main") out[n++] = r.control;
  return out;
}();
}  // namespace

std::span<const std::string_view> panel_rest_controls() {
  return kRest;
}

std::string_view panel_rest_of(std::string_view control) {
  return control == "footer_off_main" ? std::string_view("footer_off") : control;
}

// The start is the resting y, not the control's present position. With a resting y of 500, an UpBy
// of 395 ends at 105, while button_record ends at 207 wherever it rests.
std::vector<PanelTween> panel_open_moves(const RestY& rest) {
  std::vector<PanelTween> out;
  for (const Row& r : kRows) {
    // These controls take part only in the closing, so the last opening move comes from the last
    // row that is not None.
    if (r.open == Open::None) continue;
    const double y = rest(panel_rest_of(r.control));
    const double to = r.open == Open::UpBy ? y - r.open_value : r.open_value;
    out.push_back({r.control, y, to, kFast, Ease::StrongOut});
  }
  return out;
}

// Includes the rows that have no opening move; they drop 100 px into place. The start is worked
// out from the resting y, not from where the opening ended: button_movedown opens 560 px up but
// closes from 395 px up, so it starts 165 px lower than it stood.
std::vector<PanelTween> panel_close_moves(const RestY& rest) {
  std::vector<PanelTween> out;
  for (const Row& r : kRows) {
    const double y = rest(panel_rest_of(r.control));
    out.push_back({r.control, y - r.close_from, y, r.close_s, r.close_ease});
  }
  return out;
}

}  // namespace jr::app
