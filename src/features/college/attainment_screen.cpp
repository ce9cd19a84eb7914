/*
 * Shows how far a batch reached its course and programme outcomes, and writes the same figures to
 * CSV. A choice in the picker or the checkbox changes the screen's state and calls reload().
 * fetch() then settles the batch and semester and packs the batches, the choice and the reply or
 * error text into one object, which present() unpacks into the members before it builds the cards.
 * reply_ keeps the last reply received, and exportRows() reads that and not the widgets.
 */
#include "features/college/attainment_screen.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/screen_kit.h"
#include "features/common/share_track.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::college_extras {

using namespace Qt::StringLiterals;

namespace {

// A null becomes a blank cell, so a missing figure can be told from a 0 in the exported sheet.
QString cell(const Json &v) { return v.is_null() ? QString() : str(v); }

} // namespace

QString attainmentPath(const QString &batchId, std::optional<int> semester) {
  QString path = u"/api/erp/college/obe/attainment?batch_id="_s + encodeComponent(batchId);
  // A missing semester, or one below 1, leaves the parameter out. Batch 42 with semester 3 ends in
  // "batch_id=42&semester_no=3"; with 0 it ends in "batch_id=42".
  if (semester && *semester >= 1) path += u"&semester_no="_s + QString::number(*semester);
  return path;
}

QString targetLine(const Json &settings) {
  QStringList levels;
  if (at(settings, "levels").is_array())
    for (const Json &l : at(settings, "levels")) levels << numText(l);
  // The separator carries the percent sign for each level but the last, whose sign comes from the
  // closing text: 40, 50, 60 give "40%, 50%, 60% of students".
  return u"A student reaches an outcome at "_s + numText(at(settings, "target_pct")) +
         u"% of the marks that test it. Level 1, 2, 3 when "_s + levels.join(u"%, "_s) + u"% of students reach it."_s;
}

Tone levelTone(const Json &level) {
  // Clamped because the number is used as an index into the four tones below: 5 is held at 3 and
  // gives green, -1 at 0 and gives red.
  const qint64 n = std::clamp<qint64>(wholeOf(level), 0, 3);
  const Tone tones[] = {tone::red, tone::amber, tone::blue, tone::green};
  return tones[n];
}

QString attainmentText(const Json &v) {
  const auto n = numberOf(v);
  return n ? fixedText(*n, 2) : u"Not assessed"_s;
}

QStringList attainmentHeader() {
  return {u"Course"_s, u"Outcome"_s, u"Statement"_s, u"Assessed by"_s, u"Students"_s, u"Reached"_s, u"% reached"_s, u"Level"_s};
}

// Flattens the reply to one row per outcome, with the course code repeated on each. The cells must
// stay in the order of attainmentHeader(), since nothing else ties them to their columns. A course
// without outcomes adds no row.
QList<QStringList> attainmentRows(const Json &reply) {
  QList<QStringList> out;
  for (const Json &c : rowsOf(at(reply, "courses")))
    for (const Json &o : rowsOf(at(c, "outcomes"))) {
      QStringList by;
      if (at(o, "assessed_by").is_array())
        for (const Json &n : at(o, "assessed_by")) by << str(n);
      out.append({cell(at(c, "code")), cell(at(o, "code")), cell(at(o, "statement")), by.join(u" + "_s),
                  cell(at(o, "students")), cell(at(o, "achieved")), cell(at(o, "percent")), cell(at(o, "level"))});
    }
  return out;
}

AttainmentScreen::AttainmentScreen(QWidget *parent)
    : CollegePage(u"Outcome Attainment"_s,
                  u"From the marks entered: the share of students who reached each course outcome, its level, and the programme outcomes they add up to."_s,
                  parent) {
  setObjectName(u"attainmentScreen"_s);
  QPointer<AttainmentScreen> self(this);
  export_ = addExportAction(u"exportAttainment"_s, u"Export"_s, [self] {
    if (self) self->exportRows();
  });
  QVBoxLayout *box = nullptr;
  choices()->addWidget(college_core::card({}, &box));
  pickerBox_ = new QVBoxLayout;
  pickerBox_->setContentsMargins(0, 0, 0, 0);
  box->addLayout(pickerBox_);
  drawPicker();
  every_ = new QCheckBox(u"Every semester so far"_s);
  every_->setObjectName(u"everySemester"_s);
  // Only reloads: fetch() reads the box itself and semester_ is left alone, so unticking goes back
  // to the semester picked.
  connect(every_, &QCheckBox::toggled, this, [self] {
    if (self) self->reload();
  });
  box->addWidget(every_);
}

