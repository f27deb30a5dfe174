#!/usr/bin/env python3
# Writes the UI canvas template assets/Prefabs/UI/Canvas.json: the layout of every section at the 720 px
# reference width. Run from the repo root: python3 tools/sprites/make_canvas.py assets/Prefabs/UI/Canvas.json
import json, sys

FONT = "Fonts/DejaVuSans-Bold"
WHITE = [1, 1, 1, 1]

def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=(0.5, 0.5), amin=None, amax=None):
    return {"type": "RectTransform",
            "anchorMin": list(amin if amin else anchor), "anchorMax": list(amax if amax else anchor),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}

def image(sprite, color=(1, 1, 1, 0)):
    return {"type": "Image", "sprite": sprite, "color": list(color)}

# Every text shrinks to fit its box, so long level numbers and coin totals stay inside it.
def text(t, size, color=(1, 1, 1, 0), align="Center", outline=True, shadow=True):
    d = {"type": "Text", "text": t, "font": FONT, "fontSize": size, "color": list(color), "alignment": align,
         "bestFit": True, "minFontSize": 12}
    if outline:
        d["outlineColor"] = [0.12, 0.08, 0.25, 1]
        d["outlineWidth"] = max(2, size // 14)
    if shadow:
        d["shadowColor"] = [0, 0, 0, 0.35]
        d["shadowOffset"] = [0, -max(2, size // 12)]
    return d

def obj(name, comps, children=(), active=True, scale=None):
    o = {"name": name}
    if not active:
        o["active"] = False
    if scale is not None:
        o["scale"] = [scale, scale, scale]
    o["components"] = comps
    if children:
        o["children"] = list(children)
    return o

def img_obj(name, sprite, pos, size, color=(1, 1, 1, 0), anchor=(0.5, 0.5), children=(), scale=None, active=True):
    return obj(name, [rect(pos, size, anchor), image(sprite, color)], children, active, scale)

def txt_obj(name, t, pos, size, font, color=(1, 1, 1, 0), align="Center", anchor=(0.5, 0.5), outline=True):
    return obj(name, [rect(pos, size, anchor), text(t, font, color, align, outline)])

S = "Sprites/UI/"

# --- the levels strip, under the top of the safe area ---
boxes = []
xs = [-252, -126, 0, 126, 252]
for i, x in enumerate(xs, 1):
    boxes.append(img_obj("LevelBox%d" % i, "Canvas/levelNext", (x, -250), (110, 110), anchor=(0.5, 1),
                         children=[txt_obj("Text", str(i), (0, 6), (86, 80), 50)]))
keys = [img_obj("Level%dKeyIcon" % i, S + "key", (xs[i - 1] + 40, -196), (62, 62), anchor=(0.5, 1)) for i in range(1, 5)]
levels = obj("LevelsSection", [rect(amin=(0, 0), amax=(1, 1), size=(0, 0))], [
    # The chest and its glow stay clear of the screen's right edge.
    img_obj("ShineEffect", S + "shine", (225, -372), (250, 250), color=(1, 0.85, 0.3, 0), anchor=(0.5, 1)),
    obj("LevelProgress", [rect((-70, -372), (400, 36), (0.5, 1)),
                          {"type": "Slider", "minValue": 0, "maxValue": 100, "value": 0}], [
        img_obj("Background", S + "bar_bg", (0, 0), (400, 36), color=(1, 1, 1, 1)),
        obj("Fill Area", [rect(amin=(0, 0), amax=(1, 1), size=(-12, -12))], [
            obj("Fill", [rect(amin=(0, 0), amax=(1, 1), size=(0, 0)), image(S + "bar_fill", (1, 1, 1, 1))]),
        ]),
    ], scale=0),
    *boxes, *keys,
    # Above the last box with room for its pulse (to 1.15), below the coin counter.
    img_obj("Level5SkullIcon", S + "skull", (252, -142), (78, 78), anchor=(0.5, 1)),
    img_obj("ChestIcon", S + "chest", (225, -372), (150, 133), anchor=(0.5, 1)),
], active=False)

# --- the drag hint, above the bottom of the safe area ---
hint = obj("ControllerSection", [rect((0, 330), (600, 320), (0.5, 0))], [
    img_obj("Area", S + "area", (0, -20), (560, 150)),
    img_obj("Infinity", S + "infinity", (0, -20), (260, 122), color=(1, 1, 1, 0)),
    img_obj("Arrow", S + "arrow", (0, -20), (440, 100)),
    img_obj("Finger", S + "finger", (85, -110), (128, 160)),
    txt_obj("Text", "DRAG TO MOVE", (0, 110), (640, 80), 54),
], active=False)

# --- the level progress section, top of the safe area ---
progress = obj("CurrentLevelProgress", [rect((0, -170), (620, 120), (0.5, 1))], [
    obj("ProgressBar", [rect((40, 0), (480, 44)), {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0}], [
        img_obj("Background", S + "bar_bg", (0, 0), (480, 44)),
        obj("Fill Area", [rect(amin=(0, 0), amax=(1, 1), size=(-14, -14))], [
            obj("Fill", [rect(amin=(0, 0), amax=(1, 1), size=(0, 0)), image(S + "bar_fill")]),
        ]),
    ]),
    img_obj("CurrentLevelBox", "Canvas/levelCurrent", (-250, 0), (112, 112),
            children=[txt_obj("Text", "1", (0, 6), (88, 80), 52)]),
], active=False)

# --- the coin counter, top right of the safe area ---
counter = obj("CollectibleSection", [rect((-150, -56), (240, 80), (1, 1))], [
    img_obj("CollectibleBG", S + "counter_bg", (0, 0), (240, 80)),
    txt_obj("CollectibleText", "0", (40, 2), (150, 70), 46, align="MiddleLeft"),
    img_obj("CollectibleIcon", S + "coin", (-100, 0), (84, 84)),
    txt_obj("CollectedAmountText", "+0", (0, -110), (240, 80), 48, color=(1, 0.9, 0.3, 0)),
], active=False)

safe = obj("SafeArea", [rect(amin=(0, 0), amax=(1, 1), size=(0, 0))], [
    # The dim reaches past the safe area so it also darkens the notch and the home bar.
    obj("DIMBg", [rect(amin=(0, 0), amax=(1, 1), size=(0, 600)), image(S + "white", (0.03, 0.02, 0.1, 0))], active=False),
    hint, levels, progress, counter,
    # A line along the bottom of the main menu, for what the player must know (progress that could not be read).
    obj("MenuNotice", [rect((0, 40), (-60, 100), amin=(0, 0), amax=(1, 0), pivot=(0.5, 0)),
                       {"type": "Text", "text": "", "font": FONT, "fontSize": 30, "color": [1, 0.92, 0.55, 1],
                        "alignment": "Center", "outlineColor": [0.12, 0.08, 0.25, 1], "outlineWidth": 3,
                        "bestFit": True, "minFontSize": 12}], active=False),
])

def button(name, sprite, y, labels, scale=0):
    return obj(name, [rect((0, y), (380, 150)), image(sprite, (1, 1, 1, 1)), {"type": "Button"}], labels, scale=scale)

DARK = (0.16, 0.13, 0.32, 0)
success = obj("LevelSuccessSection", [rect(amin=(0, 0), amax=(1, 1), size=(0, 0))], [
    img_obj("ButtonBg", S + "panel", (0, -60), (620, 700)),
    img_obj("TitleBg", S + "ribbon_gold", (0, 300), (620, 170)),
    txt_obj("TitleText", "Great!", (0, 310), (520, 110), 72),
    txt_obj("MultiplierAmountText", "1x", (0, 180), (300, 70), 48, color=(1, 0.55, 0.05, 0)),
    img_obj("CollectibleIcon", S + "coin", (-90, 80), (110, 110)),
    obj("EarnedAmountText", [rect((70, 80), (220, 100)), text("0", 78, DARK, "Left", outline=False, shadow=False)]),
    button("ButtonRewarded", S + "button_green", -120, [
        txt_obj("RewardedMultiplierAmountText", "4x", (-30, 26), (200, 60), 50, color=WHITE),
        txt_obj("EarnedAmountTextButtonRewarded", "0", (-30, -28), (240, 50), 36, color=WHITE),
    ]),
    img_obj("RewardedIcon", S + "rewarded_icon", (-128, -120), (96, 96)),
    button("ButtonNormal", S + "button_blue", -300, [
        txt_obj("NormalMultiplierAmountText", "1x", (0, 26), (200, 60), 50, color=WHITE),
        txt_obj("EarnedAmountTextButtonNormal", "0", (0, -28), (240, 50), 36, color=WHITE),
    ]),
], active=False)

failed = obj("LevelFailedSection", [rect(amin=(0, 0), amax=(1, 1), size=(0, 0))], [
    img_obj("ButtonBg", S + "panel", (0, -60), (620, 700)),
    img_obj("TitleBg", S + "ribbon_red", (0, 300), (620, 170)),
    txt_obj("TitleText", "Failed", (0, 310), (520, 110), 72),
    dict(obj("SadFace", [rect((0, 110), (300, 220)), text(":(", 150, (0.45, 0.5, 0.7, 0), "Center", outline=False, shadow=False)]), euler=[0, 0, -90]),
    button("ButtonRewarded", S + "button_green", -120, [
        txt_obj("Label", "TRY AGAIN", (36, 0), (244, 70), 44, color=WHITE),
        img_obj("Icon", S + "rewarded_icon", (-138, 0), (74, 74), color=WHITE),
    ]),
    button("ButtonNormal", S + "button_blue", -300, [
        txt_obj("Label", "NO THANKS", (0, 0), (320, 70), 40, color=WHITE),
    ]),
], active=False)

# It opens at 1.5 times its size: 460 wide keeps it on a 720 wide screen from the first frame.
pop = obj("PopUpText", [rect((0, 300), (460, 140)), text("", 96, (1, 1, 1, 0))], scale=0)

canvas = obj("Canvas", [
    rect(amin=(0, 0), amax=(1, 1), size=(0, 0)),
    {"type": "Canvas", "referenceWidth": 720},
    {"type": "UISafeArea"},
    {"type": "GUIManager"},
], [safe, success, pop, failed])
canvas["tag"] = "GUIManager"
open(sys.argv[1], "w").write(json.dumps(canvas, indent=1) + "\n")
