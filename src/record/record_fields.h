// The numeric fields of the design record by name, in the record's order:
// what the tools write for every design, and what tests compare.
#pragma once

#include <array>
#include <string_view>

#include "record/design_record.h"

namespace vord::design {

struct RecordField {
  std::string_view name;
  float DesignRecord::*member;
};

namespace record_fields_detail {
using R = DesignRecord;
}  // namespace record_fields_detail

// Every single-precision field of the record, once.
inline constexpr auto kNumericFields = [] {
  using record_fields_detail::R;
  return std::to_array<RecordField>({
      {"Vcc", &R::Vcc},         {"fLow", &R::fLow},
      {"Vin", &R::Vin},         {"RL", &R::RL},
      {"tol", &R::tol},         {"IC", &R::IC},
      {"beta", &R::beta},       {"pnp", &R::pnp},
      {"VE", &R::VE},           {"VB", &R::VB},
      {"R1calc", &R::R1calc},   {"R2calc", &R::R2calc},
      {"Rth", &R::Rth},         {"REcalc", &R::REcalc},
      {"RCcalc", &R::RCcalc},   {"Zout", &R::Zout},
      {"VCEQ", &R::VCEQ},       {"ICQ", &R::ICQ},
      {"ICQrC", &R::ICQrC},     {"re", &R::re},
      {"Zbase", &R::Zbase},     {"Zin", &R::Zin},
      {"ib", &R::ib},           {"ic", &R::ic},
      {"Vout", &R::Vout},       {"AV", &R::AV},
      {"fc", &R::fc},           {"RCRL", &R::RCRL},
      {"RthBeta", &R::RthBeta}, {"C1calc", &R::C1calc},
      {"C2calc", &R::C2calc},   {"C3calc", &R::C3calc},
      {"REqcalc", &R::REqcalc}, {"REScalc", &R::REScalc},
      {"REbcalc", &R::REbcalc}, {"R1", &R::R1},
      {"R2", &R::R2},           {"RE", &R::RE},
      {"RC", &R::RC},           {"REq", &R::REq},
      {"RES", &R::RES},         {"REb", &R::REb},
      {"C1", &R::C1},           {"C2", &R::C2},
      {"C3", &R::C3},           {"designCase", &R::designCase},
      {"swamped", &R::swamped},
  });
}();

// The control codes among them: whole numbers held as singles, written as
// integers.
constexpr bool IsControlCode(std::string_view name) {
  return name == "designCase" || name == "swamped" || name == "pnp";
}

}  // namespace vord::design
