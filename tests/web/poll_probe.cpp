// A program for the web page that polls for a key (PollKey in a loop) where
// the real program waits for one; it ends with the key's character as its
// status. The page must get the key to it.
#include <optional>

#include "hosts/web/web_host.h"
#include "pc/screen.h"

int main() {
  vord::platform::web::WebHost host;
  vord::platform::Screen screen;
  screen.Write("POLLING FOR A KEY");
  for (;;) {
    if (const std::optional<vord::platform::Key> key = host.PollKey(screen)) {
      vord::platform::web::ShowProgramEnded(key->character);
      return 0;
    }
  }
}
