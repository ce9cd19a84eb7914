/*
 * Shows a batch's attendance for one semester, edits the attendance rule, and condones or
 * withdraws shortages. The free functions turn the report and the typed rule into shortages, table
 * rows and a checked save body without touching a widget. A pick drops the old report and reloads:
 * fetch() gathers rule and report into one Json, present() stores them in rule_ and report_, and
 * drawReport() rebuilds the cards from report_. saveRule() and withdraw() share busyWriting_, so
 * one of them runs at a time, and both reload after a successful write. The screen can go while a
 * request runs, so code that resumes checks for that before it touches a member.
 */
#include "features/college/college_eligibility_screen.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/values/bounded_number.h"
#include "features/common/flow_layout.h"
#include "features/common/kpi.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/common/length_limit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::college_core {

using namespace Qt::StringLiterals;

namespace {

// a percentage of the hours held
const NumberRule kPercentRule = markRule(100);

std::optional<double> typedNumberCollegeEligibility(const QString &text) { return readNumber(text.trimmed()); }

// Gives a null Json when no course has the id, so a caller reads fields from the result through
// at().
Json courseById(const Json &report, const QString &id) {
  for (const Json &c : rowsOf(at(report, "courses")))
    if (str(at(c, "id")) == id) return c;
  return Json();
}

// A student's "courses" is an object keyed by course id, unlike the report's "courses", which is a
// list. A missing entry and a malformed one both come back as a null Json, so callers need one
// is_object() test.
Json summaryOf(const Json &student, const QString &courseId) {
  const Json &courses = at(student, "courses");
  if (!courses.is_object()) return Json();
  auto it = courses.find(ss(courseId));
  return it != courses.end() && it->is_object() ? *it : Json();
}

} // namespace

// Decides whether Save is offered. With 75 held, "75.0" is unchanged and "80" is changed.
// Unreadable text counts as changed so that Save can be pressed and attendanceRuleBody() can say
// what is wrong. With no rule object to compare against, the answer is unchanged.
bool attendanceRuleChanged(const Json &rule, const QString &minimum, const QString &condonableFrom, bool enforce) {
  if (!rule.is_object()) return false;
  const std::optional<double> m = typedNumberCollegeEligibility(minimum), c = typedNumberCollegeEligibility(condonableFrom);
  if (!m || *m != numOf(at(rule, "minimum"))) return true;
  if (!c || *c != numOf(at(rule, "condonable_from"))) return true;
  // A value other than JSON true counts as off, the same reading takeRule() uses to set the box,
  // so a rule just loaded does not look edited.
  return enforce != (at(rule, "enforce") == Json(true));
}

// Exactly one of body and problem is set in the result. The checks run in the order of the fields
// and the first problem is the one returned.
RuleBody attendanceRuleBody(const QString &minimum, const QString &condonableFrom, bool enforce) {
  // a blank box would be stored as 0, which lets everybody sit: it is refused instead
  const BoundedNumber m = readBounded(minimum, u"The minimum attendance"_s, kPercentRule);
  if (m.problem) return {std::nullopt, m.problem};
  const BoundedNumber c = readBounded(condonableFrom, u"The condonable-from figure"_s, kPercentRule);
  if (c.problem) return {std::nullopt, c.problem};
  // Both values can be dereferenced because the returns above have dealt with every problem. A
  // minimum of 75 with condonable-from 80 is refused; 75 with 75 passes.
  if (*c.value > *m.value)
    return {std::nullopt, u"The condonable-from figure cannot be above the minimum attendance."_s};
  Json body = Json::object();
  body["minimum"] = m.json();
  body["condonable_from"] = c.json();
  body["enforce"] = enforce;
  return {body, std::nullopt};
}

// Students come in report order; within a student the order is that of the courses object, not of
// the report's course list. A student short in two courses gives two entries. Each entry holds its
// own copies, so it stays valid after report_ is replaced.
std::vector<Shortage> shortagesOf(const Json &report) {
  std::vector<Shortage> out;
  for (const Json &s : rowsOf(at(report, "students"))) {
    const Json &courses = at(s, "courses");
    if (!courses.is_object()) continue;
    for (auto it = courses.begin(); it != courses.end(); ++it) {
      if (!it->is_object()) continue;
      const QString status = str(at(*it, "status"));
      // A condoned course stays in the list because its line carries the Withdraw button. Other
      // statuses, such as "ok" or "exempt", are passed over.
      if (status == u"condonable" || status == u"detained" || status == u"condoned") out.push_back({*it, qs(it.key()), s});
    }
  }
  return out;
}

