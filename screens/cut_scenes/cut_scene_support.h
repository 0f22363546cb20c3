#pragma once
// What the cut-scene windows share: their skeleton restarts, the fades their
// animation events toggle, the turning ray and the one-shot callbacks.
#include <functional>
#include <initializer_list>
#include <string_view>

#include "engine/skeleton/skeleton_graphic.h"
#include "engine/ui/graphic.h"

namespace Scripts::UI::CutScenes {

// Seconds of the fades the animation events start.
inline constexpr float FadeSeconds = 0.2f;
inline constexpr float PromptInSeconds = 0.5f;
inline constexpr float PromptOutSeconds = 0.1f;
// The one-shot animation every cut-scene plays.
inline constexpr std::string_view SceneAnimation = "animation";

// Fades a graphic to `alpha`, replacing any fade still running on it.
void FadeTo(Engine::Graphic* graphic, float alpha, float seconds);
// Flips `shown` and fades every graphic in (now shown) or out.
void FadeToggle(bool& shown, std::initializer_list<Engine::Graphic*> graphics, float seconds = FadeSeconds);
// Fully transparent at once; running fades are dropped.
void MakeTransparent(std::initializer_list<Engine::Graphic*> graphics);

// Clears the tracks, takes the setup pose, plays `animation` once on track 0
// at normal speed and poses the skeleton at once. False when the graphic has
// no skeleton or no such animation.
bool PlayFromStart(Engine::SkeletonGraphic* graphic, std::string_view animation = SceneAnimation);
// Freezes (0) or resumes (1) every given skeleton.
void SetTimeScale(std::initializer_list<Engine::SkeletonGraphic*> graphics, float scale);

// The ray's next angle: turned by speed x dt and brought back under a full
// turn once it passes 360, so it never grows.
float TurnRay(float degrees, float degreesPerSecond, float dt);

// Runs a one-shot callback after taking it out of its slot, so it runs once
// and may arm the slot again for the next cut-scene.
void FireOnce(std::function<void()>& slot);

}  // namespace Scripts::UI::CutScenes
