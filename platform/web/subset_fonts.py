#!/usr/bin/python3
# The web fonts trimmed to the characters the app can show: every character of the layout and
# of the app's own texts (app/ sources, the editions' words), plus the Latin letters, digits and
# punctuation of the editions' languages that jokes' titles and tellers' names are written in.
# A character outside them still shows, in the browser's own font. The names beyond the
# basic ones and the optional typographic features are dropped.
#   subset_fonts.py OUT_DIR SOURCE_ROOT FONT...
import glob
import os
import sys

from fontTools import subset

RANGES = [(0x20, 0x7E), (0xA0, 0x17F), (0x218, 0x21B), (0x2010, 0x2027), (0x2030, 0x203A), (0x20AC, 0x20AC),
          (0x2122, 0x2122), (0x2190, 0x2193), (0x25B2, 0x25BC), (0x2605, 0x2606), (0x266A, 0x266B)]


def used_characters(root):
    chars = set()
    for lo, hi in RANGES:
        chars.update(chr(c) for c in range(lo, hi + 1))
    files = [os.path.join(root, "assets", "layout.json"), os.path.join(root, "assets", "config.json")]
    files += glob.glob(os.path.join(root, "app", "**", "*.cpp"), recursive=True)
    files += glob.glob(os.path.join(root, "app", "**", "*.h"), recursive=True)
    for f in files:
        with open(f, encoding="utf-8", errors="ignore") as fh:
            chars.update(c for c in fh.read() if ord(c) >= 0x20)
    return "".join(sorted(chars))


def main():
    out, root, fonts = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(out, exist_ok=True)
    text = used_characters(root)
    for font in fonts:
        target = os.path.join(out, os.path.basename(font))
        options = subset.Options()
        # fontTools' default features: those a browser applies to plain text (kerning, ligatures,
        # marks, local forms), none of the optional sets.
        options.notdef_outline = True
        # The hinting programs stay (a third of the bytes): without them WebKit measures the
        # letters wider and a text that fits on the desktop wraps in its box.
        s = subset.Subsetter(options)
        f = subset.load_font(font, options)
        s.populate(text=text)
        s.subset(f)
        subset.save_font(f, target, options)
        print(f"{os.path.basename(font)}: {os.path.getsize(font) // 1024} KB -> {os.path.getsize(target) // 1024} KB")


if __name__ == "__main__":
    main()
