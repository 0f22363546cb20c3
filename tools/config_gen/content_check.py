"""Checks that the configuration can be played to its end.

    tools/config_gen/content_check.py          # checks the committed tables
    tools/config_gen/content_check.py DIR      # checks the tables of DIR/config

A goal can be finished when the game has something that advances its kind,
its target names something that exists in its world at its prestige, and the
cards it needs can drop there. A prestige row can be finished when, with the
goals filling the world's slots the way the game fills them, at least
PrestigeCost goals can be collected before goals that can never finish hold
every slot. The generator runs the same check before it writes anything.
"""
import json
import os
import sys

# Goal kind -> what in the game advances it, or None while nothing does. A
# feature that adds a source flips its kind's entry here and nowhere else.
GOAL_SOURCES = {
    "EarnViewsFromGenerator": "a room's payouts",
    "EarnCurrency": "every deposit",
    "SpendCurrency": "every withdrawal",
    "GeneratorMilestoneReached": "room levels",
    "ReachLevelWithGenerators": "room levels",
    "PurchaseGeneratorLevel": "room levels",
    "UpgradeBusinessToLevel": "the game library's rank-up",
    "UpgradeManagerToLevel": "the vidling details' rank-up",
    "UpgradeGearToLevel": None,  # no window ranks an outfit piece up yet
    "CollectItem": "cards from crates and goals",
    "RankUpManager": "the vidling details' rank-up",
    "RankUpBusiness": "the game library's rank-up",
    "RankUpGear": None,  # no window ranks an outfit piece up yet
    "AutomateGenerator": "the automation window",
    "InteractWithVidling": None,  # nothing reports a tap on a house vidling until the house room is built
    "EarnSoftCurrency": "world-currency deposits",
}

# What each kind's StringData names: a currency, a room's slot number, an
# item of a type, a level, or nothing (a kind that does not read it).
CURRENCY, SLOT, LEVEL, UNREAD = "currency", "slot", "level", "unread"
TARGETS = {
    "EarnViewsFromGenerator": (SLOT, True),
    "EarnCurrency": (CURRENCY, True),
    "SpendCurrency": (CURRENCY, True),
    "GeneratorMilestoneReached": (UNREAD, True),
    "ReachLevelWithGenerators": (LEVEL, False),
    "PurchaseGeneratorLevel": (SLOT, True),
    "UpgradeBusinessToLevel": ("Business", False),
    "UpgradeManagerToLevel": ("Manager", False),
    "UpgradeGearToLevel": ("Gear", False),
    "CollectItem": ("item", True),
    "RankUpManager": ("Manager", True),
    "RankUpBusiness": ("Business", True),
    "RankUpGear": ("Gear", True),
    "AutomateGenerator": (SLOT, True),
    "InteractWithVidling": ("Manager", True),
    "EarnSoftCurrency": (UNREAD, True),
}
# Kinds whose progress is one card's level (rank + 1): the card must drop.
CARD_KINDS = {"UpgradeBusinessToLevel", "UpgradeManagerToLevel", "UpgradeGearToLevel", "CollectItem",
              "RankUpManager", "RankUpBusiness", "RankUpGear", "InteractWithVidling"}
POSITIONS = {"ANY": 0, "LEFT": 1, "MIDDLE": 2, "RIGHT": 3}
MILESTONES_PER_ROOM_KEYS = ("10", "25", "50", "100", "200", "300", "400", "500")


