// The stage: loads the layout JSON into controls and keeps them in stacking order by name.
// The layout ships with the app, so every fault in it throws with the control's name.
#include "platform/stage.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace jr::platform {
namespace {

using nlohmann::json;

// Builds controls from layout JSON, then keeps them stacked, found by name and watched for visible
// changes. The parse helpers pass bad values to fault(), which throws, so a half-built stage is
// not returned. order_ owns the controls, while by_name_ and removed_ hold plain pointers to them.
// remove() takes a control out of by_name_ at once but leaves it in order_ until settle() runs, so
// code that walks or indexes order_ must settle first. drawn_generation() compares the controls
// with its own records, because they can be written without the stage being told.
[[noreturn]] void fault(const std::string& where, const std::string& what) {
  throw std::runtime_error("layout: " + where + ": " + what);
}

uint32_t parse_colour(const json& v, const std::string& where, const char* key) {
  if (!v.is_string()) fault(where, std::string(key) + " must be a \"#RRGGBB\" text");
  const std::string s = v.get<std::string>();
  // The size test comes first, so an empty text does not reach s[0]. The cast is needed because
  // isxdigit is undefined for negative char values. With six hex digits certain, stoul cannot
  // throw: "#FF8000" gives 0xFF8000.
  if (s.size() != 7 || s[0] != '#' || !std::all_of(s.begin() + 1, s.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c));
      })) {
    fault(where, std::string(key) + " \"" + s + "\" is not \"#RRGGBB\"");
  }
  return static_cast<uint32_t>(std::stoul(s.substr(1), nullptr, 16));
}

// A missing key takes the fallback, but a key that is present with another type, null included, is
// a fault. boolean() and text() follow the same rule.
double number(const json& obj, const char* key, double fallback, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  if (!it->is_number()) fault(where, std::string(key) + " must be a number");
  return it->get<double>();
}

bool boolean(const json& obj, const char* key, bool fallback, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  if (!it->is_boolean()) fault(where, std::string(key) + " must be true or false");
  return it->get<bool>();
}

std::string text(const json& obj, const char* key, const std::string& fallback,
                 const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  if (!it->is_string()) fault(where, std::string(key) + " must be a text");
  return it->get<std::string>();
}

ControlKind parse_kind(const std::string& kind, const std::string& where) {
  if (kind == "picture") return ControlKind::Picture;
  if (kind == "shape") return ControlKind::Shape;
  if (kind == "text") return ControlKind::Text;
  if (kind == "input") return ControlKind::Input;
  if (kind == "button") return ControlKind::Button;
  fault(where, "unknown kind \"" + kind + "\"");
}

Align parse_align(const std::string& align, const std::string& where) {
  if (align == "left") return Align::Left;
  if (align == "center") return Align::Center;
  if (align == "right") return Align::Right;
  fault(where, "unknown align \"" + align + "\"");
}

Control parse_control(const json& c, size_t index) {
  std::string where = "control #" + std::to_string(index);
  if (!c.is_object()) fault(where, "must be an object");
  auto name_it = c.find("name");
  if (name_it == c.end() || !name_it->is_string() || name_it->get<std::string>().empty()) {
    fault(where, "has no name");
  }
  Control out;
  out.name = name_it->get<std::string>();
  where = "control \"" + out.name + "\"";
  auto kind_it = c.find("kind");
  if (kind_it == c.end() || !kind_it->is_string()) fault(where, "has no kind");
  out.kind = parse_kind(kind_it->get<std::string>(), where);

  out.x = number(c, "x", 0, where);
  out.y = number(c, "y", 0, where);
  out.width = number(c, "width", 0, where);
  out.height = number(c, "height", 0, where);
  out.scale_x = number(c, "scale_x", 1, where);
  out.scale_y = number(c, "scale_y", 1, where);
  out.alpha = number(c, "alpha", 1, where);
  out.visible = boolean(c, "visible", true, where);
  out.takes_touches = boolean(c, "takes_touches", true, where);
  out.hand_pointer = boolean(c, "hand_pointer", false, where);
  out.touch_children = boolean(c, "touch_children", true, where);
  out.cache_as_bitmap = boolean(c, "cache_as_bitmap", false, where);
  out.image = text(c, "image", "", where);
  if (auto it = c.find("fill"); it != c.end()) out.fill = parse_colour(*it, where, "fill");
  out.corner_radius = number(c, "corner_radius", 0, where);
  if (auto it = c.find("tint"); it != c.end()) {
    out.has_tint = true;
    out.tint = parse_colour(*it, where, "tint");
  }
  out.text = text(c, "text", "", where);
  if (auto it = c.find("text_color"); it != c.end()) {
    out.text_color = parse_colour(*it, where, "text_color");
  }
  out.font = text(c, "font", out.font, where);
  out.font_size = number(c, "font_size", out.font_size, where);
  out.bold = boolean(c, "bold", false, where);
  out.align = parse_align(text(c, "align", "left", where), where);
  out.wrap = boolean(c, "wrap", true, where);
  out.allowed = text(c, "allowed", "", where);
  // Checked as a double before the cast, since converting a value outside int's range is
  // undefined. A fraction is cut off, so 12.7 becomes 12.
  const double max_chars = number(c, "max_chars", 0, where);
  if (max_chars < 0 || max_chars > 1e6) fault(where, "max_chars out of range");
  out.max_chars = static_cast<int>(max_chars);
  return out;
}

}  // namespace

