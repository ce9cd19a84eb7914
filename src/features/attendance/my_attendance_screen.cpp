/*
 * Shows attendance month by month, either the user's own record or, with family_ set, that of a
 * child. The own mode reads all records at once and pages through them in memory. The family mode
 * loads the children first, then each month through a LoadingPanel nested in the page, and adds a
 * panel of subject figures below. render() rebuilds the whole view, while redrawMonth() replaces
 * only the month from the kept reply_. tiles_, dayRows_, summary_ and note_ repeat the displayed
 * texts and are refilled with each rebuild.
 */
#include "features/attendance/my_attendance_screen.h"

#include "core/api/erp_api.h"
#include "core/session/active_child.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "core/values/month_names.h"
#include "core/values/platform_format.h"
#include "features/attendance/attendance_calendar.h"
#include "features/attendance/attendance_marks.h"
#include "features/attendance/attendance_parts.h"
#include "features/common/family_bits.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_panel.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::attendance {

// A late day counts as attended, and the share is of all records whatever their status. With 7
// present, 1 late and 2 absent it is 8 of 10, so 80; 2 of 3 rounds to 67. No records give 0, which
// avoids the division by zero.
qint64 overallPercent(const std::vector<Json> &records) {
  if (records.empty()) return 0;
  const DayCounts c = attendanceCounts(records);
  return qint64(std::round(double(c.present + c.late) * 100.0 / double(records.size())));
}

// Returns the 1st of a month in every case: the chosen month, else that of the latest record, else
// the current one.
QDate ownViewMonth(const std::vector<Json> &records, const std::optional<QDate> &chosen) {
  if (chosen) return QDate(chosen->year(), chosen->month(), 1);
  QString latest;
  for (const Json &r : records) {
    const QString d = fieldText(r, "date");
    // ISO dates sort as text in order of time, so the greatest string is the latest. Texts under
    // ten characters cannot hold a full date and are passed over.
    if (d.size() >= 10 && d > latest) latest = d;
  }
  // Any time part is cut off first: "2024-08-17T09:00" gives 1 August 2024. With no usable record
  // the text is empty and the current month is used.
  if (const auto d = parseIsoDate(latest.left(10))) return QDate(d->year(), d->month(), 1);
  return QDate(today().year(), today().month(), 1);
}

QCoro::Task<std::optional<QString>> chooseActiveChild(QStringList ids) {
  static bool restored = false; // once per run
  if (!restored) {
    // Set before the wait, so a second call made during it does not restore again.
    restored = true;
    const QString remembered = co_await ActiveChild::restore();
    // The remembered child is used only if none is active yet; one chosen during the wait is kept.
    if (!remembered.isEmpty() && ActiveChild::id().isEmpty()) ActiveChild::set(remembered);
  }
  if (ids.isEmpty()) co_return std::nullopt;
  // The active child counts only if it is among the given ids. Otherwise the first id is returned,
  // without being stored in ActiveChild.
  if (ids.contains(ActiveChild::id())) co_return ActiveChild::id();
  co_return ids.front();
}

namespace {
// Turns a status key into a label: "half_day" becomes "Half day".
QString statusChipText(const QString &status) {
  if (status.isEmpty()) return status;
  QString rest = status.mid(1);
  rest.replace(u'_', u' ');
  return status.left(1).toUpper() + rest;
}

QString monthTitle(const QDate &m) { return monthName(m.month()) + u' ' + QString::number(m.year()); }

// Rounds to a whole percentage, so 87.5 shows as 88%. A missing figure shows a dash, which keeps
// it apart from a real 0%.
QString pctOrDash(const Json &reply, const char *key) {
  const auto n = fieldNumber(reply, key);
  const auto whole = n ? wholeNumber(std::round(*n)) : std::nullopt;
  return whole ? QString::number(*whole) + u"%"_s : u"—"_s;
}

QToolButton *monthButton(KvIcon icon, const QString &tip, QWidget *parent) {
  auto *b = new QToolButton(parent);
  b->setIcon(kvIcon(icon, Kv::ink, 20));
  b->setToolTip(plainToolTip(tip));
  // The button shows only an icon, so the tip also serves as its name for screen readers.
  b->setAccessibleName(tip);
  b->setAutoRaise(true);
  return b;
}
} // namespace

