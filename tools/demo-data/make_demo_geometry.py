#!/usr/bin/env python3
"""Writes the demo landscape of the bundled data store (data/odb/geometry):

  demo.geo   terrain grid marked &GROUND, a road strip, buildings as prisms, trees included from tree.geo
  tree.geo   a tree as three crossed planes marked &TREE3 and a trunk
  house.geo  a small house: box walls and a gabled roof

Everything is computed here (no downloaded data), so the files can be made again at any time:
    python3 tools/demo-data/make_demo_geometry.py data/odb/geometry
The world is right-handed with Z up, X east and Y north; lengths in metres.
"""
import math
import os
import sys

SIZE = 200.0        # terrain extent in x and y
CELLS = 40          # terrain grid cells per side
ORIGIN = (35000.0, 12000.0)  # site coordinates of the south-west corner, as survey data has them
TEXTURE_REPEAT = 10.0  # metres of ground covered by one copy of a ground texture


def height(x, y):
    """Gentle hills; x, y relative to the south-west corner."""
    return (4.0 * math.sin(x / 37.0) * math.cos(y / 53.0) + 2.5 * math.sin((x + y) / 71.0) + 6.0)


def fmt(v):
    s = "%.3f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


class Writer:
    def __init__(self):
        self.lines = []
        self.faces = []

    def out(self, text):
        self.lines.append(text)

    def face(self, name, coords, prefix, uvs=None):
        """Defines coordinates, vertices (with texture coordinates when given) and a face; returns the
        face name."""
        pts = []
        for i, (x, y, z) in enumerate(coords):
            c = "%sC%d" % (prefix, i)
            p = "%sP%d" % (prefix, i)
            if uvs:
                t = "%sT%d" % (prefix, i)
                self.out("%s=COORD(%s,%s,%s);%s=TCOORD(%s,%s);%s=VERTEX(%s,,%s);" %
                         (c, fmt(x), fmt(y), fmt(z), t, fmt(uvs[i][0]), fmt(uvs[i][1]), p, c, t))
            else:
                self.out("%s=COORD(%s,%s,%s);%s=VERTEX(%s);" % (c, fmt(x), fmt(y), fmt(z), p, c))
            pts.append(p)
        self.out("%s=FACE(%s);" % (name, ",".join(pts)))
        return name

    def text(self):
        return "\n".join(self.lines) + "\n"


def terrain(w):
    w.out("# 地形: %d x %d の格子 (&GROUND)" % (CELLS, CELLS))
    step = SIZE / CELLS
    x0, y0 = ORIGIN
    for j in range(CELLS + 1):
        row = []
        for i in range(CELLS + 1):
            x, y = i * step, j * step
            # The grass texture repeats every TEXTURE_REPEAT metres.
            row.append("T%d_%d=COORD(%s,%s,%s);TT%d_%d=TCOORD(%s,%s);TV%d_%d=VERTEX(T%d_%d,,TT%d_%d);" %
                       (i, j, fmt(x0 + x), fmt(y0 + y), fmt(height(x, y)), i, j, fmt(x / TEXTURE_REPEAT),
                        fmt(y / TEXTURE_REPEAT), i, j, i, j, i, j))
        w.out("".join(row))
    w.out("TERRAIN=GROUP(&GROUND,地形);")
    w.out("M_GRASS=MATERIAL(grass);GROUP_MATERIAL(TERRAIN,M_GRASS);")
    for j in range(CELLS):
        names = []
        for i in range(CELLS):
            f = "TF%d_%d" % (i, j)
            w.out("%s=FACE(TV%d_%d,TV%d_%d,TV%d_%d,TV%d_%d);" % (f, i, j, i + 1, j, i + 1, j + 1, i, j + 1))
            names.append(f)
        w.out("GROUP_FACE(TERRAIN,%s);" % ",".join(names))


