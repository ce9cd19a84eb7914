/*
 * Runs the page where a class's daily diary is written, updated, deleted and listed, for the
 * principal or for a teacher. A load goes through fetch(), which packs all it read into one Json
 * object, and present(), which copies that into the members; from there the screen is drawn from
 * members alone. The choose methods, open() and resetWriter() change those members and redraw.
 * save() and remove() write to the server and then call loadEntries(), so the list shows what the
 * server holds. The text editor outlives each redraw, while the other writer controls are built
 * anew.
 */
#include "features/messages/daily_diary_screen.h"

#include "core/academic/json_read.h"
#include "core/api/erp_api.h"
#include "core/messaging/daily_diary.h"
#include "core/net/api_error.h"
#include "core/values/class_order.h"
#include "core/values/clock.h"
#include "core/values/json.h"
#include "features/common/clamp_text.h"
#include "features/common/confirm_dialog.h"
#include "features/common/date_pick.h"
#include "features/common/field_parts.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/platform_widgets.h"
#include "features/common/plain_text.h"
#include "features/common/save_failure.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/messages/report_sheet.h"
#include "features/teacher/desk_kit.h"
#include "features/teacher/teacher_data.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace kavrel::messages {

using namespace Qt::StringLiterals;
using academic::textAt;

namespace {

// Handed to limitText together with the editor and its counter label.
constexpr int kDiaryLimit = 5000;
constexpr Argb amber = opaque(0xB45309);
constexpr Argb editTint = opaque(0xEFF6FF);

QString today() { return isoDate(Clock::today()); }

// The text of whatever value the server sent, as the entries are compared by it.
QString idText(const Json &row, const char *key) {
  // A number is dumped and a string is taken as it is, so an id of 7 and an id of "7" both give
  // "7" and compare equal. A null gives the word "null", which classChoices() tests for.
  const Json &v = academic::member(row, key);
  if (v.is_string()) return textOf(v);
  if (v.is_null()) return u"null"_s;
  return QString::fromStdString(v.dump());
}

// Strict on purpose of type: only a boolean true allows editing. A 1, the string "true" or a null
// counts as no, and the row is then drawn as view only.
bool canEdit(const Json &entry) {
  const Json &v = academic::member(entry, "can_edit");
  return v.is_boolean() && v.get<bool>();
}

// A fraction is cut off and a value that can't be read as a number counts as 0, so the tile has a
// number to print in either case.
qint64 deliveredOf(const Json &entry) {
  const std::optional<double> n = readNumber(academic::member(entry, "delivered"));
  return n ? qint64(*n) : 0;
}

// Elements that aren't objects are dropped here, so the code that later reads fields by key meets
// objects only.
std::vector<Json> rowsOfDailyDiary(const Json &value) {
  std::vector<Json> out;
  for (const Json &r : academic::listOr(value))
    if (r.is_object()) out.push_back(r);
  return out;
}

// For class "Grade 5" and section "B" this gives "Grade 5 - Section B".
QString entryWhere(const Json &e) {
  return textAt(e, "class_name") + u" - Section "_s + textAt(e, "section_name");
}

} // namespace

