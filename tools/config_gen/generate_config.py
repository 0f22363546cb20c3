#!/usr/bin/env python3
"""Writes the sample game's configuration tables, catalog and stores.

    tools/config_gen/generate_config.py            # writes content/config, catalog, stores
    tools/config_gen/generate_config.py --report   # prints the simulated play timeline

The economy is described in docs/economy.md. Mission targets of the first
prestige are taken from a simulated session of active play, so the first
prestige lands where the design wants it (about 40 minutes).
"""
import argparse
import json
import math
import os
import sys

import content_check

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
MODIFIER = 0.75  # the game scales InitialCost, RevenueBase, Mult, Add and AutomationCost by this
MAIN = "main"
FEST = "festival"
MAX_PRESTIGE = 12      # the last main-world prestige with goals
FINAL_PRESTIGE = MAX_PRESTIGE + 1  # reached from it: no goals, so no further prestige, but every table has its rows
# Bundles the worlds' prestige rows name as their free crate.
FREE_CRATES = ("FreeCrate", "FreeCrateBig", "FestivalFreeCrate")
FEST_FINAL_PRESTIGE = 1  # the festival auto-prestiges once, into a goal-free final run
CONFIG_VERSION = 1

# ---- Generators (rooms) ------------------------------------------------------
ROOMS = [
    # id, name, production seconds, coefficient
    ("gen_vlog", "Daily Vlog", 1.5, 1.07),
    ("gen_unboxing", "Unboxing", 3.0, 1.15),
    ("gen_gaming", "Let's Play", 6.0, 1.14),
    ("gen_cooking", "Cooking Show", 12.0, 1.13),
    ("gen_music", "Music Covers", 24.0, 1.12),
    ("gen_fitness", "Fitness Stream", 48.0, 1.11),
    ("gen_travel", "Travel Diary", 96.0, 1.10),
    ("gen_science", "Science Lab", 192.0, 1.09),
    ("gen_comedy", "Sketch Comedy", 384.0, 1.08),
    ("gen_film", "Short Films", 768.0, 1.07),
]
UNLOCK_GROWTH = 13.0   # each room's first level costs this much more than the last
FIRST_UNLOCK = 4.0     # views, as the player sees them (after the modifier)
FIRST_RATE = 0.8       # views per second per level of the first room
RATE_GROWTH = 6.2      # each room pays this much more per second per level than the last
MILESTONES = [10, 25, 50, 100, 200, 300, 400, 500]
MILESTONE_VALUES = [2, 2, 2, 2, 1.5, 1.5, 2, 3]


def room_stats(index):
    _, _, seconds, coef = ROOMS[index]
    unlock = FIRST_UNLOCK * UNLOCK_GROWTH ** index
    # Revenue per cycle per level: the room's rate times its cycle, so slow
    # rooms pay big lumps at the same rate per second.
    revenue = FIRST_RATE * RATE_GROWTH ** index * seconds
    return {"unlock": unlock, "coef": coef, "seconds": seconds, "revenue": revenue, "mult": unlock}


def automation_cost(index, prestige):
    return FIRST_UNLOCK * UNLOCK_GROWTH ** index * 25 * (1 + 0.5 * prestige)


def milestone_multiplier(level, prestige):
    m = 1.0
    for lv, v in zip(MILESTONES, MILESTONE_VALUES):
        if level >= lv:
            m *= v
    return m


def simulate(minutes, prestige_bonus=1.0):
    """Active play: the player taps every room that is not automated once per
    cycle at 60% efficiency, and buys, each second, whatever pays back fastest."""
    stats = [room_stats(i) for i in range(len(ROOMS))]
    levels = [0] * len(ROOMS)
    automated = [False] * len(ROOMS)
    views = FIRST_UNLOCK  # the new-world grant pays for the first room
    lifetime = 0.0
    timeline = []

    def rate(i, lv=None, auto=None):
        lv = levels[i] if lv is None else lv
        auto = automated[i] if auto is None else auto
        if lv == 0:
            return 0.0
        eff = 1.0 if auto else 0.6
        return stats[i]["revenue"] * lv * milestone_multiplier(lv, 0) * prestige_bonus / stats[i]["seconds"] * eff

    def price(i):
        if levels[i] == 0:
            return stats[i]["unlock"]
        return stats[i]["mult"] * stats[i]["coef"] ** levels[i]

    for second in range(minutes * 60):
        while True:
            best = None
            for i in range(len(ROOMS)):
                if i > 0 and levels[i - 1] == 0:
                    break
                p = price(i)
                gain = rate(i, levels[i] + 1) - rate(i)
                if levels[i] == 0:
                    gain = max(gain, 1e-9) * 3  # a new room is worth more than its first rate
                if gain > 0 and (best is None or p / gain < best[0]):
                    best = (p / gain, "level", i, p)
                if levels[i] > 0 and not automated[i]:
                    a = automation_cost(i, 0)
                    g = rate(i, auto=True) - rate(i)
                    if g > 0 and a / g < best[0]:
                        best = (a / g, "auto", i, a)
            if best is None or best[3] > views:
                break
            _, kind, i, p = best
            views -= p
            if kind == "level":
                levels[i] += 1
                if levels[i] in (1, 10, 25, 50, 100):
                    timeline.append((second, f"{ROOMS[i][0]} level {levels[i]}"))
            else:
                automated[i] = True
                timeline.append((second, f"{ROOMS[i][0]} automated"))
        income = sum(rate(i) for i in range(len(ROOMS)))
        views += income
        lifetime += income
    return timeline, levels, lifetime


