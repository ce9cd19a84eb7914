/*
 * Builds the teacher's home page from one Json snapshot, which holds tile counts, the next class,
 * classes taught and announcements. The constructor draws a cached snapshot if there is one, fetch
 * gathers fresh values into a copy, and present stores that copy, caches it and redraws. redraw
 * reads its figures and rows from the snapshot, so a missing or null key has to show as a dash, a
 * spinner or nothing. openNotice is the other path that changes the snapshot: it removes one
 * unread mark after the server accepts it, then caches and redraws in the same way.
 */
#include "features/teacher/teacher_home_screen.h"

#include "core/access/school_members.h"
#include "core/api/comm_api.h"
#include "core/api/erp_api.h"
#include "core/net/swr.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "core/values/platform_format.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/common/once_writes.h"
#include "features/shell/open_by_href.h"
#include "features/teacher/desk_kit.h"
#include "features/teacher/teacher_data.h"
#include "features/teacher/teacher_day.h"
#include "features/teacher/teacher_desk_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::teacher {

const QString TeacherHomeScreen::cacheKey = u"teacher-home"_s;

namespace {

// Keeps the five fields that the notice rows read, so a cached notice draws the same way as a
// fresh one. The id must stay as it is, because redraw looks it up in unreadMap.
Json announcementJson(const Announcement &a) {
  return Json{{"id", ss(a.id)},
              {"title", ss(a.title)},
              {"body", ss(a.body)},
              {"created_at", ss(a.createdAt)},
              {"is_pinned", a.isPinned}};
}

// A missing, null or non-numeric value gives a dash, so a shown 0 is a real count. fetch relies on
// this when it sets counts to null before reading them again.
QString countTextTeacherHome(const Json &snapshot, const char *key) {
  auto it = snapshot.find(key);
  if (it == snapshot.end() || !it->is_number()) return u"—"_s;
  return textOf(*it);
}

// The greeting banner.
QWidget *hero(const QString &title, const QString &subtitle, QWidget *action) {
  auto *box = new QWidget;
  box->setObjectName(u"homeHero"_s);
  box->setAttribute(Qt::WA_StyledBackground, true);
  // The selector names the box itself, so the gradient and rounded corners don't spread to the
  // labels and button inside it.
  box->setStyleSheet(u"#homeHero { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); "
                     "border-radius: 20px; }"_s.arg(kvCss(Kv::brand), kvCss(opaque(0x2B6EF2))));
  auto *line = new QHBoxLayout(box);
  line->setContentsMargins(20, 18, 12, 18);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(4);
  QLabel *t = deskText(title, 22, 700, Kv::white, box);
  t->setObjectName(u"heroTitle"_s);
  texts->addWidget(t);
  if (!subtitle.isEmpty()) {
    QLabel *s = deskText(subtitle, 13.5, 500, opaque(0xDCE6FF), box);
    s->setObjectName(u"heroSubtitle"_s);
    texts->addWidget(s);
  }
  line->addLayout(texts, 1);
  // Adding the widget to this layout also makes the banner its parent. An action that must outlive
  // the banner has to be moved out before the banner is deleted, as redraw does with the refresh
  // button.
  if (action) line->addWidget(action, 0, Qt::AlignTop);
  return box;
}

// One announcement: dot, pin, title with "New", one line of body, the day it was posted.
class NoticeRow : public QWidget {
public:
  // The callback may be empty; the mouse and key handlers check it before calling. The row takes
  // its colours and chip from the unread flag once, so a change of state needs a new row, which
  // redraw builds.
  NoticeRow(const Json &notice, bool unread, std::function<void()> open, QWidget *parent = nullptr)
      : QWidget(parent), unread_(unread), open_(std::move(open)) {
    setObjectName(u"noticeRow"_s);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    const QString title = strOf(notice, "title");
    QString body = strOf(notice, "body").trimmed();
    // Line breaks and runs of spaces become one space, so a body of several paragraphs fits the
    // single line.
    body.replace(QRegularExpression(u"\\s+"_s), u" "_s);
    const QString day = platformShortDate(strOf(notice, "created_at"));
    // Screen readers get the unread state in words, since the dot and the weight say nothing to
    // them: an unread "Sports day" with body "Bring shoes" reads "Sports day, new, Bring shoes".
    setAccessibleName(title + (unread ? u", new"_s : QString()) + (body.isEmpty() ? QString() : u", "_s + body));
    setToolTip(plainToolTip(body.isEmpty() ? title : title + u"\n"_s + body));
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(14, 12, 14, 12);
    line->setSpacing(10);
    auto *dot = new QLabel(this);
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(u"background: %1; border-radius: 4px;"_s.arg(kvCss(unread ? Kv::brand : Kv::rim)));
    line->addWidget(dot, 0, Qt::AlignVCenter);
    if (notice.value("is_pinned", false)) {
      auto *pin = new QLabel(this);
      pin->setPixmap(kvKeyPixmap(u"pin"_s, kvColor(Kv::secondary), 16, devicePixelRatioF()));
      pin->setAccessibleName(u"Pinned"_s);
      pin->setToolTip(u"Pinned"_s);
      line->addWidget(pin, 0, Qt::AlignVCenter);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *top = new QHBoxLayout;
    title_ = deskText(title, 14.5, unread ? 700 : 500, Kv::ink, this);
    title_->setWordWrap(false);
    // With the Ignored policy below, this lets the label shrink under its text's width. Otherwise
    // a long title would set the row's minimum width and never be cut with an ellipsis.
    title_->setMinimumWidth(1);
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(title_, 1);
    if (unread) {
      auto *chip = new KvChip(u"New"_s, KvTone::brand, this);
      chip->setObjectName(u"newChip"_s);
      top->addWidget(chip);
    }
    texts->addLayout(top);
    if (!body.isEmpty()) {
      body_ = deskText(body, 12.5, 400, Kv::secondary, this);
      body_->setWordWrap(false);
      body_->setMinimumWidth(1);
      body_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      texts->addWidget(body_);
    }
    fullTitle_ = title;
    fullBody_ = body;
    line->addLayout(texts, 1);
    QLabel *when = deskText(day, 12, 500, Kv::muted, this);
    when->setWordWrap(false);
    line->addWidget(when, 0, Qt::AlignTop);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintRoundedBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, Kv::white, unread_ ? Kv::outlineBorder : Kv::rim,
                    unread_ ? 1.4 : 1);
  }
  // Cuts from the kept full strings, not from the labels' present text, so words come back when
  // the row grows wider. body_ stays null when the notice has no body.
  void resizeEvent(QResizeEvent *) override {
    elide(title_, fullTitle_);
    if (body_) elide(body_, fullBody_);
  }
  void mouseReleaseEvent(QMouseEvent *e) override {
    // A press that is dragged off the row and released outside doesn't open the notice.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && open_) open_();
  }
  void keyPressEvent(QKeyEvent *e) override {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && open_) open_();
    else QWidget::keyPressEvent(e);
  }

private:
  // A label that has no width yet keeps its text; eliding to zero would leave nothing readable.
  static void elide(QLabel *l, const QString &full) {
    if (l->width() > 0) l->setText(l->fontMetrics().elidedText(full, Qt::ElideRight, l->width()));
  }
  bool unread_;
  std::function<void()> open_;
  QLabel *title_ = nullptr;
  QLabel *body_ = nullptr;
  QString fullTitle_, fullBody_;
};

} // namespace

