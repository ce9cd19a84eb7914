/*
 * Loads calendar rows from the school's API, sorts them by start date and draws them as a month
 * grid with two lists beneath. fetch() gathers the rows, adding a teacher's exams, papers and
 * meetings when asked, and leaves them in a shared holder; present() copies them into the screen
 * and calls redraw(). Changing the filter or the month touches one field and calls redraw() again,
 * which rebuilds the column from the stored rows without a new read. Dates are handled as ISO
 * text, so comparing strings compares days.
 */
#include "features/teacher/staff_calendar_screen.h"

#include "core/api/erp_api.h"
#include "core/api/teacher_ops.h"
#include "core/net/try_load.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "core/values/month_names.h"
#include "core/values/platform_format.h"
#include "features/common/bottom_sheet.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/teacher/desk_kit.h"
#include "features/teacher/teacher_data.h"
#include "features/teacher/teacher_desk_rules.h"
#include "platform/dialog_wait.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::teacher {

// The match is exact and case-sensitive. A null type, or one not named here, falls through to the
// grey at the end, so an entry still gets a visible mark.
Argb calendarTone(const Json &type) {
  const QString t = type.is_null() ? QString() : textOf(type);
  if (t == u"Public Holiday" || t == u"National Holiday") return opaque(0x10B981);
  if (t == u"Restricted") return opaque(0xF59E0B);
  if (t == u"School Function") return opaque(0x06B6D4);
  if (t == u"Vacation" || t == u"School Holiday") return opaque(0x3B82F6);
  if (t == u"Event") return opaque(0x8B5CF6);
  if (t == u"Exam Break") return opaque(0xF43F5E);
  return opaque(0x94A3B8);
}

// Files an entry under each day it covers, keyed by ISO date. An entry from 2025-03-10 to
// 2025-03-12 lands under three keys; one without an end date lands under one. Within a day the
// input order is kept, which decides the colour DayCell takes.
QHash<QString, std::vector<Json>> calendarByDate(const std::vector<Json> &entries) {
  QHash<QString, std::vector<Json>> out;
  for (const Json &e : entries) {
    const QString startText = textAt(e, "date");
    const auto start = parseIsoDate(startText);
    // Without a readable start date there is no cell to put the entry in, so it is left off the
    // grid.
    if (!start) continue;
    QDate end = *start;
    const QString endText = textAt(e, "end_date");
    // A missing, equal or earlier end leaves the entry on its start day. An end that cannot be
    // parsed does the same, because the loop then runs once.
    if (endText > startText)
      if (auto d = parseIsoDate(endText)) end = *d;
    for (QDate d = *start; d <= end; d = d.addDays(1)) out[isoDate(d)].push_back(e);
  }
  return out;
}

