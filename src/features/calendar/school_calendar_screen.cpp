/*
 * Loads the school's calendar rows and, where the page follows a child, that child's exams and the
 * signed-in user's meetings, then draws them as a month grid with lists below. start() decides
 * whether a child is followed, read() fetches into locals and swaps them into the two stored lists
 * only when the reply still applies, and draw() rebuilds the whole page from those lists, the
 * filter and the month. Changing the month or the filter schedules a redraw and sends no request.
 * Changing the child goes through the scope, whose callback starts another load.
 */
#include "features/calendar/school_calendar_screen.h"

#include "core/api/erp_api.h"
#include "core/api/family_ops.h"
#include "core/api/kavrel_api.h"
#include "core/session/role_key.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "core/values/month_names.h"
#include "core/values/platform_format.h"
#include "features/common/app_scope.h"
#include "features/common/bottom_sheet.h"
#include "features/common/family_bits.h"
#include "features/common/field_parts.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/common/screen_kit.h"
#include "features/common/tap_frame.h"
#include "features/portals/child_scope.h"
#include "features/shell/open_by_href.h"
#include "features/teacher/desk_kit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::calendar {

using namespace Qt::StringLiterals;

// The looks are built once, on the first call, so the returned reference stays valid for the life
// of the program. An unknown kind gets the holiday look, so callers never have to handle a missing
// one.
const KindLook &kindLook(const QString &kind) {
  static const KindLook holiday{u"holiday"_s, opaque(0x047857), u"Holiday"_s, KvTone::ok};
  static const KindLook event{u"sparkles"_s, opaque(0x7C3AED), u"Event"_s, KvTone::neutral};
  static const KindLook exam{u"graduation-cap"_s, opaque(0x0A55EB), u"Exam"_s, KvTone::brand};
  static const KindLook ptm{u"users"_s, opaque(0xB45309), u"Meeting"_s, KvTone::warn};
  if (kind == u"event") return event;
  if (kind == u"exam") return exam;
  if (kind == u"ptm") return ptm;
  return holiday;
}

// Qt numbers weekdays from Monday as 1 to Sunday as 7. A month that begins on a Sunday gives 7 % 7
// = 0 blanks when weeks start on Sunday and 7 - 1 = 6 when they start on Monday. The result stays
// within 0 to 6.
int leadingBlanks(const QDate &month, bool sundayFirst) {
  const int weekday = QDate(month.year(), month.month(), 1).dayOfWeek();
  return sundayFirst ? weekday % 7 : weekday - 1;
}

namespace {

const QString loadFailure = u"Couldn't load the calendar."_s;

// The first seven characters of the day key, used as a prefix to pick the items of one month. It
// works only while item dates are written in the same form as dayKey writes them.
QString monthKey(const QDate &month) { return dayKey(month).left(7); }

// One day of the month card: its number, a dot per kind and the tint of its first kind.
class DayCell : public TapFrame {
public:
  // The base gets an empty tap action at first, and the real one is set below only when the day
  // has items. The items are moved into the member, so the body has to read items_ and not the
  // emptied parameter.
  DayCell(QString key, int day, bool today, std::vector<CalendarItem> items, std::function<void()> open, QWidget *parent)
      : TapFrame(std::function<void()>{}, parent), day_(day), today_(today), items_(std::move(items)) {
    setObjectName(u"day-"_s + key);
    setFixedHeight(48);
    setMinimumWidth(34);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Distinct kinds in order of first appearance. The order matters: the first kind tints the
    // cell, and the first three get a dot.
    for (const CalendarItem &i : items_)
      if (!kinds_.contains(i.kind)) kinds_ << i.kind;
    QStringList labels;
    for (const CalendarItem &i : items_) labels << i.label;
    setToolTip(plainToolTip(labels.isEmpty() ? key : labels.join(u"\n"_s)));
    setAccessibleName(QString::number(day) + (labels.isEmpty() ? QString() : u": "_s + labels.join(u", "_s)));
    // a day without items opens nothing and takes no focus
    if (!items_.empty()) {
      setOnTap(std::move(open));
      setCursor(Qt::PointingHandCursor);
    } else {
      setFocusPolicy(Qt::NoFocus);
    }
  }
  const QStringList &kinds() const { return kinds_; }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = kvColor(Kv::white);
    if (!kinds_.isEmpty()) {
      fill = kvColor(kindLook(kinds_.front()).color);
      fill.setAlphaF(0.09);
    }
    // Today and a focused cell share the blue border, but only today's is thicker, so keyboard
    // focus does not pass for the current day.
    p.setPen(QPen(kvColor(today_ || hasFocus() ? opaque(0x0A55EB) : Kv::rim), today_ ? 1.4 : 1.0));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    p.setPen(kvColor(today_ ? opaque(0x0A55EB) : Kv::ink));
    p.setFont(kvFont(12.5, items_.empty() ? 500 : 700));
    p.drawText(QRectF(0, 5, width(), 20), Qt::AlignHCenter | Qt::AlignTop, QString::number(day_));
    const int dots = int(std::min<qsizetype>(3, kinds_.size()));
    // Centres the row of dots, each 6 wide with gaps of 3. Three dots take 3 * 6 + 2 * 3 = 24, so
    // in a cell 60 wide they start at 30 - 12 = 18 and are drawn at 18, 27 and 36, which leaves 18
    // on the right as well. With no dots the loop below does not run.
    const double start = width() / 2.0 - (dots * 6 + (dots - 1) * 3) / 2.0;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < dots; ++i) {
      p.setBrush(kvColor(kindLook(kinds_[i]).color));
      p.drawEllipse(QRectF(start + i * 9, height() - 14, 6, 6));
    }
  }

