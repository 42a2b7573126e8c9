// The stage drawn with SDL2's renderer. Pictures are rasterised at their size on screen (SVG)
// and kept; text textures are kept per control and rebuilt only when their text or style changes.
#include "platform/desktop/renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/text_wrap.h"

namespace jr::platform::desktop {

// Gives how far a row is cut in from each side by corners of radius r, using the circle equation
// at the row's centre. With h = 20 and r = 10, the row at 0.5 has dy = 9.5, so the inset is 10 -
// sqrt(100 - 90.25), about 6.9; the row at 10 gets 0. A radius above h / 2 is cut down first, so
// the top and bottom arcs cannot overlap.
double rounded_row_inset(double row_center_y, double h, double r) {
  r = std::min(r, h / 2);
  if (r <= 0) return 0;
  double dy = 0;
  if (row_center_y < r)
    dy = r - row_center_y;
  else if (row_center_y > h - r)
    dy = row_center_y - (h - r);
  else
    return 0;
  return r - std::sqrt(std::max(0.0, r * r - dy * dy));
}

FontFiles FontFiles::system() {
  FontFiles f;
  f.sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  f.sans_bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  f.display = "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf";
  // Only the display face has a substitute here; a sans file that cannot be opened is reported
  // later by font().
  if (!std::filesystem::exists(f.display)) f.display = f.sans_bold;
  return f;
}

namespace {
// Only the characters of s are lowered, so the suffix must be given in lower case: "A.SVG" matches
// ".svg".
bool ends_with(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  return s.size() >= n && std::equal(s.end() - static_cast<long>(n), s.end(), suffix,
                                     [](char a, char b) { return std::tolower(a) == b; });
}

// Each cast keeps the lowest eight bits: 0xFFB000 becomes 0xFF, 0xB0, 0x00.
SDL_Color color_of(uint32_t rgb) {
  return SDL_Color{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                   static_cast<Uint8>(rgb), 255};
}

Uint8 alpha_byte(double a) {
  return static_cast<Uint8>(std::lround(std::clamp(a, 0.0, 1.0) * 255));
}

// True when every pixel of the surface is fully opaque. A 32-bit surface is read in place
// (a full-screen picture is not copied once more to be looked at).
bool surface_opaque(SDL_Surface* s) {
  if (!s->format->Amask) return true;
  SDL_Surface* px =
      s->format->BytesPerPixel == 4 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!px) return false;
  const uint32_t amask = px->format->Amask;
  bool opaque = true;
  SDL_LockSurface(px);
  for (int y = 0; y < px->h && opaque; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(px->pixels) + y * px->pitch);
    for (int x = 0; x < px->w; ++x)
      if ((row[x] & amask) != amask) {
        opaque = false;
        break;
      }
  }
  SDL_UnlockSurface(px);
  if (px != s) SDL_FreeSurface(px);
  return opaque;
}

// The pixel order of every texture made here (the software renderer's and the screenshots').
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ARGB8888;

// Bytes take precedence over the name: a control whose image_data is set but empty has no picture,
// even if image names a file.
bool has_picture(const Control& c) {
  return c.image_data ? !c.image_data->empty() : !c.image.empty();
}
}  // namespace

// The SDL renderer is borrowed and must outlive this object, because the destructor still frees
// textures that belong to it.
Renderer::Renderer(SDL_Renderer* renderer, std::string assets_dir, FontFiles fonts)
    : sdl_(renderer), assets_dir_(std::move(assets_dir)), files_(std::move(fonts)) {
  if (!TTF_WasInit()) TTF_Init();
  IMG_Init(IMG_INIT_PNG);
  // Fills ignore alpha unless the renderer's draw blend mode is set; draw_shape() and the caret
  // rely on it.
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
}

Renderer::~Renderer() {
  drop_caches();
  for (auto& [k, f] : fonts_) TTF_CloseFont(f);
}

// Clearing the handle makes a second call on the same entry harmless.
void Renderer::free_tex(Tex& t) {
  if (t.tex) SDL_DestroyTexture(t.tex);
  t.tex = nullptr;
}

