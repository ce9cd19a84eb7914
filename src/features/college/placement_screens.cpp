/*
 * Runs college placements for staff and students: recruiting companies, drives, the applicants of
 * a drive, the batch report and the student's own applications. The screens share one pattern, in
 * which fetch() reads JSON, present() clears the body and rebuilds it, and writes go out through a
 * sheet's submit() or through sendWrite(). The text and number functions at the top are used by
 * the screens and the CSV exports, so wording and column order are settled there. In the two
 * screens that write directly, busy_ lets one write run at a time, and widgets drawn meanwhile
 * come up disabled.
 */
#include "features/college/placement_screens.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "core/values/bounded_number.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/page_wait.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/common/length_limit.h"
#include "features/common/tap_frame.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::college_extras {

using namespace Qt::StringLiterals;
using college_core::toggleChips;

namespace {

// The order is relied on by index: the first six keys go with CompanySheet's fields_ and labels,
// and the seventh is its notes box.
const char *const kCompanyKeys[] = {"name", "sector", "website", "contact_name", "contact_email", "contact_phone", "notes"};
// The stages a staff member can set. "withdrawn" is left out because it comes from the student's
// side; applicantCard() returns before building a picker for it.
const QStringList kWorking = {u"applied"_s, u"shortlisted"_s, u"selected"_s, u"rejected"_s};
// an offer past this many lakhs a year is a slip of the keyboard
constexpr double kMostLpa = 10'000;

QString blankTo(const QString &t, const QString &dash) { return t.trimmed().isEmpty() ? dash : t; }

// Keeps the order and drops blank parts, so a join puts no separator beside an empty value. The
// parts kept are not trimmed.
QStringList nonBlank(std::initializer_list<QString> parts) {
  QStringList out;
  for (const QString &p : parts)
    if (!p.trimmed().isEmpty()) out << p;
  return out;
}

QString lpa(const Json &v) { return numText(v) + u" LPA"_s; }

QString capitalised(const QString &s) { return s.isEmpty() ? s : s.left(1).toUpper() + s.mid(1); }

// A tile's row: text on the left, `trailing` on the right, the whole row opening something.
TapFrame *tappableTile(QVBoxLayout **text, QWidget *trailing, const QString &accessible) {
  // The frame starts with no handler; the caller adds one with setOnTap() once it has the row's id
  // or copy. The text column is handed back through `text`, empty, for the caller to fill.
  auto *b = new TapFrame(std::function<void()>());
  b->setAccessibleName(accessible);
  auto *line = new QHBoxLayout(b);
  line->setContentsMargins(14, 12, 12, 12);
  *text = new QVBoxLayout;
  (*text)->setSpacing(2);
  line->addLayout(*text, 1);
  if (trailing) line->addWidget(trailing, 0, Qt::AlignVCenter);
  return b;
}

} // namespace

// --- texts

QString driveLine(const Json &d) {
  // Missing parts are left out along with their separator: a CTC of 6.5 with only a location of
  // Pune gives "6.5 LPA · Pune". With nothing known the text is empty, and both callers then leave
  // the line out.
  QStringList parts;
  if (!at(d, "ctc_lpa").is_null()) parts << lpa(at(d, "ctc_lpa"));
  if (const QString loc = str(at(d, "location")); !loc.trimmed().isEmpty()) parts << loc;
  if (!at(d, "drive_date").is_null()) parts << u"on "_s + fmtDay(at(d, "drive_date"));
  if (!at(d, "apply_by").is_null()) parts << u"apply by "_s + fmtDay(at(d, "apply_by"));
  return parts.join(u" · "_s);
}

QString eligibilityLine(const Json &d) {
  QStringList parts;
  // What counts is whether a number is present, not whether it is above zero: a limit of 0 still
  // gives "at most 0 backlogs", while a null limit is not mentioned.
  if (const auto cgpa = numberOf(at(d, "min_cgpa"))) parts << u"CGPA "_s + numText(*cgpa) + u"+"_s;
  if (numberOf(at(d, "max_backlogs"))) parts << u"at most "_s + countText(wholeOf(at(d, "max_backlogs")), u"backlog"_s);
  const Json &ids = at(d, "programme_ids");
  // An empty or missing list means the drive is open to everyone, matching the form's "none
  // chosen: every programme". With a minimum of 7 and no other rule the line reads "Eligibility:
  // CGPA 7+, all programmes".
  if (!ids.is_array() || ids.empty()) parts << u"all programmes"_s;
  else parts << countText(qint64(ids.size()), u"programme"_s);
  return u"Eligibility: "_s + parts.join(u", "_s);
}

QString driveRoleLine(const Json &d) {
  QString line = str(at(d, "role"));
  if (!at(d, "ctc_lpa").is_null()) line += u" · "_s + lpa(at(d, "ctc_lpa"));
  return line;
}

QString driveCountsLine(const Json &d) {
  const QString day = at(d, "drive_date").is_null() ? u"Date to be set"_s : fmtDay(at(d, "drive_date"));
  return day + u" · "_s + str(at(d, "applicants")) + u" applied · "_s + str(at(d, "selected")) + u" selected"_s;
}

// Statuses other than "open" and "completed" are grey, "closed" and unknown ones included.
Tone driveTone(const QString &status) {
  if (status == u"open") return tone::green;
  if (status == u"completed") return tone::blue;
  return tone::grey;
}

// There are three results: a blank gives neither value nor problem, a good number gives the value,
// and anything else gives the problem. Blank and refused both leave the value empty, so a caller
// must look at the problem first, as update() does.
OfferRead readOffer(const QString &typed) {
  const QString t = typed.trimmed();
  if (t.isEmpty()) return {};
  // "8,5" is no grouping of thousands here: it is refused rather than read as 85 or as nothing
  const BoundedNumber n = readBounded(t, u"The offer"_s, markRule(kMostLpa));
  if (n.value && n.ok()) return {n.value, {}};
  if (n.fault == NumberFault::notNumber) return {std::nullopt, u"Type the offer in lakhs a year as a number, such as 8.5."_s};
  // Uses the reader's own reason, such as a broken bound, and falls back on the general hint if it
  // gives none.
  return {std::nullopt, n.problem.value_or(u"Type the offer in lakhs a year as a number, such as 8.5."_s)};
}

// Built from the server's reply and not from what was sent, so an offer the server filled in for a
// blank one is shown too: "Marked selected at 8.5 LPA".
QString markedText(const Json &reply) {
  QString text = u"Marked "_s + str(at(reply, "status"));
  if (!at(reply, "offer_ctc_lpa").is_null()) text += u" at "_s + lpa(at(reply, "offer_ctc_lpa"));
  return text;
}

// applicantRows() writes its eight cells in this order; change both together.
QStringList applicantsHeader() {
  return {u"Student"_s, u"Reg no"_s, u"Programme"_s, u"Batch"_s, u"CGPA"_s, u"Backlogs"_s, u"Status"_s, u"Offer (LPA)"_s};
}