// Adds up the classes of the courses: 5, 4 and 3 give "12 in 3 courses", and a single course with
// 12 gives "12 in 1 course".
QString classesHeldText(const Json &report) {
  const std::vector<Json> courses = rowsOf(at(report, "courses"));
  qint64 held = 0;
  for (const Json &c : courses) held += intOf(at(c, "classes"));
  return QString::number(held) + u" in "_s + QString::number(courses.size()) + (courses.size() == 1 ? u" course"_s : u" courses"_s);
}

// Two fixed columns, then one for each course in report order. eligibilityRows() must walk the
// same list in the same order or cells land under the wrong course.
QStringList eligibilityHeader(const Json &report) {
  QStringList out{u"Student"_s, u"Reg no"_s};
  for (const Json &c : rowsOf(at(report, "courses"))) out << str(at(c, "code"));
  return out;
}

// Follows the report's course list rather than each student's own entries, so every row has two
// cells plus one per course, as the header does.
QList<QStringList> eligibilityRows(const Json &report) {
  QList<QStringList> out;
  const std::vector<Json> courses = rowsOf(at(report, "courses"));
  for (const Json &s : rowsOf(at(report, "students"))) {
    QStringList line{str(at(s, "name")), regNo(s)};
    for (const Json &c : courses) {
      const Json summary = summaryOf(s, str(at(c, "id")));
      if (!summary.is_object() || summary.empty()) {
        // The blank cell holds the column's place; skipping it would shift the student's later
        // courses one column to the left.
        line << QString();
        continue;
      }
      const QString status = str(at(summary, "status"));
      // A status outside this list gets no label, so attendanceStatus() is asked about known ones
      // only.
      static const QStringList known{u"none"_s, u"ok"_s, u"condoned"_s, u"condonable"_s, u"detained"_s, u"exempt"_s};
      const QString label = known.contains(status) ? attendanceStatus(status).label : QString();
      const Json &percent = at(summary, "percent");
      // A percent of 68 gives "68% " followed by the label. With a null percent the label stands
      // alone.
      line << (percent.is_null() ? label : QString(plain(percent) + u"% "_s + label));
    }
    out << line;
  }
  return out;
}

// --- the condonation form

CondoneSheet::CondoneSheet(const QString &registrationId, const QString &sub, QWidget *parent)
    : CollegeSheet(u"Condone the shortage"_s, u"Condone"_s, parent), registrationId_(registrationId) {
  setObjectName(u"condoneSheet"_s);
  setFailureInSheet(true);
  QLabel *line = plainLine(sub, nullptr, Kv::muted, 12.5);
  line->setObjectName(u"condoneSub"_s);
  line->setWordWrap(true);
  addWidget(line);
  reason_ = new QPlainTextEdit;
  reason_->setObjectName(u"condoneReason"_s);
  reason_->setPlaceholderText(u"Medical leave, certificate seen"_s);
  reason_->setAccessibleName(u"Reason"_s);
  // Tab moves on to the next control instead of typing a tab into the reason.
  reason_->setTabChangesFocus(true);
  // Room for three lines of text plus 16 pixels: a line spacing of 17 gives a height of 67.
  reason_->setFixedHeight(reason_->fontMetrics().lineSpacing() * 3 + 16);
  // The key "reason" is the one firstProblem() and submit() read back, and the text arrives there
  // already trimmed.
  addField(u"reason"_s, new FieldLabel(u"Reason"_s, reason_), [this] { return Json(ss(reason_->toPlainText().trimmed())); });
  addWidget(plainLine(u"Kept with the record and in the audit log"_s, nullptr, Kv::muted, 12));
  limitLength(reason_, 300, u"Reason"_s);
  connect(reason_, &QPlainTextEdit::textChanged, this, [this] { recheck(); });
  // No textChanged comes for the empty box the sheet opens with, so the button's first state has
  // to be set here.
  recheck();
}