// The content is set up first because redraw fills column_, and the cached snapshot is copied in
// before redraw so that the first drawing already shows it. With nothing cached, the tiles show
// dashes until present runs.
TeacherHomeScreen::TeacherHomeScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"teacherHomeScreen"_s);
  setContent(deskScroll(column_, 960));
  refreshButton()->show();
  const std::optional<Json> cached = Swr::peek(cacheKey);
  if (cached) snapshot_ = *cached;
  redraw();
  if (cached) showingKept();
}

namespace {

// The announcements, then the unread notice notifications; neither fails the home.
QCoro::Task<Json> loadNotices(CommApi comm, QString today) {
  Json out = Json::object();
  try {
    const std::vector<Announcement> all = co_await comm.announcements(100);
    Json list = Json::array();
    for (const Announcement &a : latestNotices(all, today)) list.push_back(announcementJson(a));
    out["notices"] = list;
    out["noticesFailed"] = false;
  } catch (...) {
    out["noticesFailed"] = true;
  }
  try {
    const std::vector<Json> notes = co_await comm.notifications();
    Json map = Json::object();
    const QHash<QString, QString> unread = unreadNoticeNotifications(notes);
    // Maps announcement id to notification id: redraw tests the key to mark a row as new, and
    // openNotice sends the value to mark it read.
    for (auto it = unread.cbegin(); it != unread.cend(); ++it) map[ss(it.key())] = ss(it.value());
    out["unreadMap"] = map;
  } catch (...) {
  }
  co_return out;
}

// Turns a read that throws into an empty optional, so the caller can await it without a try block
// and skip just the values that depend on it.
template <typename T> QCoro::Task<std::optional<T>> settled(QCoro::Task<T> task) {
  try {
    co_return co_await std::move(task);
  } catch (...) {
    co_return std::nullopt;
  }
}

} // namespace

