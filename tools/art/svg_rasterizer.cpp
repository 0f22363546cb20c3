/*
 * Loads an SVG with librsvg, finds its natural size, draws it with cairo fitted and centred in the
 * requested size, and converts the result to straight RGBA8. The file and data entry points differ
 * only in loading and in how errors name their source; both share the same measuring and rendering
 * steps. Each call loads its own handle and releases it on return. On failure a call returns false
 * with the reason in error, and the pixel output is untouched.
 */
#include "tools/art/svg_rasterizer.h"

#include <algorithm>
#include <memory>

#include <cairo.h>
#include <fmt/format.h>
#include <librsvg/rsvg.h>

namespace Art {
namespace {

// Our art is authored in CSS pixels; 96 dpi keeps 1 unit = 1 pixel at 1x.
constexpr double SvgDpi = 96.0;

// The deleters let unique_ptr release the C objects on every early return. unique_ptr does not
// call them for null.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct CairoSurfaceDestroy {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoDestroy {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using HandlePtr = std::unique_ptr<RsvgHandle, GObjectUnref>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDestroy>;
using ContextPtr = std::unique_ptr<cairo_t, CairoDestroy>;

// Takes ownership of a GError and returns its message.
std::string TakeErrorMessage(GError* gerror) {
  // Guards the dereference below when a call fails without supplying an error object.
  if (gerror == nullptr) return "unknown error";
  // The message is copied into a string first, because g_error_free also frees the text it points
  // to.
  std::string message = gerror->message != nullptr ? gerror->message : "unknown error";
  g_error_free(gerror);
  return message;
}

HandlePtr LoadFromFile(const std::string& svgPath, std::string& error) {
  GError* gerror = nullptr;
  // From a file (not from bytes) so that relative references resolve next to it.
  RsvgHandle* handle = rsvg_handle_new_from_file(svgPath.c_str(), &gerror);
  if (handle == nullptr) {
    error = fmt::format("cannot load SVG '{}': {}", svgPath, TakeErrorMessage(gerror));
    return nullptr;
  }
  // Frees an error object that was set even though a handle came back, so it does not leak.
  if (gerror != nullptr) g_error_free(gerror);
  // Must come before measuring or rendering, because physical units depend on it: at 96 dpi a
  // width of 1in is 96 pixels.
  rsvg_handle_set_dpi(handle, SvgDpi);
  return HandlePtr(handle);
}

// Data has no base location here, so this suits self-contained documents such as generated labels.
HandlePtr LoadFromData(std::string_view svgData, std::string& error) {
  if (svgData.empty()) {
    error = "cannot load SVG data: no bytes given";
    return nullptr;
  }
  GError* gerror = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svgData.data()),
                                                 svgData.size(), &gerror);
  if (handle == nullptr) {
    error = fmt::format("cannot load SVG data: {}", TakeErrorMessage(gerror));
    return nullptr;
  }
  if (gerror != nullptr) g_error_free(gerror);
  rsvg_handle_set_dpi(handle, SvgDpi);
  return HandlePtr(handle);
}

// Gives the size in pixels that Render uses as its viewport. On success both sides are above zero,
// which Render relies on when it divides by them.
bool IntrinsicSize(RsvgHandle* handle, double& width, double& height, std::string& error) {
  gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
  RsvgLength lengthW{}, lengthH{};
  RsvgRectangle viewBox{};
  rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &lengthW, &hasHeight, &lengthH,
                                       &hasViewBox, &viewBox);
  // Absolute width and height win; otherwise the viewBox gives the size.
  // Missing width/height default to 100% in librsvg, which has no size of its own.
  if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) && width > 0 && height > 0) {
    return true;
  }
  // Reached for sizes such as width="100%", which have no pixel value: a viewBox of 0 0 24 24 then
  // gives 24x24.
  if (hasViewBox && viewBox.width > 0 && viewBox.height > 0) {
    width = viewBox.width;
    height = viewBox.height;
    return true;
  }
  error = "SVG has no size: give the root a viewBox or an absolute width and height";
  return false;
}

