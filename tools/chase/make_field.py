#!/usr/bin/env python3
"""Writes assets/Prefabs/Chase/Field.json: the chase level's platforms, bridges and obstacles.

Platforms are 12 x 12 with their tops at y = 1 (a knocked enemy gets up only above y = 0), on a grid 15 units apart, so 3-unit gaps lie between
them; bridges 3 wide cross some gaps. Every platform and bridge is tagged "Platform" (enemies stand on
them) and counts for the nav mesh; obstacles block it. Run from the repository root.
"""
import json
import os

SPACING = 15.0
SIZE = 12.0
COLUMNS = [-1, 0, 1]
ROWS = [0, 1, 2, 3, 4]
# Gaps without a bridge, as (column, row) of the platform before the gap and the direction.
MISSING = {((-1, 1), "z"), ((1, 2), "z"), ((0, 3), "x"), ((-1, 3), "x")}
# Obstacles: (x, z, size x, size z, height). The wall across the second platform's near edge makes the
# way from there to the start platform go round it.
OBSTACLES = [
    (0.0, 10.5, 7.0, 1.0, 2.5),
    (-15.0, 0.0, 1.0, 6.0, 2.0),
    (15.0, 30.0, 4.0, 4.0, 3.0),
    (0.0, 33.0, 2.0, 2.0, 2.0),
    (-15.0, 45.0, 6.0, 1.0, 2.5),
    (16.0, 58.0, 1.0, 5.0, 2.0),
]


def box(name, tag, x, y, z, sx, sy, sz, material, walkable):
    o = {
        "name": name,
        "position": [x, y, z],
        "scale": [sx, sy, sz],
        "components": [
            {"type": "MeshRenderer", "mesh": "Box", "materials": [material]},
            {"type": "BoxCollider"},
            {"type": "NavMeshSource", "walkable": walkable},
        ],
    }
    if tag:
        o["tag"] = tag
    return o


def main():
    children = []
    for c in COLUMNS:
        for r in ROWS:
            children.append(box(f"Platform {c + 1}-{r}", "Platform", c * SPACING, 0.0, r * SPACING, SIZE, 2.0, SIZE,
                                "Materials/Chase/Platform", True))
    gap = SPACING - SIZE
    for c in COLUMNS:
        for r in ROWS:
            if r + 1 in ROWS and ((c, r), "z") not in MISSING:
                children.append(box(f"Bridge {c + 1}-{r}z", "Platform", c * SPACING, 0.0, r * SPACING + SPACING / 2,
                                    3.0, 2.0, gap + 0.5, "Materials/Chase/Bridge", True))
            if c + 1 in COLUMNS and ((c, r), "x") not in MISSING:
                children.append(box(f"Bridge {c + 1}-{r}x", "Platform", c * SPACING + SPACING / 2, 0.0, r * SPACING,
                                    gap + 0.5, 2.0, 3.0, "Materials/Chase/Bridge", True))
    for i, (x, z, sx, sz, h) in enumerate(OBSTACLES):
        children.append(box(f"Obstacle {i}", "", x, 1.0 + h / 2, z, sx, h, sz, "Materials/Chase/Obstacle", False))
    field = {"name": "Field", "children": children}
    out = os.path.join("assets", "Prefabs", "Chase", "Field.json")
    with open(out, "w") as f:
        json.dump(field, f, indent=1)
        f.write("\n")
    print(f"wrote {out}: {len(children)} objects")


if __name__ == "__main__":
    main()