QCoro::Task<Json> TeacherHomeScreen::fetch() {
  QPointer<Session> session = sessionOf(this);
  Json snap = snapshot_; // the last values stay where a read gives nothing new
  if (!session) co_return snap;
  ApiClient &client = readClient(*session, readOnce_);
  ErpApi erp(client);
  CommApi comm(client);
  // Read once, so the date sent to the server, the weekday and the time used for the next period
  // all come from the same moment, even if midnight passes during the reads.
  const QDateTime now = Clock::now();
  const QString today = isoDate(now.date());

  // Everything that needs nothing else goes out at once.
  auto homeworkRead = settled(erp.homework());
  auto noticesRead = loadNotices(comm, today);
  QCoro::Task<qint64> unreadRead = comm.unreadCount();
  auto leaveRead = settled(client.get(u"/api/erp/student-leave?status=pending&limit=100"_s));
  auto subjectsRead = settled(erp.subjects());
  auto attendanceRead = settled(erp.attendanceOn(today));
  auto sectionsRead = settled(loadTeacherSections(erp));

  // These belong to the current day or are waiting work, so an old figure would mislead: a failed
  // read shows a dash. Weekly counts, classes, students and notices aren't cleared and keep their
  // last values.
  for (const char *k : {"periodsToday", "toMark", "toReview", "pendingLeave"}) snap[k] = nullptr;
  snap["next"] = nullptr;

  const std::optional<TeacherSections> sections = co_await std::move(sectionsRead);
  const bool linked = sections && sections->staff;
  // Needs the sections first, so it can't start with the reads above. It is started as soon as
  // they are known and awaited near the end, overlapping the reads in between.
  std::optional<QCoro::Task<std::optional<std::vector<StudentRecord>>>> studentsRead;
  if (linked) {
    int weekly = 0;
    for (const Json &e : sections->timetable)
      if (!isBreak(e)) ++weekly;
    // Breaks are left out: 30 timetable entries with 5 breaks give 25.
    snap["periodsWeek"] = weekly;
    snap["classesTaught"] = sections->taughtIds.size();
    studentsRead.emplace(settled(loadMyStudents(erp, *sections)));
  }

  const std::optional<std::vector<Json>> subjects = co_await std::move(subjectsRead);
  const std::optional<std::vector<Json>> attendance = co_await std::move(attendanceRead);
  if (linked && subjects) {
    QHash<QString, QString> names;
    for (const Json &s : *subjects) names.insert(textAt(s, "id"), textAt(s, "name"));
    Json classes = Json::array();
    for (const MyClass &c : myClassesOf(sections->timetable, names, sections->labels))
      classes.push_back(Json{{"n", c.n}, {"section", ss(c.section)}, {"subject", ss(c.subject)}});
    snap["myClasses"] = classes;
    // The class list needs no register data and is already set, so a failed attendance read costs
    // only today's values.
    if (attendance) {
      // Qt numbers Monday as 1 and Sunday as 7, while the timetable days passed here start at 0: a
      // Wednesday, 3, becomes 2.
      const std::vector<Json> periods = periodsOn(sections->timetable, now.date().dayOfWeek() - 1);
      snap["periodsToday"] = periods.size();
      snap["toMark"] = sectionsToMark(periods, *attendance);
      if (std::optional<Json> next = nextPeriod(periods, format24(now.time()))) {
        const QString subject = names.value(textAt(*next, "subject_id"));
        const QString section = sections->of(next->value("section_id", Json()));
        // Falls back to the period number when the subject has no known name: "Maths · 7B" or
        // "Period 3 · 7B".
        QString title = subject.isEmpty() ? u"Period "_s + textAt(*next, "period_no") : subject;
        if (!section.isEmpty()) title += u" · "_s + section;
        // Keeps hours and minutes, so "09:30:00" becomes "09:30".
        snap["next"] = Json{{"title", ss(title)},
                            {"subtitle", ss(u"Period "_s + textAt(*next, "period_no"))},
                            {"start", ss(textAt(*next, "start_time").left(5))}};
      }
    }
  }
  if (std::optional<std::vector<Json>> homework = co_await std::move(homeworkRead))
    snap["toReview"] = homeworkToReview(*homework, linked ? std::optional<QString>(sections->staff->id) : std::nullopt);
  if (std::optional<Json> leave = co_await std::move(leaveRead)) {
    int pending = 0;
    // The status is checked again here, so a row in any other state doesn't add to the count even
    // if the reply holds one.
    for (const Json &row : ApiClient::items(*leave))
      if (textAt(row, "status") == u"pending") ++pending;
    snap["pendingLeave"] = pending;
  }
  // This read isn't wrapped in settled, so its error leaves fetch and the values gathered in snap
  // are not returned.
  snap["unread"] = co_await std::move(unreadRead);
  if (studentsRead)
    if (std::optional<std::vector<StudentRecord>> students = co_await std::move(*studentsRead))
      snap["students"] = students->size();
  const Json notices = co_await std::move(noticesRead);
  snap["noticesFailed"] = notices.value("noticesFailed", false);
  // The key is absent after a failed read, so the older list stays in the snapshot, while
  // noticesFailed, written on each run, decides whether redraw shows it.
  if (notices.contains("notices")) snap["notices"] = notices["notices"];
  if (notices.contains("unreadMap")) snap["unreadMap"] = notices["unreadMap"];
  snap["loaded"] = true;
  co_return snap;
}