private:
  int day_;
  bool today_;
  std::vector<CalendarItem> items_;
  QStringList kinds_;
};

QToolButton *navButton(KvIcon icon, const QString &tip, const QString &name, QWidget *parent) {
  QToolButton *b = iconButton(icon, Kv::ink, tip, parent);
  b->setObjectName(name);
  return b;
}

// A filled dot in a kind's colour, 9 points across.
QPixmap kindDot(Argb color) {
  // 18 pixels at a ratio of 2 make 9 logical points. The ratio has to be set before the painter is
  // made, since the ellipse below is given in logical points.
  QPixmap dot(18, 18);
  dot.setDevicePixelRatio(2.0);
  dot.fill(Qt::transparent);
  QPainter p(&dot);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kvColor(color));
  p.drawEllipse(QRectF(0, 0, 9, 9));
  return dot;
}

// An empty result means the row leads nowhere. That happens for holidays and events on the
// Academic Calendar, which is itself the page they would open.
QString target(const QString &kind, bool schoolCalendar) {
  if (kind == u"exam") return u"/exams"_s;
  if (kind == u"ptm") return u"/meetings"_s;
  return schoolCalendar ? u"/academic-calendar"_s : QString();
}

} // namespace

SchoolCalendarScreen::SchoolCalendarScreen(bool schoolCalendar, QWidget *parent)
    : FamilyPage(schoolCalendar ? u"schoolCalendarScreen"_s : u"academicCalendarScreen"_s, 880,
                 schoolCalendar ? u"School Calendar"_s : u"Academic Calendar"_s, parent),
      schoolCalendar_(schoolCalendar) {
  const QDate today = Clock::today();
  // The month is held as its first day, so stepping by months never meets a day that the next
  // month lacks, as the 31st would.
  month_ = QDate(today.year(), today.month(), 1);
  body()->setLoadingText(u"Loading the calendar"_s);
}

void SchoolCalendarScreen::start() {
  AppScope *app = AppScope::of(this);
  const QString role = app && app->session ? roleKey(app->session->role()) : QString();
  // The School Calendar follows a child whatever the role is, the Academic Calendar only for a
  // parent. Without an app scope or a session the role is empty, and the Academic Calendar then
  // shows school entries alone. Where no scope is made, scope_ stays null, so its later uses test
  // it first.
  withChild_ = schoolCalendar_ || role == u"parent";
  if (withChild_) {
    scope_ = new portals::ChildScope(this, [this]() { return load(false); });
    connect(scope_, &portals::ChildScope::changed, this, &SchoolCalendarScreen::scheduleDraw);
  }
  (void)load(false);
}

