/*
 * Builds the configurations behind the academic lists: paths, form fields, columns and the
 * callbacks that check, reshape or enrich the data. Five of them sit in one table that is built on
 * first use and looked up by href. The sections list is different: it depends on a class row, so
 * sectionsOfClass builds it anew on each call, and the class list reaches it through its childList
 * callback. Nothing here talks to the server; the functions that need a client are merely stored
 * for the caller to run.
 */
#include "core/academic/academic_lists.h"

namespace kavrel {

namespace {

using S = OptionSource;

// Both dates are required by their fields, but their order is a matter of two fields at once, so
// it is left to checkSessionDates. That check looks at dates alone; the rule of one active session
// is put to the user as the note.
AcademicListConfig sessionList() {
  AcademicListConfig c;
  c.href = u"/academics/session"_s;
  c.title = u"Session Details"_s;
  c.subtitle = u"Create and manage academic years / sessions."_s;
  c.addLabel = u"Add Session"_s;
  c.listPath = u"/api/erp/academic-years?limit=100"_s;
  c.writePath = u"/api/erp/academic-years"_s;
  c.check = checkSessionDates;
  c.fields = {
      {.key = u"name"_s, .label = u"Name"_s, .required = true, .hint = u"e.g. 2026-2027"_s},
      {.key = u"code"_s, .label = u"Session Code"_s, .hint = u"Enter batch code"_s},
      {.key = u"start_date"_s, .label = u"Start Date"_s, .type = u"date"_s, .required = true},
      {.key = u"end_date"_s, .label = u"End Date"_s, .type = u"date"_s, .required = true},
      {.key = u"description"_s,
       .label = u"Description"_s,
       .type = u"textarea"_s,
       .hint = u"Enter description"_s},
      {.key = u"is_current"_s, .label = u"Active Session"_s, .type = u"checkbox"_s},
  };
  c.columns = {{u"name"_s, u"Name"_s},
               {u"code"_s, u"Session Code"_s},
               {u"start_date"_s, u"Start Date"_s},
               {u"end_date"_s, u"End Date"_s},
               {u"is_current"_s, u"Active Session"_s}};
  c.note = u"Only one session should be marked as the active session."_s;
  return c;
}

AcademicListConfig classList() {
  AcademicListConfig c;
  c.href = u"/academics/class"_s;
  c.title = u"Class Details"_s;
  c.subtitle = u"Create classes, and manage each class's sections from here."_s;
  c.addLabel = u"Add Class"_s;
  c.listPath = u"/api/erp/classes?limit=100"_s;
  c.writePath = u"/api/erp/classes"_s;
  // "sections" is a form field for typed names such as "A, B", not a member of the class record.
  // It is listed here as a key to omit, while createTypedSections is handed the form values, typed
  // names included, once the class exists. Renaming the field means changing this key as well.
  c.omitKeys = {u"sections"_s};
  c.prepare = prepareClassBody;
  c.afterCreate = createTypedSections;
  c.enrich = withSectionNames;
  c.childList = sectionsOfClass;
  c.childLabel = u"Sections"_s;
  // The options are the texts "1" to "15", since a select holds strings; prepareClassBody turns
  // the chosen one into a number before the body goes out.
  QStringList levels;
  for (int i = 1; i <= 15; ++i)
    levels << QString::number(i);
  // Designated initialisers have to follow the order in which AcademicField declares its members,
  // so min and max come before type, and source comes before required. A member that is left out
  // keeps its default, which makes a field without a type a plain text field.
  c.fields = {
      {.key = u"academic_year_id"_s, .label = u"Session"_s, .type = u"select"_s, .source = S::academicYears},
      {.key = u"name"_s, .label = u"Name"_s, .required = true, .hint = u"e.g. Class 10 / Nursery"_s},
      {.key = u"department"_s,
       .label = u"Department"_s,
       .type = u"select"_s,
       .options = {u"Pre-Primary"_s, u"Primary"_s, u"Middle"_s, u"Secondary"_s, u"Senior Secondary"_s},
       .required = true},
      {.key = u"class_type"_s,
       .label = u"Class Type"_s,
       .type = u"select"_s,
       .options = {u"Yearly"_s, u"Semester"_s, u"Trimester"_s, u"Quarterly"_s}},
      {.key = u"level"_s, .label = u"Class Sequence"_s, .type = u"select"_s, .options = levels},
      {.key = u"no_of_sessions"_s,
       .label = u"No. of Session"_s,
       .type = u"number"_s,
       .hint = u"1"_s,
       .initial = 1},
      {.key = u"code"_s, .label = u"Class Code"_s, .hint = u"Enter course code"_s},
      {.key = u"sections"_s, .label = u"Class Section"_s, .hint = u"e.g. A, B"_s},
      {.key = u"description"_s,
       .label = u"Description"_s,
       .type = u"textarea"_s,
       .hint = u"Enter description"_s},
      {.key = u"is_enabled"_s, .label = u"Enabled"_s, .type = u"checkbox"_s, .initial = true},
  };
  // "_sections" has no form field of its own and differs from the typed "sections" key by its
  // underscore. Keep the two apart, or the column would read the form's member.
  c.columns = {{u"name"_s, u"Class"_s},
               {u"academic_year_id"_s, u"Session"_s},
               {u"class_type"_s, u"Class Type"_s},
               {u"no_of_sessions"_s, u"No. Of Sessions"_s},
               {u"code"_s, u"Code"_s},
               {u"_sections"_s, u"Section"_s},
               {u"is_enabled"_s, u"Status"_s}};
  return c;
}

AcademicListConfig subjectList() {
  AcademicListConfig c;
  c.href = u"/academics/subject"_s;
  c.title = u"Manage Subject"_s;
  c.subtitle = u"Search subjects by session and class, and add or edit them."_s;
  c.addLabel = u"Add New Subject"_s;
  c.listPath = u"/api/erp/subjects?limit=100"_s;
  c.writePath = u"/api/erp/subjects"_s;
  // The ranges below bound each mark separately, so 120 passing out of 100 total fits both;
  // checkSubjectMarks catches that pair. Neither mark is required, and the check stays quiet while
  // one of them is missing.
  c.check = checkSubjectMarks;
  c.prepare = prepareSubjectBody;
  // The first two scopes share their keys with required form fields. The third,
  // class_year_detail_id, is a scope alone, with no field or column under that key.
  c.scopes = {{u"academic_year_id"_s, u"Session"_s, S::academicYears},
              {u"class_id"_s, u"Class"_s, S::classes},
              {u"class_year_detail_id"_s, u"Class (Year/Semester)"_s, S::classYears}};
  c.fields = {
      {.key = u"name"_s, .label = u"Name"_s, .required = true, .hint = u"e.g. Mathematics"_s},
      {.key = u"code"_s, .label = u"Subject Code"_s, .required = true, .hint = u"e.g. 002 or MATH"_s},
      {.key = u"academic_year_id"_s,
       .label = u"Session"_s,
       .type = u"select"_s,
       .source = S::academicYears,
       .required = true},
      {.key = u"class_id"_s,
       .label = u"Class"_s,
       .type = u"select"_s,
       .source = S::classes,
       .required = true},
      {.key = u"sort_order"_s,
       .label = u"Order"_s,
       .min = 0,
       .max = 999,
       .type = u"number"_s,
       .hint = u"0"_s,
       .initial = 0},
      {.key = u"total_marks"_s,
       .label = u"Total Marks"_s,
       .min = 0,
       .max = 9999,
       .type = u"number"_s,
       .hint = u"e.g. 100"_s},
      {.key = u"passing_marks"_s,
       .label = u"Passing Marks"_s,
       .min = 0,
       .max = 9999,
       .type = u"number"_s,
       .hint = u"e.g. 35"_s},
      {.key = u"is_elective"_s, .label = u"Elective"_s, .type = u"checkbox"_s},
      {.key = u"is_enabled"_s, .label = u"Enabled"_s, .type = u"checkbox"_s, .initial = true},
  };
  c.columns = {{u"name"_s, u"Name"_s},
               {u"code"_s, u"Subject Code"_s},
               {u"sort_order"_s, u"Order"_s},
               {u"total_marks"_s, u"Total Marks"_s},
               {u"passing_marks"_s, u"Passing Marks"_s},
               {u"is_elective"_s, u"Elective"_s},
               {u"is_enabled"_s, u"Enabled"_s}};
  return c;
}

AcademicListConfig houseList() {
  AcademicListConfig c;
  c.href = u"/setup/houses"_s;
  c.title = u"Houses"_s;
  c.subtitle = u"The school's houses, their colours and their masters."_s;
  c.addLabel = u"Add House"_s;
  c.listPath = u"/api/erp/houses?limit=100"_s;
  c.writePath = u"/api/erp/houses"_s;
  c.fields = {
      {.key = u"name"_s, .label = u"Name"_s, .required = true, .hint = u"e.g. Ruby"_s},
      {.key = u"color"_s, .label = u"Colour"_s, .hint = u"e.g. #E11D48 or Red"_s},
      {.key = u"master"_s, .label = u"House master"_s},
  };
  // Members and points have no form field: they are shown from the row and cannot be edited
  // through this list.
  c.columns = {{u"name"_s, u"Name"_s},
               {u"color"_s, u"Colour"_s},
               {u"master"_s, u"Master"_s},
               {u"members"_s, u"Members"_s},
               {u"points"_s, u"Points"_s}};
  return c;
}

AcademicListConfig routeList() {
  AcademicListConfig c;
  c.href = u"/transport/route"_s;
  c.title = u"Routes"_s;
  c.subtitle = u"Buses, their drivers and what they cost."_s;
  c.addLabel = u"Add Route"_s;
  c.listPath = u"/api/erp/transport/routes?limit=100"_s;
  c.writePath = u"/api/erp/transport/routes"_s;
  // The form has no field for stops, which is what the note below tells the user. The driver's
  // phone and the running flag can be edited here but have no column.
  c.fields = {
      {.key = u"name"_s, .label = u"Route name"_s, .required = true, .hint = u"e.g. Route 5 — North"_s},
      {.key = u"vehicle_no"_s, .label = u"Vehicle number"_s, .hint = u"e.g. KA01-AB-1234"_s},
      {.key = u"driver_name"_s, .label = u"Driver"_s},
      {.key = u"driver_phone"_s, .label = u"Driver phone"_s},
      {.key = u"fare"_s, .label = u"Fare"_s, .type = u"number"_s},
      {.key = u"is_active"_s, .label = u"Running"_s, .type = u"checkbox"_s, .initial = true},
  };
  c.columns = {{u"name"_s, u"Route"_s},
               {u"vehicle_no"_s, u"Vehicle"_s},
               {u"driver_name"_s, u"Driver"_s},
               {u"fare"_s, u"Fare"_s}};
  c.note = u"Stops are edited on the web — a route saved here keeps the ones it has."_s;
  return c;
}

} // namespace

const std::map<QString, AcademicListConfig> &academicLists() {
  // A function-local static is built once, on the first call, even when several threads arrive
  // together. Later calls share the same table, so its callbacks must not rely on state that
  // belongs to one screen.
  static const std::map<QString, AcademicListConfig> table = [] {
    std::map<QString, AcademicListConfig> t;
    // The loop takes each configuration by value because the elements of an initializer list are
    // const and could not be moved from. The key is copied from c.href before c is moved, as a
    // pair builds its first member ahead of its second. With two equal hrefs, emplace would keep
    // the earlier list and drop the later one.
    for (AcademicListConfig c : {sessionList(), classList(), subjectList(), houseList(), routeList()})
      t.emplace(c.href, std::move(c));
    return t;
  }();
  return table;
}

// Gives null for an unknown href, so callers have to test the result. A pointer that is found
// stays valid until the program ends, because the table is static and const. The match is exact:
// "/academics/class#sections" is not a key and gives null.
const AcademicListConfig *academicListFor(const QString &href) {
  const auto &table = academicLists();
  auto it = table.find(href);
  return it == table.end() ? nullptr : &it->second;
}

// The row's id goes in twice: into the list path, to fetch this class's sections, and into the
// hidden class_id field, to tie a new section to the same class. A row with id 7 and name "Class
// 10" gives the title "Sections · Class 10" and a path with class_id=7.
AcademicListConfig sectionsOfClass(const Json &classRow) {
  const QString id = academic_lists::memberText(classRow, "id");
  const QString name = academic_lists::memberText(classRow, "name");
  AcademicListConfig c;
  c.href = u"/academics/class#sections"_s;
  c.title = u"Sections · "_s + (name.isEmpty() ? u"Class"_s : name);
  c.subtitle = u"The divisions inside this class."_s;
  c.addLabel = u"Add Section"_s;
  // The id is encoded so that a character such as & cannot end the parameter early and change the
  // query.
  c.listPath = u"/api/erp/sections?class_id="_s + encodeComponent(id) + u"&limit=100"_s;
  c.writePath = u"/api/erp/sections"_s;
  c.prepare = prepareSectionBody;
  c.enrich = withSectionDetails;
  // The hidden class_id starts as text even when the row holds a number, because memberText
  // returns text.
  c.fields = {
      {.key = u"class_id"_s, .label = u"Class"_s, .type = u"hidden"_s, .initial = ss(id)},
      {.key = u"name"_s, .label = u"Section name"_s, .required = true, .hint = u"e.g. A"_s},
      {.key = u"capacity"_s,
       .label = u"Capacity"_s,
       .min = 1,
       .max = 200,
       .type = u"number"_s,
       .initial = 40},
      {.key = u"class_teacher_id"_s, .label = u"Class Teacher"_s, .type = u"select"_s, .source = S::staff},
  };
  c.columns = {{u"name"_s, u"Section"_s},
               {u"capacity"_s, u"Capacity"_s},
               {u"_teacher"_s, u"Class Teacher"_s},
               {u"_students"_s, u"Students"_s}};
  return c;
}

} // namespace kavrel
