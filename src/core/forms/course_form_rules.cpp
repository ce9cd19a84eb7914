/*
 * Turns the entered values of the homework, notice and calendar forms into a ready draft or the
 * sentence for the first problem found. Each check returns at once, so the order of the checks
 * decides which sentence the user sees. Nothing is sent from here; the submit callbacks do that
 * with the result.
 */
#include "core/forms/course_form_rules.h"

#include "core/forms/form_input.h"

namespace kavrel::forms {

std::optional<QString> homeworkProblem(const Json &values) {
  if (formText(values, "title").isEmpty()) return u"Give the homework a title."_s;
  const QString section = formText(values, "section");
  if (section.isEmpty()) return u"Pick a section."_s;
  // A section text containing " · " passes without a class name; a plain one such as "A" needs
  // className as well.
  if (formText(values, "className").isEmpty() && !section.contains(u" · "_s)) return u"Pick the class."_s;
  return std::nullopt;
}

NoticeDraft noticeDraft(const Json &values) {
  const QString notice = formText(values, "notice");
  if (notice.size() < 2) return {std::nullopt, u"Write the notice."_s};
  const QString displayTo = formText(values, "displayTo");
  if (displayTo.isEmpty()) return {std::nullopt, u"Choose who it is displayed to."_s};
  const QString start = formText(values, "startDate");
  const QString end = formText(values, "endDate");
  // Dates are compared as text, which follows the calendar only for zero-padded yyyy-MM-dd:
  // "2025-04-09" sorts before "2025-04-10". Equal dates pass, and either may be empty.
  if (!start.isEmpty() && !end.isEmpty() && end < start)
    return {std::nullopt, u"The end date is before the start date."_s};

  AnnouncementDraft d;
  d.title = notice.left(200);
  d.body = notice;
  if (displayTo == u"Students"_s || displayTo == u"Employees"_s || displayTo == u"Parents"_s) {
    d.audienceType = u"role"_s;
    d.audienceValue = displayTo == u"Students"_s ? u"student"_s : displayTo == u"Employees"_s ? u"staff"_s : u"parent"_s;
  } else {
    d.audienceType = u"school"_s;
  }
  d.isPinned = false;
  // Entered dates count only in this branch; the other leaves startsOn unset whatever was typed.
  if (tickedUnlessFalse(values, "enabled")) {
    if (!start.isEmpty()) d.startsOn = start;
    if (!end.isEmpty()) d.endsOn = end;
  } else {
    // A switched-off notice is posted already over.
    d.endsOn = u"2000-01-01"_s;
  }
  return {d, std::nullopt};
}

HolidayDraft holidayDraft(const Json &values) {
  const QString name = formText(values, "name");
  if (name.isEmpty()) return {std::nullopt, u"Enter a name."_s};
  const QString start = formText(values, "date");
  if (start.isEmpty()) return {std::nullopt, u"Pick the start date."_s};
  QString end = formText(values, "end_date");
  // An empty end makes a one-day entry, so the comparison below has two dates.
  if (end.isEmpty()) end = start;
  if (end < start) return {std::nullopt, u"The end date cannot be before the start date."_s};
  Json body{{"name", ss(name)}, {"date", ss(start)}, {"end_date", ss(end)}, {"type", ss(formText(values, "type"))}};
  return {body, std::nullopt};
}

} // namespace kavrel::forms
