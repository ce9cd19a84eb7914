// The four exam entries of the entity form table.
#include "core/forms/exam_form_rules.h"
#include "core/forms/exam_forms.h"

namespace kavrel::forms {

namespace {

// The key is fixed because classYearExamBody and both edit prefills use name; callers vary the
// wording alone. An omitted hint is an empty string.
SettingField examName(const QString &label, const QString &hint = {}) {
  return {.key = u"name"_s, .label = label, .required = true, .hint = hint};
}
// The choices come from the same list that termOf checks when an exam is opened for editing. A
// term added to examTerms() is therefore both offered here and kept in the prefill.
SettingField examTerm() {
  return {.key = u"examTerm"_s, .label = u"Exam Term"_s, .type = u"select"_s, .required = true, .choices = examTerms()};
}
// Left optional because a blank has a meaning, which differs by form: the new forms describe it as
// the school's default, the edit forms as keeping the present scheme. Pass the hint that fits;
// schemeEditEntries carries out the edit case.
SettingField scheme(const QString &hint) {
  return {.key = u"gradingScheme"_s, .label = u"Grading Scheme"_s, .type = u"select"_s, .source = u"gradingSchemes"_s,
          .hint = hint};
}
// The two flags sit side by side with no defaults, so swapping them compiles silently. For
// example, true then false gives a required date without the fromToday mark.
SettingField date(const QString &key, const QString &label, bool required, bool fromToday) {
  return {.key = key, .label = label, .type = u"date"_s, .required = required, .fromToday = fromToday};
}

// The "Exam" fields of both class-year forms.
std::vector<SettingField> classYearExamFields(const QString &schemeHint, bool endFromToday) {
  // The keys must stay in step with classYearExamBody and classYearExamProblem, which read the
  // values by these names. The start date has fromToday set in both forms, while the end date
  // follows the caller: true for a new exam, false for an edit. The exam type carries no required
  // mark here; classYearExamProblem has the message for a type that was not found.
  return {examName(u"Name"_s),
          {.key = u"examType"_s, .label = u"Exam Type"_s, .type = u"select"_s, .choices = classYearExamTypeLabels()},
          examTerm(),
          scheme(schemeHint),
          {.key = u"hallPlan"_s, .label = u"Hall Plan"_s, .hint = u"e.g. Main Block"_s},
          date(u"startDate"_s, u"Start Date"_s, true, true),
          date(u"endDate"_s, u"End Date"_s, true, endFromToday),
          {.key = u"description"_s, .label = u"Description"_s, .type = u"textarea"_s},
          {.key = u"marksInclude"_s,
           .label = u"Marks count toward the final result"_s,
           .type = u"checkbox"_s,
           .defaultValue = Json(true)},
          {.key = u"isEnabled"_s,
           .label = u"Enabled — shown to students and parents"_s,
           .type = u"checkbox"_s,
           .defaultValue = Json(true)}};
}

} // namespace

// The first two forms take their types from the formal table and the last two from the class-year
// table. The tables share no label, so a choice from one finds no code in the other.
std::vector<EntityForm> examForms() {
  // The default type is repeated as text and has to equal a label in the formal table: Unit Test
  // is found there and gives unit_test, while a renamed label would leave this default without a
  // code. The applyTo default likewise repeats its first choice. The defaults callback is set on
  // the two forms that create exams and not on the two that edit them.
  EntityForm schedule{
      .href = u"/exams/schedule"_s,
      .title = u"Schedule Exam"_s,
      .subtitle = u"Once for every section of the class, or for one section."_s,
      .submitLabel = u"Create Exam"_s,
      .sections = {{u"Exam"_s,
                    {examName(u"Exam Name"_s, u"e.g. Unit Test 2"_s),
                     {.key = u"applyTo"_s,
                      .label = u"Apply To"_s,
                      .type = u"select"_s,
                      .choices = {u"All sections of the class"_s, u"This section only"_s},
                      .defaultValue = Json("All sections of the class")},
                     {.key = u"section"_s,
                      .label = u"Section"_s,
                      .type = u"select"_s,
                      .required = true,
                      .source = u"sections"_s,
                      .hint = u"Only for \"This section only\""_s},
                     {.key = u"examType"_s,
                      .label = u"Exam Type"_s,
                      .type = u"select"_s,
                      .choices = formalExamTypeLabels(),
                      .defaultValue = Json("Unit Test")},
                     examTerm(),
                     {.key = u"scope"_s, .label = u"Subject Scope"_s, .defaultValue = Json("All Subjects")},
                     {.key = u"coordinator"_s, .label = u"Coordinator"_s, .type = u"select"_s, .source = u"staff"_s},
                     scheme(u"Left blank, the school's default"_s),
                     date(u"startDate"_s, u"Start Date"_s, false, true),
                     date(u"endDate"_s, u"End Date"_s, false, true)},
                    {}}},
      .defaults = examDefaults,
      .submit = scheduleFormalExam};

  // There is no section or applyTo field, so an edit does not ask where the exam belongs.
  // formalExamEditPrefill supplies no coordinator or gradingScheme entry, just their ids under
  // underscore keys, so both selects rely on their hints to say that a blank keeps the current
  // one.
  EntityForm edit{
      .href = u"/exams/edit"_s,
      .title = u"Edit Exam"_s,
      .subtitle = u"Change the exam; its datesheet and marks stay as they are."_s,
      .submitLabel = u"Save changes"_s,
      .sections = {{u"Exam"_s,
                    {examName(u"Exam Name"_s),
                     {.key = u"examType"_s, .label = u"Exam Type"_s, .type = u"select"_s, .choices = formalExamTypeLabels()},
                     examTerm(),
                     {.key = u"scope"_s, .label = u"Subject Scope"_s},
                     {.key = u"coordinator"_s,
                      .label = u"Coordinator"_s,
                      .type = u"select"_s,
                      .source = u"staff"_s,
                      .hint = u"Left blank, the coordinator stays"_s},
                     scheme(u"Left blank, the scheme stays"_s),
                     date(u"startDate"_s, u"Start Date"_s, false, true),
                     date(u"endDate"_s, u"End Date"_s, false, false)},
                    {}}},
      .submit = editFormalExam};

  // Session and class are asked for in their own section because they say whom the exam is for.
  // classYearExamBody writes neither of them, so they have to be handled apart from that body.
  EntityForm cyNew{
      .href = u"/exam-management/manage-exam/new"_s,
      .title = u"Add New Exam"_s,
      .subtitle = u"Defined for a class-year — every section of the class sits it."_s,
      .submitLabel = u"Submit"_s,
      .sections = {{u"Class"_s,
                    {{.key = u"session"_s, .label = u"Session"_s, .type = u"select"_s, .required = true,
                      .source = u"sessions"_s},
                     {.key = u"className"_s, .label = u"Class"_s, .type = u"select"_s, .required = true,
                      .source = u"classes"_s}},
                    {}},
                   {u"Exam"_s, classYearExamFields(u"Left blank, the school's default"_s, true), {}}},
      .defaults = examDefaults,
      .submit = createClassYearExam};

  // The Class section is left out, so the exam's class-year is not offered for change. Unticking
  // Enabled reaches the body as is_enabled, and a row holding false there is what examDisabled
  // reports.
  EntityForm cyEdit{.href = u"/exam-management/manage-exam/edit"_s,
                    .title = u"Edit Exam"_s,
                    .subtitle = u"Retire an exam by unticking Enabled."_s,
                    .submitLabel = u"Submit"_s,
                    .sections = {{u"Exam"_s, classYearExamFields(u"Left blank, the scheme stays"_s, false), {}}},
                    .submit = updateClassYearExam};

  return {schedule, edit, cyNew, cyEdit};
}

} // namespace kavrel::forms
