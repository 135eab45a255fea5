#include "pc/bell_style.h"

#include <cstdlib>
#include <string_view>

namespace vord::platform {

BellStyle BellStyleFromEnvironment() {
  const char* setting = std::getenv("VORD_BELL");
  return setting != nullptr && std::string_view(setting) == "visual" ? BellStyle::kVisual
                                                                     : BellStyle::kSound;
}

}  // namespace vord::platform
