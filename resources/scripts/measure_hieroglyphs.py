#!/usr/bin/python3
"""Measures how well hie.traineddata reads clean rendered hieroglyph lines.

    /usr/bin/python3 resources/scripts/measure_hieroglyphs.py [hie.traineddata] [font]

Renders every sign of the list (in a shuffled order unlike the training pages) with
text2image, recognises the page with the legacy engine and compares the recognised
codes with the drawn ones, sign by sign.
"""

import difflib
import os
import random
import shutil
import subprocess
import sys
import tempfile

import gardiner_signs

FONTS_DIR = "/usr/share/fonts/truetype/ancient-scripts"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    data = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "..", "hieroglyph", "tessdata_ancient", "ocr", "HieroGlyph", "hie.traineddata"))
    font = sys.argv[2] if len(sys.argv) > 2 else "Gardiner"
    size = sys.argv[3] if len(sys.argv) > 3 else "28"
    signs = [(code, cp) for _, _, code, cp in gardiner_signs.sign_list() if cp is not None]
    random.Random(4242).shuffle(signs)
    work = tempfile.mkdtemp(prefix="hie-measure-")
    try:
        os.makedirs(os.path.join(work, "tessdata"))
        shutil.copyfile(data, os.path.join(work, "tessdata", "hie.traineddata"))
        lines = [signs[i:i + 12] for i in range(0, len(signs), 12)]
        with open(os.path.join(work, "page.txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(" ".join(chr(cp) for _, cp in line) for line in lines) + "\n")
        subprocess.run(["text2image", "--text", "page.txt", "--outputbase", "page",
                        "--font", font, "--fonts_dir", FONTS_DIR, "--ptsize", size,
                        "--resolution", "300", "--char_spacing", "0.3", "--leading", "24",
                        "--xsize", "3600", "--ysize", "4800", "--margin", "100"],
                       cwd=work, check=True, capture_output=True)
        subprocess.run(["tesseract", "page.tif", "out", "--tessdata-dir", "tessdata", "-l", "hie",
                        "--oem", "0", "--psm", "6", "-c", "tessedit_create_boxfile=1"],
                       cwd=work, check=True, capture_output=True)
        got = [l.split(" ")[0] for l in open(os.path.join(work, "out.box"), encoding="utf-8")
               if l.strip()]
        want = [code for code, _ in signs]
        matcher = difflib.SequenceMatcher(None, want, got, autojunk=False)
        right = sum(b.size for b in matcher.get_matching_blocks())
        print("%s %spt: %d of %d signs right (%.1f%%), %d read" % (
            font, size, right, len(want), 100.0 * right / len(want), len(got)))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
