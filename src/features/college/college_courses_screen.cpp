/*
 * Shows one programme's courses in one semester as cards, and opens sheets to add or edit a
 * course, set how it is assessed or choose its teachers. The chosen programme and semester steer
 * fetch, which falls back to the first programme and returns the choice it used; present stores
 * that choice before it draws, so the pickers, the heading and the cards agree. The course and
 * assessment sheets keep what is typed as text, check it on saving and only then build the request
 * body. In both, a blank number box counts as 0.
 */
#include "features/college/college_courses_screen.h"

#include "features/college/college_teachers_sheet.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/values/bounded_number.h"
#include "core/values/kv_rules.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/length_limit.h"

#include <QCheckBox>
#include <QFrame>
#include <QToolButton>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::college_core {

using namespace Qt::StringLiterals;

namespace {

// The key is what is stored and sent, the label what is shown. The picker lists the kinds in this
// order.
const std::pair<const char16_t *, const char16_t *> kKinds[] = {
    {u"core", u"Core"}, {u"elective", u"Elective"}, {u"lab", u"Lab"}, {u"project", u"Project"}, {u"audit", u"Audit (no credit in GPA)"}};

// One number field of the course sheet: its JSON key, its caption and the value a new course
// starts with.
struct NumberBox {
  const char16_t *key;
  const char16_t *caption;
  double start;
};
// This one table gives the fields, their starting values, the checks and the body. A key added
// here is sent as a whole number unless courseBody exempts it, and is limited as a mark unless its
// name ends in "_hours" or courseNumbersProblem names it.
const NumberBox kNumbers[] = {
    {u"credits", u"Credits", 4},          {u"lecture_hours", u"Lecture hrs / week", 3}, {u"tutorial_hours", u"Tutorial", 1},
    {u"practical_hours", u"Practical", 0}, {u"internal_max", u"Internal max", 40},      {u"external_max", u"External max", 60},
    {u"internal_pass", u"Internal pass mark", 0}, {u"external_pass", u"External pass mark", 24}, {u"total_pass_pct", u"Total pass %", 40}};

// What a box holds as a number: 0 when it does not read as one.
double typedNumber(const QString &typed) { return readNumber(typed.trimmed()).value_or(0); }

// "All branches" and "no department" are an empty id in the pickers but null in the request.
Json nullIfEmpty(const QString &id) { return id.isEmpty() ? Json() : Json(ss(id)); }

// Gives the caption for a problem sentence; an unknown key stands for itself.
QString captionOf(const QString &key) {
  for (const NumberBox &b : kNumbers)
    if (QStringView(b.key) == key) return QString::fromUtf16(b.caption);
  return key;
}

} // namespace

// A kind missing from the table is shown by its raw key, so the card never has an empty place.
QString courseKindLabel(const QString &key) {
  for (const auto &[k, label] : kKinds)
    if (QStringView(k) == key) return QString::fromUtf16(label);
  return key;
}

// Adds up the credits of everything but electives and audit courses, so labs and projects count as
// core. Electives are counted by group instead, because a student takes one course of each. Two
// core courses of 4 credits, a lab of 2 and three electives in two groups give "10 core credits +
// 2 elective groups".
QString coursesHeading(const Json &programme, int semester, const std::vector<Json> &courses) {
  QString t = str(at(programme, "name")) + u" · semester "_s + QString::number(semester);
  if (courses.empty()) return t;
  double core = 0;
  QStringList groups;
  for (const Json &c : courses) {
    const QString kind = str(at(c, "kind"));
    if (kind == u"elective") {
      // Electives without a group all share the empty name and so count together as one group.
      const QString g = str(at(c, "elective_group"));
      if (!groups.contains(g)) groups << g;
    } else if (kind != u"audit") {
      core += numOf(at(c, "credits"));
    }
  }
  t += u" · "_s + plain(Json(core)) + u" core credits"_s;
  if (!groups.isEmpty())
    t += u" + "_s + QString::number(groups.size()) + u" elective group"_s + (groups.size() >= 2 ? u"s"_s : QString());
  return t;
}

// Follows the order of the table, so the first problem reported belongs to the topmost wrong box.
const QStringList &courseNumberKeys() {
  static const QStringList keys = [] {
    QStringList k;
    for (const NumberBox &b : kNumbers) k << QString::fromUtf16(b.key);
    return k;
  }();
  return keys;
}

