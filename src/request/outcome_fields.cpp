/*
 * Turns a request or an outcome into a flat list of strings and back. The list holds no field
 * names: a field's meaning is its position, so a write function and its read function must handle
 * the same fields in the same order, and a change to one needs the same change to the other. The
 * reader moves a cursor along the list and remembers its first failure, which Finish reports at
 * the end. Values that follow from the travelled ones, such as the panel figures, the netlist and
 * the joined chain, are left out and rebuilt after a successful read.
 */
#include "request/outcome_fields.h"

#include <charconv>
#include <cstdint>
#include <system_error>

#include "design/design_view.h"
#include "record/record_fields.h"
#include "sound/stage_chain.h"

namespace vord::request {

namespace {

// Fields written one after another.
class Writer {
 public:
  void Text(std::string text) { fields_.push_back(std::move(text)); }
  void Flag(bool value) { fields_.emplace_back(value ? "1" : "0"); }
  void Whole(std::int64_t value) { fields_.push_back(std::to_string(value)); }
  // Keeps the number's own type, since the shortest text depends on it: the float 0.1 is written
  // as "0.1", but widened to double first it would become "0.10000000149011612".
  template <typename Number>
  void Real(Number value) {
    // The shortest text of a double takes at most 24 characters, so the conversion cannot run out
    // of room and its error code is not looked at.
    char text[64];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    fields_.emplace_back(text, result.ptr);
  }
  // Writes two fields in either case, with an empty error text on success, so that the layout does
  // not depend on the status.
  void Outcome(const Status& status) {
    Flag(status.ok());
    Text(status.ok() ? std::string() : status.error());
  }
  // The count goes before the reasons because nothing in the list marks where they end: a failed
  // verdict with reasons "a" and "b" becomes "0", "2", "a", "b".
  void Verdict(const simulate::Verdict& verdict) {
    Flag(verdict.ok);
    Whole(static_cast<std::int64_t>(verdict.reasons.size()));
    for (const std::string& reason : verdict.reasons) Text(reason);
  }
  // Moves the list out and so leaves the writer spent; call it last.
  Fields Take() { return std::move(fields_); }

 private:
  Fields fields_;
};

// Fields read back in the same order; after the first missing or unreadable
// field every read gives a default and `ok()` is false.
class Reader {
 public:
  explicit Reader(const Fields& fields) : fields_(fields) {}

  // The other reads go through here, so the check for a missing field and the step of the cursor
  // are in one place.
  std::string Text() {
    if (next_ >= fields_.size()) {
      Fail("a field is missing");
      return {};
    }
    return fields_[next_++];
  }
  bool Flag() {
    const std::string text = Text();
    // After an earlier failure the text is empty and lands here too; Fail keeps the first reason
    // and the flag reads as false.
    if (text != "0" && text != "1") Fail("a flag is neither 0 nor 1");
    return text == "1";
  }
  std::int64_t Whole() { return Parse<std::int64_t>(); }
  template <typename Number>
  Number Real() {
    return Parse<Number>();
  }
  // Takes both fields before it looks at the flag, because the writer sends an error text, then
  // empty, for a success as well.
  Status Outcome() {
    const bool ok = Flag();
    std::string error = Text();
    if (ok) return {};
    return Error{std::move(error)};
  }
  simulate::Verdict Verdict() {
    simulate::Verdict verdict;
    verdict.ok = Flag();
    const std::int64_t count = Whole();
    // A message cannot hold more reasons than it has fields, so a larger count is damage. The loop
    // below also ends at the first missing field.
    if (count < 0 || static_cast<std::size_t>(count) > fields_.size()) {
      Fail("a verdict's count of reasons is out of range");
      return verdict;
    }
    for (std::int64_t i = 0; i < count && ok(); ++i) verdict.reasons.push_back(Text());
    return verdict;
  }
  // Success once every field was read, none left over.
  Status Finish() {
    // Leftover fields count as damage even when every read worked: they show that writer and
    // reader disagree about the layout.
    if (ok() && next_ != fields_.size()) Fail("fields are left over");
    if (!ok()) return Error{"a damaged message: " + failure_};
    return {};
  }
  // An empty text stands for "no failure", so a reason handed to Fail must not be empty.
  [[nodiscard]] bool ok() const { return failure_.empty(); }

