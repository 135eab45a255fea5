// Model cards as the simulator reads them.
#include "simulate/model_card_parser.h"

#include <gtest/gtest.h>

namespace vord::simulate {
namespace {

// The comment line names a Q2 with BF=1, so a parser that did not skip comments could take the
// wrong card. Q1 runs over a + line, and the keywords differ in case.
constexpr const char* kLibrary =
    "* a comment naming .model Q2 NPN(BF=1)\n"
    ".MODEL Q1 NPN(IS=6.734f BF=416.4 VAF=74.03\n"
    "+ IKF=66.78m RB=10 CJC=3.638p TF=301.2p)\n"
    ".model Q2 pnp (is = 1.41e-15 bf=180.7 rb=1meg re=0.5)\n"
    ".model Q3 NPN(IS=abc)\n"
    ".model Q4 NMOS(VTO=1)\n";

TEST(ParseModelCardTest, ReadsParametersAcrossContinuationLines) {
  const auto q1 = ParseModelCard(kLibrary, "q1");
  ASSERT_TRUE(q1);
  EXPECT_FALSE(q1->pnp);
  // The suffix f is femto, so 6.734f is 6.734e-15.
  EXPECT_DOUBLE_EQ(q1->IS, 6.734e-15);
  EXPECT_DOUBLE_EQ(q1->BF, 416.4);
  EXPECT_DOUBLE_EQ(q1->VAF, 74.03);
  EXPECT_DOUBLE_EQ(q1->IKF, 66.78e-3);
  EXPECT_DOUBLE_EQ(q1->CJC, 3.638e-12);
  EXPECT_DOUBLE_EQ(q1->TF, 301.2e-12);
  EXPECT_DOUBLE_EQ(q1->NF, 1);  // SPICE's default
}

TEST(ParseModelCardTest, BlanksAroundEqualsAndMeg) {
  const auto q2 = ParseModelCard(kLibrary, "Q2");
  ASSERT_TRUE(q2);
  EXPECT_TRUE(q2->pnp);
  EXPECT_DOUBLE_EQ(q2->IS, 1.41e-15);
  // In SPICE meg is 1e6 and a lone m is milli; reading 1meg by its first letter would give 1e-3.
  EXPECT_DOUBLE_EQ(q2->RB, 1e6);
  EXPECT_DOUBLE_EQ(q2->RE, 0.5);
}

TEST(ParseModelCardTest, MissingBadAndForeignCards) {
  EXPECT_FALSE(ParseModelCard(kLibrary, "Q9"));
  EXPECT_FALSE(ParseModelCard(kLibrary, "Q"));  // a prefix of Q1 is not Q1
  // Q3 fails on a value that is not a number, Q4 on a type that is neither NPN nor PNP.
  EXPECT_FALSE(ParseModelCard(kLibrary, "Q3"));
  EXPECT_FALSE(ParseModelCard(kLibrary, "Q4"));
}

}  // namespace
}  // namespace vord::simulate
