/*
 * Finds the end of a request by remembering offsets into a buffer the caller keeps growing. Scan
 * first waits for the blank line that ends the headers, reads from them once how the body is
 * delimited, then applies that rule on each later call. Chunked bodies run through a small state
 * machine whose position survives between calls. The offsets count from the request's first byte,
 * so the caller must call Reset before presenting a buffer that starts elsewhere.
 */
#include "server/core/request_framing.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace Server {
namespace {

bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsSpaceOrTab(s.front())) s.remove_prefix(1);
  while (!s.empty() && (IsSpaceOrTab(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool MethodHasBody(std::string_view method) {
  return method == "POST" || method == "PUT" || method == "PATCH" || method == "PRI" || method == "DELETE";
}

}  // namespace

// Assigning a fresh object returns every member to its default initializer while keeping the
// limits; a new member needs such an initializer to be reset too.
void RequestFraming::Reset() { *this = RequestFraming(limits_); }

bool RequestFraming::FindHeaderEnd(std::string_view buffered) {
  // The request line ends at its first '\n'; the headers at the next line
  // that is just "\r\n", i.e. the first "\n\r\n" from there on.
  const size_t lineEnd = buffered.find('\n');
  if (lineEnd == std::string_view::npos) {
    searchFrom_ = buffered.size();
    return false;
  }
  // Starting on the request line's own '\n' lets a request without headers match, as in "GET /
  // HTTP/1.1\r\n\r\n".
  const size_t from = std::max(searchFrom_, lineEnd);
  const size_t at = buffered.find("\n\r\n", from);
  if (at == std::string_view::npos) {
    // The last two bytes may be the "\n\r" of an unfinished terminator, so the next search has to
    // include them.
    searchFrom_ = buffered.size() >= 2 ? buffered.size() - 2 : 0;
    return false;
  }
  // The match is three bytes long, so a found end is at least 3 and 0 can stand for "not found
  // yet".
  headerEnd_ = at + 3;
  ReadHeaders(buffered.substr(0, headerEnd_));
  return true;
}

void RequestFraming::ReadHeaders(std::string_view headers) {
  const size_t lineEnd = headers.find('\n');
  const std::string_view requestLine = headers.substr(0, lineEnd);
  const bool hasBody = MethodHasBody(requestLine.substr(0, requestLine.find(' ')));
  bool chunked = false, sized = false;
  bool seenEncoding = false, seenLength = false, seenExpect = false;
  for (size_t at = lineEnd + 1; at < headers.size();) {
    size_t end = headers.find('\n', at);
    if (end == std::string_view::npos) end = headers.size();
    const std::string_view line = headers.substr(at, end - at);
    at = end + 1;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = Trimmed(line.substr(colon + 1));
    if (value.empty()) continue;  // the library keeps no header without a value
    // The first occurrence with a value wins. An empty "Content-Length:" was skipped above, so a
    // later "Content-Length: 5" still counts.
    if (!seenEncoding && SameName(name, "Transfer-Encoding")) {
      seenEncoding = true;
      chunked = SameName(value, "chunked");
    } else if (!seenLength && SameName(name, "Content-Length")) {
      seenLength = true;
      sized = true;
      // The copy supplies the terminating zero strtoull needs. A value without leading digits
      // gives 0, and one too big for 64 bits gives the maximum, which Scan reports as TooLarge
      // under the default limits.
      contentLength_ = std::strtoull(std::string(value).c_str(), nullptr, 10);
    } else if (!seenExpect && SameName(name, "Expect")) {
      seenExpect = true;
      wantsContinue_ = value == "100-continue";
    }
  }
  // The method decides first, so a GET with a Content-Length still ends at its headers; chunked
  // then takes precedence over a length.
  if (!hasBody) body_ = Body::None;
  else if (chunked) body_ = Body::Chunked;
  else if (sized) body_ = Body::Length;
  else body_ = Body::UntilClose;
  chunkAt_ = headerEnd_;
}

// A failed search resumes at the old buffer end: after 10 bytes without '\n', the next call starts
// at 10. A larger `from` takes over once a line is consumed.
size_t RequestFraming::FindLineEnd(std::string_view buffered, size_t from) {
  const size_t at = buffered.find('\n', std::max(from, lineSearchFrom_));
  lineSearchFrom_ = at == std::string_view::npos ? buffered.size() : at;
  return at;
}

RequestFraming::State RequestFraming::ScanChunks(std::string_view buffered) {
  while (true) {
    // Each chunk's size is checked separately below; this bounds their sum, size lines included.
    // The defaults allow 4,259,840 bytes before giving up.
    if (chunkAt_ - headerEnd_ > limits_.MaxBodyBytes + limits_.MaxHeaderBytes) return State::TooLarge;
    switch (chunkPart_) {
      case ChunkPart::SizeLine: {
        const size_t end = FindLineEnd(buffered, chunkAt_);
        if (end == std::string_view::npos) {
          return buffered.size() - chunkAt_ > limits_.MaxHeaderBytes ? State::TooLarge : State::Incomplete;
        }
        const std::string text(buffered.substr(chunkAt_, end + 1 - chunkAt_));
        char* digitsEnd = nullptr;
        // Parsing stops at the first non-hex character, so "1a;name=x" gives 26 and the extension
        // is ignored.
        const unsigned long long size = std::strtoull(text.c_str(), &digitsEnd, 16);
        if (digitsEnd == text.c_str() || size > limits_.MaxBodyBytes) {
          // Not a size the library will take: it answers from here.
          length_ = end + 1;
          return State::Complete;
        }
        chunkAt_ = end + 1;
        if (size == 0) {
          chunkPart_ = ChunkPart::LastLine;
        } else {
          // For "5\r\nhello\r\n" starting at 100, chunkAt_ becomes 103 and dataEnd_ 108; the
          // closing line moves chunkAt_ to 110, the next size line.
          dataEnd_ = chunkAt_ + static_cast<size_t>(size);
          chunkPart_ = ChunkPart::Data;
        }
        continue;
      }
      case ChunkPart::Data: {
        // The data, then a line that should be just "\r\n" (else the body ends there).
        if (dataEnd_ > buffered.size()) return State::Incomplete;
        // Searching from dataEnd_ keeps newlines inside the data from being taken for its end.
        const size_t end = FindLineEnd(buffered, dataEnd_);
        if (end == std::string_view::npos) {
          return buffered.size() - dataEnd_ > limits_.MaxHeaderBytes ? State::TooLarge : State::Incomplete;
        }
        chunkAt_ = end + 1;
        chunkPart_ = ChunkPart::SizeLine;
        if (buffered.substr(dataEnd_, chunkAt_ - dataEnd_) != "\r\n") {
          length_ = chunkAt_;
          return State::Complete;
        }
        continue;
      }
      case ChunkPart::LastLine: {
        // The library takes one line after the last chunk (it should be "\r\n").
        const size_t end = FindLineEnd(buffered, chunkAt_);
        if (end == std::string_view::npos) {
          return buffered.size() - chunkAt_ > limits_.MaxHeaderBytes ? State::TooLarge : State::Incomplete;
        }
        length_ = end + 1;
        return State::Complete;
      }
    }
  }
}

RequestFraming::State RequestFraming::Scan(std::string_view buffered) {
  if (headerEnd_ == 0 && !FindHeaderEnd(buffered)) {
    return buffered.size() > limits_.MaxHeaderBytes ? State::TooLarge : State::Incomplete;
  }
  switch (body_) {
    case Body::None:
      length_ = headerEnd_;
      return State::Complete;
    case Body::Length:
      if (contentLength_ > limits_.MaxBodyBytes) return State::TooLarge;
      // The limit check above comes first so that the cast to size_t below cannot lose bits.
      if (buffered.size() - headerEnd_ < contentLength_) return State::Incomplete;
      length_ = headerEnd_ + static_cast<size_t>(contentLength_);
      return State::Complete;
    case Body::Chunked: return ScanChunks(buffered);
    case Body::UntilClose:
      // Length() stays 0 for this kind of body: its end is unknown until the peer closes.
      return buffered.size() - headerEnd_ > limits_.MaxBodyBytes ? State::TooLarge : State::EndsAtClose;
  }
  return State::Incomplete;
}

}  // namespace Server