// Builds the same body for a new and an edited course. The numbers come as typed text; a key
// missing from the hash reads as blank and is sent as 0.
Json courseBody(const Json &programme, int semester, const QString &code, const QString &title, const QString &kind,
                const QString &group, const QString &branchId, const QString &departmentId,
                const QHash<QString, QString> &numbers, bool offered) {
  Json body = Json::object();
  body["programme_id"] = at(programme, "id");
  body["semester_no"] = semester;
  body["code"] = ss(code.trimmed().toUpper());
  body["title"] = ss(title.trimmed());
  body["kind"] = ss(kind);
  // The group field is only hidden for other kinds and keeps its text, so what was typed before
  // the kind changed must be dropped here.
  body["elective_group"] = kind == u"elective" && !group.trimmed().isEmpty() ? Json(ss(group.trimmed())) : Json();
  body["branch_id"] = nullIfEmpty(branchId);
  body["department_id"] = nullIfEmpty(departmentId);
  for (const QString &key : courseNumberKeys()) {
    const double v = typedNumber(numbers.value(key));
    // Credits and the pass percentage keep their fraction; hours and marks are cut to whole
    // numbers. Credits of "3.5" go as 3.5, lecture hours of "3.5" as 3.
    const bool whole = key != u"credits" && key != u"total_pass_pct";
    body[key.toStdString()] = whole ? Json(qint64(std::trunc(v))) : Json(v);
  }
  body["active"] = offered;
  return body;
}

namespace {
// True for a box that holds no value; both sheets skip their range check for it.
bool unsetBox(const QString &typed) {
  const QString t = typed.trimmed();
  return t.isEmpty() || t == u"—"_s;
}
} // namespace

// Checks each box alone first, then the pass marks against their maximums, so the comparisons run
// on numbers already known to be readable.
std::optional<QString> courseNumbersProblem(const QHash<QString, QString> &numbers) {
  // a blank box, or one still showing "—" for no stored value, is sent as 0, as before; one
  // holding anything else that is no number is refused
  const auto value = [&](const QString &key) -> std::optional<double> { return readNumber(numbers.value(key).trimmed()); };
  for (const QString &key : courseNumberKeys()) {
    if (unsetBox(numbers.value(key))) continue;
    // The percentage and the weekly hours stop at 100, the marks at the general limit for a mark.
    const double max = key == u"total_pass_pct" ? 100 : key.endsWith(u"_hours") ? 100 : kMaxMark;
    if (auto p = readBounded(numbers.value(key), captionOf(key), markRule(max)).problem) return p;
  }
  // An unset box counts as 0, so a pass mark of 10 beside a blank maximum is refused. An equal
  // pair is allowed: 60 of 60 passes, 61 of 60 does not.
  const auto over = [&](const char16_t *pass, const char16_t *max) {
    const std::optional<double> p = value(QString::fromUtf16(pass)), m = value(QString::fromUtf16(max));
    return p.value_or(0) > m.value_or(0);
  };
  if (over(u"internal_pass", u"internal_max")) return u"Internal pass mark cannot exceed the internal max"_s;
  if (over(u"external_pass", u"external_max")) return u"External pass mark cannot exceed the external max"_s;
  return std::nullopt;
}

// --- course sheet

