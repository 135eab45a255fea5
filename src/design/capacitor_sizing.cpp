/*
 * Derives unrounded capacitor values from resistances already in the record, so RCcalc, RL, Zin,
 * Rth and beta must be current before the call.
 */
#include "design/capacitor_sizing.h"

namespace vord::design {

namespace {

// 1 / (2 pi) as the design rules write it.
constexpr double kReactanceConstant = 0.159;

}  // namespace

void SizeCapacitors(DesignRecord& record) {
  record.fc = static_cast<float>(double{record.fLow} * 0.1);
  record.RCRL = static_cast<float>(double{record.RCcalc} + double{record.RL});
  // With fLow at 100, fc is 10; an RCRL of 10000 then gives 0.159 / 100000, or 1.59 microfarads.
  record.C2calc =
      static_cast<float>(kReactanceConstant / (double{record.fc} * double{record.RCRL}));
  record.C1calc = static_cast<float>(kReactanceConstant / (double{record.fc} * double{record.Zin}));
  record.RthBeta = static_cast<float>(double{record.Rth} / double{record.beta});
  record.C3calc =
      static_cast<float>(kReactanceConstant / (double{record.fc} * double{record.RthBeta}));
}

}  // namespace vord::design
