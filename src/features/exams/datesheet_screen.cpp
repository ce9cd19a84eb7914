/*
 * Edits the papers of one exam as a list of cards and saves them in one write. present() turns the
 * loaded papers into shared rows, and the cards write edits straight into those rows while holding
 * only weak references, since redraw throws the cards away and builds new ones. Two locks apply:
 * fixed_ closes the whole sheet, and a row's marksFixed closes only its marks. save() checks the
 * sheet as a whole, then each row against the school's date, before it sends anything.
 */
#include "features/exams/datesheet_screen.h"

#include "core/values/json.h"
#include "core/values/month_names.h"
#include "core/academic/datesheet_rows.h"
#include "core/academic/exam_choices.h"
#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "features/common/date_pick.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/plain_text.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/exams/exams_kit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::exams {

using namespace academic;

namespace {

// Plain text format keeps Qt from reading markup in names or messages as rich text.
QLabel *small(const QString &text, QWidget *parent, int pt = 12) {
  auto *l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setStyleSheet(u"color: #6B7690; font-size: %1pt;"_s.arg(pt));
  return l;
}

// The button shows only its value, so the label goes into the accessible name and the tooltip.
QPushButton *fieldButton(const QString &label, const QString &value, QWidget *parent) {
  auto *b = new QPushButton(value, parent);
  b->setAccessibleName(label + u": "_s + value);
  b->setToolTip(plainToolTip(label));
  b->setProperty("kind", u"outlined"_s);
  return b;
}

// A null value gives an empty field.
QString rowNumberText(const Json &v) { return v.is_null() ? QString() : textOf(v); }

} // namespace

DatesheetScreen::DatesheetScreen(Json exam, QWidget *parent) : LoadingScreen(parent), exam_(std::move(exam)) {
  setObjectName(u"datesheetScreen"_s);
  // Reads exam_ rather than the parameter, which has already been moved from.
  setHeader(new KvAppBar({.title = u"Datesheet · "_s + textAt(exam_, "name", u"Exam"_s)}, this));
  // no retry and no refresh: a reload would drop the rows being edited
  setFailureSentence(u"Could not load the datesheet."_s);
  setRetry({}, RetryShape::none);
  setRefreshable(false);
  setLoadingText(u"Loading the datesheet"_s);
  listPage_ = new QWidget;
  list_ = new QVBoxLayout(listPage_);
  list_->setContentsMargins(16, 12, 16, 24);
  list_->setSpacing(10);
  setContent(readableScroll(listPage_, 860));
}

// started_ limits the school hours request to the first show; the event can come again each time
// the page is shown.
void DatesheetScreen::showEvent(QShowEvent *e) {
  if (!started_) {
    started_ = true;
    hours_.get(this);
  }
  LoadingScreen::showEvent(e);
}

QCoro::Task<Json> DatesheetScreen::fetch() {
  co_return co_await readDatesheet(examsReadApi(this), exam_);
}

// Replaces every row, so edits not yet saved are lost and handlers still holding a former row find
// it gone.
void DatesheetScreen::present(const Json &data) {
  subjects_ = data.at("subjects");
  cap_ = data.at("cap").get<int>();
  rows_.clear();
  fixed_ = datesheetFixedReason(exam_);
  const bool principal = signedInAsPrincipal(this);
  for (const Json &p : data.at("papers")) {
    auto row = std::make_shared<DatesheetRow>();
    row->data = datesheetRowFrom(p);
    // The date as loaded is kept apart from the editable data, so save() can hand both to the row
    // check after the user has picked another day.
    row->loadedDate = dayPart(row->data["paper_date"]);
    row->marksFixed = paperMarksFixedReason(p, principal);
    rows_.push_back(row);
  }
  // Must be set before redraw, which draws nothing until then.
  loaded_ = true;
  redraw();
}

// Repeats the check that disables the button in redraw, so a direct call cannot pass the limit
// either.
void DatesheetScreen::add() {
  if (!loaded_ || fixed_) return;
  std::vector<Json> data;
  for (const auto &r : rows_) data.push_back(r->data);
  if (auto problem = addPaperProblem(subjects_, datesheetEntries(data), cap_)) {
    showSnack(this, *problem);
    return;
  }
  auto row = std::make_shared<DatesheetRow>();
  row->data = newDatesheetRow();
  rows_.push_back(row);
  redraw();
}