QCoro::Task<void> SchoolCalendarScreen::read(bool fresh) {
  QPointer self(this);
  const auto ticket = this->ticket();
  // The children are read again if they never arrived or if the last attempt left an error, so a
  // reload can recover from a failed child list.
  if (scope_ && (!scope_->kidsLoaded() || scope_->kidsError())) {
    co_await scope_->readKids();
    if (!self) co_return;
    if (scope_->kidsError()) fail(*scope_->kidsError());
  }
  std::shared_ptr<KavrelApi> api = apiFor(fresh);
  if (!api) fail(loadFailure);
  // The child is noted before the requests start and compared again after them, because the user
  // can switch children while they run.
  const std::optional<QString> child = scope_ ? scope_->activeId() : std::nullopt;
  std::vector<Json> rows;
  // Replies collect in locals. If any request throws, the lists on the screen keep their previous
  // contents instead of ending up half replaced.
  std::vector<CalendarItem> mine;
  try {
    rows = co_await api->family.academicCalendar();
    // a screen closed while the calendar came has no member left to read
    if (!self) co_return;
    if (withChild_) {
      std::vector<Json> exams;
      // Without an active child the exams are skipped, yet the meetings are still read, since that
      // request takes no child.
      if (child && !child->isEmpty()) exams = co_await api->erp.childExams(*child);
      const std::vector<Json> meetings = co_await api->erp.myPtm();
      mine = examItems(exams);
      for (CalendarItem &i : ptmItems(meetings)) mine.push_back(std::move(i));
    }
  } catch (...) {
    // Only the load that is still current reports its failure. An outdated one ends quietly, so it
    // cannot put an error over newer data.
    if (self && current(ticket)) fail(loadFailure);
    co_return;
  }
  // a reply for another child, or of a voided load, is dropped
  if (!self || !current(ticket) || (scope_ && scope_->activeId() != child)) co_return;
  // There is no suspension between these two assignments, so a redraw never sees rows of one load
  // with child items of another.
  rows_ = std::move(rows);
  childItems_ = std::move(mine);
}

std::vector<CalendarItem> SchoolCalendarScreen::items() const {
  std::vector<CalendarItem> all = academicItems(rows_);
  all.insert(all.end(), childItems_.begin(), childItems_.end());
  // Holidays and events go through the same test as exams and meetings, so the filter key has to
  // be spelled exactly like an item's kind.
  if (filter_ != u"all") std::erase_if(all, [&](const CalendarItem &i) { return i.kind != filter_; });
  return all;
}

std::vector<UpcomingItem> SchoolCalendarScreen::upcoming() const {
  // Works from the stored rows rather than from items(), so the filter is passed along separately.
  // Its entries carry a start and an end, which draw() turns into a span.
  return upcomingItems(rows_, childItems_, dayKey(Clock::today()), filter_, schoolCalendar_ ? 8 : 6);
}

void SchoolCalendarScreen::setFilter(const QString &key) {
  filter_ = key;
  scheduleDraw();
}

void SchoolCalendarScreen::shiftMonth(int by) {
  month_ = month_.addMonths(by);
  scheduleDraw();
}

void SchoolCalendarScreen::backToToday() {
  const QDate today = Clock::today();
  month_ = QDate(today.year(), today.month(), 1);
  scheduleDraw();
}

// An empty span means a single day, and the item's own date is shown instead. A note, if there is
// one, follows after a middle dot.
QWidget *SchoolCalendarScreen::row(const CalendarItem &item, const QString &span, QWidget *parent) {
  const KindLook &look = kindLook(item.kind);
  QString subtitle = span.isEmpty() ? platformShortDate(item.date) : span;
  if (item.note) subtitle += u" \u00B7 "_s + *item.note;
  const QString href = target(item.kind, schoolCalendar_);
  // The tap action can be called after the screen has gone, so it holds a guarded pointer and
  // checks it before navigating.
  QPointer<SchoolCalendarScreen> self(this);
  std::function<void()> tap;
  if (!href.isEmpty())
    tap = [self, href] {
      if (self) openModuleByHref(self, href);
    };
  // The chip prefers the item's own type and falls back to the general word for its kind, while
  // its tone always comes from the kind. An empty tap is passed on when there is no target.
  auto *r = new PlatformRow({.title = item.label, .subtitle = subtitle,
                             .trailing = new KvChip(item.type.value_or(look.chip), look.tone),
                             .onTap = tap, .leading = new PlatformIconBox(look.icon, 36)},
                            parent);
  r->setObjectName(u"calendarRow-"_s + item.kind);
  r->setAccessibleName(item.label + u", "_s + subtitle);
  return r;
}