// ---- by subject ---------------------------------------------------------------------------

SubjectAttendancePanel::SubjectAttendancePanel(QString childId, QWidget *parent)
    : LoadingScreen(parent), childId_(std::move(childId)) {
  setObjectName(u"subjectAttendance"_s);
  setFailureSentence(u"Couldn't load subject attendance. Please try again later."_s);
  setRetry({}, RetryShape::none); // read again with the screen's next load
  // The panel has no retry or refresh of its own; the screen decides when the figures are read.
  setRefreshable(false);
  auto *body = new QWidget;
  auto *column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(plainLabel(u"Periods attended out of periods held"_s, 12.5, 400, Kv::muted, body));
  rows_ = new QVBoxLayout;
  column->addLayout(rows_);
  setContent(new KvCard(body, u"By subject, last 30 days"_s));
}

// The child is fixed for the life of the panel. For another child the screen makes a new panel.
QCoro::Task<Json> SubjectAttendancePanel::fetch() {
  Session *session = &signedIn(this);
  co_return co_await session->api.erp.childSubjectAttendance(childId_);
}

void SubjectAttendancePanel::present(const Json &data) {
  lines_.clear();
  // A reply without a "subjects" list is treated like an empty one and ends in the single line at
  // the bottom. Entries that are not objects are skipped.
  if (data.contains("subjects") && data["subjects"].is_array())
    for (const Json &s : data["subjects"]) {
      if (!s.is_object()) continue;
      const double held = fieldNumber(s, "held").value_or(0);
      QString right;
      bool low = false;
      // With no periods held there is nothing to take a share of, so the line says so in words. A
      // missing "held" reads as 0 and lands here too.
      if (held == 0) {
        right = u"No periods marked"_s;
      } else {
        const auto pct = fieldNumber(s, "percent");
        // Exactly 75 is not low; the red starts below it. A subject without a percentage is not
        // coloured either.
        low = pct && *pct < 75;
        // Reads like "80% 16 of 20", the last two figures being periods attended and held.
        right = (pct ? textOf(s["percent"]) : u"—"_s) + u"% "_s + textOf(s.value("attended", Json(0))) + u" of "_s +
                textOf(s.value("held", Json(0)));
      }
      auto *line = new QHBoxLayout;
      line->addWidget(plainLabel(fieldText(s, "subject"), 13, 500, Kv::ink, this), 1);
      line->addWidget(plainLabel(right, 13, 600, low ? 0xFFE11D48 : Kv::secondary, this));
      rows_->addLayout(line);
      lines_ << fieldText(s, "subject") + u": "_s + right;
    }
  if (lines_.isEmpty()) {
    const QString none = u"No period attendance has been marked in the last 30 days."_s;
    rows_->addWidget(plainLabel(none, 12.5, 400, Kv::muted, this));
    lines_ << none;
  }
}

// ---- the screen -----------------------------------------------------------------------------

MyAttendanceScreen::MyAttendanceScreen(bool family, QWidget *parent)
    : LoadingScreen(parent), family_(family), month_(QDate(today().year(), today().month(), 1)) {
  setObjectName(u"myAttendanceScreen"_s);
  setRetry(u"Pull down to try again"_s, RetryShape::line);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = family_ ? u"Attendance"_s : u"My Attendance"_s, .actions = {refreshButton()}}, this));
  auto *page = new QWidget;
  auto *column = new QVBoxLayout(page);
  column->setContentsMargins(16, 12, 16, 20);
  // The stretch stays last and keeps the content at the top. The view goes in at index 0 and the
  // subject panel at index 1, both ahead of it.
  column->addStretch(1);
  slot_ = column;
  QScrollArea *scroll = readableScroll(page, 960);
  setContent(scroll);
}

