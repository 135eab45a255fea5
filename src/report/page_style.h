// The pages' one style sheet and the frame every page shares: the document's
// head with its content policy (nothing may be fetched: pictures come as data:
// addresses, there is no script to run) and its foot.
#pragma once

#include <string>
#include <string_view>

namespace vord::report {

// "<!DOCTYPE html>" up to and including "<body>", titled `title` (plain text).
std::string PageHead(std::string_view title);

// The closing lines, from the footer to "</html>".
std::string PageFoot();

}  // namespace vord::report