ExportRows applicantRows(const Json &drive) {
  ExportRows rows;
  for (const Json &a : rowsOf(at(drive, "applications"))) {
    // A student without a university registration number is listed under the admission number, in
    // the same column.
    const QString reg = str(at(a, "university_reg_no"));
    rows << QStringList{str(at(a, "name")),  reg.trimmed().isEmpty() ? str(at(a, "admission_no")) : reg,
                        str(at(a, "programme")), str(at(a, "batch")),
                        str(at(a, "cgpa")),      str(at(a, "backlogs")),
                        str(at(a, "status")),    str(at(a, "offer_ctc_lpa"))};
  }
  return rows;
}

QString applicantsFileName(const Json &drive) {
  return u"applicants-"_s + str(at(drive, "company")) + u"-"_s + str(at(drive, "role")) + u".csv"_s;
}

// For 41 placed at 82 percent the text is "41 (82%)". A null percentage leaves the bare count,
// with no empty brackets.
QString placedText(const Json &row) {
  QString text = str(at(row, "placed"));
  if (!at(row, "placed_pct").is_null()) text += u" ("_s + numText(at(row, "placed_pct")) + u"%)"_s;
  return text;
}

// Nine columns, filled by the nine keys in reportRows() in the same order.
QStringList reportHeader() {
  return {u"Batch"_s,  u"Programme"_s,   u"Students"_s,    u"Placed"_s,     u"Placed %"_s,
          u"Offers"_s, u"Highest LPA"_s, u"Average LPA"_s, u"Median LPA"_s};
}

ExportRows reportRows(const Json &report) {
  ExportRows rows;
  for (const Json &b : rowsOf(at(report, "batches"))) {
    QStringList cells;
    // The keys follow reportHeader() position by position; swapping two here would put figures
    // under the wrong heading without any error.
    for (const char *k : {"batch", "programme", "students", "placed", "placed_pct", "offers", "highest_lpa", "average_lpa", "median_lpa"})
      cells << str(at(b, k));
    rows << cells;
  }
  return rows;
}

ApplicationLook applicationLook(const Json &application) {
  const QString status = str(at(application, "status"));
  // Starts from the server's own word in grey, so a status not listed below is still shown, just
  // unstyled.
  ApplicationLook look{status, tone::grey};
  if (status == u"applied") look.label = u"Applied"_s;
  else if (status == u"shortlisted") look = {u"Shortlisted"_s, tone::amber};
  else if (status == u"selected") look = {u"Selected"_s, tone::green};
  else if (status == u"rejected") look = {u"Not selected"_s, tone::red};
  else if (status == u"withdrawn") look.label = u"Withdrawn"_s;
  // The offer is added to a selected application alone: 8.5 gives "Selected · 8.5 LPA", and a null
  // offer leaves "Selected".
  if (status == u"selected" && !at(application, "offer_ctc_lpa").is_null())
    look.label += u" · "_s + lpa(at(application, "offer_ctc_lpa"));
  return look;
}

// --- the drive form

DriveNumbers driveNumbers(const QString &ctc, const QString &minCgpa, const QString &maxBacklogs) {
  // Reads the form's three number fields in one go. recheck(), firstProblem() and saveBody() all
  // call this, so the banner, the button and the body sent rest on the same reading.
  DriveNumbers out;
  const auto read = [&](const QString &typed, const QString &label, double most, bool whole) -> Json {
    const QString t = typed.trimmed();
    // A blank field is no problem: it becomes null, which the form's labels describe as no minimum
    // or no limit.
    if (t.isEmpty()) return Json();
    const BoundedNumber n = readBounded(t, label, markRule(most));
    // A number refused just for its decimals gets a second reading below, so 6.125 is taken as
    // 6.125 and not turned away.
    std::optional<double> v = n.value;
    // more decimals than two are still a number: only the bounds refuse
    if (n.fault == NumberFault::decimals) v = readNumber(t);
    if (!v) {
      const bool notNumber = n.fault == NumberFault::notNumber || n.fault == NumberFault::decimals;
      // The first problem found is kept. The fields are read in the order CTC, CGPA, backlogs, so
      // with both CTC and CGPA out of range the message is about the CTC. A decimals fault that
      // reaches this point failed its second reading too and is reported as no number.
      if (out.problem.isEmpty()) out.problem = notNumber ? u"CTC, CGPA and backlogs must be numbers."_s : n.problem.value_or(QString());
      return Json();
    }
    // Backlogs are counted in whole numbers, so the fraction is cut off rather than rounded: "2.7"
    // is sent as 2.
    if (whole) return Json(qint64(std::trunc(*v)));
    // A whole number typed without a point goes out as a JSON integer: "7" gives 7, while "7.0"
    // and "6.5" go out as decimals.
    const auto w = wholeNumber(*v);
    return w && double(*w) == *v && !t.contains(u'.') ? Json(*w) : Json(*v);
  };
  // The bounds are set here: 10,000 lakh for the CTC, 10 for the CGPA and 1,000 for backlogs. The
  // last argument asks for a whole number.
  out.ctc = read(ctc, u"The CTC"_s, kMostLpa, false);
  out.minCgpa = read(minCgpa, u"The minimum CGPA"_s, 10, false);
  out.maxBacklogs = read(maxBacklogs, u"The most backlogs"_s, 1000, true);
  return out;
}

QString postedText(const Json &reply) {
  // The count is the server's: 1 gives "Drive posted; 1 eligible student told", 0 and 12 take the
  // plural.
  const qint64 told = wholeOf(at(reply, "notified"));
  return u"Drive posted; "_s + QString::number(told) + (told == 1 ? u" eligible student told"_s : u" eligible students told"_s);
}

