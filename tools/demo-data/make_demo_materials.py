#!/usr/bin/env python3
"""Writes the materials and textures of the bundled data store's master collection (data/odb):

  material/landscape.mtl   grass, asphalt, water, leaf, bark
  material/building.mtl    concrete, glass, brick, plaster, roof_tile
  material/mat_1.mtl       a paint colour chart (the list of the material selection window)
  texture/sgi/*.sgi        grass, asphalt, water, brick, leaves (with alpha), 128 x 128, RLE SGI files
  texture/sgi/AUTOTEX.set  the texture catalogue of the texture-picking windows

Every picture is computed here from seeded noise and simple patterns (nothing downloaded), so the
files can be made again at any time and come out the same:
    python3 tools/demo-data/make_demo_materials.py data/odb
Pixel rows are written bottom row first, as SGI files store them.
"""
import math
import os
import random
import struct
import sys

SIZE = 128


# ----------------------------------------------------------------------------------------------
# SGI writer (run-length coded, one byte per value, big-endian header)

def rle_row(values):
    """Run-length codes one channel row: a count byte with the high bit set announces that many
    literal bytes, without it a repeated byte; 0 ends the row."""
    out = bytearray()
    i, n = 0, len(values)
    while i < n:
        run = 1
        while i + run < n and run < 127 and values[i + run] == values[i]:
            run += 1
        if run >= 3:
            out += bytes((run, values[i]))
            i += run
            continue
        start = i
        while i < n and i - start < 127:
            if i + 2 < n and values[i] == values[i + 1] == values[i + 2]:
                break
            i += 1
        out.append(0x80 | (i - start))
        out += bytes(values[start:i])
    out.append(0)
    return bytes(out)


def write_sgi(path, width, height, channels, pixel):
    """pixel(x, y) -> tuple of `channels` bytes, y counted from the bottom row."""
    rows = []  # channel-major: rows[z * height + y]
    for z in range(channels):
        for y in range(height):
            rows.append(rle_row([pixel(x, y)[z] for x in range(width)]))
    header = struct.pack(">hBBHHHHii4s80si404s", 474, 1, 1, 3, width, height, channels, 0, 255, b"",
                         os.path.basename(path).encode("ascii"), 0, b"")
    assert len(header) == 512
    table = height * channels
    offset = 512 + 8 * table
    starts, lengths = [], []
    for r in rows:
        starts.append(offset)
        lengths.append(len(r))
        offset += len(r)
    with open(path, "wb") as f:
        f.write(header)
        f.write(struct.pack(">%dI" % table, *starts))
        f.write(struct.pack(">%dI" % table, *lengths))
        for r in rows:
            f.write(r)


# ----------------------------------------------------------------------------------------------
# Procedural pictures

class Noise:
    """Tileable value noise over a SIZE x SIZE picture."""

    def __init__(self, seed, cells):
        rng = random.Random(seed)
        self.cells = cells
        self.grid = [[rng.random() for _ in range(cells)] for _ in range(cells)]

    def at(self, x, y):
        fx, fy = x * self.cells / SIZE, y * self.cells / SIZE
        x0, y0 = int(fx), int(fy)
        tx, ty = fx - x0, fy - y0
        tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
        c = self.cells
        g = self.grid
        a = g[y0 % c][x0 % c] * (1 - tx) + g[y0 % c][(x0 + 1) % c] * tx
        b = g[(y0 + 1) % c][x0 % c] * (1 - tx) + g[(y0 + 1) % c][(x0 + 1) % c] * tx
        return a * (1 - ty) + b * ty


def fractal(seed):
    layers = [Noise(seed + i, 4 << i) for i in range(4)]

    def f(x, y):
        return sum(layer.at(x, y) / (1 << i) for i, layer in enumerate(layers)) / 1.875
    return f


def clamp_byte(v):
    return max(0, min(255, int(round(v))))


def shade(base, k):
    return tuple(clamp_byte(c * k) for c in base)


def grass():
    n = fractal(11)
    rng = random.Random(12)
    blades = {(rng.randrange(SIZE), rng.randrange(SIZE)) for _ in range(900)}

    def px(x, y):
        k = 0.75 + 0.5 * n(x, y)
        if (x, y) in blades or (x, (y - 1) % SIZE) in blades:
            k *= 1.25
        return shade((86, 128, 52), k)
    return px


def asphalt():
    n = fractal(21)
    rng = random.Random(22)
    grit = [[rng.random() for _ in range(SIZE)] for _ in range(SIZE)]

    def px(x, y):
        g = grit[y][x]
        k = 0.8 + 0.35 * n(x, y) + (0.35 if g > 0.97 else -0.15 if g < 0.03 else 0.0)
        return shade((78, 78, 82), k)
    return px


def water():
    n = fractal(31)

    def px(x, y):
        ripple = math.sin(2 * math.pi * (x / 32.0 + 0.6 * n(x, y))) * math.sin(2 * math.pi * y / 64.0)
        k = 0.85 + 0.12 * ripple + 0.15 * n(x, y)
        return shade((52, 104, 150), k)
    return px