QWidget *SchoolCalendarScreen::monthCard(const QHash<QString, std::vector<CalendarItem>> &byDay, QWidget *parent) {
  auto *card = new QWidget(parent);
  card->setObjectName(u"monthCard"_s);
  auto *column = new QVBoxLayout(card);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto *head = new QHBoxLayout;
  QLabel *title = plainLine(monthName(month_.month()) + u' ' + QString::number(month_.year()), card, Kv::ink, 16, 700);
  title->setObjectName(u"monthTitle"_s);
  head->addWidget(title, 1);
  QToolButton *prev = navButton(KvIcon::back, u"Previous month"_s, u"previousMonth"_s, card);
  auto *today = new QPushButton(u"Today"_s, card);
  today->setObjectName(u"thisMonth"_s);
  today->setProperty("kind", u"text"_s);
  QToolButton *next = navButton(KvIcon::forward, u"Next month"_s, u"nextMonth"_s, card);
  connect(prev, &QToolButton::clicked, this, [this] { shiftMonth(-1); });
  connect(next, &QToolButton::clicked, this, [this] { shiftMonth(1); });
  connect(today, &QPushButton::clicked, this, [this] { backToToday(); });
  head->addWidget(prev);
  head->addWidget(today);
  head->addWidget(next);
  column->addLayout(head);
  auto *grid = new QGridLayout;
  grid->setSpacing(4);
  const QStringList sunday{u"Sun"_s, u"Mon"_s, u"Tue"_s, u"Wed"_s, u"Thu"_s, u"Fri"_s, u"Sat"_s};
  const QStringList monday{u"Mon"_s, u"Tue"_s, u"Wed"_s, u"Thu"_s, u"Fri"_s, u"Sat"_s, u"Sun"_s};
  // The heading order and leadingBlanks() below both follow schoolCalendar_. If they took
  // different values, the dates would stand under the wrong weekdays.
  const QStringList &names = schoolCalendar_ ? sunday : monday;
  for (int c = 0; c < 7; ++c) {
    QLabel *l = plainLine(names[c], card, Kv::muted, 11.5, 700);
    l->setWordWrap(false);
    l->setAlignment(Qt::AlignCenter);
    grid->addWidget(l, 0, c);
    grid->setColumnStretch(c, 1);
  }
  const int blanks = leadingBlanks(month_, schoolCalendar_);
  const int days = month_.daysInMonth();
  const QString todayKey = dayKey(Clock::today());
  QPointer<SchoolCalendarScreen> self(this);
  for (int d = 1; d <= days; ++d) {
    // Zero-based position in the grid, with grid row 0 taken by the weekday names. With 3 blanks,
    // day 1 has position 3 and lands in row 1, column 3; day 5 has position 7 and lands in row 2,
    // column 0.
    const int at = blanks + d - 1;
    const QString key = dayKey(QDate(month_.year(), month_.month(), d));
    // A copy, as the map lives only as long as the draw() that made it, while the cell and its tap
    // action stay on the page. A day without an entry yields an empty list.
    const std::vector<CalendarItem> list = byDay.value(key);
    auto *cell = new DayCell(key, d, key == todayKey, list, [self, key, list] {
      if (self) (void)self->showDay(key, list);
    }, card);
    grid->addWidget(cell, 1 + at / 7, at % 7);
  }
  // Rounds up to whole weeks. 3 blanks and 31 days make 34, and (34 + 6) / 7 * 7 = 35, so one cell
  // is filled at the end. 28 days without blanks give 28 and need none.
  const int cells = (blanks + days + 6) / 7 * 7;
  for (int at = blanks + days; at < cells; ++at) {
    auto *blank = new QWidget(card);
    blank->setFixedHeight(48);
    grid->addWidget(blank, 1 + at / 7, at % 7);
  }
  // There are at most six leading blanks, so they all fit into grid row 1. They get the height of
  // a day cell to keep the row even.
  for (int at = 0; at < blanks; ++at) {
    auto *blank = new QWidget(card);
    blank->setFixedHeight(48);
    grid->addWidget(blank, 1, at);
  }
  column->addLayout(grid);
  return new KvCard(card, {}, {12, 12, 12, 12}, parent);
}