// An object means an existing drive is edited; a null Json means a new one is posted. The title
// and button text are read from `drive` while it is still whole, since the base class is set up
// before d_ takes it over.
DriveFormSheet::DriveFormSheet(Json drive, QWidget *parent)
    : CollegeSheet(drive.is_object() ? str(at(drive, "company")) + u" · "_s + str(at(drive, "role")) : u"Post a placement drive"_s,
                drive.is_object() ? u"Save"_s : u"Post drive"_s, parent),
      d_(std::move(drive)) {
  setObjectName(u"driveFormSheet"_s);
  setFailureInSheet(true);
  const bool editing = d_.is_object();
  // Blank stored texts leave the optionals empty, so they are saved back as null. status_ keeps
  // its initial value unless the drive brings one.
  if (editing) {
    if (const QString c = str(at(d_, "company_id")); !c.trimmed().isEmpty()) companyId_ = c;
    if (const QString t = str(at(d_, "drive_date")); !t.trimmed().isEmpty()) driveDate_ = t;
    if (const QString t = str(at(d_, "apply_by")); !t.trimmed().isEmpty()) applyBy_ = t;
    if (const Json &ids = at(d_, "programme_ids"); ids.is_array())
      for (const Json &id : ids) programmes_ << str(id);
    if (const QString st = str(at(d_, "status")); !st.trimmed().isEmpty()) status_ = st;
  }
  // A null stays a blank field instead of showing as a number, and driveNumbers() turns the blank
  // back into null on saving.
  const auto numberText = [&](const char *key) { return at(d_, key).is_null() ? QString() : numText(at(d_, key)); };

  // Holds the company picker's place at the top of the form. The picker is rebuilt when the
  // companies arrive, and without a holder of its own it would have to be put back between the
  // other fields.
  auto *companyHolder = new QWidget(body());
  companyBox_ = new QVBoxLayout(companyHolder);
  companyBox_->setContentsMargins(0, 0, 0, 0);
  addWidget(companyHolder);
  role_ = addTextField(u"role"_s, u"Role"_s, str(at(d_, "role")));
  role_->setObjectName(u"driveRole"_s);
  role_->setPlaceholderText(u"Systems Engineer"_s);
  limitLength(role_, 160);
  ctc_ = addTextField(u"ctc"_s, u"CTC (lakh a year)"_s, numberText("ctc_lpa"));
  ctc_->setObjectName(u"driveCtc"_s);
  ctc_->setPlaceholderText(u"6.5"_s);
  ctc_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  location_ = addTextField(u"location"_s, u"Location"_s, str(at(d_, "location")));
  location_->setObjectName(u"driveLocation"_s);
  location_->setPlaceholderText(u"Pune"_s);
  limitLength(location_, 120);
  QPointer<DriveFormSheet> self(this);
  // The flag passed to setDay() tells the two days apart: true is the drive date, false the last
  // day to apply.
  addWidget(college_core::dayBox(u"Drive date"_s, driveDate_.value_or(QString()), [self](QString v) {
    if (self) self->setDay(true, v);
  }, std::nullopt, true));
  addWidget(college_core::dayBox(u"Apply by"_s, applyBy_.value_or(QString()), [self](QString v) {
    if (self) self->setDay(false, v);
  }, std::nullopt, true));
  minCgpa_ = addTextField(u"min_cgpa"_s, u"Minimum CGPA (blank: no minimum)"_s, numberText("min_cgpa"));
  minCgpa_->setObjectName(u"driveMinCgpa"_s);
  minCgpa_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  maxBack_ = addTextField(u"max_backlogs"_s, u"Most backlogs (blank: no limit)"_s, str(at(d_, "max_backlogs")));
  maxBack_->setObjectName(u"driveMaxBacklogs"_s);
  maxBack_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  addWidget(plainLine(u"Open to (none chosen: every programme)"_s, body(), Kv::secondary, 12, 600));
  // An empty holder for the programme chips, filled by redrawProgrammes() once the programmes are
  // loaded.
  auto *chips = new QWidget(body());
  chipsBox_ = new QVBoxLayout(chips);
  chipsBox_->setContentsMargins(0, 0, 0, 0);
  addWidget(chips);
  addWidget(plainLine(u"About the role"_s, body(), Kv::secondary, 12, 600));
  about_ = new QPlainTextEdit(str(at(d_, "description")), body());
  about_->setObjectName(u"driveAbout"_s);
  about_->setAccessibleName(u"About the role"_s);
  about_->setTabChangesFocus(true);
  about_->setFixedHeight(about_->fontMetrics().lineSpacing() * 4 + 16);
  limitLength(about_, 4000, u"About the role"_s);
  addField(u"description"_s, about_, [this] { return Json(ss(about_->toPlainText().trimmed())); });
  // A new drive has no status to choose, and saveBody() posts it as "open".
  if (editing) {
    auto *status = new KvPicker({.label = u"Status"_s,
                                 .value = status_,
                                 .choices = {{u"open"_s, u"Open"_s}, {u"closed"_s, u"Closed to applications"_s}, {u"completed"_s, u"Completed"_s}},
                                 .onChanged = [self](QString v) {
                                   if (self) self->setStatus(v);
                                 },
                                 .labelAbove = true});
    status->setObjectName(u"driveStatus"_s);
    addWidget(status);
  }
  numbers_ = banner(u"CTC, CGPA and backlogs must be numbers."_s, tone::red, body());
  numbers_->setObjectName(u"driveNumbers"_s);
  addWidget(numbers_);
  // Just the fields that bear on the Save button are watched: the role by its length, the other
  // three by their numbers. Location and description cannot block saving.
  for (QLineEdit *e : {role_, ctc_, minCgpa_, maxBack_}) connect(e, &QLineEdit::textChanged, this, [this] { recheck(); });
  // These come last because recheck() reads the fields and the banner made above. The picker is
  // drawn without choices at first, so the form is complete while loadChoices() is still waiting.
  redrawCompanies();
  recheck();
  loadChoices();
}

// Replaces both lists and redraws. What the user has picked lives in companyId_ and programmes_,
// which are not touched here, so choices made before the lists arrived are kept.
void DriveFormSheet::takeChoices(const std::vector<Json> &companies, const std::vector<Json> &programmes) {
  companies_ = companies;
  programmeRows_ = programmes;
  redrawCompanies();
  redrawProgrammes();
  recheck();
}

QCoro::Task<void> DriveFormSheet::loadChoices() {
  ApiClient *api = sessionClientOf(parentWidget());
  if (!api) co_return;
  QPointer<DriveFormSheet> self(this);
  // both go out together; a failure of either leaves its list empty
  auto companiesRead = college_core::readChoices(*api, u"/api/erp/college/placement/companies"_s);
  // A QCoro task starts running when it is called, so waiting for the companies first does not
  // hold back the programmes.
  auto programmesRead = tryLoad<std::vector<Json>>([api] { return loadProgrammes(*api); });
  const std::optional<Json> companies = co_await std::move(companiesRead);
  const std::optional<std::vector<Json>> programmes = co_await std::move(programmesRead);
  // The sheet may have been closed during the two waits; `this` must not be used past here without
  // the check.
  if (!self) co_return;
  takeChoices(companies ? rowsOf(*companies) : std::vector<Json>{}, programmes.value_or(std::vector<Json>{}));
}

void DriveFormSheet::redrawCompanies() {
  clearLayout(companyBox_);
  std::vector<Choice> choices;
  for (const Json &c : companies_) choices.push_back({str(at(c, "id")), str(at(c, "name"))});
  QPointer<DriveFormSheet> self(this);
  // a stored company no longer among the choices shows as none chosen, and is kept
  const bool known = companyId_ && std::any_of(choices.begin(), choices.end(), [&](const Choice &c) { return c.id == *companyId_; });
  // clearLayout() has removed the previous picker, so company_ must be pointed at the new one on
  // each redraw.
  company_ = new KvPicker({.label = u"Company"_s,
                           .value = known ? companyId_ : std::nullopt,
                           .choices = choices,
                           .onChanged = [self](QString id) {
                             if (self) self->chooseCompany(id);
                           },
                           .emptyHint = u"Add a company first"_s,
                           .labelAbove = true});
  company_->setObjectName(u"driveCompany"_s);
  companyBox_->addWidget(company_);
}

