#pragma once
// Argument and reply records of the production server functions, shared by
// the game and the local backend.
#include <cstdint>
#include <string>

#include "backend/call_layer/default_parameters.h"
#include "engine/fields/fields.h"

namespace Scripts {

// "IdleEarnings": spends the welcome-back price for the bigger bonus.
// AwayStart names the away period (the record's last-played time or the
// pause stamp): the server takes one payment per period.
struct IdleEarningsRequest : Backend::DefaultParameters {
  uint32_t Amount = 0;
  double AwayStart = 0;

  VH_FIELDS_EXTENDS(IdleEarningsRequest, Backend::DefaultParameters, Amount, AwayStart)
};

struct IdleEarningsResult {
  using FieldsOwner = IdleEarningsResult;
  template <class VhSelf, class VhVisitor>
  static void VisitFieldsOf(VhSelf&, VhVisitor&&) {}
  template <class VhVisitor>
  void VisitFields(VhVisitor&&) const {}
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