// The family mode keeps its month as state, since each one needs a read. The own month is derived
// from the records unless the user has paged.
QDate MyAttendanceScreen::shownMonth() const { return family_ ? month_ : ownViewMonth(records_, chosenMonth_); }

// An explicit pick wins. Without one it is the last entry of the month's "days", so that a day is
// open as soon as the month appears; no days give no value.
std::optional<QString> MyAttendanceScreen::pickedDay() const {
  if (chosenDay_) return chosenDay_;
  if (reply_ && reply_->contains("days") && (*reply_)["days"].is_array() && !(*reply_)["days"].empty())
    return fieldText((*reply_)["days"].back(), "date");
  return std::nullopt;
}

void MyAttendanceScreen::shiftMonth(int months) {
  if (family_) {
    // Another month of a child is not in memory, so the screen loads again and familyView() makes
    // a new panel for it.
    month_ = month_.addMonths(months);
    reload();
  } else {
    // Steps from the month on screen, because chosenMonth_ is empty until the first step. If the
    // latest record is in August, one step back gives July.
    chosenMonth_ = shownMonth().addMonths(months);
    render();
  }
}

void MyAttendanceScreen::chooseChild(const QString &id) {
  // The choice goes to the shared ActiveChild as well as to this screen. The reload does not read
  // the children again, as kidsLoaded_ is already set.
  ActiveChild::set(id);
  active_ = id;
  reload();
}

void MyAttendanceScreen::pickDay(const QString &key) {
  chosenDay_ = key;
  if (family_ && monthPanel_) redrawMonth(); // the month already read, drawn again
  else render();
}

QString MyAttendanceScreen::failureText(const QString &) const {
  // Until kidsLoaded_ is set, the read that failed in family mode was that of the children, so the
  // sentence names them. Failures of the month are worded by its own panel.
  return family_ && !kidsLoaded_ ? u"Could not load your children."_s : u"Could not load attendance."_s;
}

QCoro::Task<Json> MyAttendanceScreen::fetch() {
  QPointer self(this);
  ErpApi erp = screenErp(this, freshRead());
  ++loads_;
  // A day picked earlier may not belong to what is loaded next, so the pick falls back to the
  // default of pickedDay().
  chosenDay_.reset();
  if (!family_) {
    const std::vector<Json> rows = co_await erp.myAttendance();
    // The screen may have been destroyed during the read; fetched_ is a member and must not be
    // touched then.
    if (!self) co_return Json();
    co_return fetched_.put(Json(rows));
  }
  if (!kidsLoaded_) {
    std::vector<StudentRecord> kids = co_await erp.myChildren();
    QStringList ids;
    for (const StudentRecord &k : kids) ids << k.id;
    // Needs the ids of the children just read, so that a remembered child who is not among them is
    // not used.
    const auto active = co_await chooseActiveChild(ids);
    if (!self) co_return Json();
    // The list, the active child and the flag are set together after both waits. A failed read of
    // the children leaves the flag false, and the next load tries again.
    children_ = std::move(kids);
    active_ = active;
    kidsLoaded_ = true;
  }
  co_return fetched_.nothing(); // the month is read by its own panel, below the month row
}

void MyAttendanceScreen::present(const Json &data) {
  // Holds a value in the own mode only. In family mode fetch() hands over nothing, and render()
  // works from the children and the month.
  if (auto taken = fetched_.take(data)) {
    records_ = std::vector<Json>(taken->begin(), taken->end());
    chosenMonth_.reset(); // back to the month of the latest record
  }
  render();
  // the subject figures are read again with every load of the screen, not on a day's pick
  if (family_) {
    // The old panel is hidden at once because deleteLater() runs only when control returns to the
    // event loop, and both panels would show until then.
    if (panel_) {
      panel_->hide();
      panel_->deleteLater();
    }
    panel_ = nullptr;
    if (active_) {
      auto *panel = new SubjectAttendancePanel(*active_, this);
      panel_ = panel;
      // Index 1 is right below the view, which render() has just put at index 0, so render() has
      // to run first.
      slot_->insertWidget(1, panel);
      panel->reload();
    }
  }
}

