# Strict warnings and the numeric rules every target follows: no contraction
# of a multiply and an add into one rounding, no fast-math.
add_library(vord_options INTERFACE)
target_compile_options(vord_options INTERFACE
  -Wall -Wextra -Wshadow -Wpedantic -Wnon-virtual-dtor -Wold-style-cast
  -ffp-contract=off)
if(VORD_WERROR)
  target_compile_options(vord_options INTERFACE -Werror)
endif()
if(VORD_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
