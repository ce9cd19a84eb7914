/*
 * Loads a semester's results for a batch, shows them as figures and a tile per student, and lets
 * staff process, publish and export them. The picker sets the batch and semester, fetch wraps the
 * server's reply, and present stores it for draw, which ends by updating the buttons. Processing
 * and publishing share one busy flag, so neither can start while the other runs, and both reload
 * after a success. The list of missing marks comes from the processing reply alone, so it is held
 * apart from the results and survives reloads until the choice changes or processing succeeds
 * again.
 */
#include "features/college/college_results_screen.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "features/common/flow_layout.h"
#include "features/common/kpi.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/page_wait.h"
#include "features/common/tap_frame.h"
#include "features/college/college_grade_card_screen.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::college_core {

using namespace Qt::StringLiterals;

// Collects the union of codes over all students in order of first appearance. With one student on
// CS101 and MA101 and the next on MA101 and PH101, the result is CS101, MA101, PH101. Both the
// pills and the export columns follow this order.
QStringList resultCourseCodes(const Json &reply) {
  QStringList codes;
  for (const Json &s : rowsOf(at(reply, "students")))
    for (const Json &c : rowsOf(at(s, "courses"))) {
      const QString code = str(at(c, "code"));
      if (!codes.contains(code)) codes << code;
    }
  return codes;
}

// Null covers both a course the student does not have and one without a result object. If a code
// appears twice for a student, the last entry decides, even when it resets an earlier result to
// null.
Json courseResult(const Json &student, const QString &code) {
  Json out;
  for (const Json &c : rowsOf(at(student, "courses")))
    if (str(at(c, "code")) == code) out = at(c, "result").is_object() ? at(c, "result") : Json();
  return out;
}

// With 40 processed and 25 published, 15 are pending. Before any reply is held the answer is 0,
// which keeps publishing disabled.
qint64 pendingResults(const Json &reply) {
  if (!reply.is_object()) return 0;
  return intOf(at(reply, "processed")) - intOf(at(reply, "published"));
}

// The two optional parts appear only when they apply, as in: 40 results worked out, 3 not passed;
// 2 still missing marks. The last number counts entries in the missing list, not individual marks.
QString processedText(const Json &reply) {
  QString text = str(at(reply, "processed")) + u" results worked out"_s;
  if (intOf(at(reply, "failed")) >= 1) text += u", "_s + str(at(reply, "failed")) + u" not passed"_s;
  const std::vector<Json> missing = rowsOf(at(reply, "missing_marks"));
  if (!missing.empty()) text += u"; "_s + QString::number(missing.size()) + u" still missing marks"_s;
  return text;
}

// Must stay in step with resultsRows: two leading columns, one per code, then four closing ones,
// so three codes give nine columns.
QStringList resultsHeader(const QStringList &codes) {
  return QStringList{u"Student"_s, u"Reg no"_s} + codes + QStringList{u"SGPA"_s, u"CGPA"_s, u"Credits earned"_s, u"Backlogs"_s};
}

// Every student gets a cell for every code, even for a course they do not take, so the grades stay
// under the right heading. The backlog codes are joined with spaces into a single last cell to
// keep the row length fixed.
QList<QStringList> resultsRows(const Json &reply, const QStringList &codes) {
  QList<QStringList> rows;
  for (const Json &s : rowsOf(at(reply, "students"))) {
    QStringList r{str(at(s, "name")), regNo(s)};
    for (const QString &code : codes) r << str(at(courseResult(s, code), "grade"));
    r << bareNumber(at(s, "sgpa")) << bareNumber(at(s, "cgpa")) << plain(at(s, "credits_earned"));
    QStringList backlogs;
    for (const Json &b : rowsOf(at(s, "backlogs"))) backlogs << str(at(b, "code"));
    r << backlogs.join(u' ');
    rows << r;
  }
  return rows;
}