void MyAttendanceScreen::render() {
  if (view_) {
    view_->hide(); // gone at once, not when the deferred delete runs
    view_->deleteLater();
  }
  // These point into the view being deleted. They are cleared before the new view is built,
  // because redrawMonth() and syncMonthButtons() test them for null, and not every view creates
  // them all.
  monthPanel_ = nullptr;
  monthBox_ = nullptr;
  monthView_ = nullptr;
  prev_ = next_ = nullptr;
  // The builders only append to these lists, so without clearing the texts of the old view would
  // remain.
  tiles_.clear();
  dayRows_.clear();
  summary_.clear();
  note_.clear();
  view_ = family_ ? familyView() : ownView();
  slot_->insertWidget(0, view_);
}

QWidget *MyAttendanceScreen::ownView() {
  auto *w = new QWidget(this);
  auto *column = new QVBoxLayout(w);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(plainLabel(u"Your attendance record, as marked by your teachers."_s, 13, 400, Kv::muted, w));
  // These counts cover every record, whatever month is shown; the legend under the calendar counts
  // the shown month alone.
  const DayCounts all = attendanceCounts(records_);
  const QList<CountTile> tiles{{u"Overall"_s, Json(ss(QString::number(overallPercent(records_)) + u"%"_s)), KvIcon::checkCircle, Kv::brand},
                               {u"Present"_s, Json(all.present), KvIcon::checkCircle, inkOf(Mark::present)},
                               {u"Late"_s, Json(all.late), KvIcon::warning, inkOf(Mark::late)},
                               {u"Absent"_s, Json(all.absent), KvIcon::close, inkOf(Mark::absent)}};
  for (const CountTile &t : tiles) tiles_ << t.label + u' ' + textOf(t.value);
  column->addWidget(new CountTiles(tiles, std::nullopt, {}, w));

  const QDate month = shownMonth();
  auto *card = new QWidget;
  auto *cardColumn = new QVBoxLayout(card);
  cardColumn->setContentsMargins(0, 0, 0, 0);
  auto *row = new QHBoxLayout;
  prev_ = monthButton(KvIcon::back, u"Previous month"_s, card);
  next_ = monthButton(KvIcon::forward, u"Next month"_s, card);
  connect(prev_, &QToolButton::clicked, this, [this] { shiftMonth(-1); });
  connect(next_, &QToolButton::clicked, this, [this] { shiftMonth(1); });
  auto *title = plainLabel(monthTitle(month), 15, 700, Kv::ink, card);
  title->setAlignment(Qt::AlignCenter);
  row->addWidget(prev_);
  row->addWidget(title, 1);
  row->addWidget(next_);
  cardColumn->addLayout(row);
  // records by day: a later record of the same day wins
  QHash<QString, Json> byDay;
  // The key is the first ten characters, so records of one day with different times share an
  // entry, and a record without a full date is left out.
  for (const Json &r : records_)
    if (fieldText(r, "date").size() >= 10) byDay.insert(fieldText(r, "date").left(10), r);
  std::vector<Json> inMonth;
  // The year and month of the shown month, such as "2024-08", which the keys of its days start
  // with.
  const QString prefix = ymd(month).left(7);
  for (auto it = byDay.cbegin(); it != byDay.cend(); ++it)
    if (it.key().startsWith(prefix)) inMonth.push_back(it.value());
  // A QHash gives its entries in no set order, so they are sorted here, newest day first.
  std::stable_sort(inMonth.begin(), inMonth.end(),
                   [](const Json &a, const Json &b) { return fieldText(a, "date") > fieldText(b, "date"); });
  // The note is for a record that is empty altogether. A month without marks still gets its
  // calendar, with zeros in the legend.
  if (records_.empty()) {
    note_ = u"No attendance has been marked yet."_s;
    cardColumn->addWidget(plainLabel(note_, 13, 400, Kv::muted, card));
  } else {
    QHash<QString, Json> days;
    for (const Json &r : inMonth) days.insert(fieldText(r, "date").left(10), r);
    cardColumn->addWidget(new MonthCalendar(month.year(), month.month(), days, std::nullopt, {}, card));
    const DayCounts c = attendanceCounts(inMonth);
    auto *legend = new QHBoxLayout;
    legend->addStretch(1);
    legend->addWidget(legendEntry(inkOf(Mark::present), u"Present "_s + QString::number(c.present), card));
    legend->addWidget(legendEntry(inkOf(Mark::late), u"Late "_s + QString::number(c.late), card));
    legend->addWidget(legendEntry(inkOf(Mark::absent), u"Absent "_s + QString::number(c.absent), card));
    legend->addStretch(1);
    cardColumn->addLayout(legend);
  }
  column->addWidget(new KvCard(card));
  // An empty month gets no section heading, as there would be no rows below it.
  if (!inMonth.empty()) {
    column->addWidget(new PlatformSection(u"In "_s + monthName(month.month()), {}, {}, w));
    for (const Json &r : inMonth) {
      // Remarks and the marker's name are each left out when empty, so the separator appears only
      // between two parts.
      QStringList sub;
      if (const QString remarks = fieldText(r, "remarks"); !remarks.isEmpty()) sub << remarks;
      if (const QString by = fieldText(r, "marked_by_name"); !by.isEmpty()) sub << u"by "_s + by;
      const QString status = fieldText(r, "status");
      const QString day = platformShortDate(fieldText(r, "date"));
      column->addWidget(new PlatformRow({.icon = KvIcon::bell, .title = day, .subtitle = sub.join(u" · "_s),
                                         .trailing = new KvChip(statusChipText(status), dayTone(status))},
                                        w));
      dayRows_ << day + u" " + statusChipText(status);
    }
  }
  return w;
}

