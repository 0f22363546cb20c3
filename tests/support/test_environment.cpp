// Compiled into every test binary: VIDHOUSE_SOURCE_DIR and VIDHOUSE_BUILD_DIR
// point at this checkout and build unless the environment already sets them,
// so tests find content and write pictures whether ctest or a person runs them.
#include <cstdlib>

namespace {

struct TestEnvironment {
  TestEnvironment() {
    setenv("VIDHOUSE_SOURCE_DIR", VIDHOUSE_TEST_SOURCE_DIR, 0);
    setenv("VIDHOUSE_BUILD_DIR", VIDHOUSE_TEST_BUILD_DIR, 0);
  }
};

const TestEnvironment kEnvironment;

}  // namespace
