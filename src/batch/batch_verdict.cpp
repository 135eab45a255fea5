#include "batch/batch_verdict.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <utility>

namespace vord::batch {
namespace {

// THD beyond this is distortion anyone hears, whatever was asked.
constexpr double kAudibleThdPercent = 10;

std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

bool Measured(const request::Outcome& outcome) {
  return outcome.designed() && outcome.simulator_status.ok() && outcome.measurement.status.ok() &&
         (outcome.simulation_asked || (outcome.sound && outcome.sound->simulated));
}

// The faults a finished classic design shows beyond its verdict's sentence,
// each its own sentence.
std::vector<VerdictText::Line> Faults(const request::Outcome& classic) {
  std::vector<VerdictText::Line> faults;
  if (classic.panel.VCEQ <= 0) {
    faults.push_back({"The panel's VCEQ is " + Figure(classic.panel.VCEQ) +
                          " V: no collector voltage is left, the transistor cannot work as drawn.",
                      "bad"});
  }
  if (Measured(classic) && classic.measurement.response.midband_gain < 1) {
    faults.push_back({"Its simulated gain is " + Figure(classic.measurement.response.midband_gain) +
                          ": the output is smaller than the input.",
                      "bad"});
  }
  return faults;
}

// The classic verdict's sentence, with where the output clips when it
// distorts beyond what anyone hears.
std::string ClassicSentence(const request::Outcome& classic) {
  std::string sentence = request::VerdictSentence(classic);
  if (!Measured(classic)) return sentence;
  const simulate::Waveform& waveform = classic.measurement.waveform;
  if (waveform.thd_percent > kAudibleThdPercent) {
    sentence += " (the output clips at +" + Figure(waveform.out_peak_pos_V) + " / -" +
                Figure(waveform.out_peak_neg_V) + " V)";
  }
  return sentence;
}

std::string AgreementSentence(const request::Outcome& classic) {
  if (!Measured(classic)) return {};
  if (classic.agrees.ok) return "The simulation agrees with the panel's figures.";
  std::string text = "The simulation differs from the panel: ";
  for (std::size_t i = 0; i < classic.agrees.reasons.size(); ++i) {
    if (i > 0) text += "; ";
    text += classic.agrees.reasons[i];
  }
  return text + ".";
}

std::string SoundSentence(const request::Outcome& sound) {
  if (!sound.designed()) return "The sound method designs nothing: " + sound.design.status.error();
  const std::string part = sound.view.transistor;
  if (sound.sound && sound.sound->met && Measured(sound)) {
    return "Sound design: " + part + ", gain " + Figure(sound.measurement.response.midband_gain) +
           ", THD " + Figure(sound.measurement.waveform.thd_percent) + " % at " +
           Figure(sound.view.Vin) + " V: it meets the request.";
  }
  std::string why = sound.sound ? sound.sound->reason_text : std::string();
  if (why.empty()) why = sound.simulation_failure();
  if (why.empty()) why = "its design was not proven by simulation";
  return "No design meets the request by the sound method: " + why;
}

}  // namespace

VerdictText DescribeVerdict(const request::Outcome& classic, const request::Outcome& sound) {
  VerdictText text;
  if (!classic.designed()) {
    text.aside.push_back({request::VerdictSentence(classic), "bad"});
    text.summary = "refused";
    return text;
  }
  // The most telling first: a terminal may have room for two or three rows.
  text.aside.push_back({ClassicSentence(classic), classic.meets.ok ? "good" : "bad"});
  const bool sound_met = sound.designed() && sound.sound && sound.sound->met;
  text.aside.push_back({SoundSentence(sound), sound_met ? "good" : "plain"});
  const std::vector<VerdictText::Line> faults = Faults(classic);
  text.aside.insert(text.aside.end(), faults.begin(), faults.end());
  if (const std::string agreement = AgreementSentence(classic); !agreement.empty()) {
    text.aside.push_back({agreement, "plain"});
  }

  std::string words;
  if (!Measured(classic)) {
    words = "not simulated";
  } else if (classic.meets.ok) {
    words = "meets the request";
  } else if (classic.measurement.waveform.thd_percent > classic.limits.thd_percent) {
    words = "distorts (THD " + Figure(classic.measurement.waveform.thd_percent) + " %)";
  } else {
    words = "does not meet the request";
  }
  if (sound_met) {
    words += "; the sound method's " + sound.view.transistor + " design meets it";
  } else if (sound.designed() || !sound.design.status.ok()) {
    words += "; the sound method cannot meet it";
  }
  text.summary = words;
  return text;
}

std::string VerdictJson(const VerdictText& text) {
  nlohmann::json aside = nlohmann::json::array();
  for (const VerdictText::Line& line : text.aside) {
    aside.push_back({{"text", line.text}, {"tone", line.tone}});
  }
  const nlohmann::json object = {{"aside", std::move(aside)}, {"summary", text.summary}};
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string VerdictError(const std::string& error) {
  return nlohmann::json({{"error", error}})
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string VerdictLine(const request::Answers& answers, const std::string& input,
                        values::TableShelf& shelf,
                        const Expected<simulate::Simulator*>& simulator) {
  Expected<request::Request> classic_request = request::TakeAnswers(
      answers, request::Method::kClassic, request::DefaultThdLimit(request::Method::kClassic));
  if (!classic_request) return VerdictError(classic_request.error());
  classic_request->input = input;
  request::Outcome classic = request::DesignRequest(*classic_request, shelf, nullptr);
  if (classic.designed()) request::SimulateOutcome(classic, simulator, request::Depth::kBrief);

  request::Outcome sound = request::RefusedOutcome(request::Method::kSound, input, "");
  if (classic.designed()) {
    Expected<request::Request> sound_request = request::TakeAnswers(
        answers, request::Method::kSound, request::DefaultThdLimit(request::Method::kSound));
    if (sound_request) {
      sound_request->input = input;
      sound = request::DesignRequest(*sound_request, shelf, simulator ? *simulator : nullptr);
    }
  }
  if (!simulator) {
    VerdictText text;
    text.aside.push_back({"No simulator was found (" + simulator.error() + ").", "plain"});
    text.summary = "no verdict (no simulator was found)";
    return VerdictJson(text);
  }
  return VerdictJson(DescribeVerdict(classic, sound));
}

}  // namespace vord::batch