QWidget *MyAttendanceScreen::familyView() {
  auto *w = new QWidget(this);
  auto *column = new QVBoxLayout(w);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(
      plainLabel(u"Your child's attendance, every school day of the month, and each period marked."_s, 13, 400, Kv::muted, w));
  QList<ChildEntry> kids;
  for (const StudentRecord &k : children_) kids << ChildEntry{k.id, k.name()};
  // With a single child there is nothing to switch between.
  if (kids.size() >= 2) {
    QPointer self(this);
    column->addWidget(new ChildSwitcher(kids, active_, [self](QString id) {
      if (self) self->chooseChild(id);
    }, w));
  }
  // kidsLoaded_ is what makes the empty list mean that no child is linked, and not that the list
  // is still unread. This return comes before the month row, so prev_ and next_ stay null.
  if (kidsLoaded_ && children_.empty()) {
    note_ = u"No child is linked to your account yet"_s;
    column->addWidget(new PlatformRow({.icon = KvIcon::users, .title = note_, .subtitle = u"Ask the school office to link your child"_s}, w));
    return w;
  }
  auto *row = new QHBoxLayout;
  prev_ = monthButton(KvIcon::back, u"Previous month"_s, w);
  next_ = monthButton(KvIcon::forward, u"Next month"_s, w);
  connect(prev_, &QToolButton::clicked, this, [this] { shiftMonth(-1); });
  connect(next_, &QToolButton::clicked, this, [this] { shiftMonth(1); });
  auto *title = plainLabel(monthTitle(month_), 15, 700, Kv::ink, w);
  title->setAlignment(Qt::AlignCenter);
  row->addWidget(prev_);
  row->addWidget(title, 1);
  row->addWidget(next_);
  column->addLayout(row);
  if (active_) {
    // Copied into the panel's closure, so that a retry of the panel asks for the same child and
    // month it was built for.
    const QString child = *active_, month = ymd(month_).left(7);
    // Taken now, while the screen's own load is current, so that a refresh of the screen also
    // makes the panel read fresh.
    const bool fresh = freshRead();
    // The first function runs when the panel loads and looks up monthPanel_ then, since the
    // pointer is not assigned until the constructor has returned. The second keeps the reply, so
    // that picking a day can redraw without another read.
    monthPanel_ = new LoadingPanel(
        [this, child, month, fresh] { return fetchMonth(child, month, fresh || (monthPanel_ && monthPanel_->freshRead())); },
        [this](LoadingPanel &, const Json &reply) {
          reply_ = reply;
          redrawMonth();
        },
        w);
    monthPanel_->setObjectName(u"childMonth"_s);
    monthPanel_->setFailureSentence(u"Could not load attendance."_s);
    monthPanel_->setRetry(u"Pull down to try again"_s, RetryShape::line);
    // An empty holder that redrawMonth() fills. It must be in place before reload(), because a
    // reply arriving without monthBox_ would not be drawn.
    auto *holder = new QWidget;
    monthBox_ = new QVBoxLayout(holder);
    monthBox_->setContentsMargins(0, 0, 0, 0);
    monthPanel_->setContent(holder);
    // The month buttons are off while the panel is busy, so success and failure both have to bring
    // them back.
    connect(monthPanel_, &LoadingScreen::loaded, this, &MyAttendanceScreen::syncMonthButtons);
    connect(monthPanel_, &LoadingScreen::failed, this, &MyAttendanceScreen::syncMonthButtons);
    column->addWidget(monthPanel_);
    monthPanel_->reload();
  }
  syncMonthButtons();
  return w;
}