// Builds the fixed frame once: a top block for notes, the writer card and the entries card. The
// draw methods later empty and refill the three layouts inside it, so the cards themselves and the
// scroll area stay put. No rows are drawn here; that waits for present().
DailyDiaryScreen::DailyDiaryScreen(bool forTeacher, QWidget *parent) : LoadingScreen(parent), forTeacher_(forTeacher) {
  setObjectName(u"dailyDiaryScreen"_s);
  setHeader(new KvAppBar({.title = u"Daily Diary"_s, .actions = {refreshButton()}}, this));
  setLoadingText(u"Loading the diary"_s);
  setFailureSentence(u"Couldn't load the diary. Pull down to try again."_s);
  setRetry(u"Pull down to try again"_s, RetryShape::line);
  date_ = today();

  QVBoxLayout *column = nullptr;
  QScrollArea *scroll = teacher::deskScroll(column, 880);
  QWidget *host = column->parentWidget();
  auto *topHost = new QWidget(host);
  top_ = new QVBoxLayout(topHost);
  top_->setContentsMargins(0, 0, 0, 0);
  top_->setSpacing(10);
  column->addWidget(topHost);

  auto *writer = new QWidget;
  writer_ = new QVBoxLayout(writer);
  writer_->setContentsMargins(0, 0, 0, 0);
  writer_->setSpacing(12);
  writerCard_ = new KvCard(writer, u"Manage Daily Diary"_s, {16, 14, 16, 16}, host);
  writerCard_->setObjectName(u"diaryWriter"_s);
  column->addWidget(writerCard_);

  auto *entries = new QWidget;
  list_ = new QVBoxLayout(entries);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(10);
  listCard_ = new KvCard(entries, u"Diary Entries · 0"_s, {16, 14, 16, 16}, host);
  listCard_->setObjectName(u"diaryEntries"_s);
  column->addWidget(listCard_);
  column->addStretch(1);
  setContent(scroll);

  // The editor and the counter start as hidden children of the screen, outside any layout.
  // drawWriter() borrows them when there is something to write and takes them back before its next
  // redraw.
  text_ = new QPlainTextEdit(this);
  text_->hide();
  text_->setObjectName(u"diaryText"_s);
  text_->setPlaceholderText(u"Write today's diary..."_s);
  text_->setTabChangesFocus(true);
  // Six to twelve lines of text plus 18 pixels: with a line spacing of 17 the editor is between
  // 120 and 222 pixels high.
  const int line = text_->fontMetrics().lineSpacing();
  text_->setMinimumHeight(line * 6 + 18);
  text_->setMaximumHeight(line * 12 + 18);
  counter_ = plainLine({}, this, Kv::muted, 11.5);
  counter_->setAlignment(Qt::AlignRight);
  counter_->hide();
  limitText(text_, counter_, kDiaryLimit);
  connect(text_, &QPlainTextEdit::textChanged, this, [this] {
    // Typing after a failed save removes the old error. With no error on show nothing is redrawn,
    // so ordinary typing doesn't rebuild the card at each key.
    if (!formError_.isEmpty()) {
      clearError();
      // The redraw waits for the event loop because drawWriter() hides and reparents this very
      // editor, which is still sending its signal here.
      QTimer::singleShot(0, this, [this] { drawWriter(); });
    }
  });
}

// Only a missing session makes this throw before any reading and so fail the whole page. Later
// failures travel inside the result as "loadError" or "entriesError", so the pickers can still
// work when the diary fails to load, and the other way round.
QCoro::Task<Json> DailyDiaryScreen::fetch() {
  ApiClient *base = sessionClientOf(this);
  if (!base) throw ApiError(0, u"you are not signed in"_s);
  ApiClient &client = freshRead() ? base->fresh() : *base;
  auto erp = std::make_shared<ErpApi>(client);
  // Copied before the first co_await, so that no member of the screen is read after the coroutine
  // has been suspended.
  const bool teacherSide = forTeacher_;
  Json out = Json::object();
  try {
    if (teacherSide) {
      const std::vector<Json> classes = co_await erp->classes();
      const teacher::TeacherSections mine = co_await teacher::loadTeacherSections(*erp);
      // Gives the teacher's classes with their sections grouped under them. They are flattened
      // below into the same "classes" and "sections" lists the principal's branch makes, so
      // present() reads both alike.
      const std::vector<DiaryClass> groups = teacherDiaryClasses(classes, mine.sections, mine.taughtIds);
      Json cls = Json::array(), secs = Json::array();
      for (const DiaryClass &g : groups) {
        cls.push_back(Json{{"id", g.id.toStdString()}, {"name", g.name.toStdString()}});
        for (const Json &s : g.sections) secs.push_back(s);
      }
      out["classes"] = cls;
      out["sections"] = secs;
      out["noStaff"] = !mine.staff.has_value();
    } else {
      // the three lists go out together
      auto years = erp->academicYears();
      auto classes = erp->classes();
      auto sections = erp->sections();
      // Each of the three tasks is awaited even when an earlier one failed, so none is abandoned
      // half way. The first exception is kept and rethrown after the last wait; later ones are
      // dropped.
      std::exception_ptr failed;
      std::vector<Json> y, c, s;
      try {
        y = co_await std::move(years);
      } catch (...) {
        failed = std::current_exception();
      }
      try {
        c = co_await std::move(classes);
      } catch (...) {
        if (!failed) failed = std::current_exception();
      }
      try {
        s = co_await std::move(sections);
      } catch (...) {
        if (!failed) failed = std::current_exception();
      }
      if (failed) std::rethrow_exception(failed);
      // Moves the current session to the front and keeps the order of the rest, since present()
      // picks the first row as its default. Years 2023, 2024 (current), 2022 become 2024, 2023,
      // 2022.
      std::stable_partition(y.begin(), y.end(), [](const Json &row) {
        const Json &v = academic::member(row, "is_current");
        return v.is_boolean() && v.get<bool>();
      });
      out["sessions"] = Json(y);
      out["classes"] = Json(c);
      out["sections"] = Json(s);
    }
  } catch (...) {
    // The failure becomes text here, and the diary entries are still requested below.
    out["loadError"] = failureMessage(std::current_exception()).toStdString();
  }
  try {
    out["entries"] = Json(co_await diaryEntries(client));
  } catch (...) {
    out["entriesError"] = true;
  }
  co_return out;
}

