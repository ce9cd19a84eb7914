/*
 * Keeps one day's attendance register for a section, or for every section of a class. The choice
 * and date fields decide what is read: fetch() gathers the roll with the marks already saved, and
 * present() puts them into the row model if they still match both fields. Taps then change marks
 * in that model, and its marksChanged signal leads to syncBody(), which redraws the counts, the
 * list or a message, and the save button. choose() and setDate() drop the loaded roll before they
 * ask for another, so saving stays shut until the new one is in. save() turns the whole roll into
 * records and sends them through the outbox.
 */
#include "features/attendance/mark_attendance_screen.h"

#include "core/api/erp_api.h"
#include "core/net/outbox.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "core/values/platform_format.h"
#include "features/attendance/attendance_parts.h"
#include "features/common/reads_together.h"
#include "features/common/date_pick.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/shell/open_by_href.h"

#include <QLabel>
#include <algorithm>
#include <iterator>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::attendance {

namespace {
const QStringList orderKeys{u"Name"_s, u"Roll No"_s, u"Admission No"_s};
const QString queuedText = u"No signal — saved on this phone and queued. It will send itself."_s;

// Stands in for the picker when there is nothing to choose. Plain text keeps a class name with
// markup characters from being drawn as rich text, and the object name has to match the selector
// in the style sheet below or the border is lost.
QLabel *fixedField(const QString &text, QWidget *parent) {
  auto *l = new QLabel(text, parent);
  l->setObjectName(u"sectionFixed"_s);
  l->setTextFormat(Qt::PlainText);
  l->setFont(kvFont(15, 500));
  l->setMinimumHeight(48);
  l->setContentsMargins(16, 0, 16, 0);
  l->setToolTip(plainToolTip(text));
  l->setAccessibleName(text);
  l->setStyleSheet(u"QLabel#sectionFixed { background: white; border: 1px solid %1; border-radius: 14px; }"_s.arg(
      kvCss(Kv::rim)));
  return l;
}
} // namespace

bool batchHoldsClass(const std::vector<Json> &week, const std::vector<Json> &dayMarks, const QString &batch,
                     const QDate &day) {
  // Qt numbers Monday 1 to Sunday 7 while the timetable rows are compared from 0, so a Wednesday
  // becomes 3 - 1 = "2".
  const QString weekday = QString::number(day.dayOfWeek() - 1);
  // A break on that weekday is not a lesson; a slot without the is_break key counts as one.
  for (const Json &slot : week)
    if (fieldText(slot, "section_id") == batch && fieldText(slot, "day_of_week") == weekday && !slot.value("is_break", false))
      return true;
  // A mark already saved on the batch is enough by itself, so a class held outside the timetable
  // keeps its register open.
  return std::any_of(dayMarks.begin(), dayMarks.end(), [&](const Json &m) { return fieldText(m, "section_id") == batch; });
}

