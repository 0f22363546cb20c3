// The shared atomic write: a finished file replaces the old one whole, and a
// write that fails leaves the old file and no temporary behind.
#include <gtest/gtest.h>

#include "engine/core/file_io.h"
#include "tests/support/test_support.h"

namespace {

TEST(FileIo, AnAtomicWriteReplacesTheFileWholeOrLeavesItAsItWas) {
  TestSupport::TempDir dir;
  const auto path = dir.Path() / "record.bin";
  std::string error;
  ASSERT_TRUE(Engine::WriteFileAtomically(path, std::string_view("first"), error)) << error;
  ASSERT_TRUE(Engine::WriteFileAtomically(path, std::vector<uint8_t>{'s', 'e', 'c'}, error)) << error;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(Engine::ReadFileBytes(path, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "sec");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "record.bin.tmp"));

  // The target is a folder: the rename fails, and nothing is left over.
  const auto folder = dir.Path() / "taken";
  std::filesystem::create_directories(folder / "inside");
  EXPECT_FALSE(Engine::WriteFileAtomically(folder, std::string_view("x"), error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(std::filesystem::is_directory(folder / "inside"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "taken.tmp"));
  // A folder that does not exist: the open fails.
  EXPECT_FALSE(Engine::WriteFileAtomically(dir.Path() / "missing" / "f", std::string_view("x"), error));
}

}  // namespace
