// A simulator in front of another that moves every model card of the
// netlists it runs to one corner of the part's spread: the saturation
// current scaled, the current gain at the datasheet's minimum or maximum at
// its test point (BF scaled by the search's own equations), the temperature
// set. Every measurement made through it is of that corner.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "refusal_search.h"
#include "simulate/model_card_parser.h"
#include "simulate/simulator.h"
#include "simulate/spice_number.h"
#include "simulate/transistor_models.h"
#include "sound/part_ratings.h"

namespace vord::goals {

using simulate::CircuitRun;
using simulate::RunLimits;
using simulate::SimulationStep;
using simulate::Simulator;

struct SpreadCorner {
  double IS_factor = 1;
  bool hFE_max = false;
  double celsius = 27;
};

class SpreadSimulator : public Simulator {
 public:
  SpreadSimulator(Simulator& inner, SpreadCorner corner) : inner_(inner), corner_(corner) {}

  CircuitRun Run(std::string_view netlist, std::span<const SimulationStep> steps,
                 const RunLimits& limits) override {
    return inner_.Run(Moved(netlist), steps, limits);
  }
  bool Usable() const override { return inner_.Usable(); }

 private:
  // The BF that gives the part's datasheet gain at its test point.
  double CurrentGainFactor(const std::string& part) {
    const auto known = factors_.find(part);
    if (known != factors_.end()) return known->second;
    double factor = 1;
    const std::optional<vord::sound::PartRating> rating = vord::sound::RatingOf(part);
    const std::optional<std::string> card =
        vord::simulate::ModelCard(part, vord::simulate::ModelVariant::kTypical);
    if (rating && card && rating->hFE_min > 0) {
      if (auto model = vord::simulate::ParseModelCard(*card, part)) {
        // The gain at the test point is the corner's with the corner's IS:
        // a few proportional steps, the gain short of BF where the
        // recombination current or high injection rules.
        model->IS *= corner_.IS_factor;
        const double hFE = corner_.hFE_max ? rating->hFE_max : rating->hFE_min;
        for (int step = 0; step < 8; ++step) {
          const double gain = vord::goals::CurrentGainOf(*model, rating->hFE_test_IC_amps,
                                                         rating->hFE_test_VCE_volts);
          if (!(gain > 0)) break;
          model->BF *= hFE / gain;
        }
        factor = model->BF;
      }
    }
    factors_[part] = factor;
    return factor;
  }

  std::string Moved(std::string_view netlist) {
    static const std::regex is_field(R"(([ (])IS=([^ )]+))", std::regex::icase);
    static const std::regex bf_field(R"(([ (])BF=([^ )]+))", std::regex::icase);
    std::istringstream lines{std::string(netlist)};
    std::string moved;
    std::string line;
    while (std::getline(lines, line)) {
      if (line == ".end") {
        moved += ".options temp=" + vord::simulate::SpiceNumber(corner_.celsius) + "\n";
      } else if (line.rfind(".model", 0) == 0) {
        std::istringstream words(line);
        std::string keyword;
        std::string name;
        words >> keyword >> name;
        const std::string card_name = name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, "_MIN") == 0) {
          name.resize(name.size() - 4);
        }
        std::smatch found;
        if (std::regex_search(line, found, is_field)) {
          // The card's own reading of its IS, scale suffix and all ("26.03f").
          const std::optional<vord::simulate::TransistorModel> card =
              vord::simulate::ParseModelCard(line, card_name);
          const double IS =
              (card ? card->IS : std::strtod(found[2].str().c_str(), nullptr)) * corner_.IS_factor;
          line = found.prefix().str() + found[1].str() + "IS=" + vord::simulate::SpiceNumber(IS) +
                 found.suffix().str();
        }
        if (std::regex_search(line, found, bf_field)) {
          // Both variants of a card become the one of this corner.
          line = found.prefix().str() + found[1].str() +
                 "BF=" + vord::simulate::SpiceNumber(CurrentGainFactor(name)) +
                 found.suffix().str();
        }
      }
      moved += line + "\n";
    }
    return moved;
  }

  Simulator& inner_;
  SpreadCorner corner_;
  std::map<std::string, double> factors_;  // BF at this corner, by part
};

// The eight corners: IS x 3 and / 3, the least and the most gain, 0 and
// 50 C, in that order of nesting.
inline std::vector<SpreadSimulator> SpreadCorners(Simulator& simulator) {
  std::vector<SpreadSimulator> corners;
  for (const double IS : {3.0, 1 / 3.0}) {
    for (const bool hFE_max : {false, true}) {
      for (const double celsius : {0.0, 50.0}) {
        corners.emplace_back(simulator, SpreadCorner{IS, hFE_max, celsius});
      }
    }
  }
  return corners;
}

}  // namespace vord::goals