// The order of building matters: buildSectionField() needs sectionSlot_, and the closing
// syncBody() touches the segments, hint, list, message and save button, so it can run only when
// all of them exist.
MarkAttendanceScreen::MarkAttendanceScreen(QWidget *parent) : LoadingScreen(parent), date_(today()) {
  setObjectName(u"markAttendanceScreen"_s);
  model_ = new StudentRegisterModel(this);
  refreshButton()->show();

  const auto [header, headerColumn] = barHeader(this, {.title = u"Mark attendance"_s, .actions = {refreshButton()}});
  headerColumn->setSpacing(0);
  auto *filters = new QWidget(header);
  auto *filterColumn = new QVBoxLayout(filters);
  filterColumn->setContentsMargins(16, 12, 16, 4);
  filterColumn->setSpacing(10);
  auto *row = new QBoxLayout(QBoxLayout::LeftToRight);
  filterRow_ = row;
  row->setSpacing(10);
  sectionSlot_ = new QHBoxLayout;
  row->addLayout(sectionSlot_, 3);
  dateField_ = new PlatformTapField(longDate(date_), [this] { pickDay(); }, KvIcon::dropDown, filters);
  dateField_->setObjectName(u"dateField"_s);
  dateField_->setAccessibleName(u"Date"_s);
  dateField_->setMinimumWidth(130);
  dateField_->setMinimumHeight(48); // stacked under the class on a narrow window, never squeezed
  row->addWidget(dateField_, 2);
  filterColumn->addLayout(row);
  auto *order = new KvChoice({.label = u"List View By"_s,
                              .value = orderKey_,
                              .options = orderKeys,
                              .onChanged = [this](QString key) { setOrder(key); }},
                             filters);
  order->setObjectName(u"orderBy"_s);
  filterColumn->addWidget(order);
  headerColumn->addWidget(filters);
  setHeader(header);
  buildSectionField();

  auto *content = new QWidget;
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(16, 6, 16, 12);
  column->setSpacing(8);
  stripSlot_ = new QVBoxLayout;
  column->addLayout(stripSlot_);
  segments_ = new PlatformSegments({u"All"_s, u"Present"_s, u"Absent"_s, u"Late"_s}, 0,
                                   [this](int i) { setFilter(i); }, content);
  segments_->setObjectName(u"statusFilter"_s);
  segments_->setAccessibleName(u"Show"_s);
  column->addWidget(segments_);
  hintRow_ = new QWidget(content);
  auto *hint = new QHBoxLayout(hintRow_);
  hint->setContentsMargins(2, 0, 0, 0);
  hint->addWidget(plainLabel(u"Tap a name to change the mark"_s, 12.5, 400, Kv::muted, hintRow_), 1);
  auto *allPresent = new QPushButton(u"All present"_s, hintRow_);
  allPresent->setObjectName(u"allPresent"_s);
  allPresent->setProperty("kind", u"text"_s);
  connect(allPresent, &QPushButton::clicked, this, [this] { model_->setAll(Mark::present); });
  hint->addWidget(allPresent);
  column->addWidget(hintRow_);

  list_ = rowList(u"register"_s, u"Register"_s, content);
  list_->setModel(model_);
  list_->setItemDelegate(new StudentRowDelegate(list_));
  // A row number counts the rows left by the filter, not the whole roll, so the student is looked
  // up through shown() and the mark is changed by id. A row with no student behind it is ignored.
  const auto cycleAt = [this](const QModelIndex &i) {
    if (const StudentRecord *s = model_->shown(i.row())) model_->cycle(s->id);
  };
  connect(list_, &QListView::clicked, this, cycleAt);
  connect(list_, &QListView::activated, this, cycleAt); // Enter or Space on the focused row
  column->addWidget(list_, 1);
  message_ = new MessageBlock(content);
  column->addWidget(message_, 1);
  save_ = filledButton({}, u"saveRegister"_s, content);
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  column->addWidget(save_);
  setContent(content);

  connect(model_, &StudentRegisterModel::marksChanged, this, [this] { syncBody(); });
  // A failed load sets no marks, so marksChanged can't be relied on here; the save button has to
  // be closed through error() instead.
  connect(this, &LoadingScreen::failed, this, [this] { syncSave(); });
  syncBody();
}

// ---- choices --------------------------------------------------------------------------

QStringList MarkAttendanceScreen::pickable() const {
  // Sections come first, in list order. In office mode each class follows once, where it was first
  // met: sections s1 and s2 of class c1 give s1, s2, "class:c1". A class whose name was not read
  // is left out, as it would have no label of its own.
  QStringList out;
  for (const Json &s : sectionList_) out << fieldText(s, "id");
  if (teacherMode_) return out;
  QStringList classes;
  for (const Json &s : sectionList_) {
    const QString cls = fieldText(s, "class_id");
    if (!classes.contains(cls) && classNames_.contains(cls)) classes << cls;
  }
  for (const QString &cls : classes) out << u"class:"_s + cls;
  return out;
}