QWidget *SchoolCalendarScreen::filters(QWidget *parent) {
  // This tests the unfiltered lists, so choosing a filter that matches nothing keeps the chips on
  // screen and the user can go back to another one.
  if (rows_.empty() && childItems_.empty())
    return teacher::deskNoteRow(u"calendar"_s, u"Nothing on the calendar yet"_s,
                                u"Holidays and events added by the school office appear here"_s, parent);
  int holidays = 0, events = 0, exams = 0, meetings = 0;
  // Counts rows as the service sent them, over all months, and not the items academicItems() makes
  // of them. A row without a source counts as a holiday.
  for (const Json &r : rows_) (textOf(r.value("source", Json(""))) == u"event" ? events : holidays)++;
  for (const CalendarItem &i : childItems_) {
    if (i.kind == u"exam") ++exams;
    if (i.kind == u"ptm") ++meetings;
  }
  QList<std::pair<QString, QString>> chips{{u"all"_s, u"All"_s},
                                           {u"holiday"_s, u"Holidays "_s + QString::number(holidays)},
                                           {u"event"_s, u"Events "_s + QString::number(events)}};
  if (withChild_) {
    chips.append({u"exam"_s, u"Exams "_s + QString::number(exams)});
    chips.append({u"ptm"_s, u"Meetings "_s + QString::number(meetings)});
  }
  auto *box = new QWidget(parent);
  box->setObjectName(u"calendarFilters"_s);
  auto *flow = new FlowLayout(box, 8);
  for (const auto &[key, label] : chips) {
    auto *chip = new QPushButton(label, box);
    chip->setObjectName(u"filter-"_s + key);
    chip->setProperty("kind", u"chip"_s);
    chip->setCheckable(true);
    chip->setChecked(key == filter_);
    // "all" is no kind, and kindLook() would answer it with the holiday colour, so that chip goes
    // without a dot.
    if (key != u"all") chip->setIcon(QIcon(kindDot(kindLook(key).color)));
    // The click handler needs its own copy, because the chip list is a local that is gone by the
    // time anyone clicks.
    const QString k = key;
    connect(chip, &QPushButton::clicked, this, [this, k] { setFilter(k); });
    flow->addWidget(chip);
  }
  return box;
}

// The tiles describe the shown month and ignore the filter, so they keep their numbers while the
// lists below are narrowed. A kind with no item in the month reads as 0.
QWidget *SchoolCalendarScreen::counts(QWidget *parent) {
  std::vector<CalendarItem> all = academicItems(rows_);
  all.insert(all.end(), childItems_.begin(), childItems_.end());
  const QString key = monthKey(month_);
  QHash<QString, int> n;
  for (const CalendarItem &i : all)
    if (i.date.startsWith(key)) ++n[i.kind];
  const QString name = monthName(month_.month());
  const QList<CountTile> tiles{
      {u"Holidays in "_s + name, Json(n.value(u"holiday"_s)), KvIcon::layers, kindLook(u"holiday"_s).color},
      {u"Events in "_s + name, Json(n.value(u"event"_s)), KvIcon::sparkles, kindLook(u"event"_s).color},
      {u"Exam days in "_s + name, Json(n.value(u"exam"_s)), KvIcon::graduationCap, kindLook(u"exam"_s).color},
      {u"Meetings in "_s + name, Json(n.value(u"ptm"_s)), KvIcon::users, kindLook(u"ptm"_s).color}};
  auto *t = new CountTiles(tiles, std::nullopt, {}, parent);
  t->setObjectName(u"calendarCounts"_s);
  return t;
}

