// Finished designs with chosen figures for the results panel tests.
#pragma once

#include "record/design_record.h"

namespace vord::present {

// NPN, swamped (design case 3): RES and REb stand for the emitter.
inline design::DesignRecord SwampedNpnDesign() {
  design::DesignRecord r;
  r.polarity = "NPN";
  r.Q1 = "2N5089";
  r.designCase = 3;
  r.swamped = 1;
  r.RES = 100;
  r.R1 = 82000;
  r.R2 = 8200;
  r.RC = 4700;
  r.RE = 1800;
  r.REq = 1200;
  r.REb = 1000;
  r.C1 = 0.0000047f;
  r.C2 = 0.0000022f;
  r.C3 = 0.00022f;
  r.Vcc = 12;
  r.VB = 1.2f;
  r.VE = 0.5f;
  r.VCEQ = 5.123f;
  r.ICQrC = 5.12f;
  r.Vin = 0.1f;
  r.AV = 24;
  r.Vout = 2.4f;
  r.ICQ = 0.00174f;
  r.Zin = 4523.4f;
  r.Zout = 2985.2f;
  return r;
}

// NPN, design case 1: the bias design stands as computed.
inline design::DesignRecord Case1NpnDesign() {
  design::DesignRecord r;
  r.polarity = "NPN";
  r.Q1 = "2N3904";
  r.designCase = 1;
  r.R1 = 47000;
  r.R2 = 10000;
  r.RC = 2200;
  r.RE = 1500;
  r.C1 = 0.0000001f;
  r.C2 = 0.0000000047f;
  r.C3 = 0.01f;
  r.Vcc = 9;
  r.VB = 1.578f;
  r.VE = 0.878f;
  r.VCEQ = 4.5f;
  r.ICQrC = 6.05f;
  r.Vin = 0.05f;
  r.AV = 45.12345f;
  r.Vout = 2.256173f;
  r.ICQ = 0.001f;
  r.Zin = 2500.5f;
  r.Zout = 1100;
  return r;
}

// PNP, design case 2: REq stands for the emitter; voltages held as magnitudes.
inline design::DesignRecord PnpCase2Design() {
  design::DesignRecord r;
  r.polarity = "PNP";
  r.Q1 = "2N5087";
  r.pnp = 1;
  r.designCase = 2;
  r.R1 = 56000;
  r.R2 = 12000;
  r.RC = 3300;
  r.RE = 1000;
  r.REq = 680;
  r.C1 = 0.0000033f;
  r.C2 = 0.00001f;
  r.C3 = 0.00047f;
  r.Vcc = 12;
  r.VB = 2.1f;
  r.VE = 1.4f;
  r.VCEQ = 6;
  r.ICQrC = 5.996f;
  r.Vin = 0.5f;
  r.AV = 3.5f;
  r.Vout = 1.75f;
  r.ICQ = 0.0123f;
  r.Zin = 3512;
  r.Zout = 2495.5f;
  return r;
}

}  // namespace vord::present