void Renderer::forget_text(std::map<std::string, TextEntry>::iterator it) {
  if (auto k = text_names_.find(it->second.key); k != text_names_.end() && k->second == it->first)
    text_names_.erase(k);
  text_bytes_ -= bytes_of(it->second.t);
  free_tex(it->second.t);
  texts_.erase(it);
}

void Renderer::keep_texts_within_budget() {
  if (text_bytes_ <= text_budget_) return;
  // Oldest first, never one this frame drew.
  std::vector<std::map<std::string, TextEntry>::iterator> old;
  for (auto it = texts_.begin(); it != texts_.end(); ++it)
    if (it->second.drawn < frame_) old.push_back(it);
  std::sort(old.begin(), old.end(),
            [](const auto& a, const auto& b) { return a->second.drawn < b->second.drawn; });
  // Down to three quarters of the budget, so that a frame over it does not sort every time.
  for (auto it : old) {
    if (text_bytes_ <= text_budget_ / 4 * 3) break;
    forget_text(it);
  }
}

Renderer::Tex& Renderer::keep_picture(Tex& slot, const Tex& made) {
  free_picture(slot);
  slot = made;
  slot.drawn = frame_;
  picture_bytes_ += bytes_of(slot);
  return slot;
}

void Renderer::free_picture(Tex& t) {
  picture_bytes_ -= bytes_of(t);
  free_tex(t);
}

void Renderer::keep_pictures_within_budget() {
  if (picture_bytes_ <= picture_budget_) return;
  // Oldest first, never one this frame drew; down to three quarters of the budget.
  struct Old {
    uint64_t drawn;
    bool data;
    std::string key;
  };
  std::vector<Old> old;
  for (const auto& [k, t] : pictures_)
    if (t.tex && t.drawn < frame_) old.push_back({t.drawn, false, k});
  for (const auto& [k, e] : data_pictures_)
    if (e.t.tex && e.t.drawn < frame_) old.push_back({e.t.drawn, true, k});
  std::sort(old.begin(), old.end(), [](const Old& a, const Old& b) { return a.drawn < b.drawn; });
  for (const Old& o : old) {
    if (picture_bytes_ <= picture_budget_ / 4 * 3) break;
    if (o.data) {
      auto it = data_pictures_.find(o.key);
      free_picture(it->second.t);
      data_pictures_.erase(it);
    } else {
      auto it = pictures_.find(o.key);
      free_picture(it->second);
      pictures_.erase(it);
    }
  }
}

void Renderer::drop_caches() {
  for (auto& [k, t] : pictures_) free_picture(t);
  for (auto& [k, e] : data_pictures_) free_picture(e.t);
  for (auto& [k, e] : texts_) free_tex(e.t);
  pictures_.clear();
  data_pictures_.clear();
  texts_.clear();
  text_names_.clear();
  text_bytes_ = 0;
  picture_bytes_ = 0;
  missing_.clear();
}

TTF_Font* Renderer::font(const std::string& family, bool bold, int px) {
  px = std::clamp(px, 4, 400);
  // The display family has a single face, so bold is left out of its key and both requests share
  // one font. Every other family name falls back to sans.
  bool display = family == "display";
  auto key =
      std::make_tuple(display ? std::string("display") : std::string("sans"), bold && !display, px);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  const std::string& file = display ? files_.display : (bold ? files_.sans_bold : files_.sans);
  TTF_Font* f = TTF_OpenFont(file.c_str(), px);
  if (!f)
    std::fprintf(stderr, "jokeradio: cannot open the font %s (%s)\n", file.c_str(), TTF_GetError());
  // A failed open is stored as null, so it is reported once per face and size and not on every
  // frame.
  fonts_[key] = f;
  return f;
}

