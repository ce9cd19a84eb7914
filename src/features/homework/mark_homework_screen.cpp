/*
 * Builds the teacher's desk from one load and sends its changes back to the server. fetch gathers
 * rows, ids and class labels in a shared Loaded, present copies them into the members, and redraw
 * and redrawList turn those members into widgets, so filters work on the loaded copy without
 * another request. A reload follows when a page opened for marking or reporting closes, a form
 * saves or a delete succeeds. checkEverything spans many awaits and shares checking_ and
 * checkTicket_ with cancelCheck. After an await, a QPointer is tested before a widget is touched.
 * The edit dialog only gathers a body, which editHomework sends.
 */
#include "features/homework/mark_homework_screen.h"

#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "core/values/platform_format.h"
#include "features/common/confirm_dialog.h"
#include "features/common/date_pick.h"
#include "features/common/cp_kit.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/common/length_limit.h"
#include "features/homework/homework_form_screen.h"
#include "features/homework/homework_kit.h"
#include "features/homework/homework_report_screen.h"
#include "features/homework/homework_submissions_screen.h"
#include "features/teacher/desk_kit.h"
#include "features/teacher/filter_tiles.h"
#include "features/teacher/teacher_data.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::homework {

namespace {

QString titleOf(const Json &h) {
  const QString t = textAt(h, "title");
  return t.isEmpty() ? u"Untitled"_s : t;
}


// "05 Apr 2025" of a date text, "—" when unreadable.
QString dialogDate(const QString &day) { return day.isEmpty() ? u"—"_s : exportDate(Json(ss(day))); }

} // namespace

// ---- the edit dialog -----------------------------------------------------------------------

EditHomeworkDialog::EditHomeworkDialog(const Json &homework, QWidget *parent) : QDialog(parent) {
  setObjectName(u"editHomeworkDialog"_s);
  setWindowTitle(u"Edit Homework"_s);
  auto *column = new QVBoxLayout(this);
  column->setSpacing(10);
  column->addWidget(teacher::deskText(u"Edit Homework"_s, 17, 700, Kv::ink, this));
  title_ = new QLineEdit(textAt(homework, "title"), this);
  title_->setObjectName(u"editTitle"_s);
  limitLength(title_, 256);
  column->addWidget(new FieldLabel(u"Title"_s, title_, this));
  const QString due = textAt(homework, "due_date");
  // A longer text, such as a date followed by a time of day, keeps its first ten characters; a
  // shorter one, empty included, is kept as it is.
  date_ = due.size() >= 10 ? due.left(10) : due;
  auto *line = new QHBoxLayout;
  dateButton_ = new QPushButton(this);
  dateButton_->setObjectName(u"editDate"_s);
  dateButton_->setAccessibleName(u"Submission Date"_s);
  connect(dateButton_, &QPushButton::clicked, this, [this] { pickDay(); });
  line->addWidget(dateButton_, 1);
  clear_ = new QPushButton(u"Clear"_s, this);
  clear_->setObjectName(u"clearDate"_s);
  connect(clear_, &QPushButton::clicked, this, [this] { setDate(QString()); });
  line->addWidget(clear_);
  auto *dateBox = new QWidget(this);
  dateBox->setLayout(line);
  column->addWidget(new FieldLabel(u"Submission Date"_s, dateBox, this));
  error_ = teacher::deskText(QString(), 13, 600, Kv::danger, this);
  error_->setObjectName(u"editError"_s);
  error_->hide();
  column->addWidget(error_);
  auto *buttons = new QDialogButtonBox(this);
  buttons->addButton(u"Cancel"_s, QDialogButtonBox::RejectRole);
  auto *save = buttons->addButton(u"Save changes"_s, QDialogButtonBox::AcceptRole);
  save->setObjectName(u"editSave"_s);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Save goes through submit instead of the box's accepted signal, so a title that fails the check
  // leaves the dialog open.
  connect(save, &QPushButton::clicked, this, [this] { submit(); });
  column->addWidget(buttons);
  redraw();
}

// Changes to the date after construction go through here, which keeps the button text and Clear in
// step with date_. An empty date means none: the button shows a dash and Clear disappears.
void EditHomeworkDialog::setDate(const QString &date) {
  date_ = date;
  redraw();
}

void EditHomeworkDialog::redraw() {
  dateButton_->setText(dialogDate(date_));
  clear_->setVisible(!date_.isEmpty());
}

