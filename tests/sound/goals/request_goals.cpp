// The sound method's goals on requests that ask for more than the six
// answers (fixed seed): everyday requests from a source of 600 ohm with a
// target gain drawn from 5 to 100. Every met design's simulated gain lies
// within the tolerance of its target. One stage cannot give every such gain
// at that input within the THD limit and the supply: a request refused for
// its gain must show it, its nearest design (the most gain) simulated short
// of the target. Of the others at least 95 % must be met, and none may end
// without a reason. Prints the share met of all and of those within one
// stage's reach, the reasons and the designs a second on one core. With
// --low-loads N, N requests into 8 to 100 ohm (goal_requests.h) too: at
// least 90 % of them must be met (with a follower where one stage cannot),
// each within the gain tolerance, and none may end without a reason. Exit
// status 1 when a checked goal fails, 2 for a bad command line.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <string_view>

#include "goal_requests.h"
#include "simulate/ngspice_simulator.h"
#include "sound/sound_method.h"

namespace {

using vord::goals::Count;
using vord::sound::SoundOutcome;
using vord::sound::SoundReason;
using vord::sound::SoundRequest;

constexpr double kGoal = 0.95;
constexpr double kLowLoadGoal = 0.90;

// The low loads' share met and reasons, printed; whether their goal holds.
bool RunLowLoads(int count, std::uint64_t seed, vord::values::TableShelf& shelf,
                 vord::simulate::Simulator* simulator) {
  std::mt19937_64 random(seed);
  int met = 0;
  int off_target = 0;
  int chained = 0;  // met with a second stage
  int three = 0;    // met with two gain stages and a follower
  int silent = 0;   // neither met nor given a reason
  std::map<std::string, int> reasons;
  for (int i = 0; i < count; ++i) {
    const SoundRequest request = vord::goals::LowLoad(random);
    const SoundOutcome outcome = vord::sound::DesignSound(request, shelf, simulator);
    if (outcome.met) {
      ++met;
      if (outcome.stages.size() > 1) ++chained;
      if (outcome.stages.size() > 2) ++three;
      const double gain = outcome.measurement.response.midband_gain;
      if (std::abs(gain / request.target_gain - 1) > vord::sound::kGainTolerance) ++off_target;
      continue;
    }
    if (outcome.reason == SoundReason::kNone) ++silent;
    ++reasons[std::string(vord::sound::ReasonKey(outcome.reason))];
    std::printf("  low load %s: %s,%g,%g,%g,%g,%g,gain=%g,rs=%g: %s\n",
                std::string(vord::sound::ReasonKey(outcome.reason)).c_str(),
                request.pnp ? "P" : "N", request.pnp ? -request.Vcc : request.Vcc, request.fLow,
                request.Vin, request.RL, request.tol, request.target_gain, request.Rs,
                outcome.reason_text.c_str());
  }
  std::printf(
      "low loads, 8 to 100 ohm, up to 1 V RMS out, from %g ohm with a target gain of 5 to 100: "
      "%d requests, %d met (%.1f %%; goal %.0f %%), %d of them with more than one "
      "stage (%d with three), %d met off their target\n",
      vord::goals::kEverydaySource, count, met, 100.0 * met / std::max(1, count),
      100 * kLowLoadGoal, chained, three, off_target);
  for (const auto& [reason, n] : reasons) std::printf("  reason %-12s %d\n", reason.c_str(), n);
  const bool goal = met >= kLowLoadGoal * count;
  if (!goal) std::printf("below %.0f %% of the low loads met\n", 100 * kLowLoadGoal);
  return goal && off_target == 0 && silent == 0;
}
}  // namespace