Renderer::Tex Renderer::make_texture(SDL_Surface* s, int px_w, int px_h, double radius_px) {
  Tex t;
  if (!s) return t;
  if (radius_px > 0 && px_w > 0 && px_h > 0) {
    // Rounded corners (a circle for a square picture with half its side as radius): the
    // picture is scaled to its screen size and the pixels outside are made transparent.
    SDL_Surface* shaped = SDL_CreateRGBSurfaceWithFormat(0, px_w, px_h, 32, kTextureFormat);
    if (shaped) {
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
      SDL_BlitScaled(s, nullptr, shaped, nullptr);
      SDL_LockSurface(shaped);
      for (int y = 0; y < px_h; ++y) {
        double inset = rounded_row_inset(y + 0.5, px_h, radius_px);
        auto* row =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(shaped->pixels) + y * shaped->pitch);
        for (int x = 0; x < px_w; ++x) {
          double edge = std::min(x + 0.5 - inset, px_w - inset - (x + 0.5));
          if (edge < 0.5) {
            double cover = std::clamp(edge + 0.5, 0.0, 1.0);  // soften the edge by one pixel
            uint32_t a = static_cast<uint32_t>(((row[x] >> 24) & 0xFF) * cover);
            row[x] = (row[x] & 0x00FFFFFF) | (a << 24);
          }
        }
      }
      SDL_UnlockSurface(shaped);
      SDL_FreeSurface(s);
      s = shaped;
    }
  }
  if (s->format->format != kTextureFormat) {
    // Pictures decode as RGBA bytes: held in the frame's own order they are copied and blended
    // on the fast paths, not converted pixel by pixel in every frame.
    if (SDL_Surface* same = SDL_ConvertSurfaceFormat(s, kTextureFormat, 0)) {
      SDL_FreeSurface(s);  // before the texture is made: two copies at most at any time
      s = same;
    }
  }
  t.opaque = surface_opaque(s);
  t.tex = SDL_CreateTextureFromSurface(sdl_, s);
  t.w = s->w;
  t.h = s->h;
  if (t.tex) {
    SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeLinear);
  }
  SDL_FreeSurface(s);
  return t;
}

const Renderer::Tex* Renderer::picture(const Control& c, int px_w, int px_h) {
  double radius_px = c.corner_radius * view_.scale;
  if (c.image_data && !c.image_data->empty()) {
    std::ostringstream key;
    key << static_cast<const void*>(c.image_data.get()) << ':' << px_w << 'x' << px_h << ':'
        << radius_px;
    auto it = data_pictures_.find(key.str());
    if (it != data_pictures_.end() && it->second.data.lock() == c.image_data) {
      it->second.t.drawn = frame_;
      return &it->second.t;
    }
    SDL_RWops* rw =
        SDL_RWFromConstMem(c.image_data->data(), static_cast<int>(c.image_data->size()));
    SDL_Surface* s = nullptr;
    if (rw && IMG_isSVG(rw))
      s = IMG_LoadSizedSVG_RW(rw, px_w, px_h);
    else if (rw)
      s = IMG_Load_RW(rw, 0);
    if (rw) SDL_RWclose(rw);
    const Tex made = make_texture(s, px_w, px_h, radius_px);
    auto& slot = data_pictures_[key.str()];  // an entry of bytes let go of: the address reused
    slot.data = c.image_data;
    keep_picture(slot.t, made);
    return slot.t.tex ? &slot.t : nullptr;
  }
  // A web address without bytes is a picture still on its way: nothing to draw yet.
  if (c.image.find("://") != std::string::npos) return nullptr;
  bool svg = ends_with(c.image, ".svg");
  std::ostringstream key;
  key << c.image;
  if (svg || radius_px > 0) key << ':' << px_w << 'x' << px_h << ':' << radius_px;
  if (auto it = pictures_.find(key.str()); it != pictures_.end()) {
    it->second.drawn = frame_;
    return it->second.tex ? &it->second : nullptr;
  }
  if (missing_.count(c.image)) return nullptr;
  std::string path = assets_dir_ + "/" + c.image;
  SDL_Surface* s = nullptr;
  if (svg) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (rw) {
      s = IMG_LoadSizedSVG_RW(rw, std::max(px_w, 1), std::max(px_h, 1));
      SDL_RWclose(rw);
    }
  } else {
    s = IMG_Load(path.c_str());
  }
  if (!s) {
    std::fprintf(stderr, "jokeradio: cannot draw the picture %s (%s)\n", path.c_str(),
                 IMG_GetError());
    missing_[c.image] = true;
    return nullptr;
  }
  const Tex made = make_texture(s, px_w, px_h, radius_px);
  Tex& slot = keep_picture(pictures_[key.str()], made);
  return slot.tex ? &slot : nullptr;
}

