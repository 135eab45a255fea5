// A finished design as typed values: what every layer after the form and the
// classic engine reads. The design record holds its control codes as
// single-precision numbers for the panel and the engine's exact comparisons;
// here the design case is an enum, swamping a bool, the polarity its own
// type, every figure a double and every stocked part its series beside its
// value, whichever method made the design.
#pragma once

#include <string>

namespace vord::design {

enum class Polarity { kNpn, kPnp };

// How the emitter was designed: as computed, centred on the AC load line, or
// split into a swamping and a bypassed resistor.
enum class DesignCase { kAsComputed = 1, kCentred = 2, kSwamped = 3 };

// What a design is asked for, typed: the six answers as the form took them.
struct DesignParameters {
  Polarity polarity = Polarity::kNpn;
  double Vcc = 0;   // V, supply magnitude
  double fLow = 0;  // Hz, lowest signal frequency
  double Vin = 0;   // V RMS, largest input
  double RL = 0;    // ohm, load
  double tol =
      0;  // percent, as answered (the classic rounding takes 1 for a value it has no table for)
};

// A stocked part: its value (ohm or farad) and the series of the table it
// was taken from ("E24", "E6", ...; empty when no part is fitted).
struct StockedPart {
  double value = 0;
  std::string series;
};

// What the design predicts and computed on its way: the panel's figures and
// the values before rounding. SI units, magnitudes for PNP.
struct PredictedFigures {
  double IC = 0;  // A, the transistor's starting (or designed) current
  double beta = 0;
  double VB = 0;
  double VE = 0;
  double VCEQ = 0;
  double ICQ = 0;
  double ICQrC = 0;
  double re = 0;
  double Rth = 0;
  double Zbase = 0;
  double Zin = 0;
  double Zout = 0;
  double ib = 0;
  double ic = 0;
  double Vout = 0;
  double AV = 0;
  double fc = 0;
  double RCRL = 0;
  double RthBeta = 0;
  double R1calc = 0;
  double R2calc = 0;
  double RCcalc = 0;
  double REcalc = 0;
  double REqcalc = 0;
  double REScalc = 0;
  double REbcalc = 0;
  double C1calc = 0;
  double C2calc = 0;
  double C3calc = 0;
};

struct AmplifierView {
  Polarity polarity = Polarity::kNpn;
  std::string transistor;  // the part's name (Q1)
  // The request as designed for; `tol` is the tolerance the rounding used.
  double Vcc = 0;   // V, supply magnitude
  double fLow = 0;  // Hz
  double Vin = 0;   // V RMS
  double RL = 0;    // ohm
  double tol = 0;   // percent
  DesignCase design_case = DesignCase::kAsComputed;
  bool swamped = false;
  StockedPart R1, R2, RC;
  // The bypassed emitter resistor the panel shows as RE: RE as computed, REq
  // when centred, REb when swamped.
  StockedPart RE;
  StockedPart RES;  // the unbypassed swamping resistor; value 0 unless swamped
  StockedPart C1, C2, C3;
  PredictedFigures predicted;

  [[nodiscard]] bool pnp() const { return polarity == Polarity::kPnp; }
};

}  // namespace vord::design
