// The sound method's goals on random requests (fixed seed): the share met
// across the whole accepted range and across the everyday range, the count
// of each reason, and the designs a second on one core, simulation included.
//
// Every request must end met (the simulation meets the request) or with a
// reason whose nearest design claims no more than it does: a smaller input,
// or a simulation that fails the request. The everyday range must be met at
// least 95 % of the time. Exit status 1 when either fails, 2 for a bad
// command line.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "design/design_view.h"
#include "goal_requests.h"
#include "simulate/ngspice_simulator.h"
#include "sound/emitter_follower.h"
#include "sound/part_ratings.h"
#include "sound/sound_method.h"
#include "sound/stock_values.h"
#include "values/table_choice.h"

namespace {

using vord::goals::Count;
using vord::goals::RandomRequest;
using vord::goals::Range;
using vord::sound::SoundOutcome;
using vord::sound::SoundReason;
using vord::sound::SoundRequest;

constexpr double kEverydayGoal = 0.95;

struct Tally {
  int requests = 0;
  int met = 0;
  int simulations = 0;
  int unsound = 0;  // an outcome that claims more than its simulation shows
  std::map<std::string, int> reasons;
  double seconds = 0;
};

// Whether a stage keeps the method's rules: every part stocked in the
// chosen tolerance's series (the capacitors in the capacitor table), the
// divider stiff at the table's gain (a follower's at its own stiffness), the
// part rated for the supply. A follower has no RC, RES or C3 (0), a stage
// with its emitter all bypassed no RES, and a stage the next one's C1
// couples may have no C2.
bool StageKeepsTheRules(const vord::design::AmplifierView& v, const SoundRequest& request,
                        const vord::sound::StockValues& resistors,
                        const vord::sound::StockValues& capacitors, vord::values::TableId table,
                        bool follower, bool coupled_on) {
  const vord::design::DesignRecord r = vord::design::RecordOfView(v);
  auto stocked = [&](const vord::sound::StockValues& stock, float value, bool may_be_none) {
    return (may_be_none && value == 0) || stock.Nearest(value) == value;
  };
  for (const vord::design::StockedPart* part : {&v.R1, &v.R2, &v.RC, &v.RES, &v.RE}) {
    const bool may_be_none =
        (follower && (part == &v.RC || part == &v.RES)) || (part == &v.RES && !v.swamped);
    if (may_be_none && part->value == 0) continue;
    if (!stocked(resistors, static_cast<float>(part->value), false)) return false;
    if (part->series != vord::sound::SeriesName(table, r.R1)) return false;
  }
  if (!follower) {
    for (const float value :
         v.swamped ? std::vector<float>{r.RES, r.REb} : std::vector<float>{r.RE}) {
      if (!stocked(resistors, value, false)) return false;
    }
  }
  if (!stocked(capacitors, r.C1, false) || !stocked(capacitors, r.C2, coupled_on) ||
      !stocked(capacitors, r.C3, follower)) {
    return false;
  }
  const std::optional<vord::sound::PartRating> rating = vord::sound::RatingOf(r.Q1);
  const double stiffness = follower ? vord::sound::kFollowerDividerStiffness : 10;
  return rating && rating->VCEO_volts >= request.Vcc &&
         r.VB / r.R2 >= stiffness * r.ICQ / r.beta * 0.999F;
}

// Whether a design keeps the rules, each of its stages.
bool KeepsTheRules(const SoundOutcome& outcome, const SoundRequest& request,
                   vord::values::TableShelf& shelf) {
  if (outcome.design.transistor.empty()) return true;
  const vord::values::TableId table = vord::values::ResistorTableFor(request.tol);
  const vord::sound::StockValues resistors(shelf, table);
  const vord::sound::StockValues capacitors(shelf, vord::values::TableId::kCapacitors);
  if (outcome.stages.size() <= 1) {
    return StageKeepsTheRules(outcome.design, request, resistors, capacitors, table, false, false);
  }
  for (std::size_t k = 0; k < outcome.stages.size(); ++k) {
    const vord::sound::SoundStage& stage = outcome.stages[k];
    const bool follower = stage.kind == vord::simulate::StageKind::kEmitterFollower;
    const bool coupled_on = k + 1 < outcome.stages.size();
    if (!StageKeepsTheRules(stage.view, request, resistors, capacitors, table, follower,
                            coupled_on)) {
      return false;
    }
  }
  return true;
}

// Whether the outcome claims no more than its simulation shows.
bool Sound(const SoundOutcome& outcome, const SoundRequest& request) {
  if (outcome.met) return outcome.simulated && outcome.meets_request.ok;
  if (outcome.reason == SoundReason::kNone) return false;
  if (outcome.design.transistor.empty()) return true;  // no design, only the reason
  const bool smaller_input = outcome.design.Vin < request.Vin * 0.999F;
  return smaller_input || !outcome.meets_request.ok || !outcome.simulated;
}

Tally Run(const Range& range, int count, std::uint64_t seed, vord::values::TableShelf& shelf,
          vord::simulate::Simulator* simulator) {
  std::mt19937_64 random(seed);
  Tally tally;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    const SoundRequest request = RandomRequest(range, random);
    const SoundOutcome outcome = vord::sound::DesignSound(request, shelf, simulator);
    ++tally.requests;
    tally.simulations += outcome.simulations;
    if (outcome.met) {
      ++tally.met;
    } else {
      ++tally.reasons[std::string(vord::sound::ReasonKey(outcome.reason))];
    }
    if (outcome.reason == SoundReason::kNotConfirmed ||
        outcome.reason == SoundReason::kSimulationFailed) {
      std::printf("  %s: %s %g V %g Hz %g V %g ohm %g %%: %s\n",
                  std::string(vord::sound::ReasonKey(outcome.reason)).c_str(),
                  request.pnp ? "P" : "N", request.Vcc, request.fLow, request.Vin, request.RL,
                  request.tol, outcome.reason_text.c_str());
    }
    if (!KeepsTheRules(outcome, request, shelf)) {
      ++tally.unsound;
      std::printf("  breaks a rule: %s %g V %g Hz %g V %g ohm %g %%\n", request.pnp ? "P" : "N",
                  request.Vcc, request.fLow, request.Vin, request.RL, request.tol);
    }
    if (!Sound(outcome, request)) {
      ++tally.unsound;
      std::printf("  unsound: %s %g V %g Hz %g V %g ohm %g %%: %s\n", request.pnp ? "P" : "N",
                  request.Vcc, request.fLow, request.Vin, request.RL, request.tol,
                  outcome.reason_text.c_str());
    }
  }
  tally.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return tally;
}

