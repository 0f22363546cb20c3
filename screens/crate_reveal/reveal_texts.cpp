/*
 * Builds card texts in strings owned by the caller. Icon names become sprite tags first, and the
 * tags then go into the currency description through ReplaceAll or into the two multiplier lines
 * through formatting.
 */
#include "screens/crate_reveal/reveal_texts.h"

#include <iterator>

#include <fmt/format.h>

#include "toolkit/multiplier_text.h"

namespace Scripts::CrateReveal {

using Orrindale::Orr::FormatMultiplier;

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // An empty pattern matches at every position, so the loop would never end.
  if (from.empty()) return;
  // The search resumes after the inserted text, so a replacement that contains the pattern is not
  // expanded again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

void IconTagInto(std::string& out, std::string_view inTextIconName) {
  out.clear();
  if (inTextIconName.empty()) return;
  out.append("<sprite name=").append(inTextIconName).append(">");
}

void CurrencyDescriptionInto(std::string& out, std::string_view description, const DescriptionCurrencies& currencies,
                             std::string& tag) {
  out.assign(description);
  // The one tag string serves four currencies in turn, so each tag must be used before the next
  // call overwrites it.
  IconTagInto(tag, currencies.Soft.InTextIcon);
  ReplaceAll(out, "{currency_icon}", tag);
  ReplaceAll(out, "{currency}", currencies.Soft.DisplayName);
  IconTagInto(tag, currencies.Secondary.InTextIcon);
  ReplaceAll(out, "{secondary_icon}", tag);
  ReplaceAll(out, "{secondary}", currencies.Secondary.DisplayName);
  IconTagInto(tag, currencies.Crown.InTextIcon);
  ReplaceAll(out, "{crown_icon}", tag);
  IconTagInto(tag, currencies.Hard.InTextIcon);
  ReplaceAll(out, "{hard_icon}", tag);
  ReplaceAll(out, "{hard}", currencies.Hard.DisplayName);
}

void DetailLinesInto(const RankProgress& p, std::string_view softTag, std::string_view softName, std::string& money,
                     std::string& speed) {
  // The inserters below only append, so text from the previous card has to go first.
  money.clear();
  speed.clear();
  auto m = std::back_inserter(money);
  auto t = std::back_inserter(speed);
  const std::string soft = FormatMultiplier(p.Soft), time = FormatMultiplier(p.Time);
  // Each line decides for itself: if a rank raises only the speed, the money line shows one value
  // with the currency name and only the speed line gets an arrow.
  if (p.NextRankInReach) {
    if (p.Soft != p.NextSoft)
      fmt::format_to(m, "{0}x {1} <sprite name=Arrow> {2}x {1}", soft, softTag, FormatMultiplier(p.NextSoft));
    else
      fmt::format_to(m, "{0}x {1}{2}", soft, softTag, softName);
    if (p.Time != p.NextTime)
      fmt::format_to(t, "{0}x <sprite name=Hourglass> <sprite name=Arrow>{1}x <sprite name=Hourglass>", time,
                     FormatMultiplier(p.NextTime));
    else
      fmt::format_to(t, "{0}x <sprite name=Hourglass>Speed", time);
  } else {
    fmt::format_to(m, "{0}x {1}{2}", soft, softTag, softName);
    fmt::format_to(t, "{0}x <sprite name=Hourglass> Speed", time);
  }
}

}  // namespace Scripts::CrateReveal