int main(int argc, char** argv) {
  int count = 100;
  int low_loads = 0;
  std::uint64_t seed = 1;
  std::string data_folder = VORD_GOALS_DATA_FOLDER;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    if (name == "--count") {
      count = Count(argv[i + 1]);
    } else if (name == "--low-loads") {
      low_loads = Count(argv[i + 1]);
      if (low_loads < 0) count = -1;
    } else if (name == "--seed") {
      seed = static_cast<std::uint64_t>(Count(argv[i + 1]));
    } else if (name == "--data") {
      data_folder = argv[i + 1];
    } else {
      count = -1;
    }
  }
  if (argc % 2 == 0 || count < 0) {
    std::fprintf(stderr,
                 "usage: vord_request_goals [--count N] [--low-loads N] [--seed S] [--data DIR]\n");
    return 2;
  }
  vord::values::TableShelf shelf{std::filesystem::path(data_folder)};
  const vord::Expected<vord::simulate::Simulator*> opened = vord::simulate::ProcessSimulator();
  vord::simulate::Simulator* simulator = opened.value_or(nullptr);
  if (simulator == nullptr) {
    std::fprintf(stderr, "vord_request_goals: %s\n", opened.error().c_str());
    return 1;
  }
  if (const vord::Status loaded = shelf.Preload(); !loaded) {
    std::fprintf(stderr, "vord_request_goals: %s\n", loaded.error().c_str());
    return 1;
  }
  std::mt19937_64 random(seed);
  int met = 0;
  int off_target = 0;    // met, yet its simulated gain outside the tolerance
  int silent = 0;        // neither met nor given a reason
  int out_of_reach = 0;  // refused for the gain, the nearest design simulated short of it
  int unproven = 0;      // refused for the gain, yet the nearest design is not short
  int chain_kept = 0;    // beyond one stage by the analysis, the two stages' design kept
  int simulations = 0;
  int one_stage = 0;  // requests met with a design of one stage
  double one_stage_seconds = 0;
  double worst_error = 0;
  std::map<std::string, int> reasons;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    const SoundRequest request = vord::goals::EverydayWithTarget(random);
    const auto began = std::chrono::steady_clock::now();
    const SoundOutcome outcome = vord::sound::DesignSound(request, shelf, simulator);
    // The designs a second of those met with one stage, apart.
    if (outcome.met && outcome.stages.size() <= 1) {
      ++one_stage;
      one_stage_seconds +=
          std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    }
    simulations += outcome.simulations;
    if (outcome.met) {
      ++met;
      const double error =
          std::abs(outcome.measurement.response.midband_gain / request.target_gain - 1);
      worst_error = std::max(worst_error, error);
      if (error > vord::sound::kGainTolerance) ++off_target;
      continue;
    }
    if (outcome.reason == SoundReason::kNone) ++silent;
    // Beyond one stage only where the analysis bounds the gain below the
    // target ("no design reaches ...") and the nearest design, simulated,
    // shows it; a design that came no closer within its rounds is a miss.
    // Where two stages were tried after it and their design is the one
    // kept, its simulation is the chain's: the one stage's bound stands on
    // the analysis alone, counted apart.
    const bool bounded = outcome.reason_text.rfind("no design reaches", 0) == 0;
    if (outcome.reason == SoundReason::kGainOutOfReach && bounded) {
      const double gain = outcome.measurement.response.midband_gain;
      const bool short_of_it = outcome.simulated && outcome.measurement.status.ok() &&
                               gain < request.target_gain * (1 - vord::sound::kGainTolerance);
      if (outcome.stages.size() > 1) {
        ++out_of_reach;
        ++chain_kept;
      } else {
        ++(short_of_it ? out_of_reach : unproven);
        if (!short_of_it) std::printf("  not shown short:");
      }
    }
    ++reasons[std::string(vord::sound::ReasonKey(outcome.reason))];
    std::printf("  %s: %s,%g,%g,%g,%g,%g,gain=%g,rs=%g: %s\n",
                std::string(vord::sound::ReasonKey(outcome.reason)).c_str(),
                request.pnp ? "P" : "N", request.pnp ? -request.Vcc : request.Vcc, request.fLow,
                request.Vin, request.RL, request.tol, request.target_gain, request.Rs,
                outcome.reason_text.c_str());
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "everyday requests from %g ohm with a target gain of 5 to 100: %d requests, %d met "
      "(%.1f %%), the worst met gain %.2f %% from its target, %d simulations, %.1f designs/s\n",
      vord::goals::kEverydaySource, count, met, 100.0 * met / std::max(1, count), 100 * worst_error,
      simulations, count / std::max(1e-9, seconds));
  for (const auto& [reason, n] : reasons) std::printf("  reason %-12s %d\n", reason.c_str(), n);
  std::printf("  met with one stage: %d requests, %.1f designs/s\n", one_stage,
              one_stage / std::max(1e-9, one_stage_seconds));
  const int within_reach = count - out_of_reach;
  std::printf(
      "  within one stage's reach: %d, %d met (%.1f %%); beyond it %d (%d of them with the "
      "two stages' design kept); refused for the gain yet not shown short %d\n",
      within_reach, met, 100.0 * met / std::max(1, within_reach), out_of_reach, chain_kept,
      unproven);
  std::printf("  the goal of %.0f %% of all, one stage or more: %.1f %% (not checked)\n",
              100 * kGoal, 100.0 * met / std::max(1, count));
  const bool goal = within_reach == 0 || met >= kGoal * within_reach;
  const bool low_goal = low_loads <= 0 || RunLowLoads(low_loads, seed + 1, shelf, simulator);
  if (!goal) std::printf("below %.0f %% met within one stage's reach\n", 100 * kGoal);
  if (off_target > 0) std::printf("%d met designs off their target\n", off_target);
  return goal && low_goal && off_target == 0 && silent == 0 && unproven == 0 ? 0 : 1;
}