void TeacherHomeScreen::present(const Json &data) {
  snapshot_ = data;
  Swr::put(cacheKey, snapshot_);
  redraw();
}

// The announcements page opens first and doesn't wait for the server. The mark is removed only
// after the request succeeds, so a failure leaves the notice shown as new. The screen may be
// destroyed during the wait, hence the check of self before its members are touched.
QCoro::Task<void> TeacherHomeScreen::openNotice(QString announcementId) {
  QPointer self(this);
  openModuleByHref(this, u"/announcements"_s);
  const Json map = snapshot_.value("unreadMap", Json::object());
  auto it = map.find(ss(announcementId));
  Session *session = sessionOf(this);
  if (it == map.end() || !session) co_return;
  const QString notification = qs(it->get<std::string>());
  try {
    co_await CommApi(once(this, session->client)).markNotificationRead(notification);
  } catch (...) {
    co_return; // the notice stays unread
  }
  if (!self) co_return;
  // Read again after the wait instead of reusing map, because a refresh may have replaced the
  // snapshot in the meantime and its newer marks would be lost.
  Json copy = self->snapshot_["unreadMap"];
  copy.erase(ss(announcementId));
  self->snapshot_["unreadMap"] = copy;
  Swr::put(cacheKey, self->snapshot_);
  self->redraw();
}

