/*
 * Turns the server's catchment reply into a ranked list of areas, with a month-by-month replay, a
 * progress notice and a CSV export. A load passes through fetch and present, which keeps the reply
 * in catchment_, draws it and starts place to have pending areas named in batches. Measure, step
 * and month-only are view settings: changing one redraws from catchment_ without a new request.
 * The slider, the timer and the play button share step_, an index into months(), where no value
 * means the whole period. redrawBody rebuilds the body each time, so no widget in it should be
 * kept between calls.
 */
#include "features/admissions/catchment_screen.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/values/field_read.h"
#include "features/admissions/ar_common.h"
#include "features/common/clamp_text.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/table_export.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kavrel::admissions_records {

namespace {

// A missing key, or a value that is not an object, reads as 0, so callers can add and compare
// figures without checking the reply's shape first.
double num(const Json &m, const char *key) { return m.is_object() && m.contains(key) ? asNum(m[key]) : 0; }
bool isTrue(const Json &m, const char *key) { return m.is_object() && m.contains(key) && m[key].is_boolean() && m[key].get<bool>(); }
// Missing and null both print as 0 here, unlike the conversion rate, where areaRow shows a dash
// for null.
QString countText(const Json &m, const char *key) { return m.is_object() && m.contains(key) && !m[key].is_null() ? textOf(m[key]) : u"0"_s; }

QString measureWord(Measure m) {
  return m == Measure::students ? u"students"_s : m == Measure::enquiries ? u"enquiries"_s : u"students and enquiries"_s;
}

// Mixes each channel separately and rounds to the nearest whole number. Halfway between reds 253
// and 242 is 247.5, which becomes 248. The clamp keeps a t outside 0 to 1 from producing channel
// values beyond the two colours.
QColor blend(QColor a, QColor b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return QColor(int(std::lround(a.red() + (b.red() - a.red()) * t)), int(std::lround(a.green() + (b.green() - a.green()) * t)),
                int(std::lround(a.blue() + (b.blue() - a.blue()) * t)));
}

QWidget *dot(const QColor &c, QWidget *parent) {
  auto *d = new QLabel(parent);
  d->setFixedSize(10, 10);
  d->setStyleSheet(u"background:%1; border-radius:5px;"_s.arg(c.name()));
  return d;
}

QWidget *notice(const QString &bg, const QString &fg, const QString &icon, const QString &text, QWidget *parent) {
  auto *w = new QFrame(parent);
  w->setObjectName(u"catchmentNotice"_s);
  // The selector names this frame, so the background and rounded corners do not spread to the icon
  // and text labels inside it.
  w->setStyleSheet(u"#catchmentNotice{background:%1; border-radius:10px;}"_s.arg(bg));
  auto *row = new QHBoxLayout(w);
  auto *i = new QLabel(w);
  i->setPixmap(kvKeyPixmap(icon, QColor(fg), 18, w->devicePixelRatioF()));
  row->addWidget(i, 0, Qt::AlignTop);
  QLabel *l = plainLine(text, w, Kv::ink, 12, 600);
  l->setStyleSheet(u"color:%1;"_s.arg(fg));
  row->addWidget(l, 1);
  return w;
}

// The legend's colour bar. Its three stops repeat the colours in heatColour, at the same positions
// 0, 0.5 and 1, so a change to one has to be made in both.
class Gradient : public QWidget {
public:
  explicit Gradient(QWidget *parent) : QWidget(parent) { setFixedSize(120, 8); }
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, QColor(0xFD, 0xE0, 0x47));
    g.setColorAt(0.5, QColor(0xF2, 0x65, 0x22));
    g.setColorAt(1, QColor(0xDC, 0x26, 0x26));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(rect(), 4, 4);
  }
};

} // namespace

// The measure both is a plain sum: 12 students and 30 enquiries give 42. Ranking, bar lengths and
// the month filter all use this value.
double areaValue(const Json &a, Measure m) {
  return m == Measure::students ? num(a, "students") : m == Measure::enquiries ? num(a, "enquiries") : num(a, "students") + num(a, "enquiries");
}

