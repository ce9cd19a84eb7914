/*
 * Marks employees' attendance for one day, for everyone or for a single picked person. fetch()
 * reads the staff list and the day's saved marks together, present() fills the model from them,
 * and sync() redraws counts, rows, message and buttons from the current state after every change.
 * The list is narrowed in two steps: inScope() applies the picker and decides who is counted, set
 * to Present in bulk and saved, while visible() adds the search text and decides merely which rows
 * are shown. Each accepted load replaces the marks in the model, including taps not yet saved.
 */
#include "features/attendance/mark_staff_attendance_screen.h"

#include "core/values/month_names.h"

#include "core/api/erp_api.h"
#include "core/net/outbox.h"
#include "core/session/session.h"
#include "features/attendance/attendance_marks.h"
#include "features/attendance/attendance_parts.h"
#include "features/common/reads_together.h"
#include "features/common/date_pick.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/common/tap_frame.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::attendance {

// buildPicker() needs pickerSlot_, and the closing sync() touches the labels, list, message and
// save button, so it has to stay last.
MarkStaffAttendanceScreen::MarkStaffAttendanceScreen(QWidget *parent) : LoadingScreen(parent), date_(today()) {
  setObjectName(u"markStaffAttendanceScreen"_s);
  setRetry(u"Try again"_s);
  model_ = new StaffRegisterModel(this);
  refreshButton()->show();
  allPresent_ = new QPushButton(u"All present"_s, this);
  allPresent_->setObjectName(u"allPresent"_s);
  allPresent_->setProperty("kind", u"text"_s);
  connect(allPresent_, &QPushButton::clicked, this, [this] { setAll(); });

  const auto [header, headerColumn] = barHeader(this, {.title = u"Staff Attendance"_s, .actions = {allPresent_, refreshButton()}});
  headerColumn->setSpacing(0);
  auto *filters = new QWidget(header);
  auto *column = new QVBoxLayout(filters);
  column->setContentsMargins(16, 12, 16, 4);
  column->setSpacing(10);

  // a tap anywhere on the date bar opens the picker
  auto *bar = new TapFrame([this] { pickDay(); }, filters);
  bar->setTileLook({}, 14);
  bar->setObjectName(u"dateBar"_s);
  bar->setAccessibleName(u"Date"_s);
  auto *barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(14, 12, 14, 12);
  barRow->setSpacing(10);
  auto *calendar = new QLabel(bar);
  calendar->setPixmap(kvKeyPixmap(u"attendance"_s, kvColor(Kv::brand), 20, devicePixelRatioF()));
  barRow->addWidget(calendar);
  dateLabel_ = plainLabel(dateText(), 15, 700, Kv::ink, bar);
  dateLabel_->setObjectName(u"dateText"_s);
  dateLabel_->setWordWrap(false);
  barRow->addWidget(dateLabel_, 1);
  counts_ = plainLabel({}, 13, 600, Kv::secondary, bar);
  counts_->setObjectName(u"scopeCounts"_s);
  counts_->setWordWrap(false);
  barRow->addWidget(counts_);
  column->addWidget(bar);

  markedLine_ = plainLabel({}, 12.5, 400, Kv::muted, filters);
  markedLine_->setObjectName(u"markedLine"_s);
  column->addWidget(markedLine_);
  pickerSlot_ = new QVBoxLayout;
  column->addLayout(pickerSlot_);
  // The 0 is a placeholder until present() knows the number of employees and rewrites the text.
  searchField_ = new PlatformSearch(u"Search 0 employees…"_s, [this](QString t) { setSearch(t); }, filters);
  column->addWidget(searchField_);
  headerColumn->addWidget(filters);
  setHeader(header);
  buildPicker();

  auto *content = new QWidget;
  auto *body = new QVBoxLayout(content);
  body->setContentsMargins(16, 6, 16, 12);
  body->setSpacing(8);
  list_ = rowList(u"staffRegister"_s, u"Employees"_s, content);
  list_->setModel(model_);
  list_->setItemDelegate(new StaffRowDelegate(list_));
  // Lets eventFilter() see the P, A and L keys before the list handles them.
  list_->installEventFilter(this);
  body->addWidget(list_, 1);
  message_ = new MessageBlock(content);
  body->addWidget(message_, 1);
  save_ = filledButton({}, u"saveStaff"_s, content);
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  body->addWidget(save_);
  setContent(content);

  connect(model_, &StaffRegisterModel::marksChanged, this, [this] { sync(); });
  connect(this, &LoadingScreen::failed, this, [this] { sync(); });
  sync();
}

