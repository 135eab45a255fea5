/*
 * Checks what the results panel shows for a finished design. PanelValueTexts is tested for its
 * label and text pairs, in row order and with the ohm sign in UTF-8; PanelLines for the placed
 * code page 437 texts, in the order they are written. Together the tests cover which rows appear,
 * which resistor stands for the emitter, the minus signs of a PNP design and the column layout.
 */
#include "present/panel_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "present/panel_designs.h"
#include "record/design_record.h"

namespace vord::present {
namespace {

using design::DesignRecord;
using ValueTexts = std::vector<std::pair<std::string, std::string>>;

// The record also holds RE = 1800, but design case 3 shows REb = 1000, so the RE row reads 1 KΩ.
// Vout sits in a six-wide field, which puts two blanks before 2.40.
TEST(PanelValueTextsTest, SwampedDesignShowsResAndTheBypassedEmitterResistor) {
  EXPECT_EQ(PanelValueTexts(SwampedNpnDesign()),
            (ValueTexts{
                {"RES", " 100 Ω"},        {"R1", " 82.00001 KΩ"},  {"R2", " 8.200001 KΩ"},
                {"RC", " 4.7 KΩ"},        {"RE", " 1 KΩ"},         {"C1", " 4.7 uf"},
                {"C2", " 2.2 uf"},        {"C3", " 220 uf"},       {"Q1", "2N5089"},
                {"Vcc", " 12 Vdc"},       {"Vin", " .1 Volts"},    {"AV", " 24 "},
                {"Vout", "  2.40 volts"}, {"VB", " 1.2 Vdc"},      {"VE", " .5 Vdc"},
                {"VCEQ", " 5.12  Vdc"},   {"ICQrC", " 5.12  Vdc"}, {"ICQ", " 1.74 ma"},
                {"Zin", " 4523 Ω"},       {"Zout", " 2985 Ω"},
            }));
}

// The record holds PNP voltages as magnitudes, so the minus is added in the text. Of the rows
// checked here only the supply changes its label, to -Vcc. ICQrC is 5.996 and rounds to 6.00.
TEST(PanelValueTextsTest, PnpDesignMarksTheVoltagesNegative) {
  const ValueTexts texts = PanelValueTexts(PnpCase2Design());
  EXPECT_THAT(texts, testing::Contains(std::pair<std::string, std::string>{"-Vcc", "- 12 Vdc"}));
  EXPECT_THAT(texts, testing::Contains(std::pair<std::string, std::string>{"VB", "- 2.1 Vdc"}));
  EXPECT_THAT(texts, testing::Contains(std::pair<std::string, std::string>{"VE", "- 1.4 Vdc"}));
  EXPECT_THAT(texts, testing::Contains(std::pair<std::string, std::string>{"VCEQ", "- 6.00 Vdc"}));
  EXPECT_THAT(texts, testing::Contains(std::pair<std::string, std::string>{"ICQrC", "- 6.00 Vdc"}));
  // Design case 2 shows REq as RE.
  EXPECT_THAT(texts, testing::Contains(std::pair<std::string, std::string>{"RE", " 680 Ω"}));
}

// Which labels a design shows, top row first.
std::vector<std::string> LabelsOf(const DesignRecord& record) {
  std::vector<std::string> labels;
  for (const auto& [label, text] : PanelValueTexts(record)) labels.push_back(label);
  return labels;
}

TEST(PanelValueTextsTest, ResOnlyWhenSwampedAndReOnlyOnceTheCaseIsKnown) {
  const std::vector<std::string> all = {"R1",   "R2",    "RC",  "RE",  "C1",   "C2", "C3",
                                        "Q1",   "Vcc",   "Vin", "AV",  "Vout", "VB", "VE",
                                        "VCEQ", "ICQrC", "ICQ", "Zin", "Zout"};
  EXPECT_EQ(LabelsOf(Case1NpnDesign()), all);

  DesignRecord no_case = Case1NpnDesign();
  no_case.designCase = 0;
  std::vector<std::string> without_re = all;
  // Index 3 is RE in the list above and has to move with it.
  without_re.erase(without_re.begin() + 3);
  EXPECT_EQ(LabelsOf(no_case), without_re);

  std::vector<std::string> with_res = all;
  with_res.insert(with_res.begin(), "RES");
  EXPECT_EQ(LabelsOf(SwampedNpnDesign()), with_res);
}

TEST(PanelValueTextsTest, EmitterRowFollowsTheDesignCase) {
  DesignRecord record = Case1NpnDesign();
  record.RE = 1500;
  record.REq = 680;
  record.REb = 470;
  const std::pair<float, std::string> cases[] = {{1, " 1.5 KΩ"}, {2, " 680 Ω"}, {3, " 470 Ω"}};
  for (const auto& [design_case, expected] : cases) {
    // Only the case changes, not swamped, so case 3 alone is enough to select REb. The three
    // resistors differ, so a wrong pick shows.
    record.designCase = design_case;
    EXPECT_THAT(PanelValueTexts(record),
                testing::Contains(std::pair<std::string, std::string>{"RE", expected}))
        << "designCase " << design_case;
  }
}

// The normal text is a five-wide field, two blanks and Vdc, ten characters in all. "%123.46" is
// seven wide and uses up both blanks, so Vdc keeps its column.
TEST(PanelValueTextsTest, FieldOverflowPushesIntoTheBlanksBeforeVdc) {
  DesignRecord record = Case1NpnDesign();
  record.VCEQ = 123.456f;
  EXPECT_THAT(PanelValueTexts(record),
              testing::Contains(std::pair<std::string, std::string>{"VCEQ", "%123.46Vdc"}));
}

TEST(PanelLinesTest, HeaderFirstQuestionLastAndTheDividerColumnKeptFree) {
  for (const DesignRecord& record : {SwampedNpnDesign(), Case1NpnDesign(), PnpCase2Design()}) {
    const std::vector<PanelText> lines = PanelLines(record);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front().row, 1);
    EXPECT_EQ(lines.front().column, 1);
    EXPECT_EQ(lines.front().cp437.size(), 80u);
    EXPECT_EQ(lines.back().row, 28);
    EXPECT_EQ(lines.back().column, 25);
    EXPECT_EQ(lines.back().cp437, "Do you wish to do another Y/N");
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
      const PanelText& text = lines[i];
      // Columns count from 1 and each code page 437 byte fills one cell: RES at column 3 ends at 3
      // + 3 - 1 = 5. A text has to end before column 8 or start after it.
      const int last_column = text.column + static_cast<int>(text.cp437.size()) - 1;
      EXPECT_TRUE(last_column < 8 || text.column > 8) << text.cp437 << " at row " << text.row;
      EXPECT_TRUE(text.row >= 3 && text.row <= 22) << text.cp437 << " at row " << text.row;
    }
  }
}

TEST(PanelLinesTest, EachLineWritesItsLabelThenItsValue) {
  const std::vector<PanelText> lines = PanelLines(SwampedNpnDesign());
  // Header, RES label, RES value, R1 label, ...
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[1].row, 3);
  EXPECT_EQ(lines[1].column, 3);
  EXPECT_EQ(lines[1].cp437, "RES");
  EXPECT_EQ(lines[2].row, 3);
  EXPECT_EQ(lines[2].column, 9);
  // The ohm sign is the single byte 0xEA here, not the UTF-8 form that PanelValueTexts returns.
  EXPECT_EQ(lines[2].cp437, " 100 \xEA");
  // The voltage rows come before Vin, Vin before ICQ: the panel's own order.
  std::vector<int> rows;
  for (const PanelText& text : lines) {
    if (text.column == 3) rows.push_back(text.row);
  }
  // Rows 16 to 19 are VB, VE, VCEQ and ICQrC, written before Vin, AV and Vout in rows 13 to 15;
  // PanelValueTexts lists the same rows sorted from the top.
  EXPECT_EQ(rows, (std::vector<int>{3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                    16, 17, 18, 19, 13, 14, 15, 20, 21, 22}));
}

}  // namespace
}  // namespace vord::present
