/*
 * Turns start-up faults into one-line messages for the player, with an empty string standing for
 * no fault. The folder check makes the folder and then tries a real write in it. The database
 * check goes step by step from file to contents (present, recognisable, opens, intact), and the
 * first step that fails decides the message.
 */
#include "game/start_up_checks.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "engine/core/database_file.h"
#include "engine/core/sqlite_db.h"

namespace Vidhouse {
namespace {

constexpr const char* kChooseAnother =
    "choose a folder you can write with --data-dir PATH (or VIDHOUSE_DATA_DIR), or make this one writable";

}  // namespace

bool DisplayNamed() {
  // Only a null pointer counts as unset, so a variable set to an empty string still passes.
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER");
}

std::string DataFolderProblem(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return fmt::format("cannot make the data folder {}: {}; {}", folder.string(), ec.message(), kChooseAnother);
  if (!std::filesystem::is_directory(folder, ec))
    return fmt::format("the data folder {} is not a folder; {}", folder.string(), kChooseAnother);
  // Writing is the only sure test (permissions, read-only mounts, a full disk).
  const std::filesystem::path probe = folder / ".vidhouse-write-test";
  {
    std::ofstream out(probe, std::ios::trunc);
    out << "ok\n";
    if (!out) {
      // Read errno before the removal below, whose own file calls may overwrite it.
      const std::string cause = std::error_code(errno, std::generic_category()).message();
      std::filesystem::remove(probe, ec);
      return fmt::format("cannot write in the data folder {}: {}; {}", folder.string(), cause, kChooseAnother);
    }
  }
  std::filesystem::remove(probe, ec);
  return {};
}

std::string BackendDatabaseProblem(const std::filesystem::path& file) {
  std::error_code ec;
  // A missing file is no fault. With ec passed, a failed lookup also gives false instead of
  // throwing.
  if (!std::filesystem::exists(file, ec)) return {};
  const char* remedy =
      "it holds the players' saved progress, so restore it from a backup, or move it aside to start the local "
      "backend afresh (the progress in it is then lost)";
  if (!Engine::Sql::LooksLikeDatabase(file))
    return fmt::format("the local backend's database {} is not a database (damaged or overwritten); {}", file.string(),
                       remedy);
  Engine::Sql::Database db;
  if (!db.Open(file.string())) return fmt::format("cannot open the local backend's database {}: {}", file.string(), db.LastError());
  Engine::Sql::Statement check = db.Prepare("PRAGMA quick_check");
  // quick_check gives the single row "ok" for a sound file and otherwise rows of problems, of
  // which the first is quoted. With no row at all, the database's last error is the verdict.
  const std::string verdict = check.Step() ? check.Text(0) : db.LastError();
  if (verdict != "ok")
    return fmt::format("the local backend's database {} is damaged ({}); {}", file.string(), verdict, remedy);
  return {};
}

}  // namespace Vidhouse
