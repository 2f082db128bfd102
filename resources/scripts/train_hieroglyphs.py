#!/usr/bin/python3
"""Trains the hieroglyph recogniser data hie.traineddata with Tesseract's legacy tools.

Run by hand after changing the sign list; the build only ships the committed file.
Needs tesseract-ocr (text2image and the training tools) and fonts-ancient-scripts.

    /usr/bin/python3 resources/scripts/train_hieroglyphs.py [output.traineddata]

The recogniser's unichars are the Gardiner codes ("A1", "G26A"), not the Unicode
characters: the OCR plug-in takes a glyph's symbol id from the recognised text, and
the hieroglyph language knows its symbols by code. Pages are rendered from the
Unicode characters and their box files rewritten to the codes before training.
"""

import os
import random
import shutil
import subprocess
import sys
import tempfile

import gardiner_signs

FONTS_DIR = "/usr/share/fonts/truetype/ancient-scripts"
# (Pango name, name in the font properties, style flags italic bold fixed serif fraktur)
FONTS = [("Gardiner", "Gardiner", "0 0 0 1 0"),
         ("Aegyptus", "Aegyptus", "0 0 0 1 0"),
         ("Aegyptus Bold", "AegyptusBold", "0 1 0 1 0")]
SAMPLES = 12         # occurrences of each sign per font and size
SIZES = [24, 36]     # point sizes at 300 dpi
PER_LINE = 14
LANG = "hie"


def run(args, cwd):
    result = subprocess.run(args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True)
    if result.returncode != 0:
        sys.stderr.write(result.stdout)
        raise SystemExit("failed: %s" % " ".join(args))
    return result.stdout


def training_text(signs, seed):
    rng = random.Random(seed)
    chars = [chr(cp) for _, cp in signs] * SAMPLES
    rng.shuffle(chars)
    lines = [" ".join(chars[i:i + PER_LINE]) for i in range(0, len(chars), PER_LINE)]
    return "\n".join(lines) + "\n"


def recode_boxes(path, codes):
    """Replaces each box's character by its Gardiner code; drops anything else."""
    out = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split(" ")
            if len(parts) != 6 or parts[0] not in codes:
                continue
            parts[0] = codes[parts[0]]
            out.append(" ".join(parts))
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    return len(out)


def write_unicharset(path, codes):
    """The unichar set of the codes. The set is written here rather than extracted from
    the box files: the extractor would split "A1" into the characters "A" and "1"."""
    lines = ["NULL 0 Common 0"]
    for i, code in enumerate(codes, start=1):
        # Alphabetic, so that signs join into words as letters do; every code is its own
        # other case and mirror.
        lines.append("%s 1 0,255,0,255,0,0,0,0,0,0 Common %d 0 %d %s" % (code, i, i, code))
    with open(path, "w", encoding="utf-8") as f:
        f.write("%d\n" % len(lines) + "\n".join(lines) + "\n")


def main():
    target = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "hieroglyph", "tessdata_ancient",
        "ocr", "HieroGlyph", LANG + ".traineddata"))
    signs = [(code, cp) for _, _, code, cp in gardiner_signs.sign_list() if cp is not None]
    codes = {chr(cp): code for code, cp in signs}
    work = tempfile.mkdtemp(prefix="hie-train-")
    try:
        bases = []
        seed = 1
        for font, short, _ in FONTS:
            # One font name for all sizes (exp0, exp1, ...): the features are size
            # independent, and a shape per font and size would only swell the data.
            for exposure, size in enumerate(SIZES):
                base = "%s.%s.exp%d" % (LANG, short, exposure)
                with open(os.path.join(work, base + ".txt"), "w", encoding="utf-8") as f:
                    f.write(training_text(signs, seed))
                seed += 1
                run(["text2image", "--text", base + ".txt", "--outputbase", base,
                     "--font", font, "--fonts_dir", FONTS_DIR, "--ptsize", str(size),
                     "--resolution", "300", "--char_spacing", "0.3", "--leading", "24",
                     "--xsize", "3600", "--ysize", "4800", "--margin", "100"], work)
                n = recode_boxes(os.path.join(work, base + ".box"), codes)
                print("%s: %d boxes" % (base, n), flush=True)
                run(["tesseract", base + ".tif", base, "--psm", "6", "box.train"], work)
                bases.append(base)
        trs = [b + ".tr" for b in bases]
        write_unicharset(os.path.join(work, "unicharset"), [code for code, _ in signs])
        with open(os.path.join(work, "font_properties"), "w") as f:
            for _, short, flags in FONTS:
                f.write("%s %s\n" % (short, flags))
        # No shapeclustering: it serves scripts whose characters share parts (Indic), and
        # without it mftraining makes a shape per sign, which is what signs need.
        run(["mftraining", "-F", "font_properties", "-U", "unicharset",
             "-O", LANG + ".unicharset"] + trs, work)
        run(["cntraining"] + trs, work)
        for part in ["inttemp", "pffmtable", "normproto", "shapetable"]:
            os.replace(os.path.join(work, part), os.path.join(work, LANG + "." + part))
        run(["combine_tessdata", LANG + "."], work)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(os.path.join(work, LANG + ".traineddata"), target)
        print("wrote %s (%d bytes)" % (target, os.path.getsize(target)))
    finally:
        if not os.environ.get("KEEP_WORK"):
            shutil.rmtree(work)
        else:
            print("work folder kept:", work)


if __name__ == "__main__":
    main()
