// The course, homework, notice and calendar entries of the entity form table.
#include "core/forms/course_forms.h"

namespace kavrel::forms {

namespace {

// Builds a drop-down whose options come from a named source instead of a fixed choices list, so
// taskType and displayTo below are spelled out by hand. A source text can carry another field's
// key after a colon: sectionsIn:className names the className select, so renaming that key means
// changing the source text in both forms. The field is optional unless the last argument is true.
SettingField select(const QString &key, const QString &label, const QString &source, bool required = false) {
  return {.key = key, .label = label, .type = u"select"_s, .required = required, .source = source};
}
// The default is the JSON boolean true, so a form left as it opens says yes to each of these boxes
// and the user opts out by unticking.
SettingField ticked(const QString &key, const QString &label) {
  return {.key = key, .label = label, .type = u"checkbox"_s, .defaultValue = Json(true)};
}

} // namespace

// schoolOperationForms calls this through a braced list of area functions, which must all have one
// type. Giving this one a parameter or another return type would stop that loop from compiling.
std::vector<EntityForm> courseForms() {
  // Each section is a heading, a list of fields and a third member left empty here. The submit
  // member stores the callback itself; nothing is called while the table is built.
  EntityForm course{
      .href = u"/courses/new"_s,
      .title = u"Create Course"_s,
      .subtitle = u"A course for one of your classes."_s,
      .submitLabel = u"Create course"_s,
      .sections = {{u"Course"_s,
                    {{.key = u"title"_s, .label = u"Course title"_s, .required = true,
                      .hint = u"e.g. Mathematics — Class 10"_s},
                     {.key = u"description"_s, .label = u"Description"_s, .type = u"textarea"_s},
                     select(u"className"_s, u"Class"_s, u"classes"_s, true),
                     select(u"section"_s, u"Section"_s, u"sectionsIn:className"_s, true),
                     select(u"subject"_s, u"Subject"_s, u"subjects"_s)},
                    {}}},
      .submit = createCourse};

  // Untouched, the three ticked boxes ask for uploads to be allowed, the work to be published and
  // the bell to be rung. The taskType default must match one of its choices letter for letter,
  // here the lower-case homework.
  EntityForm homework{
      .href = u"/homework/create"_s,
      .title = u"Create Homework"_s,
      .subtitle = u"Set work for a section. Publishing rings the bell for the class and their guardians."_s,
      .submitLabel = u"Set homework"_s,
      .sections = {{u"Where"_s,
                    {select(u"session"_s, u"Session"_s, u"sessions"_s),
                     select(u"className"_s, u"Class"_s, u"classes"_s, true),
                     select(u"section"_s, u"Section"_s, u"sectionsIn:className"_s, true),
                     select(u"subject"_s, u"Subject"_s, u"subjects"_s)},
                    {}},
                   {u"What"_s,
                    {{.key = u"title"_s, .label = u"Title"_s, .required = true},
                     {.key = u"description"_s, .label = u"Details"_s, .type = u"textarea"_s},
                     {.key = u"taskType"_s,
                      .label = u"Type"_s,
                      .type = u"select"_s,
                      .choices = {u"homework"_s, u"assignment"_s},
                      .defaultValue = Json("homework")},
                     {.key = u"dueDate"_s, .label = u"Due date"_s, .type = u"date"_s},
                     ticked(u"allowUpload"_s, u"Students may upload their work"_s),
                     ticked(u"publish"_s, u"Publish now"_s),
                     ticked(u"notify"_s, u"Ring the bell for the class"_s)},
                    {}}},
      .submit = createHomework};

  // The audience is required and has no default, so whoever posts has to pick one; All is a choice
  // like the others, not what a blank means.
  EntityForm notice{
      .href = u"/communication/notice-board/new"_s,
      .title = u"Post Notice"_s,
      .subtitle = u"Shows on the notice board of whoever it is displayed to."_s,
      .submitLabel = u"Post"_s,
      .sections = {{u"Notice"_s,
                    {{.key = u"notice"_s, .label = u"Notice"_s, .type = u"textarea"_s},
                     {.key = u"displayTo"_s,
                      .label = u"Display to"_s,
                      .type = u"select"_s,
                      .required = true,
                      .choices = {u"All"_s, u"Students"_s, u"Employees"_s, u"Parents"_s}},
                     {.key = u"startDate"_s, .label = u"Start date"_s, .type = u"date"_s},
                     {.key = u"endDate"_s, .label = u"End date"_s, .type = u"date"_s},
                     ticked(u"enabled"_s, u"Enabled"_s)},
                    {}}},
      .submit = postNotice};

  // A start alone is enough for an entry. The end key is end_date here but endDate in the notice
  // form, so fields can't be copied between the two without checking the key.
  EntityForm planner{
      .href = u"/planner/new"_s,
      .title = u"Add Event / Holiday"_s,
      .subtitle = u"On the calendar every portal reads."_s,
      .submitLabel = u"Add"_s,
      .sections = {{u"Entry"_s,
                    {{.key = u"name"_s, .label = u"Entry name"_s, .required = true, .hint = u"e.g. Summer Break"_s},
                     {.key = u"date"_s, .label = u"Start"_s, .type = u"date"_s, .required = true},
                     {.key = u"end_date"_s, .label = u"End"_s, .type = u"date"_s},
                     {.key = u"type"_s,
                      .label = u"Type"_s,
                      .type = u"select"_s,
                      .choices = {u"Public Holiday"_s, u"Restricted"_s, u"School Function"_s, u"Vacation"_s},
                      .defaultValue = Json("Public Holiday")}},
                    {}}},
      .submit = createHoliday};

  // The order here is kept when the areas are joined into one table.
  return {course, homework, notice, planner};
}

} // namespace kavrel::forms
