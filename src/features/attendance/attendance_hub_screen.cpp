/*
 * Shows the home of attendance: office roles get one day's summary above cards that open other
 * screens, and other roles get the marking register in its place. The page is built on the first
 * show, not in the constructor, because the role is looked up through the widget. The summary card
 * keeps the day asked for apart from the day shown: loadDay sets the first and reloads, fetch
 * gathers the numbers into one Json object, and present reads that object and sets the second.
 */
#include "features/attendance/attendance_hub_screen.h"

#include "core/api/erp_api.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "features/attendance/attendance_marks.h"
#include "features/attendance/attendance_parts.h"
#include "features/attendance/attendance_register_screen.h"
#include "features/attendance/class_monthly_screen.h"
#include "features/attendance/mark_attendance_screen.h"
#include "features/attendance/mark_staff_attendance_screen.h"
#include "features/common/reads_together.h"
#include "features/common/date_pick.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include "features/common/stat_widgets.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::attendance {

namespace {

// present, absent and late as parts of one rounded bar
class ShareBar : public QWidget {
public:
  // Set from outside by DaySummaryCard::present, which must call update() afterwards, since
  // changing them does not repaint the bar.
  qint64 present = 0, absent = 0, late = 0;
  explicit ShareBar(QWidget *parent) : QWidget(parent) {
    setObjectName(u"shareBar"_s);
    setFixedHeight(8);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    const double sum = double(present + absent + late);
    // With nothing counted there is no bar, and the division by sum below is never reached.
    if (sum <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    // The whole bar is clipped once, so only its outer ends are round and the joints between parts
    // stay straight.
    clip.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.setClipPath(clip);
    double x = 0;
    const std::pair<qint64, Mark> parts[] = {{present, Mark::present}, {absent, Mark::absent}, {late, Mark::late}};
    for (const auto &[count, mark] : parts) {
      if (count <= 0) continue;
      // Each part takes its share of the width. On a bar 200 wide, 30 present, 6 absent and 4 late
      // give 150, 30 and 20, starting at 0, 150 and 180.
      const double w = width() * double(count) / sum;
      p.fillRect(QRectF(x, 0, w, height()), kvColor(inkOf(mark)));
      x += w;
    }
  }
};

// A tappable card leading to a screen.
class ChoiceCard : public QWidget {
public:
  ChoiceCard(const QString &icon, Argb accent, const QString &title, const QString &subtitle, std::function<void()> onTap,
             QWidget *parent)
      : QWidget(parent), icon_(icon), accent_(accent), onTap_(std::move(onTap)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    auto *row = new QHBoxLayout(this);
    // The side margins leave room for what paintEvent draws: the icon box covers 14 to 54 from the
    // left, and the chevron starts 32 from the right edge. Change them together.
    row->setContentsMargins(68, 14, 40, 14);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainLabel(title, 15, 700, Kv::ink, this));
    texts->addWidget(plainLabel(subtitle, 12.5, 400, Kv::muted, this));
    row->addLayout(texts, 1);
    setMinimumHeight(72);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel so the outline is not cut off at the widget's edge. Focus shows as
    // a thicker outline in the brand colour.
    paintRoundedBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, Kv::white, hasFocus() ? Kv::brand : Kv::rim,
                    hasFocus() ? 1.6 : 1);
    const QRectF box(14, height() / 2.0 - 20, 40, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(kvColor(withAlpha(accent_, 0x22)));
    p.drawRoundedRect(box, 12, 12);
    kvPaintIcon(p, icon_, box.adjusted(9, 9, -9, -9), kvColor(accent_));
    kvPaintIcon(p, u"chevron"_s, QRectF(width() - 32, height() / 2.0 - 9, 18, 18), kvColor(Kv::muted));
  }
  void mouseReleaseEvent(QMouseEvent *e) override {
    // Acts on release and only inside the card, so dragging off before letting go cancels the tap.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_) onTap_();
  }
  void keyPressEvent(QKeyEvent *e) override {
    // Gives the keyboard the same action as a tap; other keys go on to QWidget.
    if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && onTap_) onTap_();
    else QWidget::keyPressEvent(e);
  }

private:
  QString icon_;
  Argb accent_;
  std::function<void()> onTap_;
};

} // namespace

// ---- the summary card -----------------------------------------------------------------

