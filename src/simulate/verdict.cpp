/*
 * Judges a finished measurement twice, against the panel's figures and against the limits of a
 * request. Each judge goes through all its tests instead of stopping at the first failure, and
 * adds one sentence with the figures for each test that fails. Only at the end does it set ok,
 * from whether the list of reasons is empty, so a test added later has to come before that line.
 */
#include "simulate/verdict.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

namespace vord::simulate {

namespace {

// `value` to three significant digits, or whole from 1000 up;
// locale-independent.
std::string Figure(double value) {
  std::array<char, 32> buffer{};
  // The upper bound keeps llround within the range of its integer result; larger values,
  // infinities and NaN take the general form instead. So 1234.6 becomes "1235" and 0.04567 becomes
  // "0.0457".
  const bool whole = std::abs(value) >= 1000 && std::abs(value) < 1e15;
  const auto result =
      whole ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::llround(value))
            : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                            std::chars_format::general, 3);
  // to_chars writes no terminating zero, so the text's length has to come from result.ptr.
  return std::string(buffer.data(), result.ptr);
}

std::string Percent(double fraction) {
  return Figure(100 * fraction) + " %";
}

std::string Milliamperes(double amperes) {
  return Figure(1000 * amperes) + " mA";
}

// "25 % above" or "12 % below", of `value` against `reference`.
std::string Deviation(double value, double reference) {
  // The reference divides, so it must not be zero; AgreesWithPanel calls this only once it has
  // found the panel's figure positive. The sign ends up in the word: 1.5 against 2 gives -0.25,
  // hence "25 % below".
  const double fraction = (value - reference) / reference;
  return Percent(std::abs(fraction)) + (fraction >= 0 ? " above" : " below");
}

std::string CornerText(const Corner& corner, const Amplifier& amplifier) {
  const std::vector<std::string> labels = CornerResistors(amplifier);
  std::string text;
  // Stops at the shorter of the two lists, so a corner with fewer signs than labels is never read
  // past its end. With a tolerance of 5, signs of 1 and -1 begin the text "R1 +5 %, R2 -5 %".
  for (std::size_t i = 0; i < labels.size() && i < corner.signs.size(); ++i) {
    if (!text.empty()) {
      text += ", ";
    }
    text += labels[i] + (corner.signs[i] > 0 ? " +" : " -") + Figure(amplifier.tol) + " %";
  }
  text += corner.variant == ModelVariant::kMinimumGain ? ", minimum-gain model" : ", typical model";
  return text;
}

}  // namespace

Verdict AgreesWithPanel(const Measurement& m, const PanelFigures& panel, const Amplifier& amplifier,
                        const PanelBands& bands) {
  Verdict verdict;
  // The band is a share of the panel's own figure, so a panel figure of zero skips the test. With
  // 2 mA on the panel and a fraction of 0.20, 2.5 mA is 0.5 mA away, beyond the 0.4 mA allowed,
  // and fails.
  if (panel.ICQ > 0 && std::abs(m.op.ICQ - panel.ICQ) > bands.ICQ_fraction * panel.ICQ) {
    verdict.reasons.push_back(
        "ICQ is " + Milliamperes(m.op.ICQ) + ", " + Deviation(m.op.ICQ, panel.ICQ) +
        " the panel's " + Milliamperes(panel.ICQ) + " (band " + Percent(bands.ICQ_fraction) + ")");
  }
  if (panel.AV > 0 &&
      std::abs(m.response.midband_gain - panel.AV) > bands.gain_fraction * panel.AV) {
    verdict.reasons.push_back("the gain is " + Figure(m.response.midband_gain) + ", " +
                              Deviation(m.response.midband_gain, panel.AV) + " the panel's " +
                              Figure(panel.AV) + " (band " + Percent(bands.gain_fraction) + ")");
  }
  // The fixed voltage keeps the band from getting too narrow at low supplies: by default 5 V gives
  // 0.75 V by share and so 1 V, while 12 V gives 1.8 V.
  const double vceq_band = std::max(bands.VCEQ_volts, bands.VCEQ_supply_fraction * amplifier.Vcc);
  if (std::abs(m.op.VCEQ - panel.VCEQ) > vceq_band) {
    verdict.reasons.push_back(
        "VCEQ is " + Figure(m.op.VCEQ) + " V against the panel's " + Figure(panel.VCEQ) + " V, " +
        Figure(std::abs(m.op.VCEQ - panel.VCEQ)) + " V apart (band " + Figure(vceq_band) + " V)");
  }
  // One-sided: an impedance above the panel's passes however high it is. By default a panel figure
  // of 10000 ohm needs at least 7000.
  if (m.Zin_min_gain_ohm < bands.Zin_fraction * panel.Zin) {
    verdict.reasons.push_back("Zin with the minimum-gain model is " + Figure(m.Zin_min_gain_ohm) +
                              " ohm, " + Percent(m.Zin_min_gain_ohm / panel.Zin) +
                              " of the panel's " + Figure(panel.Zin) + " ohm (at least " +
                              Percent(bands.Zin_fraction) + ")");
  }
  verdict.ok = verdict.reasons.empty();
  return verdict;
}