// isHidden reports the explicit hide() and not whether the label is on screen, so the answer is
// right even before the dialog itself is shown.
QString EditHomeworkDialog::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

// On a problem this returns before body_ is set, so body() stays empty and the dialog stays open
// with the message.
void EditHomeworkDialog::submit() {
  if (const std::optional<QString> problem = validateHomeworkEdit(title_->text())) {
    error_->setText(*problem);
    error_->show();
    return;
  }
  // body_ has to be filled before accept(), because closing the dialog is what lets editHomework
  // go on and read it.
  body_ = homeworkEditBody(title_->text(), date_);
  accept();
}

// Opens the calendar on date_, or on today when date_ is empty or can't be parsed. The last day
// offered is 1 January five years after the current year. Closing without a choice leaves date_
// alone, and self covers a dialog that was destroyed while the calendar was open.
QCoro::Task<void> EditHomeworkDialog::pickDay() {
  QPointer self(this);
  const QDate today = QDate::currentDate();
  const QDate initial = parseIsoDate(date_).value_or(today);
  const std::optional<QDate> picked = co_await pickDate(this, dateArgs(initial, QDate(2000, 1, 1), QDate(today.year() + 5, 1, 1)));
  if (self && picked) setDate(isoDate(*picked));
}

// Takes row by value because it is read again after the dialog closes. api is only a reference, so
// the caller must keep it alive until the task ends. A cancelled dialog has no body and nothing is
// sent.
QCoro::Task<void> editHomework(QWidget *context, KavrelApi &api, Json row) {
  QPointer<QWidget> ctx(context);
  auto *dialog = new EditHomeworkDialog(row, context);
  // The dialog is a child of context and can be deleted with it during the wait, so it is reached
  // only through held afterwards. Its body is copied out before deleteLater.
  QPointer<EditHomeworkDialog> held(dialog);
  co_await openAndWait(dialog);
  std::optional<Json> body = held ? held->body() : std::nullopt;
  if (held) held->deleteLater();
  if (!ctx || !body) co_return;
  std::exception_ptr failure;
  try {
    co_await ErpApi(once(&api.client, api.client)).updateHomework(textAt(row, "id"), *body);
  } catch (...) {
    // The failure is kept so that the test of ctx comes before either message is shown.
    failure = std::current_exception();
  }
  if (!ctx) co_return;
  showSnack(ctx, failure ? QString(u"Couldn't update — "_s + cpErrorText(failure)) : u"Homework updated ✓"_s);
}

void openSubmissions(QWidget *context, const Json &row) { pushPageOrDrop(context, new HomeworkSubmissionsScreen(row)); }

// ---- the desk ------------------------------------------------------------------------------

MarkHomeworkScreen::MarkHomeworkScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"markHomeworkScreen"_s);
  refreshButton()->show();
  check_ = kvBarButton(KvIcon::sparkles, u"checkEverything"_s, u"Check everything with AI"_s, this);
  QPointer self(this);
  connect(check_, &QToolButton::clicked, this, [self] {
    if (self) self->checkEverything();
  });
  setHeader(new KvAppBar({.title = u"Homework"_s, .actions = {check_, refreshButton()}}, this));
  const CheckingPage page = checkingPage(this, column_, [this] { cancelCheck(); });
  wait_ = page.wait;
  QWidget *content = page.content;
  QVBoxLayout *stack = page.stack;
  auto *add = new PlatformAddButton([self] {
    if (self) self->openForm(std::nullopt);
  }, u"Add"_s, content);
  add->setObjectName(u"addHomework"_s);
  auto *addLine = new QHBoxLayout;
  addLine->setContentsMargins(16, 8, 16, 12);
  addLine->addStretch(1);
  addLine->addWidget(add);
  stack->addLayout(addLine);
  setContent(content);
}

