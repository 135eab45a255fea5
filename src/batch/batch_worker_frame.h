// The messages between the batch tool and its worker processes.
//
// A frame is its payload's length (4 bytes, little-endian, at most
// kMaxFramePayloadBytes), then the payload: one kind byte, the number of
// fields (4 bytes), then each field as its length (4 bytes) and its bytes.
// The fields fill the payload exactly. No byte of a field can end a frame or
// a field early, and a frame that breaks these rules is refused whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vord::batch {

inline constexpr std::size_t kFrameLengthBytes = 4;
inline constexpr std::size_t kFieldLengthBytes = 4;
inline constexpr std::size_t kFieldCountBytes = 4;
// A job or a result is a line's worth of text, its JSON and its netlist;
// anything much larger is a fault.
inline constexpr std::size_t kMaxFramePayloadBytes = std::size_t{16} << 20U;

enum class FrameKind : char {
  kJob = 'J',         // parent to worker: a job's fields
  kResult = 'K',      // worker to parent: the result; the worker goes on
  kLastResult = 'R',  // worker to parent: the result; the worker ends after it
  kFailure = 'F',     // worker to parent: the job's work failed; one field, why
};

struct Frame {
  FrameKind kind = FrameKind::kJob;
  std::vector<std::string> fields;
};

// The bytes of `frame`; nothing when its payload would pass the bound.
std::optional<std::string> EncodeFrame(const Frame& frame);

// What the start of a byte stream holds.
struct FrameScan {
  enum class State {
    kShort,   // not all of the first frame yet
    kFrame,   // `frame` is the first frame, `used` bytes long
    kBroken,  // the first frame breaks the rules; `why` says how
  };
  State state = State::kShort;
  Frame frame;
  std::size_t used = 0;
  std::string why;
};

// Reads the first frame of `bytes`. A length past the bound is refused as
// soon as its four bytes are there.
FrameScan ScanFrame(std::string_view bytes);

}  // namespace vord::batch