QString MarkAttendanceScreen::choiceLabel(const QString &value) const {
  // The prefix "class:" is six characters long, so mid(6) leaves the bare class id: "class:c7"
  // gives "c7". The same cut is made in sectionIds() and sectionLabel(), so the prefix must change
  // in all of them together.
  if (value.startsWith(u"class:"))
    return u"Class "_s + classNames_.value(value.mid(6), u"Class"_s) + u" · All sections"_s;
  return u"Class "_s + teacher_.of(value);
}

QStringList MarkAttendanceScreen::sectionIds() const {
  // Gives no ids without a choice, one for a section, and all matching ids for a class. fetch()
  // and save() test for a size of exactly one, which a class with a single section also meets.
  if (!choice_) return {};
  if (!choice_->startsWith(u"class:")) return {*choice_};
  QStringList out;
  const QString cls = choice_->mid(6);
  for (const Json &s : sectionList_)
    if (fieldText(s, "class_id") == cls) out << fieldText(s, "id");
  return out;
}

QString MarkAttendanceScreen::sectionLabel() const {
  if (!choice_) return {};
  if (choice_->startsWith(u"class:")) return classNames_.value(choice_->mid(6), u"Class"_s) + u" · all sections"_s;
  return teacher_.of(*choice_);
}

// fetch() stamps this text on its result, present() compares against it and save() writes it into
// the records, so all three must keep to the same form.
QString MarkAttendanceScreen::dateText() const { return ymd(date_); }

// Runs once from the constructor and again when fetch() has the sections, replacing the field each
// time. A teacher with a single section gets fixed text, because fetch() has already chosen that
// section.
void MarkAttendanceScreen::buildSectionField() {
  if (sectionField_) sectionField_->deleteLater();
  if (sectionList_.empty()) {
    sectionField_ = fixedField(teacherMode_ ? u"No class of your own"_s : u"No classes"_s, this);
  } else if (teacherMode_ && sectionList_.size() == 1) {
    sectionField_ = fixedField(u"Class "_s + teacher_.of(fieldText(sectionList_[0], "id")), this);
  } else {
    std::vector<Choice> choices;
    for (const QString &v : pickable()) choices.push_back({v, choiceLabel(v)});
    auto *picker = new KvPicker({.label = u"Class"_s,
                                 .value = choice_,
                                 .choices = choices,
                                 .onChanged = [this](QString v) { choose(v); },
                                 .hint = u"Pick a class"_s},
                                this);
    picker->setObjectName(u"sectionPicker"_s);
    sectionField_ = picker;
  }
  sectionSlot_->addWidget(sectionField_);
}

void MarkAttendanceScreen::choose(const QString &value) {
  // Picking the entry already shown returns early, so marks tapped but not yet saved are kept.
  if (choice_ && *choice_ == value) return;
  choice_ = value;
  // Both flags describe the roll being dropped. They are reset before reload(), so nothing of the
  // former choice can be saved while the next roll is on its way.
  loadedRoll_ = false;
  noClass_ = false;
  model_->clear();
  reload();
  syncSave();
}

// narrow windows stack the section over the date, so neither is cut
void MarkAttendanceScreen::resizeEvent(QResizeEvent *e) {
  LoadingScreen::resizeEvent(e);
  // A width of 559 stacks the two fields and 560 puts them side by side. The early return below
  // limits the costly relayout to the moment the direction really changes.
  const auto direction = width() < 560 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
  if (filterRow_->direction() == direction) return;
  filterRow_->setDirection(direction);
  // the header grows or shrinks with it before the page is laid out again
  for (QWidget *w = dateField_->parentWidget(); w && w != this; w = w->parentWidget()) {
    // Layouts cache their size hints, so each one from the date field up to the screen is
    // invalidated; otherwise activate() could work with the header's old height.
    if (w->layout()) w->layout()->invalidate();
    w->updateGeometry();
  }
  if (layout()) layout()->activate();
}

