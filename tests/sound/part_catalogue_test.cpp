// The transistor catalogue: every rated part with both its cards, the
// table's six first, and the parts a request may use.
#include "sound/part_catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "design/transistor_table.h"
#include "simulate/transistor_models.h"

namespace vord::sound {
namespace {

TEST(PartCatalogue, EveryRatedPartHasBothCardsDifferingOnlyInBF) {
  const std::vector<CataloguePart>& catalogue = PartCatalogue();
  ASSERT_EQ(catalogue.size(), kPartRatings.size());
  for (std::size_t i = 0; i < design::kTransistorTable.size(); ++i) {
    const design::TransistorRow& row = design::kTransistorTable[i];
    EXPECT_EQ(catalogue[i].part_name, row.part_name);
    EXPECT_EQ(catalogue[i].pnp, row.polarity == "PNP") << row.part_name;
    EXPECT_EQ(catalogue[i].table_beta, row.beta) << row.part_name;
  }
  for (const CataloguePart& part : catalogue) {
    SCOPED_TRACE(std::string(part.part_name));
    const std::string typical =
        *simulate::ModelCard(part.part_name, simulate::ModelVariant::kTypical);
    const std::string minimum =
        *simulate::ModelCard(part.part_name, simulate::ModelVariant::kMinimumGain);
    auto without_bf = [](std::string card) {
      const std::size_t bf = card.find(" BF=");
      card.erase(bf, card.find(' ', bf + 1) - bf);
      return card.substr(card.find(' ', 7));
    };
    EXPECT_EQ(without_bf(typical), without_bf(minimum));
    EXPECT_LT(part.minimum_gain.BF, part.typical.BF);
    EXPECT_GT(part.rating.hFE_max, part.rating.hFE_min);
    EXPECT_GT(part.rating.hFE_test_IC_amps, 0);
    EXPECT_LE(part.rating.hFE_test_IC_amps, part.rating.IC_max_amps);
    // The substitutes are the parts the library's provenance marks so.
    const std::string_view text = simulate::ModelLibraryText();
    const std::size_t at = text.find("\n* " + std::string(part.part_name) + " ");
    const std::size_t word = at == std::string_view::npos
                                 ? at
                                 : text.find_first_not_of(' ', at + 4 + part.part_name.size());
    const bool marked = word != std::string_view::npos && text.substr(word, 10) == "SUBSTITUTE";
    EXPECT_EQ(part.substitute, marked);
  }
}

TEST(PartCatalogue, NamesAreFoundInEitherCase) {
  const std::vector<CataloguePart>& catalogue = PartCatalogue();
  for (const char* name : {"bc337-25", "Bc557b", "2n2222a", "BD140"}) {
    const CataloguePart* part = FindPart(catalogue, name);
    ASSERT_NE(part, nullptr) << name;
    EXPECT_TRUE(SamePartName(part->part_name, name));
  }
  EXPECT_EQ(FindPart(catalogue, "BC337"), nullptr);  // the grade is part of the name
  EXPECT_EQ(FindPart(catalogue, "BC547C"), nullptr);
}

SoundRequest Request(bool pnp, double Vcc, double fLow, double RL, std::string part = "") {
  SoundRequest r;
  r.pnp = pnp;
  r.Vcc = Vcc;
  r.fLow = fLow;
  r.Vin = 0.01;
  r.RL = RL;
  r.part = std::move(part);
  return r;
}

// Unnamed, the everyday parts rated for the supply; the medium-power pair
// for a low load; the substitutes only where no everyday part is rated; a
// card without a transit time only for a band's top a third of its
// datasheet's fT (190 MHz for the BD139 and BD140) or below; named, the
// part alone, whatever its kind, or none of the other polarity.
TEST(PartCatalogue, ThePartsARequestMayUse) {
  using Names = std::set<std::string>;
  const struct {
    SoundRequest request;
    Names parts;
  } kCases[] = {
      {Request(false, 12, 60, 1000),
       {"2N5089", "2N3904", "2N2222A", "2N4401", "BC547B", "BC337-25"}},
      {Request(false, 30, 60, 1000), {"2N3904", "2N2222A", "2N4401", "BC547B", "BC337-25"}},
      {Request(false, 12, 60, 100),
       {"2N5089", "2N3904", "2N2222A", "2N4401", "BC547B", "BC337-25", "BD139"}},
      {Request(false, 12, 20e3, 100),
       {"2N5089", "2N3904", "2N2222A", "2N4401", "BC547B", "BC337-25", "BD139"}},
      {Request(false, 12, 7e6, 100),
       {"2N5089", "2N3904", "2N2222A", "2N4401", "BC547B", "BC337-25"}},
      {Request(true, 50, 60, 10e3), {"2N5087", "2N2907A"}},
      {Request(true, 70, 60, 10e3), {"MPSA56", "BD140"}},
      {Request(true, 70, 1e6, 10e3), {"MPSA56", "BD140"}},
      {Request(true, 70, 7e6, 10e3), {"MPSA56"}},
      {Request(false, 70, 60, 10e3), {"BD139"}},
      {Request(false, 12, 1e6, 10e3, "bd139"), {"BD139"}},
      {Request(false, 3, 60, 1000, "2n918"), {"2N918"}},
      {Request(false, 12, 60, 1000, "MPSA56"), {}},
      {Request(false, 50, 60, 1000, "2N3904"), {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << (c.request.pnp ? "PNP " : "NPN ") << c.request.Vcc << " V, " << c.request.fLow
                 << " Hz, " << c.request.RL << " ohm, part '" << c.request.part << "'");
    Names got;
    for (const PartContext& part : PartsFor(PartCatalogue(), c.request)) {
      got.insert(std::string(part.part_name));
      EXPECT_NE(part.model, nullptr);
      EXPECT_NE(part.min_model, nullptr);
      EXPECT_GT(part.table_beta, 0);
    }
    EXPECT_EQ(got, c.parts);
  }
}

}  // namespace
}  // namespace vord::sound