void DailyDiaryScreen::present(const Json &data) {
  if (data.contains("loadError")) {
    // On a failed load the class, section and session lists of an earlier load are left as they
    // were, so a refresh that fails doesn't empty the pickers.
    loadError_ = textAt(data, "loadError");
  } else {
    loadError_.reset();
    classes_ = rowsOfDailyDiary(academic::member(data, "classes"));
    sections_ = rowsOfDailyDiary(academic::member(data, "sections"));
    if (forTeacher_) {
      noStaffRecord_ = academic::member(data, "noStaff").is_boolean() && academic::member(data, "noStaff").get<bool>();
    } else {
      sessions_ = rowsOfDailyDiary(academic::member(data, "sessions"));
      // The default is taken only while no session is chosen, so a refresh keeps the user's
      // choice.
      if (session_.isEmpty() && !sessions_.empty()) session_ = idText(sessions_.front(), "id");
    }
  }
  if (data.contains("entries")) {
    entries_ = rowsOfDailyDiary(academic::member(data, "entries"));
    entriesError_.reset();
  } else {
    entriesError_ = u"Couldn't load the diary. Pull down to try again."_s;
  }
  drawAll();
}

// Reads the entries alone, without the class and section lists, after a save, a clash or a
// deletion. A failure isn't thrown to the caller: it sets entriesError_ and leaves the earlier
// entries in place.
QCoro::Task<void> DailyDiaryScreen::loadEntries() {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer self(this);
  std::optional<std::vector<Json>> read;
  try {
    read = co_await diaryEntries(*client);
  } catch (...) {
  }
  // The screen may have been destroyed during the wait. From here on members are used, so this
  // check has to come first; callers that go on after awaiting this method need their own.
  if (!self) co_return;
  if (read) {
    entries_ = std::move(*read);
    entriesError_.reset();
  } else {
    entriesError_ = u"Couldn't load the diary. Pull down to try again."_s;
  }
  drawAll();
}

// A teacher's classes come ready from fetch(). For the principal a class must fit the chosen
// session and have at least one section, since a diary is written for a section.
std::vector<Json> DailyDiaryScreen::classChoices() const {
  if (forTeacher_) return classes_;
  std::vector<Json> out;
  for (const Json &c : classes_) {
    const QString year = idText(c, "academic_year_id");
    // With session "7" chosen, a class of year 7 stays and one of year 6 goes. A class whose year
    // is null or empty belongs to no session in particular and stays in all of them.
    if (!session_.isEmpty() && !(year.isEmpty() || year == u"null" || year == session_)) continue;
    const QString id = idText(c, "id");
    if (std::none_of(sections_.begin(), sections_.end(), [&](const Json &s) { return idText(s, "class_id") == id; })) continue;
    out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](const Json &a, const Json &b) { return compareClasses(a, b) < 0; });
  // the sections of no class (a college's batches) come under the class name they give
  for (Json &named : namedClassesOf(sections_)) out.push_back(std::move(named));
  return out;
}

std::vector<Json> DailyDiaryScreen::sectionChoices() const {
  std::vector<Json> out;
  // With no class chosen the list is empty, so a section for which classOfSection gives an empty
  // text can't be matched by accident.
  if (class_.isEmpty()) return out;
  for (const Json &s : sections_)
    if (classOfSection(s) == class_) out.push_back(s);
  std::stable_sort(out.begin(), out.end(), [](const Json &a, const Json &b) { return textAt(a, "name") < textAt(b, "name"); });
  return out;
}

