/*
 * Carries out the submit callbacks of the course, homework, notice and calendar forms and the
 * removal of a calendar row. Form values are checked first, then names picked on the form are
 * resolved to ids through the API, and the request goes out last, so a refused form creates
 * nothing. Problems leave through raise with a sentence for the user; success returns the sentence
 * to show.
 */
#include "core/forms/course_forms.h"

#include "core/academic/json_read.h"
#include "core/api/shapes.h"
#include "core/forms/course_form_rules.h"
#include "core/forms/form_input.h"
#include "core/forms/form_lookups.h"
#include "core/records/options.h"

namespace kavrel::forms {

using academic::textAt;

QCoro::Task<QString> createCourse(KavrelApi &api, FormValues values) {
  const QString title = formText(values, "title");
  if (title.isEmpty()) raise(u"Give the course a title."_s);

  // Stays empty when no section was chosen, and the course is then created without one. A section
  // that was chosen but not found stops the submit instead of being dropped.
  std::optional<QString> sectionId;
  const QString sectionChoice = formText(values, "section");
  if (!sectionChoice.isEmpty()) {
    const auto classes = co_await api.erp.classes();
    const std::optional<QString> classId = idOfNamed(classes, formText(values, "className"));
    for (const Json &s : co_await api.erp.sections()) {
      // The form offers the section with a prefix, so the choice "Section A" matches the record
      // named "A".
      if (u"Section "_s + textAt(s, "name") != sectionChoice) continue;
      if (classId && textAt(s, "class_id") != *classId) continue;
      sectionId = textAt(s, "id");
      break;
    }
    if (!sectionId) raise(u"That class has no such section."_s);
  }
  const auto subjects = co_await api.erp.subjects();
  // A subject that matches no name is not an error: subject_id is left out of the body below.
  const std::optional<QString> subjectId = idOfNamed(subjects, formText(values, "subject"));
  const std::optional<StaffRecord> teacher = co_await api.erp.myStaffRecord();

  // Optional keys are added only when they have a value, so the server gets no empty strings or
  // nulls for them.
  Json body = Json::object();
  body["title"] = ss(title);
  if (const QString d = formText(values, "description"); !d.isEmpty()) body["description"] = ss(d);
  if (subjectId) body["subject_id"] = ss(*subjectId);
  if (sectionId) body["section_id"] = ss(*sectionId);
  if (teacher) body["teacher_id"] = ss(teacher->id);
  co_await api.lms.createCourse(body);
  co_return u"Course created"_s;
}

QCoro::Task<QString> createHomework(KavrelApi &api, FormValues values) {
  // Runs before the first request, so an incomplete form costs no lookup. The section can still
  // fail to resolve afterwards, hence the second check below.
  if (auto problem = homeworkProblem(values)) raise(*problem);
  const std::optional<QString> sectionId =
      co_await resolveSectionId(api, formText(values, "section"), formText(values, "className"));
  if (!sectionId) raise(u"Pick a section."_s);
  const auto subjects = co_await api.erp.subjects();
  const std::optional<QString> subjectId = idOfNamed(subjects, formText(values, "subject"));
  const bool publish = formFlag(values, "publish");
  QString taskType = formText(values, "taskType");
  if (taskType.isEmpty()) taskType = u"homework"_s;
  const QString due = formText(values, "dueDate");
  // An empty due date is passed as no value rather than as an empty string.
  std::optional<QString> dueDate;
  if (!due.isEmpty()) dueDate = due;
  const QString status = publish ? u"published"_s : u"draft"_s;
  co_await api.erp.createHomework(formFlag(values, "allowUpload"), formText(values, "description"), dueDate,
                                  formFlag(values, "notify"), status, *sectionId,
                                  subjectId, taskType, formText(values, "title"));
  co_return publish ? u"Homework set and published"_s : u"Homework saved as a draft"_s;
}

QCoro::Task<QString> postNotice(KavrelApi &api, FormValues values) {
  const NoticeDraft notice = noticeDraft(values);
  if (notice.problem) raise(*notice.problem);
  // noticeDraft fills exactly one of its two members, so the draft is present once the problem has
  // been ruled out. This relies on raise not returning.
  const AnnouncementDraft draft = *notice.draft;
  co_await api.comm.createAnnouncement(draft);
  co_return u"Notice posted"_s;
}

QCoro::Task<QString> createHoliday(KavrelApi &api, FormValues values) {
  const HolidayDraft entry = holidayDraft(values);
  if (entry.problem) raise(*entry.problem);
  // The body is set whenever there is no problem, as with the notice draft.
  const Json body = *entry.body;
  co_await api.client.post(u"/api/erp/holidays"_s, body);
  co_return formText(values, "name") + u" added"_s;
}

QCoro::Task<QString> deleteHoliday(KavrelApi &api, Json row) {
  // The id is encoded because it becomes part of the request path.
  co_await api.client.del(u"/api/erp/holidays/"_s + shapes::enc(textAt(row, "id")));
  co_return u"Removed"_s;
}

} // namespace kavrel::forms