// Builds the controls from top to bottom. The final refreshState reads the export action and both
// buttons, so it has to come after all of them exist.
CollegeResultsScreen::CollegeResultsScreen(QWidget *parent) : CollegeScreen(u"Results"_s, parent) {
  setObjectName(u"collegeResultsScreen"_s);
  QPointer<CollegeResultsScreen> self(this);
  export_ = addExportAction(u"exportResults"_s, u"Export to Excel"_s, [self] {
    if (self) self->exportResults();
  });
  choices()->addWidget(lede(u"Work out a semester's grades, SGPA and CGPA from the marks, check them, then publish."_s));
  picker_ = addPickerCard([self](QString b, std::optional<int> s, Json) {
    if (self) self->picked(b, s);
  });
  missingBox_ = new QVBoxLayout;
  choices()->addLayout(missingBox_);

  process_ = new QPushButton(u"Process"_s);
  process_->setObjectName(u"processResults"_s);
  process_->setProperty("kind", u"outlined"_s);
  process_->setAccessibleName(u"Process"_s);
  process_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(process_, &QPushButton::clicked, this, [self] {
    if (self) self->process();
  });
  publish_ = filledButton(u"Publish"_s, u"publishResults"_s);
  connect(publish_, &QPushButton::clicked, this, [self] {
    if (self) self->publish();
  });
  bottom()->addWidget(process_, 1);
  bottom()->addWidget(publish_, 1);
  refreshState();
}

// Draws before reloading, so the old figures and missing list disappear at once instead of staying
// until the new reply arrives.
void CollegeResultsScreen::picked(QString batch, std::optional<int> semester) {
  batchId_ = batch;
  semester_ = semester;
  // nothing of the old choice stays under the new one
  reply_ = Json();
  missing_.clear();
  draw();
  reload();
}

// Null means there was nothing to ask for, while an object with a reply key means a request was
// made. present relies on that difference to choose between the empty message and the results. The
// choice is copied after the batches settle and before the read, so the path is built from one
// consistent pair.
QCoro::Task<Json> CollegeResultsScreen::fetch() {
  // the picker's first choice starts the load that counts; this one waits for the batches
  const bool settled = co_await batchesSettled(picker_);
  if (!settled) co_return Json();
  ApiClient *api = reader();
  const QString batch = batchId_;
  const std::optional<int> semester = semester_;
  if (!api || batch.isEmpty() || !semester) co_return Json();
  const QString path = u"/api/erp/college/batches/"_s + encodeComponent(batch) + u"/results?semester_no="_s + QString::number(*semester);
  Json out = Json::object();
  out["reply"] = mapOf(co_await readOr(*api, path, u"Could not load the results."_s));
  co_return out;
}

// Without data, draw still runs to clear old tiles and disable publishing, and only then is the
// empty message shown.
void CollegeResultsScreen::present(const Json &data) {
  if (!data.is_object()) {
    reply_ = Json();
    draw();
    showEmpty({.text = picker_->loading() ? u"Loading the batches…"_s : u"No batches yet. Open a batch first."_s,
               .icon = KvIcon::layers});
    return;
  }
  reply_ = at(data, "reply");
  showContent();
  draw();
}