CourseSheet::CourseSheet(Json programme, int semester, Json course, QWidget *parent)
    : CollegeSheet(course.is_object() ? QString(str(at(course, "code")) + u" "_s + str(at(course, "title")))
                                   : QString(u"Add a course to semester "_s + QString::number(semester)),
                u"Save"_s, parent),
      programme_(std::move(programme)), course_(std::move(course)) {
  setObjectName(u"courseSheet"_s);
  setFailureInSheet(true);
  // A course that is not an object, such as the null Json from the add button, means a new one.
  const bool editing = course_.is_object();
  if (!editing) {
    course_ = Json::object();
    // The starting values are written into the empty course, so the fields below fill themselves
    // the same way for a new and an existing course. It gets no id, and by that submit knows it is
    // new.
    for (const NumberBox &b : kNumbers) course_[QString::fromUtf16(b.key).toStdString()] = b.start;
    course_["kind"] = "core";
  }
  kind_ = str(at(course_, "kind"));
  // An existing course opens on its own semester, not on the one the caller passed.
  semester_ = editing ? int(intOf(at(course_, "semester_no"))) : semester;
  branchId_ = str(at(course_, "branch_id"));
  departmentId_ = str(at(course_, "department_id"));

  code_ = addTextField(u"code"_s, u"Code"_s, str(at(course_, "code")));
  code_->setObjectName(u"courseCode"_s);
  code_->setPlaceholderText(u"CS101"_s);
  limitLength(code_, 20);
  // textEdited is sent for the user's typing but not for setText, so the change made inside does
  // not call this again.
  connect(code_, &QLineEdit::textEdited, this, [this](const QString &t) {
    // typed in capitals
    const int at = code_->cursorPosition();
    // setText moves the cursor to the end. Without putting it back, typing in the middle of a code
    // would jump after each letter.
    code_->setText(t.toUpper());
    code_->setCursorPosition(at);
  });
  title_ = addTextField(u"title"_s, u"Title"_s, str(at(course_, "title")));
  title_->setObjectName(u"courseTitle"_s);
  title_->setPlaceholderText(u"Programming in C"_s);
  limitLength(title_, 200);

  std::vector<Choice> kinds;
  for (const auto &[k, label] : kKinds) kinds.push_back({QString::fromUtf16(k), QString::fromUtf16(label)});
  kindPicker_ = new KvPicker({.label = u"Type"_s, .value = kind_, .choices = kinds, .onChanged = [this](QString k) {
                                chooseKind(k.isEmpty() ? u"core"_s : k);
                              }}, body());
  kindPicker_->setObjectName(u"courseKind"_s);
  // The reader takes the member and not the picker, so it holds for as long as the callback keeps
  // the member current. The semester, branch and department fields work the same way.
  addField(u"kind"_s, kindPicker_, [this] { return Json(ss(kind_)); });

  group_ = addTextField(u"elective_group"_s, u"Elective group (one course per group)"_s, str(at(course_, "elective_group")));
  group_->setObjectName(u"courseGroup"_s);
  group_->setPlaceholderText(u"Open Elective I"_s);
  limitLength(group_, 60);
  // Where the field sits in a row of its own, the whole row is hidden and shown with it; otherwise
  // just the field is.
  groupRow_ = group_->parentWidget() && group_->parentWidget() != body() ? group_->parentWidget() : group_;

  std::vector<Choice> sems;
  // Offers 1 up to the programme's number of semesters, so 6 gives the choices 1 to 6.
  for (qint64 k = 1; k <= intOf(at(programme_, "total_semesters")); ++k) sems.push_back({QString::number(k), QString::number(k)});
  auto *sem = new KvPicker({.label = u"Semester"_s, .value = QString::number(semester_), .choices = sems, .onChanged = [this](QString v) {
                              bool ok = false;
                              const int n = v.toInt(&ok);
                              if (ok) semester_ = n;
                            }}, body());
  sem->setObjectName(u"courseSemester"_s);
  addField(u"semester_no"_s, sem, [this] { return Json(semester_); });

  std::vector<Choice> branches{{QString(), u"All branches"_s}};
  for (const Json &b : rowsOf(at(programme_, "branches"))) branches.push_back({str(at(b, "id")), str(at(b, "code"))});
  auto *branch = new KvPicker({.label = u"Branch"_s, .value = branchId_, .choices = branches, .onChanged = [this](QString id) {
                                 branchId_ = id;
                               }, .enabled = true}, body());
  branch->setObjectName(u"courseBranch"_s);
  addField(u"branch_id"_s, branch, [this] { return Json(ss(branchId_)); });

  // Offers only the dash until the departments arrive. The stored id is already in departmentId_,
  // so saving before then keeps the course's department.
  department_ = new KvPicker({.label = u"Department"_s, .value = departmentId_, .choices = {{QString(), u"—"_s}},
                              .onChanged = [this](QString id) { departmentId_ = id; }, .enabled = true}, body());
  department_->setObjectName(u"courseDepartment"_s);
  addField(u"department_id"_s, department_, [this] { return Json(ss(departmentId_)); });

  for (const NumberBox &b : kNumbers) {
    const QString key = QString::fromUtf16(b.key);
    // A value that is not stored shows as a dash, which unsetBox later takes for blank.
    QLineEdit *e = addTextField(key, QString::fromUtf16(b.caption), plain(at(course_, key.toStdString().c_str())));
    e->setObjectName(u"course_"_s + key);
    e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    limitLength(e, 12);
    numbers_.insert(key, e);
  }
  offered_ = new QCheckBox(u"Offered"_s, body());
  offered_->setObjectName(u"courseOffered"_s);
  // Only an explicit false unticks the box; a new course has no "active" key and starts as
  // offered.
  offered_->setChecked(at(course_, "active") != Json(false));
  addField(u"active"_s, offered_, [this] { return Json(offered_->isChecked()); });
  if (!editing) {
    auto *note = plainLine(u"It starts with one internal and one end-semester component; split them on Assessment (tests, assignments, practicals)."_s,
                           nullptr, Kv::muted, 12);
    note->setWordWrap(true);
    addWidget(note);
  }
  connect(code_, &QLineEdit::textChanged, this, [this] { recheck(); });
  connect(title_, &QLineEdit::textChanged, this, [this] { recheck(); });
  // Sets the first visibility of the group row and the first state of the save button, so it needs
  // the fields above to exist.
  chooseKind(kind_);
  // Not awaited: the sheet can be used while the departments load. It must come after department_
  // has been built, because it swaps that picker.
  loadDepartments();
}

// The group's text stays in the hidden field, so going back to "elective" brings it up again.
void CourseSheet::chooseKind(const QString &kind) {
  kind_ = kind;
  groupRow_->setVisible(kind_ == u"elective");
  recheck();
}

// The same two conditions as in firstProblem. Number problems do not disable the button; they are
// told on saving.
void CourseSheet::recheck() {
  submitButton()->setEnabled(!code_->text().trimmed().isEmpty() && title_->text().trimmed().size() >= 2);
}

