// One named element of the screen: plain data that the app writes and the renderer draws.
// The same struct serves the simulator and both renderers (desktop, web); nothing here draws.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace jr::platform {

enum class ControlKind { Picture, Shape, Text, Input, Button };
enum class Align { Left, Center, Right };

struct Control {
  std::string name;
  ControlKind kind = ControlKind::Picture;
  double x = 0, y = 0, width = 0, height = 0;  // top-left corner and box, stage pixels
  double scale_x = 1, scale_y = 1;             // scales from the top-left corner
  double alpha = 1;
  bool visible = true;
  bool takes_touches = true;     // false: touches fall through to the control beneath
  bool hand_pointer = false;     // the pointer turns into a hand over it
  bool touch_children = true;    // false: the control takes touches as one piece
  bool cache_as_bitmap = false;  // a hint to the renderer: draw from a cached picture

  std::string image;  // picture/button: asset path ("pictures/x.svg") or a loaded picture key
  std::shared_ptr<const std::vector<uint8_t>> image_data;  // bytes of a picture loaded at run time
  uint32_t fill = 0xFFFFFF;                                // shape colour 0xRRGGBB
  double corner_radius = 0;
  bool has_tint = false;
  uint32_t tint = 0xFFFFFF;  // colour multiply for pictures

  std::string text;  // UTF-8; "\n" breaks a line
  uint32_t text_color = 0x000000;
  std::string font = "sans";  // "sans" or "display"
  double font_size = 14;
  bool bold = false;
  Align align = Align::Left;
  bool wrap = true;

  std::string allowed;  // input: the characters that may be typed (UTF-8); empty = any
  int max_chars = 0;    // input: at most this many characters; 0 = no limit

  // Keyboard and screen-reader use: what the control is called, in the edition's language, and
  // the text control whose text names it better while that text is not empty (its own label).
  // A control with neither is not one a person operates: the keyboard focus passes it by.
  std::string accessible_name;
  std::string label_control;
  bool announce = false;  // a screen reader reads each new text of it out (the message line)

  bool runtime = false;  // added by the app at run time (not from the layout)
  // A stand-in's dialog or advert: it stays above every other control, whatever is added or
  // raised after it (Stage::add, Stage::raise_to_top).
  bool overlay = false;

  double right() const { return x + width * scale_x; }
  double bottom() const { return y + height * scale_y; }
  bool contains(double px, double py) const {
    return px >= x && py >= y && px < right() && py < bottom();
  }
};

}  // namespace jr::platform
