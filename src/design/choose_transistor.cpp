#include <string_view>

#include "design/transistor.h"
#include "design/transistor_table.h"

namespace vord::design {

void ChooseTransistor(DesignRecord& record) {
  if (RestartPending(record)) {
    return;
  }
  // Any polarity but "PNP" takes the NPN rows.
  const std::string_view half = record.polarity == "PNP" ? "PNP" : "NPN";
  // The last row of each polarity takes every supply, a NaN one included.
  const TransistorRow* chosen = nullptr;
  for (const TransistorRow& row : kTransistorTable) {
    if (row.polarity != half) {
      continue;
    }
    chosen = &row;
    if (record.Vcc <= row.max_vcc_volts) {
      break;
    }
  }
  record.Q1 = std::string(chosen->part_name);
  record.IC = chosen->IC;
  record.beta = chosen->beta;
  if (half == "PNP") {
    record.pnp = 1;
  }
}

}  // namespace vord::design
