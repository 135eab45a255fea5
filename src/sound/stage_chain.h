// Sound designs of two stages, for what one stage cannot do: an emitter
// follower after the gain stage for a load too low for it, a second gain
// stage for a gain beyond its reach. Each stage is designed by the rules of
// one (sound_request.h's DesignRules, emitter_follower.h for the follower),
// the chain as a whole is proven by simulation, and the rounds that follow
// a shortfall tighten the rules of the stage that fell short.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "simulate/amplifier.h"
#include "simulate/simulator.h"
#include "sound/sound_method.h"
#include "values/standard_value_table.h"

namespace vord::sound {

enum class ChainKind {
  kFollower,    // the gain stage, then an emitter follower into the load
  kSecondGain,  // two common-emitter stages
};

// Below this load a request one stage does not meet is tried with a
// follower: a load of a few hundred ohms or less is what a follower serves.
inline constexpr double kFollowerLoadOhm = 1000;

// A design of one stage into a load below kFollowerLoadOhm gives way to a
// follower after a gain stage that meets the request drawing less than this
// share of its supply current: one stage into a low load burns amperes.
inline constexpr double kBurningShare = 0.5;

// The second stage a request gets after one stage failed it, or nothing:
// a follower when the load is too low (the reason "load"), or below
// kFollowerLoadOhm when the target gain or the confirmation failed; a
// second gain stage when the target gain is beyond one stage's reach (the
// reason "gain").
std::optional<ChainKind> SecondStageFor(const SoundRequest& request, const SoundOutcome& one);

// The two-stage design of `kind` for `request`, simulated with `simulator`
// (nullptr: on its predictions alone). `met`, or the reason with its
// figures; `stages` is empty when no chain could be designed at all, and
// `reason_text` then says why.
SoundOutcome DesignChain(const SoundRequest& request, ChainKind kind, values::TableShelf& shelf,
                         simulate::Simulator* simulator);

// The chain as built from `stages`, first to last, the source's impedance
// `Rs` before the first.
std::vector<simulate::Amplifier> ChainOf(const std::vector<SoundStage>& stages, double Rs);

// The circuits of `stages` as `CheckStages` takes them: each stage's kind,
// part and values.
std::vector<Circuit> CircuitsOf(const std::vector<SoundStage>& stages);

// The shares of the THD limit the gain stage before a follower is designed
// for, tried in this order; the follower gets the rest (their harmonics may
// add). A follower into a low load distorts more than the gain stage at a
// small input: where it cannot be designed with half the limit, it gets
// more of it.
inline constexpr double kFollowerChainFirstShares[] = {0.5, 0.7, 0.85, 0.3, 0.15};
// The first of two gain stages takes the smaller input: it is designed for
// one of these shares of the limit, the second for the rest.
inline constexpr double kGainChainFirstShares[] = {0.4, 0.2};

}  // namespace vord::sound