// The result leaves through the shared Loaded; the returned Json is only an empty placeholder.
// Without a session the shared Loaded keeps what it held before.
QCoro::Task<Json> MarkHomeworkScreen::fetch() {
  Session *session = teacher::sessionOf(this);
  if (!session) co_return Json::object();
  // This copy of the shared pointer keeps the target alive if the screen is destroyed during an
  // await. For the same reason no member is touched after the first await; keep it so when adding
  // steps.
  auto out = fetched_;
  const QString userId = session->user() ? session->user()->id : QString();
  ErpApi erp(freshRead() ? session->client.fresh() : session->client);
  // Both reads are started before either is awaited, so the staff record does not wait for the
  // homework list.
  auto homework = erp.homework();
  auto me = erp.myStaffRecord();
  std::exception_ptr failure;
  std::vector<Json> rows;
  try {
    rows = co_await std::move(homework);
  } catch (...) {
    failure = std::current_exception();
  }
  const std::optional<StaffRecord> staff = co_await std::move(me);
  // A failed homework read is rethrown only here, after the staff read has been awaited too, so
  // that read is not abandoned halfway. A failed staff read throws from its own await and fails
  // the load as well.
  if (failure) std::rethrow_exception(failure);
  Loaded l;
  l.staffId = staff ? std::optional<QString>(staff->id) : std::nullopt;
  // Class and section names are extras: if either read fails the homework is still listed, without
  // its section labels. Classes come first because sectionShortLabel needs the filled classNames.
  try {
    const std::vector<Json> classes = co_await erp.classes();
    const std::vector<Json> sections = co_await erp.sections();
    for (const Json &c : classes) {
      l.classNames.insert(textAt(c, "id"), textAt(c, "name"));
      l.classOrder << textAt(c, "id");
    }
    for (const Json &se : sections) {
      l.sectionLabels.insert(textAt(se, "id"), teacher::sectionShortLabel(se, l.classNames));
      l.sectionClasses.insert(textAt(se, "id"), textAt(se, "class_id"));
    }
  } catch (...) {
    // The failure can strike after the classes were stored, so all four are emptied together and
    // no half-filled set reaches the screen.
    l.classNames.clear();
    l.classOrder.clear();
    l.sectionLabels.clear();
    l.sectionClasses.clear();
  }
  // a member with no staff record sees every homework; it changes and marks only what it made
  l.userId = userId;
  for (const Json &r : rows)
    if (!l.staffId || marksHomework(r, l.staffId, l.userId)) l.rows.push_back(r);
  *out = std::move(l);
  co_return Json::object();
}

// Takes everything from the same Loaded, so rows, ids and labels belong to one load. Tile,
// segment, search and class filter are not reset, which lets a refresh keep the teacher's view.
void MarkHomeworkScreen::present(const Json &) {
  rows_ = fetched_->rows;
  staffId_ = fetched_->staffId;
  userId_ = fetched_->userId;
  sectionLabels_ = fetched_->sectionLabels;
  sectionClasses_ = fetched_->sectionClasses;
  classNames_ = fetched_->classNames;
  classOrder_ = fetched_->classOrder;
  loaded_ = true;
  redraw();
}

// A row must pass all four filters. The search looks at the title only, ignoring case and outer
// spaces. rows_ itself is neither reordered nor shortened, since the tile counts and class choices
// are taken from it.
std::vector<Json> MarkHomeworkScreen::shownRows() const {
  std::vector<Json> out;
  const QString q = search_.trimmed().toLower();
  for (const Json &r : rows_) {
    // Segment 0 is All, so buckets are shifted by one: a row in bucket 1 shows under segment 2,
    // Submitted, and is skipped under 1 and 3.
    if (segment_ != 0 && homeworkBucket(r) + 1 != segment_) continue;
    if (!homeworkTileMatches(tile_, r)) continue;
    if (!q.isEmpty() && !textAt(r, "title").toLower().contains(q)) continue;
    if (classFilter_ && sectionClasses_.value(textAt(r, "section_id")) != *classFilter_) continue;
    out.push_back(r);
  }
  // Compares the due dates as text, latest first, so rows without a date come last. The stable
  // sort keeps rows with equal dates in the order they were loaded.
  std::stable_sort(out.begin(), out.end(), [](const Json &a, const Json &b) { return textAt(a, "due_date") > textAt(b, "due_date"); });
  return out;
}

// Offers only classes that have homework on the desk, each once, in the order the server listed
// the classes. Sections with no known class add nothing.
QStringList MarkHomeworkScreen::classChoices() const {
  QStringList out;
  for (const Json &r : rows_) {
    const QString c = sectionClasses_.value(textAt(r, "section_id"));
    if (!c.isEmpty() && !out.contains(c)) out << c;
  }
  std::stable_sort(out.begin(), out.end(), [this](const QString &a, const QString &b) {
    const auto pos = [this](const QString &c) {
      const qsizetype i = classOrder_.indexOf(c);
      // An unknown class is placed after the known ones: with three classes in classOrder_ the
      // known positions are 0 to 2 and an unknown one gets 3.
      return i < 0 ? classOrder_.size() : i;
    };
    return pos(a) < pos(b);
  });
  return out;
}