std::vector<Json> DailyDiaryScreen::shownEntries() const {
  // A teacher has no session picker, so the entries are shown unfiltered.
  if (forTeacher_) return entries_;
  QString name;
  // Entries are filtered by the session's name, not its id, so the id has to be looked up first.
  // An unknown id or an empty name passes no name on.
  for (const Json &s : sessions_)
    if (idText(s, "id") == session_) name = textAt(s, "name");
  return diaryInSession(entries_, name.isEmpty() ? std::nullopt : std::optional<QString>(name));
}

// Looks for another entry of the same section and day. While editing, the entry's own id is passed
// to be skipped, or it would clash with itself, and the section comes from the entry instead of
// the picker.
std::optional<Json> DailyDiaryScreen::onFile() const {
  const std::optional<QString> skip = editing_ ? std::optional<QString>(idText(*editing_, "id")) : std::nullopt;
  const QString section = editing_ ? idText(*editing_, "section_id") : section_;
  return diaryOnFile(entries_, date_, skip, section);
}

// Decides whether the warning box takes the editor's place. It is never shown during an edit,
// where a clash appears as an error when saving. Besides the local search, it follows the id the
// server named in a refused save.
std::optional<Json> DailyDiaryScreen::duplicate() const {
  if (editing_) return std::nullopt;
  if (auto found = onFile()) return found;
  if (conflictId_)
    for (const Json &e : entries_)
      if (idText(e, "id") == *conflictId_) return e;
  return std::nullopt;
}

void DailyDiaryScreen::clearError() {
  formError_.clear();
  // The clash id belongs to the refused choice of section and date. If it stayed after either
  // changed, duplicate() would go on hiding the editor.
  conflictId_.reset();
}

void DailyDiaryScreen::chooseSession(const QString &id) {
  session_ = id;
  const auto choices = classChoices();
  // The class is kept when the new session offers it too; otherwise class and section both go, as
  // a section without its class could not be shown in the pickers.
  if (std::none_of(choices.begin(), choices.end(), [&](const Json &c) { return idText(c, "id") == class_; })) {
    class_.clear();
    section_.clear();
  }
  clearError();
  drawAll();
}

void DailyDiaryScreen::chooseClass(const QString &id) {
  class_ = id;
  // A section belongs to one class, so the old one can't stay. The text already written does stay,
  // here and in the other choose methods.
  section_.clear();
  clearError();
  drawWriter();
}

void DailyDiaryScreen::chooseSection(const QString &id) {
  section_ = id;
  clearError();
  drawWriter();
}

void DailyDiaryScreen::chooseDate(const QString &isoDay) {
  date_ = isoDay;
  clearError();
  drawWriter();
}

// Puts an entry into edit mode and replaces whatever was in the editor. editing_ holds a copy, so
// a reload of entries_ meanwhile doesn't change it.
void DailyDiaryScreen::open(const Json &entry) {
  editing_ = entry;
  {
    const QSignalBlocker quiet(text_);
    text_->setPlainText(textAt(entry, "diary"));
  }
  const QString date = textAt(entry, "date");
  date_ = date.isEmpty() ? today() : date;
  section_ = idText(entry, "section_id");
  // The entry's class is found again through its section. If the section isn't among those loaded,
  // class_ stays empty; the edit still works, because the class and section lines are drawn from
  // the entry.
  class_.clear();
  for (const Json &s : sections_)
    if (idText(s, "id") == section_) class_ = classOfSection(s);
  clearError();
  drawAll();
  // Focus comes after drawAll(), which has just put the editor back on the page; during an edit it
  // is always shown.
  text_->setFocus();
}

void DailyDiaryScreen::resetWriter() {
  // In an edit, class and section were taken from the entry and go with it. After a new diary they
  // stay chosen. The date stays in both cases.
  if (editing_) {
    class_.clear();
    section_.clear();
  }
  editing_.reset();
  {
    const QSignalBlocker quiet(text_);
    text_->clear();
  }
  clearError();
  drawAll();
}