// Swaps the department picker for one with the real choices. If the read gives nothing, the first
// picker stays and the sheet can still be saved.
QCoro::Task<void> CourseSheet::loadDepartments() {
  ApiClient *api = sessionClientOf(parentWidget());
  if (!api) co_return;
  QPointer<CourseSheet> self(this);
  const std::optional<Json> reply = co_await readChoices(*api, u"/api/erp/college/departments"_s);
  // The sheet may have closed during the wait, so no member is touched before this check.
  if (!self || !reply) co_return;
  std::vector<Choice> choices{{QString(), u"—"_s}};
  for (const Json &d : rowsOf(*reply)) choices.push_back({str(at(d, "id")), str(at(d, "name"))});
  // Starts on departmentId_ as it is now, not as it was when the request went out, so a choice
  // made meanwhile is kept.
  auto *fresh = new KvPicker({.label = u"Department"_s, .value = departmentId_, .choices = choices,
                              .onChanged = [this](QString id) { departmentId_ = id; }, .enabled = true});
  fresh->setObjectName(u"courseDepartment"_s);
  if (QLayout *l = department_->parentWidget() ? department_->parentWidget()->layout() : nullptr) {
    // replaceWidget hands the old layout item to the caller, who must delete it. That does not
    // delete the picker inside, which is dealt with below.
    if (QLayoutItem *old = l->replaceWidget(department_, fresh)) delete old;
  }
  // hidden at once: until it is deleted the old picker would sit over the first field
  department_->hide();
  department_->deleteLater();
  // The field registered for "department_id" reads departmentId_ and not this widget, so it goes
  // on working after the swap.
  department_ = fresh;
}

// The check and the body both take their text from here, so they judge and send the same input.
QHash<QString, QString> CourseSheet::typedNumbers() const {
  QHash<QString, QString> out;
  for (auto it = numbers_.begin(); it != numbers_.end(); ++it) out.insert(it.key(), it.value()->text());
  return out;
}

Json CourseSheet::saveBody() const {
  Json body = courseBody(programme_, semester_, code_->text(), title_->text(), kind_, group_->text(), branchId_, departmentId_,
                         typedNumbers(), offered_->isChecked());
  return body;
}

// Reads the fields directly and ignores the collected values. The first problem found is the one
// shown: code, title, then the numbers.
std::optional<QString> CourseSheet::firstProblem(const Json &) const {
  if (code_->text().trimmed().isEmpty()) return u"Code is required"_s;
  if (title_->text().trimmed().size() < 2) return u"Title needs at least 2 characters"_s;
  return courseNumbersProblem(typedNumbers());
}

QCoro::Task<void> CourseSheet::submit(Json) {
  QPointer self(this);
  const Json body = saveBody();
  // The id is empty for a new course. It and the body are taken before the wait and used again for
  // the closing sentence, which says "added" or "saved" by it.
  const QString id = str(at(course_, "id"));
  co_await saveSheetRow(*this, u"/api/erp/college/courses"_s, u"/api/erp/college/courses/"_s, id, body);
  if (!self) co_return;
  finishWith(QString(str(body["code"]) + (id.isEmpty() ? u" added"_s : u" saved"_s)));
}

// --- assessment sheet

Json componentNumber(const QString &typed) {
  // Keeps a whole number an integer in the JSON: "20" goes as 20 and "12.5" as 12.5. Blank or
  // unreadable text becomes 0.
  const QString t = typed.trimmed();
  bool whole = false;
  const qint64 n = t.toLongLong(&whole);
  if (whole) return Json(n);
  return Json(readNumber(t).value_or(0));
}

// Adds up what the components are worth for each part; a row whose part is neither counts nowhere.
// With maximums of 40 and 60, internal rows of 15 and 25 and an external row of 60 match. The flag
// is true only when both parts match.
std::pair<QString, bool> assessmentBalance(const Json &course, const std::vector<AssessmentRowText> &rows) {
  double internal = 0, external = 0;
  for (const AssessmentRowText &r : rows) {
    const double w = readNumber(r.worth.trimmed()).value_or(0);
    if (r.part == u"internal") internal += w;
    else if (r.part == u"external") external += w;
  }
  const QString text = u"Internal worth "_s + plain(Json(internal)) + u" of "_s + plain(at(course, "internal_max")) +
                       u" · external worth "_s + plain(Json(external)) + u" of "_s + plain(at(course, "external_max"));
  return {text, internal == numOf(at(course, "internal_max")) && external == numOf(at(course, "external_max"))};
}

