#include "bench_export/kicad_symbols.h"

namespace vord::bench {

extern const std::string_view kKicadSymbolLibraryText;

namespace {

// The end of the parenthesised form starting at `start`, quoted text skipped.
std::size_t FormEnd(std::string_view text, std::size_t start) {
  int depth = 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\') ++i;
      }
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::string_view KicadSymbolLibraryText() {
  return kKicadSymbolLibraryText;
}

std::optional<std::string> KicadSymbol(std::string_view lib_id) {
  const std::string opening = "\n  (symbol \"" + std::string(lib_id) + "\"";
  const std::size_t found = kKicadSymbolLibraryText.find(opening);
  if (found == std::string_view::npos) return std::nullopt;
  const std::size_t start = found + 3;
  const std::size_t end = FormEnd(kKicadSymbolLibraryText, start);
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(kKicadSymbolLibraryText.substr(start, end - start));
}

}  // namespace vord::bench