// Counts what is left after trimming, as firstProblem() does: "  ok " counts as 2 and leaves the
// button off.
void CondoneSheet::recheck() { submitButton()->setEnabled(!busy() && reason_->toPlainText().trimmed().size() >= 3); }

std::optional<QString> CondoneSheet::firstProblem(const Json &values) const {
  // Repeats the limit of recheck() on the collected values. A missing reason reads as empty and is
  // refused too.
  if (qs(values.value("reason", std::string())).size() < 3) return u"Give a reason of at least 3 characters."_s;
  return std::nullopt;
}

// Reports failure by throwing an ApiError whose text is ready to show, and success through
// finishWith().
QCoro::Task<void> CondoneSheet::submit(Json values) {
  QPointer self(this);
  ApiClient *base = sessionClientOf(parentWidget());
  if (!base) throw ApiError(0, u"Could not condone"_s);
  Json body = Json::object();
  body["reason"] = values["reason"];
  // The id is encoded so that a character such as a slash cannot split it into further path
  // segments.
  const QString path = u"/api/erp/college/registrations/"_s + encodeComponent(registrationId_) + u"/condone"_s;
  std::exception_ptr failure;
  try {
    co_await sheetWrites(*base).post(path, body);
  } catch (...) {
    failure = std::current_exception();
  }
  // Comes before the check of self because it uses no member, so a failure is still passed on when
  // the sheet has gone.
  if (failure) throw ApiError(0, failureMessage(failure, u"Could not condone"_s));
  if (!self) co_return;
  finishWith(u"Shortage condoned: the student may sit the exam"_s);
}

// --- the screen

CollegeEligibilityScreen::CollegeEligibilityScreen(QWidget *parent) : CollegeScreen(u"Attendance & Eligibility"_s, parent) {
  setObjectName(u"collegeEligibilityScreen"_s);
  QPointer<CollegeEligibilityScreen> self(this);
  export_ = addExportAction(u"exportEligibility"_s, u"Export to Excel"_s, [self] {
    if (self) self->exportTable();
  });
  choices()->addWidget(
      lede(u"Who may sit the end-semester exam: each course's attendance against the minimum, shortages condoned, and students detained."_s));

  QVBoxLayout *ruleBox = nullptr;
  QWidget *ruleCard = card(u"The rule"_s, &ruleBox);
  ruleCard->setObjectName(u"ruleCard"_s);
  auto *bar = new QProgressBar;
  // An equal minimum and maximum make Qt show a moving busy bar, as there is no progress to
  // measure.
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setFixedHeight(4);
  bar->setAccessibleName(u"Loading the rule"_s);
  ruleProgress_ = bar;
  ruleBox->addWidget(bar);
  ruleFields_ = new QWidget;
  auto *fields = new QVBoxLayout(ruleFields_);
  fields->setContentsMargins(0, 0, 0, 0);
  fields->setSpacing(8);
  // side by side, or one under the other in a narrow window
  auto *pair = new QWidget;
  auto *flow = new FlowLayout(pair, 10);
  flow->setContentsMargins(0, 0, 0, 0);
  fields->addWidget(pair);
  // Builds one captioned percentage box and adds it to the flow. Each edit runs refreshState(),
  // and so does setText() in takeRule() when it changes the text.
  const auto numberBox = [&](const QString &caption, const QString &name) {
    auto *e = new QLineEdit;
    e->setObjectName(name);
    e->setAccessibleName(caption);
    e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    limitLength(e, 10);
    auto *box = new FieldLabel(caption, e);
    box->setFixedWidth(300);
    flow->addWidget(box);
    connect(e, &QLineEdit::textChanged, this, [self] {
      if (self) self->refreshState();
    });
    return e;
  };
  minimum_ = numberBox(u"Minimum attendance % (UGC norm: 75)"_s, u"ruleMinimum"_s);
  condonable_ = numberBox(u"Can be condoned from % (below this, detained)"_s, u"ruleCondonable"_s);
  // the box before its text, which wraps in a narrow window
  auto *check = new QHBoxLayout;
  enforce_ = new QCheckBox;
  enforce_->setObjectName(u"ruleEnforce"_s);
  enforce_->setAccessibleName(u"A shortage keeps the student from the exam"_s);
  enforce_->setChecked(true);
  // Connected after the box is ticked: the toggle would otherwise run refreshState() before
  // saveRule_ has been created.
  connect(enforce_, &QCheckBox::toggled, this, [self] {
    if (self) self->refreshState();
  });
  check->addWidget(enforce_, 0, Qt::AlignTop);
  check->addWidget(plainLine(u"A shortage keeps the student from the exam"_s, nullptr, Kv::ink, 13), 1);
  auto *line = check;
  saveRule_ = new QPushButton(u"Save rule"_s);
  saveRule_->setObjectName(u"saveRule"_s);
  saveRule_->setProperty("kind", u"filled"_s);
  saveRule_->setIcon(kvKeyIcon(u"save"_s, kvColor(Kv::white)));
  connect(saveRule_, &QPushButton::clicked, this, [self] {
    if (self) self->saveRule();
  });
  line->addWidget(saveRule_);
  fields->addLayout(line);
  ruleError_ = formError();
  fields->addWidget(ruleError_);
  // The fields stay hidden behind the busy bar until takeRule() has real figures to put in them.
  ruleFields_->hide();
  ruleBox->addWidget(ruleFields_);
  // the rule scrolls with the report: the band above keeps to the batch and semester
  body()->addWidget(ruleCard);
  reportBox_ = new QVBoxLayout;
  reportBox_->setSpacing(10);
  body()->addLayout(reportBox_);

  // Added after the rule card and reportBox_, so the widgets picked() works on exist by the time a
  // choice can arrive.
  picker_ = addPickerCard([self](QString b, std::optional<int> s, Json) {
    if (self) self->picked(b, s);
  });
  // With no rule and no report yet, this starts Save disabled and the export button hidden.
  refreshState();
}