// Both parameters are taken by value, since the coroutine is suspended while the sheet is open and
// the caller's objects may be gone by then.
QCoro::Task<void> SchoolCalendarScreen::showDay(QString day, std::vector<CalendarItem> items) {
  auto *sheet = new BottomSheet(this, 0.8);
  sheet->setObjectName(u"calendarDay"_s);
  auto *box = new QVBoxLayout(sheet->body());
  box->setContentsMargins(20, 12, 20, 16);
  box->setSpacing(8);
  box->addWidget(teacher::sheetHeading(platformShortDate(day), sheet));
  for (const CalendarItem &i : items) box->addWidget(row(i, {}, sheet->body()));
  // The sheet is a child of the screen and can be destroyed with it while it is open, so the
  // pointer is checked before the sheet is released.
  QPointer<BottomSheet> held(sheet);
  co_await openAndWait(sheet);
  if (held) held->deleteLater();
}

void SchoolCalendarScreen::draw() {
  auto *controls = new QWidget;
  auto *top = new QVBoxLayout(controls);
  top->setContentsMargins(16, 12, 16, 0);
  top->setSpacing(10);
  top->addWidget(plainLine(schoolCalendar_ ? u"Holidays, events, exam dates and meetings the school has scheduled."_s
                                           : u"Holidays and school events for the year, on one calendar."_s,
                           controls, Kv::muted, 13));
  // The switcher waits until the children are loaded and there is at least one to show.
  if (scope_ && scope_->kidsLoaded() && !scope_->kids().empty()) top->addWidget(scope_->childSwitcher(controls));
  setControls(controls);

  auto *page = new QWidget;
  page->setObjectName(u"calendarPage"_s);
  auto *column = new QVBoxLayout(page);
  column->setContentsMargins(16, 10, 16, 24);
  column->setSpacing(12);
  if (schoolCalendar_) column->addWidget(counts(page));
  column->addWidget(filters(page));
  // Taken once, so the grid and the month's list below it are built from the same filtered items.
  const std::vector<CalendarItem> shown = items();
  QHash<QString, std::vector<CalendarItem>> byDay;
  for (const CalendarItem &i : shown) byDay[i.date].push_back(i);
  column->addWidget(monthCard(byDay, page));
  column->addWidget(new PlatformSection(u"In "_s + monthName(month_.month()), {}, {}, page));
  std::vector<CalendarItem> ofMonth;
  const QString key = monthKey(month_);
  for (const CalendarItem &i : shown)
    if (i.date.startsWith(key)) ofMonth.push_back(i);
  // The dates are compared as text, which gives calendar order for keys written year first. The
  // sort is stable, so on one day school entries stay ahead of the child's, as items() returned
  // them.
  std::stable_sort(ofMonth.begin(), ofMonth.end(), [](const CalendarItem &a, const CalendarItem &b) { return a.date < b.date; });
  if (ofMonth.empty()) column->addWidget(teacher::deskNoteRow(u"calendar"_s, u"Nothing scheduled this month"_s, {}, page));
  for (const CalendarItem &i : ofMonth) column->addWidget(row(i, {}, page));
  column->addWidget(new PlatformSection(u"Coming up"_s, {}, {}, page));
  const std::vector<UpcomingItem> next = upcoming();
  if (next.empty()) column->addWidget(teacher::deskNoteRow(u"calendar"_s, u"Nothing coming up"_s, {}, page));
  for (const UpcomingItem &u : next) {
    // One-day entries pass an empty span, and row() then prints the date. Longer ones show both
    // ends.
    const QString span = u.start == u.end ? QString() : platformShortDate(u.start) + u" \u2013 "_s + platformShortDate(u.end);
    QWidget *r = row({u.start, u.kind, u.label, std::nullopt, u.type}, span, page);
    // Replaces the name row() has just set, so these rows can be told apart from the month's rows
    // of the same kind.
    r->setObjectName(u"upcomingRow-"_s + u.kind);
    column->addWidget(r);
  }
  column->addStretch(1);
  setPage(page, false);
  setEmpty(std::nullopt);
}

} // namespace kavrel::calendar