QCoro::Task<void> DailyDiaryScreen::pickDate() {
  // If date_ can't be parsed, the picker opens on today.
  const QDate shown = parseIsoDate(date_).value_or(Clock::today());
  // The earliest day follows the shown date and the latest follows today. With 10 March 2024 shown
  // during 2025, the range is 1 January 2019 to 1 January 2030.
  const DatePickArgs args = dateArgs(shown, QDate(shown.year() - 5, 1, 1), QDate(Clock::today().year() + 5, 1, 1));
  QPointer self(this);
  // The namespace is needed, since the member of the same name would hide the free function.
  const std::optional<QDate> picked = co_await kavrel::pickDate(this, args);
  if (!self || !picked) co_return;
  chooseDate(isoDate(*picked));
}

// Checks the draft, sends it as a new diary or an update, then redraws. The text is cleared only
// after a reply, so a failed save leaves the draft in the editor for another try.
QCoro::Task<void> DailyDiaryScreen::save() {
  // Stops a second save while the first is under way; the disabled button alone would not cover
  // other callers.
  if (saving_) co_return;
  clearError();
  const QString diary = text_->toPlainText().trimmed();
  if (diary.isEmpty()) {
    formError_ = u"Please write the daily diary."_s;
    drawWriter();
    co_return;
  }
  // Checked again here because an edit may have moved the date onto a day that another entry has,
  // and duplicate() doesn't warn of that.
  if (onFile()) {
    formError_ = u"This class already has a diary for that day. Open it to update it."_s;
    drawWriter();
    co_return;
  }
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer self(this);
  // All that the request and its outcome need is copied before the wait, since the pickers and
  // editing_ can change while it runs.
  const bool updating = editing_.has_value();
  const QString id = updating ? idText(*editing_, "id") : QString();
  const QString date = date_, section = section_;
  saving_ = true;
  drawWriter();
  std::optional<Json> reply;
  std::optional<QString> problem, clash;
  try {
    ApiClient &writer = once(this, *client);
    if (updating)
      reply = co_await updateDiary(writer, id, date, diary);
    else
      reply = co_await createDiary(writer, date, diary, section);
  } catch (const ApiError &e) {
    // A refusal can carry the id of the diary already on file. It is kept apart from the message,
    // so that the page can offer to open that entry.
    clash = existingDiaryId(e);
    problem = e.message.trimmed().isEmpty() ? u"Couldn't save the diary"_s : e.message;
  } catch (...) {
    problem = u"Couldn't save the diary"_s;
  }
  if (!self) co_return;
  if (reply) {
    // Cleared before resetWriter() redraws, or the new button would be drawn disabled and read
    // "Saving...".
    saving_ = false;
    showSnack(this, diarySavedMessage(*reply, updating));
    resetWriter();
    co_await loadEntries();
    co_return;
  }
  // The clashing entry may have been written since the last load. The list is read again so that
  // duplicate() can find the id set just below.
  if (clash) {
    co_await loadEntries();
    if (!self) co_return;
  }
  saving_ = false;
  conflictId_ = clash;
  formError_ = *problem;
  drawWriter();
}

// Takes the entry by value: the dialog and the request are long waits, during which the list the
// entry came from may be replaced.
QCoro::Task<void> DailyDiaryScreen::remove(Json entry) {
  QPointer self(this);
  const QString where = entryWhere(entry) + u", "_s + fmtDiaryDate(textAt(entry, "date"));
  ConfirmArgs ask{.title = u"Delete this diary entry?"_s,
                  .text = where + u". It is removed from the students' and parents' portals too."_s,
                  .confirm = u"Delete"_s,
                  .danger = true};
  const bool go = co_await confirmDialog(this, ask);
  if (!self || !go) co_return;
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  const QString id = idText(entry, "id");
  std::optional<QString> problem;
  try {
    ApiClient &writer = once(this, *client);
    co_await deleteDiary(writer, id);
  } catch (const ApiError &e) {
    problem = e.message.trimmed().isEmpty() ? u"Couldn't delete the entry"_s : e.message;
  } catch (...) {
    problem = u"Couldn't delete the entry"_s;
  }
  if (!self) co_return;
  if (problem) {
    showSnack(this, *problem);
    co_return;
  }
  // If the deleted entry is open in the writer, the edit ends, as saving it would update an id
  // that is gone.
  if (editing_ && idText(*editing_, "id") == id) resetWriter();
  showSnack(this, u"Diary entry deleted"_s);
  co_await loadEntries();
}

