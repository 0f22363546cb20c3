#pragma once
// The text of the pop-up a deep link opens. Links come from outside (the
// platform hands the game whatever opened it): the text keeps only
// printable characters and a sane length.
#include <string>

namespace Scripts {

// One value of a link, as the pop-up and the log show it.
std::string PrintableLinkText(const std::string& text);
// "Link Params: <link>, <pass-through>, True|False".
std::string DeepLinkPopUpText(const std::string& link, const std::string& passThrough, bool deferred);

}  // namespace Scripts
