#include "present/results_panel.h"

#include "pc/keys.h"
#include "pc/screen_geometry.h"
#include "present/panel_lines.h"

namespace vord::present {
namespace {

// The first character of a key, a to z upper-cased; NUL for an extended key.
char AnswerOf(const platform::Key& key) {
  const char c = static_cast<char>(key.character);
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

void ShowResults(platform::Console& console, const design::DesignRecord& record) {
  if (design::RestartPending(record)) return;

  console.SetColour(platform::kYellow);
  for (const PanelText& text : PanelLines(record)) {
    console.PrintAt(text.row, text.column, text.cp437);
  }
  console.Locate(kQuestionRow + 1, 1);

  for (;;) {
    const char answer = AnswerOf(console.WaitKey());
    if (answer == 'Y') return;
    if (answer == 'N') {
      console.Clear();
      console.End(0);
    }
  }
}

}  // namespace vord::present
