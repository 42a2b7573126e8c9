// Draws the stage with SDL2: the 320 x 480 stage scaled into the window (aspect kept, letterbox
// bars), every visible control in stacking order; pictures, shapes and text with cached textures.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/stage.h"
#include "platform/text_fit.h"
#include "platform/viewport.h"

namespace jr::platform::desktop {

// Where the stage lands in the window: the shared letter-boxing (platform/viewport.h).
using jr::platform::fit_stage;
using jr::platform::Viewport;

// Pixels a row of a rounded rectangle of height h is inset by at each end (corner radius r).
double rounded_row_inset(double row_center_y, double h, double r);

struct FontFiles {
  std::string sans, sans_bold, display;
  // The Debian packages' files (fonts-dejavu-core, fonts-comic-neue).
  static FontFiles system();
};

class Renderer {
 public:
  Renderer(SDL_Renderer* renderer, std::string assets_dir, FontFiles fonts = FontFiles::system());
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Clears and draws the whole frame, done when it returns (not presented). focused: the input
  // with the caret.
  void draw(const Stage& stage, const std::string& focused = {});
  void present() { SDL_RenderPresent(sdl_); }
  const Viewport& viewport() const { return view_; }

  // Saves the stage area of the frame last drawn as PNG; false with a line on stderr if not.
  bool screenshot(const std::string& path);
  // The colour 0xRRGGBB at a stage point of the frame last drawn.
  uint32_t pixel_at(double stage_x, double stage_y);

  // How many text textures were made so far (the cache makes one per change of text or style).
  int text_builds() const { return text_builds_; }
  // The pixel size of the text texture a control has now; 0 x 0 for none.
  std::pair<int, int> text_texture_size(const std::string& control) const {
    auto it = texts_.find(control);
    return it == texts_.end() ? std::pair<int, int>{0, 0}
                              : std::pair<int, int>{it->second.t.w, it->second.t.h};
  }
  void drop_caches();
  // The text textures kept: at most about this many bytes of them once a frame is drawn; the
  // texts drawn longest ago go first, the frame's own never (default 8 MiB).
  void set_text_budget(size_t bytes) { text_budget_ = bytes; }
  size_t text_cache_bytes() const { return text_bytes_; }
  size_t text_cache_entries() const { return texts_.size(); }
  // The same for pictures (the splash, a cover shown once): at most about this many bytes of
  // them once a frame is drawn, the frame's own never going (default 8 MiB).
  void set_picture_budget(size_t bytes) { picture_budget_ = bytes; }
  size_t picture_cache_bytes() const { return picture_bytes_; }
  size_t picture_cache_entries() const { return pictures_.size() + data_pictures_.size(); }
  // Where a control's text is drawn at the present scale, in stage pixels (none without text).
  std::optional<TextBounds> text_bounds(const Control& c);

 private:
  struct Tex {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    bool opaque = false;  // no transparent pixel: copied without blending at full opacity
    uint64_t drawn = 0;   // the frame that last drew it (pictures)
  };
  struct TextEntry {
    std::string key;
    TextFit fit;
    Tex t;
    uint64_t drawn = 0;  // the frame that last drew it
  };
  struct DataEntry {
    std::weak_ptr<const std::vector<uint8_t>> data;
    Tex t;
  };
  void draw_focus_ring(const Stage& stage);
  void draw_control(const Control& c, bool focused);
  void draw_picture(const Control& c, const SDL_FRect& dst);
  void draw_shape(const SDL_FRect& dst, uint32_t rgb, double alpha, double radius_px);
  void draw_text(const Control& c, const SDL_FRect& box, bool center_vertically);
  // The fitted lines (platform/text_fit.h) drawn one under the other.
  SDL_Surface* render_lines(TTF_Font* f, const std::string& text, SDL_Color colour,
                            const TextFit& fit);
  TextFit fit(const Control& c, bool center_vertically);
  std::string text_key(const Control& c) const;
  double advance(TTF_Font* f, char32_t cp);
  const Tex* picture(const Control& c, int px_w, int px_h);
  TTF_Font* font(const std::string& family, bool bold, int px);
  // The texture of a surface (which it frees): in the renderer's pixel order, its corners rounded.
  Tex make_texture(SDL_Surface* s, int px_w, int px_h, double radius_px);
  void free_tex(Tex& t);

  SDL_Renderer* sdl_;
  std::string assets_dir_;
  FontFiles files_;
  Viewport view_;
  SDL_Rect area_{0, 0, 0, 0};  // the stage's rectangle in the window this frame
  double cached_scale_ = 0;
  std::map<std::tuple<std::string, bool, int>, TTF_Font*> fonts_;
  std::map<TTF_Font*, std::unordered_map<char32_t, int>> advances_;  // per font, by code point
  std::map<std::string, Tex> pictures_;                              // by path and pixel size
  std::map<std::string, bool> missing_;             // pictures that failed (warned once)
  std::map<std::string, DataEntry> data_pictures_;  // by the bytes' address and pixel size
  std::map<std::string, TextEntry> texts_;          // by control name
  // The name each text key was last made under: a control that takes over a name no control
  // has any more (a row control that passed to another row) finds its text made already.
  std::unordered_map<std::string, std::string> text_names_;
  const Stage* drawing_ = nullptr;  // the stage of the frame being drawn
  int text_builds_ = 0;
  size_t text_bytes_ = 0, text_budget_ = size_t{8} << 20;
  static size_t bytes_of(const Tex& t) { return t.tex ? size_t(t.w) * size_t(t.h) * 4 : 0; }
  void forget_text(std::map<std::string, TextEntry>::iterator it);
  void keep_texts_within_budget();
  // Keeps a picture made (its bytes counted) or takes one out of the count and frees it.
  Tex& keep_picture(Tex& slot, const Tex& made);
  void free_picture(Tex& t);
  void keep_pictures_within_budget();
  size_t picture_bytes_ = 0, picture_budget_ = size_t{8} << 20;
  uint64_t frame_ = 0;
};

}  // namespace jr::platform::desktop
