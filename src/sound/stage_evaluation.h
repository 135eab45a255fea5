// The predictions the sound method judges a stage by: the operating point at
// the nominal values and at the corner of highest current, the swing that
// corner leaves, the gain and the limits each part must keep.
#pragma once

#include <string_view>

#include "sound/bias_point.h"
#include "sound/model_spread.h"
#include "sound/part_ratings.h"
#include "sound/sound_request.h"
#include "sound/transistor_model.h"

namespace vord::sound {

// One transistor of the table as the method uses it.
struct PartContext {
  std::string_view part_name;
  const TransistorModel* model = nullptr;      // typical
  const TransistorModel* min_model = nullptr;  // its gain lowered to the table's
  PartRating rating;
  double table_beta = 0;  // the table's gain, taken as the minimum
};

// What a request needs of every design: the base drive and the degeneration
// that keeps the distortion within the aim.
struct RequestNeeds {
  double peak_drive_volts = 0;  // Vin x sqrt(2)
  double u = 0;                 // peak drive over VT
  double T = 0;                 // degeneration needed: gm x emitter resistance
  double band_top_hz = 0;       // the highest frequency the design must reach
  // The degeneration needed at the part's spread, at 0 C and at 50 C (each
  // against that temperature's VT), for the spread's aim.
  double T_spread_cold = 0;
  double T_spread_hot = 0;
};
RequestNeeds NeedsOf(const SoundRequest& request, const DesignRules& rules);

struct StageFigures {
  bool feasible = false;
  BiasPoint nominal;          // typical model, nominal values
  BiasPoint highest;          // typical model, the corner of highest current
  BiasPoint lowest;           // minimum-gain model, the corner of lowest current
  double beta = 0;            // typical gain at the nominal point
  double beta_min = 0;        // the least gain there: the table's or the minimum-gain model's
  double re = 0;              // ohm, VT / IC at the nominal point
  double gain = 0;            // mid-band voltage gain, nominal
  double effective_gain = 0;  // from the source's EMF to the load: gain x Zin / (Zin + Rs)
  double Zin = 0;             // ohm, typical model
  double Zin_min = 0;         // ohm, minimum-gain model
  double vce_min = 0;         // V, the lowest instantaneous VCE at the highest corner
  double T = 0;               // the degeneration at the nominal point
  double c3_resistance = 0;   // ohm, what the bypass capacitor works against
  double supply_current = 0;  // A, collector and divider at the corner of highest current
  SpreadFigures spread;       // the part's spread, once every other limit holds
};

// Everything the method predicts for `network` with `part`; `feasible` says
// whether every limit of `rules` holds.
StageFigures EvaluateStage(const PartContext& part, const BiasNetwork& network,
                           const SoundRequest& request, const RequestNeeds& needs,
                           const DesignRules& rules);

// The same verdict, cheaper where a limit breaks: the evaluation ends at the
// first limit broken, and an infeasible stage's figures are then incomplete.
// For searches that keep only feasible stages.
StageFigures EvaluateStageOrReject(const PartContext& part, const BiasNetwork& network,
                                   const SoundRequest& request, const RequestNeeds& needs,
                                   const DesignRules& rules);

// Ohm, the collector's output resistance at `at` with current gain `beta`:
// the Early effect's (VAF + VCE) / IC, raised by the feedback of the
// unbypassed emitter resistor `RES` against what the base sees,
// `base_source` beside the junction's own.
double OutputResistance(const TransistorModel& model, const BiasPoint& at, double beta, double RES,
                        double base_source);

// F, what the stage's base shows a stage before it at mid-band: the
// collector junction's capacitance at the stage's reverse bias, multiplied
// by the gain to the collector (Miller), and the emitter junction's with
// its diffusion capacitance, which the unbypassed emitter resistor
// bootstraps by 1 + T.
double InputCapacitance(const TransistorModel& model, const StageFigures& figures);

// The network at the corner of highest current (R1 low, R2 high, the
// emitter low, RC high) and of lowest current (each the other way), for
// resistors of tolerance `t` (a fraction).
BiasNetwork HighestCurrentCorner(const BiasNetwork& network, double t);
BiasNetwork LowestCurrentCorner(const BiasNetwork& network, double t);

// The resistor tolerance as a fraction: 0.01, 0.05 or 0.10 (any other
// tolerance is taken as 1 %).
double ToleranceFraction(float tol);

}  // namespace vord::sound
