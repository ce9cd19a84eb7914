/*
 * Builds the help page for the student import sheet and saves the sample CSV that goes with it.
 * The constructor lays out the fixed parts (introduction, column list, refusal rules) from the
 * Aadhaar setting, and leaves one box holding a progress bar. fetch() reads the school's classes
 * and sections into one JSON object, and present() replaces the bar with the list that
 * migrationClassList() sorts and joins from them. The download button does not depend on that
 * load: it calls saveMigrationTemplate(), which writes the headers and sample rows through the CSV
 * export. The constructor has to run before present(), because it creates the box and the layout
 * that present() refills.
 */
#include "features/migration/migration_template_screen.h"

#include "core/api/erp_api.h"
#include "core/migration/migration_mapping.h"
#include "core/migration/migration_rules.h"
#include "core/net/try_load.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::migration {

// The table is built on the first call and kept for later ones. Its keys must be spelled like the
// keys in migrationTemplateColumns(), because columnsCard() looks the help up by them.
QString migrationFieldHelp(const QString &key) {
  static const QHash<QString, QString> help{
      {u"name"_s, u"The student's full name, as on the Add Student form. The first word is saved as the first name, the rest as the surname."_s},
      {u"date_of_birth"_s, u"YYYY-MM-DD, e.g. 2012-06-14. Every row needs it."_s},
      {u"gender"_s, u"Male, Female or Other (M / F are understood). Every row needs it."_s},
      {u"blood_group"_s, u"e.g. B+."_s},
      {u"category"_s, u"General, OBC, SC, ST or EWS."_s},
      {u"nationality"_s, u"e.g. Indian."_s},
      {u"religion"_s, u"As on the admission form."_s},
      {u"aadhaar"_s, u"The student's Aadhaar: 12 digits, not starting with 0 or 1. Spaces are fine."_s},
      {u"height"_s, u"In feet, e.g. 4.8."_s},
      {u"weight"_s, u"In kg, e.g. 38."_s},
      {u"pen"_s, u"The student's PEN from UDISE+."_s},
      {u"apaar"_s, u"12 digits."_s},
      {u"smart_card"_s, u"The number on the student's attendance card. Must not repeat."_s},
      {u"admission_no"_s, u"Unique per student. A student already in the school with this number is skipped, not updated."_s},
      {u"session"_s, u"The session this row is for, e.g. 2024-25. Blank = this session. A session not set up yet is added (1 April to 31 March) when the principal provisions. Put a student on one row per session to bring their class history."_s},
      {u"class_name"_s, u"e.g. Class 8. A class the school already has is used (capital letters and spaces do not matter); one it does not have is added to that session when the principal provisions."_s},
      {u"section_name"_s, u"e.g. A. A section the class does not have yet is added when the principal provisions."_s},
      {u"roll_no"_s, u"Must not repeat inside the same class and section."_s},
      {u"session_status"_s, u"How that session ended: Promoted, Passed out, Left or TC issued. Blank = Promoted for a past session."_s},
      {u"orig_admission_date"_s, u"The date the student first joined (the form's Admission Date / Joining Date), YYYY-MM-DD."_s},
      {u"admission_type"_s, u"New, Transfer or Re-admission."_s},
      {u"previous_school"_s, u"The school the student came from."_s},
      {u"reg_no"_s, u"The school's registration number for the student."_s},
      {u"fee_plan"_s, u"One of the school's fee plans (Setup > Fee Structure), or REGULAR / CONCESSION. A plan the school does not have is refused."_s},
      {u"prev_course"_s, u"Previous education: the class or course passed before joining, e.g. Class 6."_s},
      {u"prev_passing_year"_s, u"Previous education: the year it was passed, e.g. 2025."_s},
      {u"prev_marks"_s, u"Previous education: total marks or grade, e.g. 82% or A."_s},
      {u"prev_institution"_s, u"Previous education: the school or college it was passed at."_s},
      {u"email"_s, u"The student's own email, if any."_s},
      {u"phone"_s, u"The student's contact number: a 10-digit mobile starting with 6, 7, 8 or 9. Each row needs this or a parent's mobile; when blank, the father's (else the mother's) is saved as the student's contact, as the form does."_s},
      {u"address"_s, u"Residential (current) address."_s},
      {u"permanent_address"_s, u"Permanent address, if different."_s},
      {u"state"_s, u"State."_s},
      {u"city"_s, u"City or town."_s},
      {u"pincode"_s, u"6 digits."_s},
      {u"father_name"_s, u"Father's full name. Each row needs a father's, mother's or guardian's name. Brothers and sisters with the same father's phone share one parent record."_s},
      {u"father_phone"_s, u"10-digit mobile number starting with 6, 7, 8 or 9 (+91, spaces and dashes are fine)."_s},
      {u"father_email"_s, u"Father's email."_s},
      {u"father_occupation"_s, u"e.g. Engineer."_s},
      {u"father_qualification"_s, u"e.g. Graduate (Below 10th, 10th Pass, 12th Pass, Diploma, Graduate, Post Graduate, Doctorate, Other)."_s},
      {u"father_aadhaar"_s, u"12 digits, not starting with 0 or 1."_s},
      {u"mother_name"_s, u"Mother's full name."_s},
      {u"mother_phone"_s, u"10-digit mobile number starting with 6, 7, 8 or 9 (+91, spaces and dashes are fine)."_s},
      {u"mother_email"_s, u"Mother's email."_s},
      {u"mother_occupation"_s, u"e.g. Teacher."_s},
      {u"mother_qualification"_s, u"e.g. Post Graduate."_s},
      {u"mother_aadhaar"_s, u"12 digits, not starting with 0 or 1."_s},
      {u"guardian_name"_s, u"Guardian's full name, when the child lives with someone other than the parents. Each row needs a father's, mother's or guardian's name."_s},
      {u"guardian_phone"_s, u"10-digit mobile number starting with 6, 7, 8 or 9 (+91, spaces and dashes are fine). A guardian with this number already on file is reused."_s},
      {u"guardian_email"_s, u"Parent or guardian's email."_s},
      {u"guardian_relation"_s, u"Father, Mother or Guardian."_s},
      {u"hostel_required"_s, u"Yes or No."_s},
      {u"hostel_name"_s, u"The hostel, when Hostel Required is Yes."_s},
      {u"hostel_room"_s, u"The room number, when Hostel Required is Yes."_s},
      {u"transport_required"_s, u"No, One Way or Both Way."_s},
      {u"transport_route"_s, u"The route name, when transport is taken."_s},
      {u"bus_no"_s, u"The bus number, when transport is taken."_s},
      {u"legacy_id"_s, u"The student's ID in your old software, if any. Also used to spot duplicates."_s},
      {u"prior_dues"_s, u"Amount the student owed before moving here, in rupees. 0 if nothing."_s},
      {u"remarks"_s, u"Admission remarks, shown on the student's Identifiers tab."_s},
  };
  // An unknown key gives an empty string rather than an error, so a column without an entry here
  // shows a blank help line on the page.
  return help.value(key);
}

