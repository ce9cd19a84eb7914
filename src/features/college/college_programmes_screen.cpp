/*
 * Lists the programmes as cards with their branches, and edits either through a sheet that turns
 * typed text into a save body. The free functions at the top hold the defaults, bounds and
 * conversions; the sheets feed them field text. Each sheet keeps the row it was opened with, and
 * that row's id decides between adding and changing. The screen hands copies of loaded rows to the
 * sheets and makes itself their parent, which is where the programme sheet looks for its session
 * client.
 */
#include "features/college/college_programmes_screen.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/values/bounded_number.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"
#include "features/common/length_limit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::college_core {

using namespace Qt::StringLiterals;

namespace {

// Stored key first, shown label second. The order here is the order of the level picker.
const std::pair<const char16_t *, const char16_t *> kLevels[] = {
    {u"ug", u"Undergraduate"}, {u"pg", u"Postgraduate"}, {u"diploma", u"Diploma"}, {u"certificate", u"Certificate"}, {u"phd", u"Doctoral"}};

// The whole trimmed text must be a number: " 60 " gives 60, while "", "3.5", "12a" and a value
// beyond 64 bits give nothing. "-5" passes as -5, so the range has to be checked separately.
std::optional<qint64> wholeOf(const QString &typed) {
  bool ok = false;
  const qint64 v = typed.trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(v) : std::nullopt;
}

// Blank text is sent as null and not as an empty string, so a cleared field reads as having no
// value.
Json textOrNull(const QString &typed) {
  const QString t = typed.trimmed();
  return t.isEmpty() ? Json() : Json(ss(t));
}

// An intake of 0 is still written out; the part is left off only when the intake is null.
QString chipText(const Json &b) {
  QString t = str(at(b, "code")) + u" "_s + str(at(b, "name"));
  if (!at(b, "intake").is_null()) t += u" · "_s + plain(at(b, "intake"));
  return t;
}

} // namespace

// A key outside the table is returned as it stands, so a level this list doesn't know still shows
// something.
QString levelLabel(const QString &key) {
  for (const auto &[k, label] : kLevels)
    if (QStringView(k) == key) return QString::fromUtf16(label);
  return key;
}

// The save body, the semesters placeholder and the semesters check all take the years from here,
// so they agree on what blank years mean.
qint64 programmeYears(const QString &typed) { return wholeOf(typed).value_or(3); }

// Names and codes are trimmed, and the code is put in capitals. No bounds are applied here; those
// belong to programmeNumbersProblem, which has to look at the same texts before the body is sent.
Json programmeBody(const QString &name, const QString &code, const QString &departmentId, const QString &level,
                   const QString &degree, const QString &years, const QString &semesters, const QString &intake,
                   const QString &regulation, bool offered) {
  const qint64 y = programmeYears(years);
  const std::optional<qint64> seats = wholeOf(intake);
  Json body = Json::object();
  body["name"] = ss(name.trimmed());
  body["code"] = ss(code.trimmed().toUpper());
  body["department_id"] = departmentId.isEmpty() ? Json() : Json(ss(departmentId));
  body["level"] = ss(level);
  body["degree"] = textOrNull(degree);
  body["duration_years"] = y;
  // Blank semesters become two for each year: years "4" gives 8, and blank years count as 3 and
  // give 6. A typed number stands, so "5" stays 5.
  body["total_semesters"] = wholeOf(semesters).value_or(y * 2);
  body["intake"] = seats ? Json(*seats) : Json();
  body["regulation"] = textOrNull(regulation);
  body["active"] = offered;
  return body;
}

// The branch follows the same conversions as the programme: trimmed name, code in capitals, and a
// null intake when no whole number was typed.
Json branchBody(const QString &name, const QString &code, const QString &intake, bool offered) {
  const std::optional<qint64> seats = wholeOf(intake);
  return Json{{"name", ss(name.trimmed())}, {"code", ss(code.trimmed().toUpper())}, {"intake", seats ? Json(*seats) : Json()},
              {"active", offered}};
}

