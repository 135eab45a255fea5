// How the hosts sound the bell, as the user sets it in VORD_BELL.
#pragma once

namespace vord::platform {

enum class BellStyle {
  kSound,   // a sound; a host that has none to give flashes instead
  kVisual,  // a flash of the screen, never a sound
};

// VORD_BELL=visual gives kVisual; anything else, or nothing, kSound.
BellStyle BellStyleFromEnvironment();

}  // namespace vord::platform
