#pragma once
// "RankUpManager": the device ranked an owned item up; the server repeats the
// rank-up from its own state and refuses (with a reload) when it cannot.
// FromRank, the rank the device ranked up from, names the rank-up: the same
// request sent again gets the first reply, and a rank the server has already
// left (or not reached) is refused with a reload.
#include <string>

#include "backend/call_layer/default_parameters.h"
#include "engine/fields/fields.h"

namespace Scripts {

inline constexpr const char* RankUpManagerFunction = "RankUpManager";

struct ManagerRankUpRequest : Backend::DefaultParameters {
  std::string ManagerId;
  int32_t FromRank = -1;

  VH_FIELDS_EXTENDS(ManagerRankUpRequest, Backend::DefaultParameters, ManagerId, FromRank)
};

// The server's result: the stored rank and cards after the rank-up.
struct ManagerRankUpResult {
  int32_t Rank = 0;
  int32_t ItemCount = 0;

  VH_FIELDS(ManagerRankUpResult, Rank, ItemCount)
};

}  // namespace Scripts
