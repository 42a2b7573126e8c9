#!/usr/bin/python3
# Draws every picture of the app into assets/pictures/ as small nanosvg-friendly SVG files.
# Run: /usr/bin/python3 tools/draw/pictures.py   (needs python3-fonttools and fonts-comic-neue for the brand words)
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svg_kit import circle, fmt, lin, path, rect, svg, text_path, text_width, write  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "pictures")

NAVY, NAVY2, NAVY_D = "#1D3557", "#2D5286", "#14263F"
BLUE, BLUE_D = "#0088B6", "#005F80"
ORANGE, ORANGE_D = "#FF8C2B", "#C9650F"
RED, RED_D = "#E5484D", "#A92F34"
GREEN, GREEN_D = "#2FA36B", "#1D7148"
FB, FB_D = "#3B66C4", "#284A92"
YELLOW = "#FFD23F"
LIGHT, LIGHT2 = "#EAF0F6", "#DDE6F0"
LINE = "#D2DCE7"
INK = "#1D3557"

# Edition colours: main, darker, and the product name drawn on the edition's art.
EDITIONS = {
    "ro": ("#F29F05", "#B86E00", "Pivolt", None),
    "ro_kz": ("#13A89E", "#0B7069", "Pivolt", "KZ"),
    "en": ("#2E86DE", "#1B5AA0", "Grentu", None),
    "fr": ("#7B4FD6", "#512E9E", "Moskaro", None),
    "it": ("#1FA06A", "#11704A", "Tefluna", None),
    "pt_br": ("#169B47", "#0D6A30", "Drabix", "BR"),
    "pt_pt": ("#C8283C", "#8C1626", "Drabix", "PT"),
    "sp": ("#E8553D", "#A93522", "Olvento", None),
}

# ---------------------------------------------------------------- icons (24 x 24 grid)


def g(body, x, y, s=1.0):
    return '<g transform="translate(%s %s) scale(%s)">%s</g>' % (fmt(x), fmt(y), fmt(s), body)


def ic_thumb(c):
    return (rect(2, 10, 4.2, 11, c, 1.2) +
            path("M8 10.2 L11.6 3.4 C12.4 1.9 14.9 2.4 14.7 4.3 L14.2 9 H19.8 C21.3 9 22.3 10.4 21.9 11.8 "
                 "L19.9 19 C19.6 20.2 18.5 21 17.3 21 H8 Z", c))


def ic_flag(c):
    return path("M5.5 21.5 V3.5", stroke=c, sw=2.2) + path("M5.5 4 H18 L15.2 8.3 L18 12.6 H5.5 Z", c)


def ic_share(c):
    return (path("M17.5 5.5 L6.5 12 L17.5 18.5", stroke=c, sw=2) +
            circle(18, 5.2, 3, c) + circle(6, 12, 3, c) + circle(18, 18.8, 3, c))


def ic_ear(c, sw=2.2):
    return (path("M7.5 9.5 C7.5 5.4 10.5 2.8 14 2.8 C17.6 2.8 20.3 5.6 20.3 9.2 C20.3 11.9 18.8 13 17.4 14.3 "
                 "C16.2 15.4 15.9 16.5 15.8 17.9 C15.6 20 14.1 21.3 12.2 21.3 C10.4 21.3 9.2 20.2 8.8 18.7",
                 stroke=c, sw=sw) +
            path("M11.4 9.4 C11.4 7.8 12.6 6.6 14 6.6 C15.5 6.6 16.6 7.8 16.6 9.2 C16.6 10.6 15.5 11.2 14.6 11.9",
                 stroke=c, sw=sw * 0.85))


def ic_star(c):
    return path("M12 2.2 L14.9 8.3 L21.6 9.1 L16.6 13.7 L18 20.4 L12 17 L6 20.4 L7.4 13.7 L2.4 9.1 L9.1 8.3 Z", c)


def ic_goto(c):
    return (path("M4 5.5 L10.5 12 L4 18.5", stroke=c, sw=2.4) + path("M11 5.5 L17.5 12 L11 18.5", stroke=c, sw=2.4) +
            path("M20.5 5 V19", stroke=c, sw=2.4))


def ic_f(c):
    return path("M13.6 22 V13.1 H16.6 L17.1 9.8 H13.6 V7.9 C13.6 6.9 13.9 6.3 15.3 6.3 H17.2 V3.4 "
                "C16.8 3.3 15.8 3.2 14.6 3.2 C12 3.2 10.4 4.8 10.4 7.6 V9.8 H7.4 V13.1 H10.4 V22 Z", c)


