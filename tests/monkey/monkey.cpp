// The monkey: many sessions of random keys driven through the whole program
// on the scripted host. A session ends by itself (Q, N or the end of its
// keys). After every session the program must have ended with status 0 (or 1
// after the notice of a design that needs a value beyond its table), and
// every result screen it showed must hold only finite values. A failing
// session prints its seed; `vord_monkey --seed S --sessions 1` replays it.
//
// usage: vord_monkey [--sessions N] [--seed S]

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "control/engine_stages.h"
#include "control/main_loop.h"
#include "control/title_screen.h"
#include "hosts/scripted/scripted_host.h"
#include "pc/console.h"
#include "record/design_record.h"
#include "values/standard_value_table.h"

namespace {

using vord::platform::Key;
using vord::platform::Keys;
using vord::platform::Scan;

// Answers at the boundaries of every rule, and texts that are not numbers.
// clang-format off
constexpr std::string_view kAnswers[] = {
    "N", "P", "n", "pnp", "x", "", "3", "40", "2.99", "40.5", "-3", "-80", "-81", "-12", "12",
    "0", "60", "30", "250000000", "300000000", "-1", "1", "0.001", "1.5", "-0.2", "0.1",
    "1000", "1 000", "10000000", "-50", "1", "5", "10", "7", "1E39", "-1E39", "1E400",
    "1E-50", "1e-45", "12 volts", "volts", "\"12\"", "\"1,5\"", "1,5", "inf", "nan", "0.5",
    "3.0000001", "39.99999", "1e-30", "0.000001", "1e30", "15", "15.5", "-15", "2.5e8",
};
// clang-format on

constexpr Scan kExtended[] = {Scan::kUp,  Scan::kDown, Scan::kLeft, Scan::kRight, Scan::kF1,
                              Scan::kF10, Scan::kF12,  Scan::kHome, Scan::kDelete};

// One session's keys: mostly answers, with random noise of every kind.
Keys SessionKeys(std::mt19937_64& random) {
  Keys keys;
  std::uniform_int_distribution<int> kind(0, 99);
  std::uniform_int_distribution<std::size_t> answer(0, std::size(kAnswers) - 1);
  const int length = std::uniform_int_distribution<int>(1, 60)(random);
  for (int i = 0; i < length; ++i) {
    const int k = kind(random);
    if (k < 55) {
      keys.Line(kAnswers[answer(random)]);
    } else if (k < 65) {
      keys.Type(
          std::string(1, static_cast<char>(std::uniform_int_distribution<int>(32, 255)(random))));
    } else if (k < 70) {
      keys.Enter();
    } else if (k < 74) {
      keys.Backspace(std::uniform_int_distribution<int>(1, 5)(random));
    } else if (k < 78) {
      keys.Extended(kExtended[std::uniform_int_distribution<std::size_t>(
          0, std::size(kExtended) - 1)(random)]);
    } else if (k < 82) {
      keys.Raw(
          Key{static_cast<std::uint8_t>(std::uniform_int_distribution<int>(1, 31)(random)), 0});
    } else if (k < 84) {
      keys.Line(std::string(std::uniform_int_distribution<std::size_t>(200, 300)(random), '9'));
    } else if (k < 86) {
      keys.Type("S").Enter();
    } else if (k < 87) {
      keys.Type("Q").Enter();
    } else if (k < 94) {
      keys.Type("Y");
    } else if (k < 95) {
      keys.Type("N");
    } else {
      keys.Idle();
    }
  }
  return keys;
}

bool Finite(const vord::design::DesignRecord& r) {
  const float fields[] = {
      r.Vcc,     r.fLow,    r.Vin,     r.RL,     r.tol,     r.IC,         r.beta,   r.pnp,
      r.VE,      r.VB,      r.R1calc,  r.R2calc, r.Rth,     r.REcalc,     r.RCcalc, r.Zout,
      r.VCEQ,    r.ICQ,     r.ICQrC,   r.re,     r.Zbase,   r.Zin,        r.ib,     r.ic,
      r.Vout,    r.AV,      r.fc,      r.RCRL,   r.RthBeta, r.C1calc,     r.C2calc, r.C3calc,
      r.REqcalc, r.REScalc, r.REbcalc, r.R1,     r.R2,      r.RE,         r.RC,     r.REq,
      r.RES,     r.REb,     r.C1,      r.C2,     r.C3,      r.designCase, r.swamped};
  for (const float f : fields) {
    if (!std::isfinite(f)) return false;
  }
  return true;
}

// Result screens shown over all sessions, so a run shows how far it got.
long result_screens = 0;

// Runs one session; returns an empty text when it passed, else what failed.
std::string RunSession(std::uint64_t seed, vord::values::TableShelf& shelf) {
  std::mt19937_64 random(seed);
  vord::platform::ScriptedHost host(SessionKeys(random));
  vord::platform::Screen screen;
  vord::platform::Console console(screen, host);
  vord::design::DesignRecord record;
  std::string failure;
  host.set_on_wait([&](const vord::platform::Screen& s) {
    if (s.mode() != vord::platform::ScreenMode::kGraphics || !failure.empty()) return;
    ++result_screens;
    if (!Finite(record)) failure = "a field is NaN or infinite on the result screen";
    for (int row = 1; row <= s.rows() && failure.empty(); ++row) {
      const std::string text = s.RowText(row);
      if (text.find("nan") != std::string::npos || text.find("inf") != std::string::npos ||
          text.find("NAN") != std::string::npos || text.find("INF") != std::string::npos) {
        failure = "result screen row " + std::to_string(row) + " shows: " + text;
      }
    }
  });
  try {
    vord::control::ShowTitleScreen(console);
    for (;;) vord::control::RunOnePass(console, record, shelf);
  } catch (const vord::platform::ProgramExit& exit) {
    // A design that needs a resistor beyond its table (a swamped REb below
    // the 1 % table's 1 ohm, about one wide-range design in ten thousand)
    // ends the program with its notice and status 1.
    const bool beyond_table = exit.status == vord::control::kExitTableFailure &&
                              screen.RowText(10).find("beyond the table") != std::string::npos;
    if (exit.status != 0 && !beyond_table && failure.empty()) {
      failure = "exit status " + std::to_string(exit.status);
    }
  }
  return failure;
}

}  // namespace

int main(int argc, char** argv) {
  long sessions = 300;
  std::uint64_t first_seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    if (flag == "--sessions") sessions = std::strtol(argv[i + 1], nullptr, 10);
    if (flag == "--seed") first_seed = std::strtoull(argv[i + 1], nullptr, 10);
  }
  vord::values::TableShelf shelf(VORD_TEST_DATA_FOLDER);
  int failures = 0;
  for (long n = 0; n < sessions; ++n) {
    const std::uint64_t seed = first_seed + static_cast<std::uint64_t>(n);
    const std::string failure = RunSession(seed, shelf);
    if (!failure.empty()) {
      ++failures;
      std::printf("session with seed %llu failed: %s\n", static_cast<unsigned long long>(seed),
                  failure.c_str());
    }
  }
  std::printf("%ld key waits on a result screen\n", result_screens);
  std::printf("%ld passed, %d failed\n", sessions - failures, failures);
  return failures == 0 ? 0 : 1;
}
