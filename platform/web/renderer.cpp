// The stage on a Canvas 2D (see renderer.h). The C++ side walks the controls and works out
// where each lands in canvas pixels, exactly as the desktop renderer does; the page's side
// (Module.jrCanvas) keeps the pictures the browser decoded and lays out the text.
#include "platform/web/renderer.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/text_wrap.h"

namespace jr::platform::web {
namespace {

// Sizes the canvas to its CSS box x devicePixelRatio; returns the pixel width, then height via
// jr_canvas_height(). Fills it black (the bars) and the stage area with bg, clipped to it; at the
// end the bars above and below take the stage's edge colours.
EM_JS(int, jr_canvas_begin, (), {
  var c = Module.jrCanvas;
  if (!c) {
    var el = document.getElementById("stage");
    c = Module.jrCanvas = {
      el : el,
      ctx : el.getContext("2d", {alpha : false}),
      pics : new Map(),
      tinted : new Map(),
      layouts : new Map(),
      dirty : true,
      fontsReady : false
    };
    // An asset picture's entry, its download asked for the first time (decoded when it is ok).
    c.ask = function(key) {
      var p = c.pics.get(key);
      if (p) return p;
      p = {img : new Image(), ok : false};
      p.img.onload = function() {
        p.ok = true;
        c.dirty = true;
        if (Module.jrWake) Module.jrWake();
      };
      p.img.onerror = function() {
        console.warn("jokeradio: cannot draw the picture " + key);
      };
      p.img.src = key;
      c.pics.set(key, p);
      return p;
    };
    if (document.fonts) {
      document.fonts.ready.then(function() {
        c.fontsReady = true;
        c.layouts.clear();
        c.dirty = true;
        if (Module.jrWake) Module.jrWake();
      });
    }
    window.addEventListener(
        "resize", function() {
          c.dirty = true;
          if (Module.jrWake) Module.jrWake();
        });
  }
  var dpr = window.devicePixelRatio || 1;
  var w = Math.max(1, Math.round(c.el.clientWidth * dpr));
  var h = Math.max(1, Math.round(c.el.clientHeight * dpr));
  if (c.el.width != w || c.el.height != h) {
    c.el.width = w;
    c.el.height = h;
  }
  c.dpr = dpr;
  return w;
});

// An EM_JS function returns one number, so the height and the pixel ratio have getters of their
// own, to be read after jr_canvas_begin has updated them.
EM_JS(int, jr_canvas_height, (), { return Module.jrCanvas.el.height; });
EM_JS(double, jr_canvas_dpr, (), { return Module.jrCanvas.dpr; });

// Reading clears the flag. Before the first frame there is no state yet, and the answer is 1 so
// that a first frame gets drawn.
EM_JS(int, jr_canvas_take_dirty, (), {
  var c = Module.jrCanvas;
  if (!c) return 1;
  var d = c.dirty;
  c.dirty = false;
  return d ? 1 : 0;
});

EM_JS(void, jr_canvas_frame, (double x, double y, double w, double h, int bg), {
  var ctx = Module.jrCanvas.ctx;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.fillStyle = "#000";
  ctx.fillRect(0, 0, Module.jrCanvas.el.width, Module.jrCanvas.el.height);
  ctx.fillStyle = "#" + (bg | 0x1000000).toString(16).slice(1);
  ctx.fillRect(x, y, w, h);
  ctx.save();
  ctx.beginPath();
  ctx.rect(x, y, w, h);
  ctx.clip();  // nothing spills into the bars
  Module.jrCanvas.area = {x : x, y : y, w : w, h : h};
});

// The bars above and below the stage (a phone taller than the stage) take the colour of its
// top-left and bottom-left pixels, so the header and the footer reach the screen's edges instead
// of black bands. The two pixels are read at most every 250 ms, and once more 300 ms after the
// last frame (copying the canvas onto itself instead costs a whole-canvas copy per frame).
EM_JS(void, jr_canvas_end, (), {
  var c = Module.jrCanvas;
  var ctx = c.ctx;
  ctx.restore();
  var b = c.area;
  if (!b || b.w < 1 || b.h < 2) return;
  var paint = function() {
    var below = c.el.height - (b.y + b.h);
    if (b.y <= 0 && below <= 0) return;
    var px = function(y) {
      var d = ctx.getImageData(b.x, y, 1, 1).data;
      return "rgb(" + d[0] + "," + d[1] + "," + d[2] + ")";
    };
    var now = performance.now();
    if (!c.barsRead || now - c.barsRead >= 250) {
      c.barsRead = now;
      c.barTop = px(b.y);
      c.barBottom = px(b.y + b.h - 1);
    } else if (!c.barsLater) {
      c.barsLater = setTimeout(
          function() {
            c.barsLater = 0;
            c.barsRead = 0;
            paint();
          },
          300);
    }
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.fillStyle = c.barTop;
    if (b.y > 0) ctx.fillRect(b.x, 0, b.w, b.y);
    ctx.fillStyle = c.barBottom;
    if (below > 0) ctx.fillRect(b.x, b.y + b.h, b.w, below);
    ctx.restore();
  };
  paint();
});

// A picture by key: an asset path (fetched relative to the page) or "#id" for bytes handed
// over with jr_canvas_picture_bytes. Returns 0 while it is not decoded yet.
// Asks the browser for an asset picture (once per key) without drawing it.
EM_JS(void, jr_canvas_picture_ask, (const char* key_ptr),
      { Module.jrCanvas.ask(UTF8ToString(key_ptr)); });

EM_JS(int, jr_canvas_picture,
      (const char* key_ptr, double x, double y, double w, double h, double alpha, int flip_x,
       int flip_y, int tint, double radius),
      {
        var c = Module.jrCanvas;
        var key = UTF8ToString(key_ptr);
        var p = c.pics.get(key);
        if (!p) p = c.ask(key);
        if (!p.ok) return 0;
        var src = p.img;
        if (w <= 0 || h <= 0) {  // no box: the picture's own size, at the stage's scale
          w = (p.img.naturalWidth || 1) * Module.jrCanvas.scale * Math.abs(flip_x ? -1 : 1);
          h = (p.img.naturalHeight || 1) * Module.jrCanvas.scale;
        }
        if (tint >= 0 && tint != 0xFFFFFF) {
          var tk = key + "|" + tint + "|" + Math.round(w) + "x" + Math.round(h);
          var t = c.tinted.get(tk);
          if (!t) {
            t = document.createElement("canvas");
            t.width = Math.max(1, Math.round(w));
            t.height = Math.max(1, Math.round(h));
            var tc = t.getContext("2d");
            tc.drawImage(p.img, 0, 0, t.width, t.height);
            tc.globalCompositeOperation = "multiply";
            tc.fillStyle = "#" + (tint | 0x1000000).toString(16).slice(1);
            tc.fillRect(0, 0, t.width, t.height);
            tc.globalCompositeOperation = "destination-in";
            tc.drawImage(p.img, 0, 0, t.width, t.height);
            c.tinted.set(tk, t);
          }
          src = t;
        }
        var ctx = c.ctx;
        ctx.save();
        ctx.globalAlpha = Math.max(0, Math.min(1, alpha));
        if (radius > 0.5) {
          ctx.beginPath();
          ctx.roundRect(x, y, w, h, Math.min(radius, w / 2, h / 2));
          ctx.clip();
        }
        if (flip_x || flip_y) {
          ctx.translate(x + (flip_x ? w : 0), y + (flip_y ? h : 0));
          ctx.scale(flip_x ? -1 : 1, flip_y ? -1 : 1);
          ctx.drawImage(src, 0, 0, w, h);
        } else {
          ctx.drawImage(src, Math.round(x), Math.round(y), Math.round(w), Math.round(h));
        }
        ctx.restore();
        return 1;
      });

EM_JS(void, jr_canvas_picture_bytes, (int id, const uint8_t* data, int size), {
  var c = Module.jrCanvas;
  var bytes = HEAPU8.slice(data, data + size);
  var head = String.fromCharCode.apply(null, bytes.subarray(0, Math.min(256, size)));
  var type = head.indexOf("<svg") >= 0 || head.indexOf("<?xml") >= 0 ? "image/svg+xml" : "";
  var url = URL.createObjectURL(new Blob([bytes], type ? {type : type} : {}));
  var key = "#" + id;
  var p = {img : new Image(), ok : false, url : url};
  p.img.onload = function() {
    p.ok = true;
    c.dirty = true;
    if (Module.jrWake) Module.jrWake();
  };
  p.img.src = url;
  c.pics.set(key, p);
});

// An object URL keeps its blob in memory until it is revoked, so deleting the map entry alone
// would not release the bytes.
EM_JS(void, jr_canvas_picture_drop, (int id), {
  var c = Module.jrCanvas;
  var key = "#" + id;
  var p = c.pics.get(key);
  if (p && p.url) URL.revokeObjectURL(p.url);
  c.pics.delete(key);
});

// Corners are capped at half the shorter side: a 100 by 20 box with radius 30 gets 10. Below half
// a pixel a plain rectangle is drawn. Alpha is set back to 1 because this function does not save
// the context.
EM_JS(void, jr_canvas_shape,
      (double x, double y, double w, double h, int rgb, double alpha, double radius), {
        if (w <= 0 || h <= 0) return;
        var ctx = Module.jrCanvas.ctx;
        ctx.globalAlpha = Math.max(0, Math.min(1, alpha));
        ctx.fillStyle = "#" + (rgb | 0x1000000).toString(16).slice(1);
        var r = Math.min(radius, Math.min(w, h) / 2);
        if (r < 0.5) {
          ctx.fillRect(x, y, w, h);
        } else {
          ctx.beginPath();
          ctx.roundRect(x, y, w, h, r);
          ctx.fill();
        }
        ctx.globalAlpha = 1;
      });

// The CSS font of a text control: the same families as the desktop (served as web fonts).
// Its advance of one code point and its metrics (ascent, line skip) for the shared wrapping.
EM_JS(double, jr_canvas_advance, (const char* font, int cp), {
  var ctx = Module.jrCanvas.ctx;
  ctx.font = UTF8ToString(font);
  return ctx.measureText(String.fromCodePoint(cp)).width;
});

// Which 0 asks for the ascent, any other value for the line skip, rounded up to whole pixels. The
// font's own box is used rather than the ink of the sample letters, so all lines in one font share
// the same spacing.
EM_JS(double, jr_canvas_font_metric, (const char* font, int which), {
  var ctx = Module.jrCanvas.ctx;
  ctx.font = UTF8ToString(font);
  var m = ctx.measureText("Mg");
  var px = parseFloat(ctx.font) || 14;
  var ascent = m.fontBoundingBoxAscent || px * 0.93;
  var descent = m.fontBoundingBoxDescent || px * 0.24;
  return which == 0 ? ascent : Math.ceil(ascent + descent);
});

EM_JS(int, jr_canvas_fonts_ready, (), { return Module.jrCanvas.fontsReady ? 1 : 0; });

// Draws laid-out lines ("\n"-joined, their widths in widths): the block `block_w` wide, its
// lines aligned inside it, the block aligned in the box; top of the box plus the gutter, or
// centred vertically (buttons). A caret after the last line when caret is set.
EM_JS(void, jr_canvas_lines,
      (const char* font_ptr, const char* text_ptr, const double* widths, int count, double block_w,
       double ascent, double skip, double bx, double by, double bw, double bh, int color, int align,
       int center_v, double alpha, double sx, double sy, double gutter, int caret, double caret_w),
      {
        var ctx = Module.jrCanvas.ctx;
        var lines = count ? UTF8ToString(text_ptr).split("\n") : [];
        var W = block_w * sx, H = count * skip * sy;
        var x = bx;
        if (bw > 0) {
          // Aligning needs a box: with bw 200 and a block of 80, centred text starts 60 in and
          // right-aligned text 120 in. Without a width the text starts at bx.
          if (align == 1)
            x = bx + (bw - W) / 2;
          else if (align == 2)
            x = bx + bw - W;
        }
        var y = center_v && bh > 0 ? by + (bh - H) / 2 : by + gutter;
        var colour = "#" + (color | 0x1000000).toString(16).slice(1);
        ctx.save();
        ctx.font = UTF8ToString(font_ptr);
        ctx.globalAlpha = Math.max(0, Math.min(1, alpha));
        ctx.fillStyle = colour;
        ctx.textBaseline = "alphabetic";
        ctx.translate(x, y);
        ctx.scale(sx, sy);
        for (var k = 0; k < count; ++k) {
          // widths is a byte address, and shifting by 3 turns it into an index of 8-byte doubles.
          // These widths are unscaled, since the context's scale applies sx and sy.
          var lw = HEAPF64[(widths >> 3) + k];
          var lx = align == 1 ? (block_w - lw) / 2 : align == 2 ? block_w - lw : 0;
          ctx.fillText(lines[k], lx, k * skip + ascent);
        }
        ctx.restore();
        if (caret) {
          // The context has been restored, so the caret is placed in plain canvas pixels. With no
          // lines it stands where the first line would begin.
          var last = count ? HEAPF64[(widths >> 3) + count - 1] : 0;
          var cx = bx + last + 1;
          if (align == 1)
            cx = bx + (bw + last) / 2 + 1;
          else if (align == 2)
            cx = bx + bw - 1;
          var cy = by + gutter + (count ? count - 1 : 0) * skip;
          ctx.globalAlpha = Math.max(0, Math.min(1, alpha));
          ctx.fillStyle = colour;
          ctx.fillRect(cx, cy, caret_w, skip);
          ctx.globalAlpha = 1;
        }
      });

// The keyboard's focus ring: amber outside the control's box, a dark edge inside it.
EM_JS(void, jr_canvas_ring, (double x, double y, double w, double h, double t), {
  var ctx = Module.jrCanvas.ctx;
  ctx.globalAlpha = 1;
  ctx.fillStyle = "#FFB000";
  ctx.fillRect(x - t, y - t, w + 2 * t, t);
  ctx.fillRect(x - t, y + h, w + 2 * t, t);
  ctx.fillRect(x - t, y, t, h);
  ctx.fillRect(x + w, y, t, h);
  ctx.strokeStyle = "#1D3557";
  ctx.lineWidth = 1;
  ctx.strokeRect(x + 0.5, y + 0.5, w - 1, h - 1);
});

// Kept on the page's side for jr_canvas_picture, which needs it for pictures without a box.
EM_JS(void, jr_canvas_set_scale, (double s), { Module.jrCanvas.scale = s; });

// Bytes take precedence over the asset path: a control whose image_data is set but empty has no
// picture, even if image names one.
bool has_picture(const Control& c) {
  return c.image_data ? !c.image_data->empty() : !c.image.empty();
}

}  // namespace

// Asking also clears the flag, so a true answer has to be followed by a draw, or the change stays
// unseen until something else marks the canvas dirty.
bool WebRenderer::needs_redraw() {
  return jr_canvas_take_dirty() != 0;
}

bool WebRenderer::fonts_ready() {
  jr_canvas_begin();
  return jr_canvas_fonts_ready() != 0;
}

// Expects image_data to be set and not empty. The bytes cross to the page once; later frames find
// the id by the address of the shared data.
int WebRenderer::picture_id(const Control& c) {
  const void* owner = c.image_data.get();
  auto it = data_pictures_.find(owner);
  // The address alone proves nothing, since a new blob can be allocated where a freed one was.
  // Locking the weak reference confirms that it is still the same object, without the cache
  // keeping the bytes alive.
  if (it != data_pictures_.end() && it->second.data.lock() == c.image_data) return it->second.id;
  if (it != data_pictures_.end()) jr_canvas_picture_drop(it->second.id);  // address reused
  // Each upload gets a fresh number, so a tinted copy cached under an old "#id" is not taken for
  // the new bytes.
  DataPicture d{c.image_data, next_picture_++};
  jr_canvas_picture_bytes(d.id, c.image_data->data(), static_cast<int>(c.image_data->size()));
  data_pictures_[owner] = d;
  return d.id;
}

// Each miss is a call into the page that sets a font and measures, so widths are remembered per
// font string. That string includes the pixel size, which is why the cache outlives a change of
// scale.
double WebRenderer::advance(const std::string& font, char32_t cp) {
  auto& known = advances_[font];
  if (auto it = known.find(cp); it != known.end()) return it->second;
  const double a = jr_canvas_advance(font.c_str(), static_cast<int>(cp));
  known.emplace(cp, a);
  return a;
}

// The CSS font of a control's family and weight at a pixel size.
static std::string css_font(const Control& c, int px) {
  const bool display = c.font == "display";
  return std::string(c.bold && !display ? "bold " : "") + std::to_string(px) + "px " +
         (display ? "'JR Display', 'JR Sans', sans-serif" : "'JR Sans', sans-serif");
}

const WebRenderer::TextLayout& WebRenderer::layout(const Control& c) {
  const double s = view_.scale;
  std::string key = css_font(c, static_cast<int>(std::lround(c.font_size * s))) + '\x1f' +
                    std::to_string(c.width) + '\x1f' + std::to_string(c.height) + '\x1f' +
                    std::to_string(c.wrap) + '\x1f' + std::to_string(static_cast<int>(c.kind)) +
                    '\x1f' + std::to_string(static_cast<int>(c.align)) + '\x1f' + c.text;
  TextLayout& L = texts_[c.name];
  if (L.key == key) return L;
  L = TextLayout{};
  L.key = std::move(key);
  // The desktop's fitting (platform/text_fit.h) with the browser's measures of the same fonts.
  TextFitRequest r;
  r.scale = s;
  r.center_vertically = c.kind == ControlKind::Button;
  r.clip_width = 2.0 * std::max(1.0, area_w_);
  r.max_height = std::max(1.0, area_h_);
  L.fit = fit_text(c, r, [this, &c](int px) {
    const std::string font = css_font(c, px);
    FontFace face;
    face.line_skip = std::max(1.0, jr_canvas_font_metric(font.c_str(), 1));
    face.advance = [this, font](char32_t cp) { return advance(font, cp); };
    return face;
  });
  L.font = css_font(c, std::max(1, L.fit.px));
  L.ascent = jr_canvas_font_metric(L.font.c_str(), 0);
  L.skip = L.fit.line_skip;
  const auto& lines = L.fit.lines;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (k) L.joined += '\n';
    L.joined += c.text.substr(lines[k].begin, lines[k].end - lines[k].begin);
    L.widths.push_back(lines[k].width);
  }
  // Placed in the box as the fit says: the block's alignment and the gutter, or centred.
  L.block_width = L.fit.block_width;
  return L;
}