void DriveFormSheet::redrawProgrammes() {
  clearLayout(chipsBox_);
  QPointer<DriveFormSheet> self(this);
  // The current picks are passed in, so a redraw shows the right chips switched on. A toggle
  // reports back to setProgramme(), which changes the list without redrawing.
  chipsBox_->addWidget(toggleChips(programmeRows_, u"programme_"_s, programmes_, [self](QString id, bool on) {
    if (self) self->setProgramme(id, on);
  }));
}

// An empty id clears the choice, and recheck() then greys out the button, because a drive needs a
// company.
void DriveFormSheet::chooseCompany(const QString &id) {
  companyId_ = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
  recheck();
}

void DriveFormSheet::setProgramme(const QString &id, bool on) {
  // Removing the id before adding it means that switching a chip on twice still holds it once. A
  // newly chosen programme goes to the end, so the ids are sent in the order chosen.
  programmes_.removeAll(id);
  if (on) programmes_ << id;
}

// An empty day clears the date, which is then sent as null. No recheck() follows, as the dates do
// not bear on the button.
void DriveFormSheet::setDay(bool driveDate, const QString &day) {
  (driveDate ? driveDate_ : applyBy_) = day.isEmpty() ? std::nullopt : std::optional<QString>(day);
}

// Brings the banner, the line by the button and the button itself into step with the fields. It
// runs once at the end of the constructor, then on edits, on a company choice and when the lists
// arrive.
void DriveFormSheet::recheck() {
  const DriveNumbers n = driveNumbers(ctc_->text(), minCgpa_->text(), maxBack_->text());
  numbers_->setText(n.problem);
  numbers_->setVisible(!n.problem.isEmpty());
  // the banner may lie below the fold: the line by the button says why it is greyed out
  problemLabel()->setText(n.problem);
  problemLabel()->setVisible(!n.problem.isEmpty());
  // The same three rules as in firstProblem(); a rule changed in one must be changed in the other,
  // or the button and the message will disagree.
  submitButton()->setEnabled(companyId_ && role_->text().trimmed().size() >= 2 && n.problem.isEmpty());
}

// Builds the whole drive for both posting and saving, with blank texts, dates and numbers as null
// rather than left out. An empty "programme_ids" list stands for all programmes.
Json DriveFormSheet::saveBody() const {
  const DriveNumbers n = driveNumbers(ctc_->text(), minCgpa_->text(), maxBack_->text());
  const auto orNull = [](const QString &t) { return t.trimmed().isEmpty() ? Json() : Json(ss(t.trimmed())); };
  const auto day = [](const std::optional<QString> &d) { return d ? Json(ss(*d)) : Json(); };
  Json ids = Json::array();
  for (const QString &id : programmes_) ids.push_back(ss(id));
  Json body = Json::object();
  body["company_id"] = companyId_ ? Json(ss(*companyId_)) : Json();
  body["role"] = ss(role_->text().trimmed());
  body["ctc_lpa"] = n.ctc;
  body["location"] = orNull(location_->text());
  body["drive_date"] = day(driveDate_);
  body["apply_by"] = day(applyBy_);
  body["min_cgpa"] = n.minCgpa;
  body["max_backlogs"] = n.maxBacklogs;
  body["programme_ids"] = ids;
  body["description"] = orNull(about_->toPlainText());
  // status_ counts only when an existing drive is edited.
  body["status"] = d_.is_object() ? ss(status_) : std::string("open");
  return body;
}

// Gives the first reason not to save, in the order company, role, numbers, or nullopt when there
// is none. The role is measured after trimming, so " A " has one character and is refused.
std::optional<QString> DriveFormSheet::firstProblem(const Json &) const {
  if (!companyId_) return u"Choose the company"_s;
  if (role_->text().trimmed().size() < 2) return u"Role needs at least 2 characters"_s;
  if (const DriveNumbers n = driveNumbers(ctc_->text(), minCgpa_->text(), maxBack_->text()); !n.problem.isEmpty()) return n.problem;
  return std::nullopt;
}

// Posts a new drive or puts an existing one. The Json argument is ignored in favour of saveBody(),
// and the client is found through the parent widget.
QCoro::Task<void> DriveFormSheet::submit(Json) {
  QPointer self(this);
  ApiClient *base = sessionClientOf(parentWidget());
  if (!base) throw ApiError(0, u"Could not save"_s);
  const Json body = saveBody();
  const bool editing = d_.is_object();
  // The id is encoded so that a slash or question mark in it cannot change the path.
  const QString path = editing ? u"/api/erp/college/placement/drives/"_s + encodeComponent(str(at(d_, "id"))) : u"/api/erp/college/placement/drives"_s;
  std::exception_ptr failure;
  Json reply;
  try {
    if (editing) reply = co_await sheetWrites(*base).put(path, body);
    else reply = co_await sheetWrites(*base).post(path, body);
  } catch (...) {
    // Held until after the catch, then thrown as an ApiError with text for the user. That throw
    // uses locals only; the check of self comes before anything belonging to the sheet is touched.
    failure = std::current_exception();
  }
  if (failure) throw ApiError(0, failureMessage(failure, u"Could not save"_s));
  if (!self) co_return;
  finishWith(editing ? u"Drive saved"_s : postedText(reply));
}

// --- companies

CompanySheet::CompanySheet(Json record, QWidget *parent)
    : CollegeSheet(record.is_object() ? str(at(record, "name")) : u"Add a company"_s, u"Save"_s, parent), record_(std::move(record)) {
  setObjectName(u"companySheet"_s);
  setFailureInSheet(true);
  const QString labels[] = {u"Name"_s, u"Sector"_s, u"Website"_s, u"Contact person"_s, u"Contact email"_s, u"Contact phone"_s};
  // Six one-line fields, with key and label matched by index. The seventh key, the notes, needs a
  // box of several lines and is made separately below.
  for (int i = 0; i < 6; ++i) {
    fields_[i] = addTextField(QString::fromLatin1(kCompanyKeys[i]), labels[i], str(at(record_, kCompanyKeys[i])));
    fields_[i]->setObjectName(u"company_"_s + QString::fromLatin1(kCompanyKeys[i]));
  }
  fields_[0]->setPlaceholderText(u"Infosys"_s);
  fields_[1]->setPlaceholderText(u"IT services"_s);
  notes_ = new QPlainTextEdit(str(at(record_, "notes")), body());
  notes_->setObjectName(u"company_notes"_s);
  notes_->setAccessibleName(u"Notes"_s);
  notes_->setTabChangesFocus(true);
  notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 3 + 16);
  addWidget(plainLine(u"Notes"_s, body(), Kv::secondary, 12, 600));
  addField(u"notes"_s, notes_, [this] { return Json(ss(notes_->toPlainText().trimmed())); });
  // The same rule as firstProblem(): a trimmed name of two characters or more. The call below sets
  // the button for the text the field was created with, since that was put in before the signal
  // was connected.
  const auto recheck = [this] { submitButton()->setEnabled(fields_[0]->text().trimmed().size() >= 2); };
  connect(fields_[0], &QLineEdit::textChanged, this, recheck);
  recheck();
}

