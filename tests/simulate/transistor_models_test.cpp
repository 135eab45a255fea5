// The model cards: one of each variant for every part of the transistor
// table, and the substitutes named as such.
#include "simulate/transistor_models.h"

#include <gtest/gtest.h>

#include "design/transistor_table.h"

namespace vord::simulate {
namespace {

TEST(ModelCard, EveryPartOfTheTableHasBothVariants) {
  for (const design::TransistorRow& row : design::kTransistorTable) {
    SCOPED_TRACE(std::string(row.part_name));
    const std::string polarity = std::string(row.polarity);
    for (const ModelVariant variant : {ModelVariant::kTypical, ModelVariant::kMinimumGain}) {
      const std::optional<std::string> card = ModelCard(row.part_name, variant);
      // An ASSERT, since the lines below dereference the card.
      ASSERT_TRUE(card);
      // The card must open with the very name ModelName gives, as the transistor line refers to
      // the model by that name.
      EXPECT_TRUE(
          card->starts_with(".model " + ModelName(row.part_name, variant) + " " + polarity + "("));
      EXPECT_TRUE(card->ends_with(")"));
    }
  }
}

TEST(ModelCard, TheVariantsDifferOnlyInBF) {
  for (const design::TransistorRow& row : design::kTransistorTable) {
    std::string typical = *ModelCard(row.part_name, ModelVariant::kTypical);
    std::string minimum = *ModelCard(row.part_name, ModelVariant::kMinimumGain);
    auto without_bf = [](std::string card) {
      const std::size_t bf = card.find(" BF=");
      // Cuts from the blank before BF= up to the next blank. The search starts at bf + 1 because
      // the blank at bf would otherwise be found at once.
      card.erase(bf, card.find(' ', bf + 1) - bf);
      // ".model " is 7 characters long, so the search from 7 finds the blank after the name. The
      // name is dropped because it differs between the variants, as 2N5089 and 2N5089_MIN do.
      return card.substr(card.find(' ', 7));
    };
    EXPECT_EQ(without_bf(typical), without_bf(minimum)) << row.part_name;
  }
}

TEST(ModelCard, UnknownPartsHaveNone) {
  EXPECT_FALSE(ModelCard("BC547", ModelVariant::kTypical));
  EXPECT_FALSE(ModelCard("", ModelVariant::kTypical));
  // The start of a part's name, such as 2N39 of 2N3906, must not find that part.
  EXPECT_FALSE(ModelCard("2N39", ModelVariant::kTypical));
}

TEST(ModelLibraryText, NamesTheSubstitutes) {
  const std::string_view text = ModelLibraryText();
  // The run of blanks is part of the text searched for, so realigning the library's columns breaks
  // these two checks.
  EXPECT_NE(text.find("2N918           SUBSTITUTE"), std::string_view::npos);
  EXPECT_NE(text.find("MPSA56          SUBSTITUTE"), std::string_view::npos);
}

}  // namespace
}  // namespace vord::simulate
