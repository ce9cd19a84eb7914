/*
 * Makes the grading feature reachable by name: the shell gets a factory for the principal's set-up
 * route, and the record lists get two preview actions.
 */
#include "features/grading/register_grading.h"

#include "core/api/kavrel_api.h"
#include "features/grading/grading_assessment_screen.h"
#include "features/grading/setup_doc_previews.h"
#include "features/records/record_actions.h"
#include "features/shell/route_table.h"

namespace kavrel::grading {

void registerGradingScreens() {
  registerRoute(u"principal"_s, u"/setup/grading"_s, [](QWidget *) -> QWidget * { return new GradingAssessmentScreen; });
  // The API argument is unused, as the preview draws only the row it receives, which is moved into
  // the coroutine.
  records::provideScreenAction(u"previewNotificationTemplate"_s, [](QWidget *context, KavrelApi &, Json row) {
    return previewNotificationTemplate(context, std::move(row));
  });
  records::provideScreenAction(u"previewCertificateTemplate"_s, [](QWidget *context, KavrelApi &, Json row) {
    return previewCertificateTemplate(context, std::move(row));
  });
}

} // namespace kavrel::grading
