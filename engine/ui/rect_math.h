#pragma once
// Layout math on a scene object's RectTransform.
//
// An element's rect is placed inside its parent's rect: the anchors pick a
// point or an area of the parent rect, the size delta adds to the anchored
// area, and the pivot (a point of the element's own rect) sits at the anchor
// reference point plus the anchored position. The local position is that
// pivot point in the parent's space; rotation (z, degrees) and scale turn
// about it. World space is screen points (y up) for overlay canvases; a root
// canvas fills the screen and is scaled from the reference resolution.
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/ui/affine.h"

namespace Engine::RectMath {

// The element's rect in its own space (the pivot at the origin).
Rect LocalRect(const SceneObject& o);
Vector2 Size(const SceneObject& o);
// The parent's rect in the parent's own space (the screen for a root object).
Rect ParentRect(const SceneObject& o);

// The same, with the parent's rect already known (top-down passes).
Rect LocalRectIn(const SceneObject& o, const Rect& parentRect);
Affine2D LocalToParentIn(const SceneObject& o, const Rect& parentRect);

// The pivot point in the parent's space (z = LocalZ).
Vector3 GetLocalPosition(const SceneObject& o);
// Moves the element so its pivot sits at `p` in the parent's space.
void SetLocalPosition(SceneObject& o, Vector3 p);

Affine2D LocalToParent(const SceneObject& o);
Affine2D LocalToWorld(const SceneObject& o);
Affine2D WorldToLocal(const SceneObject& o);

// The pivot in world space.
Vector3 GetWorldPosition(const SceneObject& o);
void SetWorldPosition(SceneObject& o, Vector3 world);
// The product of the scales up the chain (x, y).
Vector3 LossyScale(const SceneObject& o);

// Corners in world space: bottom-left, top-left, top-right, bottom-right.
void GetWorldCorners(const SceneObject& o, Vector2 out[4]);
// Same order, in the element's own space.
void GetLocalCorners(const SceneObject& o, Vector2 out[4]);
// The axis-aligned bounds of the world corners.
Rect WorldBounds(const SceneObject& o);

Vector2 TransformPoint(const SceneObject& o, Vector2 local);          // local -> world
Vector2 InverseTransformPoint(const SceneObject& o, Vector2 world);   // world -> local
// A point in `from`'s space expressed in `to`'s space.
Vector2 ConvertPoint(const SceneObject& from, const SceneObject& to, Vector2 p);
// True when the world point falls inside the element's rect.
bool ContainsWorldPoint(const SceneObject& o, Vector2 world);

// Sets the size along the anchors so the rect is exactly `size` (keeps the pivot).
void SetSizeWithCurrentAnchors(SceneObject& o, Vector2 size);
void SetWidth(SceneObject& o, float width);
void SetHeight(SceneObject& o, float height);

}  // namespace Engine::RectMath
