/*
 * Turns amounts, counts and days into display text, reads a screen's data through the session's
 * client, and builds the small widgets that the admissions screens share. Reads go through one
 * coroutine that checks the outer shape of the reply, so a caller gets usable JSON or an
 * exception. Rows taken from it by objectRows can then be read member by member with the number
 * and day helpers. The date boxes do not keep a picked day: they report it through a callback, and
 * the owner stores it.
 */
#include "features/admissions/ar_common.h"

#include "core/academic/json_read.h"
#include "core/finance/money_text.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/values/clock.h"
#include "core/values/json.h"
#include "core/values/month_names.h"

#include <QDate>
#include <cmath>
#include "features/common/date_pick.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
#include "features/common/screen_kit.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::admissions_records {

QString money(double amount) { return inrPaise(amount); }

QString count(double n) {
  // Numbers that are not finite must leave before llround, which has no defined result for them.
  // Those at or past kMaxRupees leave here too, printed ungrouped in Qt's default form.
  if (!std::isfinite(n) || std::fabs(n) >= kMaxRupees) return QString::number(n);
  // Rounding once, to whole thousandths, lets a carry reach the whole part: 1.9996 becomes 2000
  // thousandths and prints "2".
  const qint64 thousandths = qint64(std::llround(std::fabs(n) * 1000));
  // The sign is settled after rounding, so -0.0004 prints "0" and not "-0".
  QString out = (n < 0 && thousandths != 0 ? u"-"_s : QString()) + indianGrouped(QString::number(thousandths / 1000));
  if (const qint64 frac = thousandths % 1000; frac != 0) {
    // The padding keeps the decimal place: 0.05 leaves 50 thousandths, padded to "050" and trimmed
    // to "05", giving "0.05". Unpadded it would read "0.5".
    QString digits = QStringLiteral("%1").arg(frac, 3, 10, QLatin1Char('0'));
    while (digits.endsWith(u'0')) digits.chop(1);
    out += u'.' + digits;
  }
  return out;
}

QString monthShort(const QString &key) { return monthYear(key); }
QString monthLong(const QString &key) { return longMonthYear(key); }

QString todayYmd() { return ymdOf(Clock::now()); }

QString fyStartYmd() {
  const QDate today = Clock::now().date();
  // January to March belong to the year that began the April before: 10 February 2026 gives
  // "2025-04-01", 1 April 2026 gives "2026-04-01".
  return QString::number(today.month() <= 3 ? today.year() - 1 : today.year()) + u"-04-01"_s;
}

QString ymdOf(const QDateTime &when) { return isoDate(when.date()); }

std::vector<Json> objectRows(const Json &list) {
  std::vector<Json> out;
  for (const Json &row : ApiClient::items(list))
    if (row.is_object()) out.push_back(row);
  return out;
}

double asNum(const Json &value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_null()) return 0;
  return readNumber(textOf(value)).value_or(0);
}

double numAt(const Json &row, const char *key) { return asNum(academic::member(row, key)); }

QString fmtDay(const Json &value) { return dayText(value.is_null() ? QString() : textOf(value)); }

} // namespace kavrel::admissions_records

// ---- display parts -----------------------------------------------------------------------------