def ic_plane(c):
    return (path("M2.5 11.2 L21.5 3 L17.6 21 L11.8 15.6 L18.5 7.2 L9.6 14 L2.5 11.2 Z", c) +
            path("M9.6 14 L10.4 20.3 L12.8 16.6", c))


def ic_magnifier(c):
    return circle(10, 10, 6.2, "none", ' stroke="%s" stroke-width="2.4"' % c) + path("M14.6 14.6 L20.5 20.5", stroke=c, sw=2.8)


def ic_chevron(c, direction, sw=3):
    d = {"left": "M15 5 L8 12 L15 19", "right": "M9 5 L16 12 L9 19",
         "down": "M5 9 L12 16 L19 9", "up": "M5 15 L12 8 L19 15"}[direction]
    return path(d, stroke=c, sw=sw)


def ic_person(c):
    return circle(12, 8.6, 4.6, c) + path("M3.2 22 C3.6 16.4 7.4 14 12 14 C16.6 14 20.4 16.4 20.8 22 Z", c)


def ic_note(k, c):
    if k == 1:  # eighth note
        return (path("M13.5 4 V16.5", stroke=c, sw=2) + path("M13.5 4 C15.5 6.5 19 7.3 18.2 11.5", stroke=c, sw=2) +
                '<ellipse cx="10.6" cy="17" rx="3.6" ry="2.8" fill="%s" transform="rotate(-20 10.6 17)"/>' % c)
    if k == 2:  # two beamed notes
        return (path("M8.5 6.8 V17 M18 4.4 V14.6", stroke=c, sw=2) + path("M8.5 6.8 L18 4.4 L18 7.2 L8.5 9.6 Z", c) +
                '<ellipse cx="6" cy="17.4" rx="3.3" ry="2.6" fill="%s" transform="rotate(-20 6 17.4)"/>' % c +
                '<ellipse cx="15.5" cy="15" rx="3.3" ry="2.6" fill="%s" transform="rotate(-20 15.5 15)"/>' % c)
    if k == 3:  # quarter note with a dot
        return (path("M14 3.6 V16.6", stroke=c, sw=2) + circle(19.2, 17.2, 1.6, c) +
                '<ellipse cx="11.1" cy="17.2" rx="3.6" ry="2.8" fill="%s" transform="rotate(-20 11.1 17.2)"/>' % c)
    # sixteenth note
    return (path("M12.5 3.6 V16.6", stroke=c, sw=2) + path("M12.5 3.6 C14.8 5.6 17.6 6.2 17.4 9.4", stroke=c, sw=2) +
            path("M12.5 7.8 C14.8 9.8 17.6 10.4 17.4 13.6", stroke=c, sw=2) +
            '<ellipse cx="9.6" cy="17.1" rx="3.6" ry="2.8" fill="%s" transform="rotate(-20 9.6 17.1)"/>' % c)


def logo_body(head="#FFC83D", ink=NAVY, wave=ORANGE):
    """The app's mark on a 40 x 40 grid: a laughing microphone on the air."""
    return (path("M7.4 11 C5 14.2 5 19.8 7.4 23", stroke=wave, sw=2.2) +
            path("M3.4 8 C-0.2 12.8 -0.2 21.2 3.4 26", stroke=wave, sw=2.2, extra=' stroke-opacity="0.6"') +
            path("M32.6 11 C35 14.2 35 19.8 32.6 23", stroke=wave, sw=2.2) +
            path("M36.6 8 C40.2 12.8 40.2 21.2 36.6 26", stroke=wave, sw=2.2, extra=' stroke-opacity="0.6"') +
            path("M11 19 C11 26.5 15 30 20 30 C25 30 29 26.5 29 19", stroke=ink, sw=2.3) +
            path("M20 30 V35.2", stroke=ink, sw=2.3) + path("M14 36.4 H26", stroke=ink, sw=2.8) +
            circle(20, 16, 9.6, head, ' stroke="%s" stroke-width="1.7"' % ink) +
            path("M15.2 13.8 Q16.8 11.7 18.4 13.8", stroke=ink, sw=1.5) +
            path("M21.6 13.8 Q23.2 11.7 24.8 13.8", stroke=ink, sw=1.5) +
            path("M14.6 16.9 Q20 25 25.4 16.9 Z", ink) +
            path("M17.4 20.3 Q20 23.2 22.6 20.3 Q20 19.2 17.4 20.3 Z", "#FF6B6B"))