Json CompanySheet::saveBody() const {
  Json body = Json::object();
  body["name"] = ss(fields_[0]->text().trimmed());
  // The name is sent as text above; the rest run from 1 to 6. Index 6 is past the six fields and
  // stands for the notes box. A blank value is sent as null, which clears what was stored.
  for (int i = 1; i < 7; ++i) {
    const QString t = (i < 6 ? fields_[i]->text() : notes_->toPlainText()).trimmed();
    body[kCompanyKeys[i]] = t.isEmpty() ? Json() : Json(ss(t));
  }
  return body;
}

std::optional<QString> CompanySheet::firstProblem(const Json &) const {
  if (fields_[0]->text().trimmed().size() < 2) return u"Name needs at least 2 characters"_s;
  return std::nullopt;
}

QCoro::Task<void> CompanySheet::submit(Json) {
  QPointer self(this);
  ApiClient *base = sessionClientOf(parentWidget());
  if (!base) throw ApiError(0, u"Could not save"_s);
  const Json body = saveBody();
  // An empty id decides that this is a new company: it is posted, and the closing text says
  // "added" instead of "saved". The id is read before the write and kept as a local.
  const QString id = str(at(record_, "id"));
  std::exception_ptr failure;
  Json reply;
  try {
    if (id.isEmpty()) reply = co_await sheetWrites(*base).post(u"/api/erp/college/placement/companies"_s, body);
    else reply = co_await sheetWrites(*base).put(u"/api/erp/college/placement/companies/"_s + encodeComponent(id), body);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) throw ApiError(0, failureMessage(failure, u"Could not save"_s));
  if (!self) co_return;
  // The name is taken from the reply, so the message shows it as the server stored it.
  finishWith(QString(str(at(reply, "name")) + (id.isEmpty() ? u" added"_s : u" saved"_s)));
}

PlacementCompaniesScreen::PlacementCompaniesScreen(QWidget *parent) : CollegePage(u"Recruiting Companies"_s, parent) {
  setObjectName(u"placementCompaniesScreen"_s);
  setLoadingText(u"Loading the companies"_s);
  choices()->addWidget(lede(u"The companies that hire from the college, and who to contact there."_s));
  QPointer<PlacementCompaniesScreen> self(this);
  bottomAction(u"plus"_s, u"Add company"_s, u"addCompany"_s, [self] {
    // A null record opens the sheet blank, for a new company.
    if (self) self->edit(Json());
  });
}

QCoro::Task<Json> PlacementCompaniesScreen::fetch() {
  return readRows(u"/api/erp/college/placement/companies"_s, u"Could not load the companies."_s);
}

void PlacementCompaniesScreen::present(const Json &data) {
  clearLayout(body());
  const std::vector<Json> rows = rowsOf(data);
  if (rows.empty()) {
    showEmpty({.text = u"No companies yet."_s, .icon = KvIcon::school});
    return;
  }
  showContent();
  QPointer<PlacementCompaniesScreen> self(this);
  for (const Json &row : rows) {
    auto *edit = new QLabel;
    edit->setPixmap(kvKeyIcon(u"edit"_s, kvColor(Kv::secondary)).pixmap(20, 20));
    QVBoxLayout *text = nullptr;
    TapFrame *b = tappableTile(&text, edit, u"Edit "_s + str(at(row, "name")));
    b->setObjectName(u"companyTile"_s);
    text->addWidget(strong(str(at(row, "name"))));
    if (const QStringList first = nonBlank({str(at(row, "sector")), str(at(row, "website"))}); !first.isEmpty())
      text->addWidget(faint(first.join(u" · "_s)));
    // The contact line is drawn even when nothing is known, as "—", so that a missing contact is
    // noticed. The sector and website line above is left out when empty.
    const QStringList contact = nonBlank({str(at(row, "contact_name")), str(at(row, "contact_email")), str(at(row, "contact_phone"))});
    text->addWidget(plainLine(contact.isEmpty() ? u"—"_s : contact.join(u" · "_s), nullptr, Kv::secondary, 12.5));
    const qint64 drives = wholeOf(at(row, "drives"));
    text->addWidget(faint(QString::number(drives) + (drives == 1 ? u" drive · "_s : u" drives · "_s) +
                          QString::number(wholeOf(at(row, "hires"))) + u" hired"_s));
    // The handler outlives the local rows, so it takes a copy; the sheet is then filled from this
    // copy without another read.
    const Json copy = row;
    b->setOnTap([self, copy] {
      if (self) self->edit(copy);
    });
    body()->addWidget(new KvTile(b));
  }
}

QCoro::Task<void> PlacementCompaniesScreen::edit(Json record) { co_await runSheet(new CompanySheet(std::move(record), this)); }

// --- drives

PlacementDrivesScreen::PlacementDrivesScreen(QWidget *parent) : CollegePage(u"Placement Drives"_s, parent) {
  setObjectName(u"placementDrivesScreen"_s);
  setLoadingText(u"Loading the drives"_s);
  choices()->addWidget(
      lede(u"Post each company's drive and who may apply. Eligible students are told and apply from the student portal."_s));
  // an icon, so the title keeps its room in a narrow window
  QToolButton *companies = kvBarButton(KvIcon::school, u"openCompanies"_s, u"Companies"_s, this);
  QPointer<PlacementDrivesScreen> self(this);
  connect(companies, &QToolButton::clicked, this, [self] {
    if (self) self->openCompanies();
  });
  addAction(companies);
  bottomAction(u"plus"_s, u"Post a drive"_s, u"postDrive"_s, [self] {
    if (self) self->post();
  });
}

// The null Json is what makes DriveFormSheet a form for a new drive.
QCoro::Task<void> PlacementDrivesScreen::post() { co_await runSheet(new DriveFormSheet(Json(), this)); }

void PlacementDrivesScreen::openDrive(const QString &id) {
  QPointer<PlacementDrivesScreen> self(this);
  // Reads the list again on return, because stages changed and edits made on the drive's page
  // alter the counts and texts on its tile.
  pushPage(this, new DriveDetailScreen(id), [self] {
    if (self) self->reload();
  });
}

void PlacementDrivesScreen::openCompanies() {
  QPointer<PlacementDrivesScreen> self(this);
  // Reads the drives again on return, as a company renamed there also appears on the tiles here.
  pushPage(this, new PlacementCompaniesScreen, [self] {
    if (self) self->reload();
  });
}

QCoro::Task<Json> PlacementDrivesScreen::fetch() {
  return readRows(u"/api/erp/college/placement/drives"_s, u"Could not load the drives."_s);
}

