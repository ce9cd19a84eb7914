/*
 * Builds the JSON object of a staff record, one key per field, under the service's names.
 */
#include "core/values/staff_json.h"

namespace kavrel {

Json staffRecordJson(const StaffRecord &s) {
  // A missing optional becomes JSON null, so its key is still present in the object.
  const auto opt = [](const std::optional<QString> &v) { return v ? Json(ss(*v)) : Json(); };
  return Json{{"id", ss(s.id)},
              {"employee_no", ss(s.employeeNo)},
              {"first_name", ss(s.firstName)},
              {"last_name", opt(s.lastName)},
              {"email", opt(s.email)},
              {"phone", opt(s.phone)},
              {"designation", ss(s.designation)},
              {"status", ss(s.status)},
              {"user_id", opt(s.userId)},
              {"profile", s.profile}};
}

} // namespace kavrel
