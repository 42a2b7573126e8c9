// Draws the stage on the page's canvas with Canvas 2D: the canvas is sized to its CSS size x
// devicePixelRatio (sharp on phones), the 320 x 480 stage letter-boxed into it, every visible
// control in stacking order: pictures through the browser (SVG, PNG, JPEG), rounded shapes,
// text in the same fonts as the desktop (served as web fonts) with the same wrapping and margins.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/stage.h"
#include "platform/text_fit.h"
#include "platform/viewport.h"

namespace jr::platform::web {

class WebRenderer {
 public:
  WebRenderer() = default;
  WebRenderer(const WebRenderer&) = delete;
  WebRenderer& operator=(const WebRenderer&) = delete;

  // Draws the whole frame. focused: the input with the caret.
  void draw(const Stage& stage, const std::string& focused = {});
  // What the next draw() needs that takes time the first time, without drawing: the visible
  // texts measured and laid out, the visible pictures asked of the browser. A slow phone's first
  // frame then spreads over several tasks of the page instead of one long one.
  void prepare(const Stage& stage);
  // In canvas pixels; to_stage_x/y of a CSS pixel: multiply by device_pixel_ratio() first.
  const Viewport& viewport() const { return view_; }
  double device_pixel_ratio() const { return dpr_; }
  // True when a picture finished loading or the canvas changed size since the last draw (a
  // frame is then due even when the stage did not change).
  static bool needs_redraw();
  // Whether the page's web fonts have arrived (texts measured before are in a stand-in font).
  // The first call sets up the canvas's page side, which starts listening for them.
  static bool fonts_ready();
  // Where a control's text is drawn at the present scale, in stage pixels (none without text).
  std::optional<TextBounds> text_bounds(const Control& c);

 private:
  // A text control laid out: its lines ("\n"-joined) and their widths, in canvas pixels.
  struct TextLayout {
    std::string key, font, joined;
    std::vector<double> widths;
    double block_width = 0, ascent = 0, skip = 1;
    TextFit fit;
  };
  void begin(const Stage& stage);  // the canvas's size and scale, the fonts' state
  bool off_stage(const Control& c) const;
  void draw_control(const Control& c, bool focused);
  void draw_focus_ring(const Stage& stage);
  int picture_id(const Control& c);
  const TextLayout& layout(const Control& c);
  double advance(const std::string& font, char32_t cp);

  Viewport view_;
  double dpr_ = 1;
  double area_x_ = 0, area_y_ = 0, area_w_ = 0, area_h_ = 0;
  // Pictures loaded at run time: the bytes' owner -> the page's picture id.
  struct DataPicture {
    std::weak_ptr<const std::vector<uint8_t>> data;
    int id = 0;
  };
  std::map<const void*, DataPicture> data_pictures_;
  int next_picture_ = 1;
  uint64_t frame_ = 0;
  std::map<std::string, TextLayout> texts_;                               // by control name
  std::map<std::string, std::unordered_map<char32_t, double>> advances_;  // by CSS font
  bool fonts_were_ready_ = false;
};

}  // namespace jr::platform::web
