#!/usr/bin/python3
"""Draws the application's own pictures (toolbar, menu and panel icons, the splash
picture and the window icon) into resources/application/images.

Run by hand after changing a drawing (and after make_app_files.sh, whose files the
tree's .qrc also lists); the build only compiles the committed output.
Needs python3-pil, fonts-dejavu-core and fonts-ancient-scripts.

    /usr/bin/python3 resources/scripts/make_app_pictures.py [resources/application]
"""

import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
K = 4  # drawn at K times the size, then reduced for smooth edges

BLUE = (41, 98, 155)
GREEN = (46, 139, 87)
RED = (196, 48, 43)
ORANGE = (230, 126, 34)
GREY = (90, 90, 90)
GOLD = (191, 144, 0)
PURPLE = (120, 70, 150)
TEAL = (22, 130, 140)


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.im = Image.new("RGBA", (w * K, h * K), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.im)

    def p(self, *xy):  # unit coordinates (0..1 of the side) to pixels
        return [v * self.w * K if i % 2 == 0 else v * self.h * K for i, v in enumerate(xy)]

    def line(self, pts, colour, width=0.08):
        flat = [c for pt in pts for c in pt]
        self.d.line(self.p(*flat), fill=colour + (255,), width=max(1, int(width * self.w * K)),
                    joint="curve")

    def rect(self, box, colour, outline=None, radius=0.12, width=0.06):
        self.d.rounded_rectangle(self.p(*box), radius=radius * self.w * K,
                                 fill=None if colour is None else colour + (255,),
                                 outline=None if outline is None else outline + (255,),
                                 width=max(1, int(width * self.w * K)))

    def ellipse(self, box, colour, outline=None, width=0.06):
        self.d.ellipse(self.p(*box), fill=None if colour is None else colour + (255,),
                       outline=None if outline is None else outline + (255,),
                       width=max(1, int(width * self.w * K)))

    def polygon(self, pts, colour):
        flat = [c for pt in pts for c in pt]
        self.d.polygon(self.p(*flat), fill=colour + (255,))

    def text(self, s, colour, size=0.5, centre=(0.5, 0.5)):
        font = ImageFont.truetype(SANS, max(1, int(size * self.h * K)))
        l, t, r, b = self.d.textbbox((0, 0), s, font=font)
        x = centre[0] * self.w * K - (l + r) / 2
        y = centre[1] * self.h * K - (t + b) / 2
        self.d.text((x, y), s, font=font, fill=colour + (255,))

    def save(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self.im.resize((self.w, self.h), Image.LANCZOS).save(path, optimize=True)


# Pictograms on a unit square.
def plus(c, col=GREEN):
    c.line([(0.5, 0.2), (0.5, 0.8)], col, 0.16)
    c.line([(0.2, 0.5), (0.8, 0.5)], col, 0.16)


def cross(c, col=RED):
    c.line([(0.25, 0.25), (0.75, 0.75)], col, 0.14)
    c.line([(0.75, 0.25), (0.25, 0.75)], col, 0.14)


def picture(c, col=BLUE):
    c.rect((0.12, 0.2, 0.88, 0.8), (255, 255, 255), col, 0.06)
    c.polygon([(0.18, 0.74), (0.42, 0.42), (0.6, 0.62), (0.7, 0.5), (0.82, 0.74)], GREEN)
    c.ellipse((0.62, 0.28, 0.74, 0.4), ORANGE)


def arrow(c, col=BLUE, left=False):
    pts = [(0.2, 0.5), (0.75, 0.5)]
    head = [(0.55, 0.28), (0.82, 0.5), (0.55, 0.72)]
    if left:
        pts = [(1 - x, y) for x, y in pts]
        head = [(1 - x, y) for x, y in head]
    c.line(pts, col, 0.14)
    c.polygon(head, col)


def folder(c, col=GOLD):
    c.polygon([(0.1, 0.3), (0.1, 0.22), (0.38, 0.22), (0.45, 0.3)], col)
    c.rect((0.1, 0.3, 0.9, 0.8), col, radius=0.04)


def house(c, col=BLUE):
    c.polygon([(0.15, 0.5), (0.5, 0.18), (0.85, 0.5)], col)
    c.rect((0.25, 0.48, 0.75, 0.85), col, radius=0.02)
    c.rect((0.43, 0.6, 0.57, 0.85), (255, 255, 255), radius=0.02)


def magnifier(c, col=GREY):
    c.ellipse((0.15, 0.15, 0.62, 0.62), None, col, 0.1)
    c.line([(0.56, 0.56), (0.85, 0.85)], col, 0.16)


def person(c, col=BLUE):
    c.ellipse((0.34, 0.12, 0.66, 0.44), col)
    c.d.pieslice(c.p(0.15, 0.5, 0.85, 1.2), 180, 360, fill=col + (255,))


def page(c, col=GREY, fold=True):
    c.polygon([(0.22, 0.1), (0.62, 0.1), (0.8, 0.28), (0.8, 0.9), (0.22, 0.9)], col)
    c.polygon([(0.26, 0.14), (0.6, 0.14), (0.76, 0.3), (0.76, 0.86), (0.26, 0.86)],
              (255, 255, 255))
    for y in (0.42, 0.55, 0.68):
        c.line([(0.33, y), (0.68, y)], col, 0.05)


def pencil(c, col=ORANGE):
    c.line([(0.25, 0.75), (0.75, 0.25)], col, 0.18)
    c.polygon([(0.14, 0.86), (0.2, 0.66), (0.34, 0.8)], GREY)


def eye(c, col=TEAL):
    c.d.chord(c.p(0.08, 0.2, 0.92, 0.95), 200, 340, fill=col + (255,))
    c.d.chord(c.p(0.08, 0.05, 0.92, 0.8), 20, 160, fill=col + (255,))
    c.ellipse((0.36, 0.36, 0.64, 0.64), (255, 255, 255))
    c.ellipse((0.44, 0.44, 0.56, 0.56), (20, 20, 20))


def bucket(c, col=PURPLE):
    c.polygon([(0.2, 0.35), (0.6, 0.2), (0.8, 0.6), (0.4, 0.8)], col)
    c.ellipse((0.7, 0.6, 0.88, 0.85), ORANGE)


def letter(c, s, col=BLUE, size=0.6):
    c.text(s, col, size)


def badge(c, s, col):
    c.rect((0.08, 0.08, 0.92, 0.92), col)
    c.text(s, (255, 255, 255), 0.48 if len(s) < 3 else 0.34)


def ankh(c, col=GOLD):
    c.ellipse((0.34, 0.08, 0.66, 0.42), None, col, 0.09)
    c.line([(0.5, 0.42), (0.5, 0.92)], col, 0.12)
    c.line([(0.22, 0.5), (0.78, 0.5)], col, 0.12)


def disk(c, col=BLUE):
    c.rect((0.14, 0.14, 0.86, 0.86), col, radius=0.06)
    c.rect((0.3, 0.14, 0.7, 0.4), (255, 255, 255), radius=0.02)
    c.rect((0.26, 0.56, 0.74, 0.86), (230, 230, 230), radius=0.02)


def box_archive(c, col=GOLD, sign=None):
    c.rect((0.12, 0.3, 0.88, 0.88), col, radius=0.04)
    c.rect((0.08, 0.18, 0.92, 0.34), col, radius=0.03)
    c.rect((0.4, 0.42, 0.6, 0.5), (255, 255, 255), radius=0.02)
    if sign == "+":
        plus(c, GREEN)
    elif sign == "-":
        c.line([(0.3, 0.66), (0.7, 0.66)], RED, 0.14)


def gear(c, col=GREY):
    for i in range(8):
        a = i * math.pi / 4
        c.line([(0.5 + 0.22 * math.cos(a), 0.5 + 0.22 * math.sin(a)),
                (0.5 + 0.4 * math.cos(a), 0.5 + 0.4 * math.sin(a))], col, 0.14)
    c.ellipse((0.22, 0.22, 0.78, 0.78), col)
    c.ellipse((0.4, 0.4, 0.6, 0.6), (255, 255, 255))


def refresh(c, col=GREEN):
    c.d.arc(c.p(0.18, 0.18, 0.82, 0.82), 30, 320, fill=col + (255,), width=int(0.12 * c.w * K))
    c.polygon([(0.72, 0.12), (0.9, 0.42), (0.6, 0.4)], col)


def clip(c, col=GREY):
    c.d.rounded_rectangle(c.p(0.35, 0.1, 0.65, 0.9), radius=0.15 * c.w * K,
                          outline=col + (255,), width=int(0.08 * c.w * K))
    c.line([(0.5, 0.3), (0.5, 0.7)], col, 0.08)


def bubble(c, s, col):
    c.rect((0.08, 0.12, 0.92, 0.72), col)
    c.polygon([(0.25, 0.7), (0.45, 0.7), (0.22, 0.9)], col)
    c.text(s, (255, 255, 255), 0.36, (0.5, 0.42))


def lines(c, col=GREY):
    for y in (0.3, 0.5, 0.7):
        c.line([(0.18, y), (0.82, y)], col, 0.1)


def selection(c, col=BLUE):
    for x in (0.15, 0.35, 0.55, 0.75):
        c.line([(x, 0.15), (x + 0.1, 0.15)], col, 0.06)
        c.line([(x, 0.85), (x + 0.1, 0.85)], col, 0.06)
    for y in (0.15, 0.35, 0.55, 0.75):
        c.line([(0.15, y), (0.15, y + 0.1)], col, 0.06)
        c.line([(0.85, y), (0.85, y + 0.1)], col, 0.06)


ICONS = {
    "add": lambda c: plus(c),
    "add_image": lambda c: (picture(c), plus(c)),
    "advertise": lambda c: badge(c, "AD", ORANGE),
    "application_pdf": lambda c: badge(c, "PDF", RED),
    "arrow_right1": lambda c: arrow(c),
    "attach": lambda c: clip(c),
    "bing_translate": lambda c: bubble(c, "B", TEAL),
    "change_font": lambda c: letter(c, "Aa"),
    "clear": lambda c: cross(c, GREY),
    "clearHover": lambda c: cross(c, RED),
    "create_text": lambda c: (page(c), letter(c, "T", BLUE, 0.4)),
    "edit": lambda c: pencil(c),
    "editdelete": lambda c: cross(c),
    "eyera": lambda c: eye(c),
    "fill_color": lambda c: bucket(c),
    "folder": lambda c: folder(c),
    "folder_home": lambda c: (folder(c), house(c, (255, 255, 255))),
    "format_font_size_more": lambda c: (letter(c, "A", BLUE, 0.7), plus(c, GREEN)),
    "glyph_add": lambda c: (ankh(c), plus(c)),
    "glyph_button": lambda c: ankh(c),
    "glyph_image": lambda c: (picture(c, GOLD), ankh(c, BLUE)),
    "glyphsnew": lambda c: (ankh(c), letter(c, "*", RED, 0.5)),
    # Named for right-to-left text: "next" there points left, "previous" right.
    "go_next_rtl": lambda c: arrow(c, GREEN, left=True),
    "go_previous_rtl": lambda c: arrow(c, GREEN),
    "google-translate": lambda c: bubble(c, "G", BLUE),
    "hmtl5_export": lambda c: (badge(c, "5", ORANGE), arrow(c, (255, 255, 255))),
    "html5": lambda c: badge(c, "5", ORANGE),
    "image": lambda c: picture(c),
    "irregular10": lambda c: c.polygon([(0.15, 0.3), (0.5, 0.1), (0.85, 0.35), (0.7, 0.85),
                                        (0.3, 0.75)], PURPLE),
    "kwordquiz": lambda c: badge(c, "?", TEAL),
    "listline": lambda c: lines(c),
    "nosymbol": lambda c: (c.rect((0.1, 0.1, 0.9, 0.9), None, GREY, 0.04), letter(c, "?", GREY)),
    "ocr_button": lambda c: badge(c, "OCR", BLUE),
    "ocr_download": lambda c: (badge(c, "OCR", BLUE), arrow(c, GREEN)),
    "online_display": lambda c: (c.ellipse((0.12, 0.12, 0.88, 0.88), None, TEAL, 0.08),
                                 c.line([(0.12, 0.5), (0.88, 0.5)], TEAL, 0.06),
                                 c.ellipse((0.35, 0.12, 0.65, 0.88), None, TEAL, 0.06)),
    "project_new": lambda c: (folder(c), plus(c, (255, 255, 255))),
    "right113": lambda c: arrow(c, GREY),
    "search": lambda c: magnifier(c),
    "selection7": lambda c: selection(c),
    "seo11": lambda c: (magnifier(c, BLUE), letter(c, "S", GREEN, 0.3)),
    "show_menu": lambda c: lines(c, BLUE),
    "straight15": lambda c: c.rect((0.15, 0.25, 0.85, 0.75), None, BLUE, 0.02, 0.08),
    "system_software_update": lambda c: refresh(c),
    "tab": lambda c: (c.rect((0.1, 0.3, 0.9, 0.85), None, GREY, 0.04),
                      c.rect((0.1, 0.15, 0.45, 0.32), GREY, radius=0.03)),
    "tran_button": lambda c: bubble(c, "T", GREEN),
    "tran_edit": lambda c: (bubble(c, "T", GREEN), pencil(c)),
    "trans_hiero": lambda c: (ankh(c, GOLD), arrow(c, GREEN)),
    "user": lambda c: person(c),
    "user_offline": lambda c: person(c, GREY),
    "wizzard": lambda c: (c.line([(0.2, 0.8), (0.7, 0.3)], PURPLE, 0.12),
                          letter(c, "*", GOLD, 0.6)),
}

MENU = {
    "account_settings": lambda c: gear(c, BLUE),
    "archive_insert": lambda c: box_archive(c, sign="+"),
    "archive_remove": lambda c: box_archive(c, sign="-"),
    "autotranslatemenu": lambda c: bubble(c, "A", PURPLE),
    "bingmenu": lambda c: bubble(c, "B", TEAL),
    "draw_text": lambda c: letter(c, "T", BLUE, 0.8),
    "erasemenu": lambda c: c.rect((0.15, 0.35, 0.85, 0.7), (240, 160, 170), GREY, 0.08),
    "fileclose": lambda c: (page(c), cross(c)),
    "filenew": lambda c: (page(c), plus(c)),
    "fileopen": lambda c: folder(c),
    "filesave": lambda c: disk(c),
    "glyphmenu": lambda c: ankh(c),
    "googlemenu": lambda c: bubble(c, "G", BLUE),
    "hieromenu": lambda c: ankh(c, BLUE),
    "html": lambda c: badge(c, "<>", ORANGE),
    "image": lambda c: picture(c),
    "locatemenu": lambda c: (selection(c), magnifier(c, BLUE)),
    "pdfmenu": lambda c: badge(c, "PDF", RED),
    "publishmenu": lambda c: (c.ellipse((0.12, 0.12, 0.88, 0.88), None, TEAL, 0.08),
                              arrow(c, GREEN)),
    "recognizemenu": lambda c: badge(c, "OCR", GREEN),
    "system_software_update": lambda c: refresh(c),
    "translatemenu": lambda c: bubble(c, "T", GREEN),
}


def line_edit_background(path, focus):
    c = Canvas(64, 28)
    c.d.rounded_rectangle([0, 0, 64 * K - 1, 28 * K - 1], radius=5 * K,
                          fill=(236, 236, 236, 255),
                          outline=(BLUE if focus else (170, 170, 170)) + (255,), width=K)
    c.save(path)


def splash(path):
    w, h = 480, 300
    c = Canvas(w, h)
    for y in range(h * K):  # a calm vertical gradient
        t = y / (h * K)
        c.d.line([(0, y), (w * K, y)], fill=(int(30 + 40 * t), int(60 + 50 * t),
                                             int(110 + 60 * t), 255))
    font = ImageFont.truetype(SANS, 44 * K)
    c.d.text((40 * K, 90 * K), "Quillora", font=font, fill=(255, 255, 255, 255))
    glyphs = ImageFont.truetype("/usr/share/fonts/truetype/ancient-scripts/Gardiner_hint.ttf",
                                56 * K)
    c.d.text((40 * K, 170 * K), "\U00013000\U0001313F\U00013216\U0001309D",
             font=glyphs, fill=(240, 210, 120, 255))
    c.im.resize((w, h), Image.LANCZOS).convert("RGB").save(path, optimize=True)


def app_icon(path):
    c = Canvas(256, 256)
    c.rect((0.04, 0.04, 0.96, 0.96), BLUE, radius=0.18)
    ankh(c, (240, 210, 120))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    big = c.im.resize((256, 256), Image.LANCZOS)
    big.save(path, format="ICO", sizes=[(256, 256), (48, 48), (32, 32), (16, 16)])


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "application")
    images = os.path.join(out, "images")
    for name, draw in ICONS.items():
        c = Canvas(32, 32)
        draw(c)
        c.save(os.path.join(images, name + ".png"))
    for name, draw in MENU.items():
        c = Canvas(32, 32)
        draw(c)
        c.save(os.path.join(images, "menu", name + ".png"))
    line_edit_background(os.path.join(images, "lineedit-bg.png"), False)
    line_edit_background(os.path.join(images, "lineedit-bg-focus.png"), True)
    splash(os.path.join(images, "splash.png"))
    app_icon(os.path.join(images, "app_icon", "Lower", "256x256_1.ico"))
    print("%d pictures" % (len(ICONS) + len(MENU) + 4))
    write_qrc(out)


def write_qrc(out):
    """Lists every file of the application tree (pictures, fonts, template, certificate)."""
    files = []
    for top in ("images", "scripts", "server"):
        for folder, _, names in os.walk(os.path.join(out, top)):
            files += [os.path.relpath(os.path.join(folder, n), out) for n in names]
    lines = ['<!DOCTYPE RCC><RCC version="1.0">', '<qresource prefix="/">']
    lines += ["    <file>%s</file>" % f for f in sorted(files)]
    lines += ["</qresource>", "</RCC>", ""]
    with open(os.path.join(out, "application.qrc"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