# ---------------------------------------------------------------- building blocks


def pill(w, h, fill, stroke=None, sw=1.2, r=None):
    r = h / 2 if r is None else r
    extra = ' stroke="%s" stroke-width="%s"' % (stroke, fmt(sw)) if stroke else ""
    inset = sw / 2 if stroke else 0
    return rect(inset, inset, w - 2 * inset, h - 2 * inset, fill, r - inset, extra)


def round_button(size, c1, c2, icon, icon_scale, gid="b"):
    s = size
    defs = lin(gid, c1, c2)
    body = circle(s / 2, s / 2, s / 2 - 1, "url(#%s)" % gid) + circle(s / 2, s / 2, s / 2 - 1, "none",
                                                                      ' stroke="#000000" stroke-opacity="0.12" stroke-width="1"')
    body += g(icon, s / 2 - 12 * icon_scale, s / 2 - 12 * icon_scale, icon_scale)
    return svg(s, s, body, defs)


def bubble(x, y, w, h, fill, tail_left=True, opacity=1.0):
    r = h / 2
    op = ' fill-opacity="%s"' % fmt(opacity) if opacity < 1 else ""
    tx = x + w * 0.25 if tail_left else x + w * 0.75
    tail = "M%s %s L%s %s L%s %s Z" % (fmt(tx - 5), fmt(y + h - 2), fmt(tx - (8 if tail_left else -8)), fmt(y + h + 7),
                                       fmt(tx + 5), fmt(y + h - 2))
    return rect(x, y, w, h, fill, r, op) + path(tail, fill, extra=op)


def laugh_dots(x, y, fill):
    return circle(x, y, 2.2, fill) + circle(x + 7, y, 2.2, fill) + circle(x + 14, y, 2.2, fill)


# ---------------------------------------------------------------- screens


def background_app():
    defs = lin("bg", LIGHT, LIGHT2) + lin("top", "#22406A", NAVY)
    body = rect(0, 0, 320, 480, "url(#bg)") + rect(0, 0, 320, 35, "url(#top)")
    body += rect(10, 138, 300, 276, "#FFFFFF", 16, ' stroke="%s" stroke-width="1"' % LINE)
    body += rect(22, 332, 276, 1, "#EEF2F6")
    return svg(320, 480, body, defs)


def header():
    # A radio dial: faint tick marks that read as a tuning scale where the bar crosses the home picture.
    defs = lin("h", "#274A78", NAVY)
    body = rect(0, 0, 320, 35, "url(#h)") + rect(0, 33, 320, 2, ORANGE, 0, ' fill-opacity="0.85"')
    for i in range(41):
        x = 4 + i * 7.8
        tall = i % 5 == 0
        body += rect(x, 33 - (9 if tall else 5), 1.2, 9 if tall else 5, "#FFFFFF", 0, ' fill-opacity="%s"' % ("0.22" if tall else "0.12"))
    return svg(320, 35, body, defs)


def search_box():
    body = pill(214, 26, "#FFFFFF") + g(ic_magnifier("#8A9BB0"), 190, 5, 0.68)
    return svg(214, 26, body)


def menu_button():
    body = rect(8, 1, 30, 26, NAVY2, 7) + "".join(path("M15 %s H31" % fmt(y), stroke="#FFFFFF", sw=2.4) for y in (8.5, 14, 19.5))
    return svg(40, 28, body)


def arrow(direction, pressed):
    fill = "#C6D6E8" if pressed else "#FFFFFF"
    ink = NAVY_D if pressed else NAVY
    body = circle(17, 17, 15.5, fill, ' stroke="%s" stroke-width="1.2"' % ("#9FB4CB" if pressed else LINE))
    body += g(ic_chevron(ink, direction, 3.2), 5, 5, 1.0)
    return svg(34, 34, body)


def avatar():
    body = circle(26, 26, 25, "#D6E0EA") + g(ic_person("#8FA3B8"), 8, 7, 1.5)
    return svg(52, 52, body)


