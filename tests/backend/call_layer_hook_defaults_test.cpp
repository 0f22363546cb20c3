// The call layer's hook defaults never report success for work they did not do.
#include <gtest/gtest.h>

#include "backend/call_layer/call_layer_hooks.h"
#include "tests/support/test_support.h"

namespace {

TEST(CallLayerHookDefaults, NoCatalogMeansNoItemAndNoRewardServiceMeansNoGrant) {
  TestSupport::LogCapture log;
  Backend::CallLayerHooks defaults;
  EXPECT_FALSE(defaults.CatalogHasItem("RareCrate")) << "nothing is known to exist without a catalog";
  bool done = false;
  Backend::ItemInstance crate;
  crate.ItemId = "RareCrate";
  defaults.LocalGrantItemInstancesToPlayer({crate}, "shop", 0, [&] { done = true; });
  EXPECT_FALSE(done) << "a grant that did not happen is not reported as done";
  EXPECT_TRUE(log.Contains("were not granted"));
}

}  // namespace
