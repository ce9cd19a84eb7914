/*
 * Issues certificates of one kind to a student or an employee: it loads the people, builds a form
 * from the kind's field list, records the certificate with the service and opens a printable
 * preview. fetch() packs the replies into one JSON object, and present() unpacks it into the
 * member lists from which draw() builds the form. Edits go into values_, while shown() lays the
 * attendance register's figures over them when the counts come from the register. issue()
 * validates, looks for an earlier certificate, posts, and only then opens the preview. Replies
 * that arrive late are matched against the current person or period before they are used.
 */
#include "features/certificates/certificate_issue_screen.h"

#include "core/api/erp_api.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "core/records/options.h"
#include "core/session/session.h"
#include "core/values/bounded_number.h"
#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "features/certificates/certificates_kit.h"
#include "features/common/app_scope.h"
#include "features/common/bottom_sheet.h"
#include "features/common/date_pick.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/wrap_check.h"
#include "features/print/certificate_pdf.h"
#include "features/print/pdf_print.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>
#include <set>

namespace kavrel {

namespace {

// fetch() has to return one JSON value, so records are written out here and read back by
// StudentRecord::fromJson() in present(). A field left out here is lost on that way. Absent
// optional values are written as null.
Json studentJson(const StudentRecord &s) {
  const auto opt = [](const std::optional<QString> &v) { return v ? Json(ss(*v)) : Json(); };
  return Json{{"id", ss(s.id)},
              {"admission_no", ss(s.admissionNo)},
              {"first_name", ss(s.firstName)},
              {"last_name", opt(s.lastName)},
              {"roll_no", opt(s.rollNo)},
              {"section_id", opt(s.sectionId)},
              {"date_of_birth", opt(s.dateOfBirth)},
              {"orig_admission_date", opt(s.origAdmissionDate)},
              {"created_at", opt(s.createdAt)},
              {"profile", s.profile}};
}

// The staff counterpart of studentJson(). The designation has to be carried along, as it fills
// certificate fields and supplies the list of designations to choose from.
Json staffJson(const StaffRecord &s) {
  return Json{{"id", ss(s.id)},
              {"employee_no", ss(s.employeeNo)},
              {"first_name", ss(s.firstName)},
              {"last_name", s.lastName ? Json(ss(*s.lastName)) : Json()},
              {"designation", ss(s.designation)}};
}

// Ids are compared as text throughout this screen, so it does not matter whether the service sends
// a number or a string. A missing or null id becomes empty text.
QString idText(const Json &row, const char *key) {
  if (!row.is_object() || !row.contains(key) || row[key].is_null()) return {};
  return textOf(row[key]);
}

QPushButton *actionButton(const QString &label, const QString &name, bool filled) {
  auto *b = new QPushButton(label);
  b->setObjectName(name);
  b->setProperty("kind", filled ? u"filled"_s : u"outlined"_s);
  b->setAccessibleName(label);
  return b;
}

} // namespace

CertificateIssueScreen::CertificateIssueScreen(QString kind, QWidget *parent)
    : LoadingScreen(parent), kind_(std::move(kind)) {
  setObjectName(u"certificateIssueScreen"_s);
  setHeader(new KvAppBar({.title = heading()}, this));
  setRetry(u"Retry"_s);
  setLoadingText(forStudents() ? u"Loading the roll"_s : u"Loading the staff"_s);
  auto *page = new QWidget;
  // This layout stays for the life of the page, and draw() empties and refills it.
  form_ = new QVBoxLayout(page);
  form_->setContentsMargins(16, 12, 16, 24);
  form_->setSpacing(12);
  setContent(readableScroll(page, 880));
}

QString CertificateIssueScreen::failureText(const QString &message) const {
  return message.isEmpty() ? u"Could not load the roll"_s : message;
}

QCoro::Task<Json> CertificateIssueScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  Json out = Json::object();
  // Without a client the result is an empty object, which present() shows as an empty roll or
  // staff list.
  if (!client) co_return out;
  KavrelApi api(*client);
  ErpApi &erp = api.erp;
  const bool students = forStudents();
  // Employee certificates need no classes, sections or years, so this branch reads the staff alone
  // and leaves the other keys out.
  if (!students) {
    const std::vector<StaffRecord> staff = co_await erp.allStaff();
    Json rows = Json::array();
    for (const StaffRecord &s : staff) rows.push_back(staffJson(s));
    out["staff"] = rows;
    co_return out;
  }
  // the four reads go out together
  const std::optional<QString> everySection;
  // The calls are started here and awaited further down. Their arguments are named locals, so they
  // outlive the statements that start the reads.
  auto studentsRead = erp.allStudents(everySection);
  auto classesRead = erp.classes();
  auto sectionsRead = erp.sections();
  const QString source = u"sessions"_s;
  auto sessionsRead = Options::instance().resolve(api, source);
  // If one of these four fails, the exception leaves fetch() and the whole load fails. The years
  // below are read through tryLoad() instead, so the screen still works without them.
  const std::vector<StudentRecord> roll = co_await std::move(studentsRead);
  const ErpApi::List classes = co_await std::move(classesRead);
  const ErpApi::List sections = co_await std::move(sectionsRead);
  const QStringList sessions = co_await std::move(sessionsRead);
  // without the years there is no period, and every class is offered
  auto yearsRead = tryLoad<ErpApi::List>([&erp] { return erp.academicYears(); });
  const std::optional<ErpApi::List> years = co_await std::move(yearsRead);
  Json rows = Json::array();
  for (const StudentRecord &s : roll) rows.push_back(studentJson(s));
  out["students"] = rows;
  out["classes"] = Json(classes);
  out["sections"] = Json(sections);
  Json names = Json::array();
  for (const QString &n : sessions) names.push_back(ss(n));
  out["sessions"] = names;
  out["years"] = years ? Json(*years) : Json::array();
  co_return out;
}