// The field shows the new day at once, and the old roll is cleared before the reload, so marks of
// one day don't stand under the date of another.
void MarkAttendanceScreen::setDate(const QDate &day) {
  date_ = day;
  dateField_->setText(longDate(date_));
  dateField_->setToolTip(plainToolTip(longDate(date_)));
  loadedRoll_ = false;
  noClass_ = false;
  model_->clear();
  reload();
  syncSave();
}

QCoro::Task<void> MarkAttendanceScreen::pickDay() {
  // The screen may be destroyed while the date dialog is open, so the guarded pointer is checked
  // before any member is touched. A dismissed dialog gives no date and changes nothing.
  QPointer self(this);
  DatePickArgs range{.initial = date_, .first = today().addDays(-365), .last = today()};
  const auto picked = co_await pickDate(this, std::move(range));
  if (!self || !picked) co_return;
  setDate(*picked);
}

void MarkAttendanceScreen::setOrder(const QString &orderKey) {
  // The key is kept as well as applied, because present() sorts the next roll by it. The rows are
  // reordered in place, with no new read and no loss of marks.
  orderKey_ = orderKey;
  model_->reorder(orderKey_);
}

void MarkAttendanceScreen::setFilter(int filter) {
  // The number is the segment's position: 0 all, 1 present, 2 absent, 3 late. The model and the
  // word list in syncBody() rely on the same order.
  segments_->setSelected(filter);
  model_->setFilter(filter);
  syncBody();
}

// ---- loading --------------------------------------------------------------------------

QString MarkAttendanceScreen::failureText(const QString &) const {
  // The server's message is passed over; sectionsLoaded_ tells which of fetch()'s two stages
  // failed.
  return sectionsLoaded_ ? u"Could not load the register."_s : u"Could not load your classes."_s;
}

QCoro::Task<Json> MarkAttendanceScreen::fetch() {
  QPointer self(this);
  Session *session = &signedIn(this);
  ErpApi erp(freshRead() ? session->client.fresh() : session->client); // a refresh reads past the GET cache
  // This stage runs until it has succeeded once. Later loads, a refresh included, go straight to
  // the roll and keep the sections, names and mode found here.
  if (!sectionsLoaded_) {
    const QString role = roleOf(this);
    // Any role that is not office, student or parent is treated as a teacher. Class names are read
    // for the others alone, since a teacher's picker has no whole-class entries.
    const bool teacher = !isOffice(role) && role != u"student" && role != u"parent";
    TeacherSections sections = co_await loadTeacherSections(erp);
    QHash<QString, QString> names;
    if (!teacher)
      for (const Json &c : co_await erp.classes()) names.insert(fieldText(c, "id"), fieldText(c, "name"));
    if (!self) co_return Json();
    // The answers wait in locals until the screen is known to be alive, and the members are then
    // set together, with no wait between them.
    teacherMode_ = teacher;
    teacher_ = std::move(sections);
    classNames_ = std::move(names);
    sectionList_ = teacherMode_ ? teacher_.dailyRegister() : teacher_.sections;
    sectionsLoaded_ = true;
    // Choosing the first section here lets this same load go on to its roll, so the screen opens
    // with a register and needs no first pick.
    if (!choice_ && !sectionList_.empty()) choice_ = fieldText(sectionList_[0], "id");
    buildSectionField();
  }
  // Having nothing to load is a valid result, not a failure; present() recognises the marker and
  // clears the register.
  if (!choice_) co_return fetched_.nothing();

  // The choice and date are noted before the reads start, so present() can tell whether the user
  // has moved on in the meantime.
  Loaded loaded{*choice_, dateText(), {}, {}};
  std::vector<QCoro::Task<std::vector<StudentRecord>>> reads;
  // A whole class needs one read per section. The answers are joined into a single roll, without
  // the students who have left.
  for (const QString &id : sectionIds()) reads.push_back(erp.allStudents(id));
  for (auto &part : co_await allOf(std::move(reads)))
    std::copy_if(part.begin(), part.end(), std::back_inserter(loaded.students), [](const StudentRecord &s) { return !hasLeft(s); });
  // Marks and timetable go past the cache on every load, not just on a refresh, so a register
  // saved a moment ago isn't shown with its older marks.
  ErpApi fresh(session->client.fresh());
  const std::vector<Json> dayMarks = co_await fresh.attendanceOn(loaded.date);
  // The timetable check below applies to a single batch. For a class of several sections it is
  // skipped and noClass stays false.
  loaded.saved = statusByPerson(dayMarks);
  // a college keeps a batch's register on its classes, so a day without one has nothing to mark
  if (session->isCollege() && sectionIds().size() == 1) {
    const QString batch = sectionIds().front();
    loaded.noClass = !batchHoldsClass(co_await fresh.timetable(std::nullopt, batch), dayMarks, batch, date_);
  }
  if (!self) co_return Json();
  co_return fetched_.put(std::move(loaded));
}

