#include "simulate/amplifier.h"

namespace vord::simulate {

Amplifier AmplifierFromView(const design::AmplifierView& view) {
  Amplifier amplifier;
  amplifier.pnp = view.pnp();
  amplifier.part = view.transistor;
  amplifier.Vcc = view.Vcc;
  amplifier.R1 = view.R1.value;
  amplifier.R2 = view.R2.value;
  amplifier.RC = view.RC.value;
  amplifier.RE = view.RE.value;
  amplifier.RES = view.RES.value;  // 0 unless swamped
  amplifier.C1 = view.C1.value;
  amplifier.C2 = view.C2.value;
  amplifier.C3 = view.C3.value;
  amplifier.RL = view.RL;
  amplifier.Vin = view.Vin;
  amplifier.fLow = view.fLow;
  amplifier.tol = view.tol;
  return amplifier;
}

PanelFigures PanelFiguresFromView(const design::AmplifierView& view) {
  const design::PredictedFigures& p = view.predicted;
  PanelFigures panel;
  panel.VB = p.VB;
  panel.VE = p.VE;
  panel.VCEQ = p.VCEQ;
  panel.ICQ = p.ICQ;
  panel.AV = p.AV;
  panel.Zin = p.Zin;
  panel.Vout = p.Vout;
  return panel;
}

}  // namespace vord::simulate