def play_button(kind, pressed):
    c1, c2 = ("#E0761C", "#A9530A") if pressed else ("#FFA04A", "#F07A12")
    if kind == "play":
        icon = path("M8.5 4.8 L20 12 L8.5 19.2 Z", "#FFFFFF")
    else:
        icon = rect(6.5, 5, 4, 14, "#FFFFFF", 1.2) + rect(13.5, 5, 4, 14, "#FFFFFF", 1.2)
    return round_button(60, c1, c2, icon, 1.6, "p")


def knob():
    return svg(8, 8, circle(4, 4, 3.6, BLUE, ' stroke="#FFFFFF" stroke-width="0.8"'))


def thumb(up, pressed):
    main, dark = (GREEN, GREEN_D) if up else (RED, RED_D)
    light = "#E3F5EB" if up else "#FCE7E8"
    fill = dark if pressed else light
    ink = "#FFFFFF" if pressed else main
    icon = ic_thumb(ink)
    if not up:
        icon = '<g transform="rotate(180 12 12)">%s</g>' % icon
    body = circle(22, 22, 21, fill, ' stroke="%s" stroke-width="1.2"' % main) + g(icon, 10, 10.5, 1.0)
    return svg(44, 44, body)


def action_pill(w, h, fill, stroke, icon, ink):
    # The icon keeps to the pill's first 20 px, so that a label centred from x 22 never meets it.
    body = pill(w, h, fill, stroke)
    body += g(icon(ink), 5, (h - 14.4) / 2, 0.6)
    return svg(w, h, body)


def filter_toggle(icon, on):
    fill, ink, stroke = (BLUE, "#FFFFFF", BLUE_D) if on else ("#FFFFFF", NAVY, LINE)
    body = rect(0.6, 0.6, 38.8, 32.8, fill, 10, ' stroke="%s" stroke-width="1.2"' % stroke)
    body += g(icon(ink), 9, 6, 0.92)
    return svg(40, 34, body)


def fb_button(w, h, fill, ring):
    # A small badge at the left end: the button's label (three blanks first) starts past it.
    r = h / 2 - 8
    body = pill(w, h, fill) + circle(h / 2 - 2, h / 2, r, ring)
    s = 0.6  # the "f" (its middle at 12.3, 12.6) fills the badge as it did the larger one
    body += g(ic_f(fill), h / 2 - 2 - 12.3 * s, h / 2 - 12.6 * s, s)
    return svg(w, h, body)


def footer_off():
    defs = lin("f", "#274A78", NAVY)
    body = rect(0, 0, 320, 20, "url(#f)") + rect(0, 0, 320, 1, "#3F679C")
    for x in (14, 306):
        body += g(ic_chevron("#FFFFFF", "up", 3), x - 6, 3, 0.5)
    return svg(320, 20, body, defs)


def home_picture(code):
    c1, c2, name, badge = EDITIONS[code]
    defs = lin("t", c1, c2, 0, 0, 1, 1) + lin("b", "#FFFFFF", "#EDF2F7")
    body = rect(0, 0, 320, 445, "url(#b)") + rect(0, 0, 320, 90, "url(#t)")
    # soft sound rings behind the product name
    body += circle(36, 70, 52, "#FFFFFF", ' fill-opacity="0.08"') + circle(300, 4, 40, "#FFFFFF", ' fill-opacity="0.08"')
    body += g(logo_body(wave="#FFFFFF"), 10, 8, 0.95)
    body += text_path(name, 52, 38, 27, "#FFFFFF")
    if badge:
        bx = 52 + text_width(name, 27) + 6
        body += rect(bx, 18, 26, 17, "#FFFFFF", 8.5, ' fill-opacity="0.9"') + text_path(badge, bx + 13, 31, 12, c2, "middle")
    # laughing bubbles on the right, clear of the radio button and of the arrow
    body += bubble(210, 8, 52, 22, "#FFFFFF", True, 0.92) + laugh_dots(229, 19, c2)
    body += bubble(236, 34, 34, 16, "#FFFFFF", False, 0.55)
    return svg(320, 445, body, defs)


def logo():
    return svg(40, 40, logo_body())


def users_bar():
    return svg(6, 230, rect(0, 0, 6, 230, "#DCE3EB", 3))


def users_drag(pressed):
    w = 70 if pressed else 63
    x = w - 11
    fill = BLUE_D if pressed else BLUE
    body = rect(x, 6, 10, 38, fill, 5) + "".join(rect(x + 3, y, 4, 1.4, "#FFFFFF", 0.7, ' fill-opacity="0.8"') for y in (20, 24, 28))
    return svg(w, 50, body)