// Rebuilds an area's figures from its by_month entries. Without a month, or when the area has no
// by_month object, the area comes back unchanged with its whole-period figures.
Json areaAsOf(const Json &a, const std::optional<QString> &month, bool monthOnly) {
  if (!month || !a.contains("by_month") || !a["by_month"].is_object()) return a;
  double students = 0, enquiries = 0, enrolled = 0;
  for (auto it = a["by_month"].begin(); it != a["by_month"].end(); ++it) {
    const QString key = QString::fromStdString(it.key());
    // Months are compared as text, which follows the calendar only while the keys share one
    // fixed-width, year-first form. The "before" entry is tested by name because it would sort
    // after a key that starts with a digit. It belongs to the running total but never to a single
    // month.
    const bool counts = monthOnly ? key == *month : key == u"before"_s || key <= *month;
    if (!counts) continue;
    students += num(*it, "students");
    enquiries += num(*it, "enquiries");
    enrolled += num(*it, "enrolled");
  }
  Json out = a;
  out["students"] = students;
  out["enquiries"] = enquiries;
  out["enrolled"] = enrolled;
  // The rate has to be worked out again for the chosen months. Multiplying by 1000 and dividing by
  // 10 after rounding keeps one decimal: 7 enrolled of 30 enquiries is 233.3, rounded to 233, so
  // 23.3. With no enquiries it is null rather than 0, and the row shows a dash.
  out["conversion_rate"] = enquiries > 0 ? Json(std::round(enrolled / enquiries * 1000) / 10) : Json(nullptr);
  return out;
}

// Runs from yellow at 0 through orange at 0.5 to red at 1, each half stretched to a full blend. A
// share of 0.75 is halfway from orange to red. A value that is not finite counts as 0, and blend
// holds values beyond the ends at yellow or red.
QColor heatColour(double x) {
  if (!std::isfinite(x)) x = 0;
  const QColor yellow(0xFD, 0xE0, 0x47), orange(0xF2, 0x65, 0x22), red(0xDC, 0x26, 0x26);
  return x < 0.5 ? blend(yellow, orange, 2 * x) : blend(orange, red, (x - 0.5) * 2);
}

// The order of the tests decides the colour. No enquiries comes first, since there is no rate to
// judge; then 2 enrolled of 8, a rate of 25, is green, while 1 of 5, a rate of 20, falls through
// to orange. Grey is left for enquiries with nobody enrolled. The legend in redrawBody repeats
// these four colours and the 25.
QColor dotColour(const Json &a) {
  if (num(a, "enquiries") == 0) return QColor(0x0A, 0x55, 0xEB);
  if (num(a, "conversion_rate") >= 25) return QColor(0x05, 0x96, 0x69);
  if (num(a, "enrolled") > 0) return QColor(0xF2, 0x65, 0x22);
  return QColor(0x94, 0xA3, 0xB8);
}

QString unplacedNotice(const Json &u) {
  const double students = num(u, "students"), enquiries = num(u, "enquiries");
  QStringList parts;
  // The cap comes before the cast because converting a double too large for qint64 is undefined in
  // C++. A count of zero adds no part, so the sentence names just what is there.
  if (students > 0) parts << QString::number(qint64(std::min(students, 1e12))) + (students == 1 ? u" student"_s : u" students"_s);
  if (enquiries > 0) parts << QString::number(qint64(std::min(enquiries, 1e12))) + (enquiries == 1 ? u" enquiry"_s : u" enquiries"_s);
  if (parts.isEmpty()) return {};
  return parts.join(u" and "_s) +
         u" have no pincode or city, so they are not counted in any area. Add it on the student's profile, or on the enquiry (New Enquiry asks for it)."_s;
}