void Renderer::draw_picture(const Control& c, const SDL_FRect& dst) {
  // Raster size: the control's box at the window's scale; its own scale only stretches, so a
  // scale animation does not rasterise the picture again.
  int px_w = std::max(1, static_cast<int>(std::lround(c.width * view_.scale)));
  int px_h = std::max(1, static_cast<int>(std::lround(c.height * view_.scale)));
  const Tex* t = picture(c, px_w, px_h);
  if (!t) return;
  SDL_FRect d = dst;
  // A raster 40 pixels wide at a window scale of 1.5 and a control scale of 1 is drawn 60 pixels
  // wide.
  if (c.width <= 0 || c.height <= 0) {  // no box: the picture's own size
    d.w = static_cast<float>(t->w * view_.scale * std::fabs(c.scale_x));
    d.h = static_cast<float>(t->h * view_.scale * std::fabs(c.scale_y));
  }
  int flip = SDL_FLIP_NONE;
  // A negative scale mirrors about the control's origin: with x = 100 and a width of 50 the
  // picture covers 50 to 100.
  if (c.scale_x < 0) {
    flip |= SDL_FLIP_HORIZONTAL;
    d.x -= d.w;
  }
  if (c.scale_y < 0) {
    flip |= SDL_FLIP_VERTICAL;
    d.y -= d.h;
  }
  // White leaves the colours as they are. Tint, alpha and blend mode stay on the texture, which
  // several controls may share, so they are set again for every draw.
  uint32_t tint = c.has_tint ? c.tint : 0xFFFFFF;
  SDL_SetTextureColorMod(t->tex, static_cast<Uint8>(tint >> 16), static_cast<Uint8>(tint >> 8),
                         static_cast<Uint8>(tint));
  SDL_SetTextureAlphaMod(t->tex, alpha_byte(c.alpha));
  // An opaque picture at full opacity is copied without blending (much cheaper in software).
  SDL_SetTextureBlendMode(t->tex,
                          t->opaque && c.alpha >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  if (flip == SDL_FLIP_NONE) {
    // Whole pixels: a picture rasterised at its screen size is then a plain copy.
    SDL_Rect r{static_cast<int>(std::lround(d.x)), static_cast<int>(std::lround(d.y)),
               static_cast<int>(std::lround(d.w)), static_cast<int>(std::lround(d.h))};
    SDL_RenderCopy(sdl_, t->tex, nullptr, &r);
    return;
  }
  SDL_RenderCopyExF(sdl_, t->tex, nullptr, &d, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
}

// Fills a rectangle whose corners may be rounded. The radius is limited to half the shorter side,
// and below half a pixel a plain rectangle is enough.
void Renderer::draw_shape(const SDL_FRect& dst, uint32_t rgb, double alpha, double radius_px) {
  if (dst.w <= 0 || dst.h <= 0) return;
  SDL_SetRenderDrawColor(sdl_, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                         static_cast<Uint8>(rgb), alpha_byte(alpha));
  double r = std::min<double>(radius_px, std::min(dst.w, dst.h) / 2);
  if (r < 0.5) {
    SDL_RenderFillRectF(sdl_, &dst);
    return;
  }
  // Corner rows one pixel high, the middle as one rectangle.
  int rows = static_cast<int>(std::ceil(r));
  std::vector<SDL_FRect> rects;
  rects.reserve(static_cast<size_t>(rows) * 2 + 1);
  // Each pass adds a row at the top and its mirror image at the bottom. With a height of 40 and r
  // = 8 there are 8 rows at each end and a middle of 24; the outermost rows are cut in by about
  // 5.2 pixels on each side.
  for (int i = 0; i < rows; ++i) {
    double inset = rounded_row_inset(i + 0.5, dst.h, r);
    float w = static_cast<float>(dst.w - 2 * inset);
    if (w <= 0) continue;
    float x = static_cast<float>(dst.x + inset);
    rects.push_back(SDL_FRect{x, dst.y + static_cast<float>(i), w, 1});
    rects.push_back(SDL_FRect{x, dst.y + dst.h - static_cast<float>(i) - 1, w, 1});
  }
  rects.push_back(SDL_FRect{dst.x, dst.y + static_cast<float>(rows), dst.w,
                            dst.h - 2 * static_cast<float>(rows)});
  SDL_RenderFillRectsF(sdl_, rects.data(), static_cast<int>(rects.size()));
}

TextFit Renderer::fit(const Control& c, bool center_vertically) {
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(sdl_, &out_w, &out_h);
  TextFitRequest r;
  r.scale = view_.scale;
  r.center_vertically = center_vertically;
  r.clip_width = 2.0 * std::max(out_w, 1);  // an unwrapped line: what a window can show
  // Only the lines that can be on screen are made, so a long text costs its length once.
  r.max_height = std::max(out_h, 1);
  return fit_text(c, r, [&](int px) {
    TTF_Font* f = font(c.font, c.bold, px);
    FontFace face;
    face.line_skip = f ? std::max(1, TTF_FontLineSkip(f)) : px;
    face.advance = [this, f](char32_t cp) { return f ? advance(f, cp) : 0.0; };
    return face;
  });
}

std::optional<TextBounds> Renderer::text_bounds(const Control& c) {
  if (c.text.empty() || view_.scale <= 0) return std::nullopt;
  const bool centred = c.kind == ControlKind::Button;
  auto slot = texts_.find(c.name);
  if (slot != texts_.end() && slot->second.key == text_key(c))
    return platform::text_bounds(c, slot->second.fit, view_.scale);
  return platform::text_bounds(c, fit(c, centred), view_.scale);
}

std::string Renderer::text_key(const Control& c) const {
  std::ostringstream k;
  k << c.text << '\x1f' << c.text_color << '\x1f' << c.font << '\x1f' << c.bold << '\x1f'
    << c.font_size << '\x1f' << static_cast<int>(c.align) << '\x1f' << c.wrap << '\x1f' << c.width
    << '\x1f' << c.height << '\x1f' << static_cast<int>(c.kind) << '\x1f' << view_.scale;
  return k.str();
}

void Renderer::draw_text(const Control& c, const SDL_FRect& box, bool center_vertically) {
  auto slot = texts_.find(c.name);
  if (c.text.empty()) {
    if (slot != texts_.end()) forget_text(slot);
    return;
  }
  std::string key = text_key(c);
  if ((slot == texts_.end() || slot->second.key != key) && drawing_ != nullptr) {
    // The same text made under a name no control has now: this control takes it over.
    auto k = text_names_.find(key);
    auto old = k == text_names_.end() ? texts_.end() : texts_.find(k->second);
    if (old != texts_.end() && old->first != c.name && !drawing_->has(old->first)) {
      TextEntry e = std::move(old->second);
      texts_.erase(old);
      if (slot != texts_.end()) forget_text(slot);
      k->second = c.name;
      slot = texts_.insert_or_assign(c.name, std::move(e)).first;
    }
  }
  if (slot == texts_.end() || slot->second.key != key) {
    if (slot != texts_.end()) forget_text(slot);
    TextEntry e;
    e.key = key;
    e.fit = fit(c, center_vertically);
    if (TTF_Font* f = font(c.font, c.bold, e.fit.px)) {
      SDL_Surface* s = render_lines(f, c.text, color_of(c.text_color), e.fit);
      e.t = make_texture(s, 0, 0, 0);
    }
    ++text_builds_;
    text_bytes_ += bytes_of(e.t);
    text_names_[key] = c.name;
    slot = texts_.insert_or_assign(c.name, std::move(e)).first;
  }
  slot->second.drawn = frame_;
  const Tex& t = slot->second.t;
  const TextFit& fit = slot->second.fit;
  if (!t.tex) return;
  float sx = static_cast<float>(std::fabs(c.scale_x)),
        sy = static_cast<float>(std::fabs(c.scale_y));
  SDL_FRect d{box.x + static_cast<float>(fit.x) * sx, box.y + static_cast<float>(fit.y) * sy,
              static_cast<float>(t.w) * sx, static_cast<float>(t.h) * sy};
  SDL_SetTextureAlphaMod(t.tex, alpha_byte(c.alpha));
  if (sx == 1 && sy == 1) {
    SDL_Rect r{static_cast<int>(std::lround(d.x)), static_cast<int>(std::lround(d.y)), t.w, t.h};
    SDL_RenderCopy(sdl_, t.tex, nullptr, &r);
    return;
  }
  SDL_RenderCopyF(sdl_, t.tex, nullptr, &d);
}

// Remembers the width of each character per font for the line breaking. The font pointer can serve
// as a key because fonts stay open until the destructor. A glyph without metrics counts as 0 wide.
double Renderer::advance(TTF_Font* f, char32_t cp) {
  auto& known = advances_[f];
  if (auto it = known.find(cp); it != known.end()) return it->second;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
  if (TTF_GlyphMetrics32(f, static_cast<Uint32>(cp), &minx, &maxx, &miny, &maxy, &adv) != 0)
    adv = 0;
  known.emplace(cp, adv);
  return adv;
}

SDL_Surface* Renderer::render_lines(TTF_Font* f, const std::string& text, SDL_Color colour,
                                    const TextFit& fit) {
  const int skip = static_cast<int>(std::lround(fit.line_skip));
  const auto& lines = fit.lines;
  std::vector<SDL_Surface*> made(lines.size(), nullptr);
  // The block as laid out; a glyph's overhang past its advance still gets its pixels.
  int width = static_cast<int>(std::ceil(fit.block_width));
  for (size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].end <= lines[k].begin) continue;
    const std::string line = text.substr(lines[k].begin, lines[k].end - lines[k].begin);
    made[k] = TTF_RenderUTF8_Blended(f, line.c_str(), colour);
    if (made[k]) width = std::max(width, made[k]->w);
  }
  SDL_Surface* out = nullptr;
  if (width > 0) {
    out = SDL_CreateRGBSurfaceWithFormat(0, width, skip * static_cast<int>(lines.size()), 32,
                                         SDL_PIXELFORMAT_ARGB8888);
  }
  for (size_t k = 0; k < made.size(); ++k) {
    SDL_Surface* s = made[k];
    if (!s) continue;
    if (out) {
      SDL_Rect at{0, skip * static_cast<int>(k), s->w, s->h};
      const double inset = fit.block_width - lines[k].width;
      if (fit.align == Align::Center)
        at.x = static_cast<int>(std::lround(inset / 2));
      else if (fit.align == Align::Right)
        at.x = static_cast<int>(std::lround(inset));
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);  // the line's own alpha, copied as it is
      SDL_BlitSurface(s, nullptr, out, &at);
    }
    SDL_FreeSurface(s);
  }
  return out;
}

