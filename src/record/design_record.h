// The one design record: every quantity of one amplifier design, in base SI
// units, each stored in single precision. Formulas evaluate in double
// precision and round once when they store; later formulas read the stored
// value. Control codes are held as singles and compared exactly.
#pragma once

#include <string>

namespace vord::design {

inline constexpr const char* kRestartPending = "TRUE";

struct DesignRecord {
  // Design parameters (the form).
  std::string polarity;  // "NPN" or "PNP"
  float Vcc = 0;         // V, supply magnitude
  float fLow = 0;        // Hz
  float Vin = 0;         // V RMS
  float RL = 0;          // ohm
  float tol = 0;         // percent

  // Transistor.
  std::string Q1;
  float IC = 0;  // A
  float beta = 0;
  float pnp = 0;  // 0 or 1

  // Bias network.
  float VE = 0;
  float VB = 0;
  float R1calc = 0;
  float R2calc = 0;
  float Rth = 0;
  float REcalc = 0;
  float RCcalc = 0;
  float Zout = 0;

  // Operating point and signal figures.
  float VCEQ = 0;
  float ICQ = 0;
  float ICQrC = 0;
  float re = 0;
  float Zbase = 0;
  float Zin = 0;
  float ib = 0;
  float ic = 0;
  float Vout = 0;
  float AV = 0;

  // Capacitor sizing.
  float fc = 0;
  float RCRL = 0;
  float RthBeta = 0;
  float C1calc = 0;
  float C2calc = 0;
  float C3calc = 0;

  // Emitter variants.
  float REqcalc = 0;
  float REScalc = 0;
  float REbcalc = 0;

  // Standard values.
  float R1 = 0;
  float R2 = 0;
  float RE = 0;
  float RC = 0;
  float REq = 0;
  float RES = 0;
  float REb = 0;
  float C1 = 0;
  float C2 = 0;
  float C3 = 0;

  // Control fields.
  float designCase = 0;  // 0, 1, 2, 3
  float swamped = 0;     // 0 or 1
  std::string restart;   // empty or "TRUE"

  // Every number 0, every text empty, the restart flag included.
  void reset() { *this = DesignRecord{}; }
};

// Whether a restart is pending: the whole text equals "TRUE".
inline bool RestartPending(const DesignRecord& record) {
  return record.restart == kRestartPending;
}

}  // namespace vord::design
