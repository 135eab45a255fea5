/*
 * Turns one finished design into the texts of the results panel, driven by a constant table with
 * one entry per line: position, label, formatting function and the condition for showing it. Two
 * walks share that table and the same filtering, labelling and value writes, so a change to an
 * entry reaches both. One walk lists positioned writes in table order, between the header and the
 * closing question. The other lays each line's writes into a blank row, cuts out the value part
 * and sorts the results by row. Nothing is kept between calls.
 */
#include "present/panel_lines.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "pc/screen.h"
#include "present/number_text.h"
#include "present/unit_rules.h"

namespace vord::present {
namespace {

using design::DesignRecord;

// The condition under which a line appears. With kDesignCaseKnown a record whose design case is
// still 0 gets no line at all, rather than one showing a zero resistor.
enum class Shown { kAlways, kSwamped, kDesignCaseKnown };

// One line of the panel: its label at column 3, its value text from the value
// column, and optionally a unit text at a column of its own.
struct PanelLine {
  // Stated for each entry because table order is writing order, not screen order: Vin, AV and Vout
  // (rows 13 to 15) come after ICQrC (row 19).
  int row = 0;
  std::string_view label = {};
  int value_column = 0;
  // A plain function pointer, which lets the table be constexpr; a lambda put here must therefore
  // capture nothing.
  std::string (*value)(const DesignRecord&) = nullptr;
  int unit_column = 0;  // 0: no unit text at a column of its own
  std::string_view unit = {};
  Shown shown = Shown::kAlways;
  std::string_view pnp_label = {};  // the label in a PNP design, when it differs
};

// An exact comparison is enough because the code is a small whole number, which a single holds
// exactly. Every value other than 1 counts as NPN.
bool IsPnp(const DesignRecord& r) {
  return r.pnp == 1;
}

// PNP voltages are held as magnitudes; the panel alone marks them negative,
// with the minus sign in front of the number's own sign position.
std::string SupplySide(const DesignRecord& r, float volts) {
  // The number brings a blank on both sides, so 12 volts gives " 12 Vdc" for NPN and "- 12 Vdc"
  // for PNP.
  std::string text(IsPnp(r) ? "-" : "");
  text.append(PlainNumber(volts));
  text.append("Vdc");
  return text;
}

// The PNP picture is one character wider, which moves the digits one column right: 6 gives " 6.00"
// or "- 6.00". From column 10 these end at column 14 or 15, clear of the unit at column 17.
std::string_view VoltageField(const DesignRecord& r) {
  return IsPnp(r) ? "-##.##" : "##.##";
}

// Stays in plain ohms whatever the size, unlike ResistorText, which changes to K or M. The blank
// behind the number separates it from the sign.
std::string Ohms(float figure) {
  return WholeNumber(figure) + kOhmSign;
}

using Record = const DesignRecord&;

// clang-format off
constexpr std::array kPanel = {
    PanelLine{.row = 3, .label = "RES", .value_column = 9,
              .value = [](Record r) { return ResistorText(r.RES); },
              .shown = Shown::kSwamped},
    PanelLine{.row = 4, .label = "R1", .value_column = 9,
              .value = [](Record r) { return ResistorText(r.R1); }},
    PanelLine{.row = 5, .label = "R2", .value_column = 9,
              .value = [](Record r) { return ResistorText(r.R2); }},
    PanelLine{.row = 6, .label = "RC", .value_column = 9,
              .value = [](Record r) { return ResistorText(r.RC); }},
    PanelLine{.row = 7, .label = "RE", .value_column = 9,
              .value = [](Record r) { return ResistorText(EmitterShown(r)); },
              .shown = Shown::kDesignCaseKnown},
    PanelLine{.row = 8, .label = "C1", .value_column = 9,
              .value = [](Record r) { return CapacitorText(r.C1); }},
    PanelLine{.row = 9, .label = "C2", .value_column = 9,
              .value = [](Record r) { return CapacitorText(r.C2); }},
    PanelLine{.row = 10, .label = "C3", .value_column = 9,
              .value = [](Record r) { return CapacitorText(r.C3); }},
    PanelLine{.row = 11, .label = "Q1", .value_column = 10,
              .value = [](Record r) { return r.Q1; }},
    PanelLine{.row = 12, .label = "Vcc", .value_column = 10,
              .value = [](Record r) { return SupplySide(r, r.Vcc); },
              .pnp_label = "-Vcc"},
    PanelLine{.row = 16, .label = "VB", .value_column = 10,
              .value = [](Record r) { return SupplySide(r, r.VB); }},
    PanelLine{.row = 17, .label = "VE", .value_column = 10,
              .value = [](Record r) { return SupplySide(r, r.VE); }},
    PanelLine{.row = 18, .label = "VCEQ", .value_column = 10,
              .value = [](Record r) { return FieldNumber(r.VCEQ, VoltageField(r)); },
              .unit_column = 17, .unit = "Vdc"},
    PanelLine{.row = 19, .label = "ICQrC", .value_column = 10,
              .value = [](Record r) { return FieldNumber(r.ICQrC, VoltageField(r)); },
              .unit_column = 17, .unit = "Vdc"},
    PanelLine{.row = 13, .label = "Vin", .value_column = 9,
              .value = [](Record r) { return PlainNumber(r.Vin) + "Volts"; }},
    PanelLine{.row = 14, .label = "AV", .value_column = 9,
              .value = [](Record r) { return PlainNumber(r.AV); }},
    PanelLine{.row = 15, .label = "Vout", .value_column = 9,
              .value = [](Record r) { return FieldNumber(r.Vout, "###.##"); },
              .unit_column = 16, .unit = "volts"},
    PanelLine{.row = 20, .label = "ICQ", .value_column = 9,
              .value = [](Record r) { return CollectorCurrentText(r.ICQ); }},
    PanelLine{.row = 21, .label = "Zin", .value_column = 9,
              .value = [](Record r) { return Ohms(r.Zin); }},
    PanelLine{.row = 22, .label = "Zout", .value_column = 9,
              .value = [](Record r) { return Ohms(r.Zout); }},
};
// clang-format on

bool IsShown(const PanelLine& line, const DesignRecord& r) {
  switch (line.shown) {
    case Shown::kAlways:
      return true;
    case Shown::kSwamped:
      return r.swamped == 1;
    case Shown::kDesignCaseKnown:
      return r.designCase == 1 || r.designCase == 2 || r.designCase == 3;
  }
  // Reached only by a value outside the enum; such a line is left out. A new enumerator needs its
  // own case above or its lines stay hidden.
  return false;
}

// An entry without a PNP label keeps its ordinary one, so only entries whose label changes with
// polarity need to set it.
std::string_view LabelOf(const PanelLine& line, const DesignRecord& r) {
  return IsPnp(r) && !line.pnp_label.empty() ? line.pnp_label : line.label;
}

// The writes of one line after its label, in the order written.
std::vector<PanelText> ValueWrites(const PanelLine& line, const DesignRecord& r) {
  // The unit comes second, so where a wide value runs into the unit's column, the unit's
  // characters win in the composed row.
  std::vector<PanelText> writes = {{line.row, line.value_column, line.value(r)}};
  if (line.unit_column != 0) writes.push_back({line.row, line.unit_column, std::string(line.unit)});
  return writes;
}

}  // namespace

// Cases 0 and 1 both fall through to RE. Case 0 does not reach the panel, because the RE entry is
// shown only for cases 1, 2 and 3.
float EmitterShown(const DesignRecord& r) {
  if (r.designCase == 2) return r.REq;
  if (r.designCase == 3) return r.REb;
  return r.RE;
}

std::vector<PanelText> PanelLines(const DesignRecord& record) {
  std::vector<PanelText> texts = {{1, 1, kPanelHeader}};
  for (const PanelLine& line : kPanel) {
    if (!IsShown(line, record)) continue;
    texts.push_back({line.row, kLabelColumn, std::string(LabelOf(line, record))});
    // The writes are a temporary that lives until the loop ends and belongs to nobody else, so
    // their texts can be moved out instead of copied.
    for (PanelText& write : ValueWrites(line, record)) texts.push_back(std::move(write));
  }
  texts.push_back({kQuestionRow, kQuestionColumn, kQuestion});
  return texts;
}

std::vector<std::pair<std::string, std::string>> PanelValueTexts(const DesignRecord& record) {
  constexpr std::size_t kRowLength = platform::kTextColumns;
  std::vector<std::pair<int, std::pair<std::string, std::string>>> rows;
  for (const PanelLine& line : kPanel) {
    if (!IsShown(line, record)) continue;
    std::string cells(kRowLength, ' ');
    std::size_t end = 0;
    for (const PanelText& write : ValueWrites(line, record)) {
      const auto start = static_cast<std::size_t>(write.column - 1);
      // Cuts a text at the right edge of the row. The subtraction is unsigned, so a column must
      // lie between 1 and the row length; the table's columns do.
      const std::size_t length = std::min(write.cp437.size(), kRowLength - start);
      cells.replace(start, length, write.cp437, 0, length);
      // The maximum keeps the end from moving back if a later write finishes left of an earlier
      // one.
      end = std::max(end, start + length);
    }
    const auto from = static_cast<std::size_t>(line.value_column - 1);
    // Taking the smaller of end and from makes the length 0, not a huge unsigned number, should
    // nothing reach the value column. Conversion comes after the cut because one code page 437
    // byte is one column, while in UTF-8 the ohm sign takes two bytes.
    rows.push_back({line.row,
                    {std::string(LabelOf(line, record)),
                     platform::Cp437ToUtf8(cells.substr(from, end - std::min(end, from)))}});
  }
  // Brings writing order into screen order; being stable, it would leave entries that share a row
  // in table order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<std::string, std::string>> texts;
  texts.reserve(rows.size());
  for (auto& row : rows) texts.push_back(std::move(row.second));
  return texts;
}

}  // namespace vord::present