def separator():
    return svg(236, 2, rect(0, 0, 236, 2, "#E3E9EF", 1))


def author_arrow():
    # drawn low in its box: the last row's score line ends just above it
    return svg(40, 14, path("M12 6.5 L20 12 L28 6.5", stroke="#8EA2B8", sw=2.6))


def listen_one():
    defs = lin("l", "#FFA04A", "#F07A12")
    return svg(104, 22, pill(104, 22, "url(#l)", "#FFFFFF", 1.4), defs)


def radio_button(stop):
    w = 44 if stop else 40
    cx = w / 2
    defs = lin("r", "#FF5A5F", "#C9252B")
    body = circle(cx, 20, 18.5, "url(#r)", ' stroke="#FFFFFF" stroke-width="2"')
    if stop:
        body += rect(cx - 6, 14, 12, 12, "#FFFFFF", 2)
    else:
        body += path("M%s 12.5 L%s 20 L%s 27.5 Z" % (fmt(cx - 4.5), fmt(cx + 7.5), fmt(cx - 4.5)), "#FFFFFF")
    return svg(w, 40, body, defs)


def small_round(fill, icon):
    body = circle(13, 14, 12, fill) + g(icon("#FFFFFF"), 6, 7, 0.58)
    return svg(26, 28, body)


def white():
    return svg(10, 10, rect(0, 0, 10, 10, "#FFFFFF"))


def footer_panel():
    # The record panel, 320 x 315, opened at y 165: every row is drawn where its controls land.
    def ly(y):
        return y - 165
    defs = lin("pb", "#274A78", NAVY)
    body = path("M0 18 Q0 0 18 0 H302 Q320 0 320 18 V315 H0 Z", "#FFFFFF")
    body += rect(0, 0, 320, 2, BLUE, 0, ' fill-opacity="0.0"')
    body += rect(140, 7, 40, 4, "#CBD5E0", 2)
    body += rect(0, 18, 320, 1, "#FFFFFF")
    for y in (296, 332, 376, 415):
        body += rect(16, ly(y), 288, 1, "#E8EDF3")
    # voice slider track, x 157..292 (the knob's centre over x 145..280)
    body += rect(157, ly(310), 135, 4, "#D3DCE6", 2) + circle(157, ly(312), 3, BLUE) + circle(292, ly(312), 3, "#D3DCE6")
    # title field
    body += rect(86.6, ly(379.6), 221.8, 31, "#F8FAFC", 8, ' stroke="#C9D5E2" stroke-width="1.2"')
    # bottom band where the prompt of the closed panel stays readable
    body += rect(0, ly(456), 320, 24, "url(#pb)")
    return svg(320, 315, body, defs)


def record_button(pressed, live=False):
    if live:
        c1, c2 = ("#0A7AA3", "#004F6B") if pressed else ("#21A7D8", "#0088B6")
    else:
        c1, c2 = ("#C8373C", "#8E1F23") if pressed else ("#FF6166", "#E0383E")
    defs = lin("r", c1, c2)
    body = circle(32, 32, 30.5, "url(#r)") + circle(32, 32, 25.5, "none", ' stroke="#FFFFFF" stroke-opacity="0.75" stroke-width="2"')
    return svg(64, 64, body, defs)


def level_bar():
    defs = lin("v", None, None, 0, 0, 1, 0, [(0, "#2FA36B"), (0.6, "#FFD23F"), (1, "#E5484D")])
    return svg(40, 8, rect(0, 0, 40, 8, "url(#v)", 4), defs)


def movedown():
    body = rect(0, 0, 32, 28, "#EEF2F6", 10) + g(ic_chevron(NAVY, "down", 3), 6, 3, 0.85)
    return svg(32, 28, body)


def slider_knob(pressed):
    if pressed:
        body = circle(12, 12, 11, BLUE, ' stroke="%s" stroke-width="2"' % BLUE_D) + circle(12, 12, 4, "#FFFFFF")
    else:
        body = circle(12, 12, 10.5, "#FFFFFF", ' stroke="%s" stroke-width="3"' % BLUE) + circle(12, 12, 3.5, BLUE)
    return svg(24, 24, body)


