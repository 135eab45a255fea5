#include "bench_export/parts_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace vord::bench {

namespace {

// The smallest E series that holds `value`, with the tolerance.
std::string Series(double value, double tol_percent) {
  static constexpr int kE24[] = {10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 27, 30,
                                 33, 36, 39, 43, 47, 51, 56, 62, 68, 75, 82, 91};
  char tolerance[24];
  std::snprintf(tolerance, sizeof tolerance, " %g %%", tol_percent);
  if (!(value > 0)) return std::string("E96") + tolerance;
  const double mantissa = value / std::pow(10.0, std::floor(std::log10(value)) - 1);
  const long digits = std::lround(mantissa);
  if (std::abs(mantissa - static_cast<double>(digits)) > 1e-3) {
    return std::string("E96") + tolerance;
  }
  for (std::size_t i = 0; i < std::size(kE24); ++i) {
    if (kE24[i] != digits) continue;
    const char* series = i % 4 == 0 ? "E6" : i % 2 == 0 ? "E12" : "E24";
    return series + std::string(tolerance);
  }
  return std::string("E96") + tolerance;
}

// Axial resistor bodies by power rating (DIN sizes).
std::string ResistorFootprint(double rating_W) {
  if (rating_W <= 0.125) return "Resistor_THT:R_Axial_DIN0204_L3.6mm_D1.6mm_P7.62mm_Horizontal";
  if (rating_W <= 0.25) return "Resistor_THT:R_Axial_DIN0207_L6.3mm_D2.5mm_P10.16mm_Horizontal";
  if (rating_W <= 0.5) return "Resistor_THT:R_Axial_DIN0309_L9.0mm_D3.2mm_P12.70mm_Horizontal";
  if (rating_W <= 1) return "Resistor_THT:R_Axial_DIN0414_L11.9mm_D4.5mm_P15.24mm_Horizontal";
  if (rating_W <= 2) return "Resistor_THT:R_Axial_DIN0617_L17.0mm_D6.0mm_P20.32mm_Horizontal";
  return "Resistor_THT:R_Axial_Power_L25.0mm_W6.4mm_P30.48mm";
}

std::string ElectrolyticFootprint(double farads) {
  if (farads <= 10e-6) return "Capacitor_THT:CP_Radial_D5.0mm_P2.00mm";
  if (farads <= 100e-6) return "Capacitor_THT:CP_Radial_D6.3mm_P2.50mm";
  if (farads <= 470e-6) return "Capacitor_THT:CP_Radial_D8.0mm_P3.50mm";
  return "Capacitor_THT:CP_Radial_D10.0mm_P5.00mm";
}

struct Package {
  const char* name;
  const char* pins;
  const char* footprint;
};

// The package and its pins as the datasheet numbers them, flat side or
// label facing, leads down.
Package TransistorPackage(const std::string& part) {
  if (part == "2N918") return {"TO-72", "E-B-C-case", "Package_TO_SOT_THT:TO-72-4"};
  if (part == "2N2222A" || part == "2N2907A") {
    return {"TO-18", "E-B-C", "Package_TO_SOT_THT:TO-18-3"};  // the case is the collector
  }
  if (part.starts_with("BC")) return {"TO-92", "C-B-E", "Package_TO_SOT_THT:TO-92_Inline"};
  if (part.starts_with("BD")) {
    return {"TO-126", "E-C-B", "Package_TO_SOT_THT:TO-126-3_Vertical"};
  }
  return {"TO-92", "E-B-C", "Package_TO_SOT_THT:TO-92_Inline"};
}

double Pick(const double* begin, const double* end, double needed) {
  for (const double* r = begin; r != end; ++r) {
    if (*r >= needed) return *r;
  }
  return 0;
}

std::string Number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3g", value);
  return buffer;
}

