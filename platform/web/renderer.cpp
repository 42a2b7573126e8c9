// The stage on a Canvas 2D (see renderer.h). The C++ side walks the controls and works out
// where each lands in canvas pixels, exactly as the desktop renderer does; the page's side
// (Module.jrCanvas) keeps the pictures the browser decoded and lays out the text.
#include "platform/web/renderer.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

namespace jr::platform::web {
namespace {

// Sizes the canvas to its CSS box x devicePixelRatio; returns the pixel width, then height via
// jr_canvas_height(). Fills it black (the bars) and the stage area with bg, clipped to it.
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
    if (document.fonts) {
      document.fonts.ready.then(function() {
        c.fontsReady = true;
        c.layouts.clear();
        c.dirty = true;
      });
    }
    window.addEventListener(
        "resize", function() { c.dirty = true; });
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

EM_JS(int, jr_canvas_height, (), { return Module.jrCanvas.el.height; });
EM_JS(double, jr_canvas_dpr, (), { return Module.jrCanvas.dpr; });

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
});

EM_JS(void, jr_canvas_end, (), { Module.jrCanvas.ctx.restore(); });

// A picture by key: an asset path (fetched relative to the page) or "#id" for bytes handed
// over with jr_canvas_picture_bytes. Returns 0 while it is not decoded yet.
EM_JS(int, jr_canvas_picture,
      (const char* key_ptr, double x, double y, double w, double h, double alpha, int flip_x,
       int flip_y, int tint, double radius),
      {
        var c = Module.jrCanvas;
        var key = UTF8ToString(key_ptr);
        var p = c.pics.get(key);
        if (!p) {
          p = {img : new Image(), ok : false};
          p.img.onload = function() {
            p.ok = true;
            c.dirty = true;
          };
          p.img.onerror = function() {
            console.warn("jokeradio: cannot draw the picture " + key);
          };
          p.img.src = key;
          c.pics.set(key, p);
        }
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
  };
  p.img.src = url;
  c.pics.set(key, p);
});

EM_JS(void, jr_canvas_picture_drop, (int id), {
  var c = Module.jrCanvas;
  var key = "#" + id;
  var p = c.pics.get(key);
  if (p && p.url) URL.revokeObjectURL(p.url);
  c.pics.delete(key);
});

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

// Text as the desktop lays it out: lines broken at "\n" and, with a wrap width, greedily at
// spaces (a word longer than the width keeps its own line); the block as wide as its widest
// line, its lines aligned inside it, the block aligned in the box; top of the box plus the
// gutter, or centred vertically (buttons). A caret after the last line when caret is set.
EM_JS(void, jr_canvas_text,
      (const char* text_ptr, double bx, double by, double bw, double bh, int color, int display,
       int bold, double px, int align, double wrap_px, int center_v, double alpha, double sx,
       double sy, double gutter, int caret, double caret_w),
      {
        var c = Module.jrCanvas;
        var ctx = c.ctx;
        var text = UTF8ToString(text_ptr);
        var font = (bold && !display ? "bold " : "") + px + "px " +
                   (display ? "'JR Display', 'JR Sans', sans-serif" : "'JR Sans', sans-serif");
        var key = font + "|" + wrap_px + "|" + text;
        var L = c.layouts.get(key);
        if (!L) {
          ctx.font = font;
          var m = ctx.measureText("Mg");
          var ascent = m.fontBoundingBoxAscent || px * 0.93;
          var descent = m.fontBoundingBoxDescent || px * 0.24;
          var lines = [];
          var paragraphs = text.split("\n");
          for (var i = 0; i < paragraphs.length; ++i) {
            var para = paragraphs[i];
            if (wrap_px <= 0) {
              lines.push(para);
              continue;
            }
            var words = para.split(" ");
            var line = "";
            for (var j = 0; j < words.length; ++j) {
              var trial = line.length ? line + " " + words[j] : words[j];
              if (line.length && ctx.measureText(trial).width > wrap_px) {
                lines.push(line);
                line = words[j];
              } else {
                line = trial;
              }
            }
            lines.push(line);
          }
          var widths = lines.map(function(l) { return ctx.measureText(l).width; });
          L = {
            lines : lines,
            widths : widths,
            width : Math.max.apply(null, widths.concat([0])),
            ascent : ascent,
            skip : Math.ceil(ascent + descent)
          };
          if (c.layouts.size > 2000) c.layouts.clear();
          c.layouts.set(key, L);
        }
        var W = L.width * sx, H = L.lines.length * L.skip * sy;
        var x = bx;
        if (bw > 0) {
          if (align == 1)
            x = bx + (bw - W) / 2;
          else if (align == 2)
            x = bx + bw - W;
        }
        var y = center_v && bh > 0 ? by + (bh - H) / 2 : by + gutter;
        ctx.save();
        ctx.font = font;
        ctx.globalAlpha = Math.max(0, Math.min(1, alpha));
        ctx.fillStyle = "#" + (color | 0x1000000).toString(16).slice(1);
        ctx.textBaseline = "alphabetic";
        ctx.translate(x, y);
        ctx.scale(sx, sy);
        for (var k = 0; k < L.lines.length; ++k) {
          var lx = align == 1   ? (L.width - L.widths[k]) / 2
                   : align == 2 ? L.width - L.widths[k]
                                : 0;
          ctx.fillText(L.lines[k], lx, k * L.skip + L.ascent);
        }
        ctx.restore();
        if (caret) {
          var last = L.lines.length ? L.widths[L.widths.length - 1] : 0;
          if (!text.length) last = 0;
          var cx = bx + last + 1;
          if (align == 1)
            cx = bx + (bw + last) / 2 + 1;
          else if (align == 2)
            cx = bx + bw - 1;
          var cy = by + gutter + (L.lines.length ? L.lines.length - 1 : 0) * L.skip;
          ctx.globalAlpha = Math.max(0, Math.min(1, alpha));
          ctx.fillStyle = "#" + (color | 0x1000000).toString(16).slice(1);
          ctx.fillRect(cx, cy, caret_w, L.skip);
          ctx.globalAlpha = 1;
        }
      });