 private:
  template <typename Number>
  Number Parse() {
    const std::string text = Text();
    Number value{};
    const std::from_chars_result result =
        std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole field. "1.5" read as a whole number stops at the point and is
    // refused by the pointer test; an empty or out-of-range text is refused by the error code.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
      Fail("a number is unreadable");
      return Number{};
    }
    return value;
  }
  // Keeps the first reason, since later failures follow from it, and moves the cursor to the end,
  // so that later reads find no field and nothing behind the damage is taken as data.
  void Fail(const char* why) {
    if (failure_.empty()) failure_ = why;
    next_ = fields_.size();
  }

  // A reference, not a copy: the list must outlive the reader.
  const Fields& fields_;
  std::size_t next_ = 0;
  std::string failure_;
};

// Marks each kind of message, so that a job is never read as a result.
constexpr std::string_view kRequestMark = "request 1";
constexpr std::string_view kOutcomeMark = "outcome 1";

// No count is written; the reader fills as many answers as its own Answers object already holds.
void WriteAnswers(Writer& w, const Answers& answers) {
  for (const std::string& answer : answers) w.Text(answer);
}

void ReadAnswers(Reader& r, Answers& answers) {
  for (std::string& answer : answers) answer = r.Text();
}

// Both directions walk kNumericFields for the numbers, so a new or moved entry there changes the
// writer and the reader together, and with them the layout of the message.
void WriteRecord(Writer& w, const design::DesignRecord& record) {
  w.Text(record.polarity);
  w.Text(record.Q1);
  for (const design::RecordField& field : design::kNumericFields) w.Real(record.*(field.member));
}

void ReadRecord(Reader& r, design::DesignRecord& record) {
  record.polarity = r.Text();
  record.Q1 = r.Text();
  for (const design::RecordField& field : design::kNumericFields) {
    // Parsed straight to single precision, as the members are held, which gives back the value the
    // shortest text was made from.
    record.*(field.member) = r.Real<float>();
  }
}

void WritePart(Writer& w, const design::StockedPart& part) {
  w.Real(part.value);
  w.Text(part.series);
}

void ReadPart(Reader& r, design::StockedPart& part) {
  part.value = r.Real<double>();
  part.series = r.Text();
}

// The predicted figures in one order for both directions.
template <typename Figures, typename Visit>
void EachFigure(Figures& p, Visit visit) {
  // A list of pointers serves both directions: Figures is deduced as const when a view is written
  // and as mutable when one is read. A figure added here is sent and read without further change.
  for (auto* figure :
       {&p.IC,      &p.beta,    &p.VB,      &p.VE,     &p.VCEQ,   &p.ICQ,    &p.ICQrC,  &p.re,
        &p.Rth,     &p.Zbase,   &p.Zin,     &p.Zout,   &p.ib,     &p.ic,     &p.Vout,   &p.AV,
        &p.fc,      &p.RCRL,    &p.RthBeta, &p.R1calc, &p.R2calc, &p.RCcalc, &p.REcalc, &p.REqcalc,
        &p.REScalc, &p.REbcalc, &p.C1calc,  &p.C2calc, &p.C3calc}) {
    visit(*figure);
  }
}

// Five input values, eight parts and the predicted figures go out by position alone. The lists
// here and in ReadView are separate, so keep their order equal by hand.
void WriteView(Writer& w, const design::AmplifierView& v) {
  w.Flag(v.pnp());
  w.Text(v.transistor);
  for (const double value : {v.Vcc, v.fLow, v.Vin, v.RL, v.tol}) w.Real(value);
  w.Whole(static_cast<std::int64_t>(v.design_case));
  w.Flag(v.swamped);
  for (const design::StockedPart* part :
       {&v.R1, &v.R2, &v.RC, &v.RE, &v.RES, &v.C1, &v.C2, &v.C3}) {
    WritePart(w, *part);
  }
  EachFigure(v.predicted, [&](double value) { w.Real(value); });
}

void ReadView(Reader& r, design::AmplifierView& v) {
  v.polarity = r.Flag() ? design::Polarity::kPnp : design::Polarity::kNpn;
  v.transistor = r.Text();
  for (double* value : {&v.Vcc, &v.fLow, &v.Vin, &v.RL, &v.tol}) *value = r.Real<double>();
  const std::int64_t design_case = r.Whole();
  // Compares with the known cases instead of casting the number, so that no value outside the
  // enumeration can arise. An unknown number becomes kAsComputed and is not reported as damage.
  switch (design_case) {
    case static_cast<std::int64_t>(design::DesignCase::kCentred):
      v.design_case = design::DesignCase::kCentred;
      break;
    case static_cast<std::int64_t>(design::DesignCase::kSwamped):
      v.design_case = design::DesignCase::kSwamped;
      break;
    default:
      v.design_case = design::DesignCase::kAsComputed;
      break;
  }
  v.swamped = r.Flag();
  for (design::StockedPart* part : {&v.R1, &v.R2, &v.RC, &v.RE, &v.RES, &v.C1, &v.C2, &v.C3}) {
    ReadPart(r, *part);
  }
  // The visitor takes a reference here, where the writer's takes a copy; by value the number read
  // would be lost.
  EachFigure(v.predicted, [&](double& value) { value = r.Real<double>(); });
}

// The figures of a measurement that the outputs show, in one order.
template <typename M, typename Visit>
void EachMeasured(M& m, Visit visit) {
  // The statuses and the text that explains an unknown VinFor1pctTHD are not numbers and travel
  // beside this list.
  for (auto* figure : {&m.op.VB,
                       &m.op.VE,
                       &m.op.VCEQ,
                       &m.op.ICQ,
                       &m.response.midband_gain,
                       &m.response.Zin_ohm,
                       &m.response.fLow3dB_Hz,
                       &m.response.fHigh3dB_Hz,
                       &m.waveform.frequency_Hz,
                       &m.waveform.amplitude_V,
                       &m.waveform.thd_percent,
                       &m.waveform.out_peak_pos_V,
                       &m.waveform.out_peak_neg_V,
                       &m.waveform.vce_min_V,
                       &m.VinFor1pctTHD,
                       &m.corner_summary.VCEQmin,
                       &m.corner_summary.VCEQmax,
                       &m.corner_summary.ICQmin,
                       &m.corner_summary.ICQmax,
                       &m.corner_summary.vce_min_V}) {
    visit(*figure);
  }
}

// A code that is neither of the two listed gives the classic method, so an unknown code does not
// fail the read.
Method MethodOf(std::int64_t code) {
  for (const Method method : {Method::kSound, Method::kCheck}) {
    if (code == static_cast<std::int64_t>(method)) return method;
  }
  return Method::kClassic;
}

}  // namespace