AssessmentSheet::AssessmentSheet(Json course, QWidget *parent)
    : CollegeSheet(QString(str(at(course, "code")) + u": how it is assessed"_s), u"Save"_s, parent), course_(std::move(course)) {
  setObjectName(u"assessmentSheet"_s);
  setFailureInSheet(true);
  QLabel *sub = plainLine(u"Internal "_s + plain(at(course_, "internal_max")) + u" + external "_s + plain(at(course_, "external_max")) +
                              u". Each component's marks are scaled to what it is worth."_s,
                          nullptr, Kv::muted, 12.5);
  sub->setWordWrap(true);
  addWidget(sub);
  auto *holder = new QWidget;
  rowsBox_ = new QVBoxLayout(holder);
  rowsBox_->setContentsMargins(0, 0, 0, 0);
  rowsBox_->setSpacing(8);
  addWidget(holder);
  auto *add = new QPushButton(kvIcon(KvIcon::plus, Kv::brand, 16), u"Component"_s);
  add->setObjectName(u"addComponent"_s);
  add->setProperty("kind", u"text"_s);
  add->setAccessibleName(u"Add a component"_s);
  connect(add, &QPushButton::clicked, this, [this] { addRow(); });
  addWidget(add);
  // Must exist before the rows are added, because addRow ends in recheck, which writes to this
  // label.
  balance_ = plainLine({}, nullptr, Kv::muted, 12);
  balance_->setObjectName(u"assessmentBalance"_s);
  balance_->setWordWrap(true);
  addWidget(balance_);
  // Stored components bring their id along, which saveBody sends back with them.
  for (const Json &c : rowsOf(at(course_, "components")))
    addRow(str(at(c, "id")), str(at(c, "name")), plain(at(c, "max_marks")), plain(at(c, "weightage")), str(at(c, "part")));
  // Needed for a course without components, where no addRow has set the balance yet.
  recheck();
}

// Builds one component's box and adds a matching entry to rows_, which is what the checks and the
// body read. The callbacks find their row by the box pointer and not by an index, since removing a
// row shifts the indexes of those after it.
void AssessmentSheet::addRow(std::optional<QString> id, const QString &name, const QString &max, const QString &worth, const QString &part) {
  auto *box = new QFrame;
  box->setObjectName(u"componentRow"_s);
  box->setStyleSheet(u"QFrame#componentRow{border:1px solid #E3EAF8;border-radius:10px;}"_s);
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(10, 10, 10, 10);
  auto *top = new QHBoxLayout;
  auto *nameEdit = new QLineEdit(name);
  nameEdit->setObjectName(u"componentName"_s);
  nameEdit->setPlaceholderText(u"Component"_s);
  nameEdit->setAccessibleName(u"Component"_s);
  limitLength(nameEdit, 80);
  top->addWidget(nameEdit, 1);
  auto *remove = new QToolButton;
  remove->setIcon(kvIcon(KvIcon::trash, Kv::danger, 18));
  remove->setToolTip(u"Remove"_s);
  remove->setAccessibleName(u"Remove"_s);
  top->addWidget(remove);
  col->addLayout(top);
  auto *bottomLine = new QHBoxLayout;
  auto *partPicker = new KvPicker({.label = u"Part"_s,
                                   .value = part.isEmpty() ? std::nullopt : std::optional<QString>(part),
                                   .choices = {{u"internal"_s, u"Internal"_s}, {u"external"_s, u"External"_s}},
                                   .onChanged = [this, box](QString p) {
                                     // Looks up where the row stands now. An empty choice is
                                     // ignored, so a part once set cannot be cleared.
                                     for (size_t i = 0; i < rows_.size(); ++i)
                                       if (rows_[i].box == box && !p.isEmpty()) choosePart(int(i), p);
                                   }});
  bottomLine->addWidget(partPicker, 1);
  const auto numberBox = [](const QString &caption, const QString &text) {
    auto *e = new QLineEdit(text);
    e->setPlaceholderText(caption);
    e->setAccessibleName(caption);
    e->setToolTip(caption);
    limitLength(e, 10);
    // as wide as its caption needs, beside the field's own padding
    e->setFixedWidth(std::max(80, e->fontMetrics().horizontalAdvance(caption) + 40));
    e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return e;
  };
  QLineEdit *maxEdit = numberBox(u"Out of"_s, max), *worthEdit = numberBox(u"Worth"_s, worth);
  maxEdit->setObjectName(u"componentMax"_s);
  worthEdit->setObjectName(u"componentWorth"_s);
  bottomLine->addWidget(maxEdit);
  bottomLine->addWidget(worthEdit);
  col->addLayout(bottomLine);
  rowsBox_->addWidget(box);
  // Stored before recheck runs below, otherwise the new row would be missing from the balance.
  rows_.push_back({id, part, box, nameEdit, maxEdit, worthEdit});
  // The name decides whether saving is allowed and the worth changes the balance. "Out of" affects
  // neither, so it is not connected.
  connect(nameEdit, &QLineEdit::textChanged, this, [this] { recheck(); });
  connect(worthEdit, &QLineEdit::textChanged, this, [this] { recheck(); });
  // Returns as soon as the row is removed, because the erase changes the list the loop is walking
  // through.
  connect(remove, &QToolButton::clicked, this, [this, box] {
    for (size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i].box == box) return removeRow(int(i));
  });
  recheck();
}

