#pragma once
// Where the local backend may listen: loopback only, any of 127.0.0.0/8 or ::1.
#include <string>
#include <string_view>

namespace Server {

// "127.0.0.2", "::1", "[::1]" and "localhost" are loopback; names and other
// addresses are not (a name could resolve anywhere).
bool IsLoopbackAddress(std::string_view address);

// The address in the form the socket layer takes: brackets dropped,
// "localhost" as 127.0.0.1.
std::string NormalizeListenAddress(std::string_view address);

// "http://127.0.0.2:8420", "http://[::1]:8420".
std::string HttpBaseUrl(std::string_view address, int port);

// Reads "HOST:PORT" ("[::1]:8420" for IPv6). False with `error` naming what is wrong.
bool ParseListenOption(std::string_view text, std::string& address, int& port, std::string& error);

}  // namespace Server