// Redraws the missing marks card and the results separately, since either can be present without
// the other. It ends with refreshState because the button label and the export action depend on
// the reply just drawn.
void CollegeResultsScreen::draw() {
  QPointer<CollegeResultsScreen> self(this);
  clearLayout(missingBox_);
  if (!missing_.empty()) {
    // Missing entries carry only a student id, so names are looked up in the current results; an
    // id not found there is shown as A student.
    QHash<QString, QString> names;
    for (const Json &s : rowsOf(at(reply_, "students"))) names.insert(str(at(s, "student_id")), str(at(s, "name")));
    QVBoxLayout *box = nullptr;
    QWidget *c = card(u"Still missing marks"_s, &box);
    c->setObjectName(u"missingMarks"_s);
    // The card stops at 30 lines. With 45 entries it lists the first 30, while the message shown
    // after processing still counts all 45.
    for (size_t i = 0; i < missing_.size() && i < 30; ++i) {
      const Json &m = missing_[i];
      QStringList what;
      // The conditional yields a temporary array that the range-based loop keeps alive until it
      // ends. Anything other than an array is treated as empty, leaving the line without mark
      // names.
      for (const Json &e : at(m, "missing").is_array() ? at(m, "missing") : Json::array()) what << str(e);
      const QString name = names.value(str(at(m, "student_id")), u"A student"_s);
      box->addWidget(plainLine(name + u" · "_s + str(at(m, "course")) + u": "_s + what.join(u", "_s), nullptr, Kv::secondary, 12.5));
    }
    missingBox_->addWidget(c);
  }
  clearLayout(body());
  if (reply_.is_object()) {
    const std::vector<Json> students = rowsOf(at(reply_, "students"));
    const QString n = QString::number(students.size());
    body()->addWidget(new KpiRow({new KpiTile(u"Students"_s, n), new KpiTile(u"Average SGPA"_s, gpa(at(reply_, "average_sgpa"))),
                                  new KpiTile(u"All courses passed"_s, str(at(reply_, "all_clear")) + u" of "_s + n),
                                  new KpiTile(u"Published"_s, str(at(reply_, "published")) + u" of "_s +
                                                                  str(at(reply_, "processed")) + u" results"_s)}));
    body()->addWidget(plainLine(str(at(reply_, "batch")) + u" · semester "_s + str(at(reply_, "semester_no")), nullptr, Kv::ink, 15, 700));
    if (students.empty()) body()->addWidget(new Note(u"Nobody is registered for this semester."_s));
    // Worked out once over all students, so each tile shows the same pills in the same order,
    // including courses that student has no result for.
    const QStringList codes = resultCourseCodes(reply_);
    for (const Json &s : students) {
      auto *inner = new QWidget;
      inner->setObjectName(u"resultTile"_s);
      auto *col = new QVBoxLayout(inner);
      col->setContentsMargins(14, 12, 14, 12);
      col->setSpacing(6);
      auto *top = new QHBoxLayout;
      top->addWidget(studentHead(s), 1);
      auto *gp = new QVBoxLayout;
      QLabel *sg = plainLine(u"SGPA "_s + gpa(at(s, "sgpa")), nullptr, Kv::ink, 13.5, 700);
      sg->setAlignment(Qt::AlignRight);
      QLabel *cg = plainLine(u"CGPA "_s + gpa(at(s, "cgpa")), nullptr, Kv::muted, 12);
      cg->setAlignment(Qt::AlignRight);
      gp->addWidget(sg);
      gp->addWidget(cg);
      top->addLayout(gp);
      col->addLayout(top);
      auto *pills = new QWidget;
      auto *flow = new FlowLayout(pills, 6);
      flow->setContentsMargins(0, 0, 0, 0);
      for (const QString &code : codes) {
        const Json r = courseResult(s, code);
        KvChip *p = nullptr;
        QString tip;
        if (r.is_null()) {
          p = collegePill(code + u" —"_s, Kv::muted, Kv::page);
          tip = u"No result yet"_s;
        } else {
          // Only an explicit true counts as passed; a result with that value missing is drawn in
          // the danger colours. The tooltip prefers the server's reason and otherwise gives the
          // marks, for example a total of 68 with its percentage in brackets.
          const bool passed = at(r, "passed") == Json(true);
          p = collegePill(code + u" "_s + str(at(r, "grade")), passed ? Kv::ink : Kv::danger, passed ? Kv::page : Kv::dangerFill);
          const QString reason = str(at(r, "reason"));
          tip = !reason.isEmpty() ? reason : QString(plain(at(r, "total")) + u" ("_s + plain(at(r, "percent")) + u"%)"_s);
        }
        p->setToolTip(plainToolTip(tip));
        flow->addWidget(p);
      }
      col->addWidget(pills);
      QStringList backlogs;
      // Backlogs both extend the credits line and turn it red, as in Credits 18/22 · Backlogs
      // MA101, PH101.
      for (const Json &b : rowsOf(at(s, "backlogs"))) backlogs << str(at(b, "code"));
      QString credits = u"Credits "_s + plain(at(s, "credits_earned")) + u"/"_s + plain(at(s, "credits_registered"));
      if (!backlogs.isEmpty()) credits += u" · Backlogs "_s + backlogs.join(u", "_s);
      col->addWidget(plainLine(credits, nullptr, backlogs.isEmpty() ? Kv::muted : Kv::danger, 12.5));
      // Copied for the tap handler, because the student list it comes from is local to this method
      // and gone by the time a tile is tapped.
      const QString sid = str(at(s, "student_id"));
      auto *tile = new TapFrame(inner, [self, sid] {
        if (self) self->openCard(sid);
      });
      tile->setAccessibleName(str(at(s, "name")) + u", open the grade card"_s);
      body()->addWidget(tile);
    }
  }
  refreshState();
}

