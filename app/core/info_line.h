// The info line's places and colours, by the kind of word it shows: one table instead of a y
// and a colour set by hand at each use.
#pragma once

#include <cstdint>
#include <optional>

namespace jr::app {

enum class InfoLine {
  Top,            // back under the header (y 81), colour as it was
  TopByPanel,     // under the header, red over the open record panel, blue without it
  ByPanel,        // the colour by the record panel only
  ServerWord,     // the server's refusal, notice or message: under the header, red
  Notice,         // the server's maintenance notice: the middle of the screen, red
  Middle,         // the middle of the screen (y 400), colour as it was
  Sending,        // a publish under way: over the sending cover (y 310), blue
  Menu,           // over the open menu (y 305), yellow on Android
  OverRecording,  // over the recording's dark cover: white on Android
  PanelOpen,      // the record panel opens or a take stops: red
  PanelClosed,    // the record panel closes: blue
};

// Where the line goes and in what colour; nullopt leaves that property as it is.
struct InfoPlace {
  std::optional<double> y;
  std::optional<uint32_t> color;
};

// The place of a kind on a platform (android: the ANDROID build) with the record panel open or
// closed.
InfoPlace info_place(InfoLine kind, bool android, bool panel_open);

}  // namespace jr::app