// Copies cairo's native-endian premultiplied ARGB32 into straight RGBA8.
void UnpremultiplyToRgba(cairo_surface_t* surface, int width, int height, std::vector<uint8_t>& rgbaOut) {
  const unsigned char* data = cairo_image_surface_get_data(surface);
  // cairo may pad its rows, so each row is found by the stride and not by width * 4.
  const int stride = cairo_image_surface_get_stride(surface);
  rgbaOut.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  uint8_t* out = rgbaOut.data();
  for (int y = 0; y < height; ++y) {
    // Reading whole 32-bit values lets the shifts below pick out the channels on either byte
    // order.
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const uint32_t pixel = row[x];
      const uint32_t a = pixel >> 24;
      uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
      // Fully transparent pixels have no colour to recover, and dividing by their alpha would be a
      // division by zero.
      if (a == 0) {
        r = g = b = 0;
      } else if (a < 255) {
        // Divides the alpha back out, with a / 2 added to round to nearest: stored red 64 at alpha
        // 128 gives (64 * 255 + 64) / 128 = 128. The cap keeps a channel larger than its alpha
        // from overflowing a byte.
        r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
        g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
        b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
      }
      out[0] = static_cast<uint8_t>(r);
      out[1] = static_cast<uint8_t>(g);
      out[2] = static_cast<uint8_t>(b);
      out[3] = static_cast<uint8_t>(a);
      out += 4;
    }
  }
}

bool Render(RsvgHandle* handle, int width, int height, std::vector<uint8_t>& rgbaOut, std::string& error) {
  // Rejects bad sizes before any surface is allocated.
  if (width <= 0 || height <= 0 || width > MaxRasterSide || height > MaxRasterSide) {
    error = fmt::format("raster size {}x{} is outside 1..{}", width, height, MaxRasterSide);
    return false;
  }
  double docWidth = 0, docHeight = 0;
  if (!IntrinsicSize(handle, docWidth, docHeight, error)) return false;

  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  // cairo reports failure through the surface's status and does not return null, so the status is
  // what must be tested.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    error = fmt::format("cannot create a {}x{} drawing surface", width, height);
    return false;
  }
  // A new ARGB32 surface starts fully transparent, so areas the picture does not cover stay that
  // way.
  ContextPtr context(cairo_create(surface.get()));

  // Fit the document's own size into the target, centred. We scale the cairo
  // context ourselves and render at the intrinsic size, so documents with only
  // width/height (no viewBox) scale the same way as those with one.
  const double scale = std::min(width / docWidth, height / docHeight);
  // The offset is in target pixels, so the translation must come before the scaling. A 100x50
  // document in a 128x128 target has scale 1.28, covers 128x64 and moves down by 32.
  cairo_translate(context.get(), (width - docWidth * scale) / 2.0, (height - docHeight * scale) / 2.0);
  cairo_scale(context.get(), scale, scale);
  const RsvgRectangle viewport{0.0, 0.0, docWidth, docHeight};

  GError* gerror = nullptr;
  if (!rsvg_handle_render_document(handle, context.get(), &viewport, &gerror)) {
    error = fmt::format("cannot render SVG: {}", TakeErrorMessage(gerror));
    return false;
  }
  if (gerror != nullptr) g_error_free(gerror);
  // Drawing errors stick to the cairo context, so one check after rendering catches those raised
  // along the way.
  if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS) {
    error = fmt::format("cannot render SVG: {}", cairo_status_to_string(cairo_status(context.get())));
    return false;
  }
  // cairo must finish pending drawing before the pixel memory is read directly.
  cairo_surface_flush(surface.get());
  UnpremultiplyToRgba(surface.get(), width, height, rgbaOut);
  return true;
}

}  // namespace

bool RasterizeSvg(const std::string& svgPath, int width, int height,
                  std::vector<uint8_t>& rgbaOut, std::string& error) {
  HandlePtr handle = LoadFromFile(svgPath, error);
  if (!handle) return false;
  if (!Render(handle.get(), width, height, rgbaOut, error)) {
    // Only rendering errors get the path added here, since LoadFromFile already puts it in its own
    // messages.
    error = fmt::format("{}: {}", svgPath, error);
    return false;
  }
  return true;
}

bool RasterizeSvgData(std::string_view svgData, int width, int height,
                      std::vector<uint8_t>& rgbaOut, std::string& error) {
  HandlePtr handle = LoadFromData(svgData, error);
  // Render is skipped when loading fails, leaving the loader's message in error.
  return handle && Render(handle.get(), width, height, rgbaOut, error);
}

// Measures without rendering, using the same rules as RasterizeSvg, so a caller can choose a
// target size that matches the document.
bool SvgIntrinsicSize(const std::string& svgPath, double& width, double& height, std::string& error) {
  HandlePtr handle = LoadFromFile(svgPath, error);
  if (!handle) return false;
  if (!IntrinsicSize(handle.get(), width, height, error)) {
    error = fmt::format("{}: {}", svgPath, error);
    return false;
  }
  return true;
}

bool SvgIntrinsicSizeData(std::string_view svgData, double& width, double& height, std::string& error) {
  HandlePtr handle = LoadFromData(svgData, error);
  return handle && IntrinsicSize(handle.get(), width, height, error);
}

}  // namespace Art