// Both members are set before reload() because fetch() reads the choice from them. The null
// report_ also tells fetch() there is nothing to fall back on, so a failed load cannot bring back
// the previous batch's table.
void CollegeEligibilityScreen::picked(QString batch, std::optional<int> semester) {
  batchId_ = batch;
  semester_ = semester;
  // another batch or semester: what was shown is dropped at once
  report_ = Json();
  clearLayout(reportBox_);
  refreshState();
  reload();
}

// Sets rule_ before the fields, since filling them fires refreshState(), which compares them with
// rule_. It overwrites unsaved typing, so it must run only when fetch() has put a rule in its
// result.
void CollegeEligibilityScreen::takeRule(const Json &rule) {
  rule_ = mapOf(rule);
  minimum_->setText(plain(at(*rule_, "minimum")));
  condonable_->setText(plain(at(*rule_, "condonable_from")));
  enforce_->setChecked(at(*rule_, "enforce") == Json(true));
  ruleProgress_->hide();
  ruleFields_->show();
  // A refusal still showing would refer to text that has just been replaced.
  setFormError(ruleError_, {});
}

// Works purely from the members and fields, so it can be called at any time and must be called
// after rule_, report_ or busyWriting_ changes.
void CollegeEligibilityScreen::refreshState() {
  const bool changed = rule_ && attendanceRuleChanged(*rule_, minimum_->text(), condonable_->text(), enforce_->isChecked());
  saveRule_->setEnabled(changed && !busyWriting_);
  export_->setVisible(!rowsOf(at(report_, "students")).empty());
}

