#include "simulate/simulator.h"

namespace vord::simulate {

const Vector* FindVector(const StepResult& step, std::string_view name) {
  for (const Vector& vector : step.vectors) {
    if (vector.name == name) {
      return &vector;
    }
  }
  return nullptr;
}

}  // namespace vord::simulate