void DailyDiaryScreen::drawAll() {
  clearLayout(top_);
  QWidget *host = top_->parentWidget();
  if (forTeacher_)
    top_->addWidget(plainLine(u"What your class did today and what to bring tomorrow. It reaches the class's students and their "
                              "parents on their portals."_s,
                              host, Kv::secondary, 13.5));
  if (loadError_) {
    auto *note = new Note(*loadError_, KvIcon::cloudOff, host);
    note->setObjectName(u"diaryLoadError"_s);
    top_->addWidget(note);
  }
  // An empty top block is hidden, as for the principal when nothing failed to load.
  host->setVisible(top_->count() > 0);
  drawWriter();
  drawEntries();
}

// Rebuilds the whole card from the members. The order matters: note the focus, rescue the editor
// and counter, clear, build, then give the focus back.
void DailyDiaryScreen::drawWriter() {
  QWidget *host = writer_->parentWidget();
  QString focused;
  // Climbs from the focused widget to the nearest one named "diary...", since the focus may sit in
  // an unnamed inner part. The name is kept, not the pointer, because the widget is about to be
  // replaced. A new control needs a name with this prefix to keep its focus.
  for (QWidget *w = QApplication::focusWidget(); w && w != host; w = w->parentWidget())
    if (w->objectName().startsWith(u"diary"_s)) {
      focused = w->objectName();
      break;
    }
  // Both are moved to the screen before the layout is cleared. Left inside, they would be cleared
  // away with their wrappers, and the draft with them.
  for (QWidget *w : {static_cast<QWidget *>(text_), static_cast<QWidget *>(counter_)}) {
    w->hide();
    w->setParent(this);
  }
  clearLayout(writer_);
  writerCard_->titleLabel()->setText(editing_ ? u"Edit Daily Diary"_s : u"Manage Daily Diary"_s);

  if (!editing_) {
    if (!forTeacher_) {
      std::vector<Choice> sessions;
      for (const Json &s : sessions_) sessions.push_back({idText(s, "id"), textAt(s, "name")});
      auto *pick = new KvPicker({.label = u"Session"_s,
                                 .value = session_.isEmpty() ? std::nullopt : std::optional<QString>(session_),
                                 .choices = sessions,
                                 .onChanged = [this](QString id) { QTimer::singleShot(0, this, [this, id] { chooseSession(id); }); },
                                 .labelAbove = true},
                                host);
      pick->combo()->setObjectName(u"diarySession"_s);
      writer_->addWidget(pick);
    }
    std::vector<Choice> classes;
    for (const Json &c : classChoices()) classes.push_back({idText(c, "id"), textAt(c, "name")});
    auto *cls = new KvPicker({.label = u"Class"_s,
                              .value = class_.isEmpty() ? std::nullopt : std::optional<QString>(class_),
                              .choices = classes,
                              .onChanged = [this](QString id) { QTimer::singleShot(0, this, [this, id] { chooseClass(id); }); },
                              .hint = u"Select..."_s,
                              .emptyHint = forTeacher_ ? u"No classes"_s : u"This session has no classes with sections yet."_s,
                              .labelAbove = true},
                             host);
    cls->combo()->setObjectName(u"diaryClass"_s);
    writer_->addWidget(cls);
    std::vector<Choice> sections;
    for (const Json &s : sectionChoices()) sections.push_back({idText(s, "id"), u"Section "_s + textAt(s, "name")});
    auto *sec = new KvPicker({.label = u"Section"_s,
                              .value = section_.isEmpty() ? std::nullopt : std::optional<QString>(section_),
                              .choices = sections,
                              .onChanged = [this](QString id) { QTimer::singleShot(0, this, [this, id] { chooseSection(id); }); },
                              .hint = u"Select..."_s,
                              .emptyHint = class_.isEmpty() ? u"Pick a class first"_s : u"No sections in this class"_s,
                              .labelAbove = true},
                             host);
    sec->combo()->setObjectName(u"diarySection"_s);
    writer_->addWidget(sec);
    if (forTeacher_ && classes.empty())
      writer_->addWidget(plainLine(noStaffRecord_ ? u"Your login is not linked to an employee record, so there are no classes to "
                                                    "write for. Ask the school office to link it."_s
                                                  : u"You have no classes yet. Once the school assigns you a class, it appears here."_s,
                                   host, Kv::secondary, 13));
  } else {
    // In an edit class and section are read-only text: updateDiary takes the id, the date and the
    // text, so a diary can't move to another section.
    for (const auto &[label, value] : {std::pair{u"Class"_s, textAt(*editing_, "class_name")},
                                       std::pair{u"Section"_s, QString(u"Section "_s + textAt(*editing_, "section_name"))}}) {
      auto *field = new QLineEdit(value);
      field->setReadOnly(true);
      field->setAccessibleName(label);
      writer_->addWidget(new FieldLabel(label, field, host));
    }
  }

  auto *dateField = new PlatformTapField(fmtDiaryDate(date_), [this] { (void)pickDate(); }, KvIcon::document, host);
  dateField->setObjectName(u"diaryDate"_s);
  dateField->setAccessibleName(u"Date of Daily Diary"_s);
  writer_->addWidget(new FieldLabel(u"Date of Daily Diary"_s, dateField, host));

  const std::optional<Json> dup = duplicate();
  if (dup) {
    auto *box = new QWidget(host);
    box->setObjectName(u"diaryDuplicate"_s);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(u"#diaryDuplicate { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
        kvCss(Kv::warnFill), kvCss(opaque(0xFCD34D))));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(12, 10, 12, 10);
    col->addWidget(plainLine(entryWhere(*dup) + u" already has a diary for "_s + fmtDiaryDate(date_) + u"."_s, box, amber, 13, 600));
    // Someone who may change the existing entry gets a button that opens it; others are told who
    // wrote it.
    if (canEdit(*dup)) {
      auto *openIt = outlinedButton(KvIcon::document, u"Open it to update"_s, box);
      openIt->setObjectName(u"diaryOpenDuplicate"_s);
      const Json entry = *dup;
      connect(openIt, &QPushButton::clicked, this, [this, entry] { QTimer::singleShot(0, this, [this, entry] { open(entry); }); });
      col->addWidget(openIt, 0, Qt::AlignLeft);
    } else {
      const QString author = textAt(*dup, "author");
      col->addWidget(plainLine(u"Written by "_s + (author.isEmpty() ? u"another teacher"_s : author) +
                                   u"; only they or the principal can change it."_s,
                               box, Kv::secondary, 12.5));
    }
    writer_->addWidget(box);
  }

  // The editor appears once class, section and date are all set, or at once in an edit, and gives
  // way to the warning box. While hidden it keeps its text, so picking a free day brings the draft
  // back.
  const bool writing = editing_ || (!class_.isEmpty() && !section_.isEmpty() && !date_.isEmpty());
  if (writing && !dup) {
    const QString label = editing_ ? u"Daily Diary - "_s + textAt(*editing_, "class_name") + u" Section "_s +
                                         textAt(*editing_, "section_name")
                                   : u"Daily Diary"_s;
    text_->setAccessibleName(label);
    writer_->addWidget(new FieldLabel(label, text_, host));
    text_->show();
    writer_->addWidget(counter_);
    counter_->show();
    if (!formError_.isEmpty()) {
      QLabel *err = plainLine(formError_, host, Kv::danger, 13);
      err->setObjectName(u"diaryFormError"_s);
      writer_->addWidget(err);
    }
    writer_->addWidget(plainLine(u"Saving sends it to this section's students and their parents, in their portals and on the bell."_s,
                                 host, Kv::muted, 12));
    auto *row = new QHBoxLayout;
    if (editing_) {
      auto *cancel = textButton(u"Cancel edit"_s, host);
      cancel->setObjectName(u"diaryCancelEdit"_s);
      cancel->setEnabled(!saving_);
      connect(cancel, &QPushButton::clicked, this, [this] { QTimer::singleShot(0, this, [this] { resetWriter(); }); });
      row->addWidget(cancel);
    }
    row->addStretch(1);
    auto *saveButton = new QPushButton(kvIcon(KvIcon::checkCircle, Kv::white),
                                       saving_ ? u"Saving..."_s : editing_ ? u"Update Diary"_s : u"Save Diary"_s, host);
    saveButton->setObjectName(u"diarySave"_s);
    saveButton->setProperty("kind", u"filled"_s);
    saveButton->setEnabled(!saving_);
    connect(saveButton, &QPushButton::clicked, this, [this] { (void)save(); });
    row->addWidget(saveButton);
    writer_->addLayout(row);
  } else if (!formError_.isEmpty()) {
    QLabel *err = plainLine(formError_, host, Kv::danger, 13);
    err->setObjectName(u"diaryFormError"_s);
    writer_->addWidget(err);
  }
  // The old widget may have no successor, as when the editor gave way to the warning box; the
  // focus is then left alone. Visibility is asked relative to the card, so it doesn't depend on
  // the page itself being on screen.
  if (!focused.isEmpty())
    if (auto *w = host->findChild<QWidget *>(focused); w && w->isVisibleTo(host)) w->setFocus();
}

