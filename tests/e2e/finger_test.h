#pragma once
// An end-to-end test whose frames tap crates and cut-scenes through the
// headless pointer (E2E::Frame): the pointer is installed for the test and
// taken away after it, with a data folder of its own.
#include <gtest/gtest.h>

#include "engine/ui/input.h"
#include "tests/e2e/prestige_steps.h"
#include "tests/support/test_support.h"

namespace E2E {

class FingerTest : public ::testing::Test {
 protected:
  void SetUp() override { Pointer() = Engine::Input::UseHeadless(); }
  void TearDown() override {
    Engine::Input::SetSource(nullptr);
    Pointer().reset();
  }
  TestSupport::TempDir data;
};

}  // namespace E2E