EM_JS(void, jr_canvas_set_scale, (double s), { Module.jrCanvas.scale = s; });

bool has_picture(const Control& c) {
  return c.image_data ? !c.image_data->empty() : !c.image.empty();
}

}  // namespace

bool WebRenderer::needs_redraw() {
  return jr_canvas_take_dirty() != 0;
}

int WebRenderer::picture_id(const Control& c) {
  const void* owner = c.image_data.get();
  auto it = data_pictures_.find(owner);
  if (it != data_pictures_.end() && it->second.data.lock() == c.image_data) return it->second.id;
  if (it != data_pictures_.end()) jr_canvas_picture_drop(it->second.id);  // address reused
  DataPicture d{c.image_data, next_picture_++};
  jr_canvas_picture_bytes(d.id, c.image_data->data(), static_cast<int>(c.image_data->size()));
  data_pictures_[owner] = d;
  return d.id;
}

void WebRenderer::draw_control(const Control& c, bool focused) {
  if (!c.visible || c.alpha <= 0) return;
  const double s = view_.scale;
  double x = view_.offset_x + c.x * s, y = view_.offset_y + c.y * s;
  double w = c.width * std::fabs(c.scale_x) * s, h = c.height * std::fabs(c.scale_y) * s;
  // Controls parked off the stage (closed panels, views slid away) cost nothing.
  if (c.width > 0 && c.height > 0 && c.scale_x > 0 && c.scale_y > 0 &&
      (x >= area_x_ + area_w_ || y >= area_y_ + area_h_ || x + w <= area_x_ || y + h <= area_y_))
    return;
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
    const double sx = std::fabs(c.scale_x), sy = std::fabs(c.scale_y);
    const double px = std::lround(c.font_size * s);
    const double wrap = c.wrap && c.width > 0 ? std::lround(c.width * s) : 0;
    jr_canvas_text(c.text.c_str(), x, y, w, h, static_cast<int>(c.text_color), c.font == "display",
                   c.bold, px, static_cast<int>(c.align), wrap, center_v, c.alpha, sx, sy,
                   2 * s * sy, caret, std::max(1.0, s));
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

void WebRenderer::draw(const Stage& stage, const std::string& focused) {
  ++frame_;
  if (frame_ % 600 == 0) {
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
  int w = jr_canvas_begin();
  int h = jr_canvas_height();
  dpr_ = jr_canvas_dpr();
  view_ = fit_stage(w, h, stage.width(), stage.height());
  jr_canvas_set_scale(view_.scale);
  area_x_ = view_.x();
  area_y_ = view_.y();
  area_w_ = std::lround(stage.width() * view_.scale);
  area_h_ = std::lround(stage.height() * view_.scale);
  jr_canvas_frame(area_x_, area_y_, area_w_, area_h_, static_cast<int>(stage.background()));
  for (size_t i = 0; i < stage.size(); ++i) {
    const Control& c = stage.at(i);
    draw_control(c, !focused.empty() && c.name == focused);
  }
  jr_canvas_end();
}

}  // namespace jr::platform::web
