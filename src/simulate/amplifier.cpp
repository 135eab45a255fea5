#include "simulate/amplifier.h"

namespace vord::simulate {

Amplifier AmplifierFromDesign(const design::DesignRecord& record) {
  Amplifier amplifier;
  amplifier.pnp = record.pnp == 1;
  amplifier.part = record.Q1;
  amplifier.Vcc = record.Vcc;
  amplifier.R1 = record.R1;
  amplifier.R2 = record.R2;
  amplifier.RC = record.RC;
  if (record.designCase == 3) {
    amplifier.RE = record.REb;
    amplifier.RES = record.RES;
  } else if (record.designCase == 2) {
    amplifier.RE = record.REq;
  } else {
    amplifier.RE = record.RE;
  }
  amplifier.C1 = record.C1;
  amplifier.C2 = record.C2;
  amplifier.C3 = record.C3;
  amplifier.RL = record.RL;
  amplifier.Vin = record.Vin;
  amplifier.fLow = record.fLow;
  amplifier.tol = record.tol;
  return amplifier;
}

PanelFigures PanelFiguresFromDesign(const design::DesignRecord& record) {
  PanelFigures panel;
  panel.VB = record.VB;
  panel.VE = record.VE;
  panel.VCEQ = record.VCEQ;
  panel.ICQ = record.ICQ;
  panel.AV = record.AV;
  panel.Zin = record.Zin;
  panel.Vout = record.Vout;
  return panel;
}

}  // namespace vord::simulate
