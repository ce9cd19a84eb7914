// The module builder's steps after the route table: each engine table that knows the href
// gives the plainest screen of its kind, with what it found captured in the builder.
#include "core/academic/academic_lists.h"
#include "core/api/kavrel_api.h"
#include "core/forms/entity_form.h"
#include "core/forms/form_problem.h"
#include "core/records/dataset_config.h"
#include "core/records/doc_list.h"
#include "core/records/doc_list_table.h"
#include "core/records/record_consoles.h"
#include "core/records/record_module.h"
#include "core/records/rosters.h"
#include "core/records/settings_document.h"
#include "core/records/settings_forms.h"
#include "core/reports/report_specs.h"
#include "core/reports/report_table.h"
#include "core/values/json.h"
#include "features/academics/academic_list_screen.h"
#include "features/shell/engine_form_screen.h"
#include "features/shell/engine_screens.h"
#include "features/records/dataset_screen.h"
#include "features/records/doc_list_screen.h"
#include "features/records/records_screen.h"

#include <QUrl>

namespace kavrel {

namespace {

using reports::FilterValues;
using reports::ReportFilter;
using reports::ReportSpec;
using reports::ReportTable;
using reports::reportSpecFor;

// The certificate pages and the type each issues.
const std::map<QString, QString> &certificatePages() {
  // The type cannot be worked out from the href: "/certificate/school-leaving" issues "transfer"
  // and "/certificate/no-dues" issues "fee". A new page needs its own entry here.
  static const std::map<QString, QString> m{
      {u"/certificate/school-leaving"_s, u"transfer"_s}, {u"/certificate/bonafide"_s, u"bonafide"_s},
      {u"/certificate/character"_s, u"character"_s},     {u"/certificate/study"_s, u"study"_s},
      {u"/certificate/conduct"_s, u"conduct"_s},         {u"/certificate/migration"_s, u"migration"_s},
      {u"/certificate/provisional"_s, u"provisional"_s}, {u"/certificate/no-dues"_s, u"fee"_s},
      {u"/certificate/attendance"_s, u"attendance"_s},   {u"/certificate/experience"_s, u"experience"_s},
      {u"/certificate/salary"_s, u"salary"_s},           {u"/certificate/insurance"_s, u"insurance"_s}};
  return m;
}

// Keys may write a nested field with '>', which is turned into the dotted path that readField is
// given: "student>name" is read as "student.name". A null value gives an empty cell, so the row
// keeps its place under every column.
QString cell(const Json &row, const QString &key) {
  QString path = key;
  path.replace(u'>', u'.');
  const Json v = readField(row, path);
  return v.is_null() ? QString() : textOf(v);
}

// The arguments are copied into the builder, so it can run later and more than once, with a new
// screen each time. The context widget is ignored and the screen starts without a parent; whoever
// calls the builder has to place it.
ScreenBuilder tableBuilder(EngineScreenArgs args) {
  return [args](QWidget *) -> QWidget * { return new EngineTableScreen(args); };
}

// Rows of `items` under `columns` (key, label), read from each row or from its `data`.
template <typename Column>
EngineTable rowsUnder(const std::vector<Column> &columns, const std::vector<Json> &items, bool inData) {
  EngineTable t;
  for (const Column &c : columns) t.columns << c.label;
  for (const Json &item : items) {
    // With inData set, an item that has no "data" is still read directly, so a list that mixes
    // both shapes fills its cells.
    const Json &from = inData && item.contains("data") ? item["data"] : item;
    QStringList row;
    for (const Column &c : columns) row << cell(from, c.key);
    t.rows << row;
  }
  return t;
}

// Turns a report's description into the read that fills a table. It runs with the filters'
// starting values only. The spec is captured by value, so the read does not depend on the table it
// was found in.
EngineFetch reportRead(ReportSpec spec) {
  return [spec](KavrelApi &api) -> QCoro::Task<EngineTable> {
    FilterValues values;
    // A filter without a starting value is left out of the map altogether, not put in as an empty
    // string.
    for (const ReportFilter &f : spec.filters)
      if (f.initial) values.insert(f.key, *f.initial);
    EngineTable t;
    if (spec.check)
      if (std::optional<QString> problem = spec.check(values)) {
        // A failed check ends the read before either builder runs, and its message becomes the
        // note of a table with no columns or rows.
        t.note = *problem;
        co_return t;
      }
    // A table builder wins over a row builder, since it brings its own columns, total and note.
    // With neither, the table stays empty.
    if (spec.tableBuilder) {
      ReportTable r = co_await spec.tableBuilder(api, values);
      t.columns = r.columns;
      t.rows = r.rows;
      // The total goes in as an ordinary last row: three data rows and a total make four rows.
      if (r.totalRow) t.rows << *r.totalRow;
      t.note = r.note;
    } else if (spec.rowBuilder) {
      t.columns = spec.columns;
      t.rows = co_await spec.rowBuilder(api, values);
    }
    co_return t;
  };
}

} // namespace

// Holds one shared factory, empty until something is assigned through the returned reference. The
// static is made on first use, so it can be set during start-up in whatever order the setters run.
CertificatePageFactory &certificatePageFactory() {
  static CertificatePageFactory factory;
  return factory;
}

AnalyticsPageFactory &analyticsPageFactory() {
  static AnalyticsPageFactory factory;
  return factory;
}

// The first table that knows the href wins, so moving a step changes the screen of an href that
// two tables know. Each match is copied before it is captured, because the builder runs after this
// function has returned and must not lean on the looked-up pointer.
std::optional<ScreenBuilder> engineBuilderFor(const QString &roleKey, const QString &h, const QString &title) {
  if (const AcademicListConfig *cfg = academicListFor(h)) {
    const AcademicListConfig c = *cfg;
    return [c](QWidget *) -> QWidget * { return new academics::AcademicListScreen(c); };
  }
  if (const RosterSpec *spec = rosterFor(h)) {
    RosterSpec s = *spec;
    return tableBuilder({u"rosterEditScreen"_s, s.title, s.blurb, s.emptyText, [s](KavrelApi &api) -> QCoro::Task<EngineTable> {
                           EngineTable t{{u"Name"_s, u"Details"_s}, {}, {}};
                           std::vector<RosterRow> rows;
                           try {
                             // Read with default filters, since this plain table has no inputs to
                             // choose them.
                             rows = co_await s.rows(api, RosterFilters{});
                           } catch (const FormProblem &p) {
                             // a roster that needs its filters first says which, as its empty state
                             t.note = p.message;
                           }
                           // Also reached after a FormProblem; rows is then still empty and only
                           // the note is left to show. Other exceptions pass through to whoever
                           // awaits the fetch.
                           for (const RosterRow &r : rows) t.rows << QStringList{r.title, r.subtitle};
                           co_return t;
                         }});
  }
  if (const EntityForm *form = entityFormFor(h)) return entityFormBuilder(*form);
  if (auto it = certificatePages().find(h); it != certificatePages().end()) {
    const QString kind = it->second;
    // The factory is looked up now and copied into the builder, so one registered later has no
    // effect on builders already handed out. Without a factory, the page falls back to a plain
    // list of issued certificates.
    if (const CertificatePageFactory &issue = certificatePageFactory())
      return [issue, kind](QWidget *) -> QWidget * { return issue(kind); };
    return tableBuilder({u"certificateIssueScreen"_s, title.isEmpty() ? u"Certificate"_s : title, QString(),
                         u"No certificates of this kind issued yet."_s, [kind](KavrelApi &api) -> QCoro::Task<EngineTable> {
                           // The type goes into the query percent-encoded, so a reserved character
                           // in it could not break the URL. The request asks for at most 50
                           // certificates.
                           const Json reply = co_await api.client.get(
                               u"/api/erp/certificates?limit=50&cert_type="_s + QString::fromUtf8(QUrl::toPercentEncoding(kind)));
                           const std::vector<DocColumn> columns{{u"certificate_no"_s, u"Certificate No"_s},
                                                                {u"student_name"_s, u"Name"_s},
                                                                {u"issued_on"_s, u"Issued on"_s}};
                           // The columns sit on the certificate itself, hence false: a "data"
                           // member would not be looked into.
                           co_return rowsUnder(columns, ApiClient::items(reply), false);
                         }});
  }
  // An entity form registered for this href itself was already returned above, so the admission
  // form only stands in when there is none.
  if (h == u"/students/add")
    if (const EntityForm *form = entityFormFor(u"/admissions/start"_s)) return entityFormBuilder(*form);
  if (const DocListConsole *console = docListConsoleFor(h)) {
    const DocListConsole c = *console;
    return [c](QWidget *) -> QWidget * { return new records::DocListScreen(c); };
  }
  // Settings forms, like datasets further down, are looked up by role as well as href, so the same
  // href can lead two roles to different screens.
  if (const SettingsForm *form = settingsFormFor(roleKey, h)) return settingsFormBuilder(*form);
  if (const ReportSpec *spec = reportSpecFor(h))
    return tableBuilder({u"reportScreen"_s, spec->title, spec->blurb,
                         spec->emptyText.isEmpty() ? u"No data for these filters."_s : spec->emptyText, reportRead(*spec)});
  if (const RecordConsole *console = recordConsoleFor(h)) {
    const RecordConsole c = *console;
    return [c](QWidget *) -> QWidget * {
      // The console is handed a function that makes academic list screens, so it can open one
      // without building that screen type itself.
      return new records::RecordConsoleScreen(
          c, [](const AcademicListConfig &list) -> QWidget * { return new academics::AcademicListScreen(list); });
    };
  }
  if (std::optional<RecordModuleConfig> cfg = recordModuleFor(h)) {
    const RecordModuleConfig c = *cfg;
    return [c](QWidget *) -> QWidget * { return new records::RecordsScreen(c); };
  }
  if (const DatasetConfig *dataset = datasetFor(roleKey, h)) {
    const DatasetConfig d = *dataset;
    return [d](QWidget *) -> QWidget * { return new records::DatasetScreen(d); };
  }
  // The prefix is 11 characters long, so mid(11) leaves the category: "/analytics/fees" gives
  // "fees". With no factory set, the href falls through to the end.
  if (h.startsWith(u"/analytics/"_s))
    if (const AnalyticsPageFactory &analytics = analyticsPageFactory())
      return [analytics, category = h.mid(11), title](QWidget *) -> QWidget * { return analytics(category, title); };
  // No table knows the href; an empty optional lets the caller tell this from a builder.
  return std::nullopt;
}

} // namespace kavrel