std::vector<StaffRecord> MarkStaffAttendanceScreen::inScope() const {
  // Without a selection the scope is the whole staff. A selected id that isn't in the list gives
  // an empty scope, which closes saving; present() clears such a selection after a load.
  if (!selected_) return staff_;
  for (const StaffRecord &s : staff_)
    if (s.id == *selected_) return {s};
  return {};
}

std::vector<StaffRecord> MarkStaffAttendanceScreen::visible() const {
  // Blanks at the ends and letter case don't matter, so " TEA " finds the designation "Teacher".
  // The search hides rows and nothing more: with 40 employees in scope and 3 found, save() still
  // sends 40.
  const QString query = search_.trimmed().toLower();
  std::vector<StaffRecord> out;
  for (const StaffRecord &s : inScope())
    if (query.isEmpty() || s.name().toLower().contains(query) || s.employeeNo.toLower().contains(query) ||
        s.designation.toLower().contains(query))
      out.push_back(s);
  return out;
}

void MarkStaffAttendanceScreen::buildPicker() {
  if (picker_) picker_->deleteLater();
  // The empty id stands for everyone. It goes in when nothing is selected, and select() turns it
  // back into no selection.
  std::vector<Choice> choices{{QString(), u"All employees"_s}};
  for (const StaffRecord &s : staff_)
    choices.push_back({s.id, staffChoiceLabel(s)});
  auto *picker = new KvPicker({.label = u"Employee"_s,
                               .value = selected_.value_or(QString()),
                               .choices = choices,
                               .onChanged = [this](QString id) { select(id); },
                               .hint = u"Select…"_s},
                              this);
  picker->setObjectName(u"employeePicker"_s);
  picker_ = picker;
  pickerSlot_->addWidget(picker_);
}

void MarkStaffAttendanceScreen::select(const QString &id) {
  if (id.isEmpty()) selected_.reset();
  else selected_ = id;
  sync();
}

void MarkStaffAttendanceScreen::setSearch(const QString &text) {
  search_ = text;
  sync();
}

void MarkStaffAttendanceScreen::setAll() {
  // Works on the scope, so people hidden by the search are set to Present too. The marks are
  // written straight into the model's map, so sync() has to follow to bring the counts up to date.
  for (const StaffRecord &s : inScope()) model_->marks[s.id] = Mark::present;
  sync();
}

void MarkStaffAttendanceScreen::setDate(const QDate &day) {
  // The staff list and old marks stay in place until present() replaces them; save() turns back
  // while the load is busy, so they aren't sent under the new date.
  date_ = day;
  dateLabel_->setText(dateText());
  reload();
  sync();
}

QCoro::Task<void> MarkStaffAttendanceScreen::pickDay() {
  QPointer self(this);
  DatePickArgs range{.initial = date_, .first = QDate(2015, 1, 1), .last = today()};
  const auto picked = co_await pickDate(this, std::move(range));
  // Picking the day already shown changes nothing, which keeps marks that haven't been saved. The
  // guarded pointer covers a screen closed while the dialog was open.
  if (!self || !picked || *picked == date_) co_return;
  setDate(*picked);
}

QString MarkStaffAttendanceScreen::failureText(const QString &message) const {
  return u"Could not load the employee list\n"_s + message;
}

