#!/usr/bin/python3
"""Writes the language resource trees of the built-in packs and their .qrc files.

Run by hand after changing the tables; the build only compiles the committed output.
The script fonts are copied from Debian packages (fonts-lohit-beng-bengali,
fonts-lohit-deva, fonts-lohit-knda, fonts-lohit-taml, fonts-lohit-telu,
fonts-noto-core, fonts-liberation2), needed only to run this script.

    /usr/bin/python3 resources/scripts/make_language_trees.py [resources/languages]

Each language folder holds an empty marker "<code>.traineddata.local" per data file:
the data comes from Debian's tesseract-ocr-<code> packages or is downloaded. Tesseract 5
has no cube engine, so no cube markers are shipped (a marker names a file the user
must have on disk, and cube files can no longer be had).
"""

import os
import shutil
import sys
from xml.sax.saxutils import escape

# (resource root, [(language folder, Tesseract data code, script font or None)])
PACKS = [
    ("tessdata_africa", [("Afrikaans", "afr", None), ("Arabic", "ara", None),
                         ("Hebrew", "heb", None), ("Swahili", "swa", None)]),
    ("tessdata_pacific", [
        ("Malay", "msa", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"),
        ("Tagalog", "tgl", "/usr/share/fonts/truetype/noto/NotoSansTagalog-Regular.ttf")]),
    ("tessdata_asia", [
        ("Azerbaijani", "aze", None), ("Belarusian", "bel", None),
        ("Bengali", "ben", "/usr/share/fonts/truetype/lohit-bengali/Lohit-Bengali.ttf"),
        ("Chinese", "chi_sim", None),
        ("Hindi", "hin", "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf"),
        ("Japanese", "jpn", None),
        ("Kannada", "kan", "/usr/share/fonts/truetype/lohit-kannada/Lohit-Kannada.ttf"),
        ("Korean", "kor", None), ("Russian", "rus", None),
        ("Tamil", "tam", "/usr/share/fonts/truetype/lohit-tamil/Lohit-Tamil.ttf"),
        ("Telugu", "tel", "/usr/share/fonts/truetype/lohit-telugu/Lohit-Telugu.ttf"),
        ("Thai", "tha", None), ("Turkish", "tur", None), ("Ukrainian", "ukr", None),
        ("Vietnamese", "vie", None)]),
    ("tessdata_eu", [
        ("Albanian", "sqi", None), ("Bulgarian", "bul", None), ("Czech", "ces", None),
        ("Danish", "dan", None), ("Dutch", "nld", None), ("English", "eng", None),
        ("Estonian", "est", None), ("Finnish", "fin", None), ("French", "fra", None),
        ("German", "deu", None), ("Greek", "ell", None), ("Hungarian", "hun", None),
        ("Italian", "ita", None), ("Latvian", "lav", None), ("Lithuanian", "lit", None),
        ("Macedonian", "mkd", None), ("Norwegian", "nor", None), ("Polish", "pol", None),
        ("Portuguese", "por", None), ("Romanian", "ron", None), ("Serbian", "srp", None),
        ("Slovakian", "slk", None), ("Spanish", "spa", None), ("Swedish", "swe", None)]),
    ("tessdata_ancient", [("Ancient Greek", "grc", None)]),
]

# The Baybayin font is stored compressed; the others are mapped as they are.
COMPRESSED_FONTS = {"Tagalog"}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "languages")
    count = 0
    for root, languages in PACKS:
        for name, code, font in languages:
            folder = "%s/ocr/%s" % (root, name)
            os.makedirs(os.path.join(out, folder), exist_ok=True)
            files = ["%s/%s.traineddata.local" % (folder, code)]
            open(os.path.join(out, files[0]), "w").close()
            compressed = set()
            if font:
                rel = "%s/%s" % (folder, os.path.basename(font))
                shutil.copyfile(font, os.path.join(out, rel))
                files.append(rel)
                if name in COMPRESSED_FONTS:
                    compressed.add(rel)
            write_qrc(os.path.join(out, "%s.qrc" % name.lower().replace(" ", "_")), files,
                      compressed)
            count += 1
    print("%d language trees" % count)


def write_qrc(path, files, compressed):
    lines = ['<!DOCTYPE RCC><RCC version="1.0">', '<qresource prefix="/">']
    for f in files:
        if f in compressed:
            lines.append('    <file compression-algorithm="zlib" threshold="0">%s</file>' % escape(f))
        else:
            lines.append('    <file compression-algorithm="none">%s</file>' % escape(f))
    lines += ["</qresource>", "</RCC>", ""]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