void PlacementDrivesScreen::present(const Json &data) {
  clearLayout(body());
  const std::vector<Json> rows = rowsOf(data);
  if (rows.empty()) {
    showEmpty({.text = u"No drives yet. Add the recruiting companies, then post a drive."_s,
               .icon = KvIcon::school,
               .actionLabel = u"Companies"_s,
               .action = [self = QPointer<PlacementDrivesScreen>(this)] {
                 if (self) self->openCompanies();
               }});
    return;
  }
  showContent();
  QPointer<PlacementDrivesScreen> self(this);
  for (const Json &row : rows) {
    const QString status = str(at(row, "status"));
    QVBoxLayout *text = nullptr;
    TapFrame *b = tappableTile(&text, tonePill(status, driveTone(status)), str(at(row, "company")) + u" · "_s + str(at(row, "role")));
    b->setObjectName(u"driveTile"_s);
    text->addWidget(strong(str(at(row, "company"))));
    text->addWidget(plainLine(driveRoleLine(row), nullptr, Kv::secondary, 12.5));
    text->addWidget(faint(driveCountsLine(row)));
    // The handler keeps just the id; DriveDetailScreen loads the full drive itself.
    const QString id = str(at(row, "id"));
    b->setOnTap([self, id] {
      if (self) self->openDrive(id);
    });
    body()->addWidget(new KvTile(b));
  }
}

DriveDetailScreen::DriveDetailScreen(QString driveId, QWidget *parent) : CollegePage(u"Drive"_s, parent), driveId_(std::move(driveId)) {
  setObjectName(u"driveDetailScreen"_s);
  setLoadingText(u"Loading the drive"_s);
  QPointer<DriveDetailScreen> self(this);
  export_ = addExportAction(u"exportApplicants"_s, u"Export"_s, [self] {
    if (self) self->exportApplicants();
  });
  edit_ = new QPushButton(kvKeyIcon(u"edit"_s, kvColor(Kv::brand)), u"Edit"_s, this);
  edit_->setObjectName(u"editDrive"_s);
  edit_->setProperty("kind", u"text"_s);
  // Hidden until present() has a drive to edit.
  edit_->hide();
  connect(edit_, &QPushButton::clicked, this, [self] {
    if (self) self->edit();
  });
  addAction(edit_);
}

QCoro::Task<void> DriveDetailScreen::edit() {
  // Does nothing before the first load, or while a stage change is being sent. The second case
  // keeps the form from opening on a drive that is about to be read again.
  if (!drive_.is_object() || busy_) co_return;
  co_await runSheet(new DriveFormSheet(drive_, this));
}

QCoro::Task<Json> DriveDetailScreen::fetch() {
  ApiClient *api = reader();
  if (!api) co_return Json::object();
  co_return mapOf(co_await readOr(*api, u"/api/erp/college/placement/drives/"_s + encodeComponent(driveId_), u"Could not load the drive."_s));
}

void DriveDetailScreen::present(const Json &data) {
  drive_ = data;
  // Both maps hold pointers to widgets that clearLayout() is about to remove, so they are emptied
  // first and refilled by applicantCard(). offerTexts_ is left alone on purpose: it carries typed
  // offers over the redraw.
  pickers_.clear();
  offers_.clear();
  clearLayout(body());
  showContent();
  if (auto *bar = findChild<KvAppBar *>(); bar && bar->titleLabel()) bar->titleLabel()->setText(str(at(drive_, "company")) + u" · "_s + str(at(drive_, "role")));
  const std::vector<Json> applications = rowsOf(at(drive_, "applications"));
  // The export lists applicants, so the button is hidden while there are none.
  export_->setVisible(!applications.empty());
  edit_->show();

  QVBoxLayout *box = nullptr;
  QWidget *head = card({}, &box);
  head->setObjectName(u"driveHeader"_s);
  auto *top = new QHBoxLayout;
  top->addWidget(strong(str(at(drive_, "company")), nullptr, 15), 1);
  const QString status = str(at(drive_, "status"));
  top->addWidget(tonePill(status, driveTone(status)), 0, Qt::AlignTop);
  box->addLayout(top);
  box->addWidget(plainLine(str(at(drive_, "role")), nullptr, Kv::secondary, 13));
  if (const QString line = driveLine(drive_); !line.isEmpty()) box->addWidget(plainLine(line, nullptr, Kv::ink, 13));
  box->addWidget(faint(eligibilityLine(drive_)));
  if (const QString about = str(at(drive_, "description")); !about.trimmed().isEmpty())
    box->addWidget(plainLine(about, nullptr, Kv::secondary, 13));
  body()->addWidget(head);

  if (applications.empty()) {
    QVBoxLayout *none = nullptr;
    QWidget *c = card({}, &none);
    none->addWidget(new Note(u"Nobody has applied yet."_s));
    body()->addWidget(c);
    return;
  }
  for (const Json &a : applications) body()->addWidget(applicantCard(a));
}

// Draws one applicant with a stage picker and, while the application is undecided, a field for the
// offer. The widgets are entered in pickers_ and offers_ under the application id, where update()
// finds them.
QWidget *DriveDetailScreen::applicantCard(const Json &a) {
  QVBoxLayout *box = nullptr;
  QWidget *c = card({}, &box);
  c->setObjectName(u"applicantCard"_s);
  const QString id = str(at(a, "id"));
  const QString status = str(at(a, "status"));
  auto *row = new QHBoxLayout;
  auto *left = new QVBoxLayout;
  left->setSpacing(2);
  left->addWidget(strong(str(at(a, "name"))));
  left->addWidget(faint(str(at(a, "programme")) + u" · "_s + str(at(a, "batch"))));
  left->addWidget(faint(u"CGPA "_s + fixed2(at(a, "cgpa")) + u" · "_s + countText(wholeOf(at(a, "backlogs")), u"backlog"_s) +
                        u" · applied "_s + fmtDay(at(a, "applied_on"))));
  row->addLayout(left, 1);
  if (status == u"selected")
    row->addWidget(plainLine(lpa(at(a, "offer_ctc_lpa")), nullptr, tone::green.fg, 14, 700), 0, Qt::AlignTop);
  box->addLayout(row);
  // A withdrawn application is shown without controls and gets no entry in the maps, so staff
  // cannot move it to another stage from here.
  if (status == u"withdrawn") {
    box->addWidget(faint(u"Withdrawn"_s));
    return c;
  }
  auto *controls = new QHBoxLayout;
  auto *statusBox = new QVBoxLayout;
  statusBox->addWidget(plainLine(u"Status"_s, nullptr, Kv::secondary, 12, 600));
  auto *picker = new QComboBox;
  picker->setObjectName(u"status_"_s + id);
  picker->setAccessibleName(u"Status of "_s + str(at(a, "name")));
  for (const QString &s : kWorking) picker->addItem(capitalised(s), s);
  // findData() gives -1 for a status not in kWorking, and the box then shows nothing chosen rather
  // than a wrong stage.
  picker->setCurrentIndex(picker->findData(status));
  // The reload inside update() draws the cards while busy_ is still set; they come up disabled and
  // are switched on at the end of update().
  picker->setEnabled(!busy_);
  pickers_.insert(id, picker);
  QPointer<DriveDetailScreen> self(this);
  // `activated` is sent for a choice made by the user and not for setCurrentIndex(), so drawing
  // the card sends nothing. Choosing the stage the applicant already has is ignored too.
  connect(picker, &QComboBox::activated, this, [self, picker, id, status](int i) {
    if (!self) return;
    const QString chosen = picker->itemData(i).toString();
    if (chosen != status) self->update(id, chosen);
  });
  statusBox->addWidget(picker);
  controls->addLayout(statusBox, 1);
  // Once an applicant is selected or rejected the field is gone; a selected one has the stored
  // offer in the top corner instead.
  const bool offerOpen = status != u"selected" && status != u"rejected";
  if (offerOpen) {
    auto *offerBox = new QVBoxLayout;
    offerBox->addWidget(plainLine(u"Offer (LPA)"_s, nullptr, Kv::secondary, 12, 600));
    // Filled with what was typed before the last redraw, or empty if nothing was.
    auto *offer = new QLineEdit(offerTexts_.value(id));
    offer->setObjectName(u"offer_"_s + id);
    offer->setAccessibleName(u"Offer of "_s + str(at(a, "name")) + u" in lakhs a year"_s);
    offer->setFixedWidth(110);
    offer->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Shows the CTC that a blank offer stands for, or a dash if the drive has none.
    offer->setPlaceholderText(at(drive_, "ctc_lpa").is_null() ? u"—"_s : numText(at(drive_, "ctc_lpa")));
    // Typed text is stored by application id as it changes, because a redraw destroys this field.
    connect(offer, &QLineEdit::textChanged, this, [self, id](const QString &t) {
      if (self) self->offerTexts_.insert(id, t);
    });
    offers_.insert(id, offer);
    offerBox->addWidget(offer);
    controls->addLayout(offerBox);
  }
  box->addLayout(controls);
  if (offerOpen) box->addWidget(faint(u"The offer if selected; blank uses the drive's CTC."_s, nullptr, 11.5));
  return c;
}

