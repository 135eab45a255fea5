// One translation unit that includes the header VORD_PROBE_HEADER names,
// compiled as part of a given layer: tests/CMakeLists.txt builds it to show
// that a layer reaches the headers of the layers it stands on and no others.
#include VORD_PROBE_HEADER
