// vord_render_png OUT.png [KEYS]: runs the program on the scripted host with
// KEYS (each byte a key, '\n' Enter) and writes the screen as it stood when
// the keys ran out and the program waited for the next one. The window tests
// compare the real window against this picture.
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "control/main_loop.h"
#include "hosts/scripted/scripted_host.h"
#include "pc/host.h"
#include "pc/png/png_writer.h"
#include "values/standard_value_table.h"

namespace {

using vord::platform::Key;
using vord::platform::Screen;

// The scripted host, keeping the screen of the wait that found no key left.
class LastScreenHost : public vord::platform::Host {
 public:
  explicit LastScreenHost(std::string_view keys)
      : keys_(vord::platform::ScriptedHost::KeysFromText(keys)) {}

  void ScreenWillChange(const Screen& screen) override { keys_.ScreenWillChange(screen); }
  std::optional<Key> WaitKey(const Screen& screen) override {
    std::optional<Key> key = keys_.WaitKey(screen);
    if (!key && !last_) last_ = screen;
    return key;
  }
  std::optional<Key> PollKey(const Screen& screen) override { return keys_.PollKey(screen); }
  void Bell() override { keys_.Bell(); }

  [[nodiscard]] const std::optional<Screen>& last() const { return last_; }

 private:
  vord::platform::ScriptedHost keys_;
  std::optional<Screen> last_;
};

// "\n" in the argument stands for Enter, so a shell can pass the keys inline.
std::string UnescapeKeys(std::string_view text) {
  std::string keys;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      keys.push_back('\n');
      ++i;
    } else {
      keys.push_back(text[i]);
    }
  }
  return keys;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: vord_render_png OUT.png [KEYS]\n";
    return 2;
  }
  LastScreenHost host(argc == 3 ? UnescapeKeys(argv[2]) : std::string());
  vord::values::TableShelf shelf(VORD_TEST_DATA_FOLDER);
  vord::control::RunProgram(host, shelf);
  if (!host.last()) {
    std::cerr << "vord_render_png: the program ended before the keys ran out\n";
    return 1;
  }
  if (const vord::Status written = vord::platform::WritePng(*host.last(), argv[1]); !written) {
    std::cerr << "vord_render_png: " << written.error() << '\n';
    return 1;
  }
  return 0;
}