# ---- Items -------------------------------------------------------------------
RARITIES = ["Common", "Rare", "Epic", "Legendary"]
VIDLINGS = [
    # id, name, room, rarity
    ("vid_ava", "Ava", 0, "Common"), ("vid_ben", "Ben", 1, "Common"), ("vid_cleo", "Cleo", 2, "Common"),
    ("vid_dax", "Dax", 3, "Rare"), ("vid_eve", "Eve", 4, "Rare"), ("vid_finn", "Finn", 5, "Rare"),
    ("vid_gia", "Gia", 6, "Epic"), ("vid_hugo", "Hugo", 7, "Epic"), ("vid_ivy", "Ivy", 8, "Legendary"),
    ("vid_jay", "Jay", 9, "Legendary"),
    # helpers: a second vidling in some rooms
    ("vid_kit", "Kit", 0, "Rare"), ("vid_lou", "Lou", 2, "Epic"), ("vid_max", "Max", 4, "Common"),
    ("vid_nia", "Nia", 6, "Rare"),
]
BUSINESSES = [
    ("biz_camera", "Camera Shop", "global", "Common"), ("biz_studio", "Sound Studio", "gen_music", "Rare"),
    ("biz_kitchen", "Test Kitchen", "gen_cooking", "Rare"), ("biz_agency", "Talent Agency", "global", "Epic"),
    ("biz_network", "Network Deal", "global", "Legendary"),
]
GEAR = [
    # id, name, slot, sex, colourable, default, rarity, affects, icon
    # Owned gear adds up per room (two items of 1.5 give 3), so each boosting
    # item has a room of its own and the sum equals the item's own figure.
    ("gear_hair_short", "Short Hair", "Hair", "Uni", True, True, "Common", "", "Gear_Cap"),
    ("gear_hair_long", "Long Hair", "Hair", "Uni", True, True, "Common", "", "Gear_Headphones"),
    ("gear_face_glasses", "Glasses", "Face", "Uni", False, False, "Rare", "gen_science", "Gear_Sunglasses"),
    ("gear_skull_cap", "Beanie", "Skull", "Uni", True, False, "Common", "gen_gaming", "Gear_Cap"),
    ("gear_top_hoodie", "Hoodie", "Top", "Uni", True, True, "Common", "", "Gear_Hoodie"),
    ("gear_top_jacket", "Stage Jacket", "Top", "Male", True, False, "Epic", "gen_music", "Gear_Shirt"),
    ("gear_top_dress", "Sun Dress", "Top", "Female", True, False, "Epic", "gen_fitness", "Gear_Shirt"),
    ("gear_legs_jeans", "Jeans", "Legs", "Uni", True, True, "Common", "", "Gear_Shirt"),
    ("gear_shoes_sneakers", "Sneakers", "Shoes", "Uni", True, True, "Common", "", "Gear_Sneakers"),
    ("gear_shoes_boots", "Gold Boots", "Shoes", "Uni", False, False, "Legendary", "gen_film", "Gear_Sneakers"),
]
RANK_STEPS = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]
RARITY_POWER = {"Common": 1.0, "Rare": 1.4, "Epic": 2.0, "Legendary": 3.0}
FESTIVAL_VIDLINGS = [("fvid_%d" % i, name, i, r) for i, (name, r) in enumerate(
    [("Pip", "Common"), ("Quin", "Common"), ("Rue", "Rare"), ("Sol", "Rare"), ("Tam", "Epic")])]
FEST_ROOMS = ROOMS[:5]


def money_multiplier(rarity, step):
    # The first rank already boosts (a quarter of a rank's step), so a new
    # vidling's cut-scene has a gain to show.
    return round(1 + RARITY_POWER[rarity] * max(step, 0.5) * 0.5, 3)


def time_multiplier(rarity, step):
    # Cycle times are divided by this: above 1 speeds the room up (the cycle
    # shrinks to 1 - 0.04 * power * step of its length, at most halved).
    return round(1 / max(0.5, 1 - 0.04 * RARITY_POWER[rarity] * step), 3)


def gear_multiplier(rarity, step):
    # Gear rows carry the rank's figure whole (no growth), so production and
    # the gear windows' "a + b x rank" text show the same number.
    return round(1 + 0.1 * RARITY_POWER[rarity] * (step + 1), 3)


VIDLING_FACES = 12
BUSINESS_UNLOCK = 2  # the prestige from which game cards can be had
BUSINESS_ICONS = {"biz_camera": "Business_Camera", "biz_studio": "Business_Studio", "biz_kitchen": "Business_Phone",
                  "biz_agency": "Business_Chart", "biz_network": "Business_Chart"}


def item_rows():
    rows = []

    def add(item_id, kind, world, rarity, affect, unlock, icon, name, skin, slot="", sex="", colourable="", default=""):
        for step in RANK_STEPS:
            rows.append({
                "Id": item_id, "Type": kind, "World": world, "Rarity": rarity, "AffectId": affect,
                "UnlockPrestige": str(unlock), "DisplayIcon": icon, "DisplayName": name, "SkinName": skin,
                "LinkBackURL": "", "GearSlot": slot, "GearSex": sex, "GearColourable": colourable,
                "GearIsDefault": default,
                "StartMoneyMultiplier": str(gear_multiplier(rarity, step) if kind == "Gear"
                                            else money_multiplier(rarity, step)),
                "RepeatMoneyMultiplier": str(0.0 if kind == "Gear" else money_multiplier(rarity, step)),
                "StartTimeMultiplier": str(time_multiplier(rarity, step) if kind != "Gear" else 1.0),
                "RepeatTimeMultiplier": str(time_multiplier(rarity, step) if kind != "Gear" else 1.0),
                "Level": str(step),
            })

    # Icons are the sprite names the packages hold (faces, business and gear art).
    def face(index):
        return "VidlingFace_%02d" % (index % VIDLING_FACES + 1)

    for index, (vid_id, name, room, rarity) in enumerate(VIDLINGS):
        add(vid_id, "Manager", MAIN, rarity, ROOMS[room][0], 0 if room < 5 else 1, face(index), name, vid_id)
    for biz_id, name, affect, rarity in BUSINESSES:
        add(biz_id, "Business", MAIN, rarity, affect, BUSINESS_UNLOCK, BUSINESS_ICONS[biz_id], name, "")
    for gid, name, slot, sex, colourable, default, rarity, affect, icon in GEAR:
        add(gid, "Gear", MAIN, rarity, affect, 0, icon, name, gid.replace("gear_", ""), slot, sex,
            "true" if colourable else "false", "true" if default else "false")
    for index, (vid_id, name, room, rarity) in enumerate(FESTIVAL_VIDLINGS):
        add(vid_id, "Manager", FEST, rarity, FEST_ROOMS[room][0], 0, face(len(VIDLINGS) + index), name, vid_id)
    return rows


def cost_rows():
    rows = []
    for world in (MAIN, FEST):
        for kind in ("Manager", "Business", "Gear"):
            for rarity in RARITIES:
                scale = {"Common": 1, "Rare": 3, "Epic": 8, "Legendary": 20}[rarity]
                for rank in range(len(RANK_STEPS) - 1):
                    cards = [2, 4, 8, 15, 30, 50, 80, 120, 200][rank]
                    cost = [5, 10, 25, 50, 100, 200, 400, 800, 1500][rank] * scale
                    rows.append({"World": world, "Type": kind, "Rarity": rarity, "CardCost": str(cards),
                                 "Cost": str(cost)})
    return rows