def road(w):
    w.out("# 道路: 幅 6 m の帯 (&GROUND)")
    x0, y0 = ORIGIN
    half = 3.0
    segs = 40
    names = []
    for k in range(segs):
        ya, yb = SIZE * k / segs, SIZE * (k + 1) / segs
        xc = 100.0 + 20.0 * math.sin(ya / 40.0)
        xd = 100.0 + 20.0 * math.sin(yb / 40.0)
        # Above the terrain by more than the grid's bending between its corners, so that the
        # ground never shows through the road.
        lift = 0.25
        quad = [(xc - half, ya), (xc + half, ya), (xd + half, yb), (xd - half, yb)]
        coords = [(x0 + x, y0 + y, height(x, y) + lift) for x, y in quad]
        uvs = [(0, ya / TEXTURE_REPEAT), (1, ya / TEXTURE_REPEAT), (1, yb / TEXTURE_REPEAT), (0, yb / TEXTURE_REPEAT)]
        names.append(w.face("RF%d" % k, coords, "R%d" % k, uvs))
    w.out("ROAD=GROUP(&GROUND,道路);M_ASPHALT=MATERIAL(asphalt);GROUP_MATERIAL(ROAD,M_ASPHALT);")
    w.out("GROUP_FACE(ROAD,%s);" % ",".join(names))


def prism(w, name, x, y, width, depth, tall, material):
    """A building as a closed box on the terrain."""
    x0, y0 = ORIGIN
    base = min(height(x + dx, y + dy) for dx in (0, width) for dy in (0, depth)) - 0.5
    top = base + tall
    c = [(x, y), (x + width, y), (x + width, y + depth), (x, y + depth)]
    lo = [(x0 + px, y0 + py, base) for px, py in c]
    hi = [(x0 + px, y0 + py, top) for px, py in c]
    faces = [w.face(name + "_TOP", hi, name + "t"), w.face(name + "_BOT", list(reversed(lo)), name + "b")]
    for k in range(4):
        n = (k + 1) % 4
        faces.append(w.face("%s_S%d" % (name, k), [lo[k], lo[n], hi[n], hi[k]], "%ss%d" % (name, k)))
    w.out("%s=GROUP(建物);%s_M=MATERIAL(%s);GROUP_MATERIAL(%s,%s_M);" % (name, name, material, name, name))
    w.out("GROUP_FACE(%s,%s);" % (name, ",".join(faces)))


def demo():
    w = Writer()
    w.out("# Vistra デモ景観 (tools/demo-data/make_demo_geometry.py が生成)")
    w.out("DEMO=GROUP(デモ景観);")
    terrain(w)
    road(w)
    w.out("# 建物")
    buildings = [("B1", 40, 30, 18, 12, 15, "concrete"), ("B2", 60, 140, 12, 12, 30, "glass"),
                 ("B3", 140, 60, 25, 15, 9, "brick"), ("B4", 150, 150, 16, 22, 21, "concrete")]
    for b in buildings:
        prism(w, *b)
    w.out("LB=GROUP(建物群);")
    w.out("".join("LB%s=LINK(LB,%s);" % (b[0], b[0]) for b in buildings))
    w.out("# 住宅 (house.geo を共有)")
    x0, y0 = ORIGIN
    for k, (x, y, turn) in enumerate([(30, 90, 0), (45, 95, 15), (160, 110, 90)]):
        w.out("H%d=FILE(house.geo);LH%d=LINK(DEMO,H%d);" % (k, k, k))
        w.out("LINK_XFORM(LH%d,LOAD,ROTATE_Z,%d);LINK_XFORM(LH%d,POST,TRANSLATE,%s,%s,%s);" %
              (k, turn, k, fmt(x0 + x), fmt(y0 + y), fmt(height(x, y) - 0.3)))
    w.out("# 樹木 (tree.geo を共有, &TREE3)")
    k = 0
    for j in range(5):
        for i in range(6):
            x = 20 + i * 9 + (j % 2) * 4
            y = 170 - j * 8
            if x > 85:
                continue
            w.out("TR%d=FILE(tree.geo);LT%d=LINK(DEMO,TR%d);LINK_XFORM(LT%d,LOAD,TRANSLATE,%s,%s,%s);" %
                  (k, k, k, k, fmt(x0 + x), fmt(y0 + y), fmt(height(x, y))))
            k += 1
    w.out("L1=LINK(DEMO,TERRAIN);L2=LINK(DEMO,ROAD);L3=LINK(DEMO,LB);")
    return w.text()