// Draws one control, turning its stage coordinates into window pixels. The box uses the absolute
// scale, and the code for pictures and shapes moves it when a scale is negative.
void Renderer::draw_control(const Control& c, bool focused) {
  if (!c.visible || c.alpha <= 0) return;
  double s = view_.scale;
  SDL_FRect dst{static_cast<float>(view_.offset_x + c.x * s),
                static_cast<float>(view_.offset_y + c.y * s),
                static_cast<float>(c.width * std::fabs(c.scale_x) * s),
                static_cast<float>(c.height * std::fabs(c.scale_y) * s)};
  // Controls parked off the stage (closed panels, views slid away) cost nothing. A control
  // without a box (a picture at its own size, a text) is always drawn.
  const auto ax = static_cast<float>(area_.x), ay = static_cast<float>(area_.y);
  const auto aw = static_cast<float>(area_.w), ah = static_cast<float>(area_.h);
  // Mirrored controls are left out of this test, since they extend to the other side of dst and
  // the box would be judged in the wrong place.
  if (c.width > 0 && c.height > 0 && c.scale_x > 0 && c.scale_y > 0 &&
      (dst.x >= ax + aw || dst.y >= ay + ah || dst.x + dst.w <= ax || dst.y + dst.h <= ay))
    return;
  // The smaller of the two scales is used, so a control squeezed in one direction does not get
  // oversized corners.
  double radius_px = c.corner_radius * s * std::min(std::fabs(c.scale_x), std::fabs(c.scale_y));
  switch (c.kind) {
    case ControlKind::Picture:
      if (has_picture(c)) draw_picture(c, dst);
      break;
    case ControlKind::Shape:
      if (c.scale_x < 0) dst.x -= dst.w;
      if (c.scale_y < 0) dst.y -= dst.h;
      draw_shape(dst, c.fill, c.alpha, radius_px);
      break;
    case ControlKind::Text:
      draw_text(c, dst, false);
      break;
    case ControlKind::Input: {
      draw_text(c, dst, false);
      if (focused) {
        // The caret after the last character of the last line.
        int w = 0, h = 0;
        int px = static_cast<int>(std::lround(c.font_size * s));
        std::string last =
            c.text.substr(c.text.rfind('\n') == std::string::npos ? 0 : c.text.rfind('\n') + 1);
        if (TTF_Font* f = font(c.font, c.bold, px)) {
          // With no text the width stays 0 and a left-aligned caret stands at the start of the
          // field. The height comes from the font either way.
          if (!last.empty()) TTF_SizeUTF8(f, last.c_str(), &w, &h);
          h = TTF_FontHeight(f);
        }
        float cx = dst.x + static_cast<float>(w) + 1;
        // Centred text 60 wide in a box 200 wide ends at 130, so the caret goes to 131.
        // Right-aligned text always ends at the box's edge, and the caret with it.
        if (c.align == Align::Center)
          cx = dst.x + (dst.w + static_cast<float>(w)) / 2 + 1;
        else if (c.align == Align::Right)
          cx = dst.x + dst.w - 1;
        SDL_FRect caret{cx, dst.y + static_cast<float>(2 * s), static_cast<float>(std::max(1.0, s)),
                        static_cast<float>(h)};
        SDL_Color col = color_of(c.text_color);
        SDL_SetRenderDrawColor(sdl_, col.r, col.g, col.b, alpha_byte(c.alpha));
        SDL_RenderFillRectF(sdl_, &caret);
      }
      break;
    }
    case ControlKind::Button:
      // The fill is used only when no picture is set. While a web picture has no bytes yet, the
      // button shows just its label.
      if (has_picture(c))
        draw_picture(c, dst);
      else
        draw_shape(dst, c.fill, c.alpha, radius_px);
      draw_text(c, dst, true);
      break;
  }
}

