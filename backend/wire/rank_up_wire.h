#pragma once
// "RankUpManager": the device ranked an owned item up; the server repeats the
// rank-up from its own state and refuses (with a reload) when it cannot.
#include <string>

#include "backend/call_layer/default_parameters.h"
#include "engine/fields/fields.h"

namespace Scripts {

struct ManagerRankUpRequest : Backend::DefaultParameters {
  std::string ManagerId;

  VH_FIELDS_EXTENDS(ManagerRankUpRequest, Backend::DefaultParameters, ManagerId)
};

// The server's result: the stored rank and cards after the rank-up.
struct ManagerRankUpResult {
  int32_t Rank = 0;
  int32_t ItemCount = 0;

  VH_FIELDS(ManagerRankUpResult, Rank, ItemCount)
};

}  // namespace Scripts