// Both circuits are written whether or not the request entered them, with the counts
// circuit_fields and second_fields ahead of them, so only the extra fields at the front vary in
// number.
void WriteAsked(Writer& w, const Asked& asked) {
  w.Whole(static_cast<std::int64_t>(asked.fields.size()));
  for (const ExtraField& field : asked.fields) {
    w.Whole(static_cast<std::int64_t>(field.column));
    w.Text(field.name);
    w.Text(field.value);
  }
  w.Real(asked.gain);
  w.Real(asked.rs);
  w.Real(asked.zin);
  w.Real(asked.fhigh);
  w.Real(asked.ilimit);
  w.Text(asked.part);
  const sound::Circuit& c = asked.circuit;
  w.Whole(asked.circuit_fields);
  w.Text(c.part);
  for (const double value : {c.R1, c.R2, c.RC, c.RE, c.RES, c.C1, c.C2, c.C3}) w.Real(value);
  const sound::Circuit& second = asked.second;
  w.Whole(asked.second_fields);
  // The kind is sent for the second circuit alone, as a flag: "1" is an emitter follower, "0" a
  // common emitter.
  w.Flag(second.kind == simulate::StageKind::kEmitterFollower);
  w.Text(second.part);
  for (const double value :
       {second.R1, second.R2, second.RC, second.RE, second.RES, second.C1, second.C2, second.C3}) {
    w.Real(value);
  }
}

void ReadAsked(Reader& r, Asked& asked) {
  const std::int64_t count = r.Whole();
  // The test of the reader ends the loop at the first failed read, whatever the count says.
  for (std::int64_t i = 0; i < count && i <= std::int64_t{kMostFields} && r.ok(); ++i) {
    ExtraField field;
    field.column = static_cast<std::size_t>(r.Whole());
    field.name = r.Text();
    field.value = r.Text();
    asked.fields.push_back(std::move(field));
  }
  asked.gain = r.Real<double>();
  asked.rs = r.Real<double>();
  asked.zin = r.Real<double>();
  asked.fhigh = r.Real<double>();
  asked.ilimit = r.Real<double>();
  asked.part = r.Text();
  sound::Circuit& c = asked.circuit;
  asked.circuit_fields = static_cast<int>(r.Whole());
  c.part = r.Text();
  for (double* value : {&c.R1, &c.R2, &c.RC, &c.RE, &c.RES, &c.C1, &c.C2, &c.C3}) {
    *value = r.Real<double>();
  }
  sound::Circuit& second = asked.second;
  asked.second_fields = static_cast<int>(r.Whole());
  second.kind =
      r.Flag() ? simulate::StageKind::kEmitterFollower : simulate::StageKind::kCommonEmitter;
  second.part = r.Text();
  for (double* value : {&second.R1, &second.R2, &second.RC, &second.RE, &second.RES, &second.C1,
                        &second.C2, &second.C3}) {
    *value = r.Real<double>();
  }
}

