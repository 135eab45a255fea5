#include "batch/batch_worker_frame.h"

namespace vord::batch {

namespace {

constexpr std::size_t kKindBytes = 1;

void PutNumber(std::string& bytes, std::uint32_t number) {
  for (std::size_t i = 0; i < 4; ++i) {
    bytes += static_cast<char>(number & 0xFFU);
    number >>= 8U;
  }
}

std::uint32_t GetNumber(std::string_view bytes, std::size_t at) {
  std::uint32_t number = 0;
  for (std::size_t i = 4; i-- > 0;) {
    number = (number << 8U) | static_cast<unsigned char>(bytes[at + i]);
  }
  return number;
}

bool KnownKind(char kind) {
  switch (static_cast<FrameKind>(kind)) {
    case FrameKind::kJob:
    case FrameKind::kResult:
    case FrameKind::kLastResult:
    case FrameKind::kFailure:
      return true;
  }
  return false;
}

FrameScan Broken(std::string why) {
  FrameScan scan;
  scan.state = FrameScan::State::kBroken;
  scan.why = std::move(why);
  return scan;
}

}  // namespace

std::optional<std::string> EncodeFrame(const Frame& frame) {
  std::size_t payload = kKindBytes + kFieldCountBytes;
  for (const std::string& field : frame.fields) {
    payload += kFieldLengthBytes + field.size();
    if (payload > kMaxFramePayloadBytes) return std::nullopt;
  }
  std::string bytes;
  bytes.reserve(kFrameLengthBytes + payload);
  PutNumber(bytes, static_cast<std::uint32_t>(payload));
  bytes += static_cast<char>(frame.kind);
  PutNumber(bytes, static_cast<std::uint32_t>(frame.fields.size()));
  for (const std::string& field : frame.fields) {
    PutNumber(bytes, static_cast<std::uint32_t>(field.size()));
    bytes += field;
  }
  return bytes;
}

FrameScan ScanFrame(std::string_view bytes) {
  if (bytes.size() < kFrameLengthBytes) return {};
  const std::size_t payload = GetNumber(bytes, 0);
  if (payload > kMaxFramePayloadBytes) {
    return Broken("a message of " + std::to_string(payload) + " bytes, past the bound of " +
                  std::to_string(kMaxFramePayloadBytes));
  }
  if (payload < kKindBytes + kFieldCountBytes) {
    return Broken("a message too short to hold its own field count");
  }
  if (bytes.size() - kFrameLengthBytes < payload) return {};
  const std::string_view body = bytes.substr(kFrameLengthBytes, payload);
  if (!KnownKind(body[0])) return Broken("a message of an unknown kind");
  FrameScan scan;
  scan.frame.kind = static_cast<FrameKind>(body[0]);
  const std::size_t count = GetNumber(body, kKindBytes);
  std::size_t at = kKindBytes + kFieldCountBytes;
  // Every field takes at least its length's bytes, which bounds the count.
  if (count > (body.size() - at) / kFieldLengthBytes) {
    return Broken("a message with more fields than it has room for");
  }
  scan.frame.fields.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (body.size() - at < kFieldLengthBytes) return Broken("a message cut inside a field");
    const std::size_t length = GetNumber(body, at);
    at += kFieldLengthBytes;
    if (body.size() - at < length) return Broken("a field longer than its message");
    scan.frame.fields.emplace_back(body.substr(at, length));
    at += length;
  }
  if (at != body.size()) return Broken("a message with bytes after its last field");
  scan.state = FrameScan::State::kFrame;
  scan.used = kFrameLengthBytes + payload;
  return scan;
}

}  // namespace vord::batch