namespace {

// Looks before it reads, so an entry without a type yields null, which calendarTone() turns into
// grey.
Json typeOf(const Json &e) { return e.is_object() && e.contains("type") ? e["type"] : Json(); }

QString rangeText(const Json &e) {
  QString out = platformShortDate(textAt(e, "date"));
  const QString end = textAt(e, "end_date");
  // A one-day entry may carry an end equal to its start; it shows as a single date, not as a range
  // from a day to itself.
  if (!end.isEmpty() && end != textAt(e, "date")) out += u" – "_s + platformShortDate(end);
  return out;
}

QWidget *entryRow(const Json &e, QWidget *parent) {
  auto *row = new QWidget(parent);
  row->setObjectName(u"calendarEntry"_s);
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(6, 6, 6, 6);
  line->setSpacing(10);
  auto *dot = new QLabel(row);
  dot->setFixedSize(9, 9);
  dot->setStyleSheet(u"background: %1; border-radius: 4px;"_s.arg(kvCss(calendarTone(typeOf(e)))));
  line->addWidget(dot, 0, Qt::AlignTop | Qt::AlignLeft);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(deskText(textAt(e, "name"), 14, 700, Kv::ink, row));
  QStringList parts{rangeText(e)};
  if (const QString t = textAt(e, "type"); !t.isEmpty()) parts << t;
  if (const QString d = textAt(e, "description"); !d.isEmpty()) parts << d;
  // Drops empty pieces, so that a blank date range does not leave a stray separator at the front
  // of the joined line.
  parts.removeAll(QString());
  texts->addWidget(deskText(parts.join(u" · "_s), 12.5, 400, Kv::secondary, row));
  line->addLayout(texts, 1);
  row->setAccessibleName(textAt(e, "name") + u", "_s + parts.join(u", "_s));
  return row;
}

// One day of the grid. A cell without entries takes no focus, shows no hand cursor and ignores
// clicks and keys; the click and key handlers test for entries again before calling open_.
class DayCell : public QWidget {
public:
  DayCell(int day, bool sunday, bool today, std::vector<Json> entries, std::function<void()> open, QWidget *parent)
      : QWidget(parent), day_(day), sunday_(sunday), today_(today), entries_(std::move(entries)), open_(std::move(open)) {
    setObjectName(u"dayCell"_s);
    setMinimumSize(36, 44);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(48);
    QStringList names;
    for (const Json &e : entries_) names << textAt(e, "name");
    setAccessibleName(QString::number(day_) + (names.isEmpty() ? QString() : u": "_s + names.join(u", "_s)));
    if (!entries_.empty()) {
      setToolTip(plainToolTip(names.join(u"\n"_s)));
      setFocusPolicy(Qt::StrongFocus);
      setCursor(Qt::PointingHandCursor);
    }
  }

protected:
  // The first entry's colour, at 14 percent opacity, fills the cell. Today's own tint is used only
  // on a day without entries, so on a busy day the thicker border and bold number are what mark
  // today.
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = kvColor(Kv::white);
    if (!entries_.empty()) {
      fill = kvColor(calendarTone(typeOf(entries_.front())));
      fill.setAlphaF(0.14);
    } else if (today_) {
      fill = kvColor(Kv::brandTint);
    }
    p.setPen(QPen(kvColor(today_ || hasFocus() ? Kv::brand : Kv::rim), today_ ? 1.6 : 1));
    p.setBrush(fill);
    // The inset of one pixel leaves room for the outer half of the pen, 0.8 pixels at its widest,
    // which would otherwise be clipped at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    p.setPen(kvColor(sunday_ ? Kv::danger : Kv::ink));
    p.setFont(kvFont(12.5, today_ ? 700 : 500));
    p.drawText(QRectF(0, 4, width(), 20), Qt::AlignHCenter | Qt::AlignTop, QString::number(day_));
    // At most three dots are drawn, however many entries the day has; the tooltip and the
    // accessible name still carry the full list of names.
    const int dots = int(std::min<size_t>(3, entries_.size()));
    // Centres the row of dots, each 5 wide with gaps of 3. Three dots take 21 pixels, so in a cell
    // 61 wide they start at 20 and step by 8. The 8 in the loop is the dot plus its gap and must
    // change with them.
    const double start = width() / 2.0 - (dots * 5 + (dots - 1) * 3) / 2.0;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < dots; ++i) {
      p.setBrush(kvColor(calendarTone(typeOf(entries_[size_t(i)]))));
      p.drawEllipse(QRectF(start + i * 8, height() - 13, 5, 5));
    }
  }
  void mouseReleaseEvent(QMouseEvent *e) override {
    if (e->button() == Qt::LeftButton && !entries_.empty() && open_) open_();
  }
  // Lets the keyboard open a day as a click does. Other keys go to the base class, so they can
  // still reach the parent widgets.
  void keyPressEvent(QKeyEvent *e) override {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && !entries_.empty() && open_)
      open_();
    else QWidget::keyPressEvent(e);
  }

private:
  int day_;
  bool sunday_, today_;
  std::vector<Json> entries_;
  std::function<void()> open_;
};

QToolButton *navButton(KvIcon icon, const QString &tip, const char *name, QWidget *parent) {
  auto *b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setIcon(kvIcon(icon, Kv::ink, 20));
  b->setToolTip(plainToolTip(tip));
  b->setAccessibleName(tip);
  b->setAutoRaise(true);
  return b;
}

} // namespace

// Qt numbers Monday 1 to Sunday 7, so the remainder by 7 turns Sunday into 0 and gives the column
// of the first day. 1 August 2025 is a Friday, which gives 5 blanks. Any day of the month may be
// passed in.
int MonthGrid::leadingBlanks(const QDate &month) { return QDate(month.year(), month.month(), 1).dayOfWeek() % 7; }