// Exports the header line and the sample rows as one CSV file. requireAadhaar goes into the header
// names, not into the samples. An export that throws a standard exception ends in a snack with its
// text instead of leaving the coroutine, which matters because the button's click handler does not
// wait for the result.
QCoro::Task<void> saveMigrationTemplate(QWidget *contextWidget, bool requireAadhaar) {
  // Tracks the widget across the export: it may be destroyed while the coroutine is suspended, and
  // the snack is then skipped.
  QPointer<QWidget> context(contextWidget);
  const QString fileName = u"students_import_template.csv"_s;
  const QStringList header = migrationTemplateHeaders(requireAadhaar);
  ExportRows rows;
  for (const QStringList &sample : migrationTemplateSamples()) rows << sample;
  try {
    co_await exportCsv(contextWidget, fileName, header, rows);
  } catch (const std::exception &e) {
    if (context) showSnack(context, QString::fromUtf8(e.what()));
  }
}

// Makes the button without a parent, so the caller has to put it somewhere that takes ownership,
// as the app bar's actions do here. The setting comes as a function and is asked at each click, so
// a value that changes after the button was made is still picked up.
QToolButton *templateDownloadButton(QWidget *owner, std::function<bool()> requireAadhaar) {
  auto *b = new QToolButton;
  b->setObjectName(u"downloadTemplate"_s);
  b->setIcon(kvKeyIcon(u"download"_s, kvColor(Kv::ink)));
  b->setToolTip(u"Download Template"_s);
  b->setAccessibleName(u"Download Template"_s);
  b->setAutoRaise(true);
  // `owner` is the connection's context object: once it is destroyed the handler no longer runs,
  // so the captured pointer is not used after that.
  QObject::connect(b, &QToolButton::clicked, owner, [owner, requireAadhaar] { saveMigrationTemplate(owner, requireAadhaar()); });
  return b;
}

