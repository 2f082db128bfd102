"""The Gardiner sign list as shipped with the hieroglyph pack.

Shared by the picture generator and the recogniser training: both must agree on
which signs exist and under which code, because the recogniser's output is looked
up among the pictures' symbols.
"""

import re
import unicodedata

# (category folder, code letters, number of pictures), in sign-list order.
CATEGORIES = [
    ("Man and his occupations", "A", 65),
    ("Women and her occupations", "B", 9),
    ("Anthropomorphic Dieties", "C", 24),
    ("Parts of the human body", "D", 67),
    ("Mammals", "E", 37),
    ("Parts of Mammals", "F", 55),
    ("Hieratic signs, Gardiner, JEA 15", "Ff", 9),
    ("Birds", "G", 58),
    ("Parts of Birds", "H", 9),
    ("Amphibious animals, reptiles ...", "I", 18),
    ("Fishes and parts of fishes", "K", 8),
    ("Invertebrata and lesser animals", "L", 7),
    ("Trees and plants", "M", 47),
    ("Sky, earth, water", "N", 46),
    ("Buildings, parts of buildings ...", "O", 55),
    ("Ships and parts of ships", "P", 12),
    ("Domestic and funerary furniture", "Q", 7),
    ("Temple furniture and sacred emblems", "R", 27),
    ("Crown, Dress, Staves ...", "S", 47),
    ("Warfare, hunting, butchery", "T", 38),
    ("Agriculture, crafts and professions", "U", 41),
    ("Ropes, Fibres, baskets, bags ...", "V", 42),
    ("Vessels of stone earthenware", "W", 28),
    ("Loaves and cakes", "X", 8),
    ("Writings, games, music", "Y", 9),
    ("Strokes", "Z", 15),
    ("Unclassified (J)", "Aa", 32),
]

# Hieratic signs have no code point; they are drawn, not rendered.
HIERATIC = "Ff"

# Variant signs that the list always carries (widely cited in sign lists); the other
# variants fill what the plain signs leave, in code point order.
PREFERRED_VARIANTS = ["G26A", "N35A"]

_NAME = re.compile(r"EGYPTIAN HIEROGLYPH ([A-Z]+)(\d+)([A-Z]*)$")


def code_from_name(name):
    """"EGYPTIAN HIEROGLYPH A001" -> "A1", "... AA001" -> "Aa1", "... G026A" -> "G26A"."""
    m = _NAME.match(name)
    if not m:
        return None
    letters = m.group(1)
    if len(letters) > 1:
        letters = letters[0] + letters[1:].lower()
    return letters + str(int(m.group(2))) + m.group(3)


def unicode_signs():
    """{letters: [(code, code point), ...]} in code point order."""
    signs = {}
    for cp in range(0x13000, 0x13430):
        try:
            name = unicodedata.name(chr(cp))
        except ValueError:
            continue
        code = code_from_name(name)
        if code is None:
            continue
        letters = re.match(r"[A-Za-z]+?(?=\d)", code).group(0)
        signs.setdefault(letters, []).append((code, cp))
    return signs


def sign_list():
    """[(category, letters, code, code point or None)] for every shipped sign.

    Each category takes its plain signs first ("A1", "A2", ...), then variants
    ("G26A"), as many as the category ships, listed in code point order.
    """
    signs = unicode_signs()
    result = []
    for category, letters, count in CATEGORIES:
        if letters == HIERATIC:
            result += [(category, letters, "%s%d" % (letters, i + 1), None) for i in range(count)]
            continue
        available = signs.get(letters, [])
        if len(available) < count:
            raise SystemExit("only %d signs for %s" % (len(available), letters))
        plain = [s for s in available if s[0][-1].isdigit()]
        variants = [s for s in available if not s[0][-1].isdigit()]
        variants.sort(key=lambda s: (s[0] not in PREFERRED_VARIANTS, s[1]))
        chosen = (plain + variants)[:count]
        chosen.sort(key=lambda s: s[1])
        result += [(category, letters, code, cp) for code, cp in chosen]
    return result


if __name__ == "__main__":
    for category, letters, code, cp in sign_list():
        print("%s\t%s\t%s" % (code, "%05X" % cp if cp else "-", category))