// The grid shows one fixed month and stores none of its arguments as members. Its buttons and
// cells report through the callbacks, and the owner moves to another month by building a new grid.
// The callbacks are called without a check for emptiness, so real ones must be given.
MonthGrid::MonthGrid(QDate month, QHash<QString, std::vector<Json>> byDay, QString todayKey, std::function<void(int)> shift,
                     std::function<void()> backToToday, std::function<void(QString, std::vector<Json>)> openDay,
                     QWidget *parent)
    : QWidget(parent) {
  setObjectName(u"monthGrid"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto *head = new QHBoxLayout;
  QLabel *title = deskText(monthName(month.month()) + u' ' + QString::number(month.year()), 16, 700, Kv::ink, this);
  title->setObjectName(u"gridTitle"_s);
  head->addWidget(title, 1);
  QToolButton *prev = navButton(KvIcon::back, u"Previous month"_s, "previousMonth", this);
  auto *today = new QPushButton(u"Today"_s, this);
  today->setObjectName(u"today"_s);
  today->setProperty("kind", u"text"_s);
  QToolButton *next = navButton(KvIcon::forward, u"Next month"_s, "nextMonth", this);
  connect(prev, &QToolButton::clicked, this, [shift] { shift(-1); });
  connect(next, &QToolButton::clicked, this, [shift] { shift(1); });
  connect(today, &QPushButton::clicked, this, [backToToday] { backToToday(); });
  head->addWidget(prev);
  head->addWidget(today);
  head->addWidget(next);
  column->addLayout(head);
  auto *grid = new QGridLayout;
  grid->setSpacing(4);
  const char *initials[] = {"S", "M", "T", "W", "T", "F", "S"};
  for (int c = 0; c < 7; ++c) {
    QLabel *l = deskText(QString::fromLatin1(initials[c]), 11.5, 700, Kv::muted, this);
    l->setAlignment(Qt::AlignCenter);
    grid->addWidget(l, 0, c);
    grid->setColumnStretch(c, 1);
  }
  const int blanks = leadingBlanks(month);
  const int days = month.daysInMonth();
  for (int d = 1; d <= days; ++d) {
    const QDate day(month.year(), month.month(), d);
    const QString key = isoDate(day);
    // value() gives an empty list for a day without entries and leaves the hash unchanged.
    const std::vector<Json> entries = byDay.value(key);
    // The position counts from 0 across the weeks, and row 0 holds the initials, hence the 1 added
    // to the row. With 5 blanks, day 1 is at 5 (row 1, column 5) and day 31 is at 35 (row 6,
    // column 0).
    const int at = blanks + d - 1;
    // The callback, key and entries are captured by value because the cell is clicked long after
    // this constructor has returned.
    grid->addWidget(new DayCell(d, day.dayOfWeek() == Qt::Sunday, key == todayKey, entries, [openDay, key, entries] {
      openDay(key, entries);
    }, this), 1 + at / 7, at % 7);
  }
  column->addLayout(grid);
}

StaffCalendarScreen::StaffCalendarScreen(bool academic, bool ownEntries, QString initialFilter, QWidget *parent)
    : LoadingScreen(parent), academic_(academic), own_(ownEntries), filter_(std::move(initialFilter)) {
  setObjectName(u"staffCalendarScreen"_s);
  const QDate today = Clock::today();
  // Held on the first of the month, so that addMonths() in shiftMonth() has no day to clamp at the
  // end of a shorter month.
  cursor_ = QDate(today.year(), today.month(), 1);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = academic_ ? u"Academic Calendar"_s : u"Holiday Calendar"_s, .actions = {refreshButton()}}, this));
  // column_ is null until deskScroll() fills it in, so this has to come before redraw(). That
  // first redraw() draws nothing, as loaded_ is still false.
  setContent(deskScroll(column_, 880));
  redraw();
}

QString StaffCalendarScreen::failureText(const QString &) const {
  return academic_ ? u"Couldn't load the academic calendar."_s : u"Couldn't load the holiday calendar."_s;
}

