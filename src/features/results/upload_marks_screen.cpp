/*
 * Takes an exam's marks through template, dry run and save, with the buttons and the check card
 * derived from a few optionals. Choosing an exam clears them and reads its subjects into papers_;
 * a picked sheet becomes parsed_, and the server's reply to it result_. Saving posts the same
 * parsed rows again with dry_run off. Methods change the state and then call redraw, which brings
 * the widgets in line. The screen's coroutines hold a QPointer to it, since it can be closed while
 * they wait.
 */
#include "features/results/upload_marks_screen.h"
#include "features/common/table_export.h"

#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/api/shapes.h"
#include "core/files/xlsx.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/attendance/ae_common.h"
#include "features/attendance/attendance_parts.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_panel.h"
#include "features/common/plain_text.h"
#include "features/common/platform_glue.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"

#include <QFont>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel::results {

using namespace Qt::StringLiterals;
using academic::member;
using academic::textAt;
using attendance::plainLabel;

namespace {

// Null turns into an empty string, so callers can leave a part out with a plain isEmpty test.
QString valueText(const Json &v) { return v.is_null() ? QString() : textOf(v); }

// Gives a reference and not a copy, so the reply passed in has to outlive the use of the list.
const Json &listAt(const Json &r, const char *key) { return academic::listOr(member(r, key)); }

double marksOf(const Json &r) { return readNumber(member(r, "marks")).value_or(0); }

// The style rule names the object, so the fill stays on the box and does not spread to the labels
// inside it.
QWidget *box(Argb fill, QWidget *parent) {
  auto *w = new QWidget(parent);
  w->setAttribute(Qt::WA_StyledBackground);
  w->setObjectName(u"checkBox"_s);
  w->setStyleSheet(u"QWidget#checkBox { background: %1; border-radius: 10px; }"_s.arg(kvCss(fill)));
  return w;
}

// The arguments are taken by value because the coroutine's frame has to keep them while the
// request runs.
QCoro::Task<Json> marksOfPaper(QPointer<Session> s, QString paperId) {
  if (!s) throw ApiError(0, u"You are signed out."_s);
  co_return co_await s->api.erp.paperMarks(paperId);
}

} // namespace

// Unknown students and sheet errors are added up for the Problems tile, while problemCount keeps
// the errors alone: 2 errors and 3 unknown keys give problems "5" in red and a problemCount of 2.
// Students missing from the sheet are mentioned in the subjects line but not counted.
CheckCardText checkCardText(const Json &r, const ParsedSheet &sheet) {
  CheckCardText t;
  t.title = academic::isTrueAt(r, "saved") ? u"Saved"_s : u"Check before saving"_s;
  t.matched = valueText(member(r, "matched")) + u" of "_s + valueText(member(r, "rows"));
  t.marks = attendance::fmtNum(Json(marksOf(r)));
  t.changes = valueText(member(r, "changes"));
  const Json &unknown = listAt(r, "unknown");
  t.problemCount = qsizetype(listAt(r, "errors").size());
  const qsizetype total = t.problemCount + qsizetype(unknown.size());
  t.problems = QString::number(total);
  t.problemsRed = total > 0;
  t.subjectsLine = u"Subjects read: "_s + sheet.subjects.join(u", "_s);
  if (!sheet.ignored.isEmpty()) t.subjectsLine += u" · columns ignored: "_s + sheet.ignored.join(u", "_s);
  const size_t missing = listAt(r, "missing").size();
  if (missing > 0)
    t.subjectsLine += u" · not in the sheet: "_s + QString::number(missing) + u" student"_s + (missing == 1 ? QString() : u"s"_s);
  if (!unknown.empty()) {
    QStringList keys;
    // At most 12 keys are listed: 15 unknown keys show the first 12 and an ellipsis, exactly 12
    // show no ellipsis.
    for (size_t i = 0; i < unknown.size() && i < 12; ++i) keys << textOf(unknown[i]);
    t.unknownBox = u"Not sitting this exam (or not found), left out: "_s + keys.join(u", "_s) + (unknown.size() > 12 ? u"…"_s : QString());
  }
  return t;
}