std::optional<TextBounds> WebRenderer::text_bounds(const Control& c) {
  if (c.text.empty() || view_.scale <= 0) return std::nullopt;
  return platform::text_bounds(c, layout(c).fit, view_.scale);
}

// Runs after all controls so that none covers the ring, and before jr_canvas_end, so it is still
// clipped to the stage. The ring is at least 2 pixels thick at small scales.
void WebRenderer::draw_focus_ring(const Stage& stage) {
  const Control* c = stage.find(stage.focus_ring());
  if (!c || !c->visible) return;
  const double s = view_.scale;
  jr_canvas_ring(view_.offset_x + c->x * s, view_.offset_y + c->y * s,
                 c->width * std::fabs(c->scale_x) * s, c->height * std::fabs(c->scale_y) * s,
                 std::max(2.0, 2 * s));
}

// Controls parked off the stage (closed panels, views slid away) cost nothing.
bool WebRenderer::off_stage(const Control& c) const {
  const double s = view_.scale;
  const double x = view_.offset_x + c.x * s, y = view_.offset_y + c.y * s;
  const double w = c.width * std::fabs(c.scale_x) * s, h = c.height * std::fabs(c.scale_y) * s;
  return c.width > 0 && c.height > 0 && c.scale_x > 0 && c.scale_y > 0 &&
         (x >= area_x_ + area_w_ || y >= area_y_ + area_h_ || x + w <= area_x_ || y + h <= area_y_);
}

