/*
 * Holds one small skeleton as JSON text and a helper that parses it, so tests can work out
 * expected poses and event times from the numbers in the text. Tests reach bones and slots by
 * their position in the lists: bone 1 is the body, bone 2 the arm, and slot 2 the hat. Reordering
 * the lists breaks those tests. A test that needs sprites passes the text to the reader itself,
 * with its own options.
 */
#pragma once
// A small figure for skeleton tests: a body, an arm that swings, a hat slot
// whose look comes from "hat:*" skins, and events on two animations.
#include <string>

#include "engine/skeleton/skeleton_data.h"

namespace SkeletonTest {

inline const char* kFigure = R"({
  "Bones": [
    {"Name": "root"},
    {"Name": "body", "Parent": "root", "Y": 10},
    {"Name": "arm", "Parent": "body", "X": 5, "Rotation": 0}
  ],
  "Slots": [
    {"Name": "body", "Bone": "body", "Attachment": "body"},
    {"Name": "arm", "Bone": "arm", "Attachment": "arm", "Color": "#FF8080"},
    {"Name": "hat", "Bone": "body", "Attachment": "hat"}
  ],
  "Skins": [
    {"Name": "default", "Attachments": [
      {"Slot": "body", "Sprite": "body", "Width": 20, "Height": 40},
      {"Slot": "arm", "Sprite": "arm", "Width": 4, "Height": 10}
    ]},
    {"Name": "hat:red", "Attachments": [{"Slot": "hat", "Name": "hat", "Sprite": "hat_red", "Width": 10, "Height": 5}]},
    {"Name": "hat:blue", "Attachments": [{"Slot": "hat", "Name": "hat", "Sprite": "hat_blue", "Width": 10, "Height": 5}]},
    {"Name": "arm:long", "Attachments": [{"Slot": "arm", "Name": "arm", "Sprite": "arm_long", "Width": 4, "Height": 20}]}
  ],
  "Events": [{"Name": "step"}, {"Name": "done"}, {"Name": "begin"}],
  "Animations": [
    {"Name": "WalkLoop",
     "Bones": [{"Bone": "arm", "Rotate": [{"Time": 0, "Value": 0}, {"Time": 1, "Value": 90}]}],
     "Events": [{"Time": 0, "Name": "step", "String": "left"}, {"Time": 0.5, "Name": "step", "String": "right"}]},
    {"Name": "Dab", "Duration": 0.5,
     "Bones": [{"Bone": "body", "Translate": [{"Time": 0, "X": 0, "Y": 0}, {"Time": 0.5, "X": 10, "Y": 0}]}],
     "Slots": [{"Slot": "arm", "Color": [{"Time": 0, "Color": "#FFFFFF"}, {"Time": 0.5, "Color": "#000000"}],
                "Attachment": [{"Time": 0.25, "Name": ""}]}],
     "Events": [{"Time": 0, "Name": "begin"}, {"Time": 0.5, "Name": "done"}]},
    {"Name": "Pose", "Bones": [{"Bone": "arm", "Scale": [{"Time": 0, "X": 2, "Y": 3}]}]}
  ]
})";

// Parses the text again on each call, so tests don't share a parsed figure. No sprite resolver is
// passed, so these tests compare sprite names and need no textures.
inline Engine::Skeletal::SkeletonDataPtr LoadFigure() {
  std::string error;
  return Engine::Skeletal::ReadSkeletonData(kFigure, "figure", {}, error);
}

}  // namespace SkeletonTest