std::unique_ptr<Stage> Stage::from_layout_json(std::string_view json_text) {
  json doc;
  try {
    doc = json::parse(json_text);
  } catch (const json::exception& e) {
    // Every fault of the parser (syntax, bad UTF-8, a number out of range such as 1e999).
    throw std::runtime_error(std::string("layout: not valid JSON: ") + e.what());
  }
  if (!doc.is_object()) fault("top level", "must be an object");
  auto stage = std::make_unique<Stage>();
  // Without a "stage" entry, or for a key missing in it, the member defaults stay: 320 by 480 on
  // white.
  if (auto it = doc.find("stage"); it != doc.end()) {
    if (!it->is_object()) fault("stage", "must be an object");
    stage->width_ = number(*it, "width", stage->width_, "stage");
    stage->height_ = number(*it, "height", stage->height_, "stage");
    if (auto bg = it->find("background"); bg != it->end()) {
      stage->background_ = parse_colour(*bg, "stage", "background");
    }
  }
  auto controls = doc.find("controls");
  if (controls == doc.end() || !controls->is_array()) fault("controls", "must be an array");
  stage->order_.reserve(controls->size());
  for (size_t i = 0; i < controls->size(); ++i) {
    Control c = parse_control((*controls)[i], i);
    if (stage->by_name_.count(c.name) != 0) fault("control \"" + c.name + "\"", "duplicate name");
    if (auto texts = (*controls)[i].find("texts"); texts != (*controls)[i].end()) {
      const std::string where = "control \"" + c.name + "\"";
      if (!texts->is_object()) fault(where, "texts must be an object of edition codes");
      auto& by_code = stage->labels_[c.name];
      // Seeded from "text" so that set_language() can fall back on it; an "EN" entry in texts then
      // replaces it.
      by_code["EN"] = c.text;
      for (const auto& [code, label] : texts->items()) {
        if (!label.is_string()) fault(where, "texts." + code + " must be a text");
        by_code[code] = label.get<std::string>();
      }
    }
    // c is moved from here, so its name is read back from the stored control. by_name_ can keep
    // the address because growing order_ moves the unique_ptrs, not the controls.
    stage->order_.push_back(std::make_unique<Control>(std::move(c)));
    stage->by_name_.emplace(stage->order_.back()->name, stage->order_.back().get());
  }
  return stage;
}

std::unique_ptr<Stage> Stage::from_layout_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("layout: cannot read " + path);
  std::ostringstream buf;
  buf << in.rdbuf();
  return from_layout_json(buf.str());
}

Control& Stage::get(std::string_view name) {
  Control* c = find(name);
  if (c == nullptr)
    throw std::out_of_range("stage: no control named \"" + std::string(name) + "\"");
  return *c;
}

const Control& Stage::get(std::string_view name) const {
  return const_cast<Stage*>(this)->get(name);
}

Control* Stage::find(std::string_view name) {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second;
}

const Control* Stage::find(std::string_view name) const {
  return const_cast<Stage*>(this)->find(name);
}

