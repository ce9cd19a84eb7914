/*
 * Builds the table of consoles once, on first use, and looks them up by href. The tabs hold
 * copies: moduleTab copies a record module found by its href, while listTab takes an academic list
 * that listOf copied or that a helper here adjusted, so a change made for one tab doesn't reach
 * the shared configurations. The two functions at the end shape a term's values instead:
 * academicTermPrepare leaves the session name in an add, because academicTermResolveYear needs it
 * afterwards to find the year's id, and drops it from an edit.
 */
#include "core/records/record_consoles.h"
#include "core/values/field_read.h"

#include "core/academic/class_import.h"
#include "core/api/kavrel_api.h"
#include "core/forms/entity_form.h"
#include "core/records/record_module_tables.h"

namespace kavrel {

namespace {

// Matches the whole href, fragment included, so "/setup/hostel#blocks" and "/setup/hostel#meals"
// are different modules. An href that matches nothing stops a build that has Qt assertions on; in
// other builds it gives a tab with its label but neither a list nor a module.
ConsoleTab moduleTab(const char *label, const char *href) {
  static const std::vector<RecordModuleConfig> modules = records::consoleModules();
  const QString address = QString::fromUtf8(href);
  for (const RecordModuleConfig &m : modules)
    if (m.href == address) return {std::nullopt, QString::fromUtf8(label), m};
  Q_ASSERT_X(false, "moduleTab", href);
  return {std::nullopt, QString::fromUtf8(label), std::nullopt};
}

ConsoleTab listTab(const char *label, AcademicListConfig config) {
  return {std::move(config), QString::fromUtf8(label), std::nullopt};
}

// Gives a copy that the caller may change. An unknown href yields a default-constructed
// configuration, so a mistyped address isn't reported here.
AcademicListConfig listOf(const QString &href) {
  const AcademicListConfig *c = academicListFor(href);
  return c ? *c : AcademicListConfig{};
}

// Starts from the "/academics/class" list and keeps whatever isn't reassigned below, so a change
// to the rest of that list carries over to this tab.
AcademicListConfig academicsClasses() {
  AcademicListConfig c = listOf(u"/academics/class"_s);
  c.href = u"/academics"_s;
  c.title = u"Classes"_s;
  c.subtitle = u"Classes, their sections, class teachers and enrolment."_s;
  c.kpis = academicsKpis;
  c.tools = {{u"Import Classes"_s, importClassesTool}, {u"Export CSV"_s, exportClassesTool}};
  return c;
}

AcademicListConfig academicsSections() {
  AcademicListConfig c;
  c.href = u"/academics/section"_s;
  c.title = u"Sections"_s;
  c.subtitle = u"The divisions inside each class."_s;
  c.addLabel = u"Add Section"_s;
  c.listPath = u"/api/erp/sections?limit=100"_s;
  c.writePath = u"/api/erp/sections"_s;
  c.prepare = prepareSectionBody;
  c.enrich = withSectionDetails;
  c.fields = {
      {.key = u"class_id"_s, .label = u"Class"_s, .type = u"select"_s, .source = OptionSource::classes},
      {.key = u"name"_s, .label = u"Name"_s, .required = true, .hint = u"e.g. A"_s},
      {.key = u"capacity"_s, .label = u"Capacity"_s, .min = 1, .max = 200, .type = u"number"_s, .hint = u"e.g. 40"_s},
      {.key = u"class_teacher_id"_s, .label = u"Class Teacher"_s, .type = u"select"_s, .source = OptionSource::staff},
  };
  // The keys with a leading underscore name no field of the form above: those columns are for
  // display and aren't something the form submits.
  c.columns = {{u"name"_s, u"Section"_s}, {u"_class"_s, u"Class"_s}, {u"capacity"_s, u"Capacity"_s},
               {u"_teacher"_s, u"Class Teacher"_s}, {u"_students"_s, u"Students"_s}};
  return c;
}

RecordConsole make(const char *href, const char *title, const char *subtitle, std::vector<ConsoleTab> tabs) {
  return {QString::fromUtf8(href), QString::fromUtf8(title), QString::fromUtf8(subtitle), std::move(tabs)};
}

} // namespace

// The table is filled by the first call and not changed afterwards, so references and pointers
// into it stay valid until the program exits.
const std::map<QString, RecordConsole> &recordConsoles() {
  static const std::map<QString, RecordConsole> table = [] {
    std::map<QString, RecordConsole> t;
    // Each console is keyed by its own href. A second one with the same href would be dropped
    // silently, because emplace doesn't overwrite an existing key.
    for (RecordConsole c : {
             make("/setup/hostel", "Hostel Setup", "Blocks, rooms, meals and wardens.",
                  {moduleTab("Blocks", "/setup/hostel#blocks"), moduleTab("Room Types", "/setup/hostel#room-types"),
                   moduleTab("Meal Plans", "/setup/hostel#meals"), moduleTab("Wardens", "/setup/hostel#wardens"),
                   moduleTab("Rules", "/setup/hostel#rules")}),
             make("/setup/inventory", "Inventory Setup", "Categories, stores, units and suppliers.",
                  {moduleTab("Categories", "/setup/inventory#categories"), moduleTab("Stores", "/setup/inventory#stores"),
                   moduleTab("Units", "/setup/inventory#units"), moduleTab("Suppliers", "/setup/inventory#suppliers")}),
             make("/fees/class-fee-type", "Manage Class Fee Type", "The fee types a class fee can be raised against.",
                  {moduleTab("Fee Types", "/fees/class-fee-type")}),
             make("/fees/transport-fee-type", "Manage Transport Fee Type",
                  "The fee types a transport fee can be raised against.",
                  {moduleTab("Fee Types", "/fees/transport-fee-type")}),
             make("/fees/transport-fee-manage", "Manage Transport Fee", "What each route and stop is charged.",
                  {moduleTab("Transport Fees", "/fees/transport-fee-manage")}),
             make("/fees/class-fee-structure", "Class Fee Structure",
                  "The fee heads that make up a class's bill, and how often each falls.",
                  {moduleTab("Structure", "/fees/class-fee-structure")}),
             make("/setup/academic-year", "Academic Year & Terms",
                  "The sessions the school runs, and the terms inside them.",
                  {listTab("Years", listOf(u"/academics/session"_s)), moduleTab("Terms", "/setup/academic-year#terms")}),
             make("/academics", "Academics", "Sessions, classes, sections and subjects for the current school.",
                  {listTab("Sessions", listOf(u"/academics/session"_s)), listTab("Classes", academicsClasses()),
                   listTab("Sections", academicsSections()), listTab("Subjects", listOf(u"/academics/subject"_s))}),
             make("/support", "Support Desk", "Tickets raised by schools, and where each one stands.",
                  {moduleTab("Tickets", "/support")})})
      t.emplace(c.href, c);
    return t;
  }();
  return table;
}

// Needs the exact console href: "/setup/hostel" is found, but "/setup/hostel#blocks" gives
// nullptr, since the fragments belong to the modules in the tabs. The pointer leads into the
// static table, so the caller doesn't own it.
const RecordConsole *recordConsoleFor(const QString &href) {
  auto it = recordConsoles().find(href);
  return it == recordConsoles().end() ? nullptr : &it->second;
}

// Session "2024-25", name "Term 1" and a blank range become the matching year's id under yearId,
// name "Term 1" and range "Dates to be set". Throws FormProblem when the session is blank or
// matches no year.
QCoro::Task<Json> academicTermResolveYear(KavrelApi &api, Json values, std::vector<Json> rows) {
  Q_UNUSED(rows);
  const QString session = fieldText(values, "session").trimmed();
  if (session.isEmpty()) throw FormProblem(u"Pick the session."_s);
  const std::vector<Json> years = co_await api.erp.academicYears();
  std::optional<QString> yearId;
  for (const Json &y : years) {
    const QString name = fieldText(y, "name");
    // A year goes by its name, or by its code when the name is empty, and the first match wins.
    // The comparison is case-sensitive, and only the submitted session has been trimmed.
    if ((name.isEmpty() ? fieldText(y, "code") : name) == session) {
      yearId = fieldText(y, "id");
      break;
    }
  }
  if (!yearId) throw FormProblem(u"That session no longer exists."_s);
  Json out = Json::object();
  out["yearId"] = ss(*yearId);
  for (auto it = values.begin(); it != values.end(); ++it) {
    // A submitted yearId is skipped as well, otherwise it would overwrite the id just looked up.
    if (it.key() == "session" || it.key() == "yearId") continue;
    out[it.key()] = it.value();
  }
  const QString range = fieldText(values, "range").trimmed();
  if (values.contains("range")) out["range"] = ss(range.isEmpty() ? u"Dates to be set"_s : range);
  else out["range"] = "Dates to be set";
  co_return out;
}

Json academicTermPrepare(const Json &values, const std::vector<Json> &rows, const std::optional<Json> &stored) {
  Q_UNUSED(rows);
  if (!stored) return values;
  Json out = values;
  out.erase("session");
  out["yearId"] = ss(fieldText(*stored, "yearId"));
  // A range of only spaces counts as cleared: stored "Apr-Sep" with submitted " " gives "Apr-Sep",
  // while a submitted "May-Oct" stays.
  if (fieldText(values, "range").trimmed().isEmpty()) out["range"] = ss(fieldText(*stored, "range"));
  return out;
}

} // namespace kavrel
