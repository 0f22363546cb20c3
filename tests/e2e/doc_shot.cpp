/*
 * Draws the player's last frame as a PNG, in the player's shots folder or else the docs build
 * folder, and checks it as a docs picture.
 */
#include <gtest/gtest.h>

#include "tests/e2e/scripted_player.h"
#include "tests/support/doc_pictures.h"

namespace E2E {

void DocShot(ScriptedPlayer& player, const std::string& name) {
  const std::filesystem::path folder = player.ShotsFolder() ? *player.ShotsFolder() : DocPicturesBuildDir();
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / (name + ".png");
  ASSERT_TRUE(ScriptedPlayer::DrawLastFrame(file)) << file;
  TestSupport::CheckDocPicture(name, file);
}

}  // namespace E2E