// Joins two flat lists into classes that carry their section names. Classes are ordered by level
// and then by name, and a section belongs to the class whose id equals its class_id. A section
// that matches no class is left out, and a class without sections stays in with an empty list. The
// inputs are not changed, as the sorting is done on a copy.
std::vector<SchoolClass> migrationClassList(const std::vector<Json> &classes, const std::vector<Json> &sections) {
  std::vector<Json> sorted = classes;
  // A stable sort, so two classes with the same level and name keep the order in which they were
  // passed in.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Json &a, const Json &b) {
    // value() throws on JSON that is not an object, hence the check first; such an entry is
    // compared with a null level.
    const qint64 la = migrationWhole(a.is_object() ? a.value("level", Json()) : Json());
    const qint64 lb = migrationWhole(b.is_object() ? b.value("level", Json()) : Json());
    if (la != lb) return la < lb;
    // Names are compared as plain text, so at equal levels "Class 10" comes before "Class 2". It
    // is the level that puts classes in their natural order.
    return fieldText(a, "name") < fieldText(b, "name");
  });
  std::vector<SchoolClass> out;
  for (const Json &c : sorted) {
    SchoolClass item{fieldText(c, "id"), fieldText(c, "name"), {}};
    // The full section list is scanned once per class, so the work grows with classes times
    // sections.
    for (const Json &s : sections)
      if (fieldText(s, "class_id") == item.id) item.sections << fieldText(s, "name");
    // Section names are sorted here, which makes their order on the page independent of the order
    // in which they were passed in.
    std::stable_sort(item.sections.begin(), item.sections.end());
    out.push_back(std::move(item));
  }
  return out;
}

