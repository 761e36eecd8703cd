#!/usr/bin/python3
"""Builds the editor's embedded typefaces into resources/fonts/.

The catalogue asks for nine faces by logical name. Each is made here from a
free font of a Debian package (subset to the characters the editor shows, so
the plug-in stays small), except the tablature face, which is drawn here
glyph by glyph. The output is deterministic: run it again and nothing changes.

Needs: python3-fonttools fonts-dejavu-core fonts-dejavu-extra fonts-liberation
fonts-droid-fallback.
"""
import math
import pathlib
import shutil
import sys

from fontTools import subset
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.scaleUpem import scale_upem
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "resources" / "fonts"
DEJAVU = pathlib.Path("/usr/share/fonts/truetype/dejavu")
LIBERATION = pathlib.Path("/usr/share/fonts/truetype/liberation")
DROID = pathlib.Path("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf")

# Latin text: ASCII, Latin-1, Latin Extended-A, general punctuation, arrows, minus, degree.
LATIN = "U+0020-007E,U+00A0-017F,U+2010-2027,U+2030-203A,U+20AC,U+2190-2193,U+2212,U+2122"

LATIN_FACES = [
    ("DINPro-Regular.ttf", DEJAVU / "DejaVuSansCondensed.ttf"),
    ("DINPro-Medium.ttf", DEJAVU / "DejaVuSansCondensed-Bold.ttf"),
    ("DINPro-Bold.ttf", DEJAVU / "DejaVuSans-Bold.ttf"),
    ("Helvetica-Regular.ttf", LIBERATION / "LiberationSans-Regular.ttf"),
    ("Helvetica-Bold.ttf", LIBERATION / "LiberationSans-Bold.ttf"),
    ("HelveticaNeue-MdCn.ttf", LIBERATION / "LiberationSansNarrow-Bold.ttf"),
]

LICENCES = [
    ("LICENSE-DejaVu.txt", "/usr/share/doc/fonts-dejavu-core/copyright"),
    ("LICENSE-Liberation.txt", "/usr/share/doc/fonts-liberation/copyright"),
    ("LICENSE-DroidSansFallback.txt", "/usr/share/doc/fonts-droid-fallback/copyright"),
]


def subset_font(source, target, unicodes=None, text=None, plain=False):
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.recalc_timestamp = False
    options.hinting = False
    options.layout_features = [] if plain else ["kern", "liga"]
    if plain:
        options.drop_tables += ["GSUB", "GPOS", "GDEF", "kern", "FFTM"]
    font = subset.load_font(str(source), options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=subset.parse_unicodes(unicodes) if unicodes else [],
                       text=text or "")
    subsetter.subset(font)
    if "head" in font:
        font["head"].created = font["head"].modified = 0
    font.save(str(target))


def chinese_text():
    """Every character of the Chinese translation that is not plain ASCII."""
    text = (ROOT / "resources" / "Translation_CN.txt").read_text(encoding="utf-8")
    return "".join(sorted(c for c in set(text) if ord(c) > 0x7f))


def add_glyphs(font, donor):
    """Copies every mapped glyph of donor into font (outlines decomposed)."""
    order = list(font.getGlyphOrder())
    glyf, hmtx = font["glyf"], font["hmtx"]
    donor_glyphs = donor.getGlyphSet()
    for code, name in sorted(donor.getBestCmap().items()):
        new = "cjk%05x" % code
        recording = DecomposingRecordingPen(donor_glyphs)
        donor_glyphs[name].draw(recording)
        pen = TTGlyphPen(None)
        recording.replay(pen)
        glyf.glyphs[new] = pen.glyph()
        hmtx.metrics[new] = donor["hmtx"].metrics[name]
        order.append(new)
        for table in font["cmap"].tables:
            if table.isUnicode():
                table.cmap[code] = new
    font.setGlyphOrder(order)
    glyf.glyphOrder = order
    for name in order:
        glyf[name].recalcBounds(glyf)