// Declared ahead because the stage functions below call them. They must stay outside the unnamed
// namespace, where their definitions are; inside it these lines would declare two other functions.
void WriteSpread(Writer& w, const simulate::SpreadCheck& check);
void ReadSpread(Reader& r, simulate::SpreadCheck& check);

namespace {

// A stage's simulated figures that the outputs show, in one order.
template <typename S, typename Visit>
void EachStageMeasured(S& s, Visit visit) {
  for (auto* figure :
       {&s.op.VB, &s.op.VE, &s.op.VCEQ, &s.op.ICQ, &s.corner_summary.VCEQmin,
        &s.corner_summary.VCEQmax, &s.corner_summary.ICQmin, &s.corner_summary.ICQmax,
        &s.corner_summary.vce_min_V, &s.vce_min_nominal_V, &s.thd_percent}) {
    visit(*figure);
  }
}

// The stages of a design of more than one, and their simulated figures.
void WriteStages(Writer& w, const Outcome& outcome) {
  w.Whole(static_cast<std::int64_t>(outcome.stages.size()));
  for (const sound::SoundStage& stage : outcome.stages) {
    w.Flag(stage.kind == simulate::StageKind::kEmitterFollower);
    WriteView(w, stage.view);
    WriteSpread(w, stage.spread);
  }
  const auto& measured = outcome.chain_measurement.stages;
  w.Whole(static_cast<std::int64_t>(measured.size()));
  for (const simulate::StageMeasurement& s : measured) {
    EachStageMeasured(s, [&](double value) { w.Real(value); });
  }
  w.Real(outcome.chain_measurement.supply_current_A);
}

void ReadStages(Reader& r, Outcome& outcome) {
  // Bounds what a damaged count can add. The writer has no such bound, so a design of more stages
  // needs this constant and its namesake in ReadSpread raised.
  constexpr std::int64_t kMostStages = 8;
  const std::int64_t count = r.Whole();
  for (std::int64_t i = 0; i < count && i < kMostStages && r.ok(); ++i) {
    sound::SoundStage stage;
    stage.kind =
        r.Flag() ? simulate::StageKind::kEmitterFollower : simulate::StageKind::kCommonEmitter;
    ReadView(r, stage.view);
    ReadSpread(r, stage.spread);
    outcome.stages.push_back(std::move(stage));
  }
  const std::int64_t measured = r.Whole();
  for (std::int64_t i = 0; i < measured && i < kMostStages && r.ok(); ++i) {
    simulate::StageMeasurement s;
    EachStageMeasured(s, [&](double& value) { value = r.Real<double>(); });
    outcome.chain_measurement.stages.push_back(std::move(s));
  }
  outcome.chain_measurement.supply_current_A = r.Real<double>();
}

}  // namespace

// The request's parameters are not sent, since the reader derives them from the entered record.
Fields RequestToFields(const Request& request) {
  Writer w;
  w.Text(std::string(kRequestMark));
  w.Whole(static_cast<std::int64_t>(request.method));
  w.Real(request.thd_limit_percent);
  w.Text(request.input);
  WriteAnswers(w, request.answers);
  WriteRecord(w, request.entered);
  WriteAsked(w, request.asked);
  return w.Take();
}

Expected<Request> RequestFromFields(const Fields& fields) {
  Reader r(fields);
  Request request;
  // Tested before anything else is read. An empty list gives an empty text here and is refused in
  // the same way.
  if (r.Text() != kRequestMark) return Error{"a damaged message: not a request"};
  request.method = MethodOf(r.Whole());
  request.thd_limit_percent = r.Real<double>();
  request.input = r.Text();
  ReadAnswers(r, request.answers);
  ReadRecord(r, request.entered);
  ReadAsked(r, request.asked);
  // Must come before the parameters are derived: after a failure the record holds zeros in place
  // of the unread numbers.
  if (const Status read = r.Finish(); !read) return Error{read.error()};
  request.parameters = design::ParametersOf(request.entered);
  return request;
}

