#pragma once
// Each area of the entity form table builds its own entries; the catalogue puts them in table
// order. A new area declares its builder here and adds it to the catalogue's list.
#include "core/forms/entity_form.h"

#include <vector>

namespace kavrel::forms {

std::vector<EntityForm> staffForms();   // "/staff/add", "/staff/edit"
std::vector<EntityForm> studentForms(); // "/admissions/start", "/students/edit", enquiry forms

} // namespace kavrel::forms