void Renderer::draw(const Stage& stage, const std::string& focused) {
  ++frame_;
  if (frame_ % 600 == 0) {
    // Pictures loaded at run time whose bytes the app has let go of (rebuilt rows, another
    // teller) are not drawn again: free their textures.
    for (auto it = data_pictures_.begin(); it != data_pictures_.end();) {
      if (it->second.data.expired()) {
        free_picture(it->second.t);
        it = data_pictures_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = texts_.begin(); it != texts_.end();) {  // texts of removed controls
      if (!stage.has(it->first))
        forget_text(it++);
      else
        ++it;
    }
  }
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl_, &w, &h);
  view_ = fit_stage(w, h, stage.width(), stage.height());
  if (view_.scale != cached_scale_) {
    drop_caches();  // pictures and text are rasterised for one scale
    cached_scale_ = view_.scale;
  }
  SDL_RenderSetClipRect(sdl_, nullptr);
  SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
  SDL_RenderClear(sdl_);
  SDL_Rect area{view_.x(), view_.y(), static_cast<int>(std::lround(stage.width() * view_.scale)),
                static_cast<int>(std::lround(stage.height() * view_.scale))};
  SDL_Color bg = color_of(stage.background());
  SDL_SetRenderDrawColor(sdl_, bg.r, bg.g, bg.b, 255);
  SDL_RenderFillRect(sdl_, &area);
  SDL_RenderSetClipRect(sdl_, &area);  // nothing spills into the letterbox bars
  area_ = area;
  drawing_ = &stage;
  for (size_t i = 0; i < stage.size(); ++i) {
    const Control& c = stage.at(i);
    if (!c.visible || c.alpha <= 0) continue;  // hidden rows cost one test, not a call
    draw_control(c, !focused.empty() && c.name == focused);
  }
  draw_focus_ring(stage);
  drawing_ = nullptr;
  SDL_RenderSetClipRect(sdl_, nullptr);
  // SDL queues the drawing; it is done here, in this frame, and not at whatever comes next
  // (the next frame's first freed texture, a read of its pixels).
  SDL_RenderFlush(sdl_);
  keep_texts_within_budget();
  keep_pictures_within_budget();
}