class Tables:
    """The tables the check reads, as the generator writes them."""

    def __init__(self, tables, currencies):
        self.missions = tables["Missions"]
        self.world_prestige = tables["WorldPrestige"]
        self.slots = tables["Prestiges"]
        self.items = tables["Managers"]
        self.drops = tables["PrestigeDropRates"]
        self.bundles = tables["BundleData"]
        self.worlds = tables["Worlds"]
        self.currencies = {c["CurrencyCode"] for c in currencies}

    def rooms(self, world, prestige):
        return [r for r in self.slots if r["World"] == world and str(r["Prestige"]) == str(prestige)]

    def item(self, world, item_id):
        return next((i for i in self.items if i["Id"] == item_id and i["World"] == world), None)

    def droppable(self, item_id, prestige):
        """The card drops from a category of the prestige's drop rates, or
        is a bundle's hard-coded drop."""
        for catalog in self.drops.values():
            for category in catalog.get("%03d" % prestige, {}).values():
                if any(d["Drop"] == item_id for d in category):
                    return True
        for world_bundles in self.bundles.values():
            for bundle in world_bundles.values():
                if any(d.get("Drop") == item_id for d in bundle.get("HardcodedDrops", [])):
                    return True
        return False


class Misleading(str):
    """A fault that leaves the goal finishable (its text is wrong)."""


def goal_blocked(t, row):
    return any(not isinstance(f, Misleading) for f in goal_faults(t, row))


def goal_faults(t, row):
    """Why the goal can never be finished; empty when it can."""
    kind, data, world, prestige = row["MissionType"], str(row["StringData"]), row["World"], int(row["Prestige"])
    amount = float(row["AmountRequired"])
    if kind not in GOAL_SOURCES:
        return [f"unknown goal kind {kind}"]
    faults = []
    if GOAL_SOURCES[kind] is None:
        faults.append(f"nothing in the game advances {kind} goals")
    if amount <= 0:
        faults.append("needs no progress")
    target, may_be_empty = TARGETS[kind]
    rooms = t.rooms(world, prestige)
    if not data:
        if not may_be_empty:
            faults.append(f"{kind} needs a target")
    elif target == UNREAD:
        # Finishable, but its text would promise a room it does not count.
        faults.append(Misleading(f"{kind} does not read its target \"{data}\""))
    elif target == CURRENCY:
        if data not in t.currencies:
            faults.append(f"names no currency: \"{data}\"")
    elif target == SLOT:
        if not data.isdigit() or int(data) >= len(rooms):
            faults.append(f"names no room of the world: \"{data}\"")
    elif target == LEVEL:
        if not data.isdigit() or int(data) < 1:
            faults.append(f"the level \"{data}\" is not a whole number")
    else:
        item = t.item(world, data)
        if not item:
            faults.append(f"names no item of the world: \"{data}\"")
        elif target != "item" and item["Type"] != target:
            faults.append(f"\"{data}\" is a {item['Type']}, not a {target}")
        elif int(item["UnlockPrestige"]) > prestige:
            faults.append(f"\"{data}\" unlocks at prestige {item['UnlockPrestige']}")
        elif kind in CARD_KINDS and not t.droppable(data, prestige):
            faults.append(f"no crate can drop \"{data}\" at prestige {prestige}")
    # Counts over rooms cannot pass the number of rooms there are.
    if kind == "ReachLevelWithGenerators" and amount > len(rooms):
        faults.append(f"asks for {amount:g} rooms of {len(rooms)}")
    if kind == "AutomateGenerator" and not data and amount > len(rooms):
        faults.append(f"asks for {amount:g} editors for {len(rooms)} rooms")
    if kind == "GeneratorMilestoneReached":
        milestones = sum(1 for r in rooms for key in MILESTONES_PER_ROOM_KEYS if key in r)
        if amount > milestones:
            faults.append(f"asks for {amount:g} milestones of {milestones}")
    if kind == "AutomateGenerator" and data.isdigit() and int(data) < len(rooms):
        editor = rooms[int(data)]["AutomatingManager"]
        if not t.item(world, editor) or not t.droppable(editor, prestige):
            faults.append(f"the room's editor \"{editor}\" cannot be had")
    return faults


def shown_goals(t, world, prestige, bucket=""):
    """The goals of a prestige row a player of `bucket` meets, in table order."""
    return [r for r in t.missions if r["World"] == world and int(r["Prestige"]) == prestige
            and (r["AlwaysAdd"] or r["Bucket"] == bucket)]