std::optional<QString> programmeNumbersProblem(const QString &years, const QString &semesters, const QString &intake) {
  // a programme of no years or no semesters, or a negative intake, is no programme: refused here
  if (auto p = wholeTextProblem(years, u"Years"_s, countRule(10, 1))) return p;
  if (auto p = wholeTextProblem(semesters, u"Semesters"_s, countRule(40, 1))) return p;
  // Compared only when a number was typed, since blank semesters become twice the years and cannot
  // fall short. Years "4" with semesters "3" is refused, and so is "2" with blank years, because
  // those count as 3.
  if (wholeOf(semesters) && wholeOf(semesters) < programmeYears(years))
    return u"Semesters cannot be fewer than the years"_s;
  return wholeTextProblem(intake, u"Intake (seats)"_s, countRule(100000, 0));
}

// --- programme sheet

ProgrammeSheet::ProgrammeSheet(Json row, QWidget *parent)
    : CollegeSheet(row.is_object() ? str(at(row, "name")) : u"Add a programme"_s, u"Save"_s, parent), row_(std::move(row)) {
  // The title was read from row in the base initialiser, which runs before row_ takes the value by
  // move. From here on only row_ may be read.
  setObjectName(u"programmeSheet"_s);
  setFailureInSheet(true);
  // The chosen department and level live in these two strings and not in the combo boxes, so a
  // value the boxes cannot show is still saved unchanged.
  departmentId_ = str(at(row_, "department_id"));
  levelKey_ = at(row_, "level").is_null() ? u"ug"_s : str(at(row_, "level"));
  // Makes a text field and files it in fields_ under its key. recheck, saveBody and firstProblem
  // look fields up by these keys and use the pointer without a check, so a key they name must be
  // created here.
  const auto text = [this](const QString &key, const QString &caption, const QString &initial, const QString &hint, int max) {
    QLineEdit *e = addTextField(key, caption, initial);
    e->setObjectName(u"programme_"_s + key);
    e->setPlaceholderText(hint);
    if (max > 0) limitLength(e, max);
    fields_.insert(key, e);
    return e;
  };
  text(u"name"_s, u"Programme"_s, str(at(row_, "name")), u"B.Sc Computer Science"_s, 160);
  text(u"code"_s, u"Code"_s, str(at(row_, "code")), u"BSCCS"_s, 20);
  department_ = new QComboBox(body());
  department_->setObjectName(u"programmeDepartment"_s);
  department_->setAccessibleName(u"Department"_s);
  department_->addItem(u"None"_s, QString());
  // Only "None" is in the list at this point, so findData gives -1 for a row that has a department
  // and the box shows nothing until loadDepartments fills it. Saving before then still sends the
  // row's own department.
  department_->setCurrentIndex(department_->findData(departmentId_));
  addField(u"department"_s, department_, [this] { return Json(ss(departmentId_)); });
  // activated fires for a user's pick and not for changes made by code, so refilling the box in
  // loadDepartments leaves departmentId_ alone. currentIndexChanged would overwrite it during
  // clear().
  connect(department_, &QComboBox::activated, this, [this](int i) { departmentId_ = department_->itemData(i).toString(); });
  level_ = new QComboBox(body());
  level_->setObjectName(u"programmeLevel"_s);
  level_->setAccessibleName(u"Level"_s);
  for (const auto &[k, label] : kLevels) level_->addItem(QString::fromUtf16(label), QString::fromUtf16(k));
  // As with the department, a level missing from the table leaves the box blank while levelKey_
  // keeps it.
  level_->setCurrentIndex(level_->findData(levelKey_));
  addField(u"level"_s, level_, [this] { return Json(ss(levelKey_)); });
  connect(level_, &QComboBox::activated, this, [this](int i) { levelKey_ = level_->itemData(i).toString(); });
  text(u"degree"_s, u"Degree"_s, str(at(row_, "degree")), u"B.Sc"_s, 40);
  const Json &years = at(row_, "duration_years");
  QLineEdit *y = text(u"years"_s, u"Years"_s, years.is_null() ? u"3"_s : str(years), {}, 4);
  y->setInputMethodHints(Qt::ImhDigitsOnly);
  QLineEdit *sem = text(u"semesters"_s, u"Semesters"_s, str(at(row_, "total_semesters")), {}, 4);
  sem->setInputMethodHints(Qt::ImhDigitsOnly);
  QLineEdit *in = text(u"intake"_s, u"Intake (seats)"_s, at(row_, "intake").is_null() ? QString() : str(at(row_, "intake")), {}, 7);
  in->setInputMethodHints(Qt::ImhDigitsOnly);
  text(u"regulation"_s, u"Regulation / scheme"_s, str(at(row_, "regulation")), u"R2023 / CBCS"_s, 60);
  offered_ = new QCheckBox(u"Offered"_s, body());
  offered_->setObjectName(u"programmeOffered"_s);
  // Only an explicit false unticks the box, so a new programme, or a row without the field, starts
  // as offered.
  offered_->setChecked(at(row_, "active") != Json(false));
  addField(u"active"_s, offered_, [this] { return Json(offered_->isChecked()); });
  // Name and code decide whether Save is enabled, and years changes the hint shown in the
  // semesters field; the other fields affect neither.
  for (const QString &k : {u"name"_s, u"code"_s, u"years"_s})
    connect(fields_.value(k), &QLineEdit::textChanged, this, [this] { recheck(); });
  // Must come after all the text fields exist, as it reads four of them by key.
  recheck();
  loadDepartments();
}