QStringList catchmentExportHeader() {
  return {u"Area"_s, u"Place"_s, u"Students"_s, u"Enquiries"_s, u"Admitted"_s, u"Conversion %"_s};
}

// The cells must stay in the order of catchmentExportHeader. Rows follow the order of the reply,
// and a reply without an areas array gives no rows.
QList<QStringList> catchmentExportRows(const Json &c) {
  QList<QStringList> out;
  if (!c.contains("areas") || !c["areas"].is_array()) return out;
  for (const Json &a : c["areas"]) {
    out << QStringList{fieldText(a, "label"), fieldText(a, "place"), countText(a, "students"), countText(a, "enquiries"),
                       countText(a, "enrolled"), fieldText(a, "conversion_rate")};
  }
  return out;
}

// ---- the screen --------------------------------------------------------------------------------

CatchmentScreen::CatchmentScreen(QWidget *parent)
    : OfficePeriodScreen(u"catchmentScreen"_s, u"Area-wise Admissions"_s, parent) {
  replay_ = new QTimer(this);
  replay_->setInterval(900);
  connect(replay_, &QTimer::timeout, this, [this] { tick(); });
  // A base class constructor cannot reach this class's override of redrawBar, so the bar is drawn
  // from here, once replay_ exists.
  redrawBar();
}

// The timer is a child, deleted only when QObject's own destructor runs, after this class's
// members are gone. Stopping it first means it is no longer running during that time.
CatchmentScreen::~CatchmentScreen() { replay_->stop(); }

// Re-ranks the figures already held. The bar is rebuilt too, so that the picker shows the new
// measure, and the replay step stays where it was.
void CatchmentScreen::setMeasure(Measure m) {
  measure_ = m;
  redrawBar();
  redrawBody();
}

void CatchmentScreen::redrawBar() {
  QWidget *host = startBar(u"Where the school's students and enquiries come from, by pincode or town."_s);
  const QString current = measure_ == Measure::students ? u"students"_s : measure_ == Measure::enquiries ? u"enquiries"_s : u"both"_s;
  auto *measure = new KvPicker({.label = u"Rank and size by"_s,
                                .value = current,
                                .choices = {{u"both"_s, u"Students and enquiries"_s}, {u"students"_s, u"Students"_s}, {u"enquiries"_s, u"Enquiries"_s}},
                                .onChanged = [this](QString id) {
                                  setMeasure(id == u"students"_s ? Measure::students : id == u"enquiries"_s ? Measure::enquiries : Measure::both);
                                },
                                .labelAbove = true},
                               host);
  measure->setObjectName(u"catchmentMeasure"_s);
  addPeriodBar(measure, u"Enquiries from"_s);
}

QStringList CatchmentScreen::months() const {
  QStringList out;
  if (catchment_.contains("months") && catchment_["months"].is_array())
    for (const Json &m : catchment_["months"]) out << textOf(m);
  return out;
}

// A step outside the current list of months gives no month, which the rest of the screen reads as
// the whole period.
std::optional<QString> CatchmentScreen::selectedMonth() const {
  const QStringList all = months();
  if (step_ && *step_ >= 0 && *step_ < all.size()) return all[*step_];
  return std::nullopt;
}

void CatchmentScreen::stop() { replay_->stop(); }

bool CatchmentScreen::playing() const { return replay_->isActive(); }

// Choosing a step by hand ends a running replay, otherwise the next tick would move away from the
// choice. No value goes back to the whole period.
void CatchmentScreen::setStep(std::optional<int> step) {
  stop();
  step_ = step;
  redrawBody();
}

void CatchmentScreen::setMonthOnly(bool on) {
  monthOnly_ = on;
  redrawBody();
}

void CatchmentScreen::togglePlay() {
  if (playing()) {
    stop();
    redrawBody();
    return;
  }
  const int n = int(months().size());
  // Pausing keeps the step, so playing again goes on from there. Only with no step, or at the last
  // month, does it start over from the first.
  if (!step_ || *step_ >= n - 1) step_ = 0;
  replay_->start();
  redrawBody();
}