long Stage::index_of(std::string_view name) const {
  const Control* c = find(name);
  if (c == nullptr) return -1;
  settle();
  for (size_t i = 0; i < order_.size(); ++i) {
    if (order_[i].get() == c) return static_cast<long>(i);
  }
  return -1;
}

Control& Stage::add(Control c) {
  if (c.name.empty()) throw std::runtime_error("stage: a control needs a name");
  if (by_name_.count(c.name) != 0) {
    throw std::runtime_error("stage: a control named \"" + c.name + "\" exists already");
  }
  c.runtime = true;
  structure_changed_ = true;
  // Must precede top_for(): dropping controls erases from order_, which would invalidate the
  // iterator and shift the cached overlay index. With [a, b, overlay] that index is 2, so a new
  // plain control goes in at 2 and the index becomes 3.
  settle();
  auto at = top_for(c);
  Control& added = **order_.insert(at, std::make_unique<Control>(std::move(c)));
  by_name_.emplace(added.name, &added);
  // One that is none went in just below the first overlay control, which moves up by one; an
  // overlay control went on the end, where first_overlay_ already points when it is the first.
  if (!added.overlay) ++first_overlay_;
  return added;
}

bool Stage::remove(std::string_view name) {
  auto it = by_name_.find(name);
  if (it == by_name_.end()) return false;
  const Control* c = it->second;
  by_name_.erase(it);
  structure_changed_ = true;
  // The name is free for add() at once, but the control object lives on until the next settle(),
  // so this pointer stays good until then.
  removed_.insert(c);
  return true;
}

bool Stage::rename(std::string_view name, std::string new_name) {
  if (new_name.empty() || by_name_.count(new_name) != 0) return false;
  auto it = by_name_.find(name);
  if (it == by_name_.end()) return false;
  Control* c = it->second;
  // A map key cannot be changed in place, so the entry is taken out and put back under the new
  // name; the control keeps its address and its place in order_.
  by_name_.erase(it);
  c->name = std::move(new_name);
  by_name_.emplace(c->name, c);
  structure_changed_ = true;
  return true;
}

void Stage::raise_to_top(std::string_view name) {
  Control* c = find(name);
  if (c == nullptr) return;
  settle();
  // Makes top_for() scan again, so that it goes by the overlay flags as they stand now.
  first_overlay_known_ = false;
  auto it = std::find_if(order_.begin(), order_.end(),
                         [c](const std::unique_ptr<Control>& p) { return p.get() == c; });
  auto top = top_for(*c);
  // top is one past the highest place this control may take. Raising a in [a, b, c] gives top 3
  // and rotates to [b, c, a]; raising c finds top equal to it + 1, so nothing moves and the flag
  // stays as it was. A plain control already above an overlay one stays put.
  if (top > it + 1) structure_changed_ = true;
  if (top > it) std::rotate(it, it + 1, top);
}

// With no overlay control the scan gives the size of order_, so both kinds join at the end. The
// iterator returned lasts only until order_ next changes.
std::vector<std::unique_ptr<Control>>::iterator Stage::top_for(const Control& c) {
  if (!first_overlay_known_) {
    first_overlay_ = static_cast<size_t>(
        std::find_if(order_.begin(), order_.end(),
                     [](const std::unique_ptr<Control>& p) { return p->overlay; }) -
        order_.begin());
    first_overlay_known_ = true;
  }
  if (c.overlay) return order_.end();
  return order_.begin() + static_cast<std::ptrdiff_t>(first_overlay_);
}

void Stage::drop_removed() const {
  order_.erase(std::remove_if(order_.begin(), order_.end(),
                              [this](const std::unique_ptr<Control>& p) {
                                return removed_.count(p.get()) != 0;
                              }),
               order_.end());
  // Cleared because a later control may be allocated at a freed address and would otherwise be
  // dropped as removed. The overlay index is forgotten since the erase may have shifted it.
  removed_.clear();
  first_overlay_known_ = false;
}