// Ends with redraw, which dereferences the buttons, the panel and the labels, so they all have to
// exist by then.
UploadMarksScreen::UploadMarksScreen(QWidget *parent) : QWidget(parent) {
  setObjectName(u"uploadMarksScreen"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new KvAppBar({.title = u"Upload Marks"_s}, this));

  auto *content = new QWidget;
  auto *page = new QVBoxLayout(content);
  page->setContentsMargins(16, 12, 16, 16);
  page->setSpacing(12);
  page->addWidget(plainLabel(u"Enter a whole exam's marks from an Excel or CSV sheet: download the template, fill it in, upload it."_s,
                             13, 400, Kv::muted, content));
  auto *form = new QWidget(content);
  auto *fc = new QVBoxLayout(form);
  fc->setContentsMargins(0, 0, 0, 0);
  fc->setSpacing(10);
  auto *picker = new attendance::ExamPickerField(
      std::nullopt, [this](QString id, std::optional<Json> exam) { chooseExam(id, exam); }, false, form);
  picker->setObjectName(u"examPicker"_s);
  fc->addWidget(picker);
  // side by side, one above the other on a phone
  buttons_ = new QBoxLayout(QBoxLayout::LeftToRight);
  auto *buttons = buttons_;
  buttons->setSpacing(8);
  template_ = new QPushButton(kvKeyIcon(u"download"_s, kvColor(Kv::brand)), u"Template"_s, form);
  template_->setObjectName(u"marksTemplate"_s);
  template_->setProperty("kind", u"outlined"_s);
  connect(template_, &QPushButton::clicked, this, [this] { buildTemplate(); });
  upload_ = new QPushButton(kvKeyIcon(u"upload"_s, kvColor(Kv::white)), u"Upload sheet"_s, form);
  upload_->setObjectName(u"marksUpload"_s);
  upload_->setProperty("kind", u"filled"_s);
  connect(upload_, &QPushButton::clicked, this, [this] { pickSheet(); });
  buttons->addWidget(template_, 1);
  buttons->addWidget(upload_, 1);
  fc->addLayout(buttons);
  panel_ = new LoadingPanel([this] { return fetchPapers(); },
                            [this](LoadingPanel &, const Json &data) { presentPapers(data); }, form);
  panel_->setObjectName(u"papersPanel"_s);
  panel_->setLoadingText(u"Loading the exam subjects"_s);
  // Passed through as it is, because fetchPapers already throws a worded sentence.
  panel_->setFailureText([](const QString &message) { return message; });
  // a failed read leaves the exam without subjects, as an empty list would
  connect(panel_, &LoadingScreen::failed, this, [this] {
    papers_ = std::vector<Json>{};
    redraw();
  });
  hint_ = plainLabel(QString(), 12.5, 400, Kv::secondary, nullptr);
  hint_->setObjectName(u"columnsHint"_s);
  panel_->setContent(hint_);
  panel_->hide(); // until an exam is chosen
  fc->addWidget(panel_);
  errorLabel_ = plainLabel(QString(), 13, 500, Kv::danger, form);
  errorLabel_->setObjectName(u"uploadError"_s);
  fc->addWidget(errorLabel_);
  page->addWidget(new KvCard(form, {}, {14, 14, 14, 14}, content));
  checkSlot_ = new QVBoxLayout;
  page->addLayout(checkSlot_);
  page->addStretch(1);
  column->addWidget(readableScroll(content, 960), 1);

  auto *bottom = new QWidget(this);
  auto *bl = new QHBoxLayout(bottom);
  bl->setContentsMargins(16, 8, 16, 12);
  save_ = new QPushButton(kvKeyIcon(u"check-circle"_s, kvColor(Kv::white)), QString(), bottom);
  save_->setObjectName(u"marksSave"_s);
  save_->setProperty("kind", u"filled"_s);
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  bl->addWidget(save_, 1);
  column->addWidget(bottom);
  redraw();
}