def nota_place():
    return svg(32, 32, circle(16, 16, 15, "#EEF2F7", ' stroke="#D0DAE5" stroke-width="1.2"'))


def nota(k):
    return svg(32, 32, g(ic_note(k, NAVY), 4, 4, 1.0))


def nota_click():
    return svg(32, 32, circle(16, 16, 15.5, ORANGE, ' stroke="%s" stroke-width="1.2"' % ORANGE_D))


def send_button(pressed):
    c1, c2 = (GREEN_D, "#145536") if pressed else ("#3BBE7E", GREEN)
    defs = lin("s", c1, c2)
    body = pill(131, 34, "url(#s)") + g(ic_plane("#FFFFFF"), 10, 8, 0.75)
    return svg(131, 34, body, defs)


def menu_bg():
    defs = lin("m", "#22406A", NAVY_D)
    body = path("M0 0 H320 V342 Q320 360 302 360 H18 Q0 360 0 342 Z", "url(#m)")
    body += rect(0, 359, 320, 1, "#000000", 0, ' fill-opacity="0.2"')
    # between the entry groups; every placement of the menu moves its groups in steps of 70,
    # so these stay between groups wherever the menu opens
    for y in (71, 152, 212):
        body += rect(14, y, 292, 1, "#FFFFFF", 0, ' fill-opacity="0.12"')
    return svg(320, 360, body, defs)


def menu_toggle(icon, on):
    if on:
        body = pill(70, 30, YELLOW) + g(icon(NAVY), 24, 4, 0.92)
    else:
        body = pill(70, 30, "#2A4A75", "#6F89AA", 1.2) + g(icon("#CCCCCC"), 24, 4, 0.92)
    return svg(70, 30, body)


def splash(code):
    c1, c2, name, badge = EDITIONS[code]
    defs = lin("s", c1, c2)
    body = rect(0, 0, 320, 480, "url(#s)")
    body += circle(40, 60, 90, "#FFFFFF", ' fill-opacity="0.06"') + circle(300, 420, 120, "#FFFFFF", ' fill-opacity="0.06"')
    body += circle(160, 190, 84, "#FFFFFF", ' fill-opacity="0.14"') + circle(160, 190, 64, "#FFFFFF", ' fill-opacity="0.18"')
    body += g(logo_body(wave="#FFFFFF"), 160 - 70, 190 - 72, 3.5)
    body += bubble(222, 92, 56, 24, "#FFFFFF", True, 0.95) + laugh_dots(243, 104, c2)
    body += bubble(48, 250, 40, 18, "#FFFFFF", False, 0.6)
    body += text_path(name, 160, 336, 54, "#FFFFFF", "middle")
    if badge:
        body += rect(136, 350, 48, 24, "#FFFFFF", 12) + text_path(badge, 160, 368, 17, c2, "middle")
    for i in range(3):
        body += circle(146 + i * 14, 424, 4, "#FFFFFF", ' fill-opacity="%s"' % ("0.95", "0.65", "0.35")[i])
    return svg(320, 480, body, defs)


def white_cover():
    defs = lin("w", "#22406A", NAVY)
    body = rect(0, 0, 320, 480, "#F4F7FA") + rect(0, 0, 320, 86, "url(#w)")
    body += circle(160, 43, 34, "#FFFFFF", ' fill-opacity="0.12"') + g(logo_body(wave=YELLOW), 160 - 28, 15, 1.4)
    body += bubble(210, 22, 50, 22, "#FFFFFF", True, 0.9) + laugh_dots(228, 33, NAVY)
    body += bubble(62, 30, 36, 16, "#FFFFFF", False, 0.45)
    return svg(320, 480, body, defs)


LANGUAGES = [  # control suffix, badge letters, name in its own language, edition colour key
    ("english", "EN", "English", "en"),
    ("spanish", "ES", "Español", "sp"),
    ("french", "FR", "Français", "fr"),
    ("italian", "IT", "Italiano", "it"),
    ("portuguese_br", "BR", "Português (Brasil)", "pt_br"),
    ("portuguese_pt", "PT", "Português (Portugal)", "pt_pt"),
    ("romanian", "RO", "Română", "ro"),
]


