/*
 * Converts between the engine's flat single-precision record and the typed view. ViewOfDesign
 * turns the numeric control codes into enums and picks the emitter parts that belong to the design
 * case; RecordOfView makes the same choice in reverse. The two functions have to change together:
 * a field copied in only one of them is lost on a round trip. Neither recalculates a figure, so
 * the view is only as complete as the record it is taken from.
 */
#include "design/design_view.h"

#include <string>

#include "values/table_choice.h"
#include "values/table_format.h"

namespace vord::design {

namespace {

// A value of 0 means the part is not set: its series keeps the default and the table is not asked
// for a name.
StockedPart Stocked(float value, values::TableId table) {
  StockedPart part;
  part.value = value;
  if (value != 0) part.series = std::string(values::SeriesName(table, value));
  return part;
}

// A figure that began as a float comes back unchanged, so rounding here only alters numbers that
// were computed in greater precision.
float Single(double value) {
  return static_cast<float>(value);
}

}  // namespace

DesignParameters ParametersOf(const DesignRecord& record) {
  DesignParameters parameters;
  // Anything but exactly "PNP" counts as NPN, the same rule ChooseTransistor applies.
  parameters.polarity = record.polarity == "PNP" ? Polarity::kPnp : Polarity::kNpn;
  parameters.Vcc = record.Vcc;
  parameters.fLow = record.fLow;
  parameters.Vin = record.Vin;
  parameters.RL = record.RL;
  parameters.tol = record.tol;
  return parameters;
}

AmplifierView ViewOfDesign(const DesignRecord& record) {
  AmplifierView view;
  // Read from the flag that ChooseTransistor sets, not from the polarity text, so the view reports
  // the transistor that was chosen.
  view.polarity = record.pnp == 1 ? Polarity::kPnp : Polarity::kNpn;
  view.transistor = record.Q1;
  view.Vcc = record.Vcc;
  view.fLow = record.fLow;
  view.Vin = record.Vin;
  view.RL = record.RL;
  view.tol = record.tol;
  if (record.designCase == 3) {
    view.design_case = DesignCase::kSwamped;
  } else if (record.designCase == 2) {
    view.design_case = DesignCase::kCentred;
  } else {
    // Code 1 lands here, and so does any other code, such as that of a record the engine has not
    // run on.
    view.design_case = DesignCase::kAsComputed;
  }
  view.swamped = record.swamped == 1;
  const values::TableId resistors = values::ResistorTableFor(record.tol);
  const values::TableId capacitors = values::TableId::kCapacitors;
  view.R1 = Stocked(record.R1, resistors);
  view.R2 = Stocked(record.R2, resistors);
  view.RC = Stocked(record.RC, resistors);
  // More than one emitter field can hold a value, because the first pass rounds RE before the
  // centring rounds REq. The design case decides which one is shown.
  switch (view.design_case) {
    case DesignCase::kSwamped:
      // The swamped emitter's two parts are rounded from the 1 % table
      // whatever the tolerance.
      view.RE = Stocked(record.REb, values::TableId::kResistors1);
      view.RES = Stocked(record.RES, values::TableId::kResistors1);
      break;
    case DesignCase::kCentred:
      view.RE = Stocked(record.REq, resistors);
      break;
    case DesignCase::kAsComputed:
      view.RE = Stocked(record.RE, resistors);
      break;
  }
  view.C1 = Stocked(record.C1, capacitors);
  view.C2 = Stocked(record.C2, capacitors);
  view.C3 = Stocked(record.C3, capacitors);
  PredictedFigures& p = view.predicted;
  p.IC = record.IC;
  p.beta = record.beta;
  p.VB = record.VB;
  p.VE = record.VE;
  p.VCEQ = record.VCEQ;
  p.ICQ = record.ICQ;
  p.ICQrC = record.ICQrC;
  p.re = record.re;
  p.Rth = record.Rth;
  p.Zbase = record.Zbase;
  p.Zin = record.Zin;
  p.Zout = record.Zout;
  p.ib = record.ib;
  p.ic = record.ic;
  p.Vout = record.Vout;
  p.AV = record.AV;
  p.fc = record.fc;
  p.RCRL = record.RCRL;
  p.RthBeta = record.RthBeta;
  p.R1calc = record.R1calc;
  p.R2calc = record.R2calc;
  p.RCcalc = record.RCcalc;
  p.REcalc = record.REcalc;
  p.REqcalc = record.REqcalc;
  p.REScalc = record.REScalc;
  p.REbcalc = record.REbcalc;
  p.C1calc = record.C1calc;
  p.C2calc = record.C2calc;
  p.C3calc = record.C3calc;
  return view;
}

DesignRecord RecordOfView(const AmplifierView& view) {
  // Fields not assigned below keep the defaults of a new record.
  DesignRecord r;
  r.polarity = view.pnp() ? "PNP" : "NPN";
  r.Vcc = Single(view.Vcc);
  r.fLow = Single(view.fLow);
  r.Vin = Single(view.Vin);
  r.RL = Single(view.RL);
  r.tol = Single(view.tol);
  r.Q1 = view.transistor;
  // The text and the flag are both written from the same source, so readers of either one agree.
  r.pnp = view.pnp() ? 1.0F : 0.0F;
  const PredictedFigures& p = view.predicted;
  r.IC = Single(p.IC);
  r.beta = Single(p.beta);
  r.VE = Single(p.VE);
  r.VB = Single(p.VB);
  r.R1calc = Single(p.R1calc);
  r.R2calc = Single(p.R2calc);
  r.Rth = Single(p.Rth);
  r.REcalc = Single(p.REcalc);
  r.RCcalc = Single(p.RCcalc);
  r.Zout = Single(p.Zout);
  r.VCEQ = Single(p.VCEQ);
  r.ICQ = Single(p.ICQ);
  r.ICQrC = Single(p.ICQrC);
  r.re = Single(p.re);
  r.Zbase = Single(p.Zbase);
  r.Zin = Single(p.Zin);
  r.ib = Single(p.ib);
  r.ic = Single(p.ic);
  r.Vout = Single(p.Vout);
  r.AV = Single(p.AV);
  r.fc = Single(p.fc);
  r.RCRL = Single(p.RCRL);
  r.RthBeta = Single(p.RthBeta);
  r.C1calc = Single(p.C1calc);
  r.C2calc = Single(p.C2calc);
  r.C3calc = Single(p.C3calc);
  r.REqcalc = Single(p.REqcalc);
  r.REScalc = Single(p.REScalc);
  r.REbcalc = Single(p.REbcalc);
  r.R1 = Single(view.R1.value);
  r.R2 = Single(view.R2.value);
  r.RC = Single(view.RC.value);
  // Only the emitter fields of this design case are filled. A centred design therefore comes back
  // with REq but without the RE of its first pass.
  switch (view.design_case) {
    case DesignCase::kSwamped:
      r.REb = Single(view.RE.value);
      r.RES = Single(view.RES.value);
      break;
    case DesignCase::kCentred:
      r.REq = Single(view.RE.value);
      break;
    case DesignCase::kAsComputed:
      r.RE = Single(view.RE.value);
      break;
  }
  r.C1 = Single(view.C1.value);
  r.C2 = Single(view.C2.value);
  r.C3 = Single(view.C3.value);
  // The enumerator's own number becomes the code, so the enum has to keep the values 1, 2 and 3
  // that ViewOfDesign tests for.
  r.designCase = static_cast<float>(static_cast<int>(view.design_case));
  r.swamped = view.swamped ? 1.0F : 0.0F;
  return r;
}

}  // namespace vord::design