// The result is read by key in present(): "rule" when one was read, "report" when there is
// something to draw, and "failed" with a message when an old report is kept. A missing key has a
// meaning, so none is filled with a placeholder.
QCoro::Task<Json> CollegeEligibilityScreen::fetch() {
  const std::function<bool()> current = loadIsCurrent();
  ApiClient *api = reader();
  if (!api) co_return Json();
  Json out = Json::object();
  // the rule on opening and on a refresh the user asked for; a failed read says nothing
  if (!rule_ || freshRead()) {
    // When the read fails, "rule" is left out, and present() then leaves the held rule and the
    // typed text alone.
    const std::optional<Json> rule = co_await readChoices(*api, u"/api/erp/college/attendance/rule"_s);
    if (rule) out["rule"] = mapOf(*rule);
    if (!current()) co_return out; // the screen went, or a newer load owns it
  }
  // Must come before the copies below, as the batch and semester can change during this wait.
  const bool settled = co_await batchesSettled(picker_, current);
  if (!settled) co_return out;
  // The choice and the shown report are copied here because the screen may go during the request;
  // after it, only these locals are used.
  const QString batch = batchId_;
  const std::optional<int> semester = semester_;
  const Json shown = report_;
  if (batch.isEmpty() || !semester) co_return out;
  const QString path = u"/api/erp/college/batches/"_s + encodeComponent(batch) + u"/attendance?semester_no="_s + QString::number(*semester);
  const ReadOutcome r = co_await attempt(*api, path);
  if (r.failure) {
    const QString text = failureMessage(r.failure, u"Could not load the attendance."_s);
    // nothing on screen to keep: the error page, with its retry
    if (!shown.is_object()) throw ApiError(0, text);
    // A reload that fails hands back the report already shown together with the message, so
    // present() redraws the same table and adds a snack.
    out["failed"] = ss(text);
    out["report"] = shown;
  } else {
    out["report"] = mapOf(r.value);
  }
  co_return out;
}

void CollegeEligibilityScreen::present(const Json &data) {
  if (data.contains("rule")) takeRule(at(data, "rule"));
  if (const QString failed = str(at(data, "failed")); !failed.isEmpty()) showSnack(this, failed);
  if (!data.contains("report")) {
    // Cleared before refreshState() so that the export button goes, and so that the next failed
    // load shows the error page.
    report_ = Json();
    refreshState();
    clearLayout(reportBox_);
    reportBox_->addWidget(new Note(picker_->loading() ? u"Loading the batches…"_s : u"No batches yet. Open a batch first."_s, KvIcon::layers));
    return;
  }
  // Has to be set before drawReport() and refreshState(), which both read it.
  report_ = at(data, "report");
  showContent();
  drawReport();
  refreshState();
}

// Rebuilds everything under the rule card from report_ without a request. withdraw() also uses it
// to redraw its buttons in their new state, so keep no pointer to a widget inside reportBox_
// across a call.
void CollegeEligibilityScreen::drawReport() {
  clearLayout(reportBox_);
  const Json &report = report_;
  const std::vector<Json> students = rowsOf(at(report, "students"));
  const std::vector<Json> courses = rowsOf(at(report, "courses"));
  const Json rule = mapOf(at(report, "rule"));
  // Shortages keep students out only while the rule is enforced: a "short" of 4 shows as 0 when
  // enforce is off. The rule used is the one inside the report, so unsaved edits in the fields do
  // not alter the figure.
  const qint64 kept = at(rule, "enforce") == Json(true) ? intOf(at(report, "short")) : 0;
  reportBox_->addWidget(new KpiRow({new KpiTile(u"Students"_s, QString::number(students.size()), KvIcon::users),
                                new KpiTile(u"Classes held"_s, classesHeldText(report), KvIcon::layers),
                                new KpiTile(u"Kept from the exam"_s, QString::number(kept), KvIcon::warning)}));
  const std::vector<Shortage> shortages = shortagesOf(report);
  if (!shortages.empty()) {
    QVBoxLayout *box = nullptr;
    QWidget *c = card(u"Shortages"_s, &box);
    c->setObjectName(u"shortagesCard"_s);
    for (const Shortage &e : shortages) box->addWidget(shortageLine(e));
    reportBox_->addWidget(c);
  }
  QVBoxLayout *box = nullptr;
  QWidget *c = card(str(at(report, "batch")) + u" · semester "_s + str(at(report, "semester_no")), &box);
  c->setObjectName(u"eligibilityCard"_s);
  if (students.empty()) {
    box->addWidget(new Note(u"Nobody is registered for this semester."_s));
  } else {
    auto *heads = new QWidget;
    auto *flow = new FlowLayout(heads, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const Json &k : courses) {
      const Json &hours = at(k, "hours");
      flow->addWidget(plainLine(str(at(k, "code")) + u": "_s + plain(hours) + u" h"_s, nullptr, Kv::muted, 11.5));
    }
    box->addWidget(heads);
    // A dividing line; inside this branch the name hides the Json rule declared above.
    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(u"color:#E3EAF8;"_s);
    box->addWidget(rule);
    for (const Json &s : students) {
      auto *block = new QWidget;
      block->setObjectName(u"eligibilityStudent"_s);
      auto *col = new QVBoxLayout(block);
      col->setContentsMargins(0, 4, 0, 4);
      col->setSpacing(4);
      col->addWidget(studentHead(s));
      auto *wrap = new QWidget;
      auto *badges = new FlowLayout(wrap, 8);
      badges->setContentsMargins(0, 0, 0, 0);
      // Goes through the report's courses for every student, so the badges keep one order from
      // block to block. A course the student lacks hands attendanceBadge() a null summary.
      for (const Json &k : courses) {
        auto *cell = new QWidget;
        auto *row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(plainLine(str(at(k, "code")) + u" "_s, cell, Kv::ink, 12, 700));
        row->addWidget(attendanceBadge(summaryOf(s, str(at(k, "id"))), true, cell));
        badges->addWidget(cell);
      }
      col->addWidget(wrap);
      box->addWidget(block);
    }
  }
  reportBox_->addWidget(c);
}