void TeacherHomeScreen::redraw() {
  refreshButton()->setParent(this); // the banner that held it goes now
  clearColumn(column_);
  QWidget *host = column_->parentWidget();
  const Session *session = sessionOf(this);
  QString name;
  QStringList school;
  if (session && session->user() && session->user()->fullName) name = session->user()->fullName->trimmed();
  if (session && session->membership() && !session->membership()->schoolName.isEmpty())
    school << session->membership()->schoolName;
  // the member's own role, in lower case as the principal's home names its role: the desk
  // serves the accountant and the other staff too
  school << memberRoleLabel(session ? session->role().value_or(QString()) : QString()).toLower();
  refreshButton()->setIcon(kvIcon(KvIcon::refresh, Kv::white, 22));
  column_->addWidget(hero(name.isEmpty() ? u"Welcome"_s : u"Hello, "_s + name, school.join(u" · "_s), refreshButton()));
  // Qt hides a widget when its parent changes, and the button has just been moved out of the old
  // banner and into the new one.
  refreshButton()->show();

  QPointer self(this);
  // These callbacks run on a later tap, so they hold a guarded pointer and their own copy of the
  // address. The open check below runs only inside redraw and can use this directly.
  const auto opener = [self](const QString &href) {
    return [self, href] {
      if (self) openModuleByHref(self, href);
    };
  };
  const auto open = [this](const QString &href) { return moduleOpenByHref(this, href); };
  const Json &s = snapshot_;
  QList<DashTile> first, second;
  if (open(u"/timetable"_s))
    // today's periods, told apart from the classes taught lower down
    first << DashTile{KvIcon::layers, countTextTeacherHome(s, "periodsToday"), u"Periods today"_s, u"Timetable"_s, opener(u"/timetable"_s)};
  if (open(u"/attendance"_s))
    first << DashTile{KvIcon::checkCircle, countTextTeacherHome(s, "toMark"), u"To mark"_s, u"Registers"_s, opener(u"/attendance"_s)};
  if (open(u"/assignments"_s))
    first << DashTile{KvIcon::document, countTextTeacherHome(s, "toReview"), u"To review"_s, u"Review"_s, opener(u"/assignments"_s)};
  first << DashTile{KvIcon::mail, countTextTeacherHome(s, "unread"), u"Messages"_s, u"Unread"_s, opener(u"/messages"_s)};
  first << DashTile{KvIcon::person, countTextTeacherHome(s, "pendingLeave"), u"Student leave"_s, u"Decide"_s, opener(u"/student-leave"_s)};
  if (open(u"/timetable"_s))
    second << DashTile{KvIcon::graduationCap, countTextTeacherHome(s, "periodsWeek"), u"Periods / week"_s, u"On your timetable"_s,
                       opener(u"/timetable"_s)};
  if (open(u"/students"_s))
    second << DashTile{KvIcon::users, countTextTeacherHome(s, "students"), u"My students"_s, u"Across your sections"_s,
                       opener(u"/students"_s)};
  if (open(u"/subjects"_s))
    second << DashTile{KvIcon::school, countTextTeacherHome(s, "classesTaught"), u"Classes"_s, u"You teach"_s, opener(u"/subjects"_s)};
  // Messages and student leave are added without a module check, so this grid is never empty. The
  // second one can be, and is then left out.
  auto *grid1 = new DashTileGrid(first, host);
  grid1->setObjectName(u"todayTiles"_s);
  column_->addWidget(grid1);
  if (!second.isEmpty()) {
    auto *grid2 = new DashTileGrid(second, host);
    grid2->setObjectName(u"weekTiles"_s);
    column_->addWidget(grid2);
  }

  const bool timetableOpen = open(u"/timetable"_s);
  column_->addWidget(new PlatformSection(u"Next class"_s, timetableOpen ? u"Timetable"_s : QString(),
                                         timetableOpen ? opener(u"/timetable"_s) : std::function<void()>{}, host));
  // Tells "no next class" apart from "not read yet": before the first load only the heading
  // appears, not a note saying the day is clear.
  const bool loaded = s.value("loaded", false);
  const Json next = s.value("next", Json());
  if (next.is_object()) {
    auto *row = new PlatformRow({.icon = KvIcon::layers,
                                 .title = strOf(next, "title"),
                                 .subtitle = strOf(next, "subtitle"),
                                 .trailing = platformFigure(strOf(next, "start")),
                                 .onTap = timetableOpen ? opener(u"/timetable"_s) : std::function<void()>{}},
                                host);
    row->setObjectName(u"nextClass"_s);
    column_->addWidget(row);
  } else if (loaded) {
    QWidget *row = deskNoteRow(u"check-circle"_s, u"No more classes today"_s, u"Your timetable is clear"_s, host);
    row->setObjectName(u"nextClass"_s);
    column_->addWidget(row);
  }

  const Json classes = s.value("myClasses", Json::array());
  if (classes.is_array() && !classes.empty()) {
    column_->addWidget(new PlatformSection(u"My classes"_s, QString(), {}, host));
    for (const Json &c : classes) {
      const qint64 n = c.value("n", 0);
      auto *row = new PlatformRow({.icon = KvIcon::school,
                                   .title = strOf(c, "subject"),
                                   .subtitle = strOf(c, "section"),
                                   .trailing = deskText(QString::number(n) + (n == 1 ? u" period"_s : u" periods"_s), 13,
                                                        600, Kv::secondary, host)},
                                  host);
      row->setObjectName(u"myClassRow"_s);
      column_->addWidget(row);
    }
  }

  const Json notices = s.value("notices", Json());
  const Json unreadMap = s.value("unreadMap", Json::object());
  // Counts only notices in the list: with notices A and B and unread marks for B and C, the
  // heading says 1 new.
  int fresh = 0;
  if (notices.is_array())
    for (const Json &n : notices)
      if (unreadMap.contains(n.value("id", std::string()))) ++fresh;
  auto *heading = new PlatformSection(
      fresh > 0 ? u"Latest announcements · "_s + QString::number(fresh) + u" new"_s : u"Latest announcements"_s,
      u"View all"_s, opener(u"/announcements"_s), host);
  heading->setObjectName(u"noticesHeading"_s);
  column_->addWidget(heading);
  // Checked first, so a failed read shows the retry row even when an older list is still in the
  // snapshot. The spinner is for a list that has never arrived, and an empty list gets its own
  // note.
  if (s.value("noticesFailed", false)) {
    column_->addWidget(deskErrorRow(u"Couldn't load announcements."_s, [self] {
      if (self) self->reload();
    }, host));
  } else if (!notices.is_array()) {
    column_->addWidget(deskSpinner(host));
  } else if (notices.empty()) {
    column_->addWidget(deskNoteRow(u"bell"_s, u"No announcements on the board right now."_s, QString(), host));
  } else {
    for (const Json &n : notices) {
      const QString id = strOf(n, "id");
      column_->addWidget(new NoticeRow(n, unreadMap.contains(ss(id)), [self, id] {
        if (self) self->openNotice(id);
      }, host));
    }
  }
  column_->addStretch(1);
}

} // namespace kavrel::teacher