namespace kavrel::admissions_records {

// Throws instead of returning null, so a fetch() that calls it inside its coroutine fails the same
// way as a failed read.
ApiClient &officeClient(const QWidget *screen, bool fresh) {
  ApiClient *base = sessionClientOf(screen);
  if (!base) throw std::runtime_error("You are signed out.");
  return fresh ? base->fresh() : *base;
}

namespace {
// The texts are taken by value because the coroutine still needs them after it suspends. The
// client is only referenced and must outlive the wait.
QCoro::Task<Json> readShaped(ApiClient &client, QString path, QString sentence, bool listToo) {
  Json reply;
  try {
    reply = co_await client.get(path);
  } catch (const ApiError &) {
    // This handler has to stay ahead of the general one, which would replace the service's own
    // error with `sentence`.
    throw;
  } catch (const std::exception &) {
    throw std::runtime_error(sentence.toStdString());
  }
  // Only the outer shape is checked. With `listToo` a bare array passes as well as an object, and
  // objectRows reads either; a string, a number or null fails even though the request succeeded.
  if (!reply.is_object() && !(listToo && reply.is_array())) throw std::runtime_error(sentence.toStdString());
  co_return reply;
}
} // namespace

QCoro::Task<Json> officeRead(ApiClient &client, QString path, QString sentence) {
  co_return co_await readShaped(client, std::move(path), std::move(sentence), false);
}

QCoro::Task<Json> officeList(ApiClient &client, QString path, QString sentence) {
  co_return co_await readShaped(client, std::move(path), std::move(sentence), true);
}

QWidget *barAndPage(LoadingScreen *screen, QVBoxLayout *&bar, QWidget *&page, QMargins margins) {
  auto *top = new QWidget;
  bar = new QVBoxLayout(top);
  bar->setContentsMargins(16, 12, 16, 0);
  bar->setSpacing(8);
  page = new QWidget;
  auto *box = new QVBoxLayout(page);
  box->setContentsMargins(margins);
  return listPageContent(screen, top, page, 960);
}

DateControl *dayBox(DayBoxArgs args, QWidget *parent) {
  // Cutting to ten characters lets a timestamp such as "2025-04-05T09:30:00" read as 5 April.
  // Shorter or unreadable text gives an invalid date.
  const QDate day = args.value.size() >= 10 ? parseIsoDate(args.value.left(10)).value_or(QDate()) : QDate();
  // A value that is not empty also hands over its fmtDay text, so one that gives no date still
  // differs from a day never set. Since the control does not hold a pick, the owner has to store
  // what `changed` reports and build the box again, as CampaignForm does.
  auto *box = new DateControl({.label = args.label,
                               .value = day,
                               .unread = args.value.isEmpty() ? QString() : fmtDay(Json(ss(args.value))),
                               .writing = DayWriting::twoDigit,
                               .caption = DateCaption::line,
                               .first = args.earliest.value_or(QDate(2000, 1, 1)),
                               .last = args.latest.value_or(QDate(2100, 1, 1)),
                               .clearable = args.clearable,
                               .holdsPick = false,
                               .compact = true,
                               .heading = args.label,
                               .onIsoChanged = std::move(args.changed),
                               .faceName = u"dateBox"_s},
                              parent);
  return box;
}

KvCardLite::KvCardLite(QWidget *parent) : QFrame(parent) {
  setObjectName(u"cardLite"_s);
  // The rule is tied to the object name, which keeps the border off the widgets inside the card. A
  // card given another name loses this look.
  setStyleSheet(u"#cardLite{background:#FFFFFF; border:1px solid #E3E8F2; border-radius:14px;}"_s);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(12, 12, 12, 12);
  column_->setSpacing(10);
}

PeriodBar::PeriodBar(Args args, QWidget *parent) : QFrame(parent) {
  auto *card = new KvCardLite(this);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 12);
  outer->addWidget(card);
  auto *dates = new QHBoxLayout;
  // at a phone's width the two days share what the page's scroll bar leaves
  dates->setSpacing(6);
  from_ = dayBox({.label = args.fromLabel, .value = args.from, .changed = args.fromChanged}, card);
  to_ = dayBox({.label = u"To"_s, .value = args.to, .changed = args.toChanged}, card);
  from_->setObjectName(u"periodFrom"_s);
  to_->setObjectName(u"periodTo"_s);
  dates->addWidget(from_, 1);
  dates->addWidget(to_, 1);
  card->column()->addLayout(dates);
  // Adding the widget to the column makes the card its parent, so `extra` is deleted along with
  // the bar.
  if (args.extra) card->column()->addWidget(args.extra);
  show_ = new QPushButton(u"Show"_s, card);
  show_->setObjectName(u"periodShow"_s);
  show_->setProperty("kind", u"filled"_s);
  show_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The callback is copied because `args` ends with the constructor. An empty one leaves the
  // button without effect.
  connect(show_, &QPushButton::clicked, this, [run = args.show] {
    if (run) run();
  });
  card->column()->addWidget(show_);
}

QWidget *infoLine(const QString &text, QWidget *parent) {
  auto *w = new QWidget(parent);
  auto *row = new QHBoxLayout(w);
  row->setContentsMargins(0, 4, 0, 4);
  row->setSpacing(6);
  auto *icon = new QLabel(w);
  icon->setPixmap(kvKeyPixmap(u"info"_s, kvColor(Kv::muted), 16, w->devicePixelRatioF()));
  icon->setFixedSize(16, 16);
  row->addWidget(icon, 0, Qt::AlignTop);
  QLabel *line = plainLine(text, w, Kv::muted, 12);
  line->setObjectName(u"infoLine"_s);
  row->addWidget(line, 1);
  return w;
}

QLabel *statusBanner(const QString &text, bool ok, QWidget *parent) {
  QLabel *l = plainLine(text, parent, ok ? Argb(0xFF047857) : Argb(0xFFE11D48), 13, 600);
  l->setObjectName(ok ? u"bannerOk"_s : u"bannerProblem"_s);
  l->setStyleSheet(ok ? u"background:#ECFDF5; padding:10px; border-radius:10px;"_s
                      : u"background:#FFF1F2; padding:10px; border-radius:10px;"_s);
  return l;
}

ShareBar::ShareBar(double value, double largest, std::optional<double> part, std::optional<QColor> colour, QWidget *parent)
    : QWidget(parent), value_(value), largest_(largest), part_(part), colour_(colour.value_or(QColor(0x7D, 0xD3, 0xFC))) {
  setFixedHeight(8);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The second fraction is measured against the value, not the track: value 30, largest 120 and part
// 15 give 0.25 and 0.5, so the green covers an eighth of the track. A zero or negative divisor, or
// a quotient that is not finite, gives 0, and a part above the value is held at 1.
std::pair<double, double> ShareBar::fractions() const {
  const double first = largest_ > 0 && std::isfinite(value_ / largest_) ? std::clamp(value_ / largest_, 0.0, 1.0) : 0;
  const double second = part_ && value_ > 0 && std::isfinite(*part_ / value_) ? std::clamp(*part_ / value_, 0.0, 1.0) : 0;
  return {first, second};
}

void ShareBar::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QRectF track(0, 0, width(), height());
  p.setBrush(QColor(0xE6, 0xEC, 0xF5));
  p.drawRoundedRect(track, 4, 4);
  const auto [first, second] = fractions();
  // The green fill is drawn inside the first one, so without a first fill only the track is
  // painted.
  if (first <= 0) return;
  const QRectF fill(0, 0, width() * first, height());
  p.setBrush(colour_);
  p.drawRoundedRect(fill, 4, 4);
  if (second > 0) {
    p.setBrush(QColor(0x16, 0xA3, 0x4A));
    p.drawRoundedRect(QRectF(0, 0, fill.width() * second, height()), 4, 4);
  }
}

} // namespace kavrel::admissions_records
