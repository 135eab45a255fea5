#include "hosts/terminal/size_request.h"

#include <sstream>

#include "pc/screen_geometry.h"

namespace vord::platform::terminal {

TerminalSize NeededSize(ScreenMode mode) {
  return mode == ScreenMode::kGraphics ? TerminalSize{kGraphicsColumns, kGraphicsRows}
                                       : TerminalSize{kTextColumns, kTextRows};
}

bool Fits(TerminalSize have, TerminalSize needed) {
  return have.columns >= needed.columns && have.rows >= needed.rows;
}

std::string ResizeRequest(TerminalSize have, TerminalSize needed) {
  const int rows = have.rows > needed.rows ? have.rows : needed.rows;
  const int columns = have.columns > needed.columns ? have.columns : needed.columns;
  return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t";
}

std::vector<std::string> EnlargeRequest(TerminalSize have, TerminalSize needed) {
  std::ostringstream text;
  text << "Please enlarge the terminal to at least " << needed.columns << " x " << needed.rows
       << " (now " << have.columns << " x " << have.rows << "), or press Ctrl+C to quit";
  std::vector<std::string> lines;
  if (have.columns < 1 || have.rows < 1) return lines;
  const auto width = static_cast<std::size_t>(have.columns);
  std::istringstream words(text.str());
  std::string word;
  std::string line;
  while (words >> word) {
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    while (line.size() > width) {
      lines.push_back(line.substr(0, width));
      line.erase(0, width);
    }
  }
  if (!line.empty()) lines.push_back(line);
  if (lines.size() > static_cast<std::size_t>(have.rows)) {
    lines.resize(static_cast<std::size_t>(have.rows));
  }
  return lines;
}

}  // namespace vord::platform::terminal