# ---- Prestiges (slot rows) and world prestige rules -----------------------------
def automating_vidling(room):
    for vid_id, _, r, _ in VIDLINGS:
        if r == room:
            return vid_id
    raise ValueError(room)


def prestige_rows():
    rows = []
    for prestige in range(FINAL_PRESTIGE + 1):
        for i, room in enumerate(ROOMS):
            row = {"World": MAIN, "Prestige": str(prestige), "Id": room[0],
                   "AutomatingManager": automating_vidling(i),
                   "AutomatingLevel": str(1 + prestige // 4),
                   "AutomationCost": fmt_number(automation_cost(i, prestige) / MODIFIER)}
            for lv, v in zip(MILESTONES, MILESTONE_VALUES):
                row[str(lv)] = fmt_number(v)
            rows.append(row)
    for prestige in range(FEST_FINAL_PRESTIGE + 1):
        for i, room in enumerate(FEST_ROOMS):
            row = {"World": FEST, "Prestige": str(prestige), "Id": room[0], "AutomatingManager": FESTIVAL_VIDLINGS[i][0],
                   "AutomatingLevel": "1", "AutomationCost": fmt_number(automation_cost(i, prestige) / MODIFIER)}
            for lv, v in zip(MILESTONES, MILESTONE_VALUES):
                row[str(lv)] = fmt_number(v)
            rows.append(row)
    return rows


def fmt_number(x):
    if float(x).is_integer():
        return str(int(x))
    return repr(round(float(x), 6))


def generator_slot_rows():
    rows = []
    for world, rooms, speed in ((MAIN, ROOMS, 1.0), (FEST, FEST_ROOMS, 0.5)):
        for i, room in enumerate(rooms):
            s = room_stats(i)
            # Stored before the modifier: the game multiplies by 0.75 when it parses.
            rows.append({"World": world, "Id": room[0], "InitialCost": round(s["unlock"] / MODIFIER, 4),
                         "Coefficient": s["coef"], "ProductionTime": s["seconds"] * speed,
                         "RevenueBase": round(s["revenue"] / MODIFIER, 4), "Mult": round(s["mult"] / MODIFIER, 4),
                         "Add": 0})
    return rows


def prestige_cost(prestige):
    return 8 + prestige // 2


def world_prestige_rows():
    rows = []
    for p in range(FINAL_PRESTIGE + 1):
        rows.append({"WorldId": MAIN, "Prestige": p, "PrestigeCost": prestige_cost(p),
                     "PrestigeReward": "PrestigeReward%02d" % min(p, 5), "FreeCrateBundleId": "FreeCrate" if p < 3 else "FreeCrateBig",
                     "MaxActiveMissions": 3, "MinSubs": 50 + 25 * p, "SubModifier": 12.0})
    for p in range(FEST_FINAL_PRESTIGE + 1):
        rows.append({"WorldId": FEST, "Prestige": p, "PrestigeCost": 6, "PrestigeReward": "FestivalPrestigeReward",
                     "FreeCrateBundleId": "FestivalFreeCrate", "MaxActiveMissions": 3, "MinSubs": 10 + 10 * p,
                     "SubModifier": 4.0})
    return rows


# ---- Missions -------------------------------------------------------------------
def missions(timeline):
    rows = []

    def add(world, prestige, n, mtype, amount, data, reward_type, reward, position="ANY", progress_inactive=False,
            auto_complete=False, bucket="", always=True):
        rows.append({"Id": f"{world}_p{prestige:02d}_m{n:02d}", "World": world, "Prestige": prestige,
                     "Description": "", "DisplayName": f"Goal {n + 1}", "MissionType": mtype,
                     "AmountRequired": amount, "StringData": data, "RewardType": reward_type, "RewardId": reward,
                     "Position": position, "ProgressInactive": progress_inactive,
                     "AutoCompleteIfNew": auto_complete, "Bucket": bucket, "AlwaysAdd": always})

    # First prestige: targets from the simulated session.
    first = [  # (simulated minute of active play when reached)
        # The first goal hands out Ava, the vlog's automating vidling, so the
        # player can automate the first room right after.
        ("PurchaseGeneratorLevel", 10, "0", "MANAGER", "MissionPackVidling"),  # 4
        ("AutomateGenerator", 1, "0", "HARD", "MissionHard"),                  # 4
        ("EarnViewsFromGenerator", 2000, "1", "PACK", "MissionPackCommon"),    # 8
        ("SpendCurrency", 500, MAIN + "_Soft", "SOFT", "MissionSoft"),         # 8
        ("CollectItem", 1, "vid_ben", "PACK", "MissionPackCommon"),            # from the first packs
        ("GeneratorMilestoneReached", 4, "", "PACK", "MissionPackRare"),       # 17
        ("ReachLevelWithGenerators", 2, "25", "SECONDARY", "MissionSecondary"),  # 19
        ("EarnSoftCurrency", 600, "", "SUBS", "MissionSubs"),                  # 20
        ("GeneratorMilestoneReached", 8, "", "PACK", "MissionPackRare"),       # 36
        ("PurchaseGeneratorLevel", 10, "4", "PACK", "MissionPackCommon"),      # 37
    ]
    for n, (mtype, amount, data, rt, reward) in enumerate(first):
        add(MAIN, 0, n, mtype, amount, data, rt, reward, position=["LEFT", "MIDDLE", "RIGHT"][n % 3])
    # A test-bucket variant, for players of bucket B only.
    add(MAIN, 0, 90, "PurchaseGeneratorLevel", 25, "0", "PACK", "MissionPackCommon", bucket="B", always=False)

    # Later prestiges cycle through the kinds the game can advance; a kind
    # whose source is missing (content_check.GOAL_SOURCES) is left out.
    later = [k for k in ["PurchaseGeneratorLevel", "ReachLevelWithGenerators", "EarnViewsFromGenerator",
                         "AutomateGenerator", "GeneratorMilestoneReached", "EarnCurrency", "UpgradeManagerToLevel",
                         "RankUpManager", "UpgradeBusinessToLevel", "RankUpBusiness", "UpgradeGearToLevel",
                         "RankUpGear", "SpendCurrency", "InteractWithVidling", "EarnSoftCurrency", "CollectItem"]
             if content_check.GOAL_SOURCES[k]]
    for p in range(1, MAX_PRESTIGE + 1):
        count = prestige_cost(p) + 2
        rooms = 10  # every room is open from the first prestige on
        for n in range(count):
            mtype = later[(n + p) % len(later)]
            if "Business" in mtype and p < BUSINESS_UNLOCK:
                mtype = mtype.replace("Business", "Manager")
            room = min(9, (n + p) % rooms)
            # Cards that drop from this prestige on: a common vidling, then a rare one.
            vidling = [v for v in VIDLINGS if v[3] in ("Common", "Rare")][(n + p) % 6][0]
            amount, data = {
                "PurchaseGeneratorLevel": (25 + 5 * p, str(room)),
                "ReachLevelWithGenerators": (min(rooms, 3 + p // 2), str(25 if p < 5 else 50)),
                "EarnViewsFromGenerator": (round(room_stats(room)["unlock"] * 20 * (1 + p)), str(room)),
                "AutomateGenerator": (1, str(room % 5)),
                "GeneratorMilestoneReached": (min(8 * rooms, 6 + 3 * p), ""),
                "EarnCurrency": (round(1e6 * 3 ** p), MAIN + "_Soft"),
                "UpgradeManagerToLevel": (2 + p // 6, vidling),
                "RankUpManager": (1, ""),
                "UpgradeBusinessToLevel": (2, "biz_camera"),
                "RankUpBusiness": (1, ""),
                "SpendCurrency": (round(2e6 * 3 ** p), MAIN + "_Soft"),
                "EarnSoftCurrency": (900 + 60 * p, ""),
                "CollectItem": (1 + p // 3, vidling),
            }[mtype]
            reward = ["MissionPackCommon", "MissionPackRare", "MissionSoft", "MissionHard", "MissionSecondary"][(n + p) % 5]
            rtype = {"MissionPackCommon": "PACK", "MissionPackRare": "PACK", "MissionSoft": "SOFT",
                     "MissionHard": "HARD", "MissionSecondary": "SECONDARY"}[reward]
            add(MAIN, p, n, mtype, amount, data, rtype, reward, progress_inactive=(mtype == "SpendCurrency"),
                auto_complete=(n == 0))
    for n, (mtype, amount, data) in enumerate([
            ("PurchaseGeneratorLevel", 10, "0"), ("AutomateGenerator", 1, "0"), ("EarnCurrency", 50000, FEST + "_Soft"),
            ("GeneratorMilestoneReached", 4, ""), ("ReachLevelWithGenerators", 2, "25"), ("EarnSoftCurrency", 300, ""),
            ("CollectItem", 1, "fvid_0"), ("PurchaseGeneratorLevel", 50, "4")]):
        add(FEST, 0, n, mtype, amount, data, "PACK", "FestivalMissionPack")
    return rows


# ---- Tutorial -------------------------------------------------------------------------
def tutorial():
    def step(s, prereq, start, start_id, start_data, end, end_id, end_data, point, point_id, element, pointer,
             text, location, required=True, unlocks="", bucket="", max_prestige=None):
        row = {"Step": s, "Prerequisite": prereq, "StartConditionType": start, "StartId": start_id,
               "StartData": start_data, "EndConditionType": end, "EndId": end_id, "EndData": end_data,
               "PointAtType": point, "PointAtId": point_id, "PointAtElement": element, "PointerAsset": pointer,
               "TestBucket": bucket, "Unlocks": unlocks, "Required": required, "Text": text,
               "TextLocation": location}
        if max_prestige is not None:
            row["MaxPrestige"] = max_prestige
        return row

    return [
        step("welcome", "", "BootUp", "", "", "TextComplete", "", "2", "Text", "", "", "INVALID",
             "Welcome to the house! Your vidlings make videos, and videos make views.", "MIDDLE"),
        step("first-record", "welcome", "None", "", "", "GeneratorAmount", "0", "1", "Generator", "0",
             "TapToRecordButton", "HAND", "Tap the camera to record your first vlog.", "BOTTOM"),
        step("first-level", "first-record", "SoftCurrencyAmount", "", "4", "GeneratorLevel", "0", "2", "Generator",
             "0", "UpgradeButton", "HAND", "Spend views to level the room up.", "BOTTOM"),
        step("buy-max", "first-level", "GeneratorLevel", "0", "5", "BuyMax", "", "", "MainUi", "BuyAmount", "",
             "ARROW", "Buy many levels at once with the buy amount switch.", "TOP", required=False),
        step("first-goal", "first-level", "MissionComplete", "", "", "MissionCollect", "", "", "Mission", "0",
             "CollectButton", "HAND", "Goal done! Collect your reward.", "TOP", unlocks="missions"),
        step("open-vidlings", "first-goal", "ManagerAmount", "", "1", "ShowPanel", "ManagerPanel", "",
             "Panel", "ManagerPanel", "", "ARROW", "Meet your vidlings.", "BOTTOM", unlocks="vidlings"),
        step("automate", "open-vidlings", "GeneratorLevel", "0", "10", "AutomateGenerator", "0", "",
             "Generator", "0", "AutomateButton", "HAND", "Hire Ava so the vlog records itself.", "BOTTOM"),
        step("milestones", "automate", "GeneratorLevel", "0", "10", "Timed", "", "3", "Text", "", "", "INVALID",
             "Every milestone level multiplies a room's views.", "MIDDLE", unlocks="milestone-rewards"),
        step("choose-name", "milestones", "Prestige", "", "1", "NameChosen", "", "", "UsernameSelect", "", "",
             "BOX", "Pick a channel name.", "MIDDLE", required=False, max_prestige=3),
        step("open-shop", "first-goal", "OpenWindow", "PrestigeDetailsWindow", "", "CloseWindow",
             "PrestigeDetailsWindow", "", "Window", "PrestigeDetailsWindow", "", "BOX",
             "Collect goals to unlock prestige.", "TOP", required=False, bucket="B"),
        step("purchase", "open-vidlings", "Purchase", "", "", "ManagerRank", "vid_ava", "1", "NewMission", "", "",
             "ARROW", "Rank up a vidling with spare cards.", "TOP", required=False),
        step("progress", "first-goal", "MissionProgress", "", "0.5", "CollectSoftCurrency", "", "100", "Accumulator",
             "", "", "INVALID", "Half way there!", "TOP", required=False),
    ]


# ---- Drops, bundles, catalog and stores ----------------------------------------------
CATEGORIES = ["CommonVidling", "RareVidling", "EpicVidling", "LegendaryVidling", "Business", "Gear"]


def prestige_drop_rates():
    by_rarity = {r: [v for v in VIDLINGS if v[3] == r] for r in RARITIES}
    out = {}
    for p in range(FINAL_PRESTIGE + 1):
        unlocked_rooms = 5 if p == 0 else 10
        table = {}
        for r in RARITIES:
            drops = []
            for vid_id, _, room, _ in by_rarity[r]:
                if room < unlocked_rooms:
                    drops.append({"Drop": vid_id, "MustOwn": False, "Weight": 10.0})
            if not drops:  # early prestiges: a higher-rarity pull falls back to a rare vidling
                drops = [{"Drop": v[0], "MustOwn": False, "Weight": 10.0} for v in by_rarity["Rare"] if v[2] < unlocked_rooms]
            table[r + "Vidling"] = drops
        table["Business"] = [{"Drop": b[0], "MustOwn": b[3] == "Legendary", "Weight": 8.0 if b[3] == "Common" else 3.0}
                             for b in BUSINESSES] if p >= 1 else [{"Drop": "biz_camera", "MustOwn": False, "Weight": 1.0}]
        table["Gear"] = [{"Drop": g[0], "MustOwn": False, "Weight": 5.0} for g in GEAR if not g[5]]
        out["%03d" % p] = table
    festival = {"CommonVidling": [{"Drop": v[0], "MustOwn": False, "Weight": 10.0} for v in FESTIVAL_VIDLINGS if v[3] == "Common"],
                "RareVidling": [{"Drop": v[0], "MustOwn": False, "Weight": 10.0} for v in FESTIVAL_VIDLINGS if v[3] == "Rare"],
                "EpicVidling": [{"Drop": v[0], "MustOwn": False, "Weight": 10.0} for v in FESTIVAL_VIDLINGS if v[3] == "Epic"]}
    for p in range(FINAL_PRESTIGE + 1):
        out["%03d" % p].update({"Festival" + k: v for k, v in festival.items()})
    return {MAIN: out}


def card_group(count_min, count_max, weights):
    """One card pick: `weights` is category -> weight."""
    return [{"Min": count_min, "Max": count_max, "Weight": 1.0, "DropsWeight": float(sum(weights.values())),
             "Drops": [{"Min": 0, "Max": 0, "Weight": float(w), "Category": c} for c, w in weights.items()]}]


def currency_group(code, lo, hi):
    return [{"Min": lo, "Max": hi, "Weight": 1.0, "Drop": code}]


def bundle(chance_drops=(), hardcoded=(), rewards=()):
    return {"ChanceDrops": list(chance_drops), "HardcodedDrops": list(hardcoded), "Rewards": list(rewards)}


def crate(rolls, cards_min, cards_max, weights, soft=None, hard=None, guaranteed=None):
    currencies = []
    if soft:
        currencies.append(currency_group("SOFT", *soft))
    if hard:
        currencies.append(currency_group("HA", *hard))
    root = {"Min": rolls, "Max": rolls, "Weight": 1.0,
            "Drops": {"Currencies": currencies, "Cards": [card_group(cards_min, cards_max, weights)]}}
    drops = [{"Chance": 1.0, "DropCount": 1, "Drops": [root]}]
    if guaranteed:
        g_root = {"Min": 1, "Max": 1, "Weight": 1.0,
                  "Drops": {"Currencies": [], "Cards": [card_group(1, 1, {guaranteed: 1})]}}
        drops.append({"Chance": 1.0, "DropCount": 1, "Drops": [g_root]})
    rewards = [{"Drop": "Cards", "Min": rolls * cards_min, "Max": rolls * (cards_max - 1) if cards_max > cards_min else rolls * cards_min}]
    if soft:
        rewards.append({"Drop": "SOFT", "Min": soft[0], "Max": soft[1]})
    if hard:
        rewards.append({"Drop": "HA", "Min": hard[0], "Max": hard[1]})
    return bundle(drops, (), rewards)


def bundles():
    common = {"CommonVidling": 70, "RareVidling": 22, "EpicVidling": 6, "LegendaryVidling": 2}
    rich = {"CommonVidling": 40, "RareVidling": 35, "EpicVidling": 18, "LegendaryVidling": 5, "Business": 2}
    b = {
        "CommonCrate": crate(2, 2, 4, common, soft=(60, 180)),
        "RareCrate": crate(3, 3, 6, rich, soft=(120, 300), guaranteed="RareVidling"),
        "EpicCrate": crate(4, 4, 8, rich, soft=(300, 600), hard=(5, 15), guaranteed="EpicVidling"),
        "LegendaryCrate": crate(5, 6, 12, rich, soft=(600, 1200), hard=(20, 40), guaranteed="LegendaryVidling"),
        "FreeCrate": crate(1, 2, 4, common, soft=(60, 120)),
        "FreeCrateBig": crate(2, 2, 5, common, soft=(120, 240)),
        "MissionPackCommon": crate(1, 2, 4, common),
        "MissionPackRare": crate(1, 3, 6, rich),
        "MissionPackVidling": bundle((), [{"Min": 1, "Max": 1, "Weight": 1.0, "Drop": "vid_ava"}],
                                     [{"Drop": "Cards", "Min": 1, "Max": 1}]),
        "MissionSoft": bundle([{"Chance": 1.0, "DropCount": 1, "Drops": [{"Min": 1, "Max": 1, "Weight": 1.0, "Drops": {
            "Currencies": [currency_group("SOFT", 120, 121)], "Cards": []}}]}], (), [{"Drop": "SOFT", "Min": 120, "Max": 120}]),
        "MissionHard": bundle([{"Chance": 1.0, "DropCount": 1, "Drops": [{"Min": 1, "Max": 1, "Weight": 1.0, "Drops": {
            "Currencies": [currency_group("HA", 10, 10)], "Cards": []}}]}], (), [{"Drop": "HA", "Min": 10, "Max": 10}]),
        "MissionSecondary": bundle([{"Chance": 1.0, "DropCount": 1, "Drops": [{"Min": 1, "Max": 1, "Weight": 1.0, "Drops": {
            "Currencies": [currency_group("SC", 25, 25)], "Cards": []}}]}], (), [{"Drop": "SC", "Min": 25, "Max": 25}]),
        "MissionSubs": bundle([{"Chance": 1.0, "DropCount": 1, "Drops": [{"Min": 1, "Max": 1, "Weight": 1.0, "Drops": {
            "Currencies": [currency_group("SU", 5, 5)], "Cards": []}}]}], (), [{"Drop": "SU", "Min": 5, "Max": 5}]),
        "MilestoneReward": crate(1, 1, 3, common, soft=(30, 90)),
        "VIPPack": crate(2, 3, 6, rich, hard=(10, 10)),
        "TimeBoxPack": crate(1, 3, 5, common, soft=(300, 600)),
        "StarterPack": crate(3, 5, 10, rich, hard=(100, 100), guaranteed="EpicVidling"),
        "SubReward1": crate(2, 3, 6, common, hard=(20, 20)),
        "SubReward2": crate(3, 4, 8, rich, hard=(40, 40)),
        "SubReward3": crate(4, 5, 10, rich, hard=(80, 80), guaranteed="LegendaryVidling"),
        "FestivalMissionPack": crate(1, 2, 4, {"FestivalCommonVidling": 70, "FestivalRareVidling": 25,
                                               "FestivalEpicVidling": 5}),
        "FestivalFreeCrate": crate(1, 2, 3, {"FestivalCommonVidling": 80, "FestivalRareVidling": 20}),
        "FestivalPrestigeReward": crate(2, 3, 6, {"FestivalRareVidling": 60, "FestivalEpicVidling": 40}, hard=(25, 25)),
        "EventRewardSmall": crate(1, 2, 4, common, hard=(5, 5)),
        "EventRewardMedium": crate(2, 3, 6, rich, hard=(15, 15)),
        "EventRewardLarge": crate(3, 5, 10, rich, hard=(50, 50), guaranteed="EpicVidling"),
        "EventPlacing1": crate(4, 6, 12, rich, hard=(200, 200), guaranteed="LegendaryVidling"),
        "EventPlacing10": crate(3, 4, 8, rich, hard=(80, 80)),
        "EventPlacing100": crate(2, 3, 6, rich, hard=(30, 30)),
    }
    for p in range(6):
        b["PrestigeReward%02d" % p] = crate(2 + p // 2, 3, 6 + p, rich, hard=(20 + 10 * p, 20 + 10 * p),
                                            guaranteed="RareVidling" if p < 3 else "EpicVidling")
    # Currency packs are bundles the game and the server both open (one fixed amount).
    for pack_id, (_, _, _, code, amount) in CURRENCY_PACKS.items():
        b[pack_id] = bundle([{"Chance": 1.0, "DropCount": 1, "Drops": [{"Min": 1, "Max": 1, "Weight": 1.0, "Drops": {
            "Currencies": [currency_group(code, amount, amount)], "Cards": []}}]}], (),
            [{"Drop": code, "Min": amount, "Max": amount}])
    return {MAIN: b}


# Pack id -> (name, description, prices, currency, amount).
CURRENCY_PACKS = {
    "HA100": ("100 Cash", "Cash for the shop", {"RM": 99}, "HA", 100),
    "HA550": ("550 Cash", "Cash for the shop", {"RM": 499}, "HA", 550),
    "HA1200": ("1200 Cash", "Cash for the shop", {"RM": 999}, "HA", 1200),
    "SC50": ("50 Tickets", "Tickets for deals", {"HA": 40}, "SC", 50),
    "SC300": ("300 Tickets", "Tickets for deals", {"HA": 200}, "SC", 300),
    "FestivalTickets100": ("100 Festival Tickets", "Join the festival", {"HA": 50}, "FS", 100),
}


# What the player reads for a reward crate; a bundle not named here keeps its id.
BUNDLE_NAMES = {
    "CommonCrate": "Common Crate", "RareCrate": "Rare Crate", "EpicCrate": "Epic Crate",
    "LegendaryCrate": "Legendary Crate", "FreeCrate": "Free Crate", "FreeCrateBig": "Big Free Crate",
    "MissionPackCommon": "Goal Crate", "MissionPackRare": "Rare Goal Crate", "MissionPackVidling": "A New Vidling",
    "MissionSoft": "Views", "MissionHard": "Cash", "MissionSecondary": "Tickets", "MissionSubs": "Subscribers",
    "MilestoneReward": "Milestone Crate", "VIPPack": "VIP Crate", "TimeBoxPack": "Time Box",
    "StarterPack": "Starter Pack", "SubReward1": "Starter Crate", "SubReward2": "Big Crate",
    "SubReward3": "Legend Crate", "FestivalMissionPack": "Festival Goal Crate",
    "FestivalFreeCrate": "Festival Free Crate", "FestivalPrestigeReward": "Festival Prestige Crate",
    "EventRewardSmall": "Small Crate", "EventRewardMedium": "Big Crate", "EventRewardLarge": "Huge Crate",
    "EventPlacing1": "Champion Crate", "EventPlacing10": "Top 10 Crate", "EventPlacing100": "Top 100 Crate",
}


def bundle_name(bundle_id):
    if bundle_id.startswith("PrestigeReward"):
        # Prestige crates grow with the prestige they reward.
        return ["Prestige Crate", "Prestige Crate", "Big Prestige Crate", "Big Prestige Crate",
                "Grand Prestige Crate", "Grand Prestige Crate"][int(bundle_id[len("PrestigeReward"):])]
    return BUNDLE_NAMES.get(bundle_id, bundle_id)


def catalog(bundle_table):
    items = []
    for vid_id, name, room, rarity in VIDLINGS + FESTIVAL_VIDLINGS:
        items.append(catalog_item(vid_id, "Manager", name, f"{rarity} vidling"))
    for biz_id, name, _, rarity in BUSINESSES:
        items.append(catalog_item(biz_id, "Business", name, f"{rarity} business"))
    for g in GEAR:
        items.append(catalog_item(g[0], "Gear", g[1], f"{g[6]} gear"))
    crate_look = {"Common": "CommonCrate", "Rare": "RareCrate", "Epic": "EpicCrate", "Legendary": "LegendaryCrate"}
    for bundle_id in bundle_table[MAIN]:
        if bundle_id in CURRENCY_PACKS:
            continue
        look = next((v for k, v in crate_look.items() if k in bundle_id), "CommonCrate")
        prices = {}
        if bundle_id in FREE_CRATES:
            prices = {"FC": 1}  # a free crate costs the one "FC" the timer gives
        items.append(catalog_item(bundle_id, "Bundle", bundle_name(bundle_id), "A reward crate", image=look,
                                  prices=prices))
    for hours, price in ((1, 20), (4, 60), (24, 300)):
        items.append(catalog_item(f"Timewarp{hours}h", "timewarp", f"{hours} Hour Time Warp",
                                  f"Earn {hours} hours of views at once", prices={"HA": price},
                                  custom={"TimewarpTime": hours * 3600}))
    for pack_id, (name, description, prices, _, _) in CURRENCY_PACKS.items():
        items.append(catalog_item(pack_id, "Bundle", name, description, image="CommonCrate", prices=prices))
    return {"CatalogVersion": MAIN, "Catalog": items}


def catalog_item(item_id, item_class, name, description, image="", prices=None, custom=None, bundle_currencies=None):
    item = {"ItemId": item_id, "ItemClass": item_class, "CatalogVersion": MAIN, "DisplayName": name,
            "Description": description, "VirtualCurrencyPrices": prices or {}, "RealCurrencyPrices": {},
            "Tags": [], "CustomData": json.dumps(custom) if custom else None, "Consumable": None,
            "Container": None, "Bundle": None, "CanBecomeCharacter": False, "IsStackable": True,
            "IsTradable": False, "ItemImageUrl": image or None, "IsLimitedEdition": False,
            "InitialLimitedEditionCount": 0}
    if bundle_currencies:
        item["Bundle"] = {"BundledItems": [], "BundledResultTables": [], "BundledVirtualCurrencies": bundle_currencies}
    return item


STORES = {
    "MainStore": (["StarterPack", "RareCrate", "EpicCrate", "LegendaryCrate"], {"RareCrate": {"HA": 60}, "EpicCrate": {"HA": 250},
                                                                               "LegendaryCrate": {"HA": 900}, "StarterPack": {"RM": 199}}),
    "HardCurrency": (["HA100", "HA550", "HA1200"], {}),
    "SecondaryCurrency": (["SC50", "SC300"], {}),
    "Timewarps": (["Timewarp1h", "Timewarp4h", "Timewarp24h"], {}),
    "SaleStore": (["EpicCrate"], {"EpicCrate": {"HA": 150}}),
    "SecondStore": (["RareCrate"], {"RareCrate": {"HA": 40}}),
    "EventSaleStore": (["FestivalTickets100", "RareCrate"], {"RareCrate": {"FS": 80}}),
}


def stores(catalog_table):
    prices = {i["ItemId"]: i["VirtualCurrencyPrices"] for i in catalog_table["Catalog"]}
    out = {}
    for store_id, (ids, overrides) in STORES.items():
        entries = [{"ItemId": i, "VirtualCurrencyPrices": overrides.get(i, prices[i]), "RealCurrencyPrices": {},
                    "CustomData": None} for i in ids]
        marketing = {"DisplayName": store_id, "Description": "", "Metadata": None}
        if store_id in ("SaleStore", "SecondStore", "EventSaleStore"):
            marketing["Metadata"] = {"StoreId": store_id, "ShowSaleWidget": True, "Expiration": 86400}
        out[store_id] = {"StoreId": store_id, "CatalogVersion": MAIN, "Store": entries, "MarketingData": marketing}
    return out


CURRENCIES = [
    ("HA", "Cash", 50), ("SC", "Tickets", 0), ("SU", "Subscribers", 0), ("TR", "Trophies", 0), ("FC", "Free Crate", 1),
    ("FS", "Festival Tickets", 0), (MAIN + "_Soft", "Views", 0), (FEST + "_Soft", "Festival Views", 0), ("RM", "Real Money", 0),
]


def currency_rows():
    return [{"CurrencyCode": c, "DisplayName": n, "InitialDeposit": d} for c, n, d in CURRENCIES]


# ---- Events, deals, goals, settings ----------------------------------------------------
def events():
    rows = []

    def header(eid, name, desc, start, end, weekly=False, currency="FS"):
        rows.append({"Id": eid, "EventName": name, "Description": desc, "SecondaryCurrency": currency, "Weekly": weekly,
                     "StartTime": start, "EndTime": end, "Placing": "", "Trophies": "", "Reward": "", "RewardName": "",
                     "RewardRarity": "", "ShowInOverview": "", "NotificationId": ""})

    def reward(eid, trophies, bundle_id, name, rarity, placing="", overview="false"):
        rows.append({"Id": eid, "EventName": "", "Description": "", "SecondaryCurrency": "", "Weekly": False,
                     "StartTime": "", "EndTime": "", "Placing": placing, "Trophies": str(trophies), "Reward": bundle_id,
                     "RewardName": name, "RewardRarity": rarity, "ShowInOverview": overview, "NotificationId": ""})

    def full_rewards(eid):
        reward(eid, 100, "EventRewardSmall", "Small Crate", "Common", overview="true")
        reward(eid, 500, "EventRewardMedium", "Big Crate", "Rare")
        reward(eid, 1500, "EventRewardLarge", "Huge Crate", "Epic", overview="true")
        reward(eid, 1, "EventPlacing1", "Champion", "Legendary", placing="1", overview="true")
        reward(eid, 10, "EventPlacing10", "Top 10", "Epic", placing="2-10")
        reward(eid, 100, "EventPlacing100", "Top 100", "Rare", placing="11-100")

    header("winter_warmup", "Winter Warm-up", "Stream cosy winter shows.", "2026/11/01 12:00", "2026/11/15 12:00")
    full_rewards("winter_warmup")
    # Two weeks, so the weekly event gets its turn after it.
    header("festival", "Creator Festival", "The whole town streams at the festival.", "2026/12/20 12:00",
           "2027/01/03 12:00")
    full_rewards("festival")
    header("spring_bash", "Spring Bash", "Fresh shows for a fresh season.", "2030/03/01 12:00", "2030/03/15 12:00")
    full_rewards("spring_bash")
    header("weekly_stream", "Weekly Stream-a-thon", "Every week a new marathon.", "2026/12/07 18:00",
           "2026/12/10 18:00", weekly=True)
    full_rewards("weekly_stream")
    # A push-notification row: the game does not read it.
    rows.append({"Id": "festival", "EventName": "", "Description": "", "SecondaryCurrency": "", "Weekly": False,
                 "StartTime": "", "EndTime": "", "Placing": "", "Trophies": "", "Reward": "", "RewardName": "",
                 "RewardRarity": "", "ShowInOverview": "", "NotificationId": "festival-starts"})
    return rows


def worlds():
    rows = [{"Id": MAIN, "UnlockCost": 0, "SecondaryCurrency": "SC", "SoftCurrencyDefinition": MAIN + "_Soft", "WorldToLoad": "Main",
             "FreeCrateCurrency": "FC", "FreeCrateTime": 14400, "RequiresCharacter": False, "ConfigId": MAIN,
             "AutoPrestige": False, "CatalogId": MAIN, "StartingHouse": "House1", "MilestoneReward": "MilestoneReward"}]
    # Every event plays in the festival world; the world row's Id is the event's id.
    for eid in ("festival", "winter_warmup", "spring_bash", "weekly_stream"):
        rows.append({"Id": eid, "UnlockCost": 0, "SecondaryCurrency": "FS", "SoftCurrencyDefinition": FEST + "_Soft",
                     "WorldToLoad": "Festival", "FreeCrateCurrency": "FC", "FreeCrateTime": 7200,
                     "RequiresCharacter": True, "ConfigId": FEST, "AutoPrestige": True, "CatalogId": MAIN,
                     "StartingHouse": "FestivalHouse", "MilestoneReward": "MilestoneReward"})
    return rows


def game_settings():
    return {
        # The spend choice is paid in tickets, which the server holds and can debit.
        "IdleEarningsCurrency": "secondary", "IdleEarningsCurrencyMultiplier": 2, "IdleEarningsAdMultiplier": 2,
        "IdleEarningsCashPerInterval": 3, "IdleEarningsIntervalInSeconds": 300, "IdleEarningsMaxCash": 600,
        "DailyDealsLegendaryDropChance": 0.02, "DailyDealsEpicDropChance": 0.1, "DailyDealsRareDropChance": 0.3,
        "DailyDealLength": 86400, "RateUsMinPrestige": 5, "RateUsMinMissions": 5, "AdBalloonMinPrestige": 4,
        "TimeBoxReward": "TimeBoxPack", "HelperHandFinalPrestige": 3, "MainWorldId": MAIN, "CloudScriptVersion": -1,
        "Flag_GachaLerping": False, "Flag_ShowTutorialText": True, "Flag_LoadConfigsFromAssetBundles": False,
        "IntroduceMovingPrestige": 3, "GeneratePlayStreamEvent": True, "BuyManagerCardCurrency": "HA",
        "BuyManagerCommonCardCost": 40, "BuyManagerRareCardCost": 152, "BuyManagerEpicCardCost": 920,
        # 0: Legendary cards come only from crates.
        "BuyManagerLegendaryCardCost": 0,
        "MinGachaSoftCurrency": 500, "MainCatalogVersion": MAIN, "VIPReward": "VIPPack", "EventUnlockPrestige": 4,
        "SaleStores": ["SaleStore", "SecondStore", "EventSaleStore"], "SecondsBetweenStoreUpdates": 90,
        "SecondsTelemetryFlushes": 60, "AzureURL": "", "UseChatSupport": True, "BucketName": "",
    }


def youtube_stats():
    stats = {}
    for i, (vid_id, *_rest) in enumerate(VIDLINGS + FESTIVAL_VIDLINGS):
        stats[vid_id] = {"subscriberCount": 1000 * (i + 1) ** 2, "viewCount": 250000 * (i + 1) ** 3,
                         "videoCount": 40 + 7 * i}
    return stats


def tables(timeline):
    bundle_table = bundles()
    return {
        "DailyDeals": [{"Rarity": "Common", "StartCost": 5, "AddCost": 5}, {"Rarity": "Rare", "StartCost": 15, "AddCost": 10},
                       {"Rarity": "Epic", "StartCost": 50, "AddCost": 25}, {"Rarity": "Legendary", "StartCost": 150, "AddCost": 75}],
        "Events": events(),
        "GameSettings": game_settings(),
        "GeneratorSlots": generator_slot_rows(),
        "Leaderboards": [{"Name": "Rising", "SubscriberCount": 0}, {"Name": "Popular", "SubscriberCount": 1000},
                         {"Name": "Famous", "SubscriberCount": 10000}],
        "Managers": item_rows(),
        "Missions": missions(timeline),
        "Stores": {"ActiveStores": {MAIN: ["SaleStore", "SecondStore", "MainStore", "HardCurrency", "SecondaryCurrency", "Timewarps"],
                                    FEST: ["EventSaleStore", "MainStore", "HardCurrency", "Timewarps"]}},
        "Tutorial": tutorial(),
        "UpdateConfigs": {"AcceptableVersions": ["1.0.0"], "Force": False, "Title": "", "Text": ""},
        "Worlds": worlds(),
        "PrestigeDropRates": prestige_drop_rates(),
        "ConfigVersion": CONFIG_VERSION,
        "Prestiges": prestige_rows(),
        "Costs": cost_rows(),
        "WorldPrestige": world_prestige_rows(),
        "BundleData": bundle_table,
        "SubRewards": [{"Id": "sub-100", "SubCount": 100, "RewardName": "Starter Crate", "RewardId": "SubReward1"},
                       {"Id": "sub-500", "SubCount": 500, "RewardName": "A Bigger House", "RewardId": "House2"},
                       {"Id": "sub-2000", "SubCount": 2000, "RewardName": "Big Crate", "RewardId": "SubReward2"},
                       {"Id": "sub-10000", "SubCount": 10000, "RewardName": "Studio Loft", "RewardId": "House3"},
                       {"Id": "sub-50000", "SubCount": 50000, "RewardName": "Legend Crate", "RewardId": "SubReward3"}],
    }


def write_json(path, value):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(value, f, indent=1)
        f.write("\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--report", action="store_true")
    args = parser.parse_args()
    timeline, levels, lifetime = simulate(60)
    if args.report:
        for second, what in timeline:
            print(f"{second // 60:3d}:{second % 60:02d}  {what}")
        print("levels after 60 min:", levels, "lifetime views: %.3g" % lifetime)
        return
    t = tables(timeline)
    faults = content_check.check(content_check.Tables(t, currency_rows()))
    for fault in faults:
        print("content check:", fault, file=sys.stderr)
    if faults:
        print("generate_config: nothing written; the tables could not be played to their end", file=sys.stderr)
        sys.exit(1)
    for key, value in t.items():
        write_json(os.path.join(ROOT, "content", "config", "tables", key + ".json"), value)
    write_json(os.path.join(ROOT, "content", "config", "title_data.json"), {
        "ConfigVersion": str(CONFIG_VERSION), "_DEPLOYING_ConfigVersion": str(CONFIG_VERSION),
        "_STAGED_ConfigVersion": str(CONFIG_VERSION), "DeployingVersion": "0.0.0-none",
        "YoutubeStats": youtube_stats()})
    cat = catalog(t["BundleData"])
    write_json(os.path.join(ROOT, "content", "catalog", "main.json"), cat)
    write_json(os.path.join(ROOT, "content", "catalog", "currencies.json"), currency_rows())
    for store_id, store in stores(cat).items():
        write_json(os.path.join(ROOT, "content", "stores", store_id + ".json"), store)


if __name__ == "__main__":
    main()