// The arguments are taken by value because a coroutine keeps its own copies across a wait;
// references to the caller's strings could dangle by then.
QCoro::Task<Json> MyAttendanceScreen::fetchMonth(QString childId, QString month, bool fresh) {
  Session *session = &signedIn(this);
  ErpApi erp(fresh ? session->client.fresh() : session->client); // a refresh reads past the GET cache
  co_return co_await erp.childAttendanceDays(childId, month);
}

void MyAttendanceScreen::redrawMonth() {
  // There is no box without an active child, and no reply before the first month has arrived.
  if (!monthBox_ || !reply_) return;
  // The redraw can be started by the calendar inside this old view, so the view must outlive the
  // call and is deleted later.
  if (monthView_) {
    monthView_->hide(); // gone at once, not when the deferred delete runs
    monthView_->deleteLater();
  }
  monthView_ = monthBody(*reply_, monthBox_->parentWidget());
  monthBox_->addWidget(monthView_);
}

QWidget *MyAttendanceScreen::monthBody(const Json &r, QWidget *parent) {
  // Cleared here as well as in render(), since a picked day rebuilds only the month and does not
  // pass through there.
  tiles_.clear();
  dayRows_.clear();
  summary_.clear();
  auto *w = new QWidget(parent);
  auto *column = new QVBoxLayout(w);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  const QList<CountTile> tiles{
      {u"Days attended"_s, Json(ss(pctOrDash(r, "percent"))), KvIcon::checkCircle, Kv::brand},
      {u"Periods attended"_s, Json(ss(pctOrDash(r, "periods_percent"))), KvIcon::layers, Kv::brand},
      {u"Absent"_s, r.value("absent", Json(0)), KvIcon::close, inkOf(Mark::absent)},
      {u"Not marked"_s, r.value("not_marked", Json(0)), KvIcon::warning, Kv::muted}};
  for (const CountTile &t : tiles) tiles_ << t.label + u' ' + textOf(t.value);
  column->addWidget(new CountTiles(tiles, std::nullopt, {}, w));
  // Grows by parts that have something to say, as in "18 of 20 school days marked · 92 of 100
  // periods attended · 3 days with a period missed". The last two are dropped when their figure is
  // 0 or missing.
  summary_ = textOf(r.value("marked", Json(0))) + u" of "_s + textOf(r.value("school_days", Json(0))) +
             u" school days marked"_s;
  if (fieldNumber(r, "periods_held").value_or(0) > 0)
    summary_ += u" · "_s + textOf(r.value("periods_attended", Json(0))) + u" of "_s + textOf(r["periods_held"]) +
                u" periods attended"_s;
  if (fieldNumber(r, "days_with_missed_periods").value_or(0) > 0)
    summary_ += u" · "_s + textOf(r["days_with_missed_periods"]) + u" days with a period missed"_s;
  column->addWidget(plainLabel(summary_, 13, 600, Kv::secondary, w));
  // Only objects are kept, so the calendar, the day panel and the rows below all work from the
  // same cleaned list.
  std::vector<Json> days;
  if (r.contains("days") && r["days"].is_array())
    for (const Json &d : r["days"])
      if (d.is_object()) days.push_back(d);
  QHash<QString, Json> byKey;
  for (const Json &d : days) byKey.insert(fieldText(d, "date"), d);
  auto *card = new QWidget;
  auto *cardColumn = new QVBoxLayout(card);
  cardColumn->setContentsMargins(0, 0, 0, 0);
  if (!days.empty()) cardColumn->addWidget(plainLabel(u"Pick a day to see its periods, subject by subject."_s, 12.5, 400, Kv::muted, card));
  const std::optional<QString> picked = pickedDay();
  QPointer self(this);
  // The calendar marks the picked day and reports a new pick to the screen, which draws this body
  // again. The guard covers a callback that comes after the screen is gone.
  cardColumn->addWidget(new MonthCalendar(month_.year(), month_.month(), byKey, picked, [self](QString key) {
    if (self) self->pickDay(key);
  }, card));
  // The picked day may be missing from the reply, and then no day panel is shown.
  if (picked && byKey.contains(*picked)) cardColumn->addWidget(dayPanel(byKey.value(*picked), card));
  column->addWidget(new KvCard(card));
  if (days.empty()) {
    column->addWidget(new PlatformRow({.icon = KvIcon::bell, .title = u"No school days this month yet"_s}, w));
  } else {
    column->addWidget(new PlatformSection(u"In "_s + monthName(month_.month()), {}, {}, w));
    // The rows follow the order of the reply; unlike in ownView(), they are not sorted here.
    for (const Json &d : days) {
      QStringList sub;
      if (const QString extra = fieldText(d, "extra"); !extra.isEmpty()) sub << u"Extra school day ("_s + extra + u")"_s;
      if (const QString line = attendancePeriodsLine(d); !line.isEmpty()) sub << line;
      const QString day = platformShortDate(fieldText(d, "date"));
      column->addWidget(new PlatformRow({.icon = KvIcon::bell, .title = day, .subtitle = sub.join(u" · "_s),
                                         .trailing = new KvChip(attendanceDayLabel(d), dayTone(fieldText(d, "status")))},
                                        w));
      dayRows_ << day + u" " + attendanceDayLabel(d);
    }
  }
  return w;
}

void MyAttendanceScreen::syncMonthButtons() {
  // Both are null in the view that has no month row, and then there is nothing to update.
  if (!prev_ || !next_) return;
  const bool busy = monthPanel_ && monthPanel_->busy();
  prev_->setEnabled(!busy);
  // The family view stops at the current month. Year and month are both compared, so August of
  // last year can still move forward when today is in August.
  next_->setEnabled(!busy && !(month_.year() == today().year() && month_.month() == today().month()));
}

} // namespace kavrel::attendance