DaySummaryCard::DaySummaryCard(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"daySummary"_s);
  body_ = new QWidget;
  auto *card = new KvCard(body_);
  column_ = new QVBoxLayout(body_);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(12);
  auto *top = new QHBoxLayout;
  header_ = plainLabel(u"Loading…"_s, 15, 700, Kv::ink, body_);
  header_->setObjectName(u"summaryHeader"_s);
  top->addWidget(header_, 1);
  pick_ = new QPushButton(u"Pick a day"_s, body_);
  pick_->setObjectName(u"pickDay"_s);
  pick_->setProperty("kind", u"text"_s);
  pick_->setIcon(kvKeyIcon(u"attendance"_s, kvColor(Kv::brand)));
  connect(pick_, &QPushButton::clicked, this, [this] { pickDay(); });
  top->addWidget(pick_);
  column_->addLayout(top);
  bar_ = new ShareBar(body_);
  shares_ = plainLabel({}, 12.5, 400, Kv::secondary, body_);
  shares_->setObjectName(u"shares"_s);
  column_->addWidget(bar_);
  column_->addWidget(shares_);
  // The bar and its line stay hidden until present has counts above zero to show.
  bar_->hide();
  shares_->hide();
  setContent(card);
}

QString DaySummaryCard::headerText() const { return header_->text(); }
// isHidden tells whether the label itself was hidden, so this also works while the window is not
// on screen, where isVisible would be false.
QString DaySummaryCard::sharesText() const { return shares_->isHidden() ? QString() : shares_->text(); }

QStringList DaySummaryCard::tileTexts() const {
  QStringList out;
  // There are no tiles until present has run once.
  if (!tiles_) return out;
  for (KpiTile *t : tiles_->findChildren<KpiTile *>()) out << t->valueLabel()->text() + u' ' + t->label()->text();
  return out;
}

// Rounds to one decimal by way of thousandths: 1 of 3 gives 333.3, rounded to 333, so 33.3%. A
// total of zero gives "0%" instead of dividing by it.
QString DaySummaryCard::pctOf(qint64 count, qint64 total) {
  if (total == 0) return u"0%"_s;
  return fixedText(std::round(double(count) / double(total) * 1000.0) / 10.0, 1) + u"%"_s;
}

// Whole values lose their decimal: 92.0 becomes "92", while 91.5 stays "91.5".
QString DaySummaryCard::presentPctText(double pct) {
  if (pct == std::floor(pct)) return QString::number(qint64(pct));
  return fixedText(pct, 1);
}

// asked_ keeps its value, so later reloads ask for this same day and not for the latest one.
void DaySummaryCard::loadDay(const QString &day) {
  asked_ = day;
  reload();
}

// Opens the picker on the day now shown, or on today if there is none or its text can't be parsed.
// Days before 2020 and after today are out of its range.
QCoro::Task<void> DaySummaryCard::pickDay() {
  QPointer self(this);
  const QDate shown = day_ ? parseIsoDate(*day_).value_or(today()) : today();
  DatePickArgs range{.initial = shown, .first = QDate(2020, 1, 1), .last = today()};
  const auto picked = co_await pickDate(this, std::move(range));
  // Nothing changes when the picker is closed without a choice.
  if (!self || !picked) co_return;
  loadDay(ymd(*picked));
}

QString DaySummaryCard::failureText(const QString &) const { return u"Could not load attendance."_s; }

// Uses the asked day, or else the latest date the server gives for students. If there is none, the
// summary is not read, and the result holds a null day, zero marks and the real number of
// students.
QCoro::Task<Json> DaySummaryCard::fetch() {
  pick_->setEnabled(false);
  header_->setText(u"Loading…"_s);
  ErpApi erp = screenErp(this, freshRead());
  std::optional<QString> day = asked_;
  if (!day) day = co_await erp.attendanceLatestDate(u"student"_s);
  std::exception_ptr failure;
  // Started before the summary is awaited, so the two reads overlap.
  auto studentsRead = erp.allStudents();
  std::optional<AttendanceSummary> summary;
  if (day) summary = co_await settle(erp.attendanceSummary(*day), failure);
  // Awaited even when the summary has failed; the failure is kept and rethrown only after both
  // reads have ended, so no read is left running behind a finished fetch.
  const std::vector<StudentRecord> students = co_await settle(std::move(studentsRead), failure);
  if (failure) std::rethrow_exception(failure);
  Json out{{"day", day ? Json(ss(*day)) : Json(nullptr)}, {"total", qint64(students.size())}};
  out["present"] = summary ? summary->present : 0;
  out["absent"] = summary ? summary->absent : 0;
  out["late"] = summary ? summary->late : 0;
  out["pct"] = summary ? summary->presentPct : 0.0;
  co_return out;
}