namespace {

// What loadMine() hands back: the extra rows, and a flag that is set when an exam list, a paper
// list or the meetings could not be read.
struct Mine {
  std::vector<Json> rows;
  bool partial = false;
};

// Reads the teacher's sections first, then their exams, then the papers of those exams, since each
// step needs ids from the one before. A failed exam, paper or meeting read sets partial and the
// rest carries on. The client must outlive the coroutine, which holds it by reference.
QCoro::Task<Mine> loadMine(ApiClient &client) {
  Mine out;
  ErpApi erp(client);
  auto read1 = tryLoad<TeacherSections>([&erp] { return loadTeacherSections(erp); }); // named: GCC 12 destroys a temporary in a co_await twice
  std::optional<TeacherSections> sections = co_await std::move(read1);
  std::vector<QString> ids;
  if (sections)
    for (const Json &s : sections->sections)
      if (const QString id = idText(s, "id"); sections->taughtIds.contains(id)) ids.push_back(id);
  // QCoro tasks start running when called, so the reads are all begun here and awaited afterwards,
  // not run strictly one after another. The id is captured by value because the loop variable is
  // gone before a read finishes.
  std::vector<QCoro::Task<std::optional<std::vector<Json>>>> examReads;
  for (const QString &id : ids)
    examReads.push_back(tryLoad<std::vector<Json>>([&erp, id] { return erp.formalExams({.sectionId = id}); }));
  std::vector<std::vector<Json>> lists;
  for (auto &read : examReads) {
    std::optional<std::vector<Json>> list = co_await std::move(read);
    if (!list) out.partial = true;
    else lists.push_back(std::move(*list));
  }
  const std::vector<Json> exams = calendarExams(lists, academicYearStart(Clock::today()));
  std::vector<QCoro::Task<std::optional<std::vector<Json>>>> paperReads;
  for (const Json &e : exams) {
    const QString id = textAt(e, "id");
    paperReads.push_back(tryLoad<std::vector<Json>>([&erp, id] { return erp.examPapers(id); }));
  }
  QHash<QString, std::vector<Json>> papers;
  // Reads and exams are paired by index: paperReads[i] belongs to exams[i]. The loop above must
  // therefore push exactly one read per exam, in order.
  for (size_t i = 0; i < paperReads.size(); ++i) {
    std::optional<std::vector<Json>> list = co_await std::move(paperReads[i]);
    if (!list) out.partial = true;
    else papers.insert(textAt(exams[i], "id"), std::move(*list));
  }
  auto read2 = tryLoad<std::vector<Json>>([&erp] { return erp.ptmMeetings(); }); // named: GCC 12 destroys a temporary in a co_await twice
  std::optional<std::vector<Json>> meetings = co_await std::move(read2);
  if (!meetings) out.partial = true;
  // Missing meetings count as an empty list here, so exams and papers still reach the calendar
  // when that read fails.
  out.rows = calendarExtras(exams, papers, meetings.value_or(std::vector<Json>{}));
  co_return out;
}

} // namespace

// The result travels through the shared holder; the returned object is empty and present() ignores
// it. The school's own rows are awaited without tryLoad, so an error thrown there ends the fetch,
// unlike the failures that loadMine() turns into a partial result.
QCoro::Task<Json> StaffCalendarScreen::fetch() {
  Session *session = sessionOf(this);
  if (!session) co_return Json::object();
  // The holder and both flags are copied before the first co_await, so the code after it does not
  // need to touch the screen, which may have been closed in the meantime.
  auto out = fetched_;
  const bool academic = academic_, own = own_;
  ApiClient &client = readClient(*session, readOnce_);
  std::vector<Json> rows;
  // one co_await per statement: GCC 12 mishandles them inside a conditional expression
  if (academic) {
    TeacherApi teacher(client);
    rows = co_await teacher.academicCalendar();
  } else {
    ErpApi erp(client);
    rows = co_await erp.holidays();
  }
  bool partial = false;
  if (own) {
    Mine mine = co_await loadMine(client);
    partial = mine.partial;
    rows.insert(rows.end(), mine.rows.begin(), mine.rows.end());
  }
  // Stable, so entries with the same start date keep their order: the school's rows come before
  // the teacher's own. As the first entry colours a day cell, a holiday wins over an exam that
  // starts on the same date.
  std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) { return textAt(a, "date") < textAt(b, "date"); });
  out->entries = std::move(rows);
  out->partial = partial;
  co_return Json::object();
}

