// The info line's places and colours by kind, and the controller's operation that applies them.
#include "app/core/info_line.h"

#include "app/core/colours.h"
#include "app/core/grentu.h"

namespace jr::app {

// Maps a kind of word to a place and a colour without touching any control; grentu::info_line then
// writes to the "info" control just the properties that came back set.
InfoPlace info_place(InfoLine kind, bool android, bool panel_open) {
  const uint32_t by_panel = panel_open ? kRed : kInfoBlue;
  switch (kind) {
    case InfoLine::Top:
      return {81, std::nullopt};
    case InfoLine::TopByPanel:
      return {81, by_panel};
    case InfoLine::ByPanel:
      return {std::nullopt, by_panel};
    case InfoLine::ServerWord:
      return {81, kRed};
    case InfoLine::Notice:
      return {400, kRed};
    case InfoLine::Middle:
      return {400, std::nullopt};
    case InfoLine::Sending:
      return {310, kInfoBlue};
    case InfoLine::Menu:
      // Off Android the colour is nullopt, so the open menu moves the line to y 305 and leaves its
      // colour alone.
      return {305, android ? std::optional<uint32_t>(kMenuYellow) : std::nullopt};
    case InfoLine::OverRecording:
      return {std::nullopt, android ? std::optional<uint32_t>(kWhite) : std::nullopt};
    case InfoLine::PanelOpen:
      return {std::nullopt, kRed};
    case InfoLine::PanelClosed:
      return {std::nullopt, kInfoBlue};
  }
  return {};
}

void grentu::info_line(InfoLine kind) {
  const InfoPlace place = info_place(kind, platform == "ANDROID", flag_footer != 0);
  auto& line = c("info");
  // The test is for presence, not for value: a y of 0 would still be applied.
  if (place.y) line.y = *place.y;
  if (place.color) line.text_color = *place.color;
}

}  // namespace jr::app