namespace {

bool SameName(const std::string& a, const std::string& b) {
  // Equal lengths are what allow the loop to index both strings by one counter.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // toupper is undefined for negative values other than EOF, which a plain char may hold, hence
    // the casts.
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

Verdict MeetsRequest(const Measurement& m, const Amplifier& amplifier,
                     const RequestLimits& limits) {
  Verdict verdict;
  if (m.response.fLow3dB_Hz > amplifier.fLow) {
    verdict.reasons.push_back("the lower -3 dB point is " + Figure(m.response.fLow3dB_Hz) +
                              " Hz, " + Figure(m.response.fLow3dB_Hz / amplifier.fLow) +
                              " times the lowest frequency asked for, " + Figure(amplifier.fLow) +
                              " Hz");
  }
  // From the lowest frequency up to mid-band the gain rises, and above a
  // peak below the lowest frequency it only falls: at and above the lowest
  // frequency it is at least 1 when it is at that frequency.
  if (const double gain = GainAt(m.response, amplifier.fLow); gain < limits.least_gain) {
    verdict.reasons.push_back("the gain is " + Figure(gain) +
                              " at the lowest frequency asked for, " + Figure(amplifier.fLow) +
                              " Hz; at least " + Figure(limits.least_gain) + " is needed");
  }
  if (m.waveform.thd_percent > limits.thd_percent) {
    verdict.reasons.push_back("THD at the largest input is " + Figure(m.waveform.thd_percent) +
                              " %, above the limit of " + Figure(limits.thd_percent) + " %");
  }
  const double gain = m.response.midband_gain;
  // The deviation is relative and counts both ways, and the message keeps its sign: a gain of 94
  // for a target of 100 is "-6 %" off, outside a tolerance of 0.05.
  if (limits.target_gain > 0 && std::abs(gain / limits.target_gain - 1) > limits.gain_tolerance) {
    verdict.reasons.push_back("the gain is " + Figure(gain) + ", " +
                              Figure(100 * (gain / limits.target_gain - 1)) +
                              " % from the target of " + Figure(limits.target_gain) + " (within " +
                              Figure(100 * limits.gain_tolerance) + " % asked)");
  }
  // Without response points there is no gain to read at the band's top, so the test is skipped.
  if (limits.fHigh_Hz > 0 && !m.response.gain.empty()) {
    const double top = GainAt(m.response, limits.fHigh_Hz);
    // 3 dB down is a factor of 1/sqrt(2), about 0.707: a mid-band gain of 100 needs at least 70.7
    // here.
    if (top < gain / std::sqrt(2.0)) {
      verdict.reasons.push_back("the gain at the band's top, " + Figure(limits.fHigh_Hz) +
                                " Hz, is " + Figure(top) + ", more than 3 dB below the " +
                                Figure(gain) + " of mid-band");
    }
  }
  if (limits.Zin_least_ohm > 0 && m.Zin_min_gain_ohm < limits.Zin_least_ohm) {
    verdict.reasons.push_back("Zin with the minimum-gain model is " + Figure(m.Zin_min_gain_ohm) +
                              " ohm, below the " + Figure(limits.Zin_least_ohm) + " ohm asked for");
  }
  if (limits.supply_current_A > 0 && amplifier.R1 > 0) {
    // The supply feeds the collector and, through R1, the base divider. With 12 V, a base at 2 V,
    // R1 of 100 kilohm and ICQ of 1 mA, the divider adds 0.1 mA and the stage draws 1.1 mA. The
    // check that R1 is positive guards this division.
    const double drawn = m.op.ICQ + (amplifier.Vcc - m.op.VB) / amplifier.R1;
    if (drawn > limits.supply_current_A) {
      verdict.reasons.push_back("the stage draws " + Figure(drawn) +
                                " A from the supply, above "
                                "the limit of " +
                                Figure(limits.supply_current_A) + " A");
    }
  }
  // Letter case is ignored, so a request typed in lower case still matches the part's name.
  if (!limits.part.empty() && !SameName(limits.part, amplifier.part)) {
    verdict.reasons.push_back("the transistor is " + amplifier.part + ", not the " + limits.part +
                              " asked for");
  }
  // The check for corners comes first because worst_corner is an index into that list and refers
  // to nothing when it is empty.
  if (!m.corners.empty() && m.corner_summary.vce_min_V < limits.vce_min_V) {
    const Corner& worst = m.corners[m.corner_summary.worst_corner];
    verdict.reasons.push_back("VCE falls to " + Figure(m.corner_summary.vce_min_V) +
                              " V at the largest input at the worst tolerance corner (" +
                              CornerText(worst, amplifier) + "); at least " +
                              Figure(limits.vce_min_V) + " V is needed");
  }
  verdict.ok = verdict.reasons.empty();
  return verdict;
}

}  // namespace vord::simulate
