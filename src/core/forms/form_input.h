#pragma once
// Checkbox readings the school-operations forms share beside formText and formFlag.
#include "core/forms/entity_form.h"

namespace kavrel::forms {

// A checkbox that is on unless its value is exactly false (a missing value counts as ticked).
bool tickedUnlessFalse(const FormValues &values, const char *key);

} // namespace kavrel::forms