std::string Csv(std::string text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string TransistorLeadOrder(const std::string& part) {
  return TransistorPackage(part).pins;
}

std::vector<std::pair<std::string, std::string>> PartsList::PositiveNodes() const {
  std::vector<std::pair<std::string, std::string>> nodes;
  for (const BomLine& line : lines) {
    if (line.part_class == PartClass::kElectrolytic)
      nodes.emplace_back(line.reference, line.positive_net);
  }
  return nodes;
}

PartClass ClassOf(const BenchPart& part) {
  switch (part.kind) {
    case PartKind::kCapacitor:
      if (part.value >= kElectrolyticFrom_F * 0.9995) return PartClass::kElectrolytic;
      if (part.value >= kFilmFrom_F * 0.9995) return PartClass::kFilmCapacitor;
      return PartClass::kCeramicCapacitor;
    case PartKind::kTransistor:
      return PartClass::kTransistor;
    case PartKind::kResistor:
    case PartKind::kLoad:
    case PartKind::kSupply:
    case PartKind::kSignal:
    case PartKind::kSourceImpedance:
      break;
  }
  return PartClass::kMetalFilmResistor;
}

std::string SeriesOf(const BenchPart& part, double tol_percent) {
  if (part.kind == PartKind::kResistor) return Series(part.value, tol_percent);
  if (part.kind != PartKind::kCapacitor) return "";
  switch (ClassOf(part)) {
    case PartClass::kElectrolytic:
      return "E6 20 %";
    case PartClass::kFilmCapacitor:
      return "E12 10 %";
    default:
      return "E12 5 %";
  }
}

std::string ClassName(PartClass part_class) {
  switch (part_class) {
    case PartClass::kMetalFilmResistor:
      return "metal film resistor";
    case PartClass::kElectrolytic:
      return "aluminium electrolytic capacitor";
    case PartClass::kFilmCapacitor:
      return "film capacitor";
    case PartClass::kCeramicCapacitor:
      return "ceramic capacitor (C0G)";
    case PartClass::kTransistor:
      return "transistor";
  }
  return "";
}

std::string ValueText(double value, PartClass part_class) {
  struct Prefix {
    double scale;
    const char* suffix;
  };
  const bool resistor = part_class == PartClass::kMetalFilmResistor;
  static constexpr Prefix kResistor[] = {{1e6, "M"}, {1e3, "k"}, {1, ""}};
  static constexpr Prefix kCapacitor[] = {{1e-3, "m"}, {1e-6, "u"}, {1e-9, "n"}, {1e-12, "p"}};
  const Prefix* begin = resistor ? std::begin(kResistor) : std::begin(kCapacitor);
  const Prefix* end = resistor ? std::end(kResistor) : std::end(kCapacitor);
  for (const Prefix* p = begin; p != end; ++p) {
    if (value >= p->scale * 0.9995 || p + 1 == end) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%.4g%s", value / p->scale, p->suffix);
      return buffer;
    }
  }
  return Number(value);
}

std::string PowerText(double rating_W) {
  if (rating_W <= 0) return "over 5 W";
  if (rating_W == 0.125) return "1/8 W";
  if (rating_W == 0.25) return "1/4 W";
  if (rating_W == 0.5) return "1/2 W";
  return Number(rating_W) + " W";
}

Expected<PartsList> MakePartsList(const Bench& bench, const std::vector<DcCorner>& corners) {
  for (int stage = 0; stage < static_cast<int>(bench.stages.size()); ++stage) {
    if (std::none_of(corners.begin(), corners.end(),
                     [&](const DcCorner& c) { return c.stage == stage; })) {
      return Error{"the parts list needs the operating points of every stage"};
    }
  }
  auto volts = [](const DcCorner& corner, const std::string& net) {
    const auto found = corner.volts.find(net);
    return found != corner.volts.end() ? found->second : 0.0;
  };
  PartsList list;
  for (const BenchPart& part : bench.parts) {
    if (part.kind == PartKind::kLoad || part.kind == PartKind::kSupply ||
        part.kind == PartKind::kSignal || part.kind == PartKind::kSourceImpedance) {
      continue;
    }
    BomLine line;
    line.reference = part.reference;
    line.design_name = part.design_name;
    if (bench.stages.size() > 1 && part.stage >= 0) {
      line.design_name += " (stage " + std::to_string(part.stage + 1) + ")";
    }
    line.value = part.value;
    switch (part.kind) {
      case PartKind::kResistor: {
        line.part_class = PartClass::kMetalFilmResistor;
        line.series = SeriesOf(part, bench.tol);
        for (const DcCorner& corner : corners) {
          const double across = volts(corner, part.nets[0]) - volts(corner, part.nets[1]);
          line.worst_dissipation_W =
              std::max(line.worst_dissipation_W, across * across / ResistorAt(corner, part));
        }
        line.power_rating_W = Pick(std::begin(kPowerRatings_W), std::end(kPowerRatings_W),
                                   kPowerMargin * line.worst_dissipation_W);
        line.footprint = ResistorFootprint(line.power_rating_W > 0 ? line.power_rating_W : 5);
        break;
      }
      case PartKind::kCapacitor: {
        double lowest = 0, highest = 0;
        bool first = true;
        for (const DcCorner& corner : corners) {
          const double across = volts(corner, part.nets[0]) - volts(corner, part.nets[1]);
          lowest = first ? across : std::min(lowest, across);
          highest = first ? across : std::max(highest, across);
          first = false;
        }
        line.worst_dc_V = std::max(std::abs(lowest), std::abs(highest));
        line.voltage_rating_V = Pick(std::begin(kVoltageRatings_V), std::end(kVoltageRatings_V),
                                     kVoltageMargin * line.worst_dc_V);
        line.part_class = ClassOf(part);
        line.series = SeriesOf(part, bench.tol);
        if (line.part_class == PartClass::kElectrolytic) {
          if (lowest < 0 && highest > 0) {
            return Error{part.reference +
                         "'s DC voltage changes sign between the tolerance "
                         "corners: no polarity suits it"};
          }
          const bool first_positive = highest > 0 || (highest == 0 && lowest == 0);
          line.positive_net = first_positive ? part.nets[0] : part.nets[1];
          line.negative_net = first_positive ? part.nets[1] : part.nets[0];
          line.footprint = ElectrolyticFootprint(part.value);
        } else if (line.part_class == PartClass::kFilmCapacitor) {
          line.footprint = "Capacitor_THT:C_Rect_L7.2mm_W3.5mm_P5.00mm_FKS2_FKP2_MKS2_MKP2";
        } else {
          line.footprint = "Capacitor_THT:C_Disc_D5.0mm_W2.5mm_P5.00mm";
        }
        break;
      }
      case PartKind::kTransistor: {
        line.part_class = PartClass::kTransistor;
        line.part = part.part;
        // The collector current through RC; a follower's, which has none,
        // is its emitter current through RE (IC and IE differ by 1/hFE).
        const BenchPart* rc = bench.FindInStage(part.stage, "RC");
        const BenchPart* re = bench.FindInStage(part.stage, "RE");
        for (const DcCorner& corner : corners) {
          const double vce = volts(corner, part.nets[0]) - volts(corner, part.nets[2]);
          double ic = 0;
          if (rc != nullptr) {
            ic = (volts(corner, "vcc") - volts(corner, part.nets[0])) / ResistorAt(corner, *rc);
          } else if (re != nullptr) {
            ic = volts(corner, part.nets[2]) / ResistorAt(corner, *re);
          }
          line.worst_dissipation_W = std::max(line.worst_dissipation_W, std::abs(vce * ic));
        }
        const Package package = TransistorPackage(part.part);
        line.package = package.name;
        line.pin_order = package.pins;
        line.footprint = package.footprint;
        break;
      }
      case PartKind::kLoad:
      case PartKind::kSupply:
      case PartKind::kSignal:
      case PartKind::kSourceImpedance:
        break;
    }
    list.lines.push_back(std::move(line));
  }
  // Resistors, capacitors, transistors, each by number.
  auto rank = [](const BomLine& line) {
    const int group = line.part_class == PartClass::kMetalFilmResistor ? 0
                      : line.part_class == PartClass::kTransistor      ? 2
                                                                       : 1;
    const std::size_t digits = line.reference.find_first_of("0123456789");
    const int number = digits == std::string::npos ? 0 : std::atoi(line.reference.c_str() + digits);
    return std::pair(group, number);
  };
  std::stable_sort(list.lines.begin(), list.lines.end(),
                   [&](const BomLine& a, const BomLine& b) { return rank(a) < rank(b); });
  return list;
}