void DatesheetScreen::removeRow(const DatesheetRow *row) {
  // Rows are matched by address, not content, because two new papers can hold equal data. The
  // pointer is only compared, never followed.
  std::erase_if(rows_, [row](const auto &r) { return r.get() == row; });
  redraw();
}

QCoro::Task<bool> DatesheetScreen::save() {
  // nothing read, nothing to send: an empty list would wipe the exam's papers
  if (saving_ || !loaded_) co_return false;
  if (fixed_) {
    showSnack(this, *fixed_);
    co_return false;
  }
  std::vector<Json> data;
  for (const auto &r : rows_) data.push_back(r->data);
  // Checks that need no date come first, so a plain mistake is reported without waiting for the
  // school hours.
  if (auto problem = datesheetProblem(datesheetEntries(data), subjects_, cap_)) {
    showSnack(this, *problem);
    co_return false;
  }
  QPointer self(this);
  // Waits for the school's own hours, because today's date is taken from them and not from the
  // device.
  const SchoolHours hours = co_await hours_.get(this);
  if (!self) co_return false;
  const QString today = isoDate(hours.today());
  for (const auto &r : rows_)
    if (auto problem = datesheetRowProblem(r->data, r->loadedDate.value_or(QString()), today)) {
      showSnack(this, *problem);
      co_return false;
    }
  KavrelApi *api = examsApi(this);
  if (!api) co_return false;
  // From here on a second save() returns at its first test, and the redraw shows the disabled
  // "Saving…" button.
  saving_ = true;
  redraw();
  try {
    // The API object and its task are locals of the coroutine, so they stay alive until the write
    // has finished.
    ErpApi onceApi(once(this, api->client));
    auto write = onceApi.saveExamPapers(textAt(exam_, "id"), datesheetBody(data));
    co_await std::move(write);
    // The write succeeded even though the page is gone, so the result is still true.
    if (!self) co_return true;
    saving_ = false;
    // Fetched before the signal and the close, so the message is shown on the parent and not on
    // the page that is closing. Without a parent no message appears.
    QWidget *below = parentWidget();
    Q_EMIT saved();
    if (below) showSnack(below, u"Datesheet saved"_s);
    closeExamPage(this);
    co_return true;
  } catch (const std::exception &e) {
    // On failure the rows stay as edited and the button comes back, so the user can try again.
    if (!self) co_return false;
    saving_ = false;
    redraw();
    showSnack(this, u"Couldn't save the datesheet — "_s + exams::failureText(e));
  }
  co_return false;
}

// Run as members, not as capturing lambdas: the card that started them is rebuilt while the
// picker is open.
QCoro::Task<void> DatesheetScreen::pickDay(std::weak_ptr<DatesheetRow> weak, QString today) {
  auto r = weak.lock();
  if (!r) co_return;
  // The picker starts no earlier than today and opens on the row's date, or on the device's date
  // if the row has none. A date in the past is raised: with today 2025-03-10, a row at 2025-03-05
  // opens on 2025-03-10.
  QDate first = parseIsoDate(today).value_or(QDate());
  if (!first.isValid()) first = QDate(2000, 1, 1);
  QDate initial = parseIsoDate(dayPart(r->data["paper_date"])).value_or(QDate());
  if (!initial.isValid()) initial = QDate::currentDate();
  if (initial < first) initial = first;
  // Lets go of the row before waiting. Holding it would keep a row removed in the meantime alive,
  // and the lock below would succeed for it.
  r.reset();
  QPointer self(this);
  const auto picked = co_await pickDate(this, dateArgs(initial, first, QDate(2100, 1, 1)));
  auto again = weak.lock();
  // Stops if the page or the row is gone, or if the user cancelled.
  if (!self || !again || !picked) co_return;
  again->data["paper_date"] = ss(isoDate(*picked));
  changed();
}

// The key is a bare pointer used again after the wait, so callers must pass a string literal or
// something else that lives as long.
QCoro::Task<void> DatesheetScreen::pickClock(std::weak_ptr<DatesheetRow> weak, const char *key) {
  auto r = weak.lock();
  if (!r) co_return;
  const QStringList parts = textOr(r->data[key]).split(u':');
  r.reset();
  QTime start(9, 0);
  if (parts.size() >= 2) {
    // A part that is not a number falls back by itself: "xx:45" opens at 9:45. A time that cannot
    // exist, such as "25:00", opens at 9:00, as does text without a colon.
    bool okH = false, okM = false;
    const int h = parts[0].toInt(&okH), m = parts[1].toInt(&okM);
    start = QTime(okH ? h : 9, okM ? m : 0);
    if (!start.isValid()) start = QTime(9, 0);
  }
  QPointer self(this);
  const auto picked = co_await pickTime(this, start);
  auto again = weak.lock();
  if (!self || !again || !picked) co_return;
  // The picker gives hours and minutes; the seconds are added as zero.
  again->data[key] = ss(clockText(*picked) + u":00"_s);
  changed();
}

