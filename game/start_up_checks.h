#pragma once
// Start-up faults the player can mend, each said as one line: which file or
// folder, what is wrong with it, and what to do. Each returns "" when there
// is nothing wrong. They run before anything is written (the data folder)
// or only once the backend has failed to start (its database), so a normal
// start pays nothing for them.
#include <filesystem>
#include <string>

namespace Vidhouse {

// Whether a window could be asked for at all (DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER set).
bool DisplayNamed();
// The data folder must exist (it is made if missing) and take new files.
std::string DataFolderProblem(const std::filesystem::path& folder);
// Why the local backend's database `file` could not be opened, when the file is the cause.
std::string BackendDatabaseProblem(const std::filesystem::path& file);

}  // namespace Vidhouse