QCoro::Task<Json> MarkStaffAttendanceScreen::fetch() {
  QPointer self(this);
  Session *session = &signedIn(this);
  // The date is stamped on the result before the reads, so present() can discard an answer for a
  // day the user has since left.
  Loaded loaded{dateText(), {}, {}};
  ErpApi fresh(session->client.fresh());
  ErpApi erp(freshRead() ? session->client.fresh() : session->client); // a refresh reads past the GET cache
  // Both reads are created before either is awaited, so the second doesn't have to wait for the
  // first.
  auto staffRead = erp.allStaff();
  auto dayRead = fresh.attendanceOn(loaded.date, u"staff"_s);
  // A failure is collected here and rethrown after both reads have ended, so neither is abandoned
  // halfway.
  std::exception_ptr failure;
  std::vector<StaffRecord> staff = co_await settle(std::move(staffRead), failure);
  loaded.rows = co_await settle(std::move(dayRead), failure);
  if (failure) std::rethrow_exception(failure); // the staff read's failure comes first
  // Letter case is ignored, and any status other than "inactive" stays on the list, an empty one
  // included.
  for (StaffRecord &s : staff)
    if (s.status.toLower() != u"inactive") loaded.staff.push_back(std::move(s));
  // A stable sort keeps employees with equal names in the order they were read, so their rows
  // don't swap between loads.
  std::stable_sort(loaded.staff.begin(), loaded.staff.end(),
                   [](const StaffRecord &a, const StaffRecord &b) { return a.name() < b.name(); });
  if (!self) co_return Json();
  co_return fetched_.put(std::move(loaded));
}

void MarkStaffAttendanceScreen::present(const Json &data) {
  auto taken = fetched_.take(data);
  if (!taken || taken->date != dateText()) return; // a day no longer shown
  Loaded &loaded = *taken;
  staff_ = std::move(loaded.staff);
  // If the picked employee is no longer on the list, the screen goes back to everyone; otherwise
  // the scope would be empty with nothing to save.
  if (selected_ && std::none_of(staff_.begin(), staff_.end(), [&](const StaffRecord &s) { return s.id == *selected_; }))
    selected_.reset();
  // A set, so two rows for one person count once, and rows for people not on the list don't count
  // at all: staff a, b, c with rows for a, a and z gives 1 of 3 already marked.
  QSet<QString> marked;
  for (const Json &row : loaded.rows)
    if (row.is_object() && row.contains("person_id") && !row["person_id"].is_null()) marked.insert(textOf(row["person_id"]));
  QStringList ids;
  alreadyMarked_ = 0;
  for (const StaffRecord &s : staff_) {
    ids << s.id;
    alreadyMarked_ += marked.contains(s.id);
  }
  // Emptied first, so no mark of the former day survives for someone the new prefill doesn't
  // mention.
  model_->marks.clear();
  const QHash<QString, QString> prefill = prefillStaffMarks(ids, loaded.rows);
  for (auto p = prefill.cbegin(); p != prefill.cend(); ++p) model_->marks.insert(p.key(), studentMarkOf(p.value()));
  loaded_ = true;
  // Comes after the staff list and the selection are settled, since the picker takes its choices
  // from one and its value from the other.
  buildPicker();
  searchField_->setPlaceholderText(u"Search "_s + QString::number(staff_.size()) + u" employees…"_s);
  searchField_->setAccessibleName(searchField_->placeholderText());
  sync();
}

