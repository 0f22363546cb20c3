#pragma once
// Where one HTTP request ends in the bytes a connection has received so far,
// found without parsing it: the front end gathers a whole request before a
// worker parses and answers it, so a slow peer holds only its own buffer.
//
// The rules follow what the HTTP library reads: the headers end at the first
// line that is just "\r\n" after the request line; POST, PUT, PATCH, PRI and
// DELETE carry a body (chunked when "Transfer-Encoding: chunked", else
// "Content-Length" bytes, else everything until the peer closes); other
// methods carry none. Framing never refuses a request: anything it cannot
// follow ends the gathering, and the library answers what was gathered.
//
// Resumable: feed it the growing buffer; it goes on from where it stopped,
// so a peer sending a byte at a time costs linear time. Reset() per request.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Server {

struct FramingLimits {
  size_t MaxHeaderBytes = 64 * 1024;  // request line and headers
  size_t MaxBodyBytes = 4 << 20;
};

class RequestFraming {
 public:
  enum class State {
    Incomplete,  // more bytes are needed
    Complete,    // a whole request: its first Length() bytes
    TooLarge,    // larger than the limits: answer it from what is here
    EndsAtClose, // a body without a length: complete when the peer closes
  };

  explicit RequestFraming(FramingLimits limits = {}) : limits_(limits) {}

  void Reset();
  // `buffered` starts at the request's first byte and only grows between calls.
  State Scan(std::string_view buffered);

  size_t Length() const { return length_; }
  // The headers are in and asked for "100 Continue" before the body.
  bool WantsContinue() const { return wantsContinue_; }
  bool HeadersDone() const { return headerEnd_ != 0; }
  size_t HeaderLength() const { return headerEnd_; }

 private:
  enum class Body { None, Length, Chunked, UntilClose };
  bool FindHeaderEnd(std::string_view buffered);
  void ReadHeaders(std::string_view headers);
  State ScanChunks(std::string_view buffered);
  // The next '\n' at or after `from`, never searching the same bytes twice
  // (`from` only moves forward between calls).
  size_t FindLineEnd(std::string_view buffered, size_t from);

  FramingLimits limits_;
  size_t searchFrom_ = 0;
  size_t headerEnd_ = 0;
  Body body_ = Body::None;
  uint64_t contentLength_ = 0;
  bool wantsContinue_ = false;
  // Chunked bodies: which part comes next, and where.
  enum class ChunkPart { SizeLine, Data, LastLine };
  ChunkPart chunkPart_ = ChunkPart::SizeLine;
  size_t chunkAt_ = 0;   // the next size line (or the last line)
  size_t dataEnd_ = 0;   // the end of the chunk being received
  size_t lineSearchFrom_ = 0;
  size_t length_ = 0;
};

}  // namespace Server
