// The skeleton reader refuses every broken reference with a message naming it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/skeleton/skeleton_data.h"
#include "tests/ui/skeleton_fixture.h"

namespace {
using Engine::Skeletal::ReadSkeletonData;
using nlohmann::json;

// The tests feed skeleton JSON text to ReadSkeletonData and check both of its results: the value
// it returns, which is false on failure, and the message it leaves in the error string. One valid
// figure from the shared fixture header is the base. The good path loads it and spot-checks the
// parsed bones, skins and animations. The refusal cases parse the same text again, break one spot
// in it and dump it back to text, so the reader takes its normal path. The remaining tests cover
// text that is no skeleton at all, and sprite names that do not resolve.
TEST(SkeletonReader, ReadsTheFixture) {
  auto data = SkeletonTest::LoadFigure();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->Bones.size(), 3u);
  // Parent is an index into Bones, not a name. A parent has to come earlier in the list, so bone 2
  // can point at 1 but not the other way round.
  EXPECT_EQ(data->Bones[2].Parent, 1);
  EXPECT_EQ(data->Skins.front()->Name(), "default");
  ASSERT_TRUE(data->FindAnimation("WalkLoop"));
  EXPECT_FLOAT_EQ(data->FindAnimation("WalkLoop")->Duration, 1.f);
  EXPECT_FLOAT_EQ(data->FindAnimation("Dab")->Duration, 0.5f);
  // A pose with no length is valid data: its duration is 0 and loading still succeeds.
  EXPECT_FLOAT_EQ(data->FindAnimation("Pose")->Duration, 0.f);
}

// Each case edits the fixture; the error must mention the fragment.
struct BadCase {
  const char* Name;
  // A plain function pointer is enough because the lambdas below capture nothing.
  void (*Edit)(json&);
  const char* Fragment;
};

TEST(SkeletonReader, RefusesBrokenData) {
  // The edits reach into the fixture by position, so reordering its bones, slots, skins or
  // animations changes what a case breaks. On a mutable json, operator[] adds a missing key
  // instead of failing, so a misspelt key would leave the real value untouched.
  const BadCase cases[] = {
      {"missing parent", [](json& j) { j["Bones"][1]["Parent"] = "nobody"; }, "parent \"nobody\""},
      {"parent after child (cycle)", [](json& j) { j["Bones"][1]["Parent"] = "arm"; }, "not an earlier bone"},
      {"self parent", [](json& j) { j["Bones"][1]["Parent"] = "body"; }, "not an earlier bone"},
      {"second root", [](json& j) { j["Bones"][2].erase("Parent"); }, "without a parent"},
      {"no bones", [](json& j) { j["Bones"] = json::array(); }, "at least one bone"},
      {"repeated bone", [](json& j) { j["Bones"][2]["Name"] = "body"; }, "used twice"},
      {"slot on unknown bone", [](json& j) { j["Slots"][0]["Bone"] = "leg"; }, "unknown bone \"leg\""},
      {"skin on unknown slot", [](json& j) { j["Skins"][1]["Attachments"][0]["Slot"] = "tail"; }, "unknown slot \"tail\""},
      {"setup attachment in no skin", [](json& j) { j["Slots"][0]["Attachment"] = "ghost"; }, "\"ghost\""},
      {"unknown event", [](json& j) { j["Animations"][0]["Events"][0]["Name"] = "jump"; }, "unknown event \"jump\""},
      {"unknown timeline bone", [](json& j) { j["Animations"][0]["Bones"][0]["Bone"] = "tail"; }, "unknown bone \"tail\""},
      {"unknown timeline slot", [](json& j) { j["Animations"][1]["Slots"][0]["Slot"] = "tail"; }, "unknown slot \"tail\""},
      {"timeline attachment in no skin",
       [](json& j) { j["Animations"][1]["Slots"][0]["Attachment"][0]["Name"] = "ghost"; }, "attachment \"ghost\""},
      {"decreasing key times", [](json& j) { j["Animations"][0]["Bones"][0]["Rotate"][1]["Time"] = -0.5; }, "time"},
      {"key times out of order",
       [](json& j) { j["Animations"][0]["Events"][1]["Time"] = 0; j["Animations"][0]["Events"][0]["Time"] = 0.4; },
       "must not decrease"},
      {"text for a number", [](json& j) { j["Bones"][1]["X"] = "far"; }, "must be a number"},
      {"huge number", [](json& j) { j["Bones"][1]["Y"] = 1e30; }, "out of range"},
      {"bad colour", [](json& j) { j["Slots"][1]["Color"] = "#XYZ"; }, "not a colour"},
      {"unknown curve", [](json& j) { j["Animations"][0]["Bones"][0]["Rotate"][0]["Curve"] = "Bouncy"; }, "unknown curve"},
      {"bones not a list", [](json& j) { j["Bones"] = json::object(); }, "must be a list"},
      {"repeated animation", [](json& j) { j["Animations"][1]["Name"] = "WalkLoop"; }, "used twice"},
      {"repeated attachment on a slot",
       [](json& j) { j["Skins"][0]["Attachments"][1] = j["Skins"][0]["Attachments"][0]; }, "used twice"},
  };
  for (const BadCase& c : cases) {
    // Parsing afresh keeps one case's damage out of the next.
    json j = json::parse(SkeletonTest::kFigure);
    c.Edit(j);
    std::string error;
    EXPECT_FALSE(ReadSkeletonData(j.dump(), "figure", {}, error)) << c.Name;
    EXPECT_NE(error.find(c.Fragment), std::string::npos) << c.Name << ": " << error;
    // The second argument of the reader, "figure", must appear in the message too, so that a log
    // line tells which skeleton was refused.
    EXPECT_NE(error.find("figure"), std::string::npos) << c.Name;
  }
}

TEST(SkeletonReader, RefusesCorruptFiles) {
  const std::string whole = SkeletonTest::kFigure;
  // These fail at different depths: no text, a wrong top-level type, a name that is a number, a
  // file cut in half, 100 nested arrays, and NaN, which is not a JSON token.
  const std::string cases[] = {
      "", "[]", "null", "{\"Bones\": [{\"Name\": 5}]}", whole.substr(0, whole.size() / 2),
      std::string(100, '[') + std::string(100, ']'), "{\"Bones\": [{\"Name\": \"a\", \"X\": NaN}]}",
  };
  for (const std::string& text : cases) {
    std::string error;
    EXPECT_FALSE(ReadSkeletonData(text, "x", {}, error)) << text.substr(0, 40);
    EXPECT_FALSE(error.empty());
  }
}

TEST(SkeletonReader, RequiresSpritesWhenAsked) {
  Engine::Skeletal::ReadOptions options;
  // This resolver finds no sprite. With RequireSprites set, that turns into an error instead of
  // being let through.
  options.ResolveSprite = [](std::string_view) -> Engine::SpritePtr { return nullptr; };
  options.RequireSprites = true;
  std::string error;
  EXPECT_FALSE(ReadSkeletonData(SkeletonTest::kFigure, "figure", options, error));
  EXPECT_NE(error.find("unknown sprite \"body\""), std::string::npos) << error;
}

}  // namespace