def tree():
    w = Writer()
    w.out("# 樹木: 60 度ずつ回した三枚の面 (&TREE3) と幹")
    w.out("N0=TCOORD(0,0);N1=TCOORD(1,0);N2=TCOORD(1,1);N3=TCOORD(0,1);")
    # Three planes 60 degrees apart: from any side one of them faces the eye closely enough to be drawn.
    r, h = 3.0, 8.0
    for k, (dx, dy) in enumerate([(math.cos(a), math.sin(a)) for a in (0, math.pi / 3, 2 * math.pi / 3)]):
        corners = [(-r * dx, -r * dy, 1.0), (r * dx, r * dy, 1.0), (r * dx, r * dy, h), (-r * dx, -r * dy, h)]
        for i, (x, y, z) in enumerate(corners):
            w.out("Q%dC%d=COORD(%s,%s,%s);Q%dP%d=VERTEX(Q%dC%d,,N%d);" % (k, i, fmt(x), fmt(y), fmt(z), k, i, k, i, i))
        w.out("Q%d=FACE(Q%dP0,Q%dP1,Q%dP2,Q%dP3);" % (k, k, k, k, k))
    w.out("CROWN=GROUP(&TREE3,樹冠);LEAVES=TEXTURE(leaves.sgi);GROUP_TEXTURE(CROWN,LEAVES);")
    w.out("M_LEAF=MATERIAL(leaf);GROUP_MATERIAL(CROWN,M_LEAF);GROUP_FACE(CROWN,Q0,Q1,Q2);")
    t = 0.15
    trunk = []
    ring = [(-t, -t), (t, -t), (t, t), (-t, t)]
    for i in range(4):
        n = (i + 1) % 4
        coords = [(ring[i][0], ring[i][1], 0), (ring[n][0], ring[n][1], 0), (ring[n][0], ring[n][1], 1.2),
                  (ring[i][0], ring[i][1], 1.2)]
        trunk.append(w.face("K%d" % i, coords, "K%d" % i))
    w.out("TRUNK=GROUP(幹);M_BARK=MATERIAL(bark);GROUP_MATERIAL(TRUNK,M_BARK);GROUP_FACE(TRUNK,%s);" % ",".join(trunk))
    w.out("TREE=GROUP(樹木);LC=LINK(TREE,CROWN);LK=LINK(TREE,TRUNK);")
    return w.text()


def house():
    w = Writer()
    w.out("# 住宅: 壁と切妻屋根")
    wd, dp, wall, ridge = 8.0, 6.0, 3.0, 5.0
    lo = [(0, 0, 0), (wd, 0, 0), (wd, dp, 0), (0, dp, 0)]
    hi = [(x, y, wall) for x, y, _ in lo]
    walls = []
    for k in range(4):
        n = (k + 1) % 4
        walls.append(w.face("W%d" % k, [lo[k], lo[n], hi[n], hi[k]], "W%d" % k))
    # Gable ends are pentagons; the roof two slopes.
    walls.append(w.face("G0", [(0, 0, 0), (wd, 0, 0), (wd, 0, wall), (wd / 2, 0, ridge), (0, 0, wall)], "G0"))
    walls.append(w.face("G1", [(wd, dp, 0), (0, dp, 0), (0, dp, wall), (wd / 2, dp, ridge), (wd, dp, wall)], "G1"))
    w.out("WALLS=GROUP(壁);M_PLASTER=MATERIAL(plaster);GROUP_MATERIAL(WALLS,M_PLASTER);GROUP_FACE(WALLS,%s);" %
          ",".join(walls))
    roof = [w.face("R0", [(0, 0, wall), (wd / 2, 0, ridge), (wd / 2, dp, ridge), (0, dp, wall)], "R0"),
            w.face("R1", [(wd / 2, 0, ridge), (wd, 0, wall), (wd, dp, wall), (wd / 2, dp, ridge)], "R1")]
    w.out("ROOF=GROUP(屋根);M_TILE=MATERIAL(roof_tile);GROUP_MATERIAL(ROOF,M_TILE);GROUP_FACE(ROOF,%s);" %
          ",".join(roof))
    w.out("HOUSE=GROUP(住宅);LW=LINK(HOUSE,WALLS);LR=LINK(HOUSE,ROOF);")
    return w.text()


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "data/odb/geometry"
    os.makedirs(out, exist_ok=True)
    for name, text in (("demo.geo", demo()), ("tree.geo", tree()), ("house.geo", house())):
        with open(os.path.join(out, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main()