// The part's spread as the sound method checked it.
void WriteSpread(Writer& w, const simulate::SpreadCheck& check) {
  w.Flag(check.checked);
  // An unchecked spread is the single field "0"; ReadSpread returns at the same point.
  if (!check.checked) return;
  w.Outcome(check.measurement.status);
  w.Whole(static_cast<std::int64_t>(check.measurement.results.size()));
  for (const simulate::SpreadResult& result : check.measurement.results) {
    w.Text(result.label);
    for (const double value :
         {result.VCEQ, result.ICQ, result.gain, result.gain_low, result.gain_top, result.Zin_ohm,
          result.thd_percent, result.vce_min_V}) {
      w.Real(value);
    }
    w.Flag(result.nominal);
    w.Whole(static_cast<std::int64_t>(result.stages.size()));
    for (const simulate::StageSpreadResult& stage : result.stages) {
      for (const double value : {stage.VCEQ, stage.ICQ, stage.vce_min_V}) w.Real(value);
    }
    w.Whole(static_cast<std::int64_t>(result.vce_stage));
  }
  w.Verdict(check.verdict);
  // These are indexes into the results above. They go last because the reader needs the number of
  // results to check them.
  for (const std::size_t index : {check.lowest_vce, check.highest_thd, check.lowest_gain,
                                  check.highest_gain, check.lowest_zin}) {
    w.Whole(static_cast<std::int64_t>(index));
  }
}

void ReadSpread(Reader& r, simulate::SpreadCheck& check) {
  check.checked = r.Flag();
  if (!check.checked) return;
  check.measurement.status = r.Outcome();
  const std::int64_t count = r.Whole();
  for (std::int64_t i = 0; i < count && i < 64; ++i) {
    simulate::SpreadResult result;
    result.label = r.Text();
    for (double* value :
         {&result.VCEQ, &result.ICQ, &result.gain, &result.gain_low, &result.gain_top,
          &result.Zin_ohm, &result.thd_percent, &result.vce_min_V}) {
      *value = r.Real<double>();
    }
    result.nominal = r.Flag();
    constexpr std::int64_t kMostStages = 8;
    const std::int64_t stages = r.Whole();
    for (std::int64_t j = 0; j < stages && j < kMostStages && r.ok(); ++j) {
      simulate::StageSpreadResult stage;
      for (double* value : {&stage.VCEQ, &stage.ICQ, &stage.vce_min_V}) *value = r.Real<double>();
      result.stages.push_back(stage);
    }
    const std::int64_t vce_stage = r.Whole();
    // An index past the stages just read becomes 0: with two stages, 1 is kept and 2 gives 0. It
    // is 0 as well when there are no stages, so test for an empty list before using it.
    result.vce_stage = vce_stage >= 0 && static_cast<std::size_t>(vce_stage) < result.stages.size()
                           ? static_cast<std::size_t>(vce_stage)
                           : 0;
    check.measurement.results.push_back(std::move(result));
  }
  check.verdict = r.Verdict();
  const std::size_t size = check.measurement.results.size();
  for (std::size_t* index : {&check.lowest_vce, &check.highest_thd, &check.lowest_gain,
                             &check.highest_gain, &check.lowest_zin}) {
    // An index outside the results becomes 0: with three results, both 3 and -1 give 0. The JSON
    // output uses these indexes without a range check of its own, once it has seen that the list
    // is not empty.
    const std::int64_t read = r.Whole();
    *index =
        read >= 0 && static_cast<std::size_t>(read) < size ? static_cast<std::size_t>(read) : 0;
  }
}

