#include "batch/batch_simulation.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "simulate/amplifier.h"
#include "simulate/measurement.h"
#include "simulate/netlist.h"
#include "simulate/verdict.h"

namespace vord::batch {

namespace {

// As the rest of the batch JSON: keys in order, numbers as singles.
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool,
                                  std::int64_t, std::uint64_t, float>;

float Single(double value) {
  return static_cast<float>(value);
}

Json VerdictJson(const simulate::Verdict& verdict) {
  Json json;
  json["ok"] = verdict.ok;
  json["reasons"] = Json::array();
  for (const std::string& reason : verdict.reasons) {
    json["reasons"].push_back(reason);
  }
  return json;
}

std::string Dump(const Json& json) {
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::string SimulationErrorJson(const std::string& error) {
  Json json;
  json["error"] = error;
  return Dump(json);
}

std::string SimulationJson(const design::DesignRecord& record,
                           const Expected<simulate::Simulator*>& simulator,
                           const SimulationSettings& settings) {
  if (!simulator) {
    std::string what = "no simulator: ";
    what += simulator.error();
    return SimulationErrorJson(what);
  }
  const simulate::Amplifier amplifier = simulate::AmplifierFromDesign(record);
  const simulate::Measurement m = simulate::MeasureAmplifier(**simulator, amplifier);
  if (!m.status) {
    return SimulationErrorJson(m.status.error());
  }
  const simulate::Verdict agrees =
      simulate::AgreesWithPanel(m, simulate::PanelFiguresFromDesign(record), amplifier);
  const simulate::Verdict meets =
      simulate::MeetsRequest(m, amplifier, {.thd_percent = settings.thd_limit_percent});
  Json json;
  json["VB"] = Single(m.op.VB);
  json["VE"] = Single(m.op.VE);
  json["VCEQ"] = Single(m.op.VCEQ);
  json["ICQ"] = Single(m.op.ICQ);
  json["gain"] = Single(m.response.midband_gain);
  json["Zin"] = Single(m.response.Zin_ohm);
  json["fLow3dB"] = Single(m.response.fLow3dB_Hz);
  json["fHigh3dB"] = Single(m.response.fHigh3dB_Hz);
  json["THDpercent"] = Single(m.waveform.thd_percent);
  json["outPeakPos"] = Single(m.waveform.out_peak_pos_V);
  json["outPeakNeg"] = Single(m.waveform.out_peak_neg_V);
  if (m.VinFor1pctTHD_unknown.empty()) {
    json["VinFor1pctTHD"] = Single(m.VinFor1pctTHD);
  } else {
    json["VinFor1pctTHD"] = nullptr;
    json["VinFor1pctTHDUnknown"] = m.VinFor1pctTHD_unknown;
  }
  Json corners;
  corners["VCEQmin"] = Single(m.corner_summary.VCEQmin);
  corners["VCEQmax"] = Single(m.corner_summary.VCEQmax);
  corners["ICQmin"] = Single(m.corner_summary.ICQmin);
  corners["ICQmax"] = Single(m.corner_summary.ICQmax);
  json["corners"] = std::move(corners);
  json["agreesWithPanel"] = VerdictJson(agrees);
  json["meetsRequest"] = VerdictJson(meets);
  return Dump(json);
}

std::string DesignNetlist(const design::DesignRecord& record) {
  return simulate::AmplifierNetlist(simulate::AmplifierFromDesign(record));
}

}  // namespace vord::batch
