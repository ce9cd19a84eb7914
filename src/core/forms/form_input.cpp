/*
 * Reads a checkbox as ticked even for null, the text "false" or non-object values.
 */
#include "core/forms/form_input.h"

namespace kavrel::forms {

bool tickedUnlessFalse(const FormValues &values, const char *key) {
  if (!values.is_object()) return true;
  auto it = values.find(key);
  return it == values.end() || *it != Json(false);
}

} // namespace kavrel::forms
