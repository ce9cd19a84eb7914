/*
 * Registers the admission form for the principal under two addresses; each call of the factory
 * builds a new form.
 */
#include "features/admissions/register_admissions.h"

#include "features/admissions/admission_form_screen.h"
#include "features/shell/route_table.h"

namespace kavrel::admissions {

void registerAdmissionScreens() {
  for (const QString &href : {u"/admissions/start"_s, u"/students/add"_s})
    registerRoute(u"principal"_s, href, [](QWidget *) -> QWidget * { return new AdmissionFormScreen; });
}

} // namespace kavrel::admissions
