/*
 * Moves the operating point by one small current step and judges the result. CalculateQPoint wraps
 * AdvanceQPoint with the restart test and the rounding of the emitter resistor.
 */
#include "design/capacitor_sizing.h"
#include "design/q_point.h"
#include "design/signal_chain.h"
#include "values/rounding.h"

namespace vord::design {

void AdvanceQPoint(DesignRecord& record) {
  DesignRecord& r = record;
  r.IC = static_cast<float>(double{r.IC} + kCentringStepAmperes);
  r.REqcalc = static_cast<float>(double{r.VE} / double{r.IC});
  // VE and RCcalc stay fixed, so VCEQ falls as IC rises: with RCcalc at 4000, one step takes off 4
  // millivolts.
  r.VCEQ = static_cast<float>((double{r.Vcc} - double{r.VE}) - double{r.IC} * double{r.RCcalc});
  r.ICQ = r.IC;
  r.ICQrC = static_cast<float>(double{r.ICQ} * double{r.Zout});
  ComputeInputImpedance(r);
  ComputeSignalChain(r, SupplyLimit::kCapAtVcc);
  SizeCapacitors(r);
  if (OutputOverrunsLoadLine(r)) {
    r.designCase = 3;
    r.swamped = 1;
  } else {
    r.designCase = 2;
    r.swamped = 0;
  }
}

void CalculateQPoint(DesignRecord& record, values::TableShelf& shelf) {
  if (RestartPending(record)) {
    return;
  }
  AdvanceQPoint(record);
  values::RoundQPointEmitter(record, shelf);
}

}  // namespace vord::design