void AttainmentScreen::drawPicker() {
  // later: the old picker may be the one reporting the choice
  if (picker_) {
    picker_->hide();
    picker_->deleteLater();
  }
  QPointer<AttainmentScreen> self(this);
  picker_ = new BatchSemesterPicker(batches_, batchId_, semester_, [self](QString b, std::optional<int> s) {
    if (!self) return;
    // Both values are stored before drawPicker(), which builds the new picker from them, and
    // before reload(), whose fetch() starts from them.
    self->batchId_ = b;
    self->semester_ = s;
    self->drawPicker();
    self->reload();
  });
  pickerBox_->addWidget(picker_);
}

QCoro::Task<Json> AttainmentScreen::fetch() {
  ApiClient *api = reader();
  if (!api) co_return Json();
  QPointer<AttainmentScreen> self(this);
  const std::vector<Json> batches = co_await rowsOr(loadBatches(*api), u"Could not load the batches."_s);
  if (!self) co_return Json();
  // the first batch at its current semester until the user picks one
  QString batch = batchId_;
  std::optional<int> semester = semester_;
  if (batch.isEmpty() && !batches.empty()) {
    batch = str(at(batches.front(), "id"));
    // Held within 0 and 40 before the cut to int. A 0 is kept here, and attainmentPath() then asks
    // without a semester.
    semester = int(std::clamp<qint64>(wholeOf(at(batches.front(), "current_semester")), 0, 40));
  }
  Json out = Json::object();
  out["batches"] = Json(batches);
  if (batch.isEmpty()) co_return out;
  out["batch_id"] = ss(batch);
  if (semester) out["semester"] = *semester;
  // Ticking the box drops the semester from the request only; out["semester"] keeps it, so the
  // picker still shows the choice after present().
  const std::optional<int> sent = every_->isChecked() ? std::nullopt : semester;
  const college_core::ReadOutcome read = co_await college_core::attempt(*api, attainmentPath(batch, sent));
  // A failure travels as text beside the batches instead of being thrown, so the picker stays
  // filled and another batch can be tried. Only locals are used after the wait, so self needs no
  // second test.
  if (read.failure) out["error"] = ss(failureMessage(read.failure, u"Could not load the attainment."_s));
  else out["reply"] = college_core::mapOf(read.value);
  co_return out;
}