QLineEdit *ProgrammeSheet::field(const QString &key) const { return fields_.value(key); }

// Keeps the semesters hint in step with what a blank would be saved as: years "4" shows "Blank:
// 8", and blank years show "Blank: 6". Save needs a name of at least two characters after trimming
// and a code that is not blank.
void ProgrammeSheet::recheck() {
  fields_.value(u"semesters"_s)->setPlaceholderText(u"Blank: "_s + QString::number(programmeYears(fields_.value(u"years"_s)->text()) * 2));
  submitButton()->setEnabled(fields_.value(u"name"_s)->text().trimmed().size() >= 2 && !fields_.value(u"code"_s)->text().trimmed().isEmpty());
}

// Started by the constructor and not waited for, so the sheet is usable while the list loads. With
// no client or no reply the box keeps just "None", and the department already held is still the
// one saved.
QCoro::Task<void> ProgrammeSheet::loadDepartments() {
  ApiClient *api = sessionClientOf(parentWidget());
  if (!api) co_return;
  QPointer<ProgrammeSheet> self(this);
  const std::optional<Json> reply = co_await readChoices(*api, u"/api/erp/college/departments"_s);
  // The sheet may have been closed during the wait, so self is tested before any member is
  // touched.
  if (!self || !reply) co_return;
  department_->clear();
  department_->addItem(u"None"_s, QString());
  for (const Json &d : rowsOf(*reply)) department_->addItem(str(at(d, "name")), str(at(d, "id")));
  // a department not among the choices shows as nothing chosen, and is kept
  department_->setCurrentIndex(department_->findData(departmentId_));
}

// Department and level come from the held strings, not from what the boxes display; everything
// else is the fields' current text.
Json ProgrammeSheet::saveBody() const {
  const auto t = [this](const char16_t *k) { return fields_.value(QString::fromUtf16(k))->text(); };
  return programmeBody(t(u"name"), t(u"code"), departmentId_, levelKey_, t(u"degree"), t(u"years"), t(u"semesters"), t(u"intake"),
                       t(u"regulation"), offered_->isChecked());
}

// Reads the fields themselves and ignores the values passed in. The name and code tests match
// those in recheck, here with a message, and the first problem found in field order is the one
// returned.
std::optional<QString> ProgrammeSheet::firstProblem(const Json &) const {
  if (fields_.value(u"name"_s)->text().trimmed().size() < 2) return u"Programme needs at least 2 characters"_s;
  if (fields_.value(u"code"_s)->text().trimmed().isEmpty()) return u"Code is required"_s;
  return programmeNumbersProblem(fields_.value(u"years"_s)->text(), fields_.value(u"semesters"_s)->text(),
                                 fields_.value(u"intake"_s)->text());
}

// An empty id means the sheet was opened without a saved row, so this is an addition. Body and id
// are fixed before the wait, which keeps the closing message in line with what was sent.
QCoro::Task<void> ProgrammeSheet::submit(Json) {
  QPointer self(this);
  const Json body = saveBody();
  const QString id = str(at(row_, "id"));
  co_await saveSheetRow(*this, u"/api/erp/college/programmes"_s, u"/api/erp/college/programmes/"_s, id, body);
  // The sheet can be destroyed while the save is under way, and finishWith would then run on a
  // dead object.
  if (!self) co_return;
  finishWith(QString(str(body["name"]) + (id.isEmpty() ? u" added"_s : u" saved"_s)));
}

// --- branch sheet

