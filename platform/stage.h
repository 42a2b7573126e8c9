// The stage: every control in stacking order (index 0 is the bottom-most), found by name.
// Loaded from assets/layout.json; the app adds and removes run-time controls on top.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/control.h"

namespace jr::platform {

class Stage {
 public:
  Stage() = default;
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;
  // Takes over another stage's controls (a copy() of a saved moment, say) in place, so that
  // what holds this stage keeps holding it; references to the old controls end.
  Stage& operator=(Stage&&) = default;

  // Parses layout JSON text; throws std::runtime_error naming the fault on a malformed layout
  // (the layout ships with the app, so a broken one is a build fault, not user input).
  static std::unique_ptr<Stage> from_layout_json(std::string_view json_text);
  static std::unique_ptr<Stage> from_layout_file(const std::string& path);
  // A new stage with the same size, background, controls (values and order), translated labels
  // and language as this one, as if loaded from the same layout: one parse serves many runs
  // (the fuzz harnesses).
  std::unique_ptr<Stage> copy() const;

  double width() const { return width_; }
  double height() const { return height_; }
  uint32_t background() const { return background_; }

  // Control by name; get() throws std::out_of_range for an unknown name (a wiring fault),
  // find() returns nullptr.
  Control& get(std::string_view name);
  const Control& get(std::string_view name) const;
  Control* find(std::string_view name);
  const Control* find(std::string_view name) const;
  bool has(std::string_view name) const { return find(name) != nullptr; }

  // Stacking order. References stay valid until the control is removed.
  size_t size() const {
    settle();
    return order_.size();
  }
  Control& at(size_t index) {
    settle();
    return *order_.at(index);
  }
  const Control& at(size_t index) const {
    settle();
    return *order_.at(index);
  }
  long index_of(std::string_view name) const;  // -1 when absent

  // Adds a control on top of everything, but below the overlay controls (Control::overlay) when
  // it is none itself; the name must be new (throws otherwise). Constant time but for moving
  // the overlay controls above it.
  Control& add(Control c);
  // Removes a control by name; false when there is none. Constant time: the stacking order
  // drops every control removed since in one pass when it is next read.
  bool remove(std::string_view name);
  // Gives a control another name, in its place in the stacking order: false (nothing changes)
  // when there is none of that name or the new name is empty or taken. Constant time.
  bool rename(std::string_view name, std::string new_name);
  // Moves a control to the top of the stacking order (below the overlay controls when it is none).
  void raise_to_top(std::string_view name);

  // The topmost visible control that takes touches at a stage point, or nullptr.
  Control* hit_test(double x, double y);

  // The language of the fixed labels: each control whose layout entry carries "texts" (its label
  // per edition code, "text" being the English one) now shows the label of this edition, of
  // its language ("RO_KZ" reads "RO") or else the English one. "" until an edition is set.
  void set_language(std::string_view edition);
  const std::string& language() const { return language_; }

  // The control the keyboard focus ring is on ("" for none); every renderer draws the ring.
  const std::string& focus_ring() const { return focus_ring_; }
  void set_focus_ring(std::string name) { focus_ring_ = std::move(name); }

  // A number that moves on whenever what the stage shows has changed since the last call: a
  // control's drawn state (box, scale, alpha, visibility, picture, colours, text and its style),
  // a control added or removed, a change of stacking order. Controls are plain data that the
  // app writes directly, so each call compares them with the state seen by the call before (a
  // few microseconds for the whole layout). A frame loop calls it once per turn and draws only
  // when the number differs from the one it last drew; the first call always moves it.
  uint64_t drawn_generation();

 private:
  // Lets find() look a string_view up without building a std::string.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  void reindex();
  // Drops the removed controls from the stacking order, in one pass, when there are any.
  void settle() const {
    if (!removed_.empty()) drop_removed();
  }
  void drop_removed() const;
  // Where a control joins the top: the end, or the first overlay control for one that is none.
  std::vector<std::unique_ptr<Control>>::iterator top_for(const Control& c);
  std::string focus_ring_;
  std::string language_;
  // Each translated label: control name -> edition code -> text ("EN" holds the layout's text).
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> labels_;
  // What the renderer reads of one control, as the last drawn_generation() saw it.
  struct Drawn {
    const Control* control = nullptr;
    ControlKind kind = ControlKind::Picture;
    double x = 0, y = 0, width = 0, height = 0, scale_x = 1, scale_y = 1, alpha = 1;
    double corner_radius = 0, font_size = 0;
    bool visible = true, has_tint = false, bold = false, wrap = true;
    Align align = Align::Left;
    uint32_t fill = 0, tint = 0, text_color = 0;
    const void* image_data = nullptr;
    std::string image, text, font;
    bool same_as(const Control& c) const;
    void take(const Control& c);
  };
  double width_ = 320, height_ = 480;
  uint32_t background_ = 0xFFFFFF;
  // The stacking order (settled lazily, hence mutable), the controls removed but not dropped
  // from it yet, and the index of the first overlay control when known.
  mutable std::vector<std::unique_ptr<Control>> order_;
  mutable std::unordered_set<const Control*> removed_;
  mutable size_t first_overlay_ = 0;
  mutable bool first_overlay_known_ = false;
  std::unordered_map<std::string, Control*, NameHash, std::equal_to<>> by_name_;
  std::vector<Drawn> drawn_;
  bool structure_changed_ = true;
  std::string drawn_focus_ring_;  // added, removed or restacked since the last look
  uint64_t generation_ = 0;
};

}  // namespace jr::platform
