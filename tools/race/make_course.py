#!/usr/bin/env python3
"""Writes the race level: assets/Scenes/Race.json and the wing template assets/Prefabs/Race/Wing.json.

The course falls away from the start platform along +x: every stage lies 30 units lower and 20 further
than the one before, with a platform and a tower in two of three lanes, so a racer can take either. Towers are
short columns that float free, so a racer that misses one's top falls on to the next stage rather than
running into its side. Wings float
above three of the gaps. The managers, camera, light and canvas are the ring level's own, read from
assets/Scenes/Main.json, so both levels share one interface.

Run from the repository root: python3 tools/race/make_course.py
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
STAGE_DROP = 30.0
STAGE_RUN = 20.0
START_TOP = 200.0
STAGES = 7
# The lanes (z) of each stage's platform and tower, out of three: every lane misses a stage within three,
# so a racer that never turns runs off the course.
LANES = [(-9, 0), (9, -9), (0, 9), (-9, 0), (9, -9), (0, 9), (-9, 0)]
WING_STAGES = [1, 3, 5]
BOT_SPEED = 0.9
# The camera watches from behind and above, pitched down the slope of the course.
FOLLOW_OFFSET = [0, 18, -26]
TRACKED_OFFSET = [0, -16, 24]


def box_road(name, tag, top, size, material):
    """A road whose position is the middle of its top face, so its height is where racers stand."""
    w, h, d = size
    return {
        "name": name,
        "tag": tag,
        "position": list(top),
        "components": [
            {"type": "BoxCollider", "size": [w, h, d], "center": [0, -h / 2, 0]},
        ],
        "children": [
            {
                "name": "Body",
                "position": [0, -h / 2, 0],
                "scale": [w, h, d],
                "components": [{"type": "MeshRenderer", "mesh": "Box", "materials": [material]}],
            }
        ],
    }


def part(name, mesh, position, scale, material):
    return {
        "name": name,
        "position": list(position),
        "scale": list(scale),
        "components": [{"type": "MeshRenderer", "mesh": mesh, "materials": [material]}],
    }


def racer(name, position, color, player):
    components = [
        {"type": "Rigidbody", "mass": 1, "drag": 0, "angularDrag": 0, "constraints": ["FreezeRotation"]},
        {"type": "CapsuleCollider", "radius": 0.8, "height": 3.2, "center": [0, 1.6, 0]},
        {"type": "RacerMover", "player": player, "speed": 1.0 if player else BOT_SPEED},
        {"type": "Bot"},
    ]
    body = f"Materials/JellyMaterials/{color}"
    return {
        "name": name,
        "tag": "Player" if player else "Untagged",
        "position": list(position),
        "components": components,
        "children": [
            {
                # Pokes a little below the feet, so touching a road is a trigger the racer hears.
                "name": "Sensor",
                "components": [
                    {"type": "SphereCollider", "radius": 1.0, "center": [0, 0.7, 0], "isTrigger": True}
                ],
            },
            {
                "name": "Model",
                "children": [
                    {
                        # The game's generated character, scaled to the racer's capsule; a jelly sash in
                        # the racer's colour tells the racers apart.
                        "name": "Character",
                        "scale": [1.75, 1.75, 1.75],
                        "components": [
                            {"type": "ModelInstance", "model": "Characters/Character"},
                            {"type": "Animator", "controller": "Characters/CharacterAnimator"},
                            {"type": "CharAnimator"},
                            {"type": "AnimationEventController"},
                        ],
                    },
                    part("Sash", "Sphere", [0, 1.75, 0], [1.05, 0.32, 0.8], body),
                ],
            },
        ],
    }


def wing_template():
    return {
        "name": "Wing",
        "components": [
            {"type": "Rigidbody", "isKinematic": True, "useGravity": True},
            {"type": "SphereCollider", "radius": 4.0, "isTrigger": True},
            {"type": "Weapon"},
        ],
        "children": [
            {
                "name": "Wings",
                "euler": [0, 0, 0],
                "scale": [5.2, 0.35, 1.5],
                "components": [
                    {"type": "MeshRenderer", "mesh": "Sphere", "materials": ["Materials/Race/Wing"]}
                ],
            }
        ],
    }


def main():
    with open(os.path.join(ROOT, "assets/Scenes/Main.json")) as f:
        main_scene = json.load(f)["objects"]
    shared = {o.get("name"): o for o in main_scene}
    objects = [shared[n] for n in ("RenderEnvironment", "GameManager", "AudioManager", "AnimationManager",
                                   "LevelManager")]
    objects.append({
        "name": "SceneManager",
        "tag": "SceneManager",
        "components": [{"type": "SceneManager", "timed": False, "placesPlayer": False,
                        "failText": "Too Slow!"}],
    })
    objects.append({"name": "RaceManager", "components": [{
        "type": "RaceManager",
        "wing": "Prefabs/Race/Wing",
        "followOffset": FOLLOW_OFFSET,
        "trackedObjectOffset": TRACKED_OFFSET,
    }]})
    objects.append(shared["Main Camera"])
    objects.append({
        "name": "VCAM",
        "tag": "VCAM",
        "euler": [0, 90, 0],
        "components": [{
            "type": "VirtualCamera",
            "follow": "PlayerRacer",
            "priority": 10,
            "followOffset": FOLLOW_OFFSET,
            "damping": [0.25, 0.35, 0.25],
            "trackedObjectOffset": TRACKED_OFFSET,
            "fieldOfView": 60,
        }],
    })
    objects.append(shared["Directional Light"])

    objects.append(box_road("StartPlatform", "Platform", (0, START_TOP, 0), (30, 6, 34), "Materials/Race/Start"))
    for k in range(1, STAGES + 1):
        top_y = START_TOP - STAGE_DROP * k
        x = STAGE_RUN * k
        pz, tz = LANES[k - 1]
        objects.append(box_road(f"Platform{k}", "Platform", (x, top_y, pz), (14, 5, 8), "Materials/Race/Platform"))
        objects.append(box_road(f"Tower{k}", "Tower", (x + 1, top_y, tz), (8, 14, 8), "Materials/Race/Tower"))
    end_y = START_TOP - STAGE_DROP * (STAGES + 1)
    end_x = STAGE_RUN * (STAGES + 1) + 8
    objects.append(box_road("FinishPlatform", "Platform", (end_x, end_y, 0), (56, 6, 44), "Materials/Race/Start"))
    gate_x = end_x + 14
    objects.append({
        "name": "FinishLine",
        "tag": "FinishLine",
        "position": [gate_x, end_y, 0],
        "components": [{"type": "BoxCollider", "size": [2, 14, 44], "center": [0, 7, 0], "isTrigger": True}],
        "children": [
            part("PostLeft", "Box", [0, 6, 21], [1.2, 12, 1.2], "Materials/Race/Finish"),
            part("PostRight", "Box", [0, 6, -21], [1.2, 12, 1.2], "Materials/Race/Finish"),
            part("Banner", "Box", [0, 12, 0], [0.8, 2.2, 43.2], "Materials/Race/Finish"),
            part("Line", "Box", [0, 0.02, 0], [2.0, 0.05, 44], "Materials/Race/Eye"),
        ],
    })
    for k in WING_STAGES:
        top_y = START_TOP - STAGE_DROP * k
        z = LANES[k][0]  # on the way to the next stage's platform
        objects.append({"prefab": "Prefabs/Race/Wing", "name": f"Wing{k}",
                        "position": [STAGE_RUN * k + STAGE_RUN / 2, top_y - 6, z / 2]})

    objects.append(racer("BotRed", (-8, START_TOP, -10.5), 1, False))
    objects.append(racer("PlayerRacer", (-8, START_TOP, -3.5), 2, True))
    objects.append(racer("BotYellow", (-8, START_TOP, 3.5), 3, False))
    objects.append(racer("BotBlue", (-8, START_TOP, 10.5), 4, False))
    for o in main_scene:
        if o.get("prefab") == "Prefabs/UI/Canvas":
            objects.append(o)

    with open(os.path.join(ROOT, "assets/Scenes/Race.json"), "w") as f:
        json.dump({"objects": objects}, f, indent=2)
        f.write("\n")
    with open(os.path.join(ROOT, "assets/Prefabs/Race/Wing.json"), "w") as f:
        json.dump(wing_template(), f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()
