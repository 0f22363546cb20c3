#pragma once
// SQLite's mutexes, replaced by ones that spin briefly before they sleep
// (see the source for why). Only possible before SQLite starts in the
// process; false when it had already started (its own mutexes then stay).
namespace Server {

bool InstallSpinningSqliteMutexes();

}  // namespace Server
