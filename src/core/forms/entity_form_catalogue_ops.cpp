// The school-operations areas gathered for the entity form catalogue.
#include "core/forms/entity_form_areas_ops.h"

namespace kavrel::forms {

std::vector<EntityForm> schoolOperationForms() {
  std::vector<EntityForm> all;
  for (auto area : {examForms, websiteForms, leaveForms, payrollForms, transportForms, courseForms, healthForms}) {
    auto part = area();
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

} // namespace kavrel::forms
