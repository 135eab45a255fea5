// The worked example's six answers as the form stores them: NPN, 12 V,
// 60 Hz, 0.1 V RMS into 1000 ohm, 5 %.
#pragma once

#include "record/design_record.h"

namespace vord::test_support {

inline design::DesignRecord WorkedExampleParameters() {
  design::DesignRecord record;
  record.polarity = "NPN";
  record.Vcc = 12;
  record.fLow = 60;
  record.Vin = 0.1F;
  record.RL = 1000;
  record.tol = 5;
  return record;
}

}  // namespace vord::test_support