// At 480 pixels of the screen's own width the two buttons stand in a row; at 479 they are stacked.
void UploadMarksScreen::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  buttons_->setDirection(width() >= 480 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// The id is stored before the reload because fetchPapers reads examId_. The sheet, check, error
// and papers are dropped since they belong to the earlier choice. An empty id is ignored and
// leaves the current exam as it was.
void UploadMarksScreen::chooseExam(const QString &id, const std::optional<Json> &exam) {
  if (id.isEmpty()) return;
  examId_ = id;
  examName_ = exam ? textAt(*exam, "name") : QString();
  parsed_.reset();
  result_.reset();
  error_.clear();
  papers_.reset();
  panel_->show();
  panel_->reload();
  redraw();
}

// Tags the reply with the exam it was asked for, since the choice can change while the request
// runs and presentPapers has to tell the two apart.
QCoro::Task<Json> UploadMarksScreen::fetchPapers() {
  const QString examId = examId_.value_or(QString());
  Session *session = attendance::sessionOf(this);
  if (!session) throw ApiError(0, u"You are signed out."_s);
  QPointer self(this);
  try {
    auto read = session->api.erp.examPapers(examId);
    std::vector<Json> list = co_await std::move(read);
    co_return Json{{"exam", ss(examId)}, {"papers", Json(std::move(list))}};
  } catch (...) {
    // a failure for an exam no longer chosen changes nothing
    if (self && self->examId_ != examId) co_return Json{{"exam", ss(examId)}};
    throw std::runtime_error(attendance::errorText(std::current_exception(), u"Could not load the exam subjects"_s).toStdString());
  }
}

// A reply without "papers", the form fetchPapers gives a late failure, leaves papers_ alone.
void UploadMarksScreen::presentPapers(const Json &data) {
  // a reply for an exam no longer chosen changes nothing
  if (textAt(data, "exam") == examId_.value_or(QString()) && data.contains("papers")) {
    const Json &list = academic::listOr(member(data, "papers"));
    papers_ = std::vector<Json>(list.begin(), list.end());
  }
  redraw();
}

// Fills a workbook with the stored marks of the exam's papers. building_ stays set across the
// waits, which keeps a second click out, and is cleared after success and failure alike.
QCoro::Task<void> UploadMarksScreen::buildTemplate() {
  if (!papers_ || papers_->empty() || building_) co_return;
  QPointer self(this);
  QPointer<Session> session(attendance::sessionOf(this));
  building_ = true;
  redraw();
  // Copied before the first wait, like the file name below, because choosing another exam resets
  // papers_ and examName_ while the reads run.
  const std::vector<Json> papers = *papers_;
  const QString name = templateFileName(examName_);
  try {
    std::vector<QCoro::Task<Json>> reads;
    // QCoro tasks start running when called, so the reads are all under way before the first is
    // awaited.
    for (const Json &p : papers) reads.push_back(marksOfPaper(session, textOf(member(p, "id"))));
    std::vector<Json> marks;
    // Awaited in the order of the papers and not of arrival, so marks[i] belongs to papers[i] when
    // marksTemplate gets both.
    for (auto &read : reads) {
      Json m = co_await std::move(read);
      marks.push_back(std::move(m));
    }
    const QList<QStringList> rows = marksTemplate(papers, marks);
    const QByteArray bytes = buildXlsx(rows, u"Marks"_s);
    const SavedFile saved = co_await saveFile(name, bytes, u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s);
    // One row is taken off as the heading: 31 rows are reported as 30 students.
    if (self) tellSaved(self, saved, u"Template downloaded with "_s + QString::number(rows.size() - 1) + u" students"_s);
  } catch (...) {
    if (self) showSnack(self, attendance::errorText(std::current_exception(), u"Could not build the template"_s));
  }
  if (!self) co_return;
  building_ = false;
  redraw();
}

QCoro::Task<void> UploadMarksScreen::pickSheet() {
  if (!papers_ || papers_->empty() || checking_ || !examId_) co_return;
  QPointer self(this);
  // The earlier sheet and its reply go before the dialog opens: with result_ empty the save bar is
  // hidden, and cancelling the dialog leaves no check on the screen.
  error_.clear();
  result_.reset();
  parsed_.reset();
  redraw();
  const QStringList extensions{u"xlsx"_s, u"csv"_s};
  // 5 * 1024 * 1024 is 5,242,880 bytes; a file marked with skippedSize is reported as too large
  // and not parsed.
  constexpr qint64 most = 5 * 1024 * 1024;
  const std::optional<PickedFile> file = co_await pickFile(PickType::custom, extensions, most);
  if (!self || !file) co_return;
  if (file->skippedSize) {
    error_ = u"That file is over 5 MB."_s;
    redraw();
    co_return;
  }
  Session *session = attendance::sessionOf(this);
  if (!session) co_return;
  checking_ = true;
  redraw();
  const QString examId = *examId_;
  try {
    const ParsedSheet sheet = readMarksSheet(sheetRows(file->bytes), *papers_);
    parsed_ = sheet;
    redraw();
    Json body{{"rows", sheet.rows}, {"dry_run", true}};
    const QString path = u"/api/erp/exams/"_s + shapes::idPart(examId) + u"/marks-import"_s;
    Json reply = co_await once(this, session->client).post(path, std::move(body));
    if (self) self->result_ = std::move(reply);
  } catch (const MarksSheetError &e) {
    // A problem in the sheet carries its own sentence and is caught first; the general handler
    // below words the rest, such as a failed request.
    if (self) self->error_ = e.message;
  } catch (...) {
    if (self) self->error_ = attendance::errorText(std::current_exception(), u"Could not read the sheet"_s);
  }
  if (!self) co_return;
  checking_ = false;
  redraw();
}

// Sends the rows kept in parsed_, not a fresh read of the file. On an exception result_ keeps the
// earlier reply, so the save bar stays and the user can press again.
QCoro::Task<void> UploadMarksScreen::save() {
  if (!parsed_ || !examId_ || saving_) co_return;
  QPointer self(this);
  Session *session = attendance::sessionOf(this);
  if (!session) co_return;
  saving_ = true;
  redraw();
  try {
    Json body{{"rows", parsed_->rows}, {"dry_run", false}};
    const QString path = u"/api/erp/exams/"_s + shapes::idPart(*examId_) + u"/marks-import"_s;
    Json reply = co_await once(this, session->client).post(path, std::move(body));
    if (!self) co_return;
    // This reply takes the dry run's place: with saved true the card's title turns to "Saved" and
    // the save bar goes.
    result_ = reply;
    if (academic::isTrueAt(reply, "saved"))
      showSnack(self, u"Saved "_s + attendance::fmtNum(Json(marksOf(reply))) + u" marks ("_s + valueText(member(reply, "changes")) +
                          u" changed)"_s);
    else showSnack(self, u"Nothing was saved"_s);
  } catch (...) {
    if (self) showSnack(self, attendance::errorText(std::current_exception(), u"Could not save the marks"_s));
  }
  if (!self) co_return;
  saving_ = false;
  redraw();
}

// papers_ has two empty states: unset while no list has been taken, and set but empty when there
// are no subjects to show. Only a list with entries enables the template and upload buttons.
void UploadMarksScreen::redraw() {
  const bool ready = papers_.has_value() && !papers_->empty();
  template_->setEnabled(ready && !building_);
  template_->setText(building_ ? u"Building…"_s : u"Template"_s);
  upload_->setEnabled(ready && !checking_);
  upload_->setText(checking_ ? u"Checking…"_s : u"Upload sheet"_s);
  if (papers_ && papers_->empty())
    panel_->showEmpty({.text = u"This exam has no subjects on its datesheet yet. Add them in Manage Exam Schedule first."_s,
                       .icon = KvIcon::warning});
  else
    panel_->showContent();
  setPlainText(hint_, ready ? columnsHint(*papers_) : QString());
  errorLabel_->setVisible(!error_.isEmpty());
  setPlainText(errorLabel_, error_);
  // The card is rebuilt at each call. The old one is deleted later by the event loop, so check_ is
  // cleared at once to keep checkCard() from handing out a dying widget.
  if (check_) check_->deleteLater();
  check_ = nullptr;
  if (result_ && parsed_) {
    check_ = buildCheckCard();
    checkSlot_->addWidget(check_);
  }
  // Unknown keys do not stop a save, but a single error does, as do 0 marks and a reply already
  // saved. A dry run with no errors, 2 unknown keys and 120 marks offers the save.
  const bool canSave = result_.has_value() && listAt(*result_, "errors").empty() && marksOf(*result_) > 0 && !academic::isTrueAt(*result_, "saved");
  save_->parentWidget()->setVisible(canSave);
  save_->setEnabled(!saving_);
  save_->setText(saving_ ? u"Saving…"_s
                         : (result_ ? u"Save "_s + attendance::fmtNum(Json(marksOf(*result_))) + u" marks"_s : QString()));
}

// Dereferences result_ and parsed_ unchecked; redraw calls it only when both are set.
QWidget *UploadMarksScreen::buildCheckCard() {
  const CheckCardText t = checkCardText(*result_, *parsed_);
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  QList<QWidget *> tiles{new attendance::StatBox(u"Students matched"_s, t.matched),
                         new attendance::StatBox(u"Marks in the sheet"_s, t.marks),
                         new attendance::StatBox(u"Will change"_s, t.changes),
                         new attendance::StatBox(u"Problems"_s, t.problems,
                                                 t.problemsRed ? std::optional<Argb>(Kv::danger) : std::nullopt)};
  col->addWidget(new attendance::StatTiles(tiles, inner));
  QLabel *subjects = plainLabel(t.subjectsLine, 12, 400, Kv::muted, inner);
  subjects->setObjectName(u"subjectsRead"_s);
  col->addWidget(subjects);
  if (t.unknownBox) {
    QWidget *b = box(Kv::warnFill, inner);
    auto *bl = new QVBoxLayout(b);
    bl->setContentsMargins(12, 8, 12, 8);
    QLabel *l = plainLabel(*t.unknownBox, 12.5, 500, Kv::warnText, b);
    l->setObjectName(u"unknownKeys"_s);
    bl->addWidget(l);
    col->addWidget(b);
  }
  const Json &errors = listAt(*result_, "errors");
  if (!errors.empty()) {
    col->addWidget(plainLabel(u"Fix these in the sheet and upload it again; nothing has been saved."_s, 13, 700, Kv::danger, inner));
    // Drawing stops at 100 boxes; with 250 errors the Problems tile still counts all 250.
    for (size_t i = 0; i < errors.size() && i < 100; ++i) {
      const Json &e = errors[i];
      QWidget *b = box(Kv::dangerFill, inner);
      b->setProperty("problem", true);
      auto *bl = new QVBoxLayout(b);
      bl->setContentsMargins(12, 8, 12, 8);
      bl->setSpacing(2);
      // Null parts are skipped along with their separator: row 7, no student and the subject
      // Physics give "Row 7 · Physics".
      QStringList head;
      if (const QString row = valueText(member(e, "row")); !row.isEmpty()) head << u"Row "_s + row;
      for (const char *k : {"student", "subject"})
        if (const QString v = valueText(member(e, k)); !v.isEmpty()) head << v;
      bl->addWidget(plainLabel(head.join(u" · "_s), 12.5, 700, Kv::ink, b));
      if (const QString v = valueText(member(e, "value")); !v.isEmpty()) {
        QLabel *value = plainLabel(u"Value: "_s + v, 12, 400, Kv::secondary, b);
        value->setFont(QFont(u"monospace"_s, 10));
        bl->addWidget(value);
      }
      bl->addWidget(plainLabel(valueText(member(e, "message")), 12, 500, Kv::danger, b));
      col->addWidget(b);
    }
  }
  auto *card = new KvCard(inner, t.title);
  card->setObjectName(u"checkCard"_s);
  return card;
}

} // namespace kavrel::results