// Sends one applicant's new stage together with the offer typed for them. The arguments are taken
// by value because the coroutine runs on after the caller's strings are gone.
QCoro::Task<void> DriveDetailScreen::update(QString applicationId, QString status) {
  if (busy_) co_return;
  QPointer<DriveDetailScreen> self(this);
  // The offer is read whatever stage was chosen, so a mistyped offer also holds up a move to
  // "rejected". With nothing typed the stored text is empty, which reads as blank.
  const OfferRead offer = readOffer(offerTexts_.value(applicationId));
  if (!offer.problem.isEmpty()) {
    // nothing is sent: the stored stage stays, and so does what was typed
    showSnack(this, offer.problem);
    // Redrawing puts the picker back on the stored stage. It also replaces the offer field, which
    // is why the field to focus is looked up afterwards and not before.
    present(drive_);
    if (QLineEdit *field = offers_.value(applicationId)) field->setFocus();
    co_return;
  }
  // Set before the wait, so a second choice made meanwhile returns at the top. The pickers on the
  // other cards are disabled as well, since one write runs at a time.
  busy_ = true;
  for (QComboBox *p : std::as_const(pickers_)) p->setEnabled(false);
  Json body = Json::object();
  body["status"] = ss(status);
  // A blank offer goes out as null, which the note on the card explains as the drive's CTC.
  body["offer_ctc_lpa"] = offer.value ? Json(*offer.value) : Json();
  const std::optional<Json> reply =
      co_await sendWrite("PATCH", u"/api/erp/college/placement/applications/"_s + encodeComponent(applicationId), body, u"Could not update"_s);
  if (!self) co_return;
  if (reply) {
    showSnack(this, markedText(*reply));
    // Waits for the new data while busy_ is still set, so no further change can be made on cards
    // that are about to be replaced.
    co_await reload();
    if (!self) co_return;
  }
  busy_ = false;
  // After a reload pickers_ holds the newly drawn boxes, which were created disabled, so this is
  // what makes them usable again.
  for (QComboBox *p : std::as_const(pickers_)) p->setEnabled(true);
  // After a refusal the box still shows the stage that was not saved; drawing the held drive again
  // brings back the stored one. busy_ is already off by now, so the new pickers come up enabled.
  if (!reply) present(drive_);
}

QCoro::Task<void> DriveDetailScreen::exportApplicants() {
  if (!drive_.is_object()) co_return;
  QPointer<DriveDetailScreen> self(this);
  try {
    // The name, header and rows are worked out before the export begins to wait, so a reload in
    // the meantime does not change the file.
    co_await exportCsv(this, applicantsFileName(drive_), applicantsHeader(), applicantRows(drive_));
  } catch (...) {
    // After the wait the screen may be gone, and a message needs it as its place to appear;
    // without it the failure is dropped.
    if (self) showSnack(this, failureMessage(std::current_exception(), u"Could not export the applicants"_s));
  }
}

// --- the report

PlacementReportScreen::PlacementReportScreen(QWidget *parent) : CollegePage(u"Placement Report"_s, parent) {
  setObjectName(u"placementReportScreen"_s);
  setLoadingText(u"Loading the report"_s);
  choices()->addWidget(lede(u"Students placed per batch and the offers they took, for the prospectus and NAAC."_s));
  QPointer<PlacementReportScreen> self(this);
  export_ = addExportAction(u"exportReport"_s, u"Export"_s, [self] {
    if (self) self->exportReport();
  });
}

QCoro::Task<Json> PlacementReportScreen::fetch() {
  ApiClient *api = reader();
  if (!api) co_return Json::object();
  co_return mapOf(co_await readOr(*api, u"/api/erp/college/placement/report"_s, u"Could not load the report."_s));
}

void PlacementReportScreen::present(const Json &data) {
  report_ = data;
  clearLayout(body());
  showContent();
  const std::vector<Json> batches = rowsOf(at(report_, "batches"));
  // The exported rows come from the batches alone, so the button follows them and not the
  // recruiters.
  export_->setVisible(!batches.empty());
  // There is no return here: a report without batches may still list recruiters, and that card is
  // drawn below.
  if (batches.empty()) {
    QVBoxLayout *none = nullptr;
    QWidget *c = card({}, &none);
    none->addWidget(new Note(u"No batches yet."_s));
    body()->addWidget(c);
  }
  for (const Json &b : batches) {
    QVBoxLayout *box = nullptr;
    QWidget *c = card({}, &box);
    c->setObjectName(u"batchCard"_s);
    box->addWidget(strong(str(at(b, "batch"))));
    box->addWidget(faint(str(at(b, "programme"))));
    // Adds a line to the current batch's card. It refers to `box` directly, which works because it
    // is used only within the same turn of the loop.
    const auto pair = [&](const QString &key, const QString &value) { box->addWidget(new KeyValue(key, value)); };
    pair(u"Students"_s, str(at(b, "students")));
    pair(u"Placed"_s, placedText(b));
    pair(u"Offers"_s, str(at(b, "offers")));
    for (const auto &[label, key] : {std::pair{u"Highest"_s, "highest_lpa"}, {u"Average"_s, "average_lpa"}, {u"Median"_s, "median_lpa"}})
      pair(label, at(b, key).is_null() ? u"—"_s : lpa(at(b, key)));
    body()->addWidget(c);
  }
  const std::vector<Json> companies = rowsOf(at(report_, "companies"));
  // Without recruiters the card is left out altogether instead of standing empty.
  if (companies.empty()) return;
  QVBoxLayout *box = nullptr;
  QWidget *c = card(u"Recruiters"_s, &box);
  c->setObjectName(u"recruitersCard"_s);
  auto *flow = new FlowLayout(nullptr, 6);
  for (const Json &r : companies)
    flow->addWidget(college_core::collegePill(str(at(r, "company")) + u"  "_s + str(at(r, "offers")), opaque(0x0B1220), opaque(0xF5F8FF)));
  box->addLayout(flow);
  body()->addWidget(c);
}

