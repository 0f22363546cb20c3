#pragma once
// Tweens of scene objects and widgets. Each targets the object (transform
// tweens) or the widget (colour and fade tweens), so Tweens::Kill(target)
// finds it, and does nothing once its target is gone. Start values are read
// when the tween starts.
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace Engine {

class SceneObject;
class Graphic;
class CanvasGroup;
class TextLabel;
class Material;

namespace TweenTo {

Tween Scale(SceneObject* o, Vector3 end, float duration);
Tween Scale(SceneObject* o, float end, float duration);
// World position (screen points for overlay canvases).
Tween Move(SceneObject* o, Vector3 end, float duration);
Tween MoveX(SceneObject* o, float end, float duration);
Tween MoveY(SceneObject* o, float end, float duration);
Tween LocalMove(SceneObject* o, Vector3 end, float duration);
Tween AnchorPos(SceneObject* o, Vector2 end, float duration);
Tween AnchorPosX(SceneObject* o, float end, float duration);
Tween AnchorPosY(SceneObject* o, float end, float duration);
Tween AnchorMin(SceneObject* o, Vector2 end, float duration);
Tween AnchorMax(SceneObject* o, Vector2 end, float duration);
Tween SizeDelta(SceneObject* o, Vector2 end, float duration);
// Euler angles in degrees, taken literally (a full turn is 360, not 0).
Tween LocalRotate(SceneObject* o, Vector3 end, float duration);
// Turns by `degreesPerLoop` about z for ever (an incremental endless loop).
Tween SpinForever(SceneObject* o, float degreesPerLoop, float secondsPerLoop);

Tween Fade(Graphic* g, float alpha, float duration);
Tween Fade(CanvasGroup* g, float alpha, float duration);
Tween Color(Graphic* g, Engine::Color end, float duration);
Tween MaterialColor(std::shared_ptr<Material> m, std::string property, Engine::Color end, float duration);
Tween MaterialFloat(std::shared_ptr<Material> m, std::string property, float end, float duration);
// Visible characters of a label, from `from` to `to`.
Tween VisibleCharacters(TextLabel* label, int from, int to, float duration);
// An image's fill amount.
Tween Fill(Graphic* image, float end, float duration);

// Swings away by `punch` and back, `vibrato` swings, the back-swings scaled
// by `elasticity` (0..1); ends where it started.
Tween PunchScale(SceneObject* o, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
Tween PunchPosition(SceneObject* o, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
Tween PunchRotation(SceneObject* o, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
// Random jolts of up to `strength`, `vibrato` per second; each new direction
// turns at most `randomness` degrees from the opposite of the last; shrinking
// to nothing when fadeOut. Ends where it started.
Tween ShakeLocalPosition(SceneObject* o, float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                         bool fadeOut = true);
Tween ShakeLocalPosition(SceneObject* o, float duration, float strength = 1, int vibrato = 10, float randomness = 90,
                         bool fadeOut = true);
// Moves to `end` (local) in `jumps` hops of height `power`.
Tween LocalJump(SceneObject* o, Vector3 end, float power, int jumps, float duration);

}  // namespace TweenTo
}  // namespace Engine
