#include "engine/render/software_renderer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/ui/screen.h"

namespace Engine {
namespace {

struct Rgba {
  float r, g, b, a;
};

Rgba Sample(const Texture& t, float u, float v) {
  // Bilinear, clamped to the texture's edge.
  const float x = u * t.Width - 0.5f, y = v * t.Height - 0.5f;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  auto px = [&](int xi, int yi) {
    xi = std::clamp(xi, 0, t.Width - 1);
    yi = std::clamp(yi, 0, t.Height - 1);
    const uint8_t* p = &t.Pixels[(static_cast<size_t>(yi) * t.Width + xi) * 4];
    return Rgba{p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
  };
  const Rgba a = px(x0, y0), b = px(x0 + 1, y0), c = px(x0, y0 + 1), d = px(x0 + 1, y0 + 1);
  // Weighted by alpha so transparent neighbours do not darken the edge.
  const float wa = (1 - fx) * (1 - fy), wb = fx * (1 - fy), wc = (1 - fx) * fy, wd = fx * fy;
  const float alpha = a.a * wa + b.a * wb + c.a * wc + d.a * wd;
  if (alpha <= 0) return {0, 0, 0, 0};
  Rgba out;
  out.r = (a.r * a.a * wa + b.r * b.a * wb + c.r * c.a * wc + d.r * d.a * wd) / alpha;
  out.g = (a.g * a.a * wa + b.g * b.a * wb + c.g * c.a * wc + d.g * d.a * wd) / alpha;
  out.b = (a.b * a.a * wa + b.b * b.a * wb + c.b * c.a * wc + d.b * d.a * wd) / alpha;
  out.a = alpha;
  return out;
}

// The material effect on one pixel; `lx, ly` are 0..1 inside the widget.
void ApplyMaterial(const Material& m, Rgba& c, float lx, float ly) {
  switch (m.Effect()) {
    case MaterialEffect::GreyScale: {
      const float l = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
      c.r = c.g = c.b = l;
      break;
    }
    case MaterialEffect::Sheen: {
      const float width = m.FloatAt(0), strength = m.FloatAt(1), theta = m.FloatAt(2) * 3.14159265f / 180.f;
      const float px = m.FloatAt(3), py = m.FloatAt(4);
      // Distance across the band: the band runs along theta through (px, py).
      const float d = std::fabs((lx - px) * std::cos(theta) + (ly - py) * std::sin(theta));
      if (width > 0) {
        const float k = std::max(0.f, 1 - d / (width * 0.5f)) * strength;
        c.r = std::min(1.f, c.r + k);
        c.g = std::min(1.f, c.g + k);
        c.b = std::min(1.f, c.b + k);
      }
      break;
    }
    case MaterialEffect::Gradient: {
      const Color top = m.ColorAt(1), bottom = m.ColorAt(2);
      const Color g = Color::Lerp(bottom, top, std::clamp(ly, 0.f, 1.f));
      c.r *= g.r;
      c.g *= g.g;
      c.b *= g.b;
      c.a *= g.a;
      break;
    }
    case MaterialEffect::TintRegions: {
      // Key colours: red hair, green skin, blue top, yellow legs, magenta shoes.
      const float hi = std::max({c.r, c.g, c.b});
      if (hi <= 0.05f) break;
      const float lo = std::min({c.r, c.g, c.b});
      if (hi - lo < 0.5f * hi) break;  // not saturated: not a key colour
      const bool r = c.r > 0.5f * hi, g = c.g > 0.5f * hi, b = c.b > 0.5f * hi;
      int region = -1;
      if (r && !g && !b) region = 1;
      else if (!r && g && !b) region = 2;
      else if (!r && !g && b) region = 3;
      else if (r && g && !b) region = 4;
      else if (r && !g && b) region = 5;
      if (region < 0) break;
      const Color tint = m.ColorAt(region);
      c.r = tint.r * hi;
      c.g = tint.g * hi;
      c.b = tint.b * hi;
      c.a *= tint.a;
      break;
    }
    default: break;
  }
  const Color main = m.ColorAt(0);
  c.r *= main.r;
  c.g *= main.g;
  c.b *= main.b;
  c.a *= main.a;
}

float Edge(Vector2 a, Vector2 b, Vector2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// Colour, texture and material for one pixel, blended over the framebuffer pixel `d`.
inline Rgba Nearest(const Texture& t, float u, float v) {
  const int x = std::clamp(static_cast<int>(u * t.Width), 0, t.Width - 1);
  const int y = std::clamp(static_cast<int>(v * t.Height), 0, t.Height - 1);
  const uint8_t* p = &t.Pixels[(static_cast<size_t>(y) * t.Width + x) * 4];
  return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

inline void ShadeAndBlend(uint8_t* d, Rgba c, const Texture* tex, float u, float v, const Material* mat, float lx, float ly,
                          bool nearest = false) {
  if (tex) {
    const Rgba s = nearest ? Nearest(*tex, u, v) : Sample(*tex, u, v);
    if (s.a <= 0) return;
    c.r *= s.r;
    c.g *= s.g;
    c.b *= s.b;
    c.a *= s.a;
  }
  if (mat) ApplyMaterial(*mat, c, lx, ly);
  const float a = std::clamp(c.a, 0.f, 1.f);
  if (a <= 0) return;
  auto blend = [a](uint8_t dst, float src) {
    const float out = std::clamp(src, 0.f, 1.f) * a + (dst / 255.f) * (1 - a);
    return static_cast<uint8_t>(out * 255.f + 0.5f);
  };
  d[0] = blend(d[0], c.r);
  d[1] = blend(d[1], c.g);
  d[2] = blend(d[2], c.b);
  d[3] = 255;
}

// The two triangles of an axis-aligned quad (bottom-left, top-left, top-right,
// bottom-left, top-right, bottom-right) with one colour: drawn as a rect.
bool IsAlignedQuad(const UiVertex* v) {
  return v[3].Pos == v[0].Pos && v[4].Pos == v[2].Pos && v[0].Pos.x == v[1].Pos.x && v[1].Pos.y == v[2].Pos.y &&
         v[5].Pos.x == v[2].Pos.x && v[5].Pos.y == v[0].Pos.y && v[0].Col == v[1].Col && v[1].Col == v[2].Col &&
         v[2].Col == v[5].Col && v[0].Uv.x == v[1].Uv.x && v[1].Uv.y == v[2].Uv.y && v[5].Uv.x == v[2].Uv.x &&
         v[5].Uv.y == v[0].Uv.y && v[0].Pos.x < v[2].Pos.x && v[0].Pos.y < v[2].Pos.y;
}

}  // namespace

void SoftwareRenderer::Resize(int w, int h) {
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  pixels_.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
  havePrevious_ = false;
}

namespace {

SoftwareRenderer::PixelBox Union(SoftwareRenderer::PixelBox a, const SoftwareRenderer::PixelBox& b) {
  if (b.Empty()) return a;
  if (a.Empty()) return b;
  return {std::min(a.X0, b.X0), std::min(a.Y0, b.Y0), std::max(a.X1, b.X1), std::max(a.Y1, b.Y1)};
}

// The vertex counts may differ: the shapes are compared one by one.
bool SameBatchSettings(const UiBatch& a, const UiBatch& b) {
  return a.Tex == b.Tex && a.Mat == b.Mat && a.Clipped == b.Clipped && (!a.Clipped || a.Clip == b.Clip);
}

}  // namespace

// The pixels `count` vertices from `first` can touch: their bounds (within
// the batch's clip), a pixel wider on every side, inside the image.
SoftwareRenderer::PixelBox SoftwareRenderer::RangeBox(const std::vector<UiVertex>& vertices, const UiBatch& batch,
                                                      uint32_t first, uint32_t count) const {
  if (count == 0) return {};
  float x0 = vertices[first].Pos.x, x1 = x0;
  float y0 = vertices[first].Pos.y, y1 = y0;
  for (uint32_t i = first + 1; i < first + count; ++i) {
    const Vector2 p = vertices[i].Pos;
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  if (batch.Clipped) {
    x0 = std::max(x0, batch.Clip.x);
    y0 = std::max(y0, batch.Clip.y);
    x1 = std::min(x1, batch.Clip.XMax());
    y1 = std::min(y1, batch.Clip.YMax());
  }
  // Non-finite positions: the whole image, to be safe.
  if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
    return {0, 0, width_, height_};
  auto clampTo = [](float v, int hi) { return static_cast<int>(std::clamp(v, 0.f, static_cast<float>(hi))); };
  return {clampTo(std::floor(x0) - 1, width_), clampTo(std::floor(y0) - 1, height_),
          clampTo(std::ceil(x1) + 1, width_), clampTo(std::ceil(y1) + 1, height_)};
}

SoftwareRenderer::PixelBox SoftwareRenderer::BatchBox(const std::vector<UiVertex>& vertices,
                                                      const UiBatch& batch) const {
  return RangeBox(vertices, batch, batch.FirstVertex, batch.VertexCount);
}

// Where this frame can differ from the last. Batches are paired by their
// place in the draw order; a pair with other settings marks both whole.
// Inside a pair with the same settings the shapes are walked as DrawBatch
// walks them (an aligned quad, else a triangle), and each shape that differs
// marks where it was and where it is; if the two walks stop agreeing on the
// shapes, the rest of both batches is marked. A pixel outside every mark is
// touched, in the same order, by the same shapes with the same texels and
// material values as last frame, so it comes out the same.
SoftwareRenderer::PixelBox SoftwareRenderer::ChangedPixels(const UiMesh& mesh) const {
  PixelBox changed;
  const size_t common = std::min(mesh.Batches.size(), previousBatches_.size());
  for (size_t i = 0; i < common; ++i) {
    const UiBatch& now = mesh.Batches[i];
    const DrawnBatch& before = previousBatches_[i];
    const UiBatch& old = before.Batch;
    const bool sameSettings = SameBatchSettings(now, old) && (!now.Tex || now.Tex->Version == before.TexVersion) &&
                              (!now.Mat || now.Mat->Version() == before.MatVersion);
    if (!sameSettings) {
      changed = Union(changed, BatchBox(previousVertices_, old));
      changed = Union(changed, BatchBox(mesh.Vertices, now));
      continue;
    }
    const UiVertex* a = &mesh.Vertices[now.FirstVertex];
    const UiVertex* b = &previousVertices_[old.FirstVertex];
    const uint32_t na = now.VertexCount, nb = old.VertexCount;
    uint32_t k = 0;
    while (k + 2 < na && k + 2 < nb) {
      const uint32_t ga = k + 5 < na && IsAlignedQuad(a + k) ? 6 : 3;
      const uint32_t gb = k + 5 < nb && IsAlignedQuad(b + k) ? 6 : 3;
      if (ga != gb) break;
      if (std::memcmp(a + k, b + k, sizeof(UiVertex) * ga) != 0) {
        changed = Union(changed, RangeBox(mesh.Vertices, now, now.FirstVertex + k, ga));
        changed = Union(changed, RangeBox(previousVertices_, old, old.FirstVertex + k, gb));
      }
      k += ga;
    }
    if (k < na) changed = Union(changed, RangeBox(mesh.Vertices, now, now.FirstVertex + k, na - k));
    if (k < nb) changed = Union(changed, RangeBox(previousVertices_, old, old.FirstVertex + k, nb - k));
  }
  for (size_t i = common; i < mesh.Batches.size(); ++i) changed = Union(changed, BatchBox(mesh.Vertices, mesh.Batches[i]));
  for (size_t i = common; i < previousBatches_.size(); ++i)
    changed = Union(changed, BatchBox(previousVertices_, previousBatches_[i].Batch));
  return changed;
}

// Copies of the frame's mesh into buffers that keep their capacity.
void SoftwareRenderer::Remember(const UiMesh& mesh) {
  previousVertices_.assign(mesh.Vertices.begin(), mesh.Vertices.end());
  previousBatches_.resize(mesh.Batches.size());
  for (size_t i = 0; i < mesh.Batches.size(); ++i) {
    const UiBatch& b = mesh.Batches[i];
    previousBatches_[i] = {b, b.Tex ? b.Tex->Version : 0, b.Mat ? b.Mat->Version() : 0};
  }
  havePrevious_ = true;
}

Color SoftwareRenderer::PixelAt(int x, int yUp) const {
  if (x < 0 || yUp < 0 || x >= width_ || yUp >= height_) return Color::Clear();
  const int row = height_ - 1 - yUp;
  const uint8_t* p = &pixels_[(static_cast<size_t>(row) * width_ + x) * 4];
  return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

void SoftwareRenderer::Draw(const UiMesh& mesh) {
  Resize(fixedWidth_ > 0 ? fixedWidth_ : Screen::Width(), fixedHeight_ > 0 ? fixedHeight_ : Screen::Height());
  const uint8_t clear[3] = {static_cast<uint8_t>(std::lround(std::clamp(ClearColor.r, 0.f, 1.f) * 255)),
                            static_cast<uint8_t>(std::lround(std::clamp(ClearColor.g, 0.f, 1.f) * 255)),
                            static_cast<uint8_t>(std::lround(std::clamp(ClearColor.b, 0.f, 1.f) * 255))};
  const bool sameClear = std::memcmp(clear, previousClear_, sizeof clear) == 0;
  if (RedrawChangesOnly && havePrevious_ && sameClear)
    redrawn_ = ChangedPixels(mesh);
  else
    redrawn_ = {0, 0, width_, height_};
  std::memcpy(previousClear_, clear, sizeof clear);
  ++frames_;
  if (redrawn_.Empty()) return;
  for (int y = redrawn_.Y0; y < redrawn_.Y1; ++y) {
    uint8_t* row = &pixels_[(static_cast<size_t>(height_ - 1 - y) * width_ + redrawn_.X0) * 4];
    for (int x = redrawn_.X0; x < redrawn_.X1; ++x, row += 4) {
      row[0] = clear[0];
      row[1] = clear[1];
      row[2] = clear[2];
      row[3] = 255;
    }
  }
  for (const UiBatch& b : mesh.Batches) DrawBatch(mesh, b);
  Remember(mesh);
}

void SoftwareRenderer::DrawBatch(const UiMesh& mesh, const UiBatch& batch) {
  // A package's atlas is decoded here, the first time it is drawn.
  if (batch.Tex && batch.Tex->IsValid() && !batch.Tex->EnsurePixels()) return;
  const Texture* tex = batch.Tex && batch.Tex->IsValid() ? batch.Tex : nullptr;
  const Material* mat = batch.Mat;
  // Clip in pixel columns and rows (y up).
  float cx0 = 0, cy0 = 0, cx1 = static_cast<float>(width_), cy1 = static_cast<float>(height_);
  if (batch.Clipped) {
    cx0 = std::max(cx0, batch.Clip.x);
    cy0 = std::max(cy0, batch.Clip.y);
    cx1 = std::min(cx1, batch.Clip.XMax());
    cy1 = std::min(cy1, batch.Clip.YMax());
    if (cx1 <= cx0 || cy1 <= cy0) return;
  }
  const uint32_t end = batch.FirstVertex + batch.VertexCount;
  for (uint32_t i = batch.FirstVertex; i + 2 < end; i += 3) {
    if (i + 5 < end && IsAlignedQuad(&mesh.Vertices[i])) {
      const UiVertex* q = &mesh.Vertices[i];
      const Vector2 lo = q[0].Pos, hi = q[2].Pos;
      const int x0 = std::max(static_cast<int>(std::floor(std::max(lo.x, cx0))), redrawn_.X0);
      const int x1 = std::min(static_cast<int>(std::ceil(std::min(hi.x, cx1))), redrawn_.X1);
      const int y0 = std::max(static_cast<int>(std::floor(std::max(lo.y, cy0))), redrawn_.Y0);
      const int y1 = std::min(static_cast<int>(std::ceil(std::min(hi.y, cy1))), redrawn_.Y1);
      const float invW = 1.f / (hi.x - lo.x), invH = 1.f / (hi.y - lo.y);
      const Rgba col{q[0].Col.r, q[0].Col.g, q[0].Col.b, q[0].Col.a};
      // One texel per pixel (glyphs are rasterized at their screen size): no filtering needed.
      bool nearest = false;
      if (tex) {
        const float sx = (q[5].Uv.x - q[0].Uv.x) * tex->Width * invW;
        const float sy = (q[0].Uv.y - q[1].Uv.y) * tex->Height * invH;
        nearest = std::fabs(std::fabs(sx) - 1) < 0.02f && std::fabs(std::fabs(sy) - 1) < 0.02f;
      }
      for (int y = y0; y < y1; ++y) {
        const float py = y + 0.5f;
        if (py < lo.y || py >= hi.y || py < cy0 || py > cy1) continue;
        const float fy = (py - lo.y) * invH;
        const float v = q[0].Uv.y + (q[1].Uv.y - q[0].Uv.y) * fy;
        const float ly = q[0].Local.y + (q[1].Local.y - q[0].Local.y) * fy;
        uint8_t* row = &pixels_[static_cast<size_t>(height_ - 1 - y) * width_ * 4];
        for (int x = x0; x < x1; ++x) {
          const float pxf = x + 0.5f;
          if (pxf < lo.x || pxf >= hi.x || pxf < cx0 || pxf > cx1) continue;
          const float fx = (pxf - lo.x) * invW;
          const float u = q[0].Uv.x + (q[5].Uv.x - q[0].Uv.x) * fx;
          const float lx = q[0].Local.x + (q[5].Local.x - q[0].Local.x) * fx;
          ShadeAndBlend(row + static_cast<size_t>(x) * 4, col, tex, u, v, mat, lx, ly, nearest);
        }
      }
      i += 3;  // the quad's second triangle
      continue;
    }
    const UiVertex& v0 = mesh.Vertices[i];
    const UiVertex& v1 = mesh.Vertices[i + 1];
    const UiVertex& v2 = mesh.Vertices[i + 2];
    const float area = Edge(v0.Pos, v1.Pos, v2.Pos);
    if (std::fabs(area) < 1e-8f) continue;
    const float minX = std::max(cx0, std::min({v0.Pos.x, v1.Pos.x, v2.Pos.x}));
    const float maxX = std::min(cx1, std::max({v0.Pos.x, v1.Pos.x, v2.Pos.x}));
    const float minY = std::max(cy0, std::min({v0.Pos.y, v1.Pos.y, v2.Pos.y}));
    const float maxY = std::min(cy1, std::max({v0.Pos.y, v1.Pos.y, v2.Pos.y}));
    if (maxX <= minX || maxY <= minY) continue;
    const int x0 = std::max(static_cast<int>(std::floor(minX)), redrawn_.X0);
    const int x1 = std::min(static_cast<int>(std::ceil(maxX)), redrawn_.X1);
    const int y0 = std::max(static_cast<int>(std::floor(minY)), redrawn_.Y0);
    const int y1 = std::min(static_cast<int>(std::ceil(maxY)), redrawn_.Y1);
    const float inv = 1.f / area;
    for (int y = y0; y < y1; ++y) {
      const float py = y + 0.5f;
      if (py < cy0 || py > cy1) continue;
      uint8_t* row = &pixels_[static_cast<size_t>(height_ - 1 - y) * width_ * 4];
      for (int x = x0; x < x1; ++x) {
        const float pxf = x + 0.5f;
        if (pxf < cx0 || pxf > cx1) continue;
        // Sampled a hair off the pixel centre, so a pixel on the edge two triangles
        // share (a quad's diagonal) belongs to exactly one of them.
        const Vector2 p{pxf + 1.3e-4f, py + 2.7e-4f};
        float w0 = Edge(v1.Pos, v2.Pos, p) * inv;
        float w1 = Edge(v2.Pos, v0.Pos, p) * inv;
        float w2 = Edge(v0.Pos, v1.Pos, p) * inv;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        const Rgba c{v0.Col.r * w0 + v1.Col.r * w1 + v2.Col.r * w2, v0.Col.g * w0 + v1.Col.g * w1 + v2.Col.g * w2,
                     v0.Col.b * w0 + v1.Col.b * w1 + v2.Col.b * w2, v0.Col.a * w0 + v1.Col.a * w1 + v2.Col.a * w2};
        ShadeAndBlend(row + static_cast<size_t>(x) * 4, c, tex, v0.Uv.x * w0 + v1.Uv.x * w1 + v2.Uv.x * w2,
                      v0.Uv.y * w0 + v1.Uv.y * w1 + v2.Uv.y * w2, mat, v0.Local.x * w0 + v1.Local.x * w1 + v2.Local.x * w2,
                      v0.Local.y * w0 + v1.Local.y * w1 + v2.Local.y * w2);
      }
    }
  }
}

namespace {

// A screenshot is written once and looked at: fast compression (level 1, the
// "sub" filter) is several times quicker than the default and barely larger.
bool WriteFastPng(const std::string& path, const uint8_t* rgba, int width, int height, std::string& error) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(file);
    error = "out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    error = "libpng could not write the image";
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

bool SoftwareRenderer::SavePng(const std::string& path) const {
  if (pixels_.empty()) {
    Log::Error("Nothing rendered yet: " + path);
    return false;
  }
  std::string error;
  if (!WriteFastPng(path, pixels_.data(), width_, height_, error)) {
    Log::Error("Could not write PNG " + path + ": " + error);
    return false;
  }
  return true;
}

}  // namespace Engine