void AttainmentScreen::present(const Json &data) {
  clearLayout(body());
  if (!data.is_object()) return;
  batches_ = rowsOf(at(data, "batches"));
  // Takes over the batch and semester that fetch() settled on, so a default becomes the current
  // choice and the picker is redrawn to show it.
  batchId_ = str(at(data, "batch_id"));
  semester_ = at(data, "semester").is_number_integer() ? std::optional<int>(at(data, "semester").get<int>()) : std::nullopt;
  drawPicker();
  if (at(data, "reply").is_object()) reply_ = at(data, "reply");
  export_->setVisible(!rowsOf(at(reply_, "courses")).empty());
  if (!data.contains("batch_id")) {
    showEmpty({.text = u"No batches yet."_s, .icon = KvIcon::layers});
    return;
  }
  showContent();
  if (data.contains("error")) {
    body()->addWidget(new Note(str(at(data, "error")), KvIcon::cloudOff));
    return;
  }
  const Json reply = at(data, "reply");
  body()->addWidget(plainLine(targetLine(at(reply, "settings")), nullptr, Kv::muted, 13));
  QVBoxLayout *box = nullptr;
  QWidget *pos = college_core::card(u"Programme outcomes"_s, &box);
  pos->setObjectName(u"programmeOutcomesCard"_s);
  const std::vector<Json> outcomes = rowsOf(at(reply, "programme_outcomes"));
  if (outcomes.empty()) box->addWidget(new Note(u"This programme has no outcomes yet."_s));
  for (const Json &po : outcomes) {
    auto *line = new QHBoxLayout;
    QLabel *what = plainLine(str(at(po, "code")) + u" "_s + str(at(po, "statement")), nullptr, Kv::secondary, 13);
    line->addWidget(what, 1);
    // Tells no figure from a zero: 0 is shown as a bold "0.00", a missing one as a muted "Not
    // assessed".
    const bool assessed = numberOf(at(po, "attainment")).has_value();
    line->addWidget(plainLine(attainmentText(at(po, "attainment")), nullptr, assessed ? Kv::ink : Kv::muted, 13.5, assessed ? 700 : 400),
                    0, Qt::AlignTop);
    box->addLayout(line);
    box->addWidget(faint(u"out of 3 · "_s + countText(wholeOf(at(po, "courses")), u"course"_s), nullptr, 11.5));
    // Attainment runs to 3 and the track takes a share, so 2.4 fills 0.8 of it; a missing figure
    // leaves it empty.
    box->addWidget(new ShareTrack(numberOf(at(po, "attainment")).value_or(0) / 3.0, {.track = opaque(0xE3EAF8), .fill = Kv::brand}));
  }
  body()->addWidget(pos);
  const std::vector<Json> courses = rowsOf(at(reply, "courses"));
  if (courses.empty()) {
    QWidget *none = college_core::card({}, &box);
    box->addWidget(new Note(u"Nobody in "_s + str(at(reply, "batch")) + u" is registered for these semesters."_s));
    body()->addWidget(none);
  }
  for (const Json &c : courses) body()->addWidget(courseCard(c));
  body()->addStretch(1);
}

QWidget *AttainmentScreen::courseCard(const Json &course) {
  QVBoxLayout *box = nullptr;
  QWidget *card = college_core::card(str(at(course, "code")) + u" "_s + str(at(course, "title")), &box);
  card->setObjectName(u"courseAttainment"_s);
  const auto level = numberOf(at(course, "course_level"));
  box->addWidget(faint(u"Semester "_s + str(at(course, "semester_no")) + u" · "_s + countText(wholeOf(at(course, "students")), u"student"_s) +
                       u" · course level "_s + (level ? fixedText(*level, 2) : u"—"_s)));
  const std::vector<Json> outcomes = rowsOf(at(course, "outcomes"));
  if (outcomes.empty()) box->addWidget(faint(u"No course outcomes yet."_s, nullptr, 13));
  for (const Json &o : outcomes) {
    auto *row = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(plainLine(str(at(o, "code")) + u" "_s + str(at(o, "statement")), nullptr, Kv::ink, 13));
    QStringList by;
    if (at(o, "assessed_by").is_array())
      for (const Json &n : at(o, "assessed_by")) by << str(n);
    left->addWidget(faint(by.isEmpty() ? u"Not tested by any assessment"_s : by.join(u" + "_s)));
    if (!at(o, "percent").is_null())
      left->addWidget(plainLine(str(at(o, "achieved")) + u"/"_s + str(at(o, "students")) + u" reached ("_s + numText(at(o, "percent")) + u"%)"_s,
                                nullptr, Kv::muted, 12));
    row->addLayout(left, 1);
    // No level gets a dash, while level 0 gets a red pill from levelTone().
    if (at(o, "level").is_null()) row->addWidget(faint(u"—"_s), 0, Qt::AlignTop);
    else row->addWidget(tonePill(str(at(o, "level")), levelTone(at(o, "level"))), 0, Qt::AlignTop);
    box->addLayout(row);
  }
  return card;
}

QCoro::Task<void> AttainmentScreen::exportRows() {
  if (!reply_.is_object()) co_return;
  QPointer<AttainmentScreen> self(this);
  try {
    // The rows are built before the wait begins, so a reload that replaces reply_ meanwhile cannot
    // change the file. The name uses the batch in the reply, which the figures belong to.
    co_await exportCsv(this, u"attainment-"_s + str(at(reply_, "batch")) + u".csv"_s, attainmentHeader(), attainmentRows(reply_));
  } catch (...) {
    if (self) showSnack(this, failureMessage(std::current_exception(), u"Could not export the attainment"_s));
  }
}

} // namespace kavrel::college_extras
