// The result screen of a finished design as the program shows it: the
// schematic, the values panel and the closing question, drawn by the
// program's own stages on the scripted host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/expected.h"
#include "record/design_record.h"

namespace vord::report {

// The 640 x 480 screen as PNG bytes, the same pixels the window shows while
// it waits for Y or N; or why the picture cannot be encoded.
Expected<std::vector<std::uint8_t>> ResultScreenPng(const design::DesignRecord& record);

}  // namespace vord::report
