/*
 * Shows the software renderer's picture in an SDL window and turns the window's events into engine
 * input. Opening picks an accelerated or software SDL renderer, then sets the screen size and
 * installs the input source once both window and renderer exist. Each draw renders the mesh in
 * memory, copies the changed pixels to a streaming texture and presents it. The event source
 * shares the Screen size with the rest of the engine and uses its height to flip pointer
 * positions.
 */
#include "engine/render/window_renderer.h"

#include <SDL2/SDL.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/ui/input.h"
#include "engine/ui/screen.h"

namespace Engine {
namespace {

// A render node under /dev/dri: a GPU an accelerated renderer can use.
// Without one, SDL's accelerated renderer is the GL driver drawing in software
// (over 50 MB of it loaded to show one texture a frame); SDL's own software
// renderer shows the same picture for a fraction of that.
bool HasGpu() {
  // With the error code passed in, a missing or unreadable directory gives an empty iteration
  // instead of an exception, and the answer is false.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
    if (entry.path().filename().string().starts_with("renderD")) return true;
  return false;
}

// Maps letters, digits and F1 to F12 by their offset from the first key of the run, which relies
// on Key listing them in the same order without gaps: SDLK_c is SDLK_a + 2, so it becomes Key::A +
// 2. Keys with no mapping give Key::None, which Poll drops.
Key MapKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_SPACE: return Key::Space;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftControl;
    case SDLK_RCTRL: return Key::RightControl;
    default: return Key::None;
  }
}

// Window events as Input events (y flipped to grow upwards).
class SdlInputSource final : public InputSource {
 public:
  // Drains SDL's queue into out, appending in arrival order. Quit and resize act on Application
  // and Screen at once and add no event, so pointer events later in the same drain are flipped
  // with the new height.
  void Poll(std::vector<InputEvent>& out) override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      InputEvent ie;
      switch (e.type) {
        case SDL_QUIT: Application::Quit(); break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Screen::SetSize(e.window.data1, e.window.data2);
          break;
        case SDL_MOUSEMOTION:
          ie.EventKind = InputEvent::Kind::PointerMove;
          // SDL counts y down from the top edge: in a window 600 high, y = 50 becomes 550.
          ie.Position = {static_cast<float>(e.motion.x), static_cast<float>(Screen::Height() - e.motion.y)};
          out.push_back(ie);
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          ie.EventKind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp;
          ie.Position = {static_cast<float>(e.button.x), static_cast<float>(Screen::Height() - e.button.y)};
          // Left is 0, right is 1, and the middle or any further button is 2.
          ie.Button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
          out.push_back(ie);
          break;
        case SDL_MOUSEWHEEL:
          ie.EventKind = InputEvent::Kind::Scroll;
          ie.ScrollY = static_cast<float>(e.wheel.y);
          out.push_back(ie);
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
          // Auto-repeated presses are dropped, so holding a key gives one KeyDown. Repeated
          // characters still arrive as text input.
          if (e.key.repeat) break;
          ie.EventKind = e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
          ie.KeyCode = MapKey(e.key.keysym.sym);
          if (ie.KeyCode != Key::None) out.push_back(ie);
          break;
        case SDL_TEXTINPUT: {
          // One event per character, as the headless source does.
          const char* t = e.text.text;
          while (*t) {
            const auto b = static_cast<unsigned char>(*t);
            // The lead byte of a UTF-8 character gives its length: 0xC3 masked with 0xE0 is 0xC0,
            // so that character takes 2 bytes. Both loops below also stop at the terminating zero,
            // so a sequence cut short is not read past its end.
            const int len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
            InputEvent te;
            te.EventKind = InputEvent::Kind::Text;
            for (int i = 0; i < len && t[i]; ++i) te.Text[i] = t[i];
            out.push_back(te);
            for (int i = 0; i < len && *t; ++i) ++t;
          }
          break;
        }
        default: break;
      }
    }
  }
};

}  // namespace

// Keeps the SDL handles out of the header. TextureW and TextureH record the size the texture was
// made for, so Draw can tell when the picture has changed size.
struct WindowRenderer::Impl {
  SDL_Window* Window = nullptr;
  SDL_Renderer* Renderer = nullptr;
  SDL_Texture* Texture = nullptr;
  int TextureW = 0, TextureH = 0;
};