void MarkAttendanceScreen::present(const Json &data) {
  if (Handoff<Loaded>::isNothing(data)) {
    model_->clear();
    loadedRoll_ = false;
    syncBody();
    return;
  }
  // If Monday is replaced by Tuesday before Monday's answer arrives, the stamped date no longer
  // equals dateText() and the late roll is discarded.
  auto loaded = fetched_.take(data);
  // a register for a choice or day no longer shown is not put on screen
  if (!loaded || !choice_ || loaded->choice != *choice_ || loaded->date != dateText()) return;
  model_->setRegister(sortRoster(std::move(loaded->students), orderKey_), loaded->saved);
  // Both flags are set before the closing syncBody(), which reads them to choose between list and
  // message and to open the save button.
  loadedRoll_ = true;
  noClass_ = loaded->noClass;
  syncBody();
}

// ---- body -----------------------------------------------------------------------------

void MarkAttendanceScreen::syncBody() {
  // This is the whole roll, whatever the filter, so the counts and shares don't move when a
  // segment is picked. Inside the filled branch it is never 0, so shareOf() always has a total to
  // divide by.
  const qsizetype size = qsizetype(model_->students().size());
  const bool filled = size > 0;
  if (strip_) strip_->deleteLater();
  strip_ = nullptr;
  if (filled) {
    QList<StripItem> items;
    for (Mark m : {Mark::present, Mark::absent, Mark::late})
      items << StripItem{inkOf(m), labelOf(m) + u" · "_s + shareOf(model_->count(m), size), QString::number(model_->count(m))};
    strip_ = new PlatformStatStrip(items, this);
    strip_->setObjectName(u"counts"_s);
    strip_->setAccessibleName(u"Present "_s + QString::number(model_->count(Mark::present)) + u", absent "_s +
                              QString::number(model_->count(Mark::absent)) + u", late "_s +
                              QString::number(model_->count(Mark::late)));
    stripSlot_->addWidget(strip_);
  }
  segments_->setVisible(filled);
  hintRow_->setVisible(filled);

  bool showList = false;
  // The cases run from the widest to the narrowest and the first match wins. An unloaded roll also
  // has no students, so it must be caught before "Nobody in this class" or that text would show
  // during every load.
  if (!choice_ && sectionsLoaded_ && teacherMode_) {
    message_->setMessage(u"You're not a class teacher of any section"_s,
                         u"The daily register is marked by each section's class teacher. Tap to mark the periods you "
                         "teach on Period Attendance."_s,
                         KvIcon::chevron, u"Period Attendance"_s,
                         [this] { openModuleByHref(this, u"/attendance/periods"_s); });
  } else if (!choice_ && sectionsLoaded_) {
    message_->setMessage(u"No classes to mark"_s, u"You have no sections on your timetable"_s);
  } else if (!choice_ || !loadedRoll_) {
    message_->setMessage(busy() ? u"Loading…"_s : QString());
  } else if (noClass_) {
    message_->setMessage(sectionLabel() + u" has no class on "_s + longDate(date_),
                         u"Its register is marked on a day its timetable holds a class. Pick another day."_s, KvIcon::warning);
  } else if (!filled) {
    message_->setMessage(u"Nobody in this class"_s);
  } else if (model_->rowCount() == 0) {
    // Indexed by the filter number. The empty first entry holds the place of "All", which leaves
    // rows to show whenever the roll is filled.
    static const QString words[] = {u""_s, u"present"_s, u"absent"_s, u"late"_s};
    message_->setMessage(u"Nobody marked "_s + words[model_->filter()]);
  } else {
    showList = true;
  }
  // List and message share one place in the column, so exactly one of them is visible.
  list_->setVisible(showList);
  message_->setVisible(!showList);
  save_->setVisible(filled);
  syncSave();
}