// An index outside the list is ignored.
void AssessmentSheet::removeRow(int index) {
  if (index < 0 || index >= int(rows_.size())) return;
  // Deleted later, because the click comes from a button inside this very box. The row leaves
  // rows_ at once, so the balance and the body no longer count it.
  rows_[size_t(index)].box->deleteLater();
  rows_.erase(rows_.begin() + index);
  recheck();
}

void AssessmentSheet::choosePart(int index, const QString &part) {
  if (index < 0 || index >= int(rows_.size())) return;
  rows_[size_t(index)].part = part;
  recheck();
}

// Refreshes the balance line and the save button. A balance that does not match only changes the
// colour, green to amber; what stops saving is a component without a name. With no rows at all,
// saving stays allowed.
void AssessmentSheet::recheck() {
  std::vector<AssessmentRowText> texts;
  bool named = true;
  for (const Row &r : rows_) {
    texts.push_back({r.part, r.worth->text()});
    named = named && !r.name->text().trimmed().isEmpty();
  }
  const auto [text, matches] = assessmentBalance(course_, texts);
  balance_->setText(text);
  setTextColor(balance_, matches ? Argb(0xFF047857) : Argb(0xFFB45309));
  submitButton()->setEnabled(named);
}

// Goes row by row, "out of" before "worth", and puts the component's name before the caption, as
// in "Quiz out of". Blank boxes are skipped and go as 0.
std::optional<QString> AssessmentSheet::numbersProblem() const {
  for (const Row &r : rows_) {
    const QString name = r.name->text().trimmed();
    for (const auto &[box, caption] : {std::pair{r.max, u" out of"_s}, std::pair{r.worth, u" worth"_s}}) {
      if (unsetBox(box->text())) continue;
      if (auto p = readBounded(box->text(), name + caption, markRule()).problem) return p;
    }
  }
  return std::nullopt;
}

// Sends the complete list in the order shown. A component that was removed is simply absent, and a
// new one is told by its missing id.
Json AssessmentSheet::saveBody() const {
  Json list = Json::array();
  for (const Row &r : rows_) {
    Json c = Json::object();
    if (r.id) c["id"] = ss(*r.id);
    c["name"] = ss(r.name->text().trimmed());
    c["part"] = ss(r.part);
    c["max_marks"] = componentNumber(r.max->text());
    c["weightage"] = componentNumber(r.worth->text());
    list.push_back(std::move(c));
  }
  Json body = Json::object();
  body["components"] = std::move(list);
  return body;
}

QCoro::Task<void> AssessmentSheet::submit(Json) {
  QPointer self(this);
  ApiClient *base = sessionClientOf(parentWidget());
  if (!base) throw ApiError(0, u"Could not save"_s);
  // Thrown before the request, so nothing is sent while a number is wrong.
  if (const std::optional<QString> problem = numbersProblem()) throw ApiError(0, *problem);
  const Json body = saveBody();
  const QString path = u"/api/erp/college/courses/"_s + encodeComponent(str(at(course_, "id"))) + u"/components"_s;
  std::exception_ptr failure;
  try {
    co_await sheetWrites(*base).put(path, body);
  } catch (...) {
    failure = std::current_exception();
  }
  // The error becomes one with a readable sentence, and this needs no member of the sheet. Only
  // after it is the sheet checked, as it may have closed during the wait.
  if (failure) throw ApiError(0, failureMessage(failure, u"Could not save"_s));
  if (!self) co_return;
  finishWith(QString(str(at(course_, "code")) + u" assessment saved"_s));
}

// --- screen

CollegeCoursesScreen::CollegeCoursesScreen(QWidget *parent) : CollegeScreen(u"Courses"_s, parent) {
  setObjectName(u"collegeCoursesScreen"_s);
  setLoadingText(u"Loading the programmes"_s);
  choices()->addWidget(lede(u"Each programme's courses semester by semester: credits, how they are assessed and what it takes to pass."_s));
  choicesBox_ = new QVBoxLayout;
  choices()->addLayout(choicesBox_);
  // The programme and semester are read at the click, so the sheet opens for what is chosen then.
  add_ = bottomAction(u"plus"_s, u"Add course"_s, u"addCourse"_s, [this] {
    if (selectedProgramme().is_object()) openSheet(new CourseSheet(selectedProgramme(), semester_, Json(), this));
  });
  add_->setEnabled(false);
}

// Gives a null Json when nothing matches, so callers test for an object. An empty choice matches
// nothing, not even a row without an id.
Json CollegeCoursesScreen::selectedProgramme() const {
  for (const Json &p : programmes_)
    if (!programmeId_.isEmpty() && str(at(p, "id")) == programmeId_) return p;
  return Json();
}

void CollegeCoursesScreen::chooseProgramme(const QString &id) {
  programmeId_ = id;
  // The semester chosen before may not exist in the new programme, which can have fewer.
  semester_ = 1;
  reload();
}

void CollegeCoursesScreen::chooseSemester(int semester) {
  semester_ = semester;
  reload();
}

