// The app's colours of texts and shapes (0xRRGGBB), named by what they mark; the score bands
// keep theirs beside their rule (app/browse/score_band.h).
#pragma once

#include <cstdint>

namespace jr::app {

inline constexpr uint32_t kBlack = 0x000000;
inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kRed = 0xFF0000;            // errors and warnings in "info"
inline constexpr uint32_t kInfoBlue = 0x0088B6;       // "info" while something is under way
inline constexpr uint32_t kMenuYellow = 0xFFE362;     // the menu's chosen entry
inline constexpr uint32_t kLabelOff = 0xCCCCCC;       // a filter's menu label while it is off
inline constexpr uint32_t kListenOneGrey = 0x444444;  // the listen-one label away from home
inline constexpr uint32_t kReportGrey = 0x999999;     // the report label before its first tap
inline constexpr uint32_t kReportOrange = 0xFF6701;   // the report label armed by the first tap

}  // namespace jr::app
