#pragma once
// SpriteTosser: throws a fixed set of copies of one picture out of a spot in
// random jump arcs. Each copy shows after a random delay, jumps sideways to a
// random distance with a random height, turns by a random angle and fades;
// the set hides when every copy has landed. StartAnimation restarts the toss.
//
// The copies are made once, when the object starts, and the arcs are played
// by the component's own frame step: a toss creates nothing.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"

namespace Scripts {

class SpriteTosser : public Engine::Component {
  VH_COMPONENT(SpriteTosser, Engine::Component)

 public:
  Engine::Handle<Engine::SceneObject> SpriteTemplate;
  Engine::SpritePtr Sprite;
  int SpriteCount = 5;
  float MaxXDistance = 160;
  float EndYPosition = -60;
  float MinJumpHeight = 80, MaxJumpHeight = 160;
  Engine::Handle<Engine::SceneObject> Parent;
  float MaxStartDelay = 0.25f;
  float MinFadeStartTime = 0.5f, MaxFadeStartTime = 0.8f;
  float FadeTime = 0.3f;
  float JumpDuration = 0.7f;
  float MaxRandomRotationAmount = 15;
  float MinRandomRotationAmount = 40;
  std::vector<Engine::Handle<Engine::Image>> sprites;
  VH_FIELDS(SpriteTosser, SpriteTemplate, Sprite, Parent, SpriteCount, MaxXDistance, EndYPosition, MinJumpHeight, MaxJumpHeight, MaxStartDelay,
            MinFadeStartTime, MaxFadeStartTime, FadeTime, JumpDuration, MaxRandomRotationAmount,
            MinRandomRotationAmount)

  void Awake() override { EnableUpdate(); }
  void Start() override;
  void Update(float dt) override;
  // Cuts a running toss and starts over with every copy.
  void StartAnimation();
  // Makes the copies now (Start does it when the object starts).
  void PrepareCopies();

  int Flying() const { return numSprites_; }
  bool Running() const { return running_; }

 private:
  struct Arc {
    float Start = 0, FadeStart = 0, X = 0, Height = 0;
    bool Landed = false;
  };
  void Place(size_t i, float t);
  std::vector<Arc> arcs_;
  float time_ = 0;
  int numSprites_ = 0;
  bool running_ = false;
  bool prepared_ = false;
};

}  // namespace Scripts