// Works on copies of the choice taken before the first wait, and returns them with the rows. A
// choice made while the requests run therefore cannot put one semester's heading over another's
// courses.
QCoro::Task<Json> CollegeCoursesScreen::fetch() {
  ApiClient *api = reader();
  if (!api) co_return Json();
  QString chosen = programmeId_;
  const int semester = semester_;
  Json programmes = Json(rowsOf(co_await readOr(*api, u"/api/erp/college/programmes"_s, u"Could not load the programmes."_s)));
  const std::vector<Json> rows = rowsOf(programmes);
  // Nothing has been chosen on the first load, so the first programme is taken.
  if (chosen.isEmpty() && !rows.empty()) chosen = str(at(rows.front(), "id"));
  Json out{{"programmes", programmes}, {"programme_id", ss(chosen)}, {"semester", semester}};
  bool known = false;
  for (const Json &p : rows) known = known || str(at(p, "id")) == chosen;
  // The courses are read only for a programme that is still in the list. Otherwise the reply has
  // no "courses", and present stops at the empty page.
  if (!chosen.isEmpty() && known) {
    const QString path = u"/api/erp/college/courses?programme_id="_s + encodeComponent(chosen) + u"&semester_no="_s + QString::number(semester);
    const ReadOutcome courses = co_await attempt(*api, path);
    // A failed course read travels as a sentence in the reply and does not fail the whole load, so
    // the programme and semester choices can still be drawn.
    if (courses.failure) out["courses_failed"] = ss(failureMessage(courses.failure, u"Could not load the courses."_s));
    out["courses"] = Json(rowsOf(courses.value));
  }
  co_return out;
}

// Stores the programmes and the choice first, because drawChoices and selectedProgramme both read
// those members.
void CollegeCoursesScreen::present(const Json &data) {
  programmes_ = rowsOf(at(data, "programmes"));
  programmeId_ = str(at(data, "programme_id"));
  semester_ = int(intOf(at(data, "semester")));
  drawChoices();
  clearLayout(body());
  const Json programme = selectedProgramme();
  add_->setEnabled(programme.is_object());
  if (!programme.is_object()) {
    showEmpty({.text = u"Add a programme first, in Programmes & Branches."_s, .icon = KvIcon::document});
    return;
  }
  if (const QString failed = str(at(data, "courses_failed")); !failed.isEmpty()) showSnack(this, failed);
  showContent();
  const std::vector<Json> courses = rowsOf(at(data, "courses"));
  QLabel *head = plainLine(coursesHeading(programme, semester_, courses), nullptr, Kv::ink, 14, 700);
  head->setObjectName(u"coursesHeading"_s);
  head->setWordWrap(true);
  body()->addWidget(head);
  if (courses.empty()) body()->addWidget(new Note(u"No courses in this semester yet."_s, KvIcon::document));
  for (const Json &c : courses) body()->addWidget(courseCard(c));
}

// Builds the programme picker and the semester chips anew from the stored choice; without a
// programme there are no chips.
void CollegeCoursesScreen::drawChoices() {
  clearLayout(choicesBox_);
  QPointer<CollegeCoursesScreen> self(this);
  auto *picker = new KvPicker({.label = u"Programme"_s,
                               .value = programmeId_.isEmpty() ? std::nullopt : std::optional<QString>(programmeId_),
                               .choices = choicesFrom(Json(programmes_), [](const Json &p) { return str(at(p, "name")); }),
                               .onChanged = [self](QString id) {
                                 // Queued, so the picker has finished its callback before a reload
                                 // can replace it. The chips below do the same for their click.
                                 if (self) QMetaObject::invokeMethod(self, [self, id] { if (self) self->chooseProgramme(id); }, Qt::QueuedConnection);
                               },
                               .emptyHint = u"Add a programme first"_s});
  picker->setObjectName(u"programmePicker"_s);
  choicesBox_->addWidget(picker);
  const Json programme = selectedProgramme();
  if (!programme.is_object()) return;
  auto *chips = new QWidget;
  auto *flow = new FlowLayout(chips, 6);
  flow->setContentsMargins(0, 0, 0, 0);
  const Json &total = at(programme, "total_semesters");
  // A total that is no number gives no chips, and 40 is the most that are drawn.
  const qint64 count = readNumber(total) ? std::min<qint64>(intOf(total), 40) : 0;
  for (int k = 1; k <= count; ++k) {
    auto *chip = new QPushButton(u"Sem "_s + QString::number(k));
    chip->setObjectName(u"semesterChip"_s);
    chip->setCheckable(true);
    chip->setChecked(k == semester_);
    chip->setProperty("kind", k == semester_ ? u"filled"_s : u"outlined"_s);
    chip->setAccessibleName(u"Semester "_s + QString::number(k));
    connect(chip, &QPushButton::clicked, this, [self, k] {
      if (self) QMetaObject::invokeMethod(self, [self, k] { if (self) self->chooseSemester(k); }, Qt::QueuedConnection);
    });
    flow->addWidget(chip);
  }
  choicesBox_->addWidget(chips);
}

