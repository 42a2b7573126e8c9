# Small helpers for drawing the app's pictures as plain SVG that nanosvg can read.
# Only paths, rects, circles, ellipses and linear gradients; words become glyph outlines.
import os

from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

FONT_DIR = "/usr/share/fonts/opentype/comic-neue"
_fonts = {}


def _font(bold=True):
    key = "Bold" if bold else "Regular"
    if key not in _fonts:
        f = TTFont(os.path.join(FONT_DIR, "ComicNeue-%s.otf" % key))
        _fonts[key] = (f, f.getGlyphSet(), f.getBestCmap(), f["head"].unitsPerEm)
    return _fonts[key]


def fmt(v):
    s = ("%.1f" % v).rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


def text_width(s, size, bold=True):
    _, gs, cmap, upm = _font(bold)
    return sum(gs[cmap[ord(ch)]].width for ch in s) * size / upm


def text_path(s, x, y, size, fill="#FFFFFF", anchor="start", bold=True, extra=""):
    """Word drawn as one path; (x, y) is the baseline start (or middle / end by anchor)."""
    _, gs, cmap, upm = _font(bold)
    k = size / upm
    w = text_width(s, size, bold)
    if anchor == "middle":
        x -= w / 2
    elif anchor == "end":
        x -= w
    pen = SVGPathPen(gs, ntos=fmt)
    adv = 0.0
    for ch in s:
        g = gs[cmap[ord(ch)]]
        g.draw(TransformPen(pen, (k, 0, 0, -k, x + adv * k, y)))
        adv += g.width
    return '<path d="%s" fill="%s"%s/>' % (pen.getCommands(), fill, extra)


def svg(w, h, body, defs=""):
    d = "<defs>%s</defs>" % defs if defs else ""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">%s%s</svg>\n'
            % (fmt(w), fmt(h), fmt(w), fmt(h), d, body))


def lin(gid, c1, c2, x1=0, y1=0, x2=0, y2=1, stops=None):
    st = stops or [(0, c1), (1, c2)]
    s = "".join('<stop offset="%s" stop-color="%s"/>' % (fmt(o), c) for o, c in st)
    # percentages: nanosvg reads bare numbers here as pixels, not as fractions of the shape
    return ('<linearGradient id="%s" x1="%s%%" y1="%s%%" x2="%s%%" y2="%s%%">%s</linearGradient>'
            % (gid, fmt(x1 * 100), fmt(y1 * 100), fmt(x2 * 100), fmt(y2 * 100), s))


def rect(x, y, w, h, fill, r=0, extra=""):
    rr = ' rx="%s" ry="%s"' % (fmt(r), fmt(r)) if r else ""
    return '<rect x="%s" y="%s" width="%s" height="%s"%s fill="%s"%s/>' % (
        fmt(x), fmt(y), fmt(w), fmt(h), rr, fill, extra)


def circle(cx, cy, r, fill, extra=""):
    return '<circle cx="%s" cy="%s" r="%s" fill="%s"%s/>' % (fmt(cx), fmt(cy), fmt(r), fill, extra)


def path(d, fill="none", stroke=None, sw=None, extra=""):
    s = ""
    if stroke:
        s = ' stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round"' % (stroke, fmt(sw or 1))
    return '<path d="%s" fill="%s"%s%s/>' % (d, fill, s, extra)


def write(folder, name, content):
    with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
        f.write(content)
