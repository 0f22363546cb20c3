#pragma once
// The reply envelope of every server function.
#include <optional>
#include <string>

#include "engine/fields/fields.h"

namespace Backend {

struct CloudScriptResponse {
  bool Success = false;
  std::string ErrorString;
  bool ShouldClientReload = false;

  VH_FIELDS(CloudScriptResponse, Success, ErrorString, ShouldClientReload)
};

template <class T>
struct CloudScriptResponseOf : CloudScriptResponse {
  T Payload{};

  VH_FIELDS_EXTENDS(CloudScriptResponseOf, CloudScriptResponse, Payload)
};

// Spelled as the game names it: CloudScriptResponse<T>.
template <class T>
using CloudScriptResponseT = CloudScriptResponseOf<T>;

// A reply with no fields (functions whose payload nobody reads).
struct EmptyPayload {
  VH_FIELDS(EmptyPayload)
};

}  // namespace Backend