// Tapping the tile that is already on turns it off, back to all. The full redraw is needed because
// the tiles show which one is active.
void MarkHomeworkScreen::selectTile(HomeworkTile tile) {
  tile_ = tile_ == tile ? HomeworkTile::all : tile;
  redraw();
}

void MarkHomeworkScreen::setSegment(int segment) {
  segment_ = segment;
  redrawList();
}

// Rebuilds only the list. A full redraw would replace the search field while the teacher is typing
// in it, losing focus and cursor.
void MarkHomeworkScreen::setSearch(const QString &text) {
  search_ = text;
  redrawList();
}

// An empty id is the "All classes" choice and clears the filter.
void MarkHomeworkScreen::setClassFilter(const QString &classId) {
  classFilter_ = classId.isEmpty() ? std::nullopt : std::optional<QString>(classId);
  redraw();
}

// Only the setter edits and removes a homework: one the teacher looks after, or one no staff
// record of its own can claim, is marked here, not changed.
bool MarkHomeworkScreen::mayEdit(const Json &row) const {
  return setsHomework(row, staffId_, userId_);
}

// Rebuilds the whole column from the members, so it can be called after any change. Before the
// first present it leaves the column empty.
void MarkHomeworkScreen::redraw() {
  teacher::clearColumn(column_);
  // list_ lived inside the column just cleared, so the old pointer must go; redrawList does
  // nothing while it is null.
  list_ = nullptr;
  if (!loaded_) return;
  QWidget *host = column_->parentWidget();
  QPointer self(this);
  const auto tap = [self](HomeworkTile t) {
    return [self, t] {
      if (self) self->selectTile(t);
    };
  };
  // The tiles count rows_, not the filtered rows, so their numbers stay put while filters change.
  // Submissions adds up hand-ins, not homework: rows with 3 and 2 hand-ins and one without the
  // field give 5.
  int active = 0, overdue = 0;
  qint64 subs = 0;
  for (const Json &r : rows_) {
    if (homeworkTileMatches(HomeworkTile::active, r)) ++active;
    if (homeworkTileMatches(HomeworkTile::overdue, r)) ++overdue;
    subs += wholeOf(r.value("submissions_count", Json(0)));
  }
  auto *tiles = new teacher::FilterTiles(
      {{u"homework"_s, u"Total"_s, tile_ == HomeworkTile::all, tap(HomeworkTile::all), QString::number(rows_.size())},
       {u"clock"_s, u"Active"_s, tile_ == HomeworkTile::active, tap(HomeworkTile::active), QString::number(active)},
       {u"triangle-alert"_s, u"Overdue"_s, tile_ == HomeworkTile::overdue, tap(HomeworkTile::overdue), QString::number(overdue)},
       {u"check-circle"_s, u"Submissions"_s, tile_ == HomeworkTile::subs, tap(HomeworkTile::subs), QString::number(subs)}},
      host);
  tiles->setObjectName(u"homeworkTiles"_s);
  column_->addWidget(tiles);
  auto *search = new PlatformSearch(u"Search assignments…"_s, [self](QString t) {
    if (self) self->setSearch(t);
  }, host);
  search->setObjectName(u"homeworkSearch"_s);
  {
    // Putting the kept text back must not be reported as a new search.
    const QSignalBlocker block(search);
    search->setText(search_);
  }
  column_->addWidget(search);
  const QStringList classes = classChoices();
  // With fewer than two classes there is nothing to choose between. The first option is an empty
  // id, shown as "All classes".
  if (classes.size() >= 2) {
    std::vector<QString> options{QString()};
    for (const QString &c : classes) options.push_back(c);
    auto *select = platformSelect<QString>(classFilter_.value_or(QString()), options,
                                           [this](const QString &c) {
                                             if (c.isEmpty()) return u"All classes"_s;
                                             const QString n = classNames_.value(c);
                                             return n.isEmpty() ? u"Class"_s : n;
                                           },
                                           [self](const QString &c) {
                                             if (self) self->setClassFilter(c);
                                           },
                                           host);
    select->setObjectName(u"classFilter"_s);
    select->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column_->addWidget(select);
  }
  auto *segments = new PlatformSegments({u"All"_s, u"Assigned"_s, u"Submitted"_s, u"Graded"_s}, segment_, [self](int i) {
    if (self) self->setSegment(i);
  }, host);
  segments->setObjectName(u"homeworkSegments"_s);
  column_->addWidget(segments);
  auto *listHost = new QWidget(host);
  list_ = new QVBoxLayout(listHost);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(8);
  column_->addWidget(listHost);
  column_->addStretch(1);
  redrawList();
}

