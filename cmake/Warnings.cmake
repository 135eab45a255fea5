# Strict warnings and the numeric rules every target follows: no contraction
# of a multiply and an add into one rounding, no fast-math. Warnings become
# errors only for developers: the presets turn on CMAKE_COMPILE_WARNING_AS_ERROR
# (`cmake --preset ... --compile-no-warning-as-error` turns it off again); a
# plain configure leaves warnings as warnings.
add_library(vord_options INTERFACE)
target_compile_options(vord_options INTERFACE
  -Wall -Wextra -Wshadow -Wpedantic -Wnon-virtual-dtor -Wold-style-cast
  -ffp-contract=off)
if(VORD_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