void WebRenderer::draw_control(const Control& c, bool focused) {
  if (!c.visible || c.alpha <= 0) return;
  if (off_stage(c)) return;
  const double s = view_.scale;
  double x = view_.offset_x + c.x * s, y = view_.offset_y + c.y * s;
  double w = c.width * std::fabs(c.scale_x) * s, h = c.height * std::fabs(c.scale_y) * s;
  const double radius = c.corner_radius * s * std::min(std::fabs(c.scale_x), std::fabs(c.scale_y));
  const int tint = c.has_tint ? static_cast<int>(c.tint) : -1;
  auto picture = [&]() {
    if (!has_picture(c)) return false;
    std::string key;
    if (c.image_data && !c.image_data->empty())
      key = "#" + std::to_string(picture_id(c));
    else
      key = c.image;
    double px = x, py = y;
    if (c.scale_x < 0) px -= w;
    if (c.scale_y < 0) py -= h;
    jr_canvas_picture(key.c_str(), px, py, w, h, c.alpha, c.scale_x < 0, c.scale_y < 0, tint,
                      radius);
    return true;
  };
  auto text = [&](bool center_v, bool caret) {
    if (c.text.empty() && !caret) return;
    const TextLayout& L = layout(c);
    jr_canvas_lines(L.font.c_str(), L.joined.c_str(), L.widths.data(),
                    static_cast<int>(L.widths.size()), L.block_width, L.ascent, L.skip, x, y, w, h,
                    static_cast<int>(c.text_color), static_cast<int>(c.align), center_v, c.alpha,
                    std::fabs(c.scale_x), std::fabs(c.scale_y), 2 * s * std::fabs(c.scale_y), caret,
                    std::max(1.0, s));
  };
  switch (c.kind) {
    case ControlKind::Picture:
      picture();
      break;
    case ControlKind::Shape:
      if (c.scale_x < 0) x -= w;
      if (c.scale_y < 0) y -= h;
      jr_canvas_shape(x, y, w, h, static_cast<int>(c.fill), c.alpha, radius);
      break;
    case ControlKind::Text:
      text(false, false);
      break;
    case ControlKind::Input:
      text(false, focused);
      break;
    case ControlKind::Button:
      if (!picture()) jr_canvas_shape(x, y, w, h, static_cast<int>(c.fill), c.alpha, radius);
      text(true, false);
      break;
  }
}

