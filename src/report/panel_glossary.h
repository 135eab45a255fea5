// What each label of the values panel stands for, with its unit spelled out:
// the panel's own texts are terse ("ICQrC", "ma", "uf"), the page explains them.
#pragma once

#include <string_view>

namespace vord::report {

// The meaning of the panel label `label` ("RES", "R1", ..., "Vcc" or "-Vcc",
// ..., "Zout"), or an empty text for a label the panel does not write.
std::string_view PanelMeaning(std::string_view label);

// The unit words the panel prints after its figures, explained once.
inline constexpr std::string_view kPanelUnits =
    "K = kilohm (1000 \u03a9), M = megohm; pf = picofarad, uf = microfarad; ma = milliampere; "
    "Vdc = volts DC; Volts and volts on the Vin and Vout lines are RMS (the peak is 1.414 "
    "times as much).";

}  // namespace vord::report