void StaffCalendarScreen::present(const Json &) {
  entries_ = fetched_->entries;
  partial_ = fetched_->partial;
  // From here on redraw() draws; until this is set an empty list means "not loaded yet", not "no
  // entries".
  loaded_ = true;
  redraw();
}

void StaffCalendarScreen::setFilter(const QString &key) {
  filter_ = key;
  redraw();
}

void StaffCalendarScreen::shiftMonth(int by) {
  cursor_ = cursor_.addMonths(by);
  redraw();
}

namespace {
// Rows without a source count as holidays, so they are found under the "holiday" filter.
QString sourceOf(const Json &e) {
  const QString s = textAt(e, "source");
  return s.isEmpty() ? u"holiday"_s : s;
}
} // namespace

std::vector<Json> StaffCalendarScreen::filtered() const {
  if (filter_ == u"all") return entries_;
  std::vector<Json> out;
  for (const Json &e : entries_)
    if (sourceOf(e) == filter_) out.push_back(e);
  return out;
}

// Counts over the full list, not the filtered one, so the numbers on the choices stay the same
// whichever is selected.
int StaffCalendarScreen::countOf(const QString &key) const {
  if (key == u"all") return int(entries_.size());
  return int(std::count_if(entries_.begin(), entries_.end(), [&](const Json &e) { return sourceOf(e) == key; }));
}

