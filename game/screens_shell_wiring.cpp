#include "game/screens_shell_wiring.h"

#include "presentation/effects/sheen_service.h"
#include "toolkit/ui/ui_services.h"

namespace Vidhouse {

void WireScreensShell() { Scripts::Orrindale::ISheenService::Install(Scripts::MakeSheenService()); }

}  // namespace Vidhouse
