#include "design/compute_values.h"

#include "design/capacitor_sizing.h"
#include "design/signal_chain.h"
#include "values/rounding.h"

namespace vord::design {

namespace {

// The stiff divider carries this current whatever the transistor.
constexpr double kDividerCurrent = 0.0001;  // A
// One diode drop from base to emitter.
constexpr double kBaseEmitterDrop = 0.7;  // V
// The emitter sits at this fraction of the supply.
constexpr double kEmitterFraction = 0.1;

}  // namespace

void ComputeValues(DesignRecord& record, values::TableShelf& shelf) {
  if (RestartPending(record)) {
    return;
  }
  DesignRecord& r = record;
  r.VE = static_cast<float>(double{r.Vcc} * kEmitterFraction);
  r.VB = static_cast<float>(double{r.VE} + kBaseEmitterDrop);
  r.R2calc = static_cast<float>(double{r.VB} / kDividerCurrent);
  r.R1calc = static_cast<float>((double{r.Vcc} - double{r.VB}) / kDividerCurrent);
  // The reset leaves VCEQ at 0, which selects half the supply; a value set
  // beforehand is kept.
  if (r.VCEQ == 0) {
    r.VCEQ = static_cast<float>(double{r.Vcc} / 2);
  }
  r.Rth = static_cast<float>(double{r.R1calc} / (double{r.R1calc} + double{r.R2calc}) *
                             double{r.R2calc});
  ComputeInputImpedance(r);
  r.REcalc = static_cast<float>(double{r.VE} / double{r.IC});
  r.RCcalc = static_cast<float>((double{r.Vcc} - double{r.VCEQ} - double{r.VE}) / double{r.IC});
  r.Zout = static_cast<float>(double{r.RCcalc} / (double{r.RCcalc} + double{r.RL}) * double{r.RL});
  r.ICQ = r.IC;
  r.ICQrC = static_cast<float>(double{r.ICQ} * double{r.Zout});
  ComputeSignalChain(r, SupplyLimit::kCapAtVcc);
  SizeCapacitors(r);
  r.designCase = OutputOverrunsLoadLine(r) ? 2.0F : 1.0F;
  values::RoundDesignResistors(r, shelf);
}

}  // namespace vord::design
