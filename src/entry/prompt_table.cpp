/*
 * Holds the form's layout as one constant table, handed out whole for asking the prompts in turn
 * or one entry at a time. The entries must stand in the order of the Prompt enumerators, because
 * LayoutOf uses the enumerator as an index and AllPrompts passes the table order on as the asking
 * order.
 */
#include "entry/prompt_table.h"

#include <cstddef>

namespace vord::entry {
namespace {

// Each field starts two columns after the last character of its prompt text.
// clang-format off
constexpr std::array<PromptLayout, 6> kPrompts = {{
    {Prompt::kPolarity,
     {{{3, ""},
       {4, " Select NPN or PNP (Type <N> or <P>)"},
       {5, " On <ENTER> computer defaults to NPN."},
       {6, ""}}},
     4, 4, 4, 45, 5},
    {Prompt::kSupply, {{{7, " Vcc (in volts)="}, {8, ""}}}, 2, 7, 7, 25, 4},
    {Prompt::kFrequency,
     {{{9, " Lowest expected frequency of input signal (in hertz)="},
       {10, " On <ENTER> or 0 computer defaults to 60."},
       {11, ""}}},
     3, 9, 9, 63, 9},
    {Prompt::kInput,
     {{{12, " Maximum magnitude of the input signal (in RMS volts)="}, {13, ""}}},
     2, 12, 12, 63, 9},
    {Prompt::kLoad,
     {{{14, " The load resistance (in ohms)="},
       {15, " On <ENTER> or 0 computer will assume 1000 ohms."},
       {16, ""}}},
     3, 14, 14, 40, 9},
    {Prompt::kTolerance,
     {{{17, " Resistor tolerance (1, 5, or 10)="},
       {18, " On <ENTER> computer defualts to 1%."},
       {19, ""}}},
     3, 17, 17, 43, 4},
}};
// clang-format on

}  // namespace

std::span<const PromptLayout> AllPrompts() {
  return kPrompts;
}

const PromptLayout& LayoutOf(Prompt prompt) {
  // Prompt::kLoad is 4, so it picks the fifth entry, with its prompt on row 14 and its field at
  // column 40.
  return kPrompts[static_cast<std::size_t>(prompt)];
}

}  // namespace vord::entry