void WebRenderer::begin(const Stage& stage) {
  int w = jr_canvas_begin();
  int h = jr_canvas_height();
  dpr_ = jr_canvas_dpr();
  const Viewport before = view_;
  view_ = fit_stage(w, h, stage.width(), stage.height());
  if (view_.scale != before.scale) texts_.clear();  // laid out for one scale
  jr_canvas_set_scale(view_.scale);
  area_x_ = view_.x();
  area_y_ = view_.y();
  area_w_ = std::lround(stage.width() * view_.scale);
  area_h_ = std::lround(stage.height() * view_.scale);
  const bool fonts_ready = jr_canvas_fonts_ready() != 0;
  if (fonts_ready != fonts_were_ready_) {  // measured with a stand-in font until now
    texts_.clear();
    advances_.clear();
    fonts_were_ready_ = fonts_ready;
  }
}

void WebRenderer::prepare(const Stage& stage) {
  begin(stage);
  for (size_t i = 0; i < stage.size(); ++i) {
    const Control& c = stage.at(i);
    if (!c.visible || c.alpha <= 0 || off_stage(c)) continue;
    if (!c.text.empty() && c.kind != ControlKind::Picture && c.kind != ControlKind::Shape)
      layout(c);
    if (!c.image_data && !c.image.empty() &&
        (c.kind == ControlKind::Picture || c.kind == ControlKind::Button))
      jr_canvas_picture_ask(c.image.c_str());
  }
}

void WebRenderer::draw(const Stage& stage, const std::string& focused) {
  ++frame_;
  if (frame_ % 600 == 0) {
    for (auto it = texts_.begin(); it != texts_.end();)  // layouts of removed controls
      it = stage.has(it->first) ? std::next(it) : texts_.erase(it);
    // Pictures whose bytes the app has let go of are not drawn again: let the page drop them.
    for (auto it = data_pictures_.begin(); it != data_pictures_.end();) {
      if (it->second.data.expired()) {
        jr_canvas_picture_drop(it->second.id);
        it = data_pictures_.erase(it);
      } else {
        ++it;
      }
    }
  }
  begin(stage);
  jr_canvas_frame(area_x_, area_y_, area_w_, area_h_, static_cast<int>(stage.background()));
  for (size_t i = 0; i < stage.size(); ++i) {
    const Control& c = stage.at(i);
    if (!c.visible || c.alpha <= 0) continue;  // hidden rows cost one test, not a call
    draw_control(c, !focused.empty() && c.name == focused);
  }
  draw_focus_ring(stage);
  jr_canvas_end();
}

}  // namespace jr::platform::web
