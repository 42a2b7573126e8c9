// The info line's places and colours by kind: the panel decides the by-panel colour, the
// Android build alone colours the menu and recording words, and a kind without a place or a
// colour leaves that property as it was.
#include "app/core/info_line.h"

#include <gtest/gtest.h>

#include "app/core/colours.h"

namespace jr::app {
namespace {

struct Case {
  InfoLine kind;
  bool android;
  bool panel_open;
  std::optional<double> y;
  std::optional<uint32_t> color;
};

TEST(InfoLine, PlaceAndColourByKind) {
  const std::optional<double> same_y;
  const std::optional<uint32_t> same_color;
  const Case cases[] = {
      {InfoLine::Top, false, true, 81, same_color},
      {InfoLine::TopByPanel, false, false, 81, kInfoBlue},
      {InfoLine::TopByPanel, true, true, 81, kRed},
      {InfoLine::ByPanel, false, false, same_y, kInfoBlue},
      {InfoLine::ByPanel, false, true, same_y, kRed},
      {InfoLine::ServerWord, false, false, 81, kRed},
      {InfoLine::Notice, true, false, 400, kRed},
      {InfoLine::Middle, true, true, 400, same_color},
      {InfoLine::Sending, false, true, 310, kInfoBlue},
      {InfoLine::Menu, true, false, 305, kMenuYellow},
      {InfoLine::Menu, false, false, 305, same_color},
      {InfoLine::OverRecording, true, true, same_y, kWhite},
      {InfoLine::OverRecording, false, true, same_y, same_color},
      {InfoLine::PanelOpen, false, false, same_y, kRed},
      {InfoLine::PanelClosed, false, true, same_y, kInfoBlue},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.kind));
    SCOPED_TRACE(k.android ? "android" : "other build");
    SCOPED_TRACE(k.panel_open ? "panel open" : "panel closed");
    const InfoPlace p = info_place(k.kind, k.android, k.panel_open);
    EXPECT_EQ(p.y, k.y);
    EXPECT_EQ(p.color, k.color);
  }
}

}  // namespace
}  // namespace jr::app
