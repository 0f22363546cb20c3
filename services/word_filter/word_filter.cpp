/*
 * Turns a word list into lower-case entries and searches texts for them and for web domains.
 * FindHits serves both public checks: with null `hits` it stops at the first find, with a vector
 * it goes on and flags the matched bytes, which Masked replaces. Lowering changes ASCII letters
 * alone and keeps the length, so positions in the lowered copy also hold in the original text.
 */
#include "services/word_filter/word_filter.h"

#include <array>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace Services {
namespace {

constexpr std::array<std::string_view, 16> kTopLevelDomains = {
    "com", "net", "org", "io", "gg", "tv", "co", "xyz", "info", "me", "app", "ly", "biz", "ru", "uk", "de"};

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool IsLabel(char c) { return IsAlnum(c) || c == '-'; }

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = Lower(c);
  return lower;
}

// A carriage return is cut at the end, so lists with Windows line ends give the same words.
std::string_view Trim(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

}  // namespace

WordFilter WordFilter::FromList(std::string_view listText) {
  WordFilter filter;
  size_t start = 0;
  while (start <= listText.size()) {
    size_t end = listText.find('\n', start);
    if (end == std::string_view::npos) end = listText.size();
    std::string_view line = Trim(listText.substr(start, end - start));
    // Empty lines must not get in: an empty word would match at every position of any text.
    if (!line.empty() && line.front() != '#') filter.words_.push_back(LowerAscii(line));
    start = end + 1;
  }
  return filter;
}

WordFilter WordFilter::FromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Engine::Log::Error("Word filter: could not read " + path + "; no word is filtered");
    return WordFilter{};
  }
  std::stringstream text;
  text << in.rdbuf();
  return FromList(text.str());
}

bool WordFilter::FindHits(std::string_view text, std::vector<bool>* hits) const {
  const std::string lower = LowerAscii(text);
  bool found = false;
  auto mark = [&](size_t from, size_t to) {
    found = true;
    if (hits)
      for (size_t i = from; i < to; ++i) (*hits)[i] = true;
  };
  for (const std::string& word : words_) {
    // Steps by one byte, not by the word's length, so overlapping hits are marked too: "aa" in
    // "aaa" hits at 0 and 1 and covers all three.
    for (size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1)) {
      mark(at, at + word.size());
      if (!hits) return true;
    }
  }
  // Each dot is tried by itself. In "x.co.uk" the first marks "x.co" and the second "co.uk", which
  // together cover the whole name.
  for (size_t dot = lower.find('.'); dot != std::string::npos; dot = lower.find('.', dot + 1)) {
    size_t begin = dot;
    while (begin > 0 && IsLabel(lower[begin - 1])) --begin;
    if (begin == dot) continue;
    for (std::string_view tld : kTopLevelDomains) {
      const size_t end = dot + 1 + tld.size();
      if (lower.compare(dot + 1, tld.size(), tld) != 0) continue;
      // Keeps "x.community" from matching through "com" or "co".
      if (end < lower.size() && IsAlnum(lower[end])) continue;
      mark(begin, end);
      if (!hits) return true;
      break;
    }
  }
  return found;
}

bool WordFilter::HasBadWordOrDomain(std::string_view text) const { return FindHits(text, nullptr); }

std::string WordFilter::Masked(std::string_view text) const {
  // One flag for each byte, so a masked character of several UTF-8 bytes becomes several stars.
  std::vector<bool> hits(text.size(), false);
  if (!FindHits(text, &hits)) return std::string(text);
  std::string masked(text);
  for (size_t i = 0; i < masked.size(); ++i)
    if (hits[i]) masked[i] = '*';
  return masked;
}

}  // namespace Services
