#pragma once
// The frame's UI geometry: triangles in world space (screen points, y up),
// grouped in batches that share a texture, a material and a clip rect.
// Built by UiFrame each frame into reused buffers, read by the renderers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/material.h"
#include "engine/ui/sprite.h"

namespace Engine {

struct UiVertex {
  Vector2 Pos;    // world
  Vector2 Uv;     // texture, 0..1 from the top-left
  Color Col;      // straight alpha
  Vector2 Local;  // 0..1 inside the widget's rect (material effects)
};

struct UiBatch {
  const Texture* Tex = nullptr;    // nullptr: plain colour
  const Material* Mat = nullptr;   // nullptr: default
  Rect Clip{};                     // world; only when Clipped
  bool Clipped = false;
  uint32_t FirstVertex = 0;
  uint32_t VertexCount = 0;        // a multiple of 3
};

class UiMesh {
 public:
  void Clear() {
    Vertices.clear();
    Batches.clear();
  }
  // Starts a batch unless the last one already matches.
  void Use(const Texture* tex, const Material* mat, const Rect* clip) {
    if (!Batches.empty()) {
      UiBatch& b = Batches.back();
      const bool sameClip = clip ? (b.Clipped && b.Clip == *clip) : !b.Clipped;
      if (b.Tex == tex && b.Mat == mat && sameClip) return;
      if (b.VertexCount == 0) {
        b.Tex = tex;
        b.Mat = mat;
        b.Clipped = clip != nullptr;
        if (clip) b.Clip = *clip;
        return;
      }
    }
    UiBatch b;
    b.Tex = tex;
    b.Mat = mat;
    b.Clipped = clip != nullptr;
    if (clip) b.Clip = *clip;
    b.FirstVertex = static_cast<uint32_t>(Vertices.size());
    Batches.push_back(b);
  }
  void Add(const UiVertex& v) {
    Vertices.push_back(v);
    ++Batches.back().VertexCount;
  }
  // Vertices made earlier, appended to the current batch as they are.
  void AddVertices(const UiVertex* first, size_t count) {
    Vertices.insert(Vertices.end(), first, first + count);
    Batches.back().VertexCount += static_cast<uint32_t>(count);
  }
  // Two triangles: bottom-left, top-left, top-right, bottom-right.
  void AddQuad(const UiVertex& bl, const UiVertex& tl, const UiVertex& tr, const UiVertex& br) {
    Add(bl);
    Add(tl);
    Add(tr);
    Add(bl);
    Add(tr);
    Add(br);
  }

  std::vector<UiVertex> Vertices;
  std::vector<UiBatch> Batches;
};

}  // namespace Engine
