#include "server/core/sqlite_mutexes.h"

#include <pthread.h>
#include <sqlite3.h>

#include <array>
#include <new>

namespace Server {
namespace {

// SQLite's own mutexes sleep at the first sign of contention. Every read
// transaction takes the shared-memory lock of the log twice, for a few
// hundred nanoseconds; with a dozen readers a sleep there costs far more
// than the wait it avoids (and much more on a busy machine, where the
// sleeper waits for a core again). These spin briefly first.
struct Mutex {
  pthread_mutex_t Handle;
  bool Static = false;
};

// SQLite asks for its static mutexes by number, from SQLITE_MUTEX_STATIC_MAIN
// (2) up; 16 covers every one it defines.
constexpr int kFirstStatic = SQLITE_MUTEX_STATIC_MAIN;
constexpr size_t kStatics = 16;
std::array<Mutex, kStatics> gStatics;

void InitAs(Mutex& m, int kind) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, kind == SQLITE_MUTEX_RECURSIVE ? PTHREAD_MUTEX_RECURSIVE : PTHREAD_MUTEX_ADAPTIVE_NP);
  pthread_mutex_init(&m.Handle, &attr);
  pthread_mutexattr_destroy(&attr);
}

int Init() {
  for (Mutex& m : gStatics) {
    InitAs(m, SQLITE_MUTEX_FAST);
    m.Static = true;
  }
  return SQLITE_OK;
}

int End() { return SQLITE_OK; }

sqlite3_mutex* Alloc(int kind) {
  if (kind == SQLITE_MUTEX_FAST || kind == SQLITE_MUTEX_RECURSIVE) {
    auto* m = new (std::nothrow) Mutex;
    if (!m) return nullptr;
    InitAs(*m, kind);
    return reinterpret_cast<sqlite3_mutex*>(m);
  }
  const int index = kind - kFirstStatic;
  if (index < 0 || static_cast<size_t>(index) >= kStatics) return nullptr;
  return reinterpret_cast<sqlite3_mutex*>(&gStatics[static_cast<size_t>(index)]);
}

Mutex* Of(sqlite3_mutex* p) { return reinterpret_cast<Mutex*>(p); }

void Free(sqlite3_mutex* p) {
  Mutex* m = Of(p);
  if (!m || m->Static) return;
  pthread_mutex_destroy(&m->Handle);
  delete m;
}

void Enter(sqlite3_mutex* p) { pthread_mutex_lock(&Of(p)->Handle); }
int Try(sqlite3_mutex* p) { return pthread_mutex_trylock(&Of(p)->Handle) == 0 ? SQLITE_OK : SQLITE_BUSY; }
void Leave(sqlite3_mutex* p) { pthread_mutex_unlock(&Of(p)->Handle); }
// Only SQLite's debug builds ask these.
int Held(sqlite3_mutex*) { return 1; }
int NotHeld(sqlite3_mutex*) { return 1; }

}  // namespace

bool InstallSpinningSqliteMutexes() {
  static const sqlite3_mutex_methods methods = {Init, End, Alloc, Free, Enter, Try, Leave, Held, NotHeld};
  return sqlite3_config(SQLITE_CONFIG_MUTEX, &methods) == SQLITE_OK;
}

}  // namespace Server
