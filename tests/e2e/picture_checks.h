#pragma once
// What a committed picture must show, checked on the frame it is drawn from:
// a widget is shown when it is active, lies on the screen, is opaque enough to
// read (its colour's alpha times its canvas groups'), and what a tap at its
// centre meets is it, a part of it or something drawn under it (a label's
// panel), not a window, cut-scene, blocker or fade drawn over it.
//
//   EXPECT_TRUE(E2E::Shown(ScriptedPlayer::Find("UI/Pages/GeneratorsPanel/...")));
//   DocShot(player, "games-fresh-world");
#include <string>

#include <gtest/gtest.h>

namespace Engine {
class SceneObject;
}

namespace E2E {

::testing::AssertionResult Shown(const Engine::SceneObject* widget);
// PlainText (a label's text without rich-text tags) comes with the scripted player.
// Every widget whose text (rich-text tags left out) reads `text`: at least one is shown.
::testing::AssertionResult TextShown(const std::string& text);

}  // namespace E2E