// Rebuilds the whole column from the stored state, so a caller changes its field first and then
// calls this. Widgets from an earlier call must not be kept, as the column is cleared at the
// start.
void StaffCalendarScreen::redraw() {
  clearColumn(column_);
  if (!loaded_) return;
  QWidget *host = column_->parentWidget();
  // The callbacks below are handed to other widgets and test this pointer first, so one that runs
  // after the screen is gone does nothing.
  QPointer self(this);
  // Tests the unfiltered entries. A filter that matches nothing still gets its choices and the
  // grid, so the user can switch back.
  if (entries_.empty()) {
    const QString title = academic_ ? u"Nothing on the calendar yet"_s : u"No holidays published yet"_s;
    const QString sub = own_ ? u"Holidays and events added by the school office, your classes' exam papers and your meetings appear here."_s
                        : academic_ ? u"Holidays and events added by the school office appear here."_s
                                    : u"Your school hasn't added any holidays to the calendar."_s;
    column_->addWidget(deskNoteRow(u"calendar"_s, title, sub, host));
    column_->addStretch(1);
    return;
  }
  if (partial_)
    column_->addWidget(new PlatformHint(u"Some exam dates or meetings couldn't be loaded, so they may be missing below."_s,
                                        KvIcon::warning, host));
  // The plain holiday list gets no filter control; the filter given to the constructor stays in
  // force there unless setFilter() is called.
  if (own_ || academic_) {
    const QList<std::pair<QString, QString>> keys =
        own_ ? QList<std::pair<QString, QString>>{{u"all"_s, u"All"_s}, {u"holiday"_s, u"Holidays"_s}, {u"event"_s, u"Events"_s},
                                                  {u"exam"_s, u"Exams"_s}, {u"ptm"_s, u"Meetings"_s}}
             : QList<std::pair<QString, QString>>{{u"all"_s, u"All"_s}, {u"holiday"_s, u"Holidays"_s}, {u"event"_s, u"Events"_s}};
    QStringList labels;
    int selected = 0;
    for (int i = 0; i < keys.size(); ++i) {
      labels << keys[i].second + u' ' + QString::number(countOf(keys[i].first));
      if (keys[i].first == filter_) selected = i;
    }
    if (own_) {
      // choice chips that wrap onto a second line on a narrow window
      auto *chips = new QWidget(host);
      chips->setObjectName(u"calendarFilter"_s);
      auto *flow = new FlowLayout(chips, 8);
      flow->setContentsMargins(0, 0, 0, 0);
      for (int i = 0; i < keys.size(); ++i) {
        auto *chip = new QPushButton(labels[i], chips);
        chip->setObjectName(u"filterChip"_s);
        chip->setCheckable(true);
        chip->setChecked(i == selected);
        chip->setAccessibleName(labels[i]);
        chip->setStyleSheet(i == selected ? u"QPushButton { background: %1; color: %2; border: 1px solid %2; border-radius: 16px; padding: 6px 14px; font-weight: 600; }"_s.arg(kvCss(Kv::brandTint), kvCss(Kv::brand))
                                          : u"QPushButton { background: white; color: %1; border: 1px solid %2; border-radius: 16px; padding: 6px 14px; }"_s.arg(kvCss(Kv::secondary), kvCss(Kv::rim)));
        const QString key = keys[i].first;
        connect(chip, &QPushButton::clicked, this, [self, key] {
          if (self) self->setFilter(key);
        });
        flow->addWidget(chip);
      }
      column_->addWidget(chips);
    } else {
      auto *segments = new PlatformSegments(labels, selected, [self, keys](int i) {
        if (self && i >= 0 && i < keys.size()) self->setFilter(keys[i].first);
      }, host);
      segments->setObjectName(u"calendarFilter"_s);
      segments->setAccessibleName(u"Show"_s);
      column_->addWidget(segments);
    }
  }
  const std::vector<Json> shown = filtered();
  const QDate today = Clock::today();
  const QString todayKey = isoDate(today);
  auto *grid = new MonthGrid(
      cursor_, calendarByDate(shown), todayKey,
      [self](int by) {
        if (self) self->shiftMonth(by);
      },
      [self] {
        if (!self) return;
        // Asks the clock again instead of using the date captured at drawing time, so the button
        // is still right if midnight has passed since.
        const QDate t = Clock::today();
        self->cursor_ = QDate(t.year(), t.month(), 1);
        self->redraw();
      },
      [self](QString key, std::vector<Json> entries) -> void {
        if (!self) return;
        auto *sheet = new BottomSheet(self);
        sheet->setObjectName(u"daySheet"_s);
        auto *box = new QVBoxLayout(sheet->body());
        box->setContentsMargins(20, 14, 20, 16);
        box->addWidget(deskText(platformShortDate(key), 17, 700, Kv::ink, sheet->body()));
        for (const Json &e : entries) box->addWidget(entryRow(e, sheet->body()));
        box->addStretch(1);
        // The sheet is passed as a parameter, not captured: the lambda object is gone at the end
        // of this statement, while parameters live on in the coroutine. The guarded pointer covers
        // the sheet being destroyed along with its parent during the wait.
        [](BottomSheet *s) -> QCoro::Task<void> {
          QPointer<BottomSheet> held(s);
          co_await openAndWait(s);
          if (held) held->deleteLater();
        }(sheet);
      },
      host);
  column_->addWidget(new KvCard(grid, QString(), {12, 12, 12, 12}, host));
  // The year and month, such as 2025-08 from 2025-08-06. Both lists below follow today's date and
  // not cursor_, so paging the grid leaves them unchanged; the filter does apply to them.
  const QString monthKey = todayKey.left(7);
  column_->addWidget(new PlatformSection(u"In "_s + monthName(today.month()), QString(), {}, host));
  int inMonth = 0;
  for (const Json &e : shown)
    if (textAt(e, "date").startsWith(monthKey)) {
      column_->addWidget(entryRow(e, host));
      ++inMonth;
    }
  if (inMonth == 0) column_->addWidget(deskText(u"Nothing scheduled this month."_s, 13, 400, Kv::muted, host));
  column_->addWidget(new PlatformSection(academic_ ? u"Coming up"_s : u"Upcoming"_s, QString(), {}, host));
  const int limit = academic_ ? 6 : 5;
  int coming = 0;
  for (const Json &e : shown) {
    if (coming >= limit) break;
    // For a teacher an entry with an end date counts until that date. On 2025-08-06 a vacation
    // from 2025-08-04 to 2025-08-08 is still listed, as 2025-08-08 is not before today. Otherwise
    // the start date decides. An entry dated today is kept either way.
    const QString end = own_ && !textAt(e, "end_date").isEmpty() ? textAt(e, "end_date") : textAt(e, "date");
    if (end < todayKey) continue;
    column_->addWidget(entryRow(e, host));
    // Counts listed entries, not examined ones, so past entries at the front of the sorted list do
    // not use up the limit.
    ++coming;
  }
  if (coming == 0) column_->addWidget(deskText(u"Nothing coming up."_s, 13, 400, Kv::muted, host));
  column_->addStretch(1);
}

} // namespace kavrel::teacher
