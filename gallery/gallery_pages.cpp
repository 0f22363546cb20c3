// The gallery's extra pages. To add one, write its builder in a file of its
// own under gallery/ and add one line to the list below.
#include "gallery/widget_gallery.h"

namespace Engine::Gallery {

const std::vector<Page>& Pages() {
  static const std::vector<Page> pages = {
      // {"Heading", BuildFunction},
  };
  return pages;
}

}  // namespace Engine::Gallery