void DailyDiaryScreen::drawEntries() {
  clearLayout(list_);
  QWidget *host = list_->parentWidget();
  const std::vector<Json> shown = shownEntries();
  listCard_->titleLabel()->setText(u"Diary Entries · "_s + QString::number(shown.size()));
  // A read failure is named before the session filter, since "no entries" would be misleading when
  // nothing was read. With rows to show, the error line isn't drawn.
  if (shown.empty()) {
    QString line;
    if (entriesError_)
      line = *entriesError_;
    else if (!forTeacher_ && shownEntries().size() != entries_.size())
      line = u"No diary entries in this session"_s;
    else
      line = u"No diary entries yet"_s;
    QLabel *l = plainLine(line, host, Kv::muted, 13.5);
    l->setObjectName(u"diaryEntriesNote"_s);
    l->setAlignment(Qt::AlignCenter);
    list_->addWidget(l);
    return;
  }
  for (const Json &e : shown) list_->addWidget(entryTile(e, host));
}

QWidget *DailyDiaryScreen::entryTile(const Json &e, QWidget *host) {
  // The entry open in the writer gets a tinted tile. That is why open() and resetWriter() redraw
  // the list as well as the writer.
  const bool current = editing_ && idText(*editing_, "id") == idText(e, "id");
  auto *tile = new QWidget(host);
  tile->setObjectName(u"diaryTile"_s);
  tile->setAttribute(Qt::WA_StyledBackground);
  tile->setStyleSheet(u"#diaryTile { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
      kvCss(current ? editTint : Kv::white), kvCss(Kv::rim)));
  auto *row = new QHBoxLayout(tile);
  row->setContentsMargins(12, 10, 8, 10);
  auto *col = new QVBoxLayout;
  col->setSpacing(4);
  const QString head = fmtDiaryDate(textAt(e, "date")) + u" · "_s + entryWhere(e);
  col->addWidget(teacher::deskText(head, 14, 700, Kv::ink, tile));
  auto *body = new ClampText(textAt(e, "diary"), 3, tile);
  col->addWidget(body);
  const QString author = textAt(e, "author");
  col->addWidget(plainLine(u"Written by "_s + (author.isEmpty() ? u"-"_s : author) + u" · Sent to "_s +
                               QString::number(deliveredOf(e)) + u" students & parents"_s,
                           tile, Kv::muted, 12));
  row->addLayout(col, 1);
  if (canEdit(e)) {
    const QString what = textAt(e, "class_name") + u" "_s + textAt(e, "section_name") + u" on "_s + textAt(e, "date");
    QToolButton *edit = iconButton(KvIcon::document, Kv::brand, u"Edit diary of "_s + what, tile);
    edit->setObjectName(u"diaryEdit"_s);
    QToolButton *del = iconButton(KvIcon::trash, Kv::danger, u"Delete diary of "_s + what, tile);
    del->setObjectName(u"diaryDelete"_s);
    // The handlers need their own copy: e refers into a list local to drawEntries(), which is gone
    // by the time a button is clicked.
    const Json entry = e;
    connect(edit, &QToolButton::clicked, this, [this, entry] { QTimer::singleShot(0, this, [this, entry] { open(entry); }); });
    // Needs no delay, unlike the edit button: remove() first waits for the confirmation, so no
    // tile is rebuilt inside the click.
    connect(del, &QToolButton::clicked, this, [this, entry] { (void)remove(entry); });
    row->addWidget(edit, 0, Qt::AlignTop);
    row->addWidget(del, 0, Qt::AlignTop);
  } else {
    row->addWidget(plainLine(u"View only"_s, tile, Kv::muted, 11.5), 0, Qt::AlignTop);
  }
  tile->setAccessibleName(head);
  return tile;
}

} // namespace kavrel::messages