// Moves one month on and, after the last, returns to the whole period. With three months the first
// shows at the press, the second after 900 ms, the third after 1800 ms and the whole period after
// 2700 ms, when the timer stops.
void CatchmentScreen::tick() {
  const int n = int(months().size());
  const int next = (step_ ? *step_ : -1) + 1;
  if (next < n) {
    step_ = next;
  } else {
    stop();
    step_.reset();
  }
  redrawBody();
}

QCoro::Task<Json> CatchmentScreen::fetch() {
  ApiClient &client = officeClient(this, freshRead());
  // step_ counts into the months of the reply on screen, and a new reply may have different
  // months, so the replay is stopped and the step cleared before the request goes out.
  stop();
  step_.reset();
  const QString path = u"/api/erp/admission-analytics/catchment?from="_s + encodeComponent(from_) + u"&to="_s + encodeComponent(to_);
  const QString failed = u"Could not load the catchment."_s;
  Json reply = co_await officeRead(client, path, failed);
  co_return reply;
}

// The ranking is drawn before place starts and is not held up by it. The task is not awaited here;
// it goes on by itself and redraws as batches come back.
void CatchmentScreen::present(const Json &data) {
  catchment_ = data;
  redrawBody();
  place();
}

QCoro::Task<void> CatchmentScreen::place() {
  QStringList pending;
  if (catchment_.contains("pending") && catchment_["pending"].is_array())
    for (const Json &k : catchment_["pending"]) pending << textOf(k);
  // naming_ lets only one run work at a time, so a reload during a run does not send the same keys
  // twice.
  if (pending.isEmpty() || naming_) co_return;
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  // The screen can be closed while a request is under way. After each await, self is checked
  // before a member is touched.
  QPointer self(this);
  naming_ = true;
  const int total = int(pending.size());
  progress_ = std::pair{0, total};
  redrawBody();
  const QString path = u"/api/erp/admission-analytics/catchment/geocode"_s;
  while (!pending.isEmpty()) {
    // Sends at most 8 keys per request. With 20 pending, the notice goes from 0 of 20 to 8, 16 and
    // then 20.
    const QStringList batch = pending.mid(0, 8);
    Json keys = Json::array();
    for (const QString &k : batch) keys.push_back(k.toStdString());
    const Json body{{"keys", keys}};
    Json reply;
    bool failed = false;
    try {
      reply = co_await client->post(path, body);
    } catch (const std::exception &) {
      // The catch only sets a flag, so that the check on self below comes first whether the
      // request succeeded or threw.
      failed = true;
    }
    if (!self) co_return;
    if (failed) break;
    // The whole batch is dropped whatever the reply says about its keys, so the list shrinks on
    // each pass and the loop ends.
    pending = pending.mid(int(batch.size()));
    progress_ = std::pair{total - int(pending.size()), total};
    redrawBody();
    // A batch with failures and not one key looked up ends the run, so the remaining keys are not
    // sent. A batch that partly succeeded lets it go on.
    if (num(reply, "failed") > 0 && num(reply, "looked_up") == 0) break;
  }
  // Reached after a finished run and after one cut short, so the notice goes away in both cases
  // and a later load can start naming again.
  naming_ = false;
  progress_.reset();
  redrawBody();
  const QString again = u"/api/erp/admission-analytics/catchment?from="_s + encodeComponent(from_) + u"&to="_s + encodeComponent(to_);
  // Reads the catchment again to pick up the new names. If this fails, or the reply is not an
  // object, the areas already on screen stay.
  try {
    const Json fresh = co_await client->fresh().get(again);
    if (!self) co_return;
    if (fresh.is_object()) {
      // Stores the reply directly instead of calling present, which would start place again and
      // could repeat without end for keys that stay pending.
      catchment_ = fresh;
      redrawBody();
    }
  } catch (const std::exception &) {
  }
}