// Runs after every load and rebuilds all lists. The chosen person is kept as an id and not as a
// pointer, so the choice survives a reload and is looked up again in the new lists.
void CertificateIssueScreen::present(const Json &data) {
  students_.clear();
  staff_.clear();
  // A missing key, a value that is no array and rows that are no objects all come out as fewer or
  // no rows. That lets the same code read the student result and the staff result, which carry
  // different keys.
  const auto list = [&](const char *key) {
    std::vector<Json> out;
    if (data.contains(key) && data[key].is_array())
      for (const Json &row : data[key])
        if (row.is_object()) out.push_back(row);
    return out;
  };
  for (const Json &row : list("students")) students_.push_back(StudentRecord::fromJson(row));
  for (const Json &row : list("staff")) staff_.push_back(StaffRecord::fromJson(row));
  classes_ = list("classes");
  sections_ = list("sections");
  years_ = list("years");
  sessionNames_.clear();
  if (data.contains("sessions"))
    for (const Json &n : data["sessions"]) sessionNames_ << textOf(n);
  classNames_.clear();
  // Classes are offered by name, and each name once. Two classes called "5" in different years
  // make one choice, and the filter on it matches students of both.
  for (const Json &c : classes_)
    if (const QString n = fieldText(c, "name"); !classNames_.contains(n)) classNames_ << n;
  if (forStudents() ? students_.empty() : staff_.empty()) {
    showEmpty({.text = forStudents() ? u"No students on the roll yet. Add students before issuing certificates."_s
                                     : u"No employees on the staff list yet."_s,
               .icon = KvIcon::users});
    return;
  }
  // The period has to be filled in before the form is drawn, since the date fields take their text
  // from values_.
  startPeriod();
  draw();
}

// ---- derived values ------------------------------------------------------------------------

std::vector<CertField> CertificateIssueScreen::allFields() const {
  // The issue date is not part of the kind's own field list and is put in front here. Code that
  // needs it for checking or drawing has to use this list.
  std::vector<CertField> out{issueDateField()};
  for (const CertField &f : certificateFields(kind_)) out.push_back(f);
  return out;
}

// One field with a register role is enough to tie a student certificate to attendance. Employee
// certificates never are.
bool CertificateIssueScreen::usesRegister() const {
  if (!forStudents()) return false;
  for (const CertField &f : certificateFields(kind_))
    if (!f.registerRole.isEmpty()) return true;
  return false;
}

// When the counts are entered by hand, the start and end of the period disappear from the form,
// and with them from the required fields and from the printed rows.
std::vector<CertField> CertificateIssueScreen::visibleFields() const {
  std::vector<CertField> out;
  for (const CertField &f : allFields())
    if (!(usesRegister() && countsByHand_ && (f.registerRole == u"start" || f.registerRole == u"end")))
      out.push_back(f);
  return out;
}

QString CertificateIssueScreen::periodFrom() const {
  return values_.value(certRegisterKey(certificateFields(kind_), u"start"_s)).trimmed();
}
QString CertificateIssueScreen::periodTo() const {
  return values_.value(certRegisterKey(certificateFields(kind_), u"end"_s)).trimmed();
}

// Names the question a set of totals answers. Person 42 with a period from 2025-04-01 to
// 2026-03-31 gives "42|2025-04-01|2026-03-31". A change of any part makes the held totals stop
// matching.
QString CertificateIssueScreen::totalsKey() const {
  return person_.value_or(QString()) + u"|"_s + periodFrom() + u"|"_s + periodTo();
}

// Returns the totals only while they belong to the person and period now on the form. After a
// change they count as absent at once, even before the next read has begun.
std::optional<Json> CertificateIssueScreen::liveTotals() const {
  if (!fromRegister() || !person_ || !periodOk() || heldKey_ != totalsKey()) return std::nullopt;
  return totals_;
}

// The values as they are displayed, checked and printed. Register figures replace the two counts
// in a copy, so counts typed by hand stay in values_ and return when the user switches back to
// them.
CertValues CertificateIssueScreen::shown() const {
  if (!fromRegister()) return values_;
  CertValues out = values_;
  const std::optional<Json> live = liveTotals();
  // Without matching totals, or when the number is not an acceptable count, the figure is empty. A
  // previous student's count therefore never stands in for a missing one.
  const auto figure = [&](const char *key) -> QString {
    if (!live) return {};
    const std::optional<qint64> n = boundedCount(live->value(key, Json()));
    return n ? QString::number(*n) : QString();
  };
  const std::vector<CertField> &fields = certificateFields(kind_);
  out[certRegisterKey(fields, u"workingDays"_s)] = figure("working_days");
  out[certRegisterKey(fields, u"present"_s)] = figure("present");
  return out;
}

// Class "5" with section "A" reads "5 - A". A section that is not in the list gives empty text,
// and so does an empty id that matches nothing.
QString CertificateIssueScreen::sectionLabel(const QString &sectionId) const {
  for (const Json &s : sections_)
    if (idText(s, "id") == sectionId) {
      QString className;
      for (const Json &c : classes_)
        if (idText(c, "id") == idText(s, "class_id")) className = fieldText(c, "name");
      return QString(className + u" - "_s + fieldText(s, "name")).trimmed();
    }
  return {};
}

