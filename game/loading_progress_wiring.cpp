#include "game/loading_progress_wiring.h"

#include "backend/ui/orr_asset_bundles.h"
#include "engine/core/log.h"
#include "screens/overlays/loading_screen.h"

namespace Vidhouse {

void WireLoadingProgress() {
  // Only the target moves: the bar's own floor keeps rising, so it never
  // stalls, and never runs back.
  Scripts::Orrindale::OrrAssetBundles::Calls().SetLoadingProgress = [](float progress) {
    if (auto* screen = Scripts::UI::LoadingScreen::Instance()) screen->SetProgress(progress);
  };
}

void ShowDownloadOnLoadingScreen(Scripts::Orrindale::OrrAssetBundles& bundles, Scripts::UI::LoadingScreen* screen) {
  Engine::SceneObject* frame = screen ? screen->GetSceneObject()->Find("ProgressBarFrame") : nullptr;
  Engine::SceneObject* text = frame ? frame->Find("ProgressText") : nullptr;
  if (!text) {
    Engine::Log::Warning("The loading screen has no progress bar; the download shows no progress");
    return;
  }
  bundles.loadingBarRoot = frame;
  bundles.loadingBarAmount = text->GetComponent<Engine::TextLabel>();
}

}  // namespace Vidhouse