def brick():
    n = fractal(41)
    rng = random.Random(42)
    tone = [[0.85 + 0.3 * rng.random() for _ in range(8)] for _ in range(16)]  # per brick
    course, length, mortar = 16, 32, 2

    def px(x, y):
        row = y // course
        shifted = x + (length // 2 if row % 2 else 0)
        col = (shifted // length) % 8
        if y % course < mortar or shifted % length < mortar:
            return shade((190, 185, 172), 0.9 + 0.2 * n(x, y))
        return shade((150, 70, 48), tone[row % 16][col] * (0.85 + 0.3 * n(x, y)))
    return px


def leaves():
    """A tree crown of leaf clusters; transparent around it, so that crossed planes look round."""
    rng = random.Random(51)
    n = fractal(52)
    blobs = []
    while len(blobs) < 70:
        x, y = rng.uniform(10, 118), rng.uniform(14, 124)
        # keep the crown roughly round, narrowing to the top
        if ((x - 64) / 54.0) ** 2 + ((y - 66) / 56.0) ** 2 <= 1.0:
            blobs.append((x, y, rng.uniform(6, 13), rng.uniform(0.75, 1.15)))

    def px(x, y):
        best = None
        for bx, by, r, k in blobs:
            d = ((x - bx) ** 2 + (y - by) ** 2) / (r * r)
            if d <= 1.0 and (best is None or d < best[0]):
                best = (d, k)
        if best is None:
            return (40, 70, 30, 0)
        d, k = best
        k *= (1.05 - 0.35 * d) * (0.85 + 0.3 * n(x, y))
        r, g, b = shade((58, 112, 44), k)
        return (r, g, b, 255)
    return px


TEXTURES = [
    ("grass.sgi", 3, grass),
    ("asphalt.sgi", 3, asphalt),
    ("water.sgi", 3, water),
    ("brick.sgi", 3, brick),
    ("leaves.sgi", 4, leaves),
]


# ----------------------------------------------------------------------------------------------
# Material files and the texture catalogue

HEADER = """\
# Vistra デモ用マテリアル ({what})
# tools/demo-data/make_demo_materials.py が作成したファイルです。
#
# 英数字で始まる行がマテリアル名、空白で始まる行がその設定:
#   RGB r g b        拡散色 (環境光はその 0.3 倍、最大 0.2)
#   SPECULAR s       鏡面反射
#   TRANSPARENCY a   不透明度 (0 から 1)
#   TEXTURE 名前     テクスチャ (texture/sgi などから探す)
#   EMISSION e       発光 (拡散色の e 倍)
# キーワードの後に [開始-終了] と書くと、その行はシーン時刻がその範囲にあるときだけ使われます。
"""

LANDSCAPE = HEADER.format(what="地形と植栽") + """
grass
  RGB 0.55 0.75 0.40
  TEXTURE grass.sgi

asphalt
  RGB 0.45 0.45 0.47
  SPECULAR 0.05
  TEXTURE asphalt.sgi

water
  RGB 0.40 0.60 0.80
  SPECULAR 0.6
  TRANSPARENCY 0.8
  TEXTURE water.sgi

# 葉: 時刻 0-6 は若葉、6-12 は夏の緑
leaf
  RGB [0-6] 0.62 0.82 0.40
  RGB [6-12] 0.40 0.62 0.30
  TEXTURE leaves.sgi

bark
  RGB 0.42 0.32 0.22
"""

BUILDING = HEADER.format(what="建物") + """
# コンクリート: 時刻 (年) 0-10 は新しい色、10-100 は汚れた色
concrete
  RGB [0-10] 0.80 0.80 0.78
  RGB [10-100] 0.62 0.61 0.58

glass
  RGB 0.55 0.70 0.80
  SPECULAR 0.9
  TRANSPARENCY 0.35

brick
  RGB 0.85 0.55 0.45
  TEXTURE brick.sgi

plaster
  RGB 0.92 0.90 0.84

roof_tile
  RGB 0.45 0.30 0.28
  SPECULAR 0.2
"""

CATALOGUE = """\
1 地面
2 grass.sgi 芝生 2.0 2.0
2 asphalt.sgi アスファルト 4.0 4.0
2 water.sgi 水面 8.0 8.0
1 建物
2 brick.sgi れんが 1.0 0.5
1 植栽
2 leaves.sgi 樹冠 6.0 6.0
"""


def write_text(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


# Ten hue families in the order of a paint chart's hue circle, with their hue angle in degrees.
PAINT_HUES = [("R", 0), ("YR", 30), ("Y", 55), ("GY", 80), ("G", 130), ("BG", 170), ("B", 205),
              ("PB", 235), ("P", 275), ("RP", 325)]


def paint_chart():
    """Neutral greys N-10 .. N-95 and each hue at three lightnesses (name "hue-lightness"), as RGB
    computed from hue, lightness and a moderate saturation."""
    import colorsys
    lines = ["# Vistra 塗料色見本 (マテリアル選択画面の一覧)",
             "# tools/demo-data/make_demo_materials.py が作成したファイルです。",
             "# 名前は 色相-明度 (N は無彩色)。", ""]
    for v in (10, 20, 30, 40, 50, 60, 70, 80, 90, 95):
        g = v / 100.0
        lines += ["N-%02d" % v, "  RGB %.3f %.3f %.3f" % (g, g, g), ""]
    for hue, angle in PAINT_HUES:
        for v in (40, 60, 80):
            r, g, b = colorsys.hls_to_rgb(angle / 360.0, v / 100.0, 0.45)
            lines += ["%s-%02d" % (hue, v), "  RGB %.3f %.3f %.3f" % (r, g, b), ""]
    return "\n".join(lines)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_demo_materials.py DATA/odb")
    base = sys.argv[1]
    material = os.path.join(base, "material")
    sgi = os.path.join(base, "texture", "sgi")
    os.makedirs(material, exist_ok=True)
    os.makedirs(sgi, exist_ok=True)
    write_text(os.path.join(material, "landscape.mtl"), LANDSCAPE)
    write_text(os.path.join(material, "building.mtl"), BUILDING)
    write_text(os.path.join(material, "mat_1.mtl"), paint_chart())
    write_text(os.path.join(sgi, "AUTOTEX.set"), CATALOGUE)
    for name, channels, make in TEXTURES:
        write_sgi(os.path.join(sgi, name), SIZE, SIZE, channels, make())


if __name__ == "__main__":
    main()