// A student without a section, or with one that is not in the list, has no class name here. Such
// students appear under no class filter, only when none is set.
QString CertificateIssueScreen::classOfStudent(const StudentRecord &st) const {
  if (!st.sectionId) return {};
  for (const Json &s : sections_)
    if (idText(s, "id") == *st.sectionId)
      for (const Json &c : classes_)
        if (idText(c, "id") == idText(s, "class_id")) return fieldText(c, "name");
  return {};
}

// The result points into students_, so it holds only until the next present() refills that list.
// Anything needed after a suspension has to be copied first.
const StudentRecord *CertificateIssueScreen::student() const {
  if (!person_ || !forStudents()) return nullptr;
  for (const StudentRecord &s : students_)
    if (s.id == *person_) return &s;
  return nullptr;
}

const StaffRecord *CertificateIssueScreen::staffMember() const {
  if (!person_ || forStudents()) return nullptr;
  for (const StaffRecord &s : staff_)
    if (s.id == *person_) return &s;
  return nullptr;
}

// Only students are narrowed by the class filter, which compares names. The number in brackets
// helps to tell people of the same name apart and is left out when it is empty.
std::vector<Choice> CertificateIssueScreen::people() const {
  std::vector<Choice> out;
  if (forStudents()) {
    for (const StudentRecord &s : students_) {
      if (!classFilter_.isEmpty() && classOfStudent(s) != classFilter_) continue;
      out.push_back({s.id, s.name() + (s.admissionNo.isEmpty() ? QString() : u" ("_s + s.admissionNo + u")"_s)});
    }
  } else {
    for (const StaffRecord &s : staff_)
      out.push_back({s.id, s.name() + (s.employeeNo.isEmpty() ? QString() : u" ("_s + s.employeeNo + u")"_s)});
  }
  return out;
}