// Needs list_, which redraw creates. An empty desk and filters that match nothing get different
// notes, so the rows_ test has to come before shownRows.
void MarkHomeworkScreen::redrawList() {
  if (!list_) return;
  teacher::clearColumn(list_);
  QWidget *host = list_->parentWidget();
  if (rows_.empty()) {
    list_->addWidget(teacher::deskNoteRow(u"homework"_s, u"No homework set yet"_s, u"Tap + to give your class some"_s, host));
    return;
  }
  const std::vector<Json> shown = shownRows();
  if (shown.empty()) {
    list_->addWidget(teacher::deskNoteRow(u"search"_s, u"Nothing matches"_s,
                                          u"No assignment matches the filters you have on. Clear one to see more."_s, host));
    return;
  }
  QPointer self(this);
  for (const Json &r : shown) {
    const auto [pill, tone] = homeworkPill(r);
    QString title = titleOf(r);
    if (publishStatusOf(r) == u"draft") title += u" · Draft"_s;
    const QString line = homeworkLine(r, sectionLabels_.value(textAt(r, "section_id")));
    auto *row = new PlatformRow({.title = title, .subtitle = line, .trailing = new KvChip(pill, tone, host),
                                 .onTap = [self, r] {
                                   if (self) self->actions(r);
                                 },
                                 .leading = new PlatformIconBox(u"homework"_s, 44)},
                                host);
    row->setObjectName(u"homeworkLine"_s);
    row->setAccessibleName(title);
    row->setToolTip(plainToolTip(title + u" — "_s + line));
    list_->addWidget(row);
  }
}

// The row is passed by value and copied into each action, since a reload may replace rows_ while
// the menu is open.
QCoro::Task<void> MarkHomeworkScreen::actions(Json row) {
  QPointer self(this);
  QList<PlatformAction> list;
  // another teacher's hand-ins are its own to mark: only what the service lets this member do
  if (marksHomework(row, staffId_, userId_)) {
    list.push_back({false, KvIcon::checkCircle, u"Mark hand-ins"_s, [self, row] {
                      if (self) self->openHandIns(row);
                    }});
    list.push_back({false, KvIcon::document, u"Class report"_s, [self, row] {
                      if (self) self->openReport(row);
                    }});
  }
  if (mayEdit(row)) {
    list.push_back({false, KvIcon::settings, u"Edit"_s, [self, row] {
                      if (self) self->openForm(row);
                    }});
    list.push_back({true, KvIcon::trash, u"Delete"_s, [self, row] {
                      if (self) self->deleteRow(row);
                    }});
  }
  co_await showPlatformActions(this, list, titleOf(row), homeworkLine(row, sectionLabels_.value(textAt(row, "section_id"))));
}

// Reloads once the page is destroyed, because marking there can change counts and pills here. The
// test of self skips the reload when the desk itself is going away.
void MarkHomeworkScreen::openHandIns(const Json &row) {
  auto *page = new HomeworkSubmissionsScreen(row);
  QPointer self(this);
  connect(page, &QObject::destroyed, this, [self] {
    if (self) self->reload();
  });
  pushPageOrDrop(this, page);
}

void MarkHomeworkScreen::openReport(const Json &row) {
  auto *page = new HomeworkReportScreen(row);
  QPointer self(this);
  connect(page, &QObject::destroyed, this, [self] {
    if (self) self->reload();
  });
  pushPageOrDrop(this, page);
}

// Without a row the form sets new homework; with one it edits that row. The desk reloads on saved,
// so leaving the form without saving costs no request.
void MarkHomeworkScreen::openForm(std::optional<Json> row) {
  auto *form = new HomeworkFormScreen(HomeworkFormArgs{.task = std::move(row)});
  QPointer self(this);
  connect(form, &HomeworkFormScreen::saved, this, [self] {
    if (self) self->reload();
  });
  pushPageOrDrop(this, form);
}

