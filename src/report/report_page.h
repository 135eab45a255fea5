// The page of one design: the request and the transistor, the result screen,
// the values panel explained, the simulation against the panel with both
// verdicts, the plots and the netlist.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "bench_export/bench_files.h"
#include "report/report_design.h"

namespace vord::report {

// The answers as one line of vord-batch input: "N, 12, 60, 0.1, 1000, 5".
std::string AnswerLineText(const request::Answers& answers);

// The netlist's file name for these answers: "vord-N_12_60_0.1_1000_5.cir"
// (characters other than letters, digits, '.', '+' and '-' left out).
std::string NetlistFileName(const request::Answers& answers);

// The design's bench files to download, named for `stem`; or why there are
// none. An empty stem: the page has no bench files section.
struct BenchDownloads {
  std::string stem;
  Expected<bench::BenchFileTexts> files = Error{"not made"};
};

// The bench files of `report` (simulated with `simulator`) named after the
// netlist's file: "vord-N_12_60_0.1_1000_5-bench" (with "-sound" for the
// sound method's design).
BenchDownloads ReportBenchFiles(const ReportDesign& report,
                                const Expected<simulate::Simulator*>& simulator);

// The whole page, for a design that stands (`report.designed()`), with
// `screen_png` as its picture of the result screen, `other`, the same
// request by the other method, beside it (a refused `other` shows its
// reason), and the bench files to download.
std::string ReportPage(const ReportDesign& report, const ReportDesign& other,
                       std::span<const std::uint8_t> screen_png,
                       const BenchDownloads& downloads = {});

}  // namespace vord::report
