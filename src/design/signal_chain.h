// The small-signal steps that the bias network, every centring step and the
// swamped emitter share.
#pragma once

#include "record/design_record.h"

namespace vord::design {

// Whether the output at the largest input is capped at the supply.
enum class SupplyLimit { kCapAtVcc, kNone };

// re = 0.025 / IC, Zbase = beta x re, Zin = Rth / (Rth + Zbase) x Zbase.
void ComputeInputImpedance(DesignRecord& record);

// The signal at the largest input, each intermediate stored in single
// precision: the input current Vin / Zin, the base signal voltage (input
// current x Zin), ib, ic, Vout = ic x Zout (capped at Vcc when asked) and
// AV = Vout / Vin.
void ComputeSignalChain(DesignRecord& record, SupplyLimit limit);

// Whether the output overruns the operating point: Vout strictly above
// 2 x VCEQ or strictly above 2 x ICQrC (twice a single is exact, so both
// sides compare exactly).
bool OutputOverrunsLoadLine(const DesignRecord& record);

}  // namespace vord::design
