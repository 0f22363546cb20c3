#pragma once
// The content download on the loading screen: its bar follows the download
// and the bar's text reads the percentage, then "Done!".
namespace Scripts::Orrindale {
class OrrAssetBundles;
}
namespace Scripts::UI {
class LoadingScreen;
}

namespace Vidhouse {

// The download's progress (0..1) becomes the loading screen's progress.
void WireLoadingProgress();
// The package service's download bar is the loading screen's bar frame and
// its text (scene values, set when the scene is built).
void ShowDownloadOnLoadingScreen(Scripts::Orrindale::OrrAssetBundles& bundles, Scripts::UI::LoadingScreen* screen);

}  // namespace Vidhouse