QString CatchmentScreen::exportFileName() const { return u"catchment-"_s + from_ + u"-to-"_s + to_ + u".csv"_s; }

// Exports the whole-period figures in catchment_, whatever month or measure is on screen. Name,
// header and rows are taken before the await, so a reload during the save does not change them.
QCoro::Task<void> CatchmentScreen::exportAreas() {
  const QString name = exportFileName();
  const QStringList header = catchmentExportHeader();
  const QList<QStringList> rows = catchmentExportRows(catchment_);
  co_await exportCsv(this, name, header, rows);
}

QWidget *CatchmentScreen::replayCard() {
  auto *body = new QWidget;
  auto *col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  const QStringList all = months();
  const std::optional<QString> sel = selectedMonth();
  auto *top = new QHBoxLayout;
  auto *play = new QToolButton(body);
  play->setObjectName(u"replayPlay"_s);
  play->setFixedSize(36, 36);
  play->setStyleSheet(u"QToolButton{background:#0A55EB; border-radius:18px; color:white;}"_s);
  play->setText(playing() ? u"❚❚"_s : u"▶"_s);
  play->setToolTip(playing() ? u"Pause the replay"_s : u"Replay month by month"_s);
  play->setAccessibleName(play->toolTip());
  connect(play, &QToolButton::clicked, this, [this] { togglePlay(); });
  top->addWidget(play);
  top->addWidget(plainLine(sel ? monthLong(*sel) : u"Whole period"_s, body, Kv::ink, 14, 700), 1);
  col->addLayout(top);
  auto *slider = new QSlider(Qt::Horizontal, body);
  slider->setObjectName(u"replaySlider"_s);
  // There is one more position than there are months. With 12 months, 0 to 11 choose a month and
  // 12, the far right, is the whole period.
  slider->setRange(0, int(all.size()));
  slider->setPageStep(1);
  // The value is set before the signal is connected. Otherwise each redraw during a replay would
  // call setStep through the slider and stop the timer.
  slider->setValue(step_ ? *step_ : int(all.size()));
  slider->setAccessibleName(u"Replay month"_s);
  slider->setAccessibleDescription(sel ? monthShort(*sel) : u"Whole period"_s);
  connect(slider, &QSlider::valueChanged, this, [this, n = int(all.size())](int v) {
    // setStep redraws the body, which replaces this slider. Waiting for the next turn of the event
    // loop lets the slider finish its own signal first.
    QTimer::singleShot(0, this, [this, v, n] { setStep(v >= n ? std::nullopt : std::optional<int>(v)); });
  });
  col->addWidget(slider);
  auto *ends = new QHBoxLayout;
  ends->addWidget(plainLine(all.isEmpty() ? QString() : monthShort(all.front()), body, Kv::muted, 11));
  ends->addStretch(1);
  ends->addWidget(plainLine(u"Whole period"_s, body, Kv::muted, 11));
  col->addLayout(ends);
  auto *only = new QCheckBox(u"That month only"_s, body);
  only->setObjectName(u"replayMonthOnly"_s);
  only->setChecked(monthOnly_);
  // Deferred for the same reason as the slider: the redraw replaces the checkbox that is sending
  // the signal.
  connect(only, &QCheckBox::toggled, this, [this](bool on) { QTimer::singleShot(0, this, [this, on] { setMonthOnly(on); }); });
  col->addWidget(only);
  return new KvCard(body);
}

