#pragma once
// Graphic: a widget that draws (images, labels). It has a colour, an optional
// material and a raycast-target flag; the frame builder asks it for geometry
// in its own rect's space and places it in the world.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/fields/math_codecs.h"
#include "engine/ui/affine.h"
#include "engine/ui/asset_codecs.h"
#include "engine/ui/material.h"
#include "engine/ui/ui_mesh.h"

namespace Engine {

// Writes a graphic's geometry: local points in, world vertices out.
struct MeshWriter {
  UiMesh* Mesh = nullptr;
  Affine2D World;
  Rect LocalRect;            // the graphic's rect in its own space
  float Alpha = 1;           // canvas-group alpha above the graphic
  const Rect* Clip = nullptr;
  const Material* Mat = nullptr;
  float PixelsPerUnit = 1;   // screen pixels per local unit (crisp glyphs)

  void Use(const Texture* tex) { Mesh->Use(tex, Mat, Clip); }
  UiVertex Vertex(Vector2 local, Vector2 uv, Color c) const {
    UiVertex v;
    v.Pos = World.Apply(local);
    v.Uv = uv;
    v.Col = Color{c.r, c.g, c.b, c.a * Alpha};
    v.Local = {LocalRect.width != 0 ? (local.x - LocalRect.x) / LocalRect.width : 0,
               LocalRect.height != 0 ? (local.y - LocalRect.y) / LocalRect.height : 0};
    return v;
  }
  // An axis-aligned local rect with uv from (u0, v0) at its top-left to (u1, v1) at its bottom-right.
  void Quad(Rect r, float u0, float v0, float u1, float v1, Color c) {
    Mesh->AddQuad(Vertex({r.x, r.y}, {u0, v1}, c), Vertex({r.x, r.YMax()}, {u0, v0}, c),
                  Vertex({r.XMax(), r.YMax()}, {u1, v0}, c), Vertex({r.XMax(), r.y}, {u1, v1}, c));
  }
  void Triangle(const UiVertex& a, const UiVertex& b, const UiVertex& c) {
    Mesh->Add(a);
    Mesh->Add(b);
    Mesh->Add(c);
  }
};

class Graphic : public Component {
  VH_COMPONENT(Graphic, Component)

 public:
  Engine::Color Colour = Engine::Color::White();
  bool RaycastTarget = true;
  MaterialPtr EffectMaterial;  // nullptr: default
  VH_FIELDS(Graphic, Colour, RaycastTarget, EffectMaterial)

  Engine::Color GetColor() const { return Colour; }
  void SetColor(Engine::Color c) { Colour = c; }
  float GetAlpha() const { return Colour.a; }
  void SetAlpha(float a) { Colour.a = a; }
  // A button's state colour, multiplied in at draw time (the widget's own colour stays).
  Engine::Color StateTint = Engine::Color::White();

  void SetMaterial(MaterialPtr m) { EffectMaterial = std::move(m); }
  const MaterialPtr& GetMaterial() const { return EffectMaterial; }

  // Emits the geometry. The writer's colour alpha already includes canvas groups.
  virtual void Populate(MeshWriter&) {}
  // Taps inside the rect hit it (images may narrow this down).
  virtual bool AcceptsHit(Vector2 /*localPoint*/) const { return true; }
  // Brings lazily computed geometry (text layout) up to date.
  virtual void RefreshLayout() {}

 protected:
  Engine::Color DrawColor() const { return Colour * StateTint; }
};

}  // namespace Engine
