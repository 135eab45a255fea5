/*
 * Computes the small-signal figures from a bias already in the record. ComputeSignalChain divides
 * by Zin and Zbase, so these must be stored first, by ComputeInputImpedance or by the caller, as
 * SwampEmitter does.
 */
#include "design/signal_chain.h"

namespace vord::design {

void ComputeInputImpedance(DesignRecord& record) {
  record.re = static_cast<float>(0.025 / double{record.IC});
  record.Zbase = static_cast<float>(double{record.beta} * double{record.re});
  record.Zin = static_cast<float>(double{record.Rth} / (double{record.Rth} + double{record.Zbase}) *
                                  double{record.Zbase});
}

void ComputeSignalChain(DesignRecord& record, SupplyLimit limit) {
  const auto input_current = static_cast<float>(double{record.Vin} / double{record.Zin});
  const auto base_voltage = static_cast<float>(double{input_current} * double{record.Zin});
  record.ib = static_cast<float>(double{base_voltage} / double{record.Zbase});
  record.ic = static_cast<float>(double{record.beta} * double{record.ib});
  auto output_voltage = static_cast<float>(double{record.ic} * double{record.Zout});
  // AV is taken from the capped output, so the cap lowers the gain too: with Vcc 12 and Vin 0.5 it
  // is at most 24.
  if (limit == SupplyLimit::kCapAtVcc && output_voltage > record.Vcc) {
    output_voltage = record.Vcc;
  }
  record.Vout = output_voltage;
  record.AV = static_cast<float>(double{record.Vout} / double{record.Vin});
}

bool OutputOverrunsLoadLine(const DesignRecord& record) {
  const double output = record.Vout;
  // Equality is no overrun: with both limits at 12, a Vout of 12 still fits.
  return output > 2.0 * double{record.VCEQ} || output > 2.0 * double{record.ICQrC};
}

}  // namespace vord::design
