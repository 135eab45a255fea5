// The plots of one simulated design: frequency response, output waveform at
// the largest input, DC and AC load lines, VCEQ over the tolerance corners.
#pragma once

#include <vector>

#include "report/plot.h"
#include "report/report_design.h"

namespace vord::report {

// Cycles of the output waveform shown, the last ones of the measured run.
inline constexpr int kWaveformCycles = 3;

Plot FrequencyResponsePlot(const ReportDesign& report);
Plot WaveformPlot(const ReportDesign& report);
Plot LoadLinePlot(const ReportDesign& report);
Plot CornerPlot(const ReportDesign& report);

// The four, in that order.
std::vector<Plot> DesignPlots(const ReportDesign& report);

}  // namespace vord::report
