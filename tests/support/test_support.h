#pragma once
// Helpers every suite uses.
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace TestSupport {

// Collects log lines while alive (and keeps the console quiet below errors).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;

  struct Line {
    Engine::LogLevel Level;
    std::string Text;
  };
  std::vector<Line> Lines() const;
  // Lines at Error, Assert or Exception level.
  std::vector<std::string> Errors() const;
  std::vector<std::string> Warnings() const;
  bool Contains(std::string_view fragment) const;
  size_t Count(std::string_view fragment) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
  Engine::Log::ListenerId id_;
};

// A fresh temporary folder, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Resets the scene, routines, time and clock around each test.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs frames with the fixed frame time.
  void Frames(int count);
  float FrameTime = 0.1f;
};

}  // namespace TestSupport
