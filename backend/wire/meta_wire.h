#pragma once
// Argument records of the meta server functions that are not a world's run,
// shared by the game and the local backend.
#include <cstdint>
#include <string>

#include "backend/call_layer/default_parameters.h"
#include "engine/fields/fields.h"

namespace Scripts {

// "socialLinkClicked": the follow-us window collected the page `Name`, whose
// reward is `Amount` hard currency. The server pays from its own link table,
// once per player and page.
inline constexpr const char* SocialLinkClickedFunction = "socialLinkClicked";
struct SocialLinkClicked : Backend::DefaultParameters {
  std::string Name;
  int32_t Amount = 0;

  VH_FIELDS_EXTENDS(SocialLinkClicked, Backend::DefaultParameters, Name, Amount)
};

}  // namespace Scripts