// The index is used only while the card is built, to find the subjects free for this row. Handlers
// keep the weak row instead, because removing a paper shifts the positions after it.
QWidget *DatesheetScreen::card(const std::shared_ptr<DatesheetRow> &rowPtr, int index, const QString &today) {
  auto *inner = new QWidget;
  auto *grid = new QGridLayout(inner);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(8);
  Json &row = rowPtr->data;
  std::weak_ptr<DatesheetRow> weak = rowPtr;
  QPointer self(this);

  std::vector<Json> data;
  for (const auto &r : rows_) data.push_back(r->data);
  std::vector<Choice> choices;
  for (const Json &s : freeSubjectsFor(subjects_, datesheetEntries(data), index))
    choices.push_back({textAt(s, "id"), textAt(s, "name")});
  const QString subjectId = textAt(row, "subject_id");
  std::optional<QString> value;
  // A subject missing from the choices is not selected; its stored name then appears as the
  // picker's hint.
  for (const Choice &c : choices)
    if (c.id == subjectId && !subjectId.isEmpty()) value = subjectId;
  const QString name = textAt(row, "subject_name");
  auto *subject = new KvPicker({.label = u"Subject"_s,
                                .value = value,
                                .choices = choices,
                                .onChanged =
                                    [self, weak, choices](QString id) {
                                      auto r = weak.lock();
                                      if (!self || !r) return;
                                      r->data["subject_id"] = ss(id);
                                      QString label;
                                      for (const Choice &c : choices)
                                        if (c.id == id) label = c.label;
                                      // The name is stored along with the id, since the next
                                      // redraw takes the hint and the card's accessible name from
                                      // it.
                                      r->data["subject_name"] = ss(label);
                                      // Queued so that this callback returns before the rebuild
                                      // removes the picker it was called from.
                                      QMetaObject::invokeMethod(self, [self] { if (self) self->changed(); }, Qt::QueuedConnection);
                                    },
                                .hint = name.isEmpty() ? u"Select subject…"_s : name,
                                .labelAbove = true},
                               inner);
  subject->setObjectName(u"paperSubject"_s);
  // a marked paper keeps its subject on the sheet too: the marks are the subject's
  subject->setEnabled(!fixed_);
  grid->addWidget(subject, 0, 0, 1, 3);
  auto *remove = new QToolButton(inner);
  remove->setText(u"✕"_s);
  remove->setToolTip(u"Remove paper"_s);
  remove->setAccessibleName(u"Remove paper"_s + (name.isEmpty() ? QString() : u" " + name));
  connect(remove, &QToolButton::clicked, this, [self, weak] {
    auto r = weak.lock();
    // Queued for the same reason: removing the row rebuilds the list that holds this button.
    if (self && r) QMetaObject::invokeMethod(self, [self, p = r.get()] { if (self) self->removeRow(p); }, Qt::QueuedConnection);
  });
  remove->setVisible(!fixed_);
  grid->addWidget(remove, 0, 3, Qt::AlignBottom);

  const QString day = dayPart(row["paper_date"]);
  auto *date = fieldButton(u"Date"_s, day.isEmpty() ? u"Select…"_s : day, inner);
  date->setObjectName(u"paperDate"_s);
  connect(date, &QPushButton::clicked, this, [self, weak, today] {
    if (self) self->pickDay(weak, today);
  });
  date->setEnabled(!fixed_);
  grid->addWidget(examField(u"Date"_s, date, inner), 1, 0);
  auto *room = new QLineEdit(rowNumberText(row["room"]), inner);
  room->setObjectName(u"paperRoom"_s);
  room->setAccessibleName(u"Room"_s);
  // Typing updates the row without a redraw, which would replace the field and lose focus and
  // cursor. Blank text is stored as null.
  connect(room, &QLineEdit::textEdited, this, [weak](const QString &t) {
    if (auto r = weak.lock()) r->data["room"] = t.trimmed().isEmpty() ? Json() : Json(ss(t.trimmed()));
  });
  room->setEnabled(!fixed_);
  grid->addWidget(examField(u"Room"_s, room, inner), 1, 1, 1, 3);

  // Captures by reference, which is fine as it is called only within card(); the click handler
  // inside copies what it needs.
  auto timeButton = [&](const char *key, const QString &label, int column) {
    const QString hm = hourMinute(row[key]);
    auto *b = fieldButton(label, hm.isEmpty() ? u"—"_s : hm, inner);
    connect(b, &QPushButton::clicked, this, [self, weak, key] {
      if (self) self->pickClock(weak, key);
    });
    b->setEnabled(!fixed_);
    grid->addWidget(examField(label, b, inner), 2, column);
  };
  timeButton("start_time", u"Starts"_s, 0);
  timeButton("end_time", u"Ends"_s, 1);

  auto numberField = [&](const char *key, const QString &label, int column) {
    auto *f = new QLineEdit(rowNumberText(row[key]), inner);
    f->setAccessibleName(label);
    f->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    f->setMaximumWidth(120);
    // Marks are stored exactly as typed; whether they are valid is left to the checks in save().
    connect(f, &QLineEdit::textEdited, this, [weak, key](const QString &t) {
      if (auto r = weak.lock()) r->data[key] = ss(t);
    });
    f->setEnabled(!fixed_ && !rowPtr->marksFixed);
    if (rowPtr->marksFixed) f->setToolTip(plainToolTip(*rowPtr->marksFixed));
    grid->addWidget(examField(label, f, inner), 3, column);
  };
  numberField("max_marks", u"Max marks"_s, 0);
  numberField("pass_marks", u"Pass marks"_s, 1);
  // With the whole sheet locked, the note at the top already gives the reason, so the row's own
  // one is left out.
  if (rowPtr->marksFixed && !fixed_) {
    auto *why = small(*rowPtr->marksFixed, inner, 11);
    why->setObjectName(u"paperMarksFixed"_s);
    grid->addWidget(why, 4, 0, 1, 4);
  }
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);
  auto *c = new KvCard(inner);
  c->setObjectName(u"paperCard"_s);
  c->setAccessibleName(name.isEmpty() ? u"New paper"_s : name);
  return c;
}

