"""The content check on small tables: each kind of dead end it must find."""
import copy
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import content_check  # noqa: E402


def goal(n, kind, amount, data="", position="ANY", prestige=0):
    return {"Id": f"w_p{prestige:02d}_m{n:02d}", "World": "w", "Prestige": prestige, "MissionType": kind,
            "AmountRequired": amount, "StringData": data, "Position": position, "AlwaysAdd": True, "Bucket": ""}


def world(goals, cost=2, slots=2):
    rooms = [{"World": "w", "Prestige": str(p), "Id": f"room{i}", "AutomatingManager": "vid_a", "10": "2", "25": "2"}
             for p in (0, 1) for i in range(3)]
    return {
        "Missions": goals,
        "WorldPrestige": [{"WorldId": "w", "Prestige": p, "PrestigeCost": cost, "MaxActiveMissions": slots}
                          for p in (0, 1)],
        "Prestiges": rooms,
        "Managers": [{"Id": "vid_a", "World": "w", "Type": "Manager", "UnlockPrestige": "0"},
                     {"Id": "vid_late", "World": "w", "Type": "Manager", "UnlockPrestige": "1"},
                     {"Id": "vid_lost", "World": "w", "Type": "Manager", "UnlockPrestige": "0"},
                     {"Id": "biz_a", "World": "w", "Type": "Business", "UnlockPrestige": "0"}],
        "PrestigeDropRates": {"w": {"000": {"CommonVidling": [{"Drop": "vid_a"}, {"Drop": "vid_late"}],
                                            "Business": [{"Drop": "biz_a"}]}}},
        "BundleData": {"w": {}},
        "Worlds": [{"ConfigId": "w"}],
    }


CURRENCIES = [{"CurrencyCode": "V"}]


def faults(tables):
    return content_check.check(content_check.Tables(tables, CURRENCIES))


class ContentCheckTest(unittest.TestCase):
    def test_a_finishable_world_passes(self):
        self.assertEqual(faults(world([goal(0, "PurchaseGeneratorLevel", 10, "0"), goal(1, "CollectItem", 1, "vid_a"),
                                       goal(2, "ReachLevelWithGenerators", 2, "25")])), [])

    def test_each_dead_goal_is_named(self):
        cases = [
            (goal(0, "InteractWithVidling", 3), "nothing in the game advances"),
            (goal(0, "RankUpGear", 1), "nothing in the game advances"),
            (goal(0, "ReachLevelWithGenerators", 2, ""), "needs a target"),
            (goal(0, "ReachLevelWithGenerators", 25, "10"), "asks for 25 rooms of 3"),
            (goal(0, "PurchaseGeneratorLevel", 10, "7"), "names no room"),
            (goal(0, "EarnCurrency", 10, "X"), "names no currency"),
            (goal(0, "CollectItem", 1, "vid_none"), "names no item"),
            (goal(0, "CollectItem", 1, "vid_late"), "unlocks at prestige 1"),
            (goal(0, "CollectItem", 1, "vid_lost"), "no crate can drop"),
            (goal(0, "UpgradeManagerToLevel", 2, "biz_a"), "is a Business, not a Manager"),
            (goal(0, "GeneratorMilestoneReached", 7), "asks for 7 milestones of 6"),
            (goal(0, "Unheard", 1), "unknown goal kind"),
        ]
        for row, expected in cases:
            with self.subTest(row=row["MissionType"], expected=expected):
                found = content_check.goal_faults(content_check.Tables(world([row]), CURRENCIES), row)
                self.assertTrue(any(expected in f for f in found), found)

    def test_dead_goals_holding_every_slot_end_the_row(self):
        # Two slots, both taken by dead goals before the good ones get a turn.
        goals = [goal(0, "InteractWithVidling", 1), goal(1, "RankUpGear", 1), goal(2, "PurchaseGeneratorLevel", 5, "0"),
                 goal(3, "PurchaseGeneratorLevel", 9, "1")]
        self.assertTrue(any("0 goals can be collected, PrestigeCost is 2" in f for f in faults(world(goals))))

    def test_a_dead_goal_in_a_spare_slot_still_lets_the_row_finish(self):
        goals = [goal(0, "PurchaseGeneratorLevel", 5, "0"), goal(1, "InteractWithVidling", 1),
                 goal(2, "PurchaseGeneratorLevel", 9, "1")]
        self.assertFalse(any("can be collected" in f for f in faults(world(goals))))

    def test_a_kind_given_a_source_passes(self):
        goals = [goal(0, "InteractWithVidling", 3), goal(1, "PurchaseGeneratorLevel", 5, "0")]
        sources = copy.copy(content_check.GOAL_SOURCES)
        try:
            content_check.GOAL_SOURCES["InteractWithVidling"] = "the house room"
            self.assertEqual(faults(world(goals)), [])
        finally:
            content_check.GOAL_SOURCES.clear()
            content_check.GOAL_SOURCES.update(sources)

    def test_a_world_whose_first_row_has_no_goals_never_prestiges(self):
        self.assertTrue(any("never prestiges" in f for f in faults(world([]))))

    def test_a_text_naming_a_room_the_kind_does_not_count(self):
        found = content_check.text_faults([{"Type": "GeneratorMilestoneReached",
                                            "SingularTargetedDescription": "Reach level {amount} in {target}"}])
        self.assertEqual(len(found), 1)

    def test_the_sample_can_be_played_to_its_end(self):
        root = os.path.join(os.path.dirname(__file__), "..", "..", "content")
        self.assertEqual(content_check.check(content_check.load(root)) +
                         content_check.text_faults(content_check.world_descriptions(root)), [])


if __name__ == "__main__":
    unittest.main()
