/*
 * Shows the online classes of a school and lets staff schedule, edit, delete, open and share them,
 * with wider choices in the admin view. fetch() packs the server's answers into one Json,
 * present() unpacks it into members, and redraw() rebuilds the visible widgets from those members.
 * User actions therefore change a member such as form_, filter_ or online_ first and call redraw()
 * afterwards. The free functions near the top hold the matching, naming and narrowing rules and
 * touch no screen state. Coroutines that wait on the network or a dialog check a QPointer to the
 * screen before they use it again.
 */
#include "features/ai_assist/online_classes_screen.h"

#include "core/values/month_names.h"
#include "core/academic/json_read.h"
#include "core/academic/online_class_rules.h"
#include "core/api/kavrel_api.h"
#include "core/session/session.h"
#include "core/values/class_order.h"
#include "core/values/clock.h"
#include "features/ai_assist/online_kit.h"
#include "features/common/app_scope.h"
#include "features/common/confirm_dialog.h"
#include "features/common/date_pick.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/platform_glue.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/length_limit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

namespace kavrel::ai_assist {

using namespace academic;

namespace {

// Gives nullptr when the widget has no AppScope. Callers must handle that: fetch() turns it into
// an ApiError, while save(), remove() and refreshClasses() just return.
Session *sessionOfOnlineClasses(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  return scope ? scope->session : nullptr;
}

// A null id becomes nullopt instead of an empty string, so "no id" never equals a real one in a
// comparison and body() can leave it out of the request.
std::optional<QString> idAt(const Json &row, const char *key) {
  const Json &v = member(row, key);
  if (v.is_null()) return std::nullopt;
  return textOf(v);
}

// The first row with the id wins. A missing or unknown id gives an empty name.
QString nameOf(const std::vector<Json> &rows, const std::optional<QString> &id) {
  if (!id) return {};
  for (const Json &r : rows)
    if (textAt(r, "id") == *id) return textAt(r, "name");
  return {};
}

// Starting from Json::array() keeps an empty list as [] and not null.
Json listJson(const std::vector<Json> &rows) {
  Json out = Json::array();
  for (const Json &r : rows) out.push_back(r);
  return out;
}

std::vector<Json> rowsOf(const Json &data, const char *key) {
  std::vector<Json> out;
  for (const Json &r : listOr(member(data, key))) out.push_back(r);
  return out;
}

// With staffFrom() this carries a staff record through the Json that fetch() hands to present().
// An absent last name travels as null, so it comes back absent and not empty. The profile is not
// carried; fetch() adds the display name separately.
Json staffJson(const StaffRecord &s) {
  return Json{{"id", ss(s.id)}, {"first_name", ss(s.firstName)}, {"last_name", s.lastName ? Json(ss(*s.lastName)) : Json()}};
}

StaffRecord staffFrom(const Json &j) {
  StaffRecord s;
  s.id = textAt(j, "id");
  s.firstName = textAt(j, "first_name");
  if (const Json &l = member(j, "last_name"); !l.is_null()) s.lastName = textOf(l);
  return s;
}

// Empty parts are skipped before joining, so a person with one name gets no stray space.
QString staffName(const StaffRecord &s) {
  QStringList parts;
  if (!s.firstName.isEmpty()) parts << s.firstName;
  if (s.lastName && !s.lastName->isEmpty()) parts << *s.lastName;
  return parts.join(u' ');
}

// The fallback for times that clockText() can't read: "09:00:00" is cut to "09:00".
QString firstFive(const QString &t) { return t.left(5).trimmed(); }

// "09:00", or the clock reading of a one-digit hour ("9:00:00" gives "09:00")
QString formClock(const QString &t) { return clockText(t).value_or(firstFive(t)); }

// The index here is also the segment index in the status filter, with nullopt at 0 standing for
// "All". redraw() loops over exactly four entries, so a new filter needs that bound changed too.
const std::optional<ClassStatus> filters[] = {std::nullopt, ClassStatus::ongoing, ClassStatus::scheduled, ClassStatus::completed};

} // namespace

// The trimmed query must occur as one piece, in any letter case, inside a single field. " MATH "
// finds "Mathematics", but words spread over class and section names do not match together. A
// blank query matches every row.
bool onlineClassMatches(const Json &row, const QString &query) {
  const QString q = query.trimmed().toLower();
  if (q.isEmpty()) return true;
  for (const char *key : {"title", "class_name", "section_name", "subject_name"})
    if (textAt(row, key).toLower().contains(q)) return true;
  return false;
}

// Strips the leading words so that "Class 10" and "Section A" give "10-A". If one part is empty
// after stripping, the other stands alone without a dash.
QString classPlace(const Json &row) {
  static const QRegularExpression classWord(u"^class\\s*"_s, QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression sectionWord(u"^section\\s*"_s, QRegularExpression::CaseInsensitiveOption);
  QStringList parts;
  if (QString c = textAt(row, "class_name").remove(classWord); !c.isEmpty()) parts << c;
  if (QString s = textAt(row, "section_name").remove(sectionWord); !s.isEmpty()) parts << s;
  return parts.join(u'-');
}

QString shortClassTime(const Json &row, const QDate &today) {
  const QString time = textAt(row, "start_time").left(5);
  // Without a readable date only the time is returned, since no day word can be worked out.
  const std::optional<QDate> day = parseIsoDate(textAt(row, "class_date"));
  if (!day) return time;
  // Positive for days to come: with today the 10th and a class on the 11th at "09:30:00", the
  // difference is 1 and the result is "Tomorrow 09:30".
  const qint64 diff = today.daysTo(*day);
  QString word;
  if (diff == 0) word = u"Today"_s;
  else if (diff == 1) word = u"Tomorrow"_s;
  else if (diff == -1) word = u"Yesterday"_s;
  else word = fmtClassDate(textAt(row, "class_date")).chopped(5);
  return word + u' ' + time;
}

// Narrows the sections to those a teacher has to do with: the ones in their timetable plus the
// ones where they are class teacher. The admin view, or a login without a staff id, gets the full
// list. The order of the input is kept.
std::vector<Json> pickableSections(const std::vector<Json> &sections, const std::vector<Json> &timetable,
                                   const std::optional<QString> &staffId, bool adminView) {
  if (adminView || !staffId) return sections;
  QSet<QString> taught;
  for (const Json &t : timetable)
    if (auto id = idAt(t, "section_id")) taught.insert(*id);
  // staffId holds a value here, so a section with no class teacher can't match.
  for (const Json &s : sections)
    if (idAt(s, "class_teacher_id") == staffId) taught.insert(textAt(s, "id"));
  // A teacher with no known sections is offered all of them, so the form still has something to
  // pick. This is also the result when the timetable could not be read and they are class teacher
  // of none.
  if (taught.isEmpty()) return sections;
  std::vector<Json> out;
  for (const Json &s : sections)
    if (taught.contains(textAt(s, "id"))) out.push_back(s);
  return out;
}

// Subjects of another class are dropped, while a subject without a class_id fits every class. With
// no class chosen nothing is dropped.
std::vector<Json> subjectChoices(const std::vector<Json> &subjects, const std::optional<QString> &classId) {
  // Keyed by name, so subjects sharing a name collapse into one choice, the last one read, and the
  // result comes out sorted by name.
  std::map<QString, Json> byName;
  for (const Json &s : subjects) {
    const std::optional<QString> owner = idAt(s, "class_id");
    if (classId && owner && *owner != *classId) continue;
    byName[textAt(s, "name")] = s;
  }
  std::vector<Json> out;
  for (auto &[name, s] : byName) out.push_back(s);
  return out;
}

OnlineClassesScreen::OnlineClassesScreen(bool adminView, bool withForm, QWidget *parent)
    : LoadingScreen(parent), adminView_(adminView), formOpen_(withForm) {
  setObjectName(u"onlineClassesScreen"_s);
  // Statuses depend on the clock and change without any new data, so the ticker redraws. It does
  // so only when data is loaded and the screen is visible.
  ticker_ = new ClassTicker(this, [this] {
    if (state() == State::filled && isVisible()) redraw();
  });
  setHeader(new KvAppBar({.title = u"Online classes"_s, .actions = {refreshButton()}}, this));
  auto *inner = new QWidget;
  column_ = new QVBoxLayout(inner);
  column_->setContentsMargins(16, 12, 16, 24);
  column_->setSpacing(8);
  // The search field sits between top_ and body_, outside both. redraw() empties only those two
  // layouts, so the field keeps its text and cursor while the list under it is rebuilt on each
  // keystroke.
  top_ = new QVBoxLayout;
  top_->setSpacing(8);
  column_->addLayout(top_);
  QPointer self(this);
  searchField_ = new PlatformSearch(u"Search classes"_s, [self](QString t) {
    if (self) self->setSearch(t);
  }, inner);
  searchField_->setObjectName(u"searchClasses"_s);
  searchField_->hide();
  column_->addWidget(searchField_);
  body_ = new QVBoxLayout;
  body_->setSpacing(8);
  column_->addLayout(body_);
  column_->addStretch(1);
  setContent(readableScroll(inner, 960));
}

// The width is capped at 960 like the readable column, less 60. A 960 wide screen leaves 900 and
// gets three columns, 600 leaves 540 and gets two, and 560 leaves 500 and gets one.
int OnlineClassesScreen::gridColumns() const {
  // the card's inner width in the readable column
  const int width = std::min(this->width(), 960) - 60;
  return width >= 860 ? 3 : width >= 520 ? 2 : 1;
}

void OnlineClassesScreen::resizeEvent(QResizeEvent *e) {
  LoadingScreen::resizeEvent(e);
  // Rebuilding on each resize step would be wasteful, so the form is redrawn only when the column
  // count differs from the one formCard() last laid out.
  if (formOpen_ && gridColumns() != shownColumns_) redraw();
}

QString OnlineClassesScreen::failureText(const QString &message) const {
  return message.isEmpty() ? u"Could not load your online classes."_s : message;
}

// Everything the screen needs goes out together; the taught sections follow the staff record.
QCoro::Task<Json> OnlineClassesScreen::fetch() {
  Session *session = sessionOfOnlineClasses(this);
  if (!session) throw ApiError(0, QString());
  ErpApi erp(freshRead() ? session->api.client.fresh() : session->api.client);
  const bool admin = adminView_;
  // A QCoro task starts running when it is called, so these requests overlap. The awaits below
  // only collect the results, and a failure in any of them fails the whole load.
  auto staffCall = erp.myStaffRecord();
  auto yearsCall = erp.academicYears();
  auto classesCall = erp.classes();
  auto sectionsCall = erp.sections();
  auto subjectsCall = erp.subjects();
  auto onlineCall = erp.onlineClasses();
  // Optional because the full staff list is requested for the admin view alone, where the form has
  // a teacher picker.
  std::optional<QCoro::Task<std::vector<StaffRecord>>> everyone;
  if (admin) everyone.emplace(erp.allStaff());
  const std::optional<StaffRecord> staff = co_await std::move(staffCall);
  const auto years = co_await std::move(yearsCall);
  const auto classes = co_await std::move(classesCall);
  const auto sections = co_await std::move(sectionsCall);
  const auto subjects = co_await std::move(subjectsCall);
  const auto online = co_await std::move(onlineCall);
  Json out = Json::object();
  if (everyone) {
    Json all = Json::array();
    for (const StaffRecord &s : co_await std::move(*everyone)) all.push_back(staffJson(s));
    out["all_staff"] = all;
  }
  std::vector<Json> timetable;
  if (staff) {
    // The timetable only serves to narrow the section list, so its failure is swallowed and the
    // load goes on with an empty one.
    try {
      timetable = co_await erp.timetableByTeacher(staff->id);
    } catch (...) {
    }
    Json me = staffJson(*staff);
    // staffJson() keeps only the id and the two name parts, so the display name is worked out here
    // while the full record is still at hand.
    me["name"] = ss(staff->name());
    out["staff"] = me;
  }
  out["sessions"] = listJson(years);
  out["classes"] = listJson(classes);
  // The narrowing happens before the data is handed over, so sections_ already holds just what the
  // form may offer, and the class picker follows from it.
  out["sections"] = listJson(pickableSections(sections, timetable, staff ? std::optional(staff->id) : std::nullopt, admin));
  out["subjects"] = listJson(subjects);
  out["online"] = listJson(online);
  co_return out;
}

// Replaces all loaded lists but leaves the form's entries, the filter and the search text alone,
// so a reload doesn't undo what the user has typed or picked.
void OnlineClassesScreen::present(const Json &data) {
  staff_.reset();
  if (const Json &me = member(data, "staff"); me.is_object()) {
    staff_ = staffFrom(me);
    staff_->profile = Json{{"name", ss(textAt(me, "name"))}};
  }
  allStaff_.clear();
  for (const Json &s : listOr(member(data, "all_staff"))) allStaff_.push_back(staffFrom(s));
  sessions_ = rowsOf(data, "sessions");
  classList_ = rowsOf(data, "classes");
  sections_ = rowsOf(data, "sections");
  subjects_ = rowsOf(data, "subjects");
  online_ = rowsOf(data, "online");
  // The default year is set only while none is chosen: the one marked current, otherwise the first
  // in the list. A year the user picked survives a reload.
  if (!form_.sessionId) {
    std::optional<QString> chosen;
    for (const Json &y : sessions_)
      if (isTrueAt(y, "is_current")) {
        chosen = textAt(y, "id");
        break;
      }
    if (!chosen) chosen = sessions_.empty() ? QString() : textAt(sessions_.front(), "id");
    form_.sessionId = chosen;
  }
  redraw();
}

// One reading of the clock serves both the sorting and the filtering, so a class can't change
// status between the two steps.
std::vector<Json> OnlineClassesScreen::shown() const {
  const QDateTime now = Clock::now();
  std::vector<Json> out;
  for (const Json &r : sortClasses(online_, now))
    if ((!filter_ || classStatus(r, now) == *filter_) && onlineClassMatches(r, search_)) out.push_back(r);
  return out;
}

// Looks through all classes, not just those shown, so the "Start class" button stays even when the
// filter or the search hides the running class. If several are running, the first in sorted order
// is taken.
std::optional<Json> OnlineClassesScreen::runningClass() const {
  const QDateTime now = Clock::now();
  for (const Json &r : sortClasses(online_, now))
    if (classStatus(r, now) == ClassStatus::ongoing) return r;
  return std::nullopt;
}

void OnlineClassesScreen::setStatusFilter(std::optional<ClassStatus> filter) {
  filter_ = filter;
  redraw();
}

void OnlineClassesScreen::setSearch(const QString &text) {
  search_ = text;
  redraw();
}

void OnlineClassesScreen::openForm() {
  formOpen_ = true;
  redraw();
  // redraw() creates the title field, so the focus can only be set after it.
  if (titleEdit_) titleEdit_->setFocus();
}

// The academic year is left as it is, so the next class is scheduled in the same one. Resetting
// edited_ turns the form from editing back to scheduling.
void OnlineClassesScreen::clearForm() {
  form_.title.clear();
  form_.classId.reset();
  form_.sectionId.reset();
  form_.subjectId.reset();
  form_.teacherId.reset();
  form_.date.clear();
  form_.start.clear();
  form_.end.clear();
  edited_.reset();
}

void OnlineClassesScreen::closeForm() {
  clearForm();
  formOpen_ = false;
  redraw();
}

// Fills the form from a row and remembers the row, whose id save() needs for the update. A row
// without an academic year leaves the current choice in place. The times are cut to the hour and
// minute form that pickClock() can split.
void OnlineClassesScreen::editRow(const Json &row) {
  edited_ = row;
  form_.title = textAt(row, "title");
  if (auto y = idAt(row, "academic_year_id")) form_.sessionId = y;
  form_.classId = idAt(row, "class_id");
  form_.sectionId = idAt(row, "section_id");
  form_.subjectId = idAt(row, "subject_id");
  form_.teacherId = idAt(row, "teacher_id");
  form_.date = textAt(row, "class_date");
  form_.start = formClock(textAt(row, "start_time"));
  form_.end = formClock(textAt(row, "end_time"));
  openForm();
}

// Sections and subjects are offered by class, so a new class clears both; otherwise ids belonging
// to the old class could be sent.
void OnlineClassesScreen::chooseClass(const std::optional<QString> &classId) {
  form_.classId = classId;
  form_.sectionId.reset();
  form_.subjectId.reset();
  redraw();
}

// For the id fields an empty value means "nothing chosen" and is stored as nullopt. The class is
// not handled here because it must go through chooseClass().
void OnlineClassesScreen::setFormValue(const char *key, const QString &value) {
  const QByteArray k(key);
  const std::optional<QString> id = value.isEmpty() ? std::nullopt : std::optional(value);
  if (k == "title") form_.title = value;
  else if (k == "session") form_.sessionId = id;
  else if (k == "section") form_.sectionId = id;
  else if (k == "subject") form_.subjectId = id;
  else if (k == "teacher") form_.teacherId = id;
  else if (k == "date") form_.date = value;
  else if (k == "start") form_.start = value;
  else if (k == "end") form_.end = value;
  // A redraw replaces the title field, so a title change is stored without one.
  if (k != "title") redraw();
}

// Builds the same request for creating and updating. Names go along with the ids, looked up in the
// loaded lists.
Json OnlineClassesScreen::body() const {
  const auto opt = [](const std::optional<QString> &v) { return v ? Json(ss(*v)) : Json(); };
  QString teacherName;
  std::optional<QString> teacherId;
  // An admin picks the teacher in the form; anyone else schedules for their own staff record,
  // whatever form_.teacherId holds.
  if (adminView_) {
    teacherId = form_.teacherId;
    for (const StaffRecord &s : allStaff_)
      if (teacherId && s.id == *teacherId) {
        teacherName = staffName(s);
        break;
      }
  } else if (staff_) {
    teacherId = staff_->id;
    teacherName = textAt(staff_->profile, "name");
  }
  Json b = Json::object();
  b["title"] = ss(form_.title.trimmed());
  b["academic_year_id"] = opt(form_.sessionId);
  b["session_name"] = ss(nameOf(sessions_, form_.sessionId));
  b["class_id"] = opt(form_.classId);
  b["class_name"] = ss(nameOf(classList_, form_.classId));
  b["section_id"] = opt(form_.sectionId);
  b["section_name"] = ss(u"Section "_s + nameOf(sections_, form_.sectionId));
  b["class_date"] = ss(form_.date);
  b["teacher_id"] = opt(teacherId);
  b["teacher_name"] = ss(teacherName);
  b["subject_id"] = opt(form_.subjectId);
  b["subject_name"] = ss(nameOf(subjects_, form_.subjectId));
  b["start_time"] = ss(form_.start);
  b["end_time"] = ss(form_.end);
  // Unset ids are null at this point and are left out of the request, while empty texts stay.
  // erase() already returns the next entry, so the iterator is advanced only when nothing was
  // removed.
  for (auto it = b.begin(); it != b.end();) it = it->is_null() ? b.erase(it) : std::next(it);
  return b;
}

QCoro::Task<void> OnlineClassesScreen::save() {
  // One save at a time: saving_ stays set until the reply is in, and formCard() disables both
  // buttons while it is.
  if (saving_) co_return;
  const OnlineClassForm check{form_.classId, form_.date,      form_.end,       staff_.has_value(), adminView_, form_.sectionId,
                              form_.sessionId, form_.start,   form_.subjectId, form_.teacherId,    form_.title};
  if (const std::optional<QString> problem = validateOnlineClass(check)) {
    showSnack(this, *problem);
    co_return;
  }
  Session *session = sessionOfOnlineClasses(this);
  if (!session) co_return;
  // The request and the edited row are copied before the wait, so what happens to the form
  // meanwhile can't change what is sent or turn an update into a new class.
  const Json sent = body();
  const std::optional<Json> editing = edited_;
  saving_ = true;
  redraw();
  QPointer self(this);
  std::optional<QString> failure;
  try {
    ErpApi erp(once(this, session->api.client));
    if (editing) co_await erp.updateOnlineClass(textAt(*editing, "id"), sent);
    else co_await erp.createOnlineClass(sent);
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (...) {
    failure = u"Couldn't save the online class"_s;
  }
  // The screen may have been closed during the request, in which case no member may be touched.
  // The failure text is a local and can be filled in before this check.
  if (!self) co_return;
  saving_ = false;
  // A failed save keeps the form open with its entries, and the redraw enables the buttons again.
  if (failure) {
    redraw();
    showSnack(this, *failure);
    co_return;
  }
  // Reads the copy, because clearForm() below resets edited_.
  showSnack(this, editing ? u"Online class updated ✓"_s : u"Online class scheduled ✓"_s);
  clearForm();
  formOpen_ = false;
  redraw();
  // The saved class isn't added to online_ by hand; it appears with this new read.
  co_await refreshClasses();
}

// Takes the row by value because it is used again after the dialog and the request, when the list
// it came from may have been replaced.
QCoro::Task<void> OnlineClassesScreen::remove(Json row) {
  QPointer self(this);
  const QString title = textAt(row, "title");
  ConfirmArgs question{.title = u"Delete online class"_s,
                       .text = u"Delete \""_s + (title.isEmpty() ? u"this online class"_s : title) + u"\"? It is removed for the whole school."_s,
                       .confirm = u"Delete"_s,
                       .danger = true};
  auto asking = confirmDialog(this, std::move(question));
  const bool yes = co_await std::move(asking);
  if (!self || !yes) co_return;
  Session *session = sessionOfOnlineClasses(this);
  if (!session) co_return;
  const QString id = textAt(row, "id");
  std::optional<QString> failure;
  try {
    co_await ErpApi(once(this, session->api.client)).deleteOnlineClass(id);
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (...) {
    failure = u"Couldn't delete the online class"_s;
  }
  if (!self) co_return;
  if (failure) {
    showSnack(this, *failure);
    co_return;
  }
  // If the deleted class was being edited, the form goes back to an empty schedule form, so saving
  // can't try to update a class that is gone.
  if (edited_ && textAt(*edited_, "id") == id) clearForm();
  showSnack(this, (title.isEmpty() ? u"Online class"_s : title) + u" deleted ✓"_s);
  // The row is taken out at once, so it disappears even if the refresh after it fails.
  online_.erase(std::remove_if(online_.begin(), online_.end(), [&](const Json &r) { return textAt(r, "id") == id; }), online_.end());
  redraw();
  co_await refreshClasses();
}

// The list alone is read again; a reply overtaken by a newer refresh is dropped, and a failed
// refresh leaves the list as it was.
QCoro::Task<void> OnlineClassesScreen::refreshClasses() {
  Session *session = sessionOfOnlineClasses(this);
  if (!session) co_return;
  // Taken before the wait. If a second refresh starts meanwhile, the counter moves from 1 to 2 and
  // the first reply, still holding 1, no longer matches.
  const quint64 ticket = ++refreshTicket_;
  QPointer self(this);
  std::optional<std::vector<Json>> rows;
  try {
    rows = co_await ErpApi(session->api.client.fresh()).onlineClasses();
  } catch (...) {
  }
  if (!self || ticket != refreshTicket_ || !rows) co_return;
  online_ = std::move(*rows);
  redraw();
}

// Opens on the form's date, or on today when that is empty or unreadable. The choice is stored as
// ISO text, which parseIsoDate() can read the next time.
QCoro::Task<void> OnlineClassesScreen::pickDay() {
  QPointer self(this);
  const QDate initial = parseIsoDate(form_.date).value_or(Clock::today());
  DatePickArgs args = dateArgs(initial, QDate(2020, 1, 1), QDate(2100, 1, 1));
  const std::optional<QDate> day = co_await pickDate(this, std::move(args));
  if (self && day) setFormValue("date", isoDate(*day));
}

QCoro::Task<void> OnlineClassesScreen::pickClock(bool start) {
  QPointer self(this);
  const QString current = start ? form_.start : form_.end;
  QTime initial(9, 0);
  // "14:30" opens the picker at 14:30. An empty value doesn't split into two parts and keeps
  // 09:00, and an impossible time such as "25:10" is not a valid QTime and falls back to it as
  // well.
  if (const QStringList parts = current.split(u':'); parts.size() == 2) {
    bool hOk = false, mOk = false;
    const int h = parts[0].toInt(&hOk), m = parts[1].toInt(&mOk);
    initial = QTime(hOk ? h : 9, mOk ? m : 0);
    if (!initial.isValid()) initial = QTime(9, 0);
  }
  const std::optional<QTime> picked = co_await pickTime(this, initial);
  if (self && picked) setFormValue(start ? "start" : "end", clockText(*picked));
}

// The callbacks hold their own copies of the row and link, since the list may be redrawn or
// replaced while the menu is open.
void OnlineClassesScreen::showActions(const Json &row) {
  QPointer self(this);
  const QString link = meetingLink(row);
  QList<PlatformAction> actions{
      {false, KvIcon::openInNew, u"Open join link"_s, [self, link] {
         if (self) openExternal(self, link);
       }},
      {false, KvIcon::layers, u"Copy join link"_s, [self, link] {
         if (self) copyLink(self, link);
       }},
  };
  const Session *session = sessionOfOnlineClasses(this);
  const QString userId = session && session->user() ? session->user()->id : QString();
  // Whether "Edit" and "Delete" appear is decided by classChangesOffered() from the staff id, the
  // user id and the view. Without a session the user id is empty.
  const ClassChanges offered =
      classChangesOffered(row, staff_ ? std::optional(staff_->id) : std::nullopt, userId, adminView_);
  if (offered.edit)
    actions.push_back({false, KvIcon::document, u"Edit"_s, [self, row] {
                         if (self) self->editRow(row);
                       }});
  if (offered.remove)
    actions.push_back({true, KvIcon::trash, u"Delete"_s, [self, row] {
                         if (self) self->remove(row);
                       }});
  const QString title = textAt(row, "title", u"Online class"_s);
  showPlatformActions(this, std::move(actions), title, classWhen(row));
}

// The heading is the subject, else the title, else a general text, followed by the place:
// "Physics" in "Class 10", "Section B" reads "Physics · 10-B".
QWidget *OnlineClassesScreen::classRow(const Json &row, QWidget *host) {
  const QString subject = textAt(row, "subject_name");
  QString title = !subject.isEmpty() ? subject : textAt(row, "title");
  if (title.isEmpty()) title = u"Online class"_s;
  if (const QString place = classPlace(row); !place.isEmpty()) title += u" · "_s + place;
  QStringList sub{shortClassTime(row, Clock::today())};
  const QString teacher = textAt(row, "teacher_name");
  // The admin view names the teacher. Otherwise the class title goes here, but only when the
  // subject took the heading, so the title isn't shown twice.
  if (adminView_ && !teacher.isEmpty()) sub << teacher;
  else if (!subject.isEmpty()) sub << textAt(row, "title");
  sub.removeAll(QString());
  const ClassStatus status = classStatus(row, Clock::now());
  // Whatever is neither ongoing nor scheduled is shown as "Done".
  auto *chip = status == ClassStatus::ongoing    ? new KvChip(u"Live"_s, KvTone::ok, host)
               : status == ClassStatus::scheduled ? new KvChip(u"Scheduled"_s, KvTone::neutral, host)
                                                  : new KvChip(u"Done"_s, KvTone::neutral, host);
  chip->setObjectName(u"classStatus"_s);
  QPointer self(this);
  auto *r = new PlatformRow({.icon = std::nullopt, .title = title, .subtitle = sub.join(u" · "_s), .trailing = chip,
                             .onTap = [self, row] {
                               if (self) self->showActions(row);
                             },
                             .leading = new PlatformIconBox(u"video"_s, 20, host)},
                            host);
  r->setObjectName(u"onlineClassRow"_s);
  r->setAccessibleName(title);
  return r;
}

// Builds the form anew from form_ on every redraw. Each control writes its value back to form_ as
// it changes, so nothing is lost when the widgets are replaced.
QWidget *OnlineClassesScreen::formCard(QWidget *host) {
  auto *inner = new QWidget(host);
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(12);
  QPointer self(this);
  titleEdit_ = new QLineEdit(form_.title, inner);
  titleEdit_->setObjectName(u"classTitle"_s);
  titleEdit_->setPlaceholderText(u"e.g. Chapter 5 revision — Trigonometry"_s);
  limitLength(titleEdit_, 200);
  connect(titleEdit_, &QLineEdit::textEdited, this, [this](const QString &t) { form_.title = t; });
  col->addWidget(new FieldLabel(u"Meeting Title *"_s, titleEdit_, inner));

  // The fields are collected in reading order first and placed in the grid at the end, once the
  // column count is known.
  std::vector<QWidget *> cells;
  const auto picker = [&](const QString &label, const std::optional<QString> &value, std::vector<Choice> choices,
                          std::function<void(QString)> changed, const QString &name, std::optional<QString> emptyHint = std::nullopt) {
    auto *p = new KvPicker({.label = label, .value = value, .choices = std::move(choices), .onChanged = std::move(changed),
                            .emptyHint = std::move(emptyHint), .labelAbove = true},
                           inner);
    p->setObjectName(name);
    cells.push_back(p);
  };
  std::vector<Choice> sessionChoices;
  for (const Json &y : sessions_) sessionChoices.push_back({textAt(y, "id"), textAt(y, "name")});
  picker(u"Session *"_s, form_.sessionId, sessionChoices, [self](QString v) {
    if (self) self->setFormValue("session", v);
  }, u"pickSession"_s);
  // Only classes owning at least one offered section are listed, so a teacher isn't led to a class
  // in which no section can be picked.
  QSet<QString> owning;
  for (const Json &s : sections_) owning.insert(textAt(s, "class_id"));
  std::vector<Choice> classChoices;
  for (const Json &c : classesInOrder(classList_))
    if (owning.contains(textAt(c, "id"))) classChoices.push_back({textAt(c, "id"), textAt(c, "name")});
  picker(u"Class *"_s, form_.classId, classChoices, [self](QString v) {
    if (self) self->chooseClass(v.isEmpty() ? std::nullopt : std::optional(v));
  }, u"pickClass"_s);
  std::vector<Choice> sectionChoices;
  if (form_.classId)
    for (const Json &s : sections_)
      if (textAt(s, "class_id") == *form_.classId) sectionChoices.push_back({textAt(s, "id"), u"Section "_s + textAt(s, "name")});
  picker(u"Section *"_s, form_.sectionId, sectionChoices, [self](QString v) {
    if (self) self->setFormValue("section", v);
  }, u"pickSection"_s, form_.classId ? u"No sections"_s : u"Pick a class first"_s);

  const auto tap = [&](const QString &label, const QString &shown, std::function<void()> onTap, KvIcon icon, const QString &name) {
    auto *f = new PlatformTapField(shown.isEmpty() ? u"Select"_s : shown, std::move(onTap), icon, inner);
    f->setObjectName(name);
    f->setAccessibleName(label);
    cells.push_back(new FieldLabel(label, f, inner));
  };
  tap(u"Date *"_s, form_.date.isEmpty() ? QString() : fmtClassDate(form_.date), [self] {
    if (self) self->pickDay();
  }, KvIcon::document, u"pickDate"_s);
  std::vector<Choice> subjectList;
  for (const Json &s : subjectChoices(subjects_, form_.classId)) subjectList.push_back({textAt(s, "id"), textAt(s, "name")});
  picker(u"Subject *"_s, form_.subjectId, subjectList, [self](QString v) {
    if (self) self->setFormValue("subject", v);
  }, u"pickSubject"_s);
  tap(u"Start Time *"_s, form_.start.isEmpty() ? QString() : fmtClassTime(form_.start), [self] {
    if (self) self->pickClock(true);
  }, KvIcon::refresh, u"pickStart"_s);
  tap(u"End Time *"_s, form_.end.isEmpty() ? QString() : fmtClassTime(form_.end), [self] {
    if (self) self->pickClock(false);
  }, KvIcon::refresh, u"pickEnd"_s);
  if (adminView_) {
    std::vector<Choice> teachers;
    for (const StaffRecord &s : allStaff_) teachers.push_back({s.id, staffName(s)});
    picker(u"Teacher Name *"_s, form_.teacherId, teachers, [self](QString v) {
      if (self) self->setFormValue("teacher", v);
    }, u"pickTeacher"_s);
  } else {
    auto *teacher = new QLineEdit(staff_ ? textAt(staff_->profile, "name") : u"—"_s, inner);
    teacher->setObjectName(u"teacherName"_s);
    teacher->setReadOnly(true);
    cells.push_back(new FieldLabel(u"Teacher"_s, teacher, inner));
  }
  const int columns = gridColumns();
  shownColumns_ = columns;
  auto *grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(12);
  // Fills row by row: with three columns, cell 4 (the subject) lands in row 1, column 1, counting
  // from 0.
  for (int i = 0; i < int(cells.size()); ++i) grid->addWidget(cells[size_t(i)], i / columns, i % columns);
  for (int c = 0; c < columns; ++c) grid->setColumnStretch(c, 1);
  col->addLayout(grid);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto *cancel = new QPushButton(u"Cancel"_s, inner);
  cancel->setObjectName(u"cancelClass"_s);
  cancel->setEnabled(!saving_);
  connect(cancel, &QPushButton::clicked, this, [this] { closeForm(); });
  buttons->addWidget(cancel);
  auto *saveButton = new QPushButton(edited_ ? u"Save changes"_s : u"Schedule"_s, inner);
  saveButton->setObjectName(u"saveClass"_s);
  saveButton->setProperty("kind", u"filled"_s);
  saveButton->setIcon(kvKeyIcon(u"video"_s, Qt::white));
  saveButton->setEnabled(!saving_);
  connect(saveButton, &QPushButton::clicked, this, [self] {
    if (self) self->save();
  });
  // Return goes through the button and not straight to save(), so it does nothing while the button
  // is disabled during a save.
  connect(titleEdit_, &QLineEdit::returnPressed, saveButton, &QPushButton::click);
  buttons->addWidget(saveButton);
  col->addLayout(buttons);
  auto *card = new KvCard(inner, edited_ ? u"Edit online class"_s : u"Schedule an online class"_s, {14, 14, 14, 14}, host);
  card->setObjectName(u"classForm"_s);
  return card;
}

// Rebuilds everything but the app bar and the search field from the current members. It may run at
// any time, from the ticker as well as from user actions, so all lasting state must live in
// members and not in the widgets.
void OnlineClassesScreen::redraw() {
  // the control that had the focus gets it back in the new drawing
  const QWidget *focused = focusWidget();
  // Focus is remembered by object name because the widget itself won't outlive the rebuild. A
  // control without a name loses the focus.
  const QString focusName = focused && isAncestorOf(focused) ? focused->objectName() : QString();
  // Cleared before the layouts are emptied, so it never points to a removed field; formCard() sets
  // it again if the form is open.
  titleEdit_ = nullptr;
  clearLayout(top_);
  clearLayout(body_);
  QWidget *host = column_->parentWidget();
  QPointer self(this);
  if (!adminView_ && !staff_) {
    auto *l = plainLine(u"Your login isn't linked to a staff record yet."_s, host, Kv::warnText, 13, 500);
    l->setObjectName(u"noStaffRecord"_s);
    top_->addWidget(l);
  }
  const QDateTime now = Clock::now();
  if (!online_.empty()) {
    QStringList labels;
    int selected = 0;
    for (int i = 0; i < 4; ++i) {
      const std::optional<ClassStatus> f = filters[i];
      qint64 n = 0;
      // Counts cover all loaded classes and ignore the search text, so the numbers on the segments
      // stay put while the user types.
      for (const Json &r : online_)
        if (!f || classStatus(r, now) == *f) ++n;
      labels << (f ? classStatusLabel(*f) : u"All"_s) + u' ' + QString::number(n);
      if (f == filter_) selected = i;
    }
    auto *segments = new PlatformSegments(labels, selected, [self](int i) {
      if (self) self->setStatusFilter(filters[i]);
    }, host);
    segments->setObjectName(u"statusFilter"_s);
    top_->addWidget(segments);
  }
  searchField_->setVisible(!online_.empty());
  const std::vector<Json> rows = shown();
  if (online_.empty()) {
    body_->addWidget(new PlatformRow({.icon = KvIcon::cloudOff, .title = u"Nothing scheduled yet"_s,
                                        .subtitle = u"Classes you schedule appear here"_s},
                                       host));
  } else if (rows.empty()) {
    // The message names the status only when the filter alone emptied the list; with a search text
    // the search may be the cause.
    const QString what = !search_.trimmed().isEmpty() || !filter_ ? u"No class matches"_s
                                                                 : u"No "_s + classStatusLabel(*filter_).toLower() + u" classes"_s;
    auto *none = new PlatformRow({.icon = KvIcon::search, .title = what, .subtitle = u"Try another filter or search"_s}, host);
    none->setObjectName(u"noClassMatches"_s);
    body_->addWidget(none);
  }
  for (const Json &r : rows) body_->addWidget(classRow(r, host));

  const std::optional<Json> running = runningClass();
  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  // A running class puts "Start class" first, and scheduling moves to a second button below. With
  // the form open neither scheduling button is shown.
  if (running) {
    auto *start = new QPushButton(u"Start class"_s, host);
    start->setObjectName(u"startClass"_s);
    start->setProperty("kind", u"filled"_s);
    const QString link = meetingLink(*running);
    connect(start, &QPushButton::clicked, this, [self, link] {
      if (self) openExternal(self, link);
    });
    buttons->addWidget(start);
  } else if (!formOpen_) {
    auto *schedule = new QPushButton(u"Schedule a class"_s, host);
    schedule->setObjectName(u"scheduleClass"_s);
    schedule->setProperty("kind", u"filled"_s);
    connect(schedule, &QPushButton::clicked, this, [this] { openForm(); });
    buttons->addWidget(schedule);
  }
  if (running && !formOpen_) {
    auto *another = new QPushButton(u"Schedule another"_s, host);
    another->setObjectName(u"scheduleAnother"_s);
    connect(another, &QPushButton::clicked, this, [this] { openForm(); });
    buttons->addWidget(another);
  }
  buttons->addStretch(1);
  body_->addSpacing(6);
  body_->addLayout(buttons);
  if (formOpen_) body_->addWidget(formCard(host));
  // Object names can repeat, as each class row has the same one, so the first match that isn't
  // hidden gets the focus.
  if (!focusName.isEmpty())
    for (QWidget *again : findChildren<QWidget *>(focusName))
      if (!again->isHidden()) {
        again->setFocus();
        break;
      }
}

} // namespace kavrel::ai_assist