QWidget *CatchmentScreen::areaRow(int rank, const Json &a, double most) {
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 6, 0, 6);
  col->setSpacing(3);
  const double value = areaValue(a, measure_);
  // The share is relative to the largest area shown, not to the total: 30 against a largest of 40
  // is 0.75. If all values are zero it stays 0 and avoids dividing by zero.
  const double share = most > 0 ? value / most : 0;
  auto *line = new QHBoxLayout;
  line->setSpacing(8);
  QLabel *r = plainLine(QString::number(rank), w, Kv::muted, 11, 700);
  r->setFixedWidth(24);
  line->addWidget(r, 0, Qt::AlignTop);
  line->addWidget(dot(dotColour(a), w), 0, Qt::AlignVCenter);
  auto *names = new QVBoxLayout;
  names->setSpacing(0);
  names->addWidget(plainLine(fieldText(a, "label"), w, Kv::ink, 13, 700));
  if (!fieldText(a, "place").isEmpty()) {
    auto *p = new ClampText(fieldText(a, "place"), 1, w);
    p->setStyleSheet(u"color:#6B7690;"_s);
    names->addWidget(p);
  }
  line->addLayout(names, 1);
  const QString rate = a.contains("conversion_rate") && !a["conversion_rate"].is_null() ? textOf(a["conversion_rate"]) + u"%"_s : u"—"_s;
  line->addWidget(plainLine(rate, w, Kv::ink, 13, 700), 0, Qt::AlignTop);
  col->addLayout(line);
  auto *barRow = new QHBoxLayout;
  // 32 is the rank column's 24 plus the line's spacing of 8, so the bar and the facts below start
  // level with the dot.
  barRow->setContentsMargins(32, 0, 0, 0);
  barRow->addWidget(new ShareBar(value, most, std::nullopt, heatColour(share), w));
  col->addLayout(barRow);
  QLabel *facts = plainLine(countText(a, "students") + u" students · "_s + countText(a, "enquiries") + u" enquiries · "_s +
                                countText(a, "enrolled") + u" admitted"_s,
                            w, Kv::muted, 11);
  facts->setContentsMargins(32, 0, 0, 0);
  col->addWidget(facts);
  return w;
}

