// A finished design from one vord-batch line, designed the way the batch
// tool designs it, with the build's tables.
#pragma once

#include <gtest/gtest.h>

#include "record/design_record.h"
#include "request/answer_line.h"
#include "request/outcome.h"
#include "support/error_text.h"
#include "values/standard_value_table.h"

namespace vord::test_support {

inline design::DesignRecord DesignedLine(const char* answers) {
  values::TableShelf shelf(VORD_TEST_DATA_FOLDER);
  const Status loaded = shelf.Preload();
  EXPECT_TRUE(loaded) << loaded.error();
  const request::Design design =
      request::DesignFromAnswers(request::ParseAnswerLine(answers).answers, shelf);
  EXPECT_EQ(test_support::ErrorText(design.status), "") << answers;
  return design.record;
}

}  // namespace vord::test_support
