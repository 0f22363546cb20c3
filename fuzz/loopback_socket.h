#pragma once
// Plain loopback sockets for the fuzz targets that speak raw bytes to a
// server or play one for a client.
#include <cstdint>
#include <string>
#include <string_view>

namespace FuzzSupport {

// Connects to 127.0.0.1:`port`; -1 when it cannot.
int Connect(int port);
// Writes all of `bytes`; false when the peer went away.
bool SendAll(int fd, std::string_view bytes);
// Reads until the peer closes or `seconds` pass, at most `cap` bytes.
std::string ReadUntilClosed(int fd, double seconds, size_t cap);
// A listening socket on a free loopback port; its port in `port`.
int Listen(int& port);
void Close(int fd);

}  // namespace FuzzSupport