WindowRenderer::WindowRenderer() : impl_(std::make_unique<Impl>()) {}

// Releases in reverse order of creation, since the texture belongs to the renderer and the
// renderer to the window. The null checks let Open drop a half-built object on failure.
WindowRenderer::~WindowRenderer() {
  if (impl_->Texture) SDL_DestroyTexture(impl_->Texture);
  if (impl_->Renderer) SDL_DestroyRenderer(impl_->Renderer);
  if (impl_->Window) SDL_DestroyWindow(impl_->Window);
}

std::shared_ptr<WindowRenderer> WindowRenderer::Open(const std::string& title, int width, int height) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("Could not start the video system: ") + SDL_GetError());
    return nullptr;
  }
  // A driver asked for by name (SDL_RENDER_DRIVER) is left to SDL.
  const bool software = !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && !HasGpu();
  // These hints must be set before the window and renderer are created, as SDL reads them when it
  // sets those up.
  if (software) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // The window's surface itself, too, without a GL texture behind it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  std::shared_ptr<WindowRenderer> r(new WindowRenderer());
  r->impl_->Window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                      SDL_WINDOW_RESIZABLE);
  if (!r->impl_->Window) {
    Log::Error(std::string("Could not open a window: ") + SDL_GetError());
    return nullptr;
  }
  r->impl_->Renderer =
      SDL_CreateRenderer(r->impl_->Window, -1, software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_PRESENTVSYNC);
  // If the first choice fails, SDL's software renderer is tried before giving up.
  if (!r->impl_->Renderer) r->impl_->Renderer = SDL_CreateRenderer(r->impl_->Window, -1, SDL_RENDERER_SOFTWARE);
  if (!r->impl_->Renderer) {
    Log::Error(std::string("Could not draw to the window: ") + SDL_GetError());
    return nullptr;
  }
  // Reached once nothing can fail any more, so a failed Open leaves Screen and the input source as
  // they were.
  Screen::SetSize(width, height);
  Input::SetSource(std::make_shared<SdlInputSource>());
  SDL_StartTextInput();
  return r;
}

// Draws the picture first, because its size and redrawn box are read afterwards to decide what to
// upload.
void WindowRenderer::Draw(const UiMesh& mesh) {
  picture_.Draw(mesh);
  Impl& i = *impl_;
  bool whole = false;
  // A new texture has undefined contents, so the first frame and any change of size upload the
  // whole picture instead of the redrawn box.
  if (!i.Texture || i.TextureW != picture_.Width() || i.TextureH != picture_.Height()) {
    if (i.Texture) SDL_DestroyTexture(i.Texture);
    i.Texture = SDL_CreateTexture(i.Renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, picture_.Width(),
                                  picture_.Height());
    i.TextureW = picture_.Width();
    i.TextureH = picture_.Height();
    whole = true;
  }
  if (i.Texture) {
    // Only the rows and columns the picture redrew go to the window's texture.
    const SoftwareRenderer::PixelBox& box = picture_.LastRedrawn();
    if (whole) {
      SDL_UpdateTexture(i.Texture, nullptr, picture_.Pixels().data(), picture_.Width() * 4);
    } else if (!box.Empty()) {
      // The box counts y upwards: with a picture 600 high, Y0 = 100 and Y1 = 150 give top = 450
      // and a rectangle 50 rows high.
      const int top = picture_.Height() - box.Y1;  // the texture's rows run top down
      const SDL_Rect rect{box.X0, top, box.X1 - box.X0, box.Y1 - box.Y0};
      const uint8_t* first = picture_.Pixels().data() + (static_cast<size_t>(top) * picture_.Width() + box.X0) * 4;
      // The pitch is the full picture's row length even for a narrow box, so SDL steps from one
      // row of the box to the same column in the next.
      SDL_UpdateTexture(i.Texture, &rect, first, picture_.Width() * 4);
    }
    // The back buffer's contents are not kept after a present, so the full texture is copied again
    // even when no pixel changed.
    SDL_RenderClear(i.Renderer);
    SDL_RenderCopy(i.Renderer, i.Texture, nullptr, nullptr);
    SDL_RenderPresent(i.Renderer);
  }
  ++frames_;
}

}  // namespace Engine
