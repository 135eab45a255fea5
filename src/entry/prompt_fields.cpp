/*
 * Finds a prompt's number field by searching kPromptFields and returns a reference into the
 * caller's own record.
 */
#include "entry/prompt_fields.h"

#include <cassert>

namespace vord::entry {

float& FieldOf(Prompt prompt, design::DesignRecord& record) {
  for (const PromptField& entry : kPromptFields) {
    if (entry.prompt == prompt) return record.*(entry.field);
  }
  assert(false && "the polarity prompt fills no number field");
  return record.tol;
}

}  // namespace vord::entry