// Takes the course code and the limit from report_, so the entry must come from the report now
// held. The buttons depend on status: Condone for "condonable", Withdraw for "condoned", none for
// "detained".
QWidget *CollegeEligibilityScreen::shortageLine(const Shortage &e) {
  auto *w = new QWidget;
  w->setObjectName(u"shortageLine"_s);
  auto *row = new QHBoxLayout(w);
  row->setContentsMargins(0, 4, 0, 4);
  auto *col = new QVBoxLayout;
  col->setSpacing(3);
  const Json course = courseById(report_, e.courseId);
  const QString status = str(at(e.summary, "status"));
  QLabel *head = plainLine(str(at(e.student, "name")) + u" · "_s + str(at(course, "code")), w, Kv::ink, 13.5, 700);
  col->addWidget(head);
  col->addWidget(plainLine(plain(at(e.summary, "attended")) + u" of "_s + plain(at(e.summary, "held")) + u" hours"_s, w, Kv::muted, 12));
  col->addWidget(attendanceBadge(e.summary, false, w), 0, Qt::AlignLeft);
  if (const QString why = str(at(e.summary, "condoned_reason")); !why.isEmpty())
    col->addWidget(plainLine(u"Condoned: "_s + why, w, Kv::secondary, 12));
  // Names the limit from the report's own rule: a condonable_from of 65 gives "Below 65%: cannot
  // be condoned".
  if (status == u"detained")
    col->addWidget(plainLine(u"Below "_s + plain(at(mapOf(at(report_, "rule")), "condonable_from")) + u"%: cannot be condoned"_s, w,
                             opaque(0xE11D48), 12));
  row->addLayout(col, 1);
  QPointer<CollegeEligibilityScreen> self(this);
  const QString registration = str(at(e.summary, "registration_id"));
  if (status == u"condonable") {
    auto *b = new QPushButton(kvKeyIcon(u"shield-check"_s, kvColor(Kv::brand)), u"Condone"_s, w);
    b->setObjectName(u"condone"_s);
    b->setProperty("kind", u"outlined"_s);
    b->setAccessibleName(u"Condone "_s + str(at(e.student, "name")) + u" in "_s + str(at(course, "code")));
    // The reference points into a vector local to drawReport(), which is gone by the time the
    // button is pressed, so the lambda keeps its own copy.
    const Shortage copy = e;
    connect(b, &QPushButton::clicked, this, [self, copy] {
      if (self) self->condone(copy);
    });
    row->addWidget(b, 0, Qt::AlignTop);
  } else if (status == u"condoned") {
    auto *b = new QPushButton(u"Withdraw"_s, w);
    b->setObjectName(u"withdraw"_s);
    b->setProperty("kind", u"text"_s);
    b->setAccessibleName(u"Withdraw the condonation of "_s + str(at(e.student, "name")) + u" in "_s + str(at(course, "code")));
    // Read once, when the line is built. saveRule() does not redraw the lines, so a press during a
    // save is stopped by the guard in withdraw() instead.
    b->setEnabled(!busyWriting_);
    connect(b, &QPushButton::clicked, this, [self, registration] {
      if (self) self->withdraw(registration);
    });
    row->addWidget(b, 0, Qt::AlignTop);
  }
  return w;
}