std::string PartsListCsv(const PartsList& list) {
  std::ostringstream csv;
  csv << "references,quantity,value,kind,part,series and tolerance,power rating,"
         "worst dissipation W,voltage rating,largest DC V,polarity,package,pin order,"
         "footprint,design names\n";
  // Identical parts (all but reference, name and polarity alike) share a line.
  std::vector<bool> done(list.lines.size(), false);
  for (std::size_t i = 0; i < list.lines.size(); ++i) {
    if (done[i]) continue;
    const BomLine& line = list.lines[i];
    std::string references = line.reference;
    std::string names = line.design_name;
    std::string polarity;
    double dissipation = line.worst_dissipation_W;
    double dc = line.worst_dc_V;
    int quantity = 1;
    auto add_polarity = [&polarity](const BomLine& l) {
      if (l.part_class != PartClass::kElectrolytic) return;
      if (!polarity.empty()) polarity += "; ";
      polarity += l.reference + " + to " + l.positive_net + ", - to " + l.negative_net;
    };
    add_polarity(line);
    for (std::size_t j = i + 1; j < list.lines.size(); ++j) {
      const BomLine& other = list.lines[j];
      if (done[j] || other.part_class != line.part_class || other.value != line.value ||
          other.part != line.part || other.series != line.series ||
          other.power_rating_W != line.power_rating_W ||
          other.voltage_rating_V != line.voltage_rating_V || other.footprint != line.footprint) {
        continue;
      }
      done[j] = true;
      references += " " + other.reference;
      names += " " + other.design_name;
      dissipation = std::max(dissipation, other.worst_dissipation_W);
      dc = std::max(dc, other.worst_dc_V);
      add_polarity(other);
      ++quantity;
    }
    const bool resistor = line.part_class == PartClass::kMetalFilmResistor;
    const bool transistor = line.part_class == PartClass::kTransistor;
    const bool capacitor = !resistor && !transistor;
    csv << Csv(references) << "," << quantity << ","
        << (transistor ? line.part : ValueText(line.value, line.part_class)) << ","
        << Csv(ClassName(line.part_class)) << "," << (transistor ? line.part : "") << ","
        << Csv(line.series) << "," << (resistor ? PowerText(line.power_rating_W) : "") << ","
        << (capacitor ? "" : Number(dissipation)) << ","
        << (capacitor ? (line.voltage_rating_V > 0 ? Number(line.voltage_rating_V) + " V"
                                                   : std::string("over 100 V"))
                      : "")
        << "," << (capacitor ? Number(dc) : "") << "," << Csv(polarity) << "," << line.package
        << "," << line.pin_order << "," << Csv(line.footprint) << "," << Csv(names) << "\n";
  }
  return csv.str();
}

}  // namespace vord::bench