void MarkStaffAttendanceScreen::sync() {
  const std::vector<StaffRecord> scope = inScope();
  qsizetype present = 0, late = 0, absent = 0;
  // Counted over the scope, not the rows found by the search, so the figures match what save()
  // would send.
  for (const StaffRecord &s : scope) {
    const Mark m = model_->markOf(s.id);
    present += m == Mark::present;
    late += m == Mark::late;
    absent += m == Mark::absent;
  }
  counts_->setText(scope.empty() ? QString()
                                 : u"P "_s + QString::number(present) + u" · L "_s + QString::number(late) + u" · A "_s +
                                       QString::number(absent));
  allPresent_->setEnabled(!scope.empty());
  // Hidden during a load and after a failure, because alreadyMarked_ then still belongs to the
  // last load that succeeded.
  const bool lineShown = !busy() && !error() && !staff_.empty();
  markedLine_->setVisible(lineShown);
  markedLine_->setText(alreadyMarked_ > 0 ? QString::number(alreadyMarked_) + u" of "_s + QString::number(staff_.size()) +
                                                u" already marked — showing the saved marks."_s
                                          : u"Not marked yet for this date — everyone starts Present."_s);
  const std::vector<StaffRecord> shown = visible();
  model_->setShown(shown);
  if (shown.empty()) message_->setMessage(busy() || !loaded_ ? u"Loading…"_s : u"No employees to mark."_s);
  list_->setVisible(!shown.empty());
  message_->setVisible(shown.empty());
  save_->setVisible(!staff_.empty());
  save_->setText(saving_ ? u"Saving…"_s : (selected_ ? u"Update this employee"_s : u"Update attendance"_s));
  // Depends on the scope, so a search that finds nobody hides the rows but leaves saving open for
  // those in scope.
  save_->setEnabled(!saving_ && !error() && loaded_ && !scope.empty());
}

bool MarkStaffAttendanceScreen::eventFilter(QObject *watched, QEvent *event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(event);
    const int row = list_->currentIndex().row();
    std::optional<Mark> m;
    if (key->key() == Qt::Key_P) m = Mark::present;
    else if (key->key() == Qt::Key_A) m = Mark::absent;
    else if (key->key() == Qt::Key_L) m = Mark::late;
    // The row is -1 when the list has no current row, and the key then passes on. A key that sets
    // a mark is consumed, or the list's own type-ahead would jump to a name beginning with that
    // letter.
    if (m && row >= 0) {
      model_->setMark(row, *m);
      return true;
    }
  }
  return LoadingScreen::eventFilter(watched, event);
}

QCoro::Task<void> MarkStaffAttendanceScreen::save() {
  // A copy, so the people sent are fixed at the moment of the click.
  const std::vector<StaffRecord> scope = inScope();
  if (scope.empty() || busy() || error() || saving_ || !loaded_) co_return;
  // The date dialog ends at today, but setDate() accepts any day, so the limit is enforced here as
  // well.
  if (date_ > today()) {
    showSnack(this, u"Attendance can't be marked for a future date."_s);
    co_return;
  }
  QPointer self(this);
  Outbox *outbox = outboxToSave(this);
  if (!outbox) co_return;
  // Set after the outbox is known to exist, so the early return above can't leave the button stuck
  // on "Saving…".
  saving_ = true;
  sync();
  const QString day = dateText();
  Json records = Json::array();
  for (const StaffRecord &s : scope) records.push_back(staffRecordJson(s.id, day, model_->markOf(s.id)));
  // Counted now, because the records are moved into sendRegister() and can't be counted for the
  // message afterwards.
  const qsizetype n = qsizetype(records.size());
  std::optional<RegisterSent> sent;
  QString problem;
  try {
    sent = co_await sendRegister(*outbox, std::move(records), u"Employee attendance · "_s + day);
  } catch (...) {
    problem = failureMessage(std::current_exception());
  }
  if (!self) co_return;
  saving_ = false;
  if (!sent) {
    showSnack(this, u"Could not save: "_s + problem);
  } else if (sent->reached) {
    // Reading the day again updates the "already marked" line from the server. A queued save skips
    // this, since the server doesn't have the marks yet and its older ones would replace those on
    // screen.
    reload();
    showSnack(this, u"Attendance updated for "_s + QString::number(n) + u" employee"_s + (n == 1 ? u""_s : u"s"_s) +
                        u" on "_s + day + u"."_s);
  } else {
    showSnack(this, u"No signal — queued "_s + QString::number(n) + u" employees. It will send itself."_s);
  }
  sync();
}

} // namespace kavrel::attendance
