// Building blocks for the stand-in dialogs: named shapes, texts and buttons added on top of
// the stage and removed together when the dialog closes.
#pragma once

#include <string>
#include <vector>

#include "platform/stage.h"

namespace jr::platform {

class OverlayControls {
 public:
  explicit OverlayControls(Stage& stage) : stage_(stage) {}
  ~OverlayControls() { clear(); }

  Control& shape(const std::string& name, double x, double y, double w, double h, uint32_t fill,
                 double alpha = 1, double radius = 0);
  Control& text(const std::string& name, double x, double y, double w, double h,
                const std::string& text, uint32_t color, double size, bool bold = false,
                Align align = Align::Center, const std::string& font = "sans");
  Control& button(const std::string& name, double x, double y, double w, double h,
                  const std::string& label, uint32_t fill, uint32_t color, double radius = 6);
  bool owns(const std::string& name) const;
  bool empty() const { return names_.empty(); }
  void clear();  // removes every control it added

 private:
  Control& add(Control c);
  Stage& stage_;
  std::vector<std::string> names_;
};

}  // namespace jr::platform