def language_button(letters, name, colour_key):
    c = EDITIONS[colour_key][0]
    body = rect(0.6, 0.6, 278.8, 46.8, "#FFFFFF", 12, ' stroke="%s" stroke-width="1.2"' % LINE)
    body += circle(27, 24, 17, c) + text_path(letters, 27, 29.5, 14, "#FFFFFF", "middle")
    body += text_path(name, 56, 23, 18, INK)
    body += g(ic_chevron("#A9B8C9", "right", 3), 252, 12, 1.0)
    return svg(280, 48, body)


def main():
    os.makedirs(OUT, exist_ok=True)
    pics = {
        "background_app.svg": background_app(),
        "header.svg": header(),
        "search_box.svg": search_box(),
        "menu_button.svg": menu_button(),
        "arrow_left.svg": arrow("left", False), "arrow_left_click.svg": arrow("left", True),
        "arrow_right.svg": arrow("right", False), "arrow_right_click.svg": arrow("right", True),
        "avatar_anonym.svg": avatar(),
        "play.svg": play_button("play", False), "play_click.svg": play_button("play", True),
        "pause.svg": play_button("pause", False), "pause_click.svg": play_button("pause", True),
        "seek_knob.svg": knob(),
        "vote_plus.svg": thumb(True, False), "vote_plus_click.svg": thumb(True, True),
        "vote_minus.svg": thumb(False, False), "vote_minus_click.svg": thumb(False, True),
        "report_inactive.svg": action_pill(88, 30, "#FFFFFF", "#C2CBD5", ic_flag, "#A3AFBC"),
        "report_armed.svg": action_pill(88, 30, "#FFF1E6", "#FF6701", ic_flag, "#FF6701"),
        "like.svg": action_pill(88, 30, FB, None, ic_thumb, "#FFFFFF"),
        "share.svg": action_pill(88, 30, GREEN, None, ic_share, "#FFFFFF"),
        "filter_ear.svg": filter_toggle(ic_ear, False), "filter_ear_on.svg": filter_toggle(ic_ear, True),
        "filter_best.svg": filter_toggle(ic_star, False), "filter_best_on.svg": filter_toggle(ic_star, True),
        "goto.svg": action_pill(126, 30, "#FFFFFF", LINE, ic_goto, NAVY),
        "fb_login.svg": fb_button(150, 34, FB, "#FFFFFF"),
        "fb_logout.svg": fb_button(150, 34, "#7D8DA3", "#FFFFFF"),
        "footer_off.svg": footer_off(),
        "logo.svg": logo(),
        "users_bar.svg": users_bar(),
        "users_drag.svg": users_drag(False), "users_drag_click.svg": users_drag(True),
        "author_separator.svg": separator(),
        "author_arrow.svg": author_arrow(),
        "listen_one.svg": listen_one(),
        "radio_play.svg": radio_button(False), "radio_stop.svg": radio_button(True),
        "like_radio.svg": small_round(FB, ic_thumb), "share_radio.svg": small_round(GREEN, ic_share),
        "white.svg": white(),
        "footer.svg": footer_panel(),
        "record.svg": record_button(False), "record_click.svg": record_button(True),
        "play_live.svg": record_button(False, True), "play_live_click.svg": record_button(True, True),
        "level_bar.svg": level_bar(),
        "movedown.svg": movedown(),
        "slider_knob.svg": slider_knob(False), "slider_knob_click.svg": slider_knob(True),
        "nota_place.svg": nota_place(), "nota_click.svg": nota_click(),
        "send.svg": send_button(False), "send_click.svg": send_button(True),
        "menu_background.svg": menu_bg(),
        "menu_ear.svg": menu_toggle(ic_ear, False), "menu_ear_on.svg": menu_toggle(ic_ear, True),
        "menu_best.svg": menu_toggle(ic_star, False), "menu_best_on.svg": menu_toggle(ic_star, True),
        "menu_like.svg": action_pill(90, 30, FB, None, ic_thumb, "#FFFFFF"),
        "white_cover.svg": white_cover(),
    }
    for k in range(1, 5):
        pics["nota_%d.svg" % k] = nota(k)
    for code in EDITIONS:
        pics["splash_%s.svg" % code] = splash(code)
        pics["home_%s.svg" % code] = home_picture(code)
    for suffix, letters, name, colour in LANGUAGES:
        pics["language_%s.svg" % suffix] = language_button(letters, name, colour)
    for name, content in pics.items():
        write(OUT, name, content)
    print("wrote %d pictures to %s" % (len(pics), os.path.normpath(OUT)))


if __name__ == "__main__":
    main()
