// The few symbols of KiCad's own libraries that a bench's schematic uses,
// carried inside the program (kicad_symbols.kicad_sym, taken unchanged from
// Debian's kicad-symbols, CC-BY-SA 4.0 with KiCad's exception for designs),
// so that a schematic opens on its own and nothing of KiCad need be
// installed to write one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vord::bench {

// The definition of `lib_id` ("Device:R", "Transistor_BJT:2N3904") as it
// goes into a schematic's lib_symbols, or nothing for a symbol not carried.
std::optional<std::string> KicadSymbol(std::string_view lib_id);

// The whole carried library text.
std::string_view KicadSymbolLibraryText();

}  // namespace vord::bench