void Renderer::draw_focus_ring(const Stage& stage) {
  // When no control has the ring's name, there is nothing to draw.
  const Control* c = stage.find(stage.focus_ring());
  if (!c || !c->visible) return;
  const double s = view_.scale;
  const auto x = static_cast<float>(view_.offset_x + c->x * s);
  const auto y = static_cast<float>(view_.offset_y + c->y * s);
  const auto w = static_cast<float>(c->width * std::fabs(c->scale_x) * s);
  const auto h = static_cast<float>(c->height * std::fabs(c->scale_y) * s);
  // An amber ring with a dark edge inside it shows on light and dark controls alike.
  const auto t = static_cast<float>(std::max(2.0, 2 * s));
  SDL_SetRenderDrawColor(sdl_, 0xFF, 0xB0, 0x00, 255);
  // Four strips around the outside of the control. The top and bottom ones include the corners, so
  // the side ones are only as tall as the control.
  const SDL_FRect outer[] = {{x - t, y - t, w + 2 * t, t},
                             {x - t, y + h, w + 2 * t, t},
                             {x - t, y, t, h},
                             {x + w, y, t, h}};
  SDL_RenderFillRectsF(sdl_, outer, 4);
  SDL_SetRenderDrawColor(sdl_, 0x1D, 0x35, 0x57, 255);
  const SDL_FRect edge{x, y, w, h};
  SDL_RenderDrawRectF(sdl_, &edge);
}