QWidget *CollegeCoursesScreen::courseCard(const Json &c) {
  QVBoxLayout *box = nullptr;
  QWidget *k = card({}, &box);
  k->setObjectName(u"courseCard"_s);
  auto *title = new QLabel;
  // The code and title share one label in different styles, so they are set as rich text. Both
  // must be escaped, or a "<" in a title would be read as markup.
  title->setTextFormat(Qt::RichText);
  title->setWordWrap(true);
  title->setText(u"<span style=\"font-family:monospace;font-weight:800\">"_s + str(at(c, "code")).toHtmlEscaped() +
                 u"&nbsp;&nbsp;</span><b>"_s + str(at(c, "title")).toHtmlEscaped() + u"</b>"_s);
  // Plain text for screen readers, without the tags of the label.
  title->setAccessibleName(str(at(c, "code")) + u" "_s + str(at(c, "title")));
  box->addWidget(title);
  QStringList facts{courseKindLabel(str(at(c, "kind")))};
  if (const QString g = str(at(c, "elective_group")); !g.isEmpty()) facts << g;
  if (const QString b = str(at(c, "branch")); !b.isEmpty()) facts << u"Branch "_s + b;
  facts << plain(at(c, "credits")) + u" credits"_s;
  facts << u"L-T-P "_s + plain(at(c, "lecture_hours")) + u"-"_s + plain(at(c, "tutorial_hours")) + u"-"_s + plain(at(c, "practical_hours"));
  QLabel *line = plainLine(facts.join(u" · "_s), nullptr, Kv::muted, 12);
  line->setWordWrap(true);
  box->addWidget(line);
  const std::vector<Json> comps = rowsOf(at(c, "components"));
  if (!comps.empty()) {
    auto *pills = new QWidget;
    auto *flow = new FlowLayout(pills, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    // One pill for each component, its name followed by what it is worth, not what it is marked
    // out of.
    for (const Json &p : comps)
      flow->addWidget(collegePill(str(at(p, "name")) + u" "_s + plain(at(p, "weightage")), Argb(0xFF3B4A6B), Argb(0xFFEEF4FF)));
    box->addWidget(pills);
  }
  // With the starting values of a new course this reads "To pass: Int 0/40 · Ext 24/60 · 40%".
  QLabel *pass = plainLine(u"To pass: Int "_s + plain(at(c, "internal_pass")) + u"/"_s + plain(at(c, "internal_max")) + u" · Ext "_s +
                               plain(at(c, "external_pass")) + u"/"_s + plain(at(c, "external_max")) + u" · "_s +
                               plain(at(c, "total_pass_pct")) + u"%"_s,
                           nullptr, Kv::secondary, 12.5);
  pass->setWordWrap(true);
  box->addWidget(pass);
  // the card's actions wrap in a narrow window
  auto *actions = new QWidget;
  auto *buttons = new FlowLayout(actions, 4);
  buttons->setContentsMargins(0, 0, 0, 0);
  auto *edit = new QPushButton(u"Edit"_s);
  edit->setProperty("kind", u"text"_s);
  edit->setAccessibleName(u"Edit "_s + str(at(c, "code")));
  QPointer<CollegeCoursesScreen> self(this);
  // The buttons act after present has returned and its list of rows is gone, so each callback
  // holds its own copy of the course.
  const Json copy = c;
  connect(edit, &QPushButton::clicked, this, [self, copy] {
    // The sheet gets this screen as its parent, and through it finds the session's client.
    if (self) self->openSheet(new CourseSheet(self->selectedProgramme(), self->semester_, copy, self));
  });
  auto *assess = new QPushButton(u"Assessment"_s);
  assess->setProperty("kind", u"text"_s);
  assess->setAccessibleName(u"Assessment of "_s + str(at(c, "code")));
  connect(assess, &QPushButton::clicked, this, [self, copy] {
    if (self) self->openSheet(new AssessmentSheet(copy, self));
  });
  auto *teachers = new QPushButton(u"Teachers"_s);
  teachers->setProperty("kind", u"text"_s);
  teachers->setAccessibleName(u"Teachers of "_s + str(at(c, "code")));
  connect(teachers, &QPushButton::clicked, this, [self, copy] {
    if (self) self->openSheet(new TeachersSheet(copy, self));
  });
  buttons->addWidget(teachers);
  buttons->addWidget(assess);
  buttons->addWidget(edit);
  box->addWidget(actions);
  // A course no longer offered stays in the list but faded. A missing "active" key counts as
  // offered, as in the course sheet.
  if (at(c, "active") == Json(false)) {
    auto *fade = new QGraphicsOpacityEffect(k);
    fade->setOpacity(0.6);
    k->setGraphicsEffect(fade);
  }
  return k;
}

QCoro::Task<void> CollegeCoursesScreen::openSheet(FormSheet *sheet) { co_await runSheet(sheet); }

} // namespace kavrel::college_core