// Expects all the keys that fetch writes, with a null day meaning that nothing was marked yet.
void DaySummaryCard::present(const Json &data) {
  day_ = data["day"].is_null() ? std::nullopt : std::optional<QString>(qs(data["day"].get<std::string>()));
  const qint64 total = data["total"].get<qint64>(), present = data["present"].get<qint64>(),
               absent = data["absent"].get<qint64>(), late = data["late"].get<qint64>();
  header_->setText(day_ ? u"As of "_s + *day_ : u"No attendance marked yet"_s);
  pick_->setEnabled(true);
  // The tiles carry their texts from construction, so a new row replaces the old one on every
  // load.
  if (tiles_) tiles_->deleteLater();
  tiles_ = new KpiRow({new KpiTile(u"Total students"_s, QString::number(total), std::nullopt, Kv::brand),
                       new KpiTile(u"Present · "_s + presentPctText(data["pct"].get<double>()) + u"% of marked"_s,
                                   QString::number(present), std::nullopt, inkOf(Mark::present)),
                       new KpiTile(absent == 0 ? u"Absent · all accounted"_s : u"Absent · needs follow-up"_s,
                                   QString::number(absent), std::nullopt, inkOf(Mark::absent)),
                       new KpiTile(u"Late entries"_s, QString::number(late), std::nullopt, inkOf(Mark::late))},
                      body_);
  tiles_->setObjectName(u"summaryTiles"_s);
  // Index 1 puts the row right under the header and above the bar, whatever was added later.
  column_->insertWidget(1, tiles_);
  auto *bar = static_cast<ShareBar *>(bar_);
  bar->present = present;
  bar->absent = absent;
  bar->late = late;
  // Counts only marks, so a day without any hides the bar even when students are enrolled.
  const bool anything = present + absent + late > 0;
  bar_->setVisible(anything);
  shares_->setVisible(anything);
  shares_->setText(u"Present "_s + pctOf(present, total) + u" · Absent "_s + pctOf(absent, total) + u" · Late "_s +
                   pctOf(late, total) + u" of enrolled"_s);
  bar_->update();
}

// ---- the home -------------------------------------------------------------------------

AttendanceHubScreen::AttendanceHubScreen(QWidget *parent) : QWidget(parent) {
  setObjectName(u"attendanceHubScreen"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
}

// Shows can come many times, as when the user returns to this page; built_ lets only the first one
// build.
void AttendanceHubScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  if (!built_) build();
}

void AttendanceHubScreen::build() {
  built_ = true;
  auto *column = static_cast<QVBoxLayout *>(layout());
  // Roles outside the office get the register as the whole page, with no app bar, summary or cards
  // from this screen.
  if (!isOffice(roleOf(this))) {
    register_ = new MarkAttendanceScreen(this);
    column->addWidget(register_);
    register_->show();
    return;
  }
  column->addWidget(new KvAppBar({.title = u"Attendance"_s}, this));
  auto *page = new QWidget;
  auto *list = new QVBoxLayout(page);
  list->setContentsMargins(16, 14, 16, 20);
  list->setSpacing(10);
  summary_ = new DaySummaryCard(page);
  list->addWidget(summary_);
  QPointer<QWidget> self(this);
  // Wraps a maker so that the screen is built on the tap, not with the hub, and anew each time.
  // The QPointer is checked first, so nothing is built once the hub is gone.
  const auto open = [self](std::function<QWidget *()> make) {
    return [self, make] {
      if (self) pushPageOrDrop(self, make());
    };
  };
  list->addWidget(new ChoiceCard(u"student"_s, Kv::brand, u"Student attendance"_s,
                                 u"Pick a class and section, choose the date, then mark the register."_s,
                                 open([] { return new MarkAttendanceScreen; }), page));
  list->addWidget(new ChoiceCard(u"employee"_s, opaque(0x7C3AED), u"Employee attendance"_s,
                                 u"Mark staff present, absent or on leave for a day."_s,
                                 open([] { return new MarkStaffAttendanceScreen; }), page));
  list->addWidget(new SectionTitle(u"Look back"_s, std::nullopt, page));
  list->addWidget(new ChoiceCard(u"attendance"_s, opaque(0x0E7490), u"Attendance register"_s,
                                 u"What was already marked, day by day."_s,
                                 open([] { return new AttendanceRegisterScreen(u"Student attendance"_s); }), page));
  list->addWidget(new ChoiceCard(u"student"_s, opaque(0xB45309), u"Class attendance report"_s,
                                 u"Each class’s month: present, late, absent and % — open one for its grid."_s,
                                 open([] { return new ClassMonthlyAttendanceScreen; }), page));
  list->addStretch(1);
  QScrollArea *scroll = readableScroll(page, 960);
  scroll->setObjectName(u"hubScroll"_s);
  column->addWidget(scroll, 1);
  summary_->reload(); // now that it reaches the scope; the picture waits for it

}

} // namespace kavrel::attendance