BranchSheet::BranchSheet(Json programme, Json branch, QWidget *parent)
    : CollegeSheet(branch.is_object() ? str(at(branch, "name")) : u"Add a branch to "_s + str(at(programme, "name")), u"Save"_s, parent),
      programme_(std::move(programme)), branch_(std::move(branch)) {
  // The title came from both arguments before they were moved into the members, so only programme_
  // and branch_ are read below. A branch that is not an object means one is being added to the
  // programme.
  setObjectName(u"branchSheet"_s);
  setFailureInSheet(true);
  name_ = addTextField(u"name"_s, u"Branch"_s, str(at(branch_, "name")));
  name_->setObjectName(u"branchName"_s);
  name_->setPlaceholderText(u"Artificial Intelligence"_s);
  limitLength(name_, 120);
  code_ = addTextField(u"code"_s, u"Code"_s, str(at(branch_, "code")));
  code_->setObjectName(u"branchCode"_s);
  code_->setPlaceholderText(u"AI"_s);
  limitLength(code_, 20);
  intake_ = addTextField(u"intake"_s, u"Intake"_s, at(branch_, "intake").is_null() ? QString() : str(at(branch_, "intake")));
  intake_->setObjectName(u"branchIntake"_s);
  limitLength(intake_, 7);
  offered_ = new QCheckBox(u"Offered"_s, body());
  offered_->setObjectName(u"branchOffered"_s);
  offered_->setChecked(at(branch_, "active") != Json(false));
  addField(u"active"_s, offered_, [this] { return Json(offered_->isChecked()); });
  connect(name_, &QLineEdit::textChanged, this, [this] { recheck(); });
  connect(code_, &QLineEdit::textChanged, this, [this] { recheck(); });
  recheck();
}

// One character is enough for a branch name, where a programme needs two; firstProblem below uses
// the same limit.
void BranchSheet::recheck() {
  submitButton()->setEnabled(!name_->text().trimmed().isEmpty() && !code_->text().trimmed().isEmpty());
}

// An intake is checked against the same bounds as a programme's, 0 to 100000, after the two
// required texts.
std::optional<QString> BranchSheet::firstProblem(const Json &) const {
  if (name_->text().trimmed().isEmpty()) return u"Branch is required"_s;
  if (code_->text().trimmed().isEmpty()) return u"Code is required"_s;
  return wholeTextProblem(intake_->text(), u"Intake"_s, countRule(100000, 0));
}

QCoro::Task<void> BranchSheet::submit(Json) {
  QPointer self(this);
  const Json body = branchBody(name_->text(), code_->text(), intake_->text(), offered_->isChecked());
  const QString id = str(at(branch_, "id"));
  // A new branch is added under its programme, so that path needs the programme's id. An existing
  // one is addressed by its own id alone.
  const QString addPath = u"/api/erp/college/programmes/"_s + encodeComponent(str(at(programme_, "id"))) + u"/branches"_s;
  co_await saveSheetRow(*this, addPath, u"/api/erp/college/branches/"_s, id, body);
  if (!self) co_return;
  // Names the branch and the programme's code: "Artificial Intelligence added to BSCCS".
  finishWith(QString(str(body["name"]) + (id.isEmpty() ? u" added"_s : u" saved"_s) + u" to "_s + str(at(programme_, "code"))));
}

// --- screen

CollegeProgrammesScreen::CollegeProgrammesScreen(QWidget *parent) : CollegeScreen(u"Programmes & Branches"_s, parent) {
  setObjectName(u"collegeProgrammesScreen"_s);
  setLoadingText(u"Loading the programmes"_s);
  choices()->addWidget(lede(u"What the college teaches: each programme's level, degree, length and intake, and its branches."_s));
  // The null row is what makes the sheet an empty one for adding.
  bottomAction(u"plus"_s, u"Add programme"_s, u"addProgramme"_s, [this] { openSheet(new ProgrammeSheet(Json(), this)); });
}

QCoro::Task<Json> CollegeProgrammesScreen::fetch() {
  return readRows(u"/api/erp/college/programmes"_s, u"Could not load the programmes."_s);
}