Fields OutcomeToFields(const Outcome& outcome) {
  Writer w;
  w.Text(std::string(kOutcomeMark));
  w.Whole(static_cast<std::int64_t>(outcome.method));
  w.Text(outcome.input);
  WriteAnswers(w, outcome.answers);
  WriteAsked(w, outcome.asked);
  w.Outcome(outcome.design.status);
  w.Flag(outcome.design.table_failure);
  w.Whole(outcome.design.centring_steps);
  w.Real(outcome.limits.thd_percent);
  w.Real(outcome.limits.vce_min_V);
  // The reader knows from the status sent above whether a design follows, so a refusal needs no
  // placeholder fields here.
  if (outcome.designed()) {
    // The classic design travels as its record, the view made from it again;
    // the sound design as its view, the record made from that.
    if (outcome.sound) {
      WriteView(w, outcome.view);
    } else {
      WriteRecord(w, outcome.design.record);
    }
  }
  w.Flag(outcome.sound.has_value());
  if (outcome.sound) {
    const SoundSummary& s = *outcome.sound;
    w.Flag(s.met);
    w.Flag(s.simulated);
    w.Text(s.reason_key);
    w.Text(s.reason_text);
    w.Whole(s.simulations);
    WriteSpread(w, s.spread);
  }
  w.Flag(outcome.simulation_asked);
  w.Outcome(outcome.simulator_status);
  w.Outcome(outcome.measurement.status);
  // These figures are written even when nothing was simulated, which keeps the layout the same;
  // the statuses before them tell whether they mean anything.
  EachMeasured(outcome.measurement, [&](double value) { w.Real(value); });
  w.Text(outcome.measurement.VinFor1pctTHD_unknown);
  w.Verdict(outcome.agrees);
  w.Verdict(outcome.meets);
  WriteStages(w, outcome);
  return w.Take();
}

Expected<Outcome> OutcomeFromFields(const Fields& fields) {
  Reader r(fields);
  Outcome outcome;
  if (r.Text() != kOutcomeMark) return Error{"a damaged message: not an outcome"};
  outcome.method = MethodOf(r.Whole());
  outcome.input = r.Text();
  ReadAnswers(r, outcome.answers);
  ReadAsked(r, outcome.asked);
  outcome.design.status = r.Outcome();
  outcome.design.table_failure = r.Flag();
  outcome.design.centring_steps = static_cast<int>(r.Whole());
  const double thd_limit = r.Real<double>();
  // The limits are built from what was asked, so that has to be read first. The least VCE is then
  // replaced by the one that travelled.
  outcome.limits = LimitsOf(outcome.asked, thd_limit);
  outcome.limits.vce_min_V = r.Real<double>();
  const bool designed = outcome.design.status.ok();
  // The flag for the sound summary comes later in the list, so the method decides here which form
  // of the design to read. A designed outcome of another method than the classic must therefore
  // carry a summary when it is written.
  const bool sound_view = designed && outcome.method != Method::kClassic;
  if (designed) {
    if (sound_view) {
      ReadView(r, outcome.view);
      outcome.design.record = design::RecordOfView(outcome.view);
    } else {
      ReadRecord(r, outcome.design.record);
      outcome.view = design::ViewOfDesign(outcome.design.record);
    }
  }
  if (r.Flag()) {
    SoundSummary s;
    s.met = r.Flag();
    s.simulated = r.Flag();
    s.reason_key = r.Text();
    s.reason_text = r.Text();
    s.simulations = static_cast<int>(r.Whole());
    ReadSpread(r, s.spread);
    // The series names are not sent but taken from the view, which is complete by now; a refusal
    // has none.
    if (designed) s.series = PartSeries(outcome.view);
    outcome.sound = std::move(s);
  }
  outcome.simulation_asked = r.Flag();
  outcome.simulator_status = r.Outcome();
  outcome.measurement.status = r.Outcome();
  EachMeasured(outcome.measurement, [&](double& value) { value = r.Real<double>(); });
  outcome.measurement.VinFor1pctTHD_unknown = r.Text();
  outcome.agrees = r.Verdict();
  outcome.meets = r.Verdict();
  ReadStages(r, outcome);
  // Nothing is rebuilt from a damaged message: the calls below work on figures that were all read.
  if (const Status read = r.Finish(); !read) return Error{read.error()};
  if (outcome.stages.size() > 1) {
    outcome.chain = sound::ChainOf(outcome.stages, outcome.asked.rs);
    // The whole chain's measurement is the outcome's own, sent once and copied here.
    outcome.chain_measurement.whole = outcome.measurement;
  }
  if (designed) {
    outcome.amplifier = AmplifierOf(outcome);
    outcome.panel = simulate::PanelFiguresFromView(outcome.view);
    // Built last because it is given the whole outcome, and only when a simulation was asked for.
    if (outcome.simulation_asked) outcome.netlist = OutcomeNetlist(outcome);
  }
  return outcome;
}

}  // namespace vord::request