// Asks first, and sends nothing unless the teacher confirms. The row is a copy, because its id is
// needed after the dialog. On failure the list is left as it was; only a successful delete reloads
// it.
QCoro::Task<void> MarkHomeworkScreen::deleteRow(Json row) {
  QPointer self(this);
  ConfirmArgs ask;
  ask.title = u"Delete this assignment?"_s;
  ask.text = u"\""_s + titleOf(row) + u"\" disappears from the students' portal, along with every hand-in and mark on it."_s;
  ask.confirm = u"Delete"_s;
  ask.danger = true;
  auto asking = confirmDialog(this, ask);
  const bool yes = co_await std::move(asking);
  if (!self || !yes) co_return;
  KavrelApi *api = apiOf(this);
  if (!api) co_return;
  bool ok = true;
  try {
    co_await ErpApi(once(this, api->client)).deleteHomework(textAt(row, "id"));
  } catch (...) {
    ok = false;
  }
  if (!self) co_return;
  if (!ok) {
    showSnack(this, u"Couldn't delete it — try again."_s);
    co_return;
  }
  showSnack(this, u"Assignment deleted."_s);
  co_await reload();
}

// Raising the ticket is what stops the loop: started with ticket 1, it finds 2 after its current
// request and returns without a message. That request is not called back. The bar button and wait
// display are reset here because the stopped loop no longer does it.
void MarkHomeworkScreen::cancelCheck() {
  ++checkTicket_;
  checking_ = false;
  wait_->stop();
  check_->setEnabled(true);
  check_->setToolTip(u"Check everything with AI"_s);
  showSnack(this, u"Stopped. Hand-ins already queued are still marked."_s);
}

// Asks the server to check one homework after another. Hand-ins alone make a row a candidate, but
// only one with max_marks is sent. If five rows have hand-ins and three have a total, three are
// checked and the summary is told that two were left out.
QCoro::Task<void> MarkHomeworkScreen::checkEverything() {
  if (checking_) co_return;
  std::vector<Json> candidates, checkable;
  // only the hand-ins this member marks: a member with no staff record is shown everyone's
  for (const Json &r : rows_)
    if (marksHomework(r, staffId_, userId_) && wholeOf(r.value("submissions_count", Json(0))) > 0) {
      candidates.push_back(r);
      if (r.contains("max_marks") && !r["max_marks"].is_null()) checkable.push_back(r);
    }
  if (checkable.empty()) {
    showSnack(this, candidates.empty() ? u"Nothing to check yet — no assignment has a hand-in."_s
                                       : u"Set a total on these assignments first — the marker grades against your own number."_s);
    co_return;
  }
  KavrelApi *api = apiOf(this);
  if (!api) co_return;
  QPointer self(this);
  // A run started soon after a cancel gets its own number, so an older loop still waiting for its
  // reply can't take part in it.
  const quint64 ticket = ++checkTicket_;
  checking_ = true;
  checkDone_ = 0;
  checkTotal_ = int(checkable.size());
  const auto progress = [this] {
    const QString text = u"Checking "_s + QString::number(checkDone_) + u" of "_s + QString::number(checkTotal_) + u"…"_s;
    check_->setToolTip(plainToolTip(text));
    wait_->setText(text);
  };
  check_->setEnabled(false);
  wait_->start(QString());
  progress();
  qint64 queued = 0;
  int failed = 0;
  // checkable holds copies, so a refresh that replaces rows_ during the run does not disturb the
  // loop. One failed request is counted and the next homework is still tried.
  for (const Json &r : checkable) {
    bool ok = true;
    Json reply;
    try {
      reply = co_await ErpApi(once(this, api->client)).aiCheckHomework(textAt(r, "id"));
    } catch (...) {
      ok = false;
    }
    if (!self || ticket != checkTicket_) co_return; // closed, or cancelled: the cancel said so
    if (ok) queued += wholeOf(reply.value("queued", Json(0)));
    else ++failed;
    ++checkDone_;
    progress();
  }
  // Reached only by a run that was not cancelled. The state is put back before the reload, so the
  // button works again while the list loads.
  checking_ = false;
  checkDone_ = checkTotal_ = 0;
  wait_->stop();
  check_->setEnabled(true);
  check_->setToolTip(u"Check everything with AI"_s);
  showSnack(this, checkEverythingSummary(queued, failed, int(candidates.size() - checkable.size())));
  co_await reload();
}

} // namespace kavrel::homework
