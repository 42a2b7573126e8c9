// Stand-in dialog controls: plain Control records on top of the stage, so the renderer, the
// input router and the script runner treat them like any control of the layout.
#include "platform/standin/overlay_controls.h"

#include <algorithm>

namespace jr::platform {

Control& OverlayControls::add(Control c) {
  stage_.remove(c.name);  // a dialog opened twice replaces its own control
  names_.push_back(c.name);
  c.overlay = true;  // above whatever the app adds while the dialog is open
  return stage_.add(std::move(c));
}

Control& OverlayControls::shape(const std::string& name, double x, double y, double w, double h,
                                uint32_t fill, double alpha, double radius) {
  Control c;
  c.name = name;
  c.kind = ControlKind::Shape;
  c.x = x;
  c.y = y;
  c.width = w;
  c.height = h;
  c.fill = fill;
  c.alpha = alpha;
  c.corner_radius = radius;
  return add(std::move(c));
}

Control& OverlayControls::text(const std::string& name, double x, double y, double w, double h,
                               const std::string& text, uint32_t color, double size, bool bold,
                               Align align, const std::string& font) {
  Control c;
  c.name = name;
  c.kind = ControlKind::Text;
  c.x = x;
  c.y = y;
  c.width = w;
  c.height = h;
  c.text = text;
  c.text_color = color;
  c.font_size = size;
  c.bold = bold;
  c.align = align;
  c.font = font;
  c.takes_touches = false;
  return add(std::move(c));
}

Control& OverlayControls::button(const std::string& name, double x, double y, double w, double h,
                                 const std::string& label, uint32_t fill, uint32_t color,
                                 double radius) {
  Control c;
  c.name = name;
  c.kind = ControlKind::Button;
  c.x = x;
  c.y = y;
  c.width = w;
  c.height = h;
  c.text = label;
  c.fill = fill;
  c.text_color = color;
  c.font_size = 14;
  c.bold = true;
  c.align = Align::Center;
  c.corner_radius = radius;
  c.hand_pointer = true;
  return add(std::move(c));
}

bool OverlayControls::owns(const std::string& name) const {
  return std::find(names_.begin(), names_.end(), name) != names_.end();
}

void OverlayControls::clear() {
  for (const auto& n : names_) stage_.remove(n);
  names_.clear();
}

}  // namespace jr::platform