std::vector<QString> CertificateIssueScreen::choicesFor(const CertField &field) const {
  QStringList raw;
  if (field.optionsFrom == u"sessions") {
    raw = sessionNames_;
  } else if (field.optionsFrom == u"classSections") {
    // The id of the chosen session's year. A year without a name is known by its code. The id
    // stays empty when no session is chosen or none matches, and then every class is kept below.
    QString yearId;
    for (const Json &y : years_) {
      const QString name = fieldText(y, "name").isEmpty() ? fieldText(y, "code") : fieldText(y, "name");
      if (!sessionName_.isEmpty() && name == sessionName_) yearId = idText(y, "id");
    }
    // Sections are offered only if their class belongs to the chosen year. A class that names no
    // year is kept too, as nothing says it belongs elsewhere.
    std::set<QString> kept;
    for (const Json &c : classes_)
      if (yearId.isEmpty() || idText(c, "academic_year_id").isEmpty() || idText(c, "academic_year_id") == yearId)
        kept.insert(idText(c, "id"));
    for (const Json &s : sections_)
      if (kept.count(idText(s, "class_id"))) raw << sectionLabel(idText(s, "id"));
  } else if (field.optionsFrom == u"designations") {
    // The set removes repeated designations and sorts them. Blank ones are skipped and the rest
    // trimmed, so "Clerk" and "Clerk " make one choice.
    std::set<QString> names;
    for (const StaffRecord &s : staff_)
      if (!s.designation.trimmed().isEmpty()) names.insert(s.designation.trimmed());
    for (const QString &n : names) raw << n;
  } else {
    raw = field.options;
  }
  // The current value is offered even if the list does not contain it, for example one filled in
  // from the person's record. Without this the picker would have no entry for it.
  const QString present = values_.value(field.key);
  if (!present.isEmpty() && !raw.contains(present)) raw << present;
  // Drops empty texts and repeats while keeping the order, so session names stay as they came.
  std::vector<QString> out;
  for (const QString &c : raw)
    if (!c.isEmpty() && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  return out;
}

// ---- changes ---------------------------------------------------------------------------------

void CertificateIssueScreen::startPeriod() {
  if (!usesRegister()) return;
  std::optional<Json> year;
  if (!sessionName_.isEmpty())
    for (const Json &y : years_) {
      const QString name = fieldText(y, "name").isEmpty() ? fieldText(y, "code") : fieldText(y, "name");
      if (name == sessionName_) {
        year = y;
        break;
      }
    }
  // The year marked as current is used when no session is chosen, and also when the chosen name
  // matches no year.
  if (!year)
    for (const Json &y : years_)
      if (y.value("is_current", Json(false)) == true) {
        year = y;
        break;
      }
  // When no period can be worked out, both dates keep what they hold. Otherwise both are
  // overwritten, including dates the user picked.
  if (const auto period = sessionPeriod(year)) {
    const std::vector<CertField> &fields = certificateFields(kind_);
    values_[certRegisterKey(fields, u"start"_s)] = period->first;
    values_[certRegisterKey(fields, u"end"_s)] = period->second;
  }
}

// Copies what the person's record knows into the form. With nobody selected, or an id that is not
// in the list, it changes nothing.
void CertificateIssueScreen::fillFromRecord() {
  CertFillInput in;
  if (const StudentRecord *s = student()) {
    in = {.admissionNo = s->admissionNo,
          .createdAt = s->createdAt.value_or(QString()),
          .dateOfBirth = s->dateOfBirth.value_or(QString()),
          .origAdmissionDate = s->origAdmissionDate.value_or(QString()),
          .profile = s->profile,
          .rollNo = s->rollNo.value_or(QString()),
          .classSection = sectionLabel(s->sectionId.value_or(QString()))};
  } else if (const StaffRecord *m = staffMember()) {
    in.designation = m->designation;
  } else {
    return;
  }
  const CertValues filled = certFill(in);
  // Each field with a fill source is written, with empty text if the record has nothing for it.
  // That way no detail of the person chosen before stays on the new one's certificate.
  for (const CertField &f : certificateFields(kind_))
    if (!f.fill.isEmpty()) values_[f.key] = filled.value(f.fill);
}

// The period has to change before readTotals() runs, because the request and the key for its reply
// are both built from it.
void CertificateIssueScreen::chooseSession(const QString &name) {
  sessionName_ = name;
  duplicate_.reset();
  startPeriod();
  draw();
  readTotals();
}

void CertificateIssueScreen::chooseClass(const QString &name) {
  classFilter_ = name;
  // The selected student may not be in the new class, so the selection is dropped. With nobody
  // selected there are no totals to read, which is why none are requested here.
  person_.reset();
  duplicate_.reset();
  draw();
}

void CertificateIssueScreen::choosePerson(const QString &id) {
  person_ = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
  // The warning about an earlier certificate concerned the previous person, so it must not stay
  // next to the new one.
  duplicate_.reset();
  fillFromRecord();
  draw();
  readTotals();
}

void CertificateIssueScreen::setValue(const QString &key, const QString &value) {
  values_[key] = value;
  // Only the start and end of the period affect other parts of the form, namely the counts and the
  // attendance line. For other fields storing the value is enough, and the form is not rebuilt.
  const QString r = [&] {
    for (const CertField &f : certificateFields(kind_))
      if (f.key == key) return f.registerRole;
    return QString();
  }();
  if (r == u"start" || r == u"end") {
    draw();
    readTotals();
  }
}

// Switching changes which fields are visible and whether the two counts can be edited, so the form
// is rebuilt. readTotals() returns at once when the register is not in use.
void CertificateIssueScreen::setCountsByHand(bool on) {
  countsByHand_ = on;
  duplicate_.reset();
  draw();
  readTotals();
}

// May be called after any change, since it checks for itself whether there is something to ask.
// Callers do not wait for it; it redraws the form when the reply arrives.
QCoro::Task<void> CertificateIssueScreen::readTotals() {
  ApiClient *client = sessionClientOf(this);
  if (!client || !fromRegister() || !person_ || !periodOk()) co_return;
  const QString key = totalsKey();
  if (key == heldKey_ && (totals_ || totalsFailed_)) co_return;
  // The key is claimed and the old result cleared before the request goes out. Until the reply
  // comes liveTotals() is empty and the form says it is reading. If another person or period
  // claims the key meanwhile, this reply no longer matches and is ignored.
  heldKey_ = key;
  totals_.reset();
  totalsFailed_ = false;
  const QString path = u"/api/erp/attendance/student-totals?student_id="_s + encodeComponent(*person_) +
                       u"&start="_s + encodeComponent(periodFrom()) + u"&end="_s + encodeComponent(periodTo());
  QPointer<CertificateIssueScreen> self(this);
  std::optional<Json> reply;
  try {
    reply = co_await client->get(path);
  } catch (...) {
    reply.reset();
  }
  // a reply for an older person or period is dropped
  if (!self || self->heldKey_ != key) co_return;
  // A reply that is no JSON object counts as a failure, the same as a request that threw.
  if (reply && reply->is_object()) self->totals_ = *reply;
  else self->totalsFailed_ = true;
  self->draw();
}

// ---- issuing ---------------------------------------------------------------------------------

std::vector<CertRow> CertificateIssueScreen::printedRows() const {
  // Printed from shown() and not from values_, so register figures appear on paper exactly as they
  // do on the form.
  const CertValues now = shown();
  CertValues printed;
  std::vector<CertField> fields;
  for (const CertField &f : visibleFields()) {
    // The issue date is left out here and added after all other rows, so it comes last on the
    // certificate although it comes first on the form.
    if (f.key == issueDateField().key) continue;
    fields.push_back(f);
    // Computed fields have no entry of their own to print and are worked out from the same values
    // as the rest.
    printed[f.key] = f.computed ? certComputed(f, now) : now.value(f.key);
  }
  const bool student = forStudents();
  std::vector<CertRow> rows = certificateRows(fields, printed, student ? classFilter_ : QString(),
                                              student ? sessionName_ : QString());
  rows.emplace_back(u"Date of Issue"_s, certDay(values_.value(issueDateField().key).trimmed()));
  return rows;
}

// The steps run from cheap to costly: checks on the form, the register's figures, the search for
// an earlier certificate, the post and the preview. Each stops with a message when it cannot go
// on. Passing true skips only the search, so the form is checked again in full when the user
// decides to issue another one.
QCoro::Task<void> CertificateIssueScreen::issue(bool anyway) {
  ApiClient *client = sessionClientOf(this);
  // Return in a text field also leads here, past the disabled button, so the flags themselves have
  // to stop a second run during the search or the post.
  if (!client || busy_ || checking_) co_return;
  const bool studentKind = forStudents();
  if (!person_) {
    showSnack(this, studentKind ? u"Please select a student"_s : u"Please select an employee"_s);
    co_return;
  }
  const CertValues now = shown();
  std::vector<CertField> required;
  // Counts taken from the register are exempt, because the test below reads values_, where they
  // may be blank. They are checked further down through liveTotals().
  for (const CertField &f : visibleFields())
    if (!(fromRegister() && (f.registerRole == u"workingDays" || f.registerRole == u"present"))) required.push_back(f);
  if (const auto missing = missingCertField(required, values_)) {
    showSnack(this, *missing);
    co_return;
  }
  const std::vector<CertField> every = allFields();
  for (const CertField &f : visibleFields()) {
    // The field's own rule comes first, and its message wins. The bounds are tested only for a
    // number that passed it and is not blank. Counts and amounts have different limits.
    std::optional<QString> problem = certFieldProblem(f, values_, every);
    // numbers are bounded before anything is sent or printed
    if (!problem && f.type == u"number" && !values_.value(f.key).trimmed().isEmpty()) {
      const NumberRule rule = f.count ? countRule() : amountRule();
      problem = readBounded(values_.value(f.key), f.label, rule).problem;
    }
    if (problem) {
      showSnack(this, *problem);
      co_return;
    }
  }
  // This check spans several fields, so it gets the values with the register's figures in them and
  // not the raw entries.
  if (const auto problem = certCheck(kind_, now)) {
    showSnack(this, *problem);
    co_return;
  }
  if (fromRegister()) {
    const std::optional<Json> live = liveTotals();
    // A failed read is tested before missing totals. In both cases liveTotals() is empty, and the
    // other order would report a failed read as one still running.
    if (totalsFailed_ && heldKey_ == totalsKey()) {
      showSnack(this, u"Could not read the attendance register. Try again."_s);
      co_return;
    }
    if (!live) {
      showSnack(this, u"Reading the attendance register…"_s);
      co_return;
    }
    // Zero marked days means there is nothing to certify from the register, so the user is sent to
    // another period or to entering the counts by hand. An unreadable figure counts as zero here.
    if (boundedCountOr(live->value("working_days", Json()), 0) == 0) {
      showSnack(this, u"No attendance is marked for this student in that period. Choose another period, or enter the counts by hand."_s);
      co_return;
    }
  }
  const QString issueDate = values_.value(issueDateField().key).trimmed();
  const std::optional<Json> figures =
      attendanceFigures(certificateFields(kind_), now, periodFrom(), periodTo(), fromRegister());
  const StudentRecord *st = student();
  const StaffRecord *member = staffMember();
  const QString name = st ? st->name() : member ? member->name() : QString();
  const QString number = st ? st->admissionNo : member ? member->employeeNo : QString();
  // Kept to find out after the lookup whether the form still shows the same person.
  const QString personId = *person_;
  // copied now: a reload during the lookup replaces the lists these point into
  const QString studentId = st ? st->id : QString();
  const QString studentClass = st ? classOfStudent(*st) : QString();
  QPointer<CertificateIssueScreen> self(this);
  const QString heading = this->heading();

  if (!anyway) {
    checking_ = true;
    draw();
    // Searches by admission or employee number, and by name only when there is no number. A search
    // can also return other people, so existingCertificate() goes through the result with the
    // number, the name and the id.
    const QString lookup = u"/api/erp/certificates?limit=50&cert_type="_s + encodeComponent(kind_) + u"&q="_s +
                           encodeComponent(number.isEmpty() ? name : number);
    ApiClient &fresh = client->fresh();
    std::optional<Json> reply;
    bool failed = false;
    try {
      reply = co_await fresh.get(lookup);
    } catch (...) {
      failed = true;
    }
    if (!self) co_return;
    checking_ = false;
    // another person was chosen meanwhile: this answer is not about them
    if (person_ != std::optional<QString>(personId)) {
      draw();
      co_return;
    }
    // A failed search does not hold up the certificate: the user is told, and the code carries on
    // to the post. In the other branch the reply is certain to be set, as only an exception leaves
    // it empty.
    if (failed) {
      showSnack(this, u"Could not check for an earlier certificate — issuing anyway"_s);
    } else if (const auto earlier = existingCertificate(ApiClient::items(*reply), number, name, personId)) {
      // Storing the match makes draw() show the warning, whose button calls issue(true). Nothing
      // has been posted at this point.
      duplicate_ = earlier;
      showSnack(this, name + u" already has "_s + heading + u" "_s + fieldText(*earlier, "certificate_no"));
      draw();
      co_return;
    }
  }
  duplicate_.reset();
  // The class chosen in the filter is used first, and the student's own class only when no filter
  // is set. For an employee both can be empty, and the field is then left out of the request.
  QString classText = classFilter_;
  if (classText.isEmpty()) classText = studentClass;
  // Taken before the post, so the preview shows what the form held at that moment, even if someone
  // edits it while the reply is awaited.
  const std::vector<CertRow> rows = printedRows();

  Json body = Json::object();
  if (studentKind && !studentId.isEmpty()) body["student_id"] = ss(studentId);
  body["student_name"] = ss(name);
  if (!number.isEmpty()) body["adm_no"] = ss(number);
  if (!classText.isEmpty()) body["class_section"] = ss(classText);
  body["cert_type"] = ss(kind_);
  body["status"] = "issued";
  if (figures) body["attendance"] = *figures;
  if (const auto leaving = leavingDetails(kind_, values_)) body["transfer"] = *leaving;
  // the form's Due Amount; the service names the larger of it and what the bills still owe
  if (kind_ == u"transfer" || kind_ == u"fee")
    if (const BoundedNumber due = readBounded(values_.value(u"dueAmount"_s), u"Due Amount"_s, optionalRule(amountRule()));
        due.value && *due.value > 0)
      body["due_amount"] = *due.value;
  body["issued_date"] = ss(issueDate);

  // The flag is set before the redraw, which disables both Submit and the button for issuing
  // another one while the post runs.
  busy_ = true;
  draw();
  const QString path = u"/api/erp/certificates"_s;
  std::optional<Json> saved;
  QString problem;
  // The handlers only note a message. Everything that touches the screen waits until after the
  // check that it still exists, and an empty saved is what marks the failure.
  try {
    saved = co_await once(this, *client).post(path, body);
  } catch (const ApiError &e) {
    problem = e.message;
  } catch (...) {
    problem = u"The certificate was not issued."_s;
  }
  if (!self) co_return;
  busy_ = false;
  // a certificate the register does not hold is never printed: it would carry no number
  if (!saved) {
    showSnack(this, problem.isEmpty() ? u"The certificate was not issued."_s : problem);
    draw();
    co_return;
  }
  // The number may arrive as text or as a JSON number. If it is missing or null, the certificate
  // still counts as issued, and the message and the preview go without it.
  const QString certNo = saved->is_object() && saved->contains("certificate_no") && !(*saved)["certificate_no"].is_null()
                             ? textOf((*saved)["certificate_no"])
                             : QString();
  showSnack(this, certNo.isEmpty() ? u"Certificate issued"_s : u"Certificate "_s + certNo + u" issued"_s);
  draw();
  openPreview(name, rows, certNo);
}

QString CertificateIssueScreen::schoolName() const { return schoolNameOf(this); }

void CertificateIssueScreen::openPreview(const QString &name, const std::vector<CertRow> &rows, const QString &number) {
  // One preview at a time: an earlier sheet is discarded before the new one takes its place.
  if (preview_) preview_->deleteLater();
  auto *sheet = new BottomSheet(this, 0.85, true);
  sheet->setObjectName(u"certificatePreview"_s);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  preview_ = sheet;
  auto *col = new QVBoxLayout(sheet->body());
  col->setContentsMargins(20, 12, 20, 16);
  col->setSpacing(8);
  auto *top = new QHBoxLayout;
  top->addWidget(plainLine(u"Certificate Preview"_s, nullptr, Kv::ink, 16, 700), 1);
  auto *print = actionButton(u"Print / PDF"_s, u"printCertificate"_s, true);
  top->addWidget(print);
  col->addLayout(top);
  // This overload lays out a page inside the sheet. The one called in the print handler below has
  // the same name but builds the section for the PDF, so a change to the certificate's wording or
  // rows may be needed in both.
  QVBoxLayout *body = certificatePage(col, 8);
  const QString school = schoolName();
  auto *schoolLine = plainLine(school.toUpper(), nullptr, Kv::ink, 18, 800);
  schoolLine->setAlignment(Qt::AlignHCenter);
  body->addWidget(schoolLine);
  auto *headingLine = plainLine(heading(), nullptr, Kv::brand, 14, 700);
  headingLine->setAlignment(Qt::AlignHCenter);
  body->addWidget(headingLine);
  body->addSpacing(8);
  body->addWidget(plainLine(certificateLead(name, forStudents()), nullptr, Kv::ink, 13, 400));
  for (const CertRow &row : rows) {
    auto *line = new QHBoxLayout;
    line->addWidget(plainLine(row.first, nullptr, Kv::muted, 13, 400), 1);
    auto *value = plainLine(row.second, nullptr, Kv::ink, 13, 600);
    value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    line->addWidget(value, 1);
    body->addLayout(line);
  }
  body->addSpacing(24);
  auto *sign = plainLine(u"Principal"_s, nullptr, Kv::ink, 13, 700);
  sign->setAlignment(Qt::AlignRight);
  body->addWidget(sign);
  body->addStretch(1);
  QPointer<CertificateIssueScreen> self(this);
  const QString title = heading();
  const bool studentKind = forStudents();
  // Everything the page needs is captured by value, so printing repeats what the preview shows
  // even after the form has changed. The sheet is the connection's context, so the handler goes
  // away with it, while the screen is checked separately because printing needs it.
  connect(print, &QPushButton::clicked, sheet, [self, title, number, name, rows, school, studentKind] {
    if (!self) return;
    std::vector<PdfSection> pages{certificatePage(number, title, name, rows, school, studentKind)};
    printPages(self, sessionClientOf(self), title, std::move(pages));
  });
  sheet->open();
}

// ---- drawing ---------------------------------------------------------------------------------

QString CertificateIssueScreen::attendanceLine(int *tone) const {
  *tone = 0;
  // The cases are tested in order, each relying on those before it: no totals are expected without
  // a person and a valid period. The tone is 0 for plain information, 1 for a warning and 2 for an
  // error, and draw() turns it into a colour.
  if (countsByHand_)
    return u"Counts entered by hand, for a period the school did not keep in Kavrel. They print exactly as typed."_s;
  if (!person_)
    return u"Choose a student: their working days and days present are counted from the attendance register for the period."_s;
  if (!periodOk()) return u"Choose the period the certificate covers; it cannot end after today."_s;
  // Tested before the totals, since a failed read also leaves them empty and would otherwise read
  // as one in progress. The key check keeps an earlier person's failure from being reported here.
  if (totalsFailed_ && heldKey_ == totalsKey()) {
    *tone = 2;
    return u"Could not read the attendance register for this student."_s;
  }
  const std::optional<Json> live = liveTotals();
  if (!live) return u"Reading the attendance register…"_s;
  const int working = boundedCountOr(live->value("working_days", Json()), 0);
  // With 200 marked days, 180 present and 5 late, the line says marked on 200 days, attended 180
  // (5 of them late). The bracket is left out when nobody was late.
  if (working > 0) {
    const int present = boundedCountOr(live->value("present", Json()), 0);
    const int late = boundedCountOr(live->value("late", Json()), 0);
    return u"From the attendance register: marked on "_s + QString::number(working) + u" days between "_s +
           certDay(periodFrom()) + u" and "_s + certDay(periodTo()) + u", attended "_s + QString::number(present) +
           (late > 0 ? u" ("_s + QString::number(late) + u" of them late)"_s : QString()) + u"."_s;
  }
  *tone = 1;
  return u"No attendance is marked for this student between "_s + certDay(periodFrom()) + u" and "_s +
         certDay(periodTo()) + u". Choose another period, or enter the counts by hand."_s;
}

// Builds the control for one field: read-only text for computed values and register counts,
// otherwise a picker, a date field or a text box according to the type. The editable ones carry a
// line for their problem underneath.
QWidget *CertificateIssueScreen::fieldControl(const CertField &f) {
  QPointer<CertificateIssueScreen> self(this);
  const CertValues now = shown();
  const QString caption = f.label + (f.required && !f.computed ? u" *"_s : QString());
  const QString name = u"field-"_s + f.key;
  // These values have no place in values_ that the user could edit. The box shows the text from
  // shown(), or a hint about what is still needed, and is rebuilt with each draw().
  if (f.computed || (fromRegister() && (f.registerRole == u"workingDays" || f.registerRole == u"present"))) {
    QString text;
    if (f.computed) {
      text = certComputed(f, now);
      if (text.isEmpty()) text = u"Worked out for you"_s;
    } else {
      text = now.value(f.key);
      // The hint names the first thing that is lacking: the student, then the period, then the
      // register's reply.
      if (text.isEmpty())
        text = !person_ ? u"Choose a student"_s : periodOk() ? u"Reading the register…"_s : u"Choose the period"_s;
    }
    auto *edit = new QLineEdit(text);
    edit->setReadOnly(true);
    edit->setObjectName(name);
    edit->setAccessibleName(f.computed ? f.label : caption);
    return new FieldLabel(f.computed ? f.label : caption, edit);
  }
  auto *box = new QWidget;
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  auto *error = plainLine(QString(), nullptr, Kv::danger, 12, 400);
  error->setObjectName(name + u"-problem"_s);
  const std::vector<CertField> every = allFields();
  // Captures copies of the field and the list, because the handler for typed text runs long after
  // this call has returned and its locals are gone.
  const auto showProblem = [error, f, every](const CertValues &values) {
    const std::optional<QString> p = certFieldProblem(f, values, every);
    error->setText(p.value_or(QString()));
    error->setVisible(p.has_value());
  };
  if (f.type == u"select") {
    std::vector<Choice> choices;
    for (const QString &c : choicesFor(f)) choices.push_back({c, c});
    const QString v = values_.value(f.key);
    auto *p = new KvPicker({.label = caption,
                            .value = v.isEmpty() ? std::nullopt : std::optional<QString>(v),
                            .choices = std::move(choices),
                            .onChanged = [self, key = f.key](QString c) { if (self) self->setValue(key, c); },
                            .labelAbove = true});
    p->setObjectName(name);
    p->combo()->setAccessibleName(caption);
    col->addWidget(p);
  } else if (f.type == u"date") {
    const QString v = values_.value(f.key);
    const QString shownText = v.isEmpty() ? u"Select…"_s : certDay(v);
    // Fields that may not lie in the future end today. The others still need an upper limit for
    // the date picker and get a distant one.
    const QDate last = f.notFuture ? Clock::today() : QDate(2100, 1, 1);
    QDate first(1950, 1, 1);
    // The other date becomes the earliest choice only if it can be read and is not after the last
    // allowed day. Otherwise the lower limit would pass the upper one, and std::clamp below
    // requires that it does not.
    if (!f.notBefore.isEmpty())
      if (const auto d = parseIsoDate(values_.value(f.notBefore).trimmed()); d && *d <= last) first = *d;
    const QDate start = std::clamp(parseIsoDate(v.trimmed()).value_or(Clock::today()), first, last);
    auto *tap = new PlatformTapField(shownText,
                               [self, key = f.key, start, first, last, caption] {
                                 if (!self) return;
                                 // The picker is awaited in a lambda without captures that gets
                                 // all it needs as parameters. Parameters are kept with the
                                 // suspended coroutine, whereas captures would vanish with the
                                 // temporary lambda object.
                                 [](QPointer<CertificateIssueScreen> s, QString key, DatePickArgs args) -> QCoro::Task<void> {
                                   const auto picked = co_await pickDate(s, args);
                                   if (s && picked) {
                                     // Any date field may be what a computed field or another
                                     // date's limit depends on, so the whole form is redrawn. A
                                     // cancelled picker changes nothing.
                                     s->values_[key] = isoDate(*picked);
                                     s->draw();
                                     s->readTotals();
                                   }
                                 }(self, key, dateArgs(start, first, last, caption));
                               },
                               KvIcon::dropDown);
    tap->setObjectName(name);
    tap->setAccessibleName(caption);
    col->addWidget(new FieldLabel(caption, tap));
  } else {
    auto *edit = new QLineEdit(values_.value(f.key));
    edit->setObjectName(name);
    edit->setAccessibleName(caption);
    if (f.type == u"number") {
      edit->setInputMethodHints(f.count ? Qt::ImhDigitsOnly : Qt::ImhFormattedNumbersOnly);
      // Keyboard hints only suggest a layout, so the validator is what keeps other characters out
      // of a count. The pattern accepts empty text, so the field can be cleared.
      if (f.count)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d*"_s), edit));
    }
    // Typing stores the text and updates this field's message without redrawing the form, which
    // would replace the box under the cursor. The signal is sent for the user's edits only, not
    // for text set by code.
    connect(edit, &QLineEdit::textEdited, this, [self, key = f.key, showProblem](const QString &t) {
      if (!self) return;
      self->values_[key] = t;
      showProblem(self->values_);
    });
    connect(edit, &QLineEdit::returnPressed, this, [self] {
      if (self) self->issue();
    });
    col->addWidget(new FieldLabel(caption, edit));
  }
  // Run once while building, so a problem already present is visible after each redraw and the
  // line is hidden when there is none.
  showProblem(values_);
  col->addWidget(error);
  return box;
}

// Rebuilds the whole form from the members, so whatever has to survive a redraw must be stored in
// them first and not only in a widget.
void CertificateIssueScreen::draw() {
  clearLayout(form_);
  QPointer<CertificateIssueScreen> self(this);
  const bool studentKind = forStudents();
  // who
  auto *whoHost = new QWidget;
  auto *who = new QVBoxLayout(whoHost);
  who->setContentsMargins(0, 0, 0, 0);
  who->setSpacing(10);
  const auto textChoices = [](const QStringList &texts) {
    std::vector<Choice> out;
    for (const QString &t : texts) out.push_back({t, t});
    return out;
  };
  const auto picker = [&](const QString &label, const QString &objectName, const QString &value,
                          std::vector<Choice> choices, std::function<void(QString)> changed) {
    auto *p = new KvPicker({.label = label,
                            .value = value.isEmpty() ? std::nullopt : std::optional<QString>(value),
                            .choices = std::move(choices),
                            .onChanged = std::move(changed),
                            .labelAbove = true});
    p->setObjectName(objectName);
    p->combo()->setAccessibleName(label);
    who->addWidget(p);
  };
  if (studentKind) {
    picker(u"Session"_s, u"certSession"_s, sessionName_, textChoices(sessionNames_), [self](QString v) {
      // Choosing the value that is already set is ignored. For the class picker this matters most,
      // because chooseClass() would clear the selected student.
      if (self && v != self->sessionName_) self->chooseSession(v);
    });
    picker(u"Class"_s, u"certClass"_s, classFilter_, textChoices(classNames_), [self](QString v) {
      if (self && v != self->classFilter_) self->chooseClass(v);
    });
  }
  picker(studentKind ? u"Student *"_s : u"Employee *"_s, u"certPerson"_s, person_.value_or(QString()), people(),
         [self](QString id) {
           if (self && std::optional<QString>(id) != self->person_) self->choosePerson(id);
         });
  form_->addWidget(new KvCard(whoHost, u"Search "_s + (studentKind ? u"Student"_s : u"Employee"_s) + u" For Certificate"_s));
  // what
  auto *detailsHost = new QWidget;
  auto *details = new QVBoxLayout(detailsHost);
  details->setContentsMargins(0, 0, 0, 0);
  details->setSpacing(10);
  for (const CertField &f : visibleFields()) details->addWidget(fieldControl(f));
  if (usesRegister()) {
    int tone = 0;
    auto *line = plainLine(attendanceLine(&tone), nullptr, tone == 2 ? Kv::danger : tone == 1 ? Kv::warnText : Kv::muted,
                           12.5, 400);
    line->setObjectName(u"attendanceSource"_s);
    details->addWidget(line);
    // the longer sentence breaks onto a second line on a phone
    auto *byHand = new WrapCheck(u"Enter the counts by hand instead"_s);
    byHand->setObjectName(u"countsByHand"_s);
    // Set before the handler is connected. In the other order a checked box would emit its signal
    // during the draw, and setCountsByHand() would start another draw from inside this one.
    byHand->setChecked(countsByHand_);
    connect(byHand, &QCheckBox::toggled, this, [self](bool on) {
      if (self) self->setCountsByHand(on);
    });
    details->addWidget(byHand);
  }
  form_->addWidget(new KvCard(detailsHost, u"Certificate details"_s));
  // The warning stays until the user cancels, issues another one, or changes the person, the
  // class, the session or the way the counts are entered.
  if (duplicate_) {
    QString line = u"Duplicate certificate. "_s + fieldText(*duplicate_, "student_name") + u" already has "_s + heading() +
                   u" "_s + fieldText(*duplicate_, "certificate_no");
    const QString issued = fieldText(*duplicate_, "issued_date");
    // The date is added only if the text is long enough for a full yyyy-MM-dd date of ten
    // characters.
    if (issued.size() >= 10) line += u", issued "_s + certDay(issued);
    line += u". Nothing has been issued."_s;
    auto *warnHost = new QWidget;
    auto *warn = new QVBoxLayout(warnHost);
    warn->setContentsMargins(12, 10, 12, 10);
    auto *text = plainLine(line, nullptr, Kv::warnText, 13, 500);
    text->setObjectName(u"duplicateWarning"_s);
    warn->addWidget(text);
    auto *buttons = new QHBoxLayout;
    auto *cancel = actionButton(u"Cancel"_s, u"duplicateCancel"_s, false);
    connect(cancel, &QPushButton::clicked, this, [self] {
      if (!self) return;
      self->duplicate_.reset();
      self->draw();
    });
    auto *again = actionButton(u"Issue another anyway"_s, u"issueAnyway"_s, false);
    again->setEnabled(!busy_);
    connect(again, &QPushButton::clicked, this, [self] {
      if (self) self->issue(true);
    });
    buttons->addWidget(cancel, 1);
    buttons->addWidget(again, 1);
    warn->addLayout(buttons);
    warnHost->setStyleSheet(u"background: %1; border-radius: 10px;"_s.arg(kvCss(Kv::warnFill)));
    form_->addWidget(warnHost);
  }
  // The label tells the search for an earlier certificate from the normal state, while the button
  // is disabled during both the search and the post.
  auto *submit = actionButton(checking_ ? u"Checking…"_s : u"Submit"_s, u"certSubmit"_s, true);
  submit->setEnabled(!checking_ && !busy_);
  submit->setDefault(true);
  connect(submit, &QPushButton::clicked, this, [self] {
    if (self) self->issue();
  });
  form_->addWidget(submit);
  form_->addStretch(1);
}

} // namespace kavrel