void MarkAttendanceScreen::syncSave() {
  const qsizetype size = qsizetype(model_->students().size());
  // The number is the full roll: with 30 students and the Absent filter on, the button still says
  // 30 marks, because save() sends all of them.
  save_->setText(saving_ ? u"Saving…"_s : u"Save register · "_s + QString::number(size) + u" marks"_s);
  save_->setEnabled(!saving_ && size > 0 && loadedRoll_ && !noClass_ && !error());
}

QCoro::Task<void> MarkAttendanceScreen::save() {
  // This is a reference into the model, so it is used up before the first co_await; a reload
  // during the wait could replace the list behind it.
  const auto &students = model_->students();
  // Repeats the button's conditions because save() can be called without the button, and adds
  // busy() so that nothing is sent during a load.
  if (students.empty() || saving_ || error() || !loadedRoll_ || noClass_ || busy()) co_return;
  QPointer self(this);
  Outbox *outbox = outboxToSave(this);
  if (!outbox) co_return;
  // Set before the wait, so a second click meets the guard above and the register isn't sent
  // twice.
  saving_ = true;
  syncSave();
  // The ids, day and label are taken now, so the records and the closing message keep to what was
  // sent even if the user picks another class during the wait.
  const QStringList ids = sectionIds();
  const QString day = dateText();
  Json records = Json::array();
  for (const StudentRecord &s : students) {
    // A student's own section comes first, and an empty one counts as none. The chosen section
    // fills the gap if it is the only one; for a class of several sections it can't be known which
    // applies, so the record goes without.
    std::optional<QString> section = s.sectionId;
    if (section && section->isEmpty()) section.reset();
    if (!section && ids.size() == 1) section = ids.front();
    records.push_back(studentRecordJson(s.id, section, day, model_->markOf(s.id)));
  }
  const QString label = sectionLabel();
  std::optional<RegisterSent> sent;
  QString problem;
  try {
    sent = co_await sendRegister(*outbox, std::move(records), u"Attendance · "_s + label + u" · "_s + day);
  } catch (...) {
    // The failure is kept as text, so the check that the screen still exists comes before anything
    // is shown on it.
    problem = failureMessage(std::current_exception());
  }
  if (!self) co_return;
  // There are three outcomes: no result means the save failed, a result that did not reach the
  // server is queued, and one that did is saved, with a sentence about those left out if there is
  // one.
  if (!sent) showSnack(this, u"Could not save: "_s + problem);
  else if (!sent->reached) showSnack(this, queuedText);
  // a pupil marked inactive after the register loaded is named, not reported saved
  else showSnack(this, u"Attendance saved for "_s + label + (sent->leftOut ? u". "_s + *sent->leftOut : QString()));
  saving_ = false;
  syncSave();
}

} // namespace kavrel::attendance