QCoro::Task<void> PlacementReportScreen::exportReport() {
  QPointer<PlacementReportScreen> self(this);
  try {
    // The recruiters are not part of the file; reportRows() reads the batches only.
    co_await exportCsv(this, u"placement-report.csv"_s, reportHeader(), reportRows(report_));
  } catch (...) {
    if (self) showSnack(this, failureMessage(std::current_exception(), u"Could not export the report"_s));
  }
}

// --- the student's placements

MyPlacementsScreen::MyPlacementsScreen(QWidget *parent) : CollegePage(u"Placements"_s, parent) {
  setObjectName(u"myPlacementsScreen"_s);
  setLoadingText(u"Loading the drives"_s);
  choices()->addWidget(lede(
      u"Companies recruiting from your college. Apply to the drives you are eligible for, and follow your applications."_s));
}

QCoro::Task<Json> MyPlacementsScreen::fetch() {
  // freshNext_ is read and reset in one step, so it holds for a single load: the one after act()
  // goes through client()->fresh(), and later ones go back to reader(). If there is no client the
  // flag is still used up and reader() decides.
  ApiClient *api = std::exchange(freshNext_, false) && client() ? &client()->fresh() : reader();
  if (!api) co_return Json::object();
  co_return mapOf(co_await readOr(*api, u"/api/erp/college/placement/mine"_s, u"Placements could not be loaded."_s));
}

void MyPlacementsScreen::present(const Json &data) {
  clearLayout(body());
  const Json me = mapOf(at(data, "me"));
  const std::vector<Json> drives = rowsOf(at(data, "drives"));
  showContent();
  // The student's own line is left out when no programme is known, as it would otherwise begin
  // with a bare separator.
  if (!str(at(me, "programme")).trimmed().isEmpty())
    body()->addWidget(plainLine(str(at(me, "programme")) + u" · "_s + str(at(me, "batch")) + u" · CGPA "_s + fixed2(at(me, "cgpa")) +
                                    u" · "_s + countText(wholeOf(at(me, "backlogs")), u"backlog"_s),
                                nullptr, Kv::secondary, 13));
  if (drives.empty()) {
    QVBoxLayout *none = nullptr;
    QWidget *c = card({}, &none);
    none->addWidget(new Note(u"No drives are open right now."_s, KvIcon::school));
    body()->addWidget(c);
    return;
  }
  for (const Json &d : drives) body()->addWidget(driveCard(d));
}

// Draws one drive with the student's application, if any. With none, or a withdrawn one, the card
// offers Apply or gives the reason why not. Applied and shortlisted show the status with a
// Withdraw button; selected and rejected show the status alone.
QWidget *MyPlacementsScreen::driveCard(const Json &d) {
  QVBoxLayout *box = nullptr;
  QWidget *c = card({}, &box);
  c->setObjectName(u"placementDriveCard"_s);
  const Json &app = at(d, "application");
  const bool hasApp = app.is_object();
  const QString status = hasApp ? str(at(app, "status")) : QString();
  // A withdrawn application counts as none for the buttons, so an eligible student can apply
  // again, yet its "Withdrawn" pill still shows.
  const bool active = hasApp && status != u"withdrawn";
  box->addWidget(strong(str(at(d, "company")) + u" · "_s + str(at(d, "role"))));
  if (const QString line = driveLine(d); !line.isEmpty()) box->addWidget(plainLine(line, nullptr, Kv::secondary, 12.5));
  if (const QString about = str(at(d, "description")); !about.trimmed().isEmpty()) {
    QLabel *l = faint(about);
    // Cuts a long description to two lines of text plus two pixels, so that one drive does not
    // fill the window.
    l->setMaximumHeight(l->fontMetrics().lineSpacing() * 2 + 2);
    box->addWidget(l);
  }
  auto *flow = new FlowLayout(nullptr, 8);
  if (hasApp) {
    const ApplicationLook look = applicationLook(app);
    flow->addWidget(tonePill(look.label, look.tone));
  }
  const QString id = str(at(d, "id"));
  QPointer<MyPlacementsScreen> self(this);
  // Used straight away within this method, so it may refer to the locals around it. The click
  // handler inside runs later and therefore copies the id and the direction.
  const auto button = [&](const QString &label, const char *kind, bool apply) {
    auto *b = new QPushButton(label);
    // act() finds the buttons to disable by these two name prefixes; a new prefix has to be added
    // there as well.
    b->setObjectName((apply ? u"apply_"_s : u"withdraw_"_s) + id);
    b->setProperty("kind", QString::fromLatin1(kind));
    b->setAccessibleName(label + u" to "_s + str(at(d, "company")));
    b->setEnabled(!busy_);
    connect(b, &QPushButton::clicked, this, [self, id, apply] {
      if (self) self->act(id, apply);
    });
    flow->addWidget(b);
  };
  if (active && (status == u"applied" || status == u"shortlisted")) button(u"Withdraw"_s, "outlined", false);
  if (!active) {
    // Needs a JSON true. A false or a null leads to the server's reason instead of a button.
    if (at(d, "eligible") == Json(true)) button(u"Apply"_s, "filled", true);
    else flow->addWidget(faint(str(at(d, "reason"))));
  }
  box->addLayout(flow);
  return c;
}

// Applies to a drive or withdraws from it, then loads the page again whether the server agreed or
// refused. A call made while another is running is dropped.
QCoro::Task<void> MyPlacementsScreen::act(QString driveId, bool apply) {
  if (busy_) co_return;
  QPointer<MyPlacementsScreen> self(this);
  busy_ = true;
  // Disables the buttons on all the cards, not just the one pressed, because no list of them is
  // kept and one request runs at a time.
  for (QPushButton *b : findChildren<QPushButton *>())
    if (b->objectName().startsWith(u"apply_"_s) || b->objectName().startsWith(u"withdraw_"_s)) b->setEnabled(false);
  const QString path = u"/api/erp/college/placement/drives/"_s + encodeComponent(driveId) + (apply ? u"/apply"_s : u"/withdraw"_s);
  const std::optional<Json> reply = co_await sendWrite("POST", path, Json(), u"That did not work."_s);
  // Covers the case that the page was left while the request was out; the members below may no
  // longer exist.
  if (!self) co_return;
  if (reply) showSnack(this, apply ? u"Applied"_s : u"Withdrawn"_s);
  // Cleared before the reload, because driveCard() sets its new buttons from busy_; were it still
  // set, they would come up disabled with nothing to switch them on afterwards.
  busy_ = false;
  // the screen shows what the server now holds, after a refusal too
  freshNext_ = true;
  co_await reload();
}

} // namespace kavrel::college_extras