namespace {

// Text only: no row is checked here. The wording has to be kept in step by hand with the rules
// that refuse rows, or the page will promise something else than the upload does.
QWidget *warningBox(bool requireAadhaar) {
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  col->addWidget(plainLine(u"Rows are refused when"_s, nullptr, Kv::ink, 13, 700));
  // The second bullet is the one that depends on the setting: it either lists missing Aadhaar
  // numbers as a reason for refusal or says in brackets that they are optional.
  const QStringList bullets{
      u"• Full Name, Admission No., Gender, Date of Birth, Class or Section is empty, or the row has no parent's name or "
      u"no mobile number (Contact No. or a parent's);"_s,
      requireAadhaar ? u"• an Aadhaar number is missing: this school requires the student's, father's and mother's Aadhaar "
                       u"at admission (Admission Settings), on this sheet as on the Add Student form;"_s
                     : u"• (Aadhaar numbers are optional: this school does not require Aadhaar at admission, see Admission "
                       u"Settings);"_s,
      u"• a mobile number is not 10 digits, a date is not YYYY-MM-DD, the gender is not Male, Female or Other, an Aadhaar "
      u"or APAAR number is not 12 digits, Hostel Required is not Yes or No, Transport Required is not No, One Way or Both "
      u"Way, or the Fee Plan is not one of the school's;"_s,
      u"• two students in the same class and section have the same roll number, or the same student appears twice in one "
      u"session;"_s,
      u"• the Session, Class or Section is not set up and the upload is not done by the principal (only the principal's "
      u"uploads add them)."_s};
  for (const QString &b : bullets) col->addWidget(plainLine(b, nullptr, Kv::ink, 13));
  col->addSpacing(8);
  col->addWidget(plainLine(u"One row is one student in one session. To bring a student's class history, put them on one row "
                           u"per session (same Admission No, a different Session). A student already in the school gets "
                           u"only the sessions they don't have yet, and details already on their profile are kept."_s,
                           nullptr, Kv::ink, 13));
  return tintBox(w, Kv::warnFill, opaque(0xFCD34D));
}

// Lists the template's columns in file order, with the label, whether it is needed, an example and
// the help text. Keys and sample cells are matched by position, so the first sample row must
// follow the order of migrationTemplateColumns().
QWidget *columnsCard(bool requireAadhaar) {
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(12);
  const QStringList keys = migrationTemplateColumns();
  // value(0) gives an empty list if there are no samples, where an index would be out of range;
  // the examples then show as "—".
  const QStringList sample = migrationTemplateSamples().value(0);
  for (qsizetype i = 0; i < keys.size(); ++i) {
    const MigrationTarget *t = migrationTarget(keys[i]);
    // A key without a target is skipped, but i still moves on, so the examples after it stay lined
    // up with their columns.
    if (!t) continue;
    auto *entry = new QVBoxLayout;
    entry->setSpacing(2);
    auto *top = new QHBoxLayout;
    top->addWidget(plainLine(t->label, nullptr, Kv::ink, 13, 700), 1);
    const QString need = migrationRequiredText(*t, requireAadhaar);
    // The colour hangs on the exact word "Optional": any other text from migrationRequiredText()
    // is shown in the danger colour. Change that word in both places or optional columns turn red.
    auto *needLabel = plainLine(need, nullptr, need == u"Optional"_s ? Kv::muted : Kv::danger, 12, 600);
    needLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    top->addWidget(needLabel, 1);
    entry->addLayout(top);
    // A sample row shorter than the column list gives an empty string here, not an out-of-range
    // read.
    const QString example = sample.value(i);
    entry->addWidget(plainLine(u"Example: "_s + (example.isEmpty() ? u"—"_s : example), nullptr, Kv::secondary, 12));
    entry->addWidget(plainLine(migrationFieldHelp(keys[i]), nullptr, Kv::muted, 12));
    col->addLayout(entry);
  }
  return new KvCard(inner, u"Columns"_s);
}

} // namespace

MigrationTemplateScreen::MigrationTemplateScreen(bool requireAadhaar, QWidget *parent)
    : LoadingScreen(parent), requireAadhaar_(requireAadhaar) {
  setObjectName(u"migrationTemplateScreen"_s);
  setRefreshable(false);
  // Capturing `this` is fine because the screen is also the owner passed in, so the handler goes
  // away with it.
  QToolButton *download = templateDownloadButton(this, [this] { return requireAadhaar_; });
  setHeader(new KvAppBar({.title = u"Student Import Template"_s, .actions = {download}}, this));

  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(12);
  col->addWidget(plainLine(u"One row per student per session. The first row of your file holds these column names. The "
                           u"columns are the Add Student form's fields, by the form's names. Columns marked Required must "
                           u"be filled on every row (in the downloaded file their names end in *); each row also needs the "
                           u"student's name, one parent's name and one mobile number. The rest can be left blank."_s,
                           nullptr, Kv::secondary, 13));
  col->addWidget(columnsCard(requireAadhaar_));
  col->addWidget(warningBox(requireAadhaar_));
  auto *classes = new QWidget;
  auto *classCol = new QVBoxLayout(classes);
  classCol->setContentsMargins(0, 0, 0, 0);
  classCol->setSpacing(6);
  classCol->addWidget(plainLine(u"A row naming one of these goes into it (capital letters and spaces do not matter). A "
                                u"session, class or section that is not here is added when the principal provisions the "
                                u"batch, and every later row naming it goes into the same one."_s,
                                nullptr, Kv::secondary, 13));
  // Kept as a member because present() empties and refills this box; the rest of the page stays as
  // it is built here.
  classesBox_ = new QWidget;
  auto *listCol = new QVBoxLayout(classesBox_);
  listCol->setContentsMargins(0, 0, 0, 0);
  listCol->setSpacing(4);
  auto *bar = new QProgressBar;
  // A range of 0 to 0 makes Qt show a moving busy bar instead of a percentage. It stays until
  // present() clears the box.
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setFixedHeight(3);
  bar->setAccessibleName(u"Loading the classes"_s);
  listCol->addWidget(bar);
  classCol->addWidget(classesBox_);
  col->addWidget(new KvCard(classes, u"Classes and sections in your school"_s));
  col->addStretch(1);
  setContent(readableScroll(page, 900));
}

