#pragma once
// A stand-in for the platform's word filter: finds bad words (from a list)
// and web domains in a text and masks them. The game's name window and the
// server's display-name request read the same list (content/config/
// word_filter.txt), so both refuse the same names.
//
// Matching ignores ASCII case; a bad word matches anywhere in the text. A web
// domain is a run of letters, digits or '-' followed by '.' and a known
// top-level domain that is not followed by a letter or digit ("site.com",
// "www.x.net/y"). Masking replaces each matched character with '*'.
#include <string>
#include <string_view>
#include <vector>

namespace Services {

class WordFilter {
 public:
  // One word a line; blank lines and lines starting with '#' are skipped.
  static WordFilter FromList(std::string_view listText);
  // The list at `path`; an empty filter (with an error logged) when it cannot be read.
  static WordFilter FromFile(const std::string& path);

  bool HasBadWordOrDomain(std::string_view text) const;
  std::string Masked(std::string_view text) const;
  size_t WordCount() const { return words_.size(); }

 private:
  // Marks the bytes of every hit in `hits` (one flag per byte of `text`).
  bool FindHits(std::string_view text, std::vector<bool>* hits) const;

  std::vector<std::string> words_;  // lower case
};

}  // namespace Services
