// The refusal audit: for every request of a random sample (fixed seed)
// across the whole accepted range, with and without the fields after the six
// answers, that the sound method refuses, a bounded search of its own
// (refusal_search.h) looks for a design that meets it. Prints each refusal
// with what the search tried and found, then the count of refusals by
// reason and of those beaten: "beaten" with the design's own card, "BEATEN"
// across the part's spread too (the search then goes past candidates that
// break there). With --met M the search also runs on the
// first M requests the method meets, and must meet at least 90 % of them:
// a search that finds nothing proves nothing. Exit status 1 when a search
// finds a design that meets a refused request (with its own card) or falls
// short of that reach,
// 2 for a bad command line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <string_view>

#include "goal_requests.h"
#include "refusal_search.h"
#include "simulate/measurement.h"
#include "simulate/ngspice_simulator.h"
#include "sound/sound_method.h"
#include "spread_simulator.h"

namespace {

constexpr double kLeastReach = 0.9;

std::string Values(const vord::simulate::Amplifier& a) {
  char text[256];
  std::snprintf(text, sizeof text,
                "Q=%s,R1=%.4g,R2=%.4g,RC=%.4g,RE=%.4g,RES=%.4g,C1=%.3g,C2=%.3g,C3=%.3g",
                a.part.c_str(), a.R1, a.R2, a.RC, a.RE, a.RES, a.C1, a.C2, a.C3);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 200;
  int met_checked = 0;  // met requests the search is also run on, to show its reach
  // Every `slices`-th request from the `slice`-th on (0 of 1: all): the sample
  // shared among processes run side by side, each request still drawn.
  int slice = 0;
  int slices = 1;
  std::uint64_t seed = 1;
  std::string data_folder = VORD_GOALS_DATA_FOLDER;
  vord::goals::SearchBounds bounds;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    if (name == "--requests") {
      count = vord::goals::Count(argv[i + 1]);
    } else if (name == "--seed") {
      seed = static_cast<std::uint64_t>(vord::goals::Count(argv[i + 1]));
    } else if (name == "--simulated") {
      bounds.simulated = vord::goals::Count(argv[i + 1]);
      if (bounds.simulated < 0) count = -1;
    } else if (name == "--grid") {
      // Each of the current, emitter and collector grids this many times finer.
      const int factor = vord::goals::Count(argv[i + 1]);
      if (factor < 1) count = -1;
      bounds.current_steps *= std::max(1, factor);
      bounds.emitter_steps *= std::max(1, factor);
      bounds.collector_steps *= std::max(1, factor);
    } else if (name == "--met") {
      met_checked = vord::goals::Count(argv[i + 1]);
      if (met_checked < 0) count = -1;
    } else if (name == "--slice") {
      // K/N: the requests whose index leaves K over N.
      const std::string text = argv[i + 1];
      const std::size_t slash = text.find('/');
      slice = slash == std::string::npos ? -1 : vord::goals::Count(text.substr(0, slash).c_str());
      slices = slash == std::string::npos ? 0 : vord::goals::Count(text.substr(slash + 1).c_str());
      if (slices < 1 || slice < 0 || slice >= slices) count = -1;
    } else if (name == "--data") {
      data_folder = argv[i + 1];
    } else {
      count = -1;
    }
  }
  if (argc % 2 == 0 || count < 0) {
    std::fprintf(stderr,
                 "usage: vord_refusal_audit [--requests N] [--seed S] [--simulated K] "
                 "[--grid F] [--met M] [--slice K/N] [--data DIR]\n");
    return 2;
  }
  vord::values::TableShelf shelf{std::filesystem::path(data_folder)};
  const vord::Expected<vord::simulate::Simulator*> opened = vord::simulate::ProcessSimulator();
  vord::simulate::Simulator* simulator = opened.value_or(nullptr);
  if (simulator == nullptr) {
    std::fprintf(stderr, "vord_refusal_audit: %s\n", opened.error().c_str());
    return 1;
  }
  if (const vord::Status loaded = shelf.Preload(); !loaded) {
    std::fprintf(stderr, "vord_refusal_audit: %s\n", loaded.error().c_str());
    return 1;
  }
  std::vector<vord::goals::SpreadSimulator> corners = vord::goals::SpreadCorners(*simulator);
  std::mt19937_64 random(seed);
  int refusals = 0;
  int met_tried = 0;
  int met_found = 0;
  int beaten = 0;
  int beaten_across = 0;  // whose design meets the request across the spread too
  int simulations = 0;
  long long candidates = 0;
  std::map<std::string, std::pair<int, int>> by_reason;  // refused, beaten
  std::map<std::string, int> across_by_reason;           // beaten across the spread too
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    const vord::sound::SoundRequest request = vord::goals::AuditRequest(random);
    if (i % slices != slice) continue;
    const vord::sound::SoundOutcome outcome = vord::sound::DesignSound(request, shelf, simulator);
    if (outcome.met) {
      if (met_tried >= met_checked) continue;
      ++met_tried;
      const vord::goals::SearchResult found =
          vord::goals::SearchForDesign(request, shelf, *simulator, bounds);
      simulations += found.simulations;
      if (found.beaten) ++met_found;
      std::printf("met    %s: the search %s (%d simulated)\n",
                  vord::goals::RequestLine(request).c_str(),
                  found.beaten ? "meets it too" : "finds no design", found.simulations);
      continue;
    }
    ++refusals;
    // A design met with its own card is simulated at the spread's eight
    // corners (as vord_spread_goals does); where it breaks there, the
    // search goes on to its next candidate.
    vord::simulate::RequestLimits limits = vord::sound::LimitsOf(request);
    limits.fHigh_Hz = request.fHigh > 0 ? request.fHigh : 10 * request.fLow;
    vord::simulate::MeasureOptions options;
    options.vin_for_1pct_thd = false;
    options.signal_frequency_Hz = limits.fHigh_Hz;
    const vord::goals::SpreadJudge across = [&](const vord::simulate::Amplifier& a) {
      for (vord::goals::SpreadSimulator& corner : corners) {
        const vord::simulate::Measurement m = vord::simulate::MeasureAmplifier(corner, a, options);
        simulations += 1;
        const vord::simulate::Verdict v = vord::simulate::MeetsRequest(m, a, limits);
        if (!m.status.ok()) return m.status.error();
        if (!v.ok) return v.reasons.front();
      }
      return std::string();
    };
    const vord::goals::SearchResult found =
        vord::goals::SearchForDesign(request, shelf, *simulator, bounds, across);
    simulations += found.simulations;
    candidates += found.candidates;
    const std::string reason(vord::sound::ReasonKey(outcome.reason));
    ++by_reason[reason].first;
    std::string spread_text;
    if (found.met_with_card) {
      ++beaten;
      ++by_reason[reason].second;
      spread_text = found.beaten ? "; across the spread too"
                                 : "; with its card alone, not across the spread: " + found.across;
    }
    if (found.beaten) {
      ++beaten_across;
      ++across_by_reason[reason];
    }
    std::printf("%s %-11s #%d %s: %d parts, %lld networks, %lld kept, %d simulated",
                found.beaten          ? "BEATEN"
                : found.met_with_card ? "beaten"
                                      : "stands",
                reason.c_str(), i, vord::goals::RequestLine(request).c_str(), found.parts,
                found.candidates, found.kept, found.simulations);
    if (found.simulations > 0) {
      std::printf("; %s %s (gain %.3g)", found.met_with_card ? "meets it:" : "nearest",
                  Values(found.best).c_str(), found.best_gain);
      if (!found.met_with_card && !found.verdict.reasons.empty()) {
        std::printf(": %s", found.verdict.reasons.front().c_str());
      }
    }
    std::printf("%s\n      the method: %s\n", spread_text.c_str(), outcome.reason_text.c_str());
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "%d requests, %d refused, %d beaten by the search; %lld networks evaluated, %d "
      "simulated, %.0f s\n",
      count, refusals, beaten, candidates, simulations, seconds);
  std::printf(
      "  of the %d beaten, %d by a design that meets the request across the model "
      "spread too\n",
      beaten, beaten_across);
  if (met_tried > 0) {
    std::printf("  of %d requests the method meets, the search meets %d\n", met_tried, met_found);
  }
  for (const auto& [reason, n] : by_reason) {
    std::printf("  reason %-12s %d refused, %d beaten, %d across the spread too\n", reason.c_str(),
                n.first, n.second, across_by_reason[reason]);
  }
  // The search must reach what the method reaches, or its finding nothing
  // would prove nothing.
  const bool reaches = met_found >= kLeastReach * met_tried;
  if (!reaches)
    std::printf("the search meets below %.0f %% of the met requests\n", 100 * kLeastReach);
  return beaten == 0 && reaches ? 0 : 1;
}