void Stage::set_language(std::string_view edition) {
  language_ = std::string(edition);
  // Without an underscore, find gives npos and substr keeps the whole code, so "RO" is just looked
  // up twice. The last lookup, "EN", needs no test of its own because the parser seeded that
  // entry.
  const std::string language = language_.substr(0, language_.find('_'));
  for (const auto& [name, by_code] : labels_) {
    Control* c = find(name);
    if (c == nullptr) continue;
    auto it = by_code.find(language_);
    if (it == by_code.end()) it = by_code.find(language);
    if (it == by_code.end()) it = by_code.find("EN");
    c->text = it->second;
  }
}

// Walks from the top down. A control that is hidden or takes no touches lets the point through to
// those beneath it.
Control* Stage::hit_test(double x, double y) {
  settle();
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    Control& c = **it;
    if (c.visible && c.takes_touches && c.contains(x, y)) return &c;
  }
  return nullptr;
}

// Must list the same fields as take(): a change in one missing here goes unseen, and one missing
// in take() can move the generation on at each call. image_data is compared by address, not by
// content.
bool Stage::Drawn::same_as(const Control& c) const {
  return control == &c && kind == c.kind && x == c.x && y == c.y && width == c.width &&
         height == c.height && scale_x == c.scale_x && scale_y == c.scale_y && alpha == c.alpha &&
         corner_radius == c.corner_radius && font_size == c.font_size && visible == c.visible &&
         has_tint == c.has_tint && bold == c.bold && wrap == c.wrap && align == c.align &&
         fill == c.fill && tint == c.tint && text_color == c.text_color &&
         image_data == static_cast<const void*>(c.image_data.get()) && image == c.image &&
         text == c.text && font == c.font;
}

void Stage::Drawn::take(const Control& c) {
  control = &c;
  kind = c.kind;
  x = c.x;
  y = c.y;
  width = c.width;
  height = c.height;
  scale_x = c.scale_x;
  scale_y = c.scale_y;
  alpha = c.alpha;
  corner_radius = c.corner_radius;
  font_size = c.font_size;
  visible = c.visible;
  has_tint = c.has_tint;
  bold = c.bold;
  wrap = c.wrap;
  align = c.align;
  fill = c.fill;
  tint = c.tint;
  text_color = c.text_color;
  image_data = c.image_data.get();
  image = c.image;
  text = c.text;
  font = c.font;
}

uint64_t Stage::drawn_generation() {
  settle();
  // Removing one control and adding another leaves the sizes equal, so the flag is needed beside
  // them.
  bool changed = structure_changed_ || generation_ == 0 || drawn_.size() != order_.size() ||
                 focus_ring_ != drawn_focus_ring_;
  drawn_focus_ring_ = focus_ring_;
  structure_changed_ = false;
  drawn_.resize(order_.size());
  for (size_t i = 0; i < order_.size(); ++i) {
    const Control& c = *order_[i];
    // A hidden control draws nothing, whatever else changes in it while it stays hidden; its
    // record keeps no copy of its texts (a long leaderboard is mostly hidden rows).
    if (!c.visible) {
      if (drawn_[i].control == &c && !drawn_[i].visible) continue;
      // Replacing the whole record frees its strings. visible is then set by hand, since a new
      // record starts as true; same_as() therefore fails once the control is shown again.
      drawn_[i] = Drawn{};
      drawn_[i].control = &c;
      drawn_[i].visible = false;
      changed = true;
      continue;
    }
    if (drawn_[i].same_as(c)) continue;
    drawn_[i].take(c);
    changed = true;
  }
  if (changed) ++generation_;
  return generation_;
}

std::unique_ptr<Stage> Stage::copy() const {
  // drawn_ and generation_ are left at their start values, so the copy's first drawn_generation()
  // gives 1 whatever number this stage has reached.
  auto s = std::make_unique<Stage>();
  s->width_ = width_;
  s->height_ = height_;
  s->background_ = background_;
  s->focus_ring_ = focus_ring_;
  s->language_ = language_;
  s->labels_ = labels_;
  drop_removed();  // controls removed but still waiting in the order are not copied
  for (const auto& c : order_) s->order_.push_back(std::make_unique<Control>(*c));
  s->reindex();
  return s;
}

// Expects order_ without removed controls, since it would give them their names back; copy() drops
// them first.
void Stage::reindex() {
  by_name_.clear();
  for (auto& c : order_) by_name_.emplace(c->name, c.get());
}

}  // namespace jr::platform
