#pragma once
// Argument and reply records of the production server functions, shared by
// the game and the local backend.
#include <cstdint>
#include <string>

#include "backend/call_layer/default_parameters.h"
#include "engine/fields/fields.h"

namespace Scripts {

// "IdleEarnings": spends the welcome-back price for the bigger bonus. The
// server charges the price of the latest absence it saw itself, once per
// absence (a repeat gets the first reply); Amount (the price the device
// showed) and AwayStart (the device's own stamp of the away period) only
// tell it what the device expects.
struct IdleEarningsRequest : Backend::DefaultParameters {
  uint32_t Amount = 0;
  double AwayStart = 0;

  VH_FIELDS_EXTENDS(IdleEarningsRequest, Backend::DefaultParameters, Amount, AwayStart)
};

// The price the server took, which the device's ledger follows.
struct IdleEarningsResult {
  uint32_t Amount = 0;

  VH_FIELDS(IdleEarningsResult, Amount)
};

// "OfferwallClaim": claims offerwall credits the ad network credited.
struct OfferwallRequest : Backend::DefaultParameters {
  int32_t NewCredits = 0;

  VH_FIELDS_EXTENDS(OfferwallRequest, Backend::DefaultParameters, NewCredits)
};

// The claim's reply: what the server granted and the claimed total it recorded.
struct OfferwallClaimResult {
  int32_t Granted = 0;
  int32_t TotalClaimed = 0;

  VH_FIELDS(OfferwallClaimResult, Granted, TotalClaimed)
};

}  // namespace Scripts