void CatchmentScreen::redrawBody() {
  clearLayout(body_);
  QWidget *host = body_->parentWidget();
  const Json &c = catchment_;
  std::vector<Json> areas;
  // Entries that are not objects are dropped here, so the ranking and the area count work on real
  // areas only.
  if (c.contains("areas") && c["areas"].is_array())
    for (const Json &a : c["areas"])
      if (a.is_object()) areas.push_back(a);
  if (progress_)
    body_->addWidget(notice(u"#E7EEFE"_s, u"#0A55EB"_s, u"place"_s,
                            u"Naming areas from their pincode or town: "_s + QString::number(progress_->first) + u" of "_s +
                                QString::number(progress_->second) + u"…"_s,
                            host));
  if (const QString u = unplacedNotice(c.contains("unplaced") ? c["unplaced"] : Json::object()); !u.isEmpty())
    body_->addWidget(notice(u"#FFFBEB"_s, u"#B45309"_s, u"info"_s, u, host));
  if (areas.empty()) {
    body_->addWidget(new Note(u"No students or enquiries with an address yet."_s, KvIcon::warning, host));
    body_->addStretch(1);
    return;
  }
  const std::optional<QString> sel = selectedMonth();
  std::vector<Json> ranked;
  for (const Json &a : areas) {
    Json asOf = areaAsOf(a, sel, monthOnly_);
    // With a month chosen, areas with nothing to rank by are left out and counted in a line below
    // the list. For the whole period they stay, ranked last.
    if (sel && !(areaValue(asOf, measure_) > 0)) continue;
    ranked.push_back(std::move(asOf));
  }
  // The sort is stable, so areas with equal values keep the server's order and do not swap places
  // between redraws.
  std::stable_sort(ranked.begin(), ranked.end(), [this](const Json &a, const Json &b) { return areaValue(a, measure_) > areaValue(b, measure_); });
  double most = 0;
  // Taken from the figures of the chosen month, so the bars are scaled anew at each step and the
  // first row is the full length.
  for (const Json &a : ranked) most = std::max(most, areaValue(a, measure_));
  if (months().size() > 1) body_->addWidget(replayCard());
  auto *card = new QWidget;
  auto *col = new QVBoxLayout(card);
  col->setContentsMargins(0, 0, 0, 0);
  auto *head = new QHBoxLayout;
  // Counts all areas of the reply, including those the chosen month leaves out.
  QString title = QString::number(areas.size()) + (areas.size() == 1 ? u" area"_s : u" areas"_s);
  if (sel) title += u" · "_s + monthLong(*sel);
  head->addWidget(plainLine(title, card, Kv::ink, 15, 700), 1);
  auto *exp = new QPushButton(u"Export"_s, card);
  exp->setObjectName(u"catchmentExport"_s);
  exp->setIcon(kvKeyIcon(u"download"_s, kvColor(Kv::brand)));
  connect(exp, &QPushButton::clicked, this, [this] { exportAreas(); });
  head->addWidget(exp);
  col->addLayout(head);
  const QString when = monthOnly_ ? u"that month"_s : u"up to then"_s;
  col->addWidget(plainLine(u"Ranked by "_s + measureWord(measure_) + (sel ? u" "_s + when : QString()) + u"."_s, card, Kv::muted, 12));
  int rank = 0;
  for (const Json &a : ranked) col->addWidget(areaRow(++rank, a, most));
  // Can only happen with a month chosen, because without one no area is dropped and an empty reply
  // has already returned above. So the words in when always fit here.
  if (ranked.empty()) {
    QLabel *none = plainLine(u"No "_s + measureWord(measure_) + u" in any area "_s + when + u"."_s, card, Kv::muted, 13);
    none->setAlignment(Qt::AlignCenter);
    col->addWidget(none);
  }
  if (sel && ranked.size() < areas.size())
    col->addWidget(plainLine(QString::number(areas.size() - ranked.size()) + u" more area(s) had none "_s + when + u"."_s, card, Kv::muted, 12));
  auto *legend = new QHBoxLayout;
  legend->addWidget(plainLine(u"Fewer "_s, card, Kv::muted, 11));
  legend->addWidget(new Gradient(card));
  legend->addWidget(plainLine(u" More "_s + measureWord(measure_), card, Kv::muted, 11));
  legend->addStretch(1);
  col->addLayout(legend);
  auto *keys = new QWidget(card);
  auto *keyFlow = new QVBoxLayout(keys);
  keyFlow->setContentsMargins(0, 0, 0, 0);
  // These must match the colours and the limit of 25 in dotColour.
  const std::pair<QColor, QString> dots[] = {{QColor(0x05, 0x96, 0x69), u"25% or more of enquiries admitted"_s},
                                             {QColor(0xF2, 0x65, 0x22), u"some admitted"_s},
                                             {QColor(0x94, 0xA3, 0xB8), u"none admitted yet"_s},
                                             {QColor(0x0A, 0x55, 0xEB), u"students only"_s}};
  for (const auto &[colour, text] : dots) {
    auto *row = new QHBoxLayout;
    row->addWidget(dot(colour, keys));
    row->addWidget(plainLine(text, keys, Kv::muted, 11), 1);
    keyFlow->addLayout(row);
  }
  col->addWidget(keys);
  body_->addWidget(new KvCard(card));
  QStringList notFound;
  // Goes through all areas, not the ranked ones, so this line stays the same during a replay. An
  // area not yet looked up is not reported as not found.
  for (const Json &a : areas)
    if (isTrue(a, "looked_up") && !isTrue(a, "found")) notFound << fieldText(a, "label");
  if (!notFound.isEmpty())
    body_->addWidget(infoLine(u"Not found by the geocoder: "_s + notFound.join(u", "_s) + u". Check the spelling of the town or the pincode."_s, host));
  body_->addWidget(infoLine(u"Places are named with OpenStreetMap from the pincode or town alone; nothing else about a family leaves the "
                            "school. Admission Analytics has conversion by source and campaign."_s,
                            host));
  body_->addStretch(1);
}

} // namespace kavrel::admissions_records