QCoro::Task<void> CollegeEligibilityScreen::saveRule() {
  if (busyWriting_ || !rule_) co_return;
  // Checked before busyWriting_ is set, so a refused rule can return without anything to unlock.
  const RuleBody rb = attendanceRuleBody(minimum_->text(), condonable_->text(), enforce_->isChecked());
  // With no problem this sets an empty text, which clears the message of an earlier attempt.
  setFormError(ruleError_, rb.problem.value_or(QString()));
  if (!rb.body) co_return;
  busyWriting_ = true;
  refreshState();
  QPointer<CollegeEligibilityScreen> self(this);
  const std::optional<Json> reply = co_await sendWrite("PUT", u"/api/erp/college/attendance/rule"_s, *rb.body, u"Could not save the rule"_s);
  if (!self) co_return;
  if (reply) {
    // the fields keep what was typed; the rule held is what the server stored
    rule_ = mapOf(*reply);
    showSnack(this, u"Attendance rule saved"_s);
    // busyWriting_ is still set here, so Save stays off until the report has been read again under
    // the new rule.
    co_await reload();
    if (!self) co_return;
  }
  // Reached after a failed write as well, so the unsaved figures can be sent again.
  busyWriting_ = false;
  refreshState();
}

// Takes the entry by value, since the button that supplied it can be redrawn away while the sheet
// is open. The subtitle reads like "Name, CS101 at 68%".
QCoro::Task<void> CollegeEligibilityScreen::condone(Shortage e) {
  const QString sub = str(at(e.student, "name")) + u", "_s + str(at(courseById(report_, e.courseId), "code")) + u" at "_s +
                      plain(at(e.summary, "percent")) + u"%"_s;
  // The screen is passed as parent because CondoneSheet::submit() looks up its client through
  // parentWidget().
  co_await runSheet(new CondoneSheet(str(at(e.summary, "registration_id")), sub, this));
}

// The id is taken by value because drawReport() below clears the line whose button held it.
QCoro::Task<void> CollegeEligibilityScreen::withdraw(QString registrationId) {
  if (busyWriting_) co_return;
  busyWriting_ = true;
  // Redraws with busyWriting_ set, which turns off every Withdraw button for the length of the
  // request.
  drawReport();
  refreshState();
  QPointer<CollegeEligibilityScreen> self(this);
  const QString path = u"/api/erp/college/registrations/"_s + encodeComponent(registrationId) + u"/condone"_s;
  const std::optional<Json> done = co_await sendWrite("DELETE", path, Json(), u"Could not withdraw it"_s);
  if (!self) co_return;
  if (done) {
    showSnack(this, u"Condonation withdrawn"_s);
    co_await reload();
    if (!self) co_return;
  }
  busyWriting_ = false;
  // Turns the Withdraw buttons on again, after a failure too. The test is needed because a new
  // pick during the wait may have left report_ null.
  if (report_.is_object()) drawReport();
  refreshState();
}

// The file is named from the report shown, not from the picker: semester 3 of batch "B1" gives
// "attendance-B1-sem3.csv".
QCoro::Task<void> CollegeEligibilityScreen::exportTable() {
  if (!report_.is_object()) co_return;
  const QString name = u"attendance-"_s + str(at(report_, "batch")) + u"-sem"_s + str(at(report_, "semester_no")) + u".csv"_s;
  QPointer<CollegeEligibilityScreen> self(this);
  try {
    // Header and rows are built before the export starts, so a report loaded meanwhile does not
    // change what is written.
    co_await exportCsv(this, name, eligibilityHeader(report_), eligibilityRows(report_));
  } catch (...) {
    if (self) showSnack(this, failureMessage(std::current_exception(), u"Could not export the table"_s));
  }
}

} // namespace kavrel::college_core
