#pragma once
// Builds the game library page in code from the skin sprites of the "common"
// package: the scroll view, its content with the two sections and their
// titles, and the entry template with every widget a GameLibraryEntry binds.
namespace Scripts::UI {

class GameLibraryPanel;

namespace GameLibraryBuilder {

// Entry size in canvas units.
inline constexpr float EntryWidth = 1000;
inline constexpr float EntryHeight = 360;

// The page's widgets and its (inactive) entry template.
void BuildPage(GameLibraryPanel& panel);

}  // namespace GameLibraryBuilder
}  // namespace Scripts::UI