void DatesheetScreen::redraw() {
  clearBox(list_);
  // The old button went with the cleared list, so the pointer must not survive an early return.
  save_ = nullptr;
  if (!loaded_) return; // the load screen draws loading and the failure
  list_->addWidget(small(u"One row per subject. The exam's dates follow these papers."_s, listPage_, 12));
  if (fixed_) {
    auto *why = new Note(*fixed_, KvIcon::lock);
    why->setObjectName(u"datesheetFixed"_s);
    list_->addWidget(why);
  }
  if (rows_.empty()) list_->addWidget(new Note(u"No papers yet — add one per subject."_s));
  // Takes the hours held at this moment without waiting for the request, unlike save(). The date
  // only sets the earliest day the cards' date picker offers.
  const QString today = isoDate(hours_.hours.today());
  for (int i = 0; i < int(rows_.size()); ++i) list_->addWidget(card(rows_[size_t(i)], i, today));
  std::vector<Json> data;
  for (const auto &r : rows_) data.push_back(r->data);
  // The same result disables the add button and explains why beneath it.
  const auto problem = addPaperProblem(subjects_, datesheetEntries(data), cap_);
  auto *addButton = new QPushButton(u"+  Add a paper"_s);
  addButton->setObjectName(u"addPaper"_s);
  addButton->setProperty("kind", u"outlined"_s);
  addButton->setEnabled(!problem && loaded_ && !fixed_);
  connect(addButton, &QPushButton::clicked, this, [this] { add(); });
  list_->addWidget(addButton, 0, Qt::AlignLeft);
  if (problem) list_->addWidget(small(*problem, listPage_, 12));
  save_ = new QPushButton(saving_ ? u"Saving…"_s : u"Save datesheet"_s);
  save_->setObjectName(u"saveDatesheet"_s);
  save_->setProperty("kind", u"filled"_s);
  save_->setEnabled(!saving_ && loaded_ && !fixed_);
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  list_->addWidget(save_);
  list_->addStretch(1);
}

} // namespace kavrel::exams
