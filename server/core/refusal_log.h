#pragma once
// One log line per refused request, said once: a warning with the kind of
// request and the reason ("Run request refused: Unknown world main2").
//
// A request first runs on a read-only connection; one that tries to write
// there fails its write, may refuse because of it ("Could not read the
// inventory"), and then runs again on the writer, whose outcome is the
// request's. The refusal of such a dropped attempt goes to the debug level.
#include <string_view>

namespace Server {

void LogRefusal(std::string_view kind, std::string_view reason);

}  // namespace Server