def build_chinese_face(target):
    """The Chinese face: the translation's characters from Droid Sans Fallback
    (which has no Latin letters) merged with Liberation Sans for the Latin
    text that dialogs mix in, under a family name of its own."""
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        latin, cjk = work / "latin.ttf", work / "cjk.ttf"
        subset_font(LIBERATION / "LiberationSans-Regular.ttf", latin, unicodes=LATIN, plain=True)
        subset_font(DROID, cjk, text=chinese_text(), plain=True)
        font = TTFont(str(cjk))
        scale_upem(font, TTFont(str(latin))["head"].unitsPerEm)
        merged = TTFont(str(latin), recalcTimestamp=False)
        add_glyphs (merged, font)
    names = merged["name"]
    for record in list(names.names):
        if record.nameID in (1, 4, 16):
            names.setName("Korvane Hei", record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 6:
            names.setName("KorvaneHei-Regular", record.nameID, record.platformID, record.platEncID, record.langID)
    merged["head"].created = merged["head"].modified = 0
    merged.save(str(target))


# ---- the tablature face -------------------------------------------------

UPM = 1000


class Outline:
    """Collects closed contours in font units for one glyph."""

    def __init__(self):
        self.pen = TTGlyphPen(None)

    def poly(self, points):
        self.pen.moveTo(points[0])
        for p in points[1:]:
            self.pen.lineTo(p)
        self.pen.closePath()

    def rect(self, x, y, w, h):
        self.poly([(x, y), (x, y + h), (x + w, y + h), (x + w, y)])

    def disc(self, cx, cy, r, clockwise=True):
        pts = [(cx + r * math.cos(a), cy + r * math.sin(a))
               for a in [i * 2 * math.pi / 24 for i in range(24)]]
        if clockwise:
            pts.reverse()
        self.poly([(round(x), round(y)) for x, y in pts])

    def stroke(self, a, b, width):
        """A straight stroke from a to b of the given width."""
        (x0, y0), (x1, y1) = a, b
        length = math.hypot(x1 - x0, y1 - y0) or 1
        nx, ny = -(y1 - y0) / length * width / 2, (x1 - x0) / length * width / 2
        pts = [(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)]
        area = sum(pts[i][0] * pts[(i + 1) % 4][1] - pts[(i + 1) % 4][0] * pts[i][1] for i in range(4))
        if area > 0:
            pts.reverse()
        self.poly([(round(x), round(y)) for x, y in pts])

    def polyline(self, points, width):
        for a, b in zip(points, points[1:]):
            self.stroke(a, b, width)

    def dashed(self, a, b, width, dash=80, gap=50):
        (x0, y0), (x1, y1) = a, b
        length = math.hypot(x1 - x0, y1 - y0)
        t = 0.0
        while t < length:
            e = min(t + dash, length)
            self.stroke((x0 + (x1 - x0) * t / length, y0 + (y1 - y0) * t / length),
                        (x0 + (x1 - x0) * e / length, y0 + (y1 - y0) * e / length), width)
            t = e + gap

    def arrow_head(self, tip, direction):
        x, y = tip
        if direction == "up":
            self.poly([(x - 70, y - 110), (x, y), (x + 70, y - 110)])
        else:
            self.poly([(x - 70, y + 110), (x + 70, y + 110), (x, y)])

    def glyph(self):
        return self.pen.glyph()


def borrowed(source_glyphs, cmap, chars, scale, dx, dy, slant=0.0):
    """Outlines of chars from another font, placed side by side."""
    pen = TTGlyphPen(None)
    x = dx
    for ch in chars:
        name = cmap[ord(ch)]
        rec = DecomposingRecordingPen(source_glyphs)
        source_glyphs[name].draw(rec)
        rec.replay(TransformPen(pen, (scale, 0, slant * scale, scale, x, dy)))
        x += source_glyphs[name].width * scale
    return pen.glyph(), round(x - dx)


def tab_glyphs():
    bold = TTFont(str(DEJAVU / "DejaVuSans-Bold.ttf"))
    oblique = TTFont(str(DEJAVU / "DejaVuSans-BoldOblique.ttf"))
    scale = UPM / bold["head"].unitsPerEm
    glyphs, widths = {}, {}

    def put(ch, outline, width=600):
        glyphs[ch] = outline.glyph() if isinstance(outline, Outline) else outline
        widths[ch] = width

    for d in "0123456789":
        g, w = borrowed(bold.getGlyphSet(), bold.getBestCmap(), d, scale, 0, 0)
        put(d, g, w)

    o = Outline()  # repeat dot, low in the em box
    o.disc(150, 180, 90)
    put("s", o, 300)

    # Rests: quarter, eighth, sixteenth, thirty-second, sixty-fourth.
    o = Outline()
    o.polyline([(260, 760), (380, 620), (270, 480), (390, 340), (300, 260), (340, 120)], 70)
    put("F", o, 600)
    for ch, flags in zip("GHIJ", [1, 2, 3, 4]):
        o = Outline()
        top = 700
        o.stroke((420, top), (300, top - 230 - 130 * flags), 50)
        for k in range(flags):
            y = top - 130 * k
            o.disc(230, y - 40, 55)
            o.stroke((230, y - 80), (420 - 22 * k, y - 30), 40)
        put(ch, o, 600)

    # Bends: up; up and release; up, release, up; pre-bend; pre-bend and release.
    o = Outline()
    o.polyline([(80, 100), (300, 150), (430, 640)], 50)
    o.arrow_head((450, 720), "up")
    put("e", o)
    o = Outline()
    o.polyline([(60, 100), (250, 150), (330, 600)], 50)
    o.arrow_head((340, 680), "up")
    o.polyline([(360, 600), (440, 180)], 50)
    o.arrow_head((450, 100), "down")
    put("f", o)
    o = Outline()
    o.polyline([(40, 100), (170, 600)], 50)
    o.arrow_head((180, 680), "up")
    o.polyline([(200, 600), (290, 180)], 50)
    o.arrow_head((300, 100), "down")
    o.polyline([(320, 180), (420, 600)], 50)
    o.arrow_head((430, 680), "up")
    put("g", o)
    o = Outline()
    o.dashed((250, 80), (250, 600), 50)
    o.arrow_head((250, 690), "up")
    put("h", o)
    o = Outline()
    o.dashed((180, 80), (180, 600), 50)
    o.arrow_head((180, 690), "up")
    o.polyline([(220, 640), (420, 180)], 50)
    o.arrow_head((440, 100), "down")
    put("i", o)

    # Fractions 1/4, 1/2, 3/4, built from the bold digits.
    cmap, gs = bold.getBestCmap(), bold.getGlyphSet()
    for ch, (num, den) in zip(":;<", [("1", "4"), ("1", "2"), ("3", "4")]):
        pen = TTGlyphPen(None)
        for digit, dx, dy in [(num, 40, 380), (den, 360, 0)]:
            rec = DecomposingRecordingPen(gs)
            gs[cmap[ord(digit)]].draw(rec)
            rec.replay(TransformPen(pen, (scale * 0.5, 0, 0, scale * 0.5, dx, dy)))
        frac = Outline()
        frac.pen = pen
        frac.stroke((140, 40), (560, 720), 45)
        put(ch, frac, 700)

    # Tremolo picking: one to three slanted strokes.
    for ch, n in zip("pqr", [1, 2, 3]):
        o = Outline()
        for k in range(n):
            y = 300 + k * 170 - (n - 1) * 85
            o.poly([(100, y), (100, y + 90), (500, y + 230), (500, y + 140)])
        put(ch, o)

    # Tremolo bar shapes.
    w = 50
    o = Outline(); o.polyline([(60, 600), (300, 120), (540, 600)], w); put("t", o)
    o = Outline(); o.polyline([(60, 600), (540, 120)], w); put("u", o)
    o = Outline(); o.dashed((40, 150), (330, 150), w); o.polyline([(340, 150), (540, 620)], w); put("v", o)
    o = Outline(); o.polyline([(60, 120), (300, 600), (540, 120)], w); put("w", o)
    o = Outline(); o.polyline([(60, 120), (540, 600)], w); put("x", o)
    o = Outline(); o.dashed((40, 600), (330, 600), w); o.polyline([(340, 600), (540, 130)], w); put("y", o)

    # Vibrato wave segments: short and shallow, taller and steeper.
    def wave(amplitude, base):
        o = Outline()
        pts = [(x, base + amplitude * math.sin(x / 500 * 2 * math.pi)) for x in range(0, 501, 25)]
        o.polyline([(round(x), round(y)) for x, y in pts], 55)
        return o
    put("m", wave(90, 350), 500)
    put("n", wave(200, 350), 500)

    g, width = borrowed(oblique.getGlyphSet(), oblique.getBestCmap(), "tr", scale * 0.9, 20, 0)
    put("o", g, width + 40)
    return glyphs, widths


def build_tab_font(target):
    glyphs, widths = tab_glyphs()
    order = [".notdef", "space"] + ["g%04x" % ord(c) for c in sorted(glyphs)]
    fb = FontBuilder(UPM, isTTF=True)
    fb.setupGlyphOrder(order)
    cmap = {ord(c): "g%04x" % ord(c) for c in glyphs}
    cmap[0x20] = "space"
    fb.setupCharacterMap(cmap)
    notdef = Outline()
    notdef.rect(50, 0, 400, 700)
    table = {".notdef": notdef.glyph(), "space": TTGlyphPen(None).glyph()}
    metrics = {".notdef": (500, 50), "space": (300, 0)}
    for c, g in glyphs.items():
        name = "g%04x" % ord(c)
        table[name] = g
        g.recalcBounds(None) if hasattr(g, "recalcBounds") and False else None
        metrics[name] = (widths[c], 0)
    fb.setupGlyf(table)
    glyf = fb.font["glyf"]
    for name in order:
        glyf[name].recalcBounds(glyf)
        metrics[name] = (metrics[name][0], getattr(glyf[name], "xMin", 0))
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "KorvaneTab", "styleName": "Regular",
                       "uniqueFontIdentifier": "KorvaneTab-Regular", "fullName": "KorvaneTab",
                       "psName": "KorvaneTab-Regular", "version": "Version 1.000",
                       "copyright": "Korvane. Digits and the trill letters from DejaVu Sans Bold (Bitstream Vera licence)."})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=900, usWinDescent=200)
    fb.setupPost()
    fb.font["head"].created = fb.font["head"].modified = 0
    fb.save(str(target))


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, source in LATIN_FACES:
        subset_font(source, OUT / name, unicodes=LATIN)
    build_chinese_face(OUT / "FZHei-B01T.ttf")
    build_tab_font(OUT / "KorvaneTab.ttf")
    for name, source in LICENCES:
        shutil.copyfile(source, OUT / name)
    for f in sorted(OUT.iterdir()):
        print(f"{f.name}: {f.stat().st_size} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