void CollegeProgrammesScreen::present(const Json &data) {
  clearLayout(body());
  const std::vector<Json> rows = rowsOf(data);
  // The body was cleared above, so returning here leaves no cards from an earlier load behind the
  // empty message.
  if (rows.empty()) {
    showEmpty({.text = u"No programmes yet."_s, .icon = KvIcon::school});
    return;
  }
  showContent();
  QPointer<CollegeProgrammesScreen> self(this);
  for (const Json &p : rows) {
    QVBoxLayout *box = nullptr;
    QWidget *c = card({}, &box);
    c->setObjectName(u"programmeCard"_s);
    const QString dept = str(at(p, "department"));
    box->addWidget(plainLine((dept.isEmpty() ? u"No department"_s : dept) + u" · "_s + levelLabel(str(at(p, "level"))), nullptr, Kv::muted, 12));
    auto *head = new QHBoxLayout;
    auto *text = new QVBoxLayout;
    text->addWidget(plainLine(str(at(p, "name")), nullptr, Kv::ink, 16, 700));
    QStringList facts{str(at(p, "code"))};
    if (const QString d = str(at(p, "degree")); !d.isEmpty()) facts << d;
    facts << str(at(p, "duration_years")) + u" years, "_s + str(at(p, "total_semesters")) + u" semesters"_s;
    if (!at(p, "intake").is_null()) facts << u"intake "_s + str(at(p, "intake"));
    if (const QString r = str(at(p, "regulation")); !r.isEmpty()) facts << r;
    text->addWidget(plainLine(facts.join(u" · "_s), nullptr, Kv::muted, 12));
    head->addLayout(text, 1);
    auto *edit = new QPushButton(u"Edit"_s);
    edit->setProperty("kind", u"text"_s);
    edit->setAccessibleName(u"Edit "_s + str(at(p, "name")));
    // The row is copied into the handlers because rows ends with this call. The edit sheet and the
    // branch sheets therefore open with the values of the last load.
    const Json copy = p;
    connect(edit, &QPushButton::clicked, this, [self, copy] {
      if (self) self->openSheet(new ProgrammeSheet(copy, self));
    });
    head->addWidget(edit, 0, Qt::AlignTop);
    box->addLayout(head);
    box->addWidget(plainLine(plain(at(p, "active_batches")) + u" batches running · "_s + plain(at(p, "students")) + u" students"_s,
                             nullptr, Kv::secondary, 12.5));
    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(u"color:#E3EAF8;"_s);
    box->addWidget(rule);
    auto *branchHead = new QHBoxLayout;
    branchHead->addWidget(plainLine(u"Branches"_s, nullptr, Kv::muted, 12.5, 600), 1);
    auto *addBranch = new QPushButton(kvIcon(KvIcon::plus, Kv::brand, 16), u"Branch"_s);
    addBranch->setProperty("kind", u"text"_s);
    addBranch->setAccessibleName(u"Add a branch to "_s + str(at(p, "name")));
    connect(addBranch, &QPushButton::clicked, this, [self, copy] {
      if (self) self->openSheet(new BranchSheet(copy, Json(), self));
    });
    branchHead->addWidget(addBranch);
    box->addLayout(branchHead);
    const std::vector<Json> branches = rowsOf(at(p, "branches"));
    if (branches.empty()) box->addWidget(plainLine(u"None (the programme has no specialisations)."_s, nullptr, Kv::muted, 12.5));
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(chips, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const Json &b : branches) {
      auto *chip = new QPushButton(chipText(b));
      chip->setObjectName(u"branchChip"_s);
      chip->setProperty("kind", u"outlined"_s);
      chip->setAccessibleName(u"Edit branch "_s + chipText(b));
      // A branch that is switched off is greyed but still opens its sheet, which is where it can
      // be switched on again.
      if (at(b, "active") == Json(false)) chip->setStyleSheet(u"color:#6B7690;"_s);
      const Json branch = b;
      connect(chip, &QPushButton::clicked, this, [self, copy, branch] {
        if (self) self->openSheet(new BranchSheet(copy, branch, self));
      });
      flow->addWidget(chip);
    }
    // The chip container has no parent yet, so with no branches it has to be deleted here; nothing
    // else would own it.
    if (!branches.empty()) box->addWidget(chips);
    else delete chips;
    // The effect covers the card and everything in it. Its buttons keep working, so a programme
    // that is no longer offered can still be edited. The card owns the effect.
    if (at(p, "active") == Json(false)) {
      auto *fade = new QGraphicsOpacityEffect(c);
      fade->setOpacity(0.6);
      c->setGraphicsEffect(fade);
    }
    body()->addWidget(c);
  }
}

// The click handlers drop the returned task; a QCoro task starts when called and carries on
// without it.
QCoro::Task<void> CollegeProgrammesScreen::openSheet(FormSheet *sheet) { co_await runSheet(sheet); }

} // namespace kavrel::college_core
