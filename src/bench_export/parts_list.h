// What to buy for the bench, with the ratings the simulation asks for: each
// resistor's power rating at least twice its worst DC dissipation over the
// tolerance corners, each capacitor's voltage rating at least 1.5 times the
// largest DC voltage across it, each electrolytic's positive node, and each
// transistor's package and pin order.
#pragma once

#include <string>
#include <vector>

#include "base/expected.h"
#include "bench_export/bench_circuit.h"
#include "bench_export/dc_corners.h"

namespace vord::bench {

// Standard ratings, smallest first.
// 5 W: a power resistor, for a follower's emitter resistor into a low load.
inline constexpr double kPowerRatings_W[] = {0.125, 0.25, 0.5, 1, 2, 5};
inline constexpr double kVoltageRatings_V[] = {6.3, 10, 16, 25, 35, 50, 63, 100};
inline constexpr double kPowerMargin = 2;
inline constexpr double kVoltageMargin = 1.5;
inline constexpr double kElectrolyticFrom_F = 1e-6;  // from here up a capacitor is an electrolytic
inline constexpr double kFilmFrom_F = 1e-9;          // from here up to it a film capacitor

enum class PartClass {
  kMetalFilmResistor,
  kElectrolytic,
  kFilmCapacitor,
  kCeramicCapacitor,
  kTransistor,
};

struct BomLine {
  std::string reference;
  std::string design_name;  // "RC", "C3"; with more stages " (stage 2)" appended
  PartClass part_class = PartClass::kMetalFilmResistor;
  double value = 0;                // ohm or F; 0 for a transistor
  std::string part;                // the transistor's part name
  std::string series;              // "E24 5 %", "E6 20 %"; empty for a transistor
  double worst_dissipation_W = 0;  // resistors and transistors
  double power_rating_W = 0;       // resistors: 0 when no standard rating is enough
  double worst_dc_V = 0;           // capacitors: the largest DC voltage across it
  double voltage_rating_V = 0;     // capacitors: 0 when no standard rating is enough
  // Electrolytics: the net of the positive lead, and of the negative one.
  std::string positive_net;
  std::string negative_net;
  std::string package;    // transistors: "TO-92"
  std::string pin_order;  // transistors: "E-B-C" (pins 1, 2, 3)
  std::string footprint;  // KiCad footprint for through-hole mounting
  int quantity = 1;
};

struct PartsList {
  std::vector<BomLine> lines;  // one per part, in reference order: resistors, capacitors,
                               // transistors
  // The positive nodes, by reference, for the netlist.
  std::vector<std::pair<std::string, std::string>> PositiveNodes() const;
};

// The parts list of `bench` from its simulated corners. Fails when the
// corners do not cover the bench's stages, or an electrolytic's voltage
// changes sign between corners (no polarity is right at every corner).
Expected<PartsList> MakePartsList(const Bench& bench, const std::vector<DcCorner>& corners);

// The kind of part bought for a resistor or capacitor by its value (a
// transistor's is kTransistor; the load and the sources read as resistors).
PartClass ClassOf(const BenchPart& part);

// The series and tolerance the part is bought in: "E24 5 %", "E6 20 %";
// empty for a transistor, the load and the sources.
std::string SeriesOf(const BenchPart& part, double tol_percent);

// "metal film resistor", "aluminium electrolytic capacitor", ...
std::string ClassName(PartClass part_class);

// The value as a builder reads it: "4.7k", "100", "6.8u", "470n", "22p".
std::string ValueText(double value, PartClass part_class);

// "1/4 W", "2 W"; "over 5 W" for 0.
std::string PowerText(double rating_W);

// A transistor's leads as its datasheet numbers them ("E-B-C", "C-B-E",
// "E-C-B"; "E-B-C-case" for a four-lead can).
std::string TransistorLeadOrder(const std::string& part);

// The parts list as CSV: a header, then a line per group of identical
// parts (their references together, the quantity counted).
std::string PartsListCsv(const PartsList& list);

}  // namespace vord::bench
