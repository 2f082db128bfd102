#!/usr/bin/python3
"""Draws the Gardiner sign pictures of the hieroglyph pack and writes its .qrc.

Run by hand after changing the sign list; the build only compiles the committed
output. Needs python3-pil and fonts-ancient-scripts.

    /usr/bin/python3 resources/scripts/make_gardiner_pictures.py [resources/hieroglyph]
"""

import os
import sys
from xml.sax.saxutils import escape

from PIL import Image, ImageDraw, ImageFont

import gardiner_signs

FONT = "/usr/share/fonts/truetype/ancient-scripts/Gardiner_hint.ttf"
LABEL_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
SIZE = 64          # picture side in pixels
MARGIN = 3         # free border around the sign
OVERSAMPLE = 4     # drawn large, then reduced, for smooth edges


def fit(ink, size, margin):
    """Scales a coverage mask to fit the picture, centred, as black ink on transparency."""
    box = ink.getbbox()
    if box is None:
        raise SystemExit("empty sign")
    ink = ink.crop(box)
    room = size - 2 * margin
    scale = min(room / ink.width, room / ink.height)
    w, h = max(1, round(ink.width * scale)), max(1, round(ink.height * scale))
    ink = ink.resize((w, h), Image.LANCZOS)
    alpha = Image.new("L", (size, size), 0)
    alpha.paste(ink, ((size - w) // 2, (size - h) // 2))
    picture = Image.new("LA", (size, size), (0, 0))
    picture.putalpha(alpha)
    return picture


def render_sign(font, cp):
    big = SIZE * OVERSAMPLE
    ink = Image.new("L", (big * 2, big * 2), 0)
    ImageDraw.Draw(ink).text((big // 2, big // 2), chr(cp), font=font, fill=255)
    return fit(ink, SIZE, MARGIN)


# Hieratic signs have no code point and no font: each gets a brush-like figure
# (strokes as a scribe's reed leaves them) inside a dashed frame, with its code,
# so the user sees at once that it stands in for a hieratic form.
HIERATIC_STROKES = [
    [[(20, 12), (24, 30), (22, 50)], [(34, 14), (44, 22)]],
    [[(14, 40), (30, 20), (48, 40)], [(30, 22), (30, 50)]],
    [[(16, 16), (46, 16)], [(30, 16), (26, 50)], [(18, 50), (42, 50)]],
    [[(18, 48), (28, 14), (36, 48)], [(22, 34), (34, 34)], [(44, 16), (44, 50)]],
    [[(14, 30), (26, 18), (38, 30), (50, 18)], [(20, 44), (44, 44)]],
    [[(32, 12), (18, 30), (32, 48), (46, 30), (32, 12)]],
    [[(16, 20), (46, 20)], [(16, 32), (46, 32)], [(24, 44), (38, 44)]],
    [[(20, 14), (20, 50)], [(20, 24), (42, 18)], [(20, 38), (44, 46)]],
    [[(16, 48), (30, 30), (24, 16)], [(30, 30), (48, 44)], [(38, 14), (46, 22)]],
]


def draw_hieratic(index, code):
    big = SIZE * OVERSAMPLE
    ink = Image.new("L", (big, big), 0)
    draw = ImageDraw.Draw(ink)
    s = OVERSAMPLE
    for x in range(2 * s, big - 2 * s, 6 * s):  # dashed frame
        draw.line([(x, 2 * s), (x + 3 * s, 2 * s)], fill=140, width=s)
        draw.line([(x, big - 3 * s), (x + 3 * s, big - 3 * s)], fill=140, width=s)
    for y in range(2 * s, big - 2 * s, 6 * s):
        draw.line([(2 * s, y), (2 * s, y + 3 * s)], fill=140, width=s)
        draw.line([(big - 3 * s, y), (big - 3 * s, y + 3 * s)], fill=140, width=s)
    for stroke in HIERATIC_STROKES[index % len(HIERATIC_STROKES)]:
        points = [(x * s * 0.85 + 4 * s, y * s * 0.8) for x, y in stroke]
        draw.line(points, fill=255, width=4 * s, joint="curve")
        for x, y in points:
            draw.ellipse([x - 2 * s, y - 2 * s, x + 2 * s, y + 2 * s], fill=255)
    label = ImageFont.truetype(LABEL_FONT, 10 * s)
    w = draw.textlength(code, font=label)
    draw.text(((big - w) / 2, big - 15 * s), code, font=label, fill=200)
    ink = ink.resize((SIZE, SIZE), Image.LANCZOS)
    picture = Image.new("LA", (SIZE, SIZE), (0, 0))
    picture.putalpha(ink)
    return picture


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "hieroglyph")
    font = ImageFont.truetype(FONT, SIZE * OVERSAMPLE)
    files = []
    hieratic = 0
    for category, letters, code, cp in gardiner_signs.sign_list():
        rel = "Gardiner/%s/symbols/%s.png" % (category, code)
        path = os.path.join(out, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if cp is None:
            picture = draw_hieratic(hieratic, code)
            hieratic += 1
        else:
            picture = render_sign(font, cp)
        picture.save(path, optimize=True)
        files.append(rel)
    write_qrc(os.path.join(out, "hieroglyph.qrc"), files)
    print("%d pictures" % len(files))


def write_qrc(path, pictures):
    # The recogniser data and the pictures are mapped straight from the resource,
    # so they must stay uncompressed.
    lines = ['<!DOCTYPE RCC><RCC version="1.0">', '<qresource prefix="/">',
             '    <file compression-algorithm="none">tessdata_ancient/ocr/HieroGlyph/hie.traineddata</file>']
    lines += ['    <file compression-algorithm="none">%s</file>' % escape(p) for p in pictures]
    lines += ["</qresource>", "</RCC>", ""]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
