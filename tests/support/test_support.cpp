/*
 * Gives tests a log recorder, a temporary folder and a fixture that puts the engine into a known
 * state. The recorder's queries work on a snapshot taken under its mutex, so lines may arrive from
 * other threads meanwhile. The fixture installs a fake clock and a fixed time step before a test
 * and goes back to the system clock after it.
 */
#include "tests/support/test_support.h"

#include <atomic>
#include <random>

#include <fmt/format.h>

#include "engine/core/application.h"
#include "engine/core/clock.h"
#include "engine/core/main_thread.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace TestSupport {

LogCapture::LogCapture() {
  // The listener captures this, so it has to be removed before the object dies, and the class is
  // not copyable for the same reason.
  id_ = Engine::Log::AddThreadedListener([this](Engine::LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.push_back(Line{level, std::string(text)});
  });
}

LogCapture::~LogCapture() { Engine::Log::RemoveListener(id_); }

std::vector<LogCapture::Line> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> LogCapture::Errors() const {
  std::vector<std::string> out;
  // Lines() returns a copy and has released the lock by now, so filtering does not hold up threads
  // that log.
  for (const auto& l : Lines())
    if (l.Level == Engine::LogLevel::Error || l.Level == Engine::LogLevel::Assert || l.Level == Engine::LogLevel::Exception)
      out.push_back(l.Text);
  return out;
}

std::vector<std::string> LogCapture::Warnings() const {
  std::vector<std::string> out;
  for (const auto& l : Lines())
    if (l.Level == Engine::LogLevel::Warning) out.push_back(l.Text);
  return out;
}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

size_t LogCapture::Count(std::string_view fragment) const {
  size_t n = 0;
  for (const auto& l : Lines())
    if (l.Text.find(fragment) != std::string::npos) ++n;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  // The process id separates test binaries running at once, the counter separates folders within
  // one process, and the random part avoids leftovers of an earlier process with the same id.
  path_ = std::filesystem::temp_directory_path() / fmt::format("vidhouse-test-{}-{}-{}", getpid(), counter++, rd());
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports failure through ec, which is ignored, so a file that cannot be
  // removed does not throw out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

void EngineTest::SetUp() {
  Engine::MainThread::MarkCurrent();
  Engine::Scene::Clear();
  Engine::Time::Reset();
  Engine::Clock::Install(std::make_shared<Engine::FakeClock>());
  Engine::AppConfig config;
  config.FixedStep = true;
  config.FixedDeltaSeconds = FrameTime;
  Engine::Application::Configure(config);
  Engine::Application::ResetQuit();
}

void EngineTest::TearDown() {
  Engine::Scene::Clear();
  Engine::MainThread::Drain();
  Engine::Application::ClearSystems();
  Engine::Clock::UseSystemClock();
}

void EngineTest::Frames(int count) {
  Engine::AppConfig config = Engine::Application::Config();
  // FrameTime is read again on each call, so a test can change it between calls and the next
  // frames use the new step.
  config.FixedDeltaSeconds = FrameTime;
  Engine::Application::Configure(config);
  Engine::Application::RunFrames(count);
}

}  // namespace TestSupport