def collectable(goals, slots, can_finish):
    """How many goals a player collects when goals fill `slots` as the game
    fills them (a position at most once in the first pass, then any) and a
    goal that can never finish keeps its slot for ever."""
    waiting, active, collected = list(goals), [], 0
    while True:
        i = 0
        while i < len(waiting) and len(active) < slots:
            position = waiting[i]["Position"]
            if position != "ANY" and any(a["Position"] == position for a in active):
                i += 1
                continue
            active.append(waiting.pop(i))
        while len(active) < slots and waiting:
            active.append(waiting.pop(0))
        done = next((a for a in active if can_finish(a)), None)
        if done is None:
            return collected
        active.remove(done)
        collected += 1


def check(t):
    """Every fault of the tables that stops a player, one line each."""
    faults = []
    for row in t.missions:
        for fault in goal_faults(t, row):
            faults.append(f"goal {row['Id']}: {fault}")
    for world in sorted({w["ConfigId"] for w in t.worlds}):
        rules = {int(r["Prestige"]): r for r in t.world_prestige if r["WorldId"] == world}
        prestige = 0
        while prestige in rules:
            goals = shown_goals(t, world, prestige)
            if not goals:
                if prestige == 0:
                    faults.append(f"{world} never prestiges: its first row has no goals")
                break  # the world's last prestige: nothing more to reach
            cost = int(rules[prestige]["PrestigeCost"])
            got = collectable(goals, int(rules[prestige]["MaxActiveMissions"]), lambda g: not goal_blocked(t, g))
            if got < cost:
                faults.append(f"{world} prestige {prestige}: {got} goals can be collected, "
                              f"PrestigeCost is {cost}")
                break
            prestige += 1
        else:
            faults.append(f"{world} prestige {prestige}: reached, but the world has no prestige row for it")
    return faults


def text_faults(descriptions):
    """Goal texts that promise a target their kind does not count."""
    faults = []
    for d in descriptions:
        target, _ = TARGETS.get(d["Type"], (None, True))
        for field in ("DefaultDescription", "SingularTargetedDescription", "PluralTargetedDescription"):
            if target == UNREAD and "{target}" in d.get(field, "") and d["Type"] != "EarnSoftCurrency":
                faults.append(f"goal text {d['Type']}.{field} names a target the kind does not count: {d[field]}")
    return faults


def world_descriptions(root):
    """The goal texts of every world template under `root`/packages."""
    found = []
    for folder, _, files in os.walk(os.path.join(root, "packages")):
        for name in files:
            if not name.endswith(".json"):
                continue
            with open(os.path.join(folder, name)) as f:
                text = f.read()
            if '"Missions"' not in text:
                continue
            found += [c["Fields"]["Descriptions"] for c in walk_components(json.loads(text))
                      if c.get("Type") == "Missions" and "Descriptions" in c.get("Fields", {})]
    return [d for descriptions in found for d in descriptions]


def walk_components(node):
    if isinstance(node, dict):
        for c in node.get("Components", []):
            yield c
        for value in node.values():
            yield from walk_components(value)
    elif isinstance(node, list):
        for value in node:
            yield from walk_components(value)


def load(root):
    tables_dir = os.path.join(root, "config", "tables")
    tables = {}
    for name in ("Missions", "WorldPrestige", "Prestiges", "Managers", "PrestigeDropRates", "BundleData", "Worlds"):
        with open(os.path.join(tables_dir, name + ".json")) as f:
            tables[name] = json.load(f)
    with open(os.path.join(root, "catalog", "currencies.json")) as f:
        currencies = json.load(f)
    return Tables(tables, currencies)


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content")
    faults = check(load(root)) + text_faults(world_descriptions(root))
    for fault in faults:
        print("content check:", fault)
    if faults:
        print(f"content check: {len(faults)} faults; the sample cannot be played to its end")
        return 1
    print("content check: every prestige of every world can be finished")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
