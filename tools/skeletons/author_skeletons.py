#!/usr/bin/env python3
"""Authors the sample skeletons of the package "common" from our own SVG parts.

Writes the parts to content/packages/common/art/skeleton/ and the skeleton data
(docs/skeleton-format.md) to content/packages/common/skeletons/. Run it again
after changing a part or a motion; the output is deterministic.
    python3 tools/skeletons/author_skeletons.py
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "content", "packages", "common")
ART = os.path.join(ROOT, "art", "skeleton")
OUT = os.path.join(ROOT, "skeletons")

# The UI skin's palette (art/ui/README.md).
INK = "#2B3A55"
OUTLINE = "#1E3A70"
SHADOW = "#1B2A4A"
HUES = {
    "green": ("#8EF06A", "#4CCB3A", "#2FA326", "#1F7A1A"),
    "blue": ("#84D4FF", "#38A6F5", "#1F80D8", "#155DA6"),
    "gold": ("#FFE26B", "#FFBB1F", "#F79600", "#BF6A00"),
    "red": ("#FF9090", "#FF5560", "#E2323F", "#A61D2A"),
    "grey": ("#E4E8ED", "#C2C9D2", "#A0A9B5", "#7B8592"),
    "purple": ("#D6AEFF", "#A96BFF", "#8444EA", "#5E29B3"),
}
CURLS = ("#664342", "#4E302E")  # Ava's hair, as her portrait has it
SKIN_TONES = ["#FFD9B8", "#F2C29B", "#D9A27A", "#B07A52", "#8A5A3B"]
# Key colours the avatar's tinted-regions material replaces (light, shade).
KEY = {"hair": ("#FF0000", "#B40000"), "skin": ("#00FF00", "#00B400"), "top": ("#0000FF", "#0000B4"),
       "legs": ("#FFFF00", "#B4B400"), "shoes": ("#FF00FF", "#B400B4")}

parts = {}


def svg(name, w, h, body):
    parts[name] = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
                   f'{body}\n</svg>\n')


def rounded(x, y, w, h, r, fill, stroke=OUTLINE, sw=4):
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" fill="{fill}" stroke="{stroke}" stroke-width="{sw}"/>'


# ---------------------------------------------------------------- parts
def vidling_parts(name, hue, tone, hair):
    light, main, dark, lip = HUES[hue]
    svg(f"sk_{name}_body", 84, 96, rounded(4, 4, 76, 88, 30, main) +
        f'<rect x="12" y="60" width="60" height="24" rx="12" fill="{dark}" opacity=".5"/>'
        f'<rect x="16" y="10" width="52" height="12" rx="6" fill="#FFFFFF" opacity=".35"/>')
    hair_path = {
        "tuft": f'<path d="M22 22 Q42 -6 62 22 Q50 12 42 16 Q34 10 22 22Z" fill="{INK}"/>',
        "bob": f'<path d="M10 40 Q10 6 42 6 Q74 6 74 40 L66 40 Q62 18 42 18 Q22 18 18 40Z" fill="{INK}"/>',
        "spike": f'<path d="M18 26 L26 4 L34 20 L42 2 L50 20 L58 4 L66 26Z" fill="{INK}"/>',
        "bun": f'<circle cx="42" cy="8" r="10" fill="{INK}"/><path d="M14 34 Q16 12 42 12 Q68 12 70 34Z" fill="{INK}"/>',
        # A cloud of dark-brown curls framing the face.
        "curls": "".join(f'<circle cx="{x}" cy="{y}" r="{r}" fill="{CURLS[i % 2]}"/>' for i, (x, y, r) in enumerate(
            [(10, 52, 8), (8, 38, 9), (14, 24, 10), (26, 12, 10), (42, 8, 11), (58, 12, 10), (70, 24, 10),
             (76, 38, 9), (74, 52, 8), (30, 20, 8), (54, 20, 8), (42, 18, 7)])),
    }[hair]
    svg(f"sk_{name}_head", 84, 84,
        f'<circle cx="42" cy="46" r="34" fill="{tone}" stroke="{OUTLINE}" stroke-width="4"/>'
        f'<circle cx="30" cy="46" r="5" fill="{INK}"/><circle cx="54" cy="46" r="5" fill="{INK}"/>'
        f'<path d="M32 60 Q42 68 52 60" stroke="{INK}" stroke-width="4" fill="none" stroke-linecap="round"/>'
        f'<circle cx="22" cy="56" r="5" fill="{HUES["red"][0]}" opacity=".6"/>'
        f'<circle cx="62" cy="56" r="5" fill="{HUES["red"][0]}" opacity=".6"/>' + hair_path)


def shared_parts():
    svg("sk_limb_arm", 24, 56, rounded(3, 3, 18, 50, 9, "#FFD9B8"))
    svg("sk_limb_leg", 26, 52, rounded(3, 3, 20, 40, 9, INK, INK) + rounded(1, 36, 24, 14, 7, HUES["grey"][3], INK))
    svg("sk_shadow", 100, 24, f'<ellipse cx="50" cy="12" rx="48" ry="10" fill="{SHADOW}" opacity=".28"/>')
    # Avatar parts, drawn in key colours so the material paints them.
    h, hs = KEY["hair"]; s, ss = KEY["skin"]; t, ts = KEY["top"]; l, ls = KEY["legs"]; o, os_ = KEY["shoes"]
    svg("sk_av_head", 84, 84, f'<circle cx="42" cy="46" r="34" fill="{s}" stroke="{ss}" stroke-width="6"/>'
        f'<circle cx="30" cy="46" r="5" fill="{INK}"/><circle cx="54" cy="46" r="5" fill="{INK}"/>'
        f'<path d="M32 60 Q42 68 52 60" stroke="{INK}" stroke-width="4" fill="none" stroke-linecap="round"/>')
    svg("sk_av_arm", 24, 56, f'<rect x="3" y="3" width="18" height="50" rx="9" fill="{s}" stroke="{ss}" stroke-width="4"/>')
    svg("sk_av_skull_cap", 84, 40, f'<path d="M8 38 Q8 4 42 4 Q76 4 76 38Z" fill="{s}" stroke="{ss}" stroke-width="4"/>')
    svg("sk_av_hair_short", 84, 44, f'<path d="M8 40 Q6 4 42 4 Q78 4 76 40 Q64 22 42 24 Q20 22 8 40Z" fill="{h}" stroke="{hs}" stroke-width="4"/>')
    svg("sk_av_hair_long", 92, 96, f'<path d="M10 90 Q2 6 46 4 Q90 6 82 90 L68 90 Q70 30 46 28 Q22 30 24 90Z" fill="{h}" stroke="{hs}" stroke-width="4"/>')
    svg("sk_av_face_glasses", 70, 24, f'<circle cx="18" cy="12" r="10" fill="none" stroke="{INK}" stroke-width="4"/>'
        f'<circle cx="52" cy="12" r="10" fill="none" stroke="{INK}" stroke-width="4"/><path d="M28 12 H42" stroke="{INK}" stroke-width="4"/>')
    svg("sk_av_top_hoodie", 88, 96, f'<rect x="4" y="4" width="80" height="88" rx="28" fill="{t}" stroke="{ts}" stroke-width="5"/>'
        f'<rect x="24" y="56" width="40" height="20" rx="8" fill="{ts}"/>')
    svg("sk_av_top_jacket", 88, 96, f'<rect x="4" y="4" width="80" height="88" rx="18" fill="{t}" stroke="{ts}" stroke-width="5"/>'
        f'<path d="M44 6 V90" stroke="{ts}" stroke-width="5"/><circle cx="52" cy="40" r="4" fill="{ts}"/><circle cx="52" cy="62" r="4" fill="{ts}"/>')
    svg("sk_av_top_dress", 100, 110, f'<path d="M30 4 H70 L96 106 H4Z" fill="{t}" stroke="{ts}" stroke-width="5" stroke-linejoin="round"/>')
    svg("sk_av_legs_jeans", 26, 46, f'<rect x="3" y="3" width="20" height="40" rx="8" fill="{l}" stroke="{ls}" stroke-width="4"/>')
    svg("sk_av_shoes_boots", 34, 22, f'<rect x="3" y="3" width="28" height="16" rx="7" fill="{o}" stroke="{os_}" stroke-width="4"/>')
    svg("sk_av_shoes_sneakers", 36, 16, f'<rect x="3" y="3" width="30" height="10" rx="5" fill="{o}" stroke="{os_}" stroke-width="3"/>'
        f'<path d="M8 8 H28" stroke="#FFFFFF" stroke-width="2"/>')
    # Cut-scene and effect parts.
    svg("sk_fx_ray", 360, 360, "".join(
        f'<path d="M180 180 L{180 + 180 * math.cos(math.radians(a - 8)):.1f} {180 + 180 * math.sin(math.radians(a - 8)):.1f} '
        f'L{180 + 180 * math.cos(math.radians(a + 8)):.1f} {180 + 180 * math.sin(math.radians(a + 8)):.1f}Z" '
        f'fill="{HUES["gold"][0]}" opacity=".45"/>' for a in range(0, 360, 30)))
    svg("sk_fx_sparkle", 48, 48, f'<path d="M24 2 L29 19 L46 24 L29 29 L24 46 L19 29 L2 24 L19 19Z" fill="#FFFFFF" stroke="{HUES["gold"][1]}" stroke-width="3"/>')
    svg("sk_fx_burst", 200, 200, f'<circle cx="100" cy="100" r="90" fill="{HUES["gold"][0]}" opacity=".55"/>'
        f'<circle cx="100" cy="100" r="60" fill="#FFFFFF" opacity=".8"/>')
    svg("sk_fx_banner", 320, 80, rounded(6, 6, 308, 64, 14, HUES["red"][1], HUES["red"][3], 5) +
        f'<rect x="20" y="12" width="280" height="12" rx="6" fill="#FFFFFF" opacity=".35"/>')
    svg("sk_fx_plate", 220, 70, rounded(5, 5, 210, 60, 24, HUES["green"][1], HUES["green"][3], 5) +
        f'<rect x="18" y="11" width="184" height="10" rx="5" fill="#FFFFFF" opacity=".35"/>')
    svg("sk_fx_arrow", 80, 96, f'<path d="M40 4 L76 48 H54 V92 H26 V48 H4Z" fill="{HUES["green"][1]}" stroke="{HUES["green"][3]}" stroke-width="5" stroke-linejoin="round"/>')
    svg("sk_fx_hammer", 96, 96, rounded(40, 30, 16, 62, 6, HUES["gold"][3]) + rounded(14, 6, 68, 32, 8, HUES["grey"][2]))
    svg("sk_fx_room", 360, 240, rounded(6, 6, 348, 228, 34, HUES["blue"][0], HUES["blue"][3], 6) +
        rounded(40, 130, 120, 80, 10, HUES["grey"][1]) + rounded(200, 40, 120, 90, 10, "#FFFFFF"))
    svg("sk_fx_computer", 120, 100, rounded(6, 6, 108, 68, 10, INK, OUTLINE) + rounded(16, 14, 88, 50, 6, HUES["blue"][0], HUES["blue"][2], 3) +
        rounded(44, 74, 32, 20, 4, HUES["grey"][2]))
    svg("sk_fx_star", 120, 120, f'<path transform="translate(60 62)" d="M0 -54 L16 -18 L54 -16 L24 8 L34 46 L0 24 L-34 46 L-24 8 L-54 -16 L-16 -18Z" '
        f'fill="{HUES["gold"][1]}" stroke="{HUES["gold"][3]}" stroke-width="5" stroke-linejoin="round"/>')
    svg("sk_fx_flash", 64, 64, '<rect width="64" height="64" fill="#FFFFFF"/>')


CRATES = {"common": "grey", "rare": "blue", "epic": "purple", "legendary": "gold", "free": "green"}


def crate_parts():
    for kind, hue in CRATES.items():
        light, main, dark, lip = HUES[hue]
        strap = HUES["blue"][2] if kind != "rare" else HUES["gold"][1]
        svg(f"sk_crate_box_{kind}", 132, 96, rounded(6, 6, 120, 84, 16, main, lip, 5) +
            f'<rect x="52" y="6" width="28" height="84" fill="{strap}"/>'
            f'<path d="M18 34 H114 M18 58 H114" stroke="{lip}" stroke-opacity=".35" stroke-width="4"/>')
        svg(f"sk_crate_lid_{kind}", 148, 44, rounded(6, 6, 136, 32, 14, light, lip, 5) +
            f'<rect x="60" y="6" width="28" height="32" fill="{strap}"/>'
            f'<rect x="16" y="10" width="116" height="8" rx="4" fill="#FFFFFF" opacity=".4"/>')


# ---------------------------------------------------------------- skeleton helpers
def bone(name, parent=None, x=0, y=0, rot=0, sx=1, sy=1):
    b = {"Name": name}
    if parent:
        b["Parent"] = parent
    for k, v, d in (("X", x, 0), ("Y", y, 0), ("Rotation", rot, 0), ("ScaleX", sx, 1), ("ScaleY", sy, 1)):
        if v != d:
            b[k] = v
    return b


def slot(name, bone_name, attachment=None, color=None):
    s = {"Name": name, "Bone": bone_name}
    if attachment:
        s["Attachment"] = attachment
    if color:
        s["Color"] = color
    return s


def att(slot_name, sprite, name=None, x=0, y=0, rot=0):
    a = {"Slot": slot_name, "Sprite": sprite}
    if name:
        a["Name"] = name
    if x:
        a["X"] = x
    if y:
        a["Y"] = y
    if rot:
        a["Rotation"] = rot
    return a


def keys(times_values, kind="Value"):
    out = []
    for t, v in times_values:
        if kind == "Value":
            out.append({"Time": round(t, 3), "Value": v})
        else:
            out.append({"Time": round(t, 3), "X": v[0], "Y": v[1]})
    return out


def swing(period, amplitude, phase=0.0, steps=4, base=0.0):
    return [(period * i / steps, round(base + amplitude * math.sin(2 * math.pi * (i / steps) + phase), 2)) for i in range(steps + 1)]


def figure_animations(events):
    """The shared motions of the vidling and the avatar."""
    anims = []
    walk = [
        {"Bone": "leg_l", "Rotate": keys(swing(1.0, 24))},
        {"Bone": "leg_r", "Rotate": keys(swing(1.0, 24, math.pi))},
        {"Bone": "arm_l", "Rotate": keys(swing(1.0, 20, math.pi))},
        {"Bone": "arm_r", "Rotate": keys(swing(1.0, 20))},
        {"Bone": "body", "Translate": keys([(0, (0, 0)), (0.25, (0, 6)), (0.5, (0, 0)), (0.75, (0, 6)), (1.0, (0, 0))], "XY")},
    ]
    anims.append({"Name": "WalkLoop", "Duration": 1.0, "Bones": walk,
                  "Events": [{"Time": 0.25, "Name": "footstep", "String": "left"}, {"Time": 0.75, "Name": "footstep", "String": "right"}]})
    anims.append({"Name": "IdleLoop", "Duration": 2.0, "Bones": [
        {"Bone": "body", "Scale": keys([(0, (1, 1)), (1.0, (1.02, 0.97)), (2.0, (1, 1))], "XY")},
        {"Bone": "head", "Rotate": keys([(0, 0), (1.0, 4), (2.0, 0)])},
        {"Bone": "arm_l", "Rotate": keys([(0, 0), (1.0, -4), (2.0, 0)])},
        {"Bone": "arm_r", "Rotate": keys([(0, 0), (1.0, 4), (2.0, 0)])}]})
    anims.append({"Name": "Dab", "Duration": 1.5, "Bones": [
        {"Bone": "arm_l", "Rotate": keys([(0, 0), (0.3, -120), (1.2, -120), (1.5, 0)])},
        {"Bone": "arm_r", "Rotate": keys([(0, 0), (0.3, -60), (1.2, -60), (1.5, 0)])},
        {"Bone": "head", "Rotate": keys([(0, 0), (0.3, -25), (1.2, -25), (1.5, 0)])}],
        "Events": [{"Time": 0.3, "Name": "pose"}]})
    anims.append({"Name": "Wave", "Duration": 2.0, "Bones": [
        {"Bone": "arm_r", "Rotate": keys([(0, 0), (0.3, 150), (0.6, 120), (0.9, 150), (1.2, 120), (1.5, 150), (2.0, 0)])},
        {"Bone": "head", "Rotate": keys([(0, 0), (0.5, 6), (1.5, 6), (2.0, 0)])}],
        "Events": [{"Time": 0.3, "Name": "pose"}]})
    anims.append({"Name": "Upgrade", "Duration": 1.0, "Bones": [
        {"Bone": "body", "Translate": keys([(0, (0, 0)), (0.2, (0, -6)), (0.5, (0, 40)), (0.8, (0, 0)), (1.0, (0, 0))], "XY")},
        {"Bone": "arm_l", "Rotate": keys([(0, 0), (0.5, -150), (1.0, 0)])},
        {"Bone": "arm_r", "Rotate": keys([(0, 0), (0.5, 150), (1.0, 0)])}],
        "Events": [{"Time": 0.8, "Name": "land"}]})
    anims.append({"Name": "LevelUpStart", "Duration": 1.2, "Bones": [
        {"Bone": "root", "Scale": keys([(0, (0.2, 0.2)), (0.6, (1.15, 1.15)), (0.9, (0.95, 0.95)), (1.2, (1, 1))], "XY")},
        {"Bone": "arm_l", "Rotate": keys([(0, 0), (0.9, -160), (1.2, -150)])},
        {"Bone": "arm_r", "Rotate": keys([(0, 0), (0.9, 160), (1.2, 150)])}],
        "Events": [{"Time": 0.6, "Name": "pose"}]})
    anims.append({"Name": "LevelUpLoop", "Duration": 1.0, "Bones": [
        {"Bone": "arm_l", "Rotate": keys([(0, -150), (0.5, -170), (1.0, -150)])},
        {"Bone": "arm_r", "Rotate": keys([(0, 150), (0.5, 170), (1.0, 150)])},
        {"Bone": "body", "Translate": keys([(0, (0, 0)), (0.5, (0, 14)), (1.0, (0, 0))], "XY")}]})
    # An "animation" so test windows and screens that play the default name work on figures too.
    anims.append({"Name": "animation", "Duration": 1.5, "Bones": walk[:2] + [{"Bone": "head", "Rotate": keys([(0, 0), (0.75, 10), (1.5, 0)])}]})
    return anims


def figure_bones():
    return [bone("root"), bone("body", "root", 0, 92), bone("head", "body", 0, 88),
            bone("arm_l", "body", -40, 70, 0), bone("arm_r", "body", 40, 70, 0),
            bone("leg_l", "root", -18, 84), bone("leg_r", "root", 18, 84)]


# Each vidling looks like its portrait (Ava: curly dark hair, medium skin, a berry top).
VIDLINGS = [("vid_ava", "purple", 2, "curls"), ("vid_ben", "blue", 1, "tuft"), ("vid_cleo", "purple", 2, "bun"),
            ("vid_dax", "green", 3, "spike"), ("vid_eve", "gold", 0, "bob"), ("vid_finn", "grey", 1, "spike"),
            ("vid_gia", "red", 4, "bun"), ("vid_hugo", "blue", 2, "tuft"), ("vid_ivy", "green", 0, "bob"),
            ("vid_jay", "purple", 3, "spike"), ("vid_kit", "gold", 4, "tuft"), ("vid_lou", "grey", 2, "bun"),
            ("vid_max", "blue", 3, "spike"), ("vid_nia", "purple", 1, "bob"), ("fvid_0", "gold", 2, "tuft"),
            ("fvid_1", "green", 4, "bun"), ("fvid_2", "red", 1, "spike"), ("fvid_3", "grey", 3, "bob"),
            ("fvid_4", "blue", 0, "bun")]


def vidling():
    for name, hue, tone, hair in VIDLINGS:
        vidling_parts(name, hue, SKIN_TONES[tone], hair)
    slots = [slot("shadow", "root", "shadow"), slot("leg_l", "leg_l", "leg"), slot("leg_r", "leg_r", "leg"),
             slot("arm_l", "arm_l", "arm"), slot("body", "body", "body"), slot("head", "head", "head"),
             slot("arm_r", "arm_r", "arm")]
    default = [att("shadow", "sk_shadow", "shadow", 0, 34), att("leg_l", "sk_limb_leg", "leg", 0, -28), att("leg_r", "sk_limb_leg", "leg", 0, -28),
               att("arm_l", "sk_limb_arm", "arm", 0, -22), att("arm_r", "sk_limb_arm", "arm", 0, -22),
               att("body", f"sk_{VIDLINGS[0][0]}_body", "body", 0, 40), att("head", f"sk_{VIDLINGS[0][0]}_head", "head", 0, 34)]
    skins = [{"Name": "default", "Attachments": default}]
    for name, *_ in VIDLINGS:
        skins.append({"Name": name, "Attachments": [att("body", f"sk_{name}_body", "body", 0, 40), att("head", f"sk_{name}_head", "head", 0, 34)]})
    return {"Bones": figure_bones(), "Slots": slots, "Skins": skins,
            "Events": [{"Name": "footstep"}, {"Name": "pose"}, {"Name": "land"}], "Animations": figure_animations(None)}


GEAR = {"hair": ["hair_short", "hair_long"], "face": ["face_glasses"], "skull": ["skull_cap"],
        "top": ["top_hoodie", "top_jacket", "top_dress"], "legs": ["legs_jeans"], "shoes": ["shoes_boots", "shoes_sneakers"]}


def avatar():
    b = figure_bones() + [bone("foot_l", "leg_l", 0, -44), bone("foot_r", "leg_r", 0, -44)]
    slots = [slot("shadow", "root", "shadow"), slot("leg_l", "leg_l"), slot("leg_r", "leg_r"),
             slot("shoe_l", "foot_l"), slot("shoe_r", "foot_r"), slot("arm_l", "arm_l", "arm"),
             slot("top", "body"), slot("hair_back", "head"), slot("head", "head", "head"), slot("skull", "head"),
             slot("hair", "head"), slot("face", "head"), slot("arm_r", "arm_r", "arm")]
    default = [att("shadow", "sk_shadow", "shadow", 0, 34), att("arm_l", "sk_av_arm", "arm", 0, -22), att("arm_r", "sk_av_arm", "arm", 0, -22),
               att("head", "sk_av_head", "head", 0, 34)]
    skins = [{"Name": "default", "Attachments": default}]
    place = {"hair_short": ("hair", 0, 62), "hair_long": ("hair_back", 0, 26), "face_glasses": ("face", 0, 30),
             "skull_cap": ("skull", 0, 58), "top_hoodie": ("top", 0, 40), "top_jacket": ("top", 0, 40), "top_dress": ("top", 0, 30)}
    for slot_key, names in GEAR.items():
        for n in names:
            if slot_key == "legs":
                atts = [att("leg_l", f"sk_av_{n}", "leg", 0, -20), att("leg_r", f"sk_av_{n}", "leg", 0, -20)]
            elif slot_key == "shoes":
                atts = [att("shoe_l", f"sk_av_{n}", "shoe", 4, 0), att("shoe_r", f"sk_av_{n}", "shoe", 4, 0)]
            else:
                s, x, y = place[n]
                atts = [att(s, f"sk_av_{n}", slot_key, x, y)]
            skins.append({"Name": f"{slot_key}:{n}", "Attachments": atts})
    # Slots start with the names the gear skins fill.
    for s in slots:
        s.setdefault("Attachment", {"leg_l": "leg", "leg_r": "leg", "shoe_l": "shoe", "shoe_r": "shoe", "top": "top",
                                    "hair_back": "hair", "skull": "skull", "hair": "hair", "face": "face"}.get(s["Name"]))
        if s["Attachment"] is None:
            del s["Attachment"]
    return {"Bones": b, "Slots": slots, "Skins": skins,
            "Events": [{"Name": "footstep"}, {"Name": "pose"}, {"Name": "land"}], "Animations": figure_animations(None)}


def fade(slot_name, times_alphas):
    return {"Slot": slot_name, "Color": [{"Time": t, "Color": "#FFFFFF%02X" % round(a * 255)} for t, a in times_alphas]}


def statup():
    return {"Bones": [bone("root"), bone("arrow", "root", -80, 0), bone("plate", "root", 40, 0)],
            "Slots": [slot("plate", "plate", "plate"), slot("arrow", "arrow", "arrow")],
            "Skins": [{"Name": "default", "Attachments": [att("plate", "sk_fx_plate", "plate"), att("arrow", "sk_fx_arrow", "arrow")]}],
            "Events": [{"Name": "StatUpAppear"}, {"Name": "TextFade"}, {"Name": "TextDisappear"}],
            "Animations": [{"Name": "animation", "Duration": 1.8,
                            "Bones": [{"Bone": "arrow", "Translate": keys([(0, (0, -40)), (0.25, (0, 10)), (0.4, (0, 0)), (1.4, (0, 20)), (1.8, (0, 60))], "XY"),
                                       "Scale": keys([(0, (0.3, 0.3)), (0.25, (1.15, 1.15)), (0.4, (1, 1))], "XY")},
                                      {"Bone": "plate", "Scale": keys([(0, (0.2, 0.2)), (0.3, (1.1, 1.1)), (0.45, (1, 1))], "XY")}],
                            "Slots": [fade("arrow", [(0, 0), (0.2, 1), (1.4, 1), (1.8, 0)]), fade("plate", [(0, 0), (0.25, 1), (1.0, 1), (1.5, 0)])],
                            "Events": [{"Time": 0.25, "Name": "StatUpAppear"}, {"Time": 1.0, "Name": "TextFade"}, {"Time": 1.6, "Name": "TextDisappear"}]}]}


def spin(duration, turns=1):
    return keys([(duration * i / 4, -90 * turns * i) for i in range(5)])


def cutscene(names_times, duration, extra_bones=(), extra_slots=(), atts=(), anim_bones=(), anim_slots=(), name="animation"):
    events = sorted({n for n, _ in names_times})
    return {"Name": name, "Duration": duration, "Bones": list(anim_bones), "Slots": list(anim_slots),
            "Events": [{"Time": t, "Name": n} for n, t in sorted(names_times, key=lambda e: e[1])]}, events


def upgrade_game():
    front_events = [("ConstructionAnimation_START", 0.1), ("LevelNumberFade_START", 0.4), ("ComputerFade_START", 1.0),
                    ("BannerTextFade_START", 1.4), ("LevelNumberIncrease", 1.8), ("TapToContinue", 2.4),
                    ("LevelNumberFade_START", 2.8), ("BannerTextFade_START", 2.9), ("ComputerFade_START", 3.0),
                    ("LevelNumberFade_END", 3.2), ("BannerTextFade_END", 3.3)]
    anim, events = cutscene(front_events, 3.6, anim_bones=[
        {"Bone": "hammer", "Rotate": keys([(0, 0), (0.2, 40), (0.4, -10), (0.6, 40), (0.8, -10), (1.0, 0)]),
         "Translate": keys([(0, (0, 0)), (1.0, (0, 0)), (1.2, (140, 200))], "XY")},
        {"Bone": "sparkle", "Scale": keys([(0, (0, 0)), (0.95, (0, 0)), (1.1, (1.4, 1.4)), (1.4, (0, 0))], "XY"),
         "Rotate": keys([(0, 0), (1.4, 180)])},
        {"Bone": "banner", "Scale": keys([(0, (0, 0)), (1.3, (0, 0)), (1.5, (1.1, 1.1)), (1.6, (1, 1)), (2.8, (1, 1)), (3.0, (0, 0))], "XY")}],
        anim_slots=[fade("hammer", [(0, 1), (1.0, 1), (1.2, 0)])])
    front = {"Bones": [bone("root"), bone("hammer", "root", 90, 20), bone("sparkle", "root", 40, 40), bone("banner", "root", 0, 200)],
             "Slots": [slot("hammer", "hammer", "hammer"), slot("sparkle", "sparkle", "sparkle"), slot("banner", "banner", "banner")],
             "Skins": [{"Name": "default", "Attachments": [att("hammer", "sk_fx_hammer", "hammer"), att("sparkle", "sk_fx_sparkle", "sparkle"),
                                                          att("banner", "sk_fx_banner", "banner")]}],
             "Events": [{"Name": n} for n in events], "Animations": [anim]}
    back = {"Bones": [bone("root"), bone("ray", "root", 0, 40), bone("room", "root")],
            "Slots": [slot("ray", "ray", "ray"), slot("room", "room", "room")],
            "Skins": [{"Name": "default", "Attachments": [att("ray", "sk_fx_ray", "ray"), att("room", "sk_fx_room", "room")]}],
            "Events": [], "Animations": [{"Name": "animation", "Duration": 3.6, "Bones": [
                {"Bone": "ray", "Rotate": spin(3.6)}, {"Bone": "room", "Scale": keys([(0, (0.6, 0.6)), (0.4, (1.05, 1.05)), (0.5, (1, 1))], "XY")}],
                "Slots": [fade("ray", [(0, 0), (0.4, 1), (3.2, 1), (3.6, 0)])]}]}
    return front, back


def vidling_upgrade():
    ev = [("LevelNumberFade_START", 0.3), ("BannerTextFade_START", 0.8), ("LevelNumberIncrease", 1.4), ("TapToContinue", 2.0),
          ("LevelNumberFade_START", 2.4), ("BannerTextFade_START", 2.5), ("LevelNumberFade_END", 2.7), ("BannerTextFade_END", 2.8)]
    anim, events = cutscene(ev, 3.0, anim_bones=[
        {"Bone": "ray", "Rotate": spin(3.0)},
        {"Bone": "star", "Scale": keys([(0, (0, 0)), (1.3, (0, 0)), (1.45, (1.3, 1.3)), (1.6, (1, 1)), (2.5, (1, 1)), (2.8, (0, 0))], "XY")},
        {"Bone": "banner", "Scale": keys([(0, (0, 0)), (0.7, (0, 0)), (0.9, (1.1, 1.1)), (1.0, (1, 1)), (2.5, (1, 1)), (2.7, (0, 0))], "XY")}],
        anim_slots=[fade("ray", [(0, 0), (0.3, 1), (2.6, 1), (3.0, 0)])])
    return {"Bones": [bone("root"), bone("ray", "root"), bone("star", "root", 120, 120), bone("banner", "root", 0, 260)],
            "Slots": [slot("ray", "ray", "ray"), slot("star", "star", "star"), slot("banner", "banner", "banner")],
            "Skins": [{"Name": "default", "Attachments": [att("ray", "sk_fx_ray", "ray"), att("star", "sk_fx_star", "star"), att("banner", "sk_fx_banner", "banner")]}],
            "Events": [{"Name": n} for n in events], "Animations": [anim]}


def unlock_animation():
    ev = [("BannerTextFade_START", 0.3), ("UnlockableFade_START", 0.6), ("DetailTextFade_START", 0.9), ("TapToContinue", 1.5),
          ("BannerTextFade_START", 1.9), ("UnlockableFade_START", 2.0), ("DetailTextFade_START", 2.1),
          ("BannerTextFade_END", 2.3), ("UnlockableFade_END", 2.35), ("DetailTextFade_END", 2.4)]
    anim, events = cutscene(ev, 2.6, anim_bones=[
        {"Bone": "ray", "Rotate": spin(2.6)},
        {"Bone": "burst", "Scale": keys([(0, (0, 0)), (0.5, (0, 0)), (0.7, (1.3, 1.3)), (0.9, (1, 1)), (2.0, (1, 1)), (2.3, (0, 0))], "XY")},
        {"Bone": "banner", "Scale": keys([(0, (0, 0)), (0.2, (0, 0)), (0.35, (1.1, 1.1)), (0.45, (1, 1)), (1.9, (1, 1)), (2.1, (0, 0))], "XY")}],
        anim_slots=[fade("ray", [(0, 0), (0.3, 1), (2.2, 1), (2.6, 0)])])
    return {"Bones": [bone("root"), bone("ray", "root"), bone("burst", "root"), bone("banner", "root", 0, 260)],
            "Slots": [slot("ray", "ray", "ray"), slot("burst", "burst", "burst"), slot("banner", "banner", "banner")],
            "Skins": [{"Name": "default", "Attachments": [att("ray", "sk_fx_ray", "ray"), att("burst", "sk_fx_burst", "burst"), att("banner", "sk_fx_banner", "banner")]}],
            "Events": [{"Name": n} for n in events], "Animations": [anim]}


def level_up_screen():
    part1 = {"Name": "Part1", "Duration": 3.0, "Bones": [
        {"Bone": "counter", "Translate": keys([(0, (0, -200)), (0.3, (0, -200)), (2.4, (0, 200)), (3.0, (0, 200))], "XY")},
        {"Bone": "ray", "Rotate": spin(3.0)},
        {"Bone": "star", "Scale": keys([(0, (0, 0)), (0.8, (0, 0)), (1.0, (1.2, 1.2)), (1.1, (1, 1))], "XY")}],
        "Slots": [fade("ray", [(0, 0), (0.8, 1)]), fade("flash", [(0, 0), (2.5, 0), (2.6, 1), (3.0, 1)])],
        "Events": [{"Time": 0.3, "Name": "SubNumberAppear"}, {"Time": 0.8, "Name": "EnterVidling"},
                   {"Time": 1.0, "Name": "SubCounterChange"}, {"Time": 2.6, "Name": "GoWhite"}]}
    part2 = {"Name": "Part2", "Duration": 2.0, "Bones": [{"Bone": "ray", "Rotate": spin(2.0)},
                                                          {"Bone": "star", "Scale": keys([(0, (1, 1)), (1.0, (1.08, 1.08)), (2.0, (1, 1))], "XY")}],
             "Slots": [fade("flash", [(0, 0)])]}
    return {"Bones": [bone("root"), bone("ray", "root"), bone("star", "root", 0, 300), bone("counter", "root")],
            "Slots": [slot("ray", "ray", "ray"), slot("star", "star", "star"), slot("flash", "root", "flash", "#FFFFFF00")],
            "Skins": [{"Name": "default", "Attachments": [att("ray", "sk_fx_ray", "ray"), att("star", "sk_fx_star", "star"),
                                                         {"Slot": "flash", "Name": "flash", "Sprite": "sk_fx_flash", "Width": 1080, "Height": 1920}]}],
            "Events": [{"Name": n} for n in ["SubNumberAppear", "EnterVidling", "SubCounterChange", "GoWhite"]],
            "Animations": [part1, part2]}


def crate():
    skins = [{"Name": "default", "Attachments": [att("burst", "sk_fx_burst", "burst"), att("shadow", "sk_shadow", "shadow")]}]
    for kind in CRATES:
        skins.append({"Name": kind, "Attachments": [att("box", f"sk_crate_box_{kind}", "box", 0, 48), att("lid", f"sk_crate_lid_{kind}", "lid", 0, 0)]})
    spawn = {"Name": "Spawn", "Duration": 0.5, "Bones": [
        {"Bone": "crate", "Translate": keys([(0, (0, 500)), (0.3, (0, 0)), (0.4, (0, 20)), (0.5, (0, 0))], "XY"),
         "Scale": keys([(0, (1, 1)), (0.3, (1.15, 0.85)), (0.4, (0.95, 1.05)), (0.5, (1, 1))], "XY")}],
        "Slots": [fade("burst", [(0, 0)])], "Events": [{"Time": 0.3, "Name": "land"}]}
    idle = {"Name": "IdleLoop", "Duration": 1.2, "Bones": [
        {"Bone": "crate", "Rotate": keys([(0, 0), (0.3, 3), (0.6, 0), (0.9, -3), (1.2, 0)])},
        {"Bone": "lid", "Translate": keys([(0, (0, 0)), (0.6, (0, 4)), (1.2, (0, 0))], "XY")}],
        "Slots": [fade("burst", [(0, 0)])]}
    open_ = {"Name": "Open", "Duration": 1.2, "Bones": [
        {"Bone": "crate", "Rotate": keys([(0, 0), (0.1, -6), (0.2, 6), (0.3, -8), (0.4, 8), (0.5, -4), (0.6, 0)])},
        {"Bone": "lid", "Translate": keys([(0, (0, 0)), (0.55, (0, 0)), (0.8, (60, 380)), (1.2, (120, 700))], "XY"),
         "Rotate": keys([(0, 0), (0.55, 0), (1.2, -70)])},
        {"Bone": "burst", "Scale": keys([(0, (0, 0)), (0.55, (0, 0)), (0.75, (2.2, 2.2)), (1.2, (3, 3))], "XY")}],
        "Slots": [fade("burst", [(0, 0), (0.55, 0), (0.65, 1), (1.2, 0)]), fade("lid", [(0, 1), (0.9, 1), (1.2, 0)])],
        "Events": [{"Time": 0.6, "Name": "explosion"}, {"Time": 0.1, "Name": "shake"}]}
    open_["Events"].sort(key=lambda e: e["Time"])
    return {"Bones": [bone("root"), bone("crate", "root"), bone("lid", "crate", 0, 100), bone("burst", "root", 0, 90)],
            "Slots": [slot("shadow", "root", "shadow"), slot("burst", "burst", "burst"), slot("box", "crate", "box"), slot("lid", "lid", "lid")],
            "Skins": skins, "Events": [{"Name": "land"}, {"Name": "shake"}, {"Name": "explosion"}],
            "Animations": [spawn, idle, open_]}


def main():
    shared_parts()
    crate_parts()
    skeletons = {"vidling": vidling(), "avatar": avatar(), "statup": statup(), "vidling_upgrade": vidling_upgrade(),
                 "unlock_animation": unlock_animation(), "level_up_screen": level_up_screen(), "crate": crate()}
    skeletons["upgrade_game_front"], skeletons["upgrade_game_back"] = upgrade_game()
    os.makedirs(ART, exist_ok=True)
    os.makedirs(OUT, exist_ok=True)
    for name, text in sorted(parts.items()):
        with open(os.path.join(ART, name + ".svg"), "w") as f:
            f.write(text)
    for name, data in sorted(skeletons.items()):
        with open(os.path.join(OUT, name + ".json"), "w") as f:
            json.dump(data, f, indent=1)
            f.write("\n")
    print(f"{len(parts)} parts, {len(skeletons)} skeletons")


if __name__ == "__main__":
    main()
