#pragma once
// The crate reveal's texts, worked out from plain values so they can be
// tested with a table of cases: a currency card's description with its
// currency placeholders filled in, and an item card's two rank-progress lines
// (views and speed, "2x <icon> <sprite name=Arrow> 2.5x <icon>" when the next
// rank is in reach). Every function writes into the caller's strings, whose
// storage is kept from card to card.
#include <string>
#include <string_view>

namespace Scripts::CrateReveal {

// Replaces every `from` in `text` with `to`.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to);

// "<sprite name=X>" for a currency's in-text icon X; empty for none.
void IconTagInto(std::string& out, std::string_view inTextIconName);

// A currency of the world, as the descriptions name it; both empty when the
// world has no such currency.
struct CurrencyNames {
  std::string_view InTextIcon;
  std::string_view DisplayName;
};
struct DescriptionCurrencies {
  CurrencyNames Soft, Secondary, Hard, Crown;
};
// `description` with {currency_icon}, {currency}, {secondary_icon},
// {secondary}, {crown_icon}, {hard_icon} and {hard} filled in; `tag` is scratch.
void CurrencyDescriptionInto(std::string& out, std::string_view description, const DescriptionCurrencies& currencies,
                             std::string& tag);

// An item card's multipliers now and at the next rank.
struct RankProgress {
  double Soft = 1, Time = 1;          // now
  double NextSoft = 1, NextTime = 1;  // at the next rank
  bool NextRankInReach = false;       // enough spare cards for it
};
// The views line into `money` and the speed line into `speed`; `softTag` is
// the world currency's in-text icon and `softName` its name.
void DetailLinesInto(const RankProgress& progress, std::string_view softTag, std::string_view softName,
                     std::string& money, std::string& speed);

}  // namespace Scripts::CrateReveal