void Print(const Range& range, const Tally& t) {
  std::printf("%s: %d requests, %d met (%.1f %%), %d simulations, %.1f designs/s\n", range.name,
              t.requests, t.met, 100.0 * t.met / std::max(1, t.requests), t.simulations,
              t.requests / std::max(1e-9, t.seconds));
  for (const auto& [reason, count] : t.reasons) {
    std::printf("  reason %-12s %d\n", reason.c_str(), count);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int whole = 100;
  int everyday = 100;
  std::uint64_t seed = 1;
  std::string data_folder = VORD_GOALS_DATA_FOLDER;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    if (name == "--whole") {
      whole = Count(argv[i + 1]);
    } else if (name == "--everyday") {
      everyday = Count(argv[i + 1]);
    } else if (name == "--seed") {
      seed = static_cast<std::uint64_t>(Count(argv[i + 1]));
    } else if (name == "--data") {
      data_folder = argv[i + 1];
    } else {
      whole = -1;
    }
  }
  if (argc % 2 == 0 || whole < 0 || everyday < 0) {
    std::fprintf(stderr,
                 "usage: vord_sound_goals [--whole N] [--everyday N] [--seed S] [--data DIR]\n");
    return 2;
  }
  vord::values::TableShelf shelf{std::filesystem::path(data_folder)};
  const vord::Expected<vord::simulate::Simulator*> opened = vord::simulate::ProcessSimulator();
  vord::simulate::Simulator* simulator = opened.value_or(nullptr);
  if (simulator == nullptr) {
    std::fprintf(stderr, "vord_sound_goals: %s\n", opened.error().c_str());
    return 1;
  }
  if (const vord::Status loaded = shelf.Preload(); !loaded) {
    std::fprintf(stderr, "vord_sound_goals: %s\n", loaded.error().c_str());
    return 1;
  }
  const Tally wide = Run(vord::goals::kWhole, whole, seed, shelf, simulator);
  Print(vord::goals::kWhole, wide);
  const Tally daily = Run(vord::goals::kEveryday, everyday, seed + 1, shelf, simulator);
  Print(vord::goals::kEveryday, daily);
  const bool goal = daily.requests == 0 || daily.met >= kEverydayGoal * daily.requests;
  if (!goal) std::printf("everyday range below %.0f %% met\n", 100 * kEverydayGoal);
  return goal && wide.unsound == 0 && daily.unsound == 0 ? 0 : 1;
}