// Returns an object with a "classes" and a "sections" array, both there from the start and
// possibly empty. present() indexes the two keys without a check, so neither may be dropped.
QCoro::Task<Json> MigrationTemplateScreen::fetch() {
  ApiClient *c = sessionClientOf(this);
  Json out{{"classes", Json::array()}, {"sections", Json::array()}};
  // Without a session client there is nothing to ask, and the empty arrays lead present() to its
  // "No classes" text.
  if (!c) co_return out;
  ErpApi api(*c);
  // a failed read counts as no classes or no sections
  auto classesRead = tryLoad<ErpApi::List>([&api] { return api.classes(); }); // named: GCC 12 and co_await temporaries
  // The two reads run one after the other: the sections are requested after the classes have been
  // answered. Both lambdas hold a reference to api, which lives in this coroutine until the end.
  const std::optional<ErpApi::List> classes = co_await std::move(classesRead);
  auto sectionsRead = tryLoad<ErpApi::List>([&api] { return api.sections(); });
  const std::optional<ErpApi::List> sections = co_await std::move(sectionsRead);
  // value_or turns a failed read into an empty list. If the classes load but the sections do not,
  // the classes are still listed, each with "no sections".
  for (const Json &c0 : classes.value_or(std::vector<Json>{})) out["classes"].push_back(c0);
  for (const Json &s0 : sections.value_or(std::vector<Json>{})) out["sections"].push_back(s0);
  co_return out;
}

// Turns the two arrays into rows of the classes box. Old content is cleared before the empty
// check, so the busy bar goes away whether or not there are classes.
void MigrationTemplateScreen::present(const Json &data) {
  std::vector<Json> classes, sections;
  for (const Json &c : data["classes"]) classes.push_back(c);
  for (const Json &s : data["sections"]) sections.push_back(s);
  const std::vector<SchoolClass> list = migrationClassList(classes, sections);
  clearLayout(classesBox_->layout());
  // The cast holds because the constructor gives classesBox_ a QVBoxLayout; using another layout
  // there means changing this line as well.
  auto *box = static_cast<QVBoxLayout *>(classesBox_->layout());
  if (list.empty()) {
    box->addWidget(plainLine(u"No classes are set up yet. The classes and sections your sheet names are added when the "
                             u"principal provisions it."_s,
                             nullptr, Kv::muted, 13));
    return;
  }
  // Names are counted in a pass of their own, so the note on shared names can appear under the
  // first of two equal classes as well as the second. With "Class 8" present twice, its count is 2
  // and both get the note.
  QHash<QString, int> seen;
  for (const SchoolClass &c : list) ++seen[c.name];
  for (const SchoolClass &c : list) {
    // the name in bold, then its sections
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    auto *name = plainLine(c.name, nullptr, Kv::ink, 13, 700);
    // The name stays on one line while the section list beside it takes the remaining width.
    name->setWordWrap(false);
    row->addWidget(name);
    row->addWidget(plainLine(u"  "_s + (c.sections.isEmpty() ? u"no sections"_s : c.sections.join(u", "_s)), nullptr,
                             Kv::secondary, 13),
                   1);
    box->addLayout(row);
    // Names count as shared when they match exactly: "Class 8" and "class 8" are two names here
    // and get no note.
    if (seen.value(c.name) > 1)
      box->addWidget(plainLine(u"Two classes share this name (one per session, or a duplicate). A row goes to the one in "
                               u"its own session."_s,
                               nullptr, Kv::warnText, 12));
  }
}

} // namespace kavrel::migration
