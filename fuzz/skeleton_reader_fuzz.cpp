// Skeleton data comes from downloaded content packages: the reader must
// refuse anything malformed without crashing, and what it accepts must be
// safe to pose and animate. Work per input stays linear in its size: every
// skin is composed into one (as the avatar composes its outfit) and each
// animation is played a few steps.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/skeleton_data.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Engine::Log::SetConsoleEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  auto data = Engine::Skeletal::ReadSkeletonData(text, "fuzz", {}, error);
  if (!data) return 0;
  Engine::Skeletal::Skeleton skeleton(data);
  Engine::Skeletal::AnimationState state(data);
  auto composed = std::make_shared<Engine::Skeletal::Skin>("composed");
  for (const auto& skin : data->Skins) data->ComposeInto(*composed, skin->Name());
  skeleton.SetSkin(composed);
  for (const auto& anim : data->Animations) {
    state.SetAnimation(0, anim.Name, true);
    state.AddAnimation(1, anim.Name, false, -1);
    for (int i = 0; i < 4; ++i) {
      state.Update(0.37f);
      state.Apply(skeleton);
      skeleton.UpdateWorldTransform();
    }
  }
  state.ClearTracks();
  skeleton.SetToSetupPose();
  return 0;
}