// Saves the stage area, without the letterbox bars, as a PNG. It reads the current render target,
// so it must be called after draw() and before the frame is presented, when SDL no longer
// guarantees the contents.
bool Renderer::screenshot(const std::string& path) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl_, &w, &h);
  if (area_.w <= 0 || area_.h <= 0) return false;  // nothing drawn yet
  SDL_Rect area = area_;
  // The rounded area can reach past the output by a pixel; it is trimmed so that only existing
  // pixels are read.
  area.w = std::min(area.w, w - area.x);
  area.h = std::min(area.h, h - area.y);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  bool ok = SDL_RenderReadPixels(sdl_, &area, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
  if (ok) {
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    // An error in creating the folder is not reported here; the save that follows then fails and
    // prints the message.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    ok = IMG_SavePNG(s, path.c_str()) == 0;
  }
  if (!ok)
    std::fprintf(stderr, "jokeradio: cannot save the screenshot %s (%s)\n", path.c_str(),
                 SDL_GetError());
  SDL_FreeSurface(s);
  return ok;
}

// Reads back the colour at a stage point as 0xRRGGBB, with the alpha masked off. It uses the view
// of the last draw(). If the read fails, the result is 0, which looks the same as black.
uint32_t Renderer::pixel_at(double stage_x, double stage_y) {
  SDL_Rect r{static_cast<int>(view_.offset_x + stage_x * view_.scale),
             static_cast<int>(view_.offset_y + stage_y * view_.scale), 1, 1};
  uint32_t px = 0;
  SDL_RenderReadPixels(sdl_, &r, SDL_PIXELFORMAT_ARGB8888, &px, 4);
  return px & 0xFFFFFF;
}

}  // namespace jr::platform::desktop