// Derives button states from the held reply, the choice and the busy flag, so it must run after
// any of them changes. With 15 pending the button reads Publish 15; with none it reads Publish and
// is disabled. Processing needs no reply, only a batch and a semester. Export is hidden, not
// disabled, when there are no students.
void CollegeResultsScreen::refreshState() {
  const qint64 pending = pendingResults(reply_);
  publish_->setText(pending >= 1 ? u"Publish "_s + QString::number(pending) : u"Publish"_s);
  publish_->setAccessibleName(publish_->text());
  publish_->setEnabled(pending >= 1 && !busyWriting_);
  process_->setEnabled(!batchId_.isEmpty() && semester_ && !busyWriting_);
  export_->setVisible(reply_.is_object() && !rowsOf(at(reply_, "students")).empty());
}

// The busy flag stays set through the reload, so the buttons remain disabled until the new results
// are in place. The screen pointer is tested after each wait, before members are used. A failed
// request leaves the previous results and missing list as they were.
QCoro::Task<void> CollegeResultsScreen::process() {
  if (busyWriting_ || batchId_.isEmpty() || !semester_) co_return;
  const QString path = u"/api/erp/college/batches/"_s + encodeComponent(batchId_) + u"/results/process"_s;
  Json body = Json::object();
  body["semester_no"] = *semester_;
  busyWriting_ = true;
  refreshState();
  QPointer<CollegeResultsScreen> self(this);
  const std::optional<Json> reply = co_await sendWrite("POST", path, body, u"Could not process"_s);
  if (!self) co_return;
  if (reply) {
    // Stored before the reload so that the redraw it causes already shows the new list, with names
    // from the fresh reply. An empty list removes the card.
    missing_ = rowsOf(at(*reply, "missing_marks"));
    showSnack(this, processedText(*reply));
    co_await reload();
    if (!self) co_return;
  }
  busyWriting_ = false;
  // A full draw, not just refreshState, because the missing list may have changed and has to
  // appear whatever the reload did.
  draw();
}

// Repeats the pending check that disables the button, so a direct call with nothing to publish
// sends no request. The pending count comes from the held reply and falls only once the reload
// replaces it.
QCoro::Task<void> CollegeResultsScreen::publish() {
  if (busyWriting_ || batchId_.isEmpty() || !semester_ || pendingResults(reply_) < 1) co_return;
  const QString path = u"/api/erp/college/batches/"_s + encodeComponent(batchId_) + u"/results/publish"_s;
  Json body = Json::object();
  body["semester_no"] = *semester_;
  busyWriting_ = true;
  refreshState();
  QPointer<CollegeResultsScreen> self(this);
  const std::optional<Json> reply = co_await sendWrite("POST", path, body, u"Could not publish"_s);
  if (!self) co_return;
  if (reply) {
    showSnack(this, str(at(*reply, "published")) + u" results published to students and parents"_s);
    co_await reload();
    if (!self) co_return;
  }
  busyWriting_ = false;
  // Enough on its own here, since publishing does not alter the missing list and the reload
  // already presents the new results.
  refreshState();
}

// Waits on the grade card page before reloading, so changes made while it was open show up in the
// tiles. The reload is skipped if this screen went away in the meantime.
QCoro::Task<void> CollegeResultsScreen::openCard(QString studentId) {
  QPointer<CollegeResultsScreen> self(this);
  co_await pushPageAndWait(this, new CollegeGradeCardScreen(studentId));
  if (self) co_await reload();
}

// The header and rows are both built from the same reply and codes before the export first waits,
// so a later reload cannot mix two sets of results in one file. Batch and semester form the file
// name. Any exception becomes a message, shown only if the screen still exists.
QCoro::Task<void> CollegeResultsScreen::exportResults() {
  if (!reply_.is_object()) co_return;
  const QStringList codes = resultCourseCodes(reply_);
  const QString name = u"results-"_s + str(at(reply_, "batch")) + u"-sem"_s + str(at(reply_, "semester_no")) + u".csv"_s;
  QPointer<CollegeResultsScreen> self(this);
  try {
    co_await exportCsv(this, name, resultsHeader(codes), resultsRows(reply_, codes));
  } catch (...) {
    if (self) showSnack(this, failureMessage(std::current_exception(), u"Could not export the results"_s));
  }
}

} // namespace kavrel::college_core
