/*
 * Reads numbers, days and months out of reply values and typed text, writes them back as display
 * or file text, and builds small controls around them. Numbers come in through toNum, which tries
 * the cheapest reading first, and go out through numDigits, which fills a buffer the caller owns
 * and which numText wraps. Number or day text that can't be read ends in a fallback such as 0 or
 * "—" instead of an error. The date controls are built from the same day and month readers that
 * their setters use later, so a first value and a later one show alike.
 */
#include "features/payroll/payroll_hr_common.h"

#include "core/api/erp_api.h"
#include "core/net/api_error.h"
#include "core/values/clock.h"
#include "core/values/month_names.h"
#include "core/values/plain_number.h"
#include "core/values/platform_format.h"
#include "features/common/date_pick.h"
#include "features/common/field_parts.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/screen_kit.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <string>
#include <string_view>

namespace kavrel::payroll_hr {

using namespace Qt::StringLiterals;

namespace {
// The largest size of number accepted, itself included. It also keeps numDigits' conversion to
// qint64 well within range, and its 16 digits plus a sign fit the 32 places of a NumBuffer.
constexpr double kLargest = 1e15;
} // namespace

std::optional<double> numberOfText(const QString &raw) {
  QString t = raw.trimmed();
  // "35,000" and "1,23,456" are how amounts are written here; read them rather than as 0
  static const QRegularExpression grouped(uR"(^[+-]?\d{1,3}(,\d{2,3})+(\.\d+)?$)"_s);
  if (t.contains(u',') && grouped.match(t).hasMatch()) t.remove(u','); // most amounts have no comma: skip the match
  const std::optional<double> v = readNumber(t);
  if (!v || std::fabs(*v) > kLargest) return std::nullopt;
  return v;
}

namespace {
// The grouped rule of numberOfText on a reply's own bytes: [+-]? d{1,3} (,d{2,3})+ (.d+)?, in
// ASCII digits only; the number without its commas goes to `out`. Anything else (spaces, other
// characters) is left to numberOfText.
bool groupedBytes(std::string_view t, std::string &out) {
  size_t i = 0;
  const size_t n = t.size();
  // Moves the shared index past a run of digits and returns the run's length, so the callers can
  // check the length and then copy what was passed.
  const auto digits = [&] {
    const size_t from = i;
    while (i < n && t[i] >= '0' && t[i] <= '9') ++i;
    return i - from;
  };
  out.clear();
  if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
  size_t run = digits();
  if (run < 1 || run > 3) return false;
  // The sign and the first group go over together. "-1,23,456" gives "-1" here, then "23" and
  // "456" in the loop, so out ends as "-123456".
  out.append(t.substr(0, i));
  int groups = 0;
  while (i < n && t[i] == ',') {
    const size_t from = ++i;
    run = digits();
    if (run < 2 || run > 3) return false;
    out.append(t.substr(from, run));
    ++groups;
  }
  // Text without a comma gains nothing here, because toNum has already tried it as a plain number.
  if (groups == 0) return false;
  if (i < n && t[i] == '.') {
    const size_t from = i++;
    if (digits() == 0) return false;
    out.append(t.substr(from));
  }
  // Leftover characters refuse the whole text. "35,000 " with a trailing space fails here and is
  // then read by numberOfText, which trims.
  return i == n;
}
} // namespace

double toNum(const Json &v) {
  if (v.is_number()) {
    const std::optional<double> n = readNumber(v);
    return n && std::fabs(*n) <= kLargest ? *n : 0;
  }
  if (v.is_string()) {
    const std::string &text = v.get_ref<const std::string &>();
    // A plain number beyond the limit ends here as 0; the grouped readings are not tried for it.
    if (const std::optional<double> n = readPlainNumber(text)) return std::fabs(*n) <= kLargest ? *n : 0;
    // "35,000.00" as registers send it, without the text and pattern numberOfText goes through
    thread_local std::string plain;
    // The buffer keeps its storage between calls on the same thread. groupedBytes clears it first,
    // so nothing of an earlier cell is left in it.
    if (groupedBytes(text, plain))
      if (const std::optional<double> n = readPlainNumber(plain)) return std::fabs(*n) <= kLargest ? *n : 0;
    return numberOfText(QString::fromStdString(text)).value_or(0);
  }
  // Null, booleans, arrays and objects all end here.
  return 0;
}

QString numText(const Json &v) {
  NumBuffer buf;
  return numDigits(v, buf).toString();
}

QString numText(double n) {
  NumBuffer buf;
  return numDigits(n, buf).toString();
}

// Null and "" give an empty view, so the cell stays blank, while text that is no number, such as
// "abc", is written as "0".
QStringView numDigits(const Json &v, NumBuffer &buf) {
  if (v.is_null()) return {};
  if (v.is_string() && v.get_ref<const std::string &>().empty()) return {};
  return numDigits(toNum(v), buf);
}

// The view points into buf: it holds until buf is written again or goes away, so a caller needing
// the text for longer must copy it.
QStringView numDigits(double n, NumBuffer &buf) {
  if (!std::isfinite(n) || std::fabs(n) > kLargest) n = 0; // as toNum reads it
  // Whole rupees, and rupees and paise, are written by hand: Qt's number writing was most of a
  // register's time. For paise, with far more precision than two places need, the digits to the
  // paisa are the shortest that read back, as QString::number gives them.
  const bool whole = n == std::floor(n);
  // Two places are enough when the rounded paise divide back to the same number. 12.5 gives 1250,
  // and 1250 / 100 is 12.5 again; 0.125 gives 13, which reads back as 0.13, so it takes the
  // general form.
  qint64 c = 0; // rupees when whole, else paise
  if (whole) c = qint64(std::fabs(n));
  else if (const double cents = std::round(n * 100); std::fabs(n) < 1e9 && cents / 100 == n) c = qint64(std::fabs(cents));
  else {
    const QString general = QString::number(n, 'g', QLocale::FloatingPointShortest);
    const qsizetype size = std::min(general.size(), qsizetype(buf.size()));
    std::copy_n(general.utf16(), size, buf.data());
    return QStringView(buf.data(), size);
  }
  // Digits are written from the end of the buffer backwards, since the remainder by ten yields the
  // last digit first.
  char16_t *end = buf.data() + buf.size(), *at = end;
  if (!whole) {
    const int paise = int(c % 100);
    c /= 100;
    // A last zero is left out, but a zero right after the point stays: 1250 paise become "12.5"
    // and 1205 become "12.05".
    if (paise % 10) *--at = char16_t(u'0' + paise % 10);
    *--at = char16_t(u'0' + paise / 10);
    *--at = u'.';
  }
  // The body runs once even for 0, which would otherwise come out as empty text.
  do {
    *--at = char16_t(u'0' + c % 10);
    c /= 10;
  } while (c);
  if (n < 0) *--at = u'-';
  return QStringView(at, end - at);
}

QString rupees(const Json &v) {
  double r = std::round(toNum(v)); // halves away from zero
  // An amount such as -0.4 rounds to negative zero, which equals 0, so this assignment drops its
  // sign.
  if (r == 0) r = 0;               // no "-₹0"
  return platformInr(r);
}

QString isoDay(const QDate &d) { return isoDate(d); }

std::optional<QDate> parseDay(const QString &text) {
  const QDate day = utcDateOf(text);
  return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

QString fmtDay(const QString &text) {
  const std::optional<QDate> d = parseDay(text);
  return d ? dayMonthYear(*d, false) : u"—"_s;
}

QString monthLabel(const QString &month) { return monthYear(month); }

QString stepMonth(const QString &month, int step, const QDate &today) {
  // Stepping starts from the 1st, a day found in any month, so no step is shortened by a short
  // month. "2025-12" and a step of 1 lead to January 2026.
  QDate first = parseIsoDate(month + u"-01"_s).value_or(QDate());
  if (!first.isValid() || month.size() != 7) first = QDate(today.year(), today.month(), 1);
  return isoMonth(first.addMonths(step));
}

// Rethrowing lets the handlers sort the error by its type. A null pointer throws nothing and gets
// the fallback, as does a thrown value that is not one of the listed types.
QString errorText(std::exception_ptr error, const QString &fallback) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const UnexpectedReply &) {
    return fallback;
  } catch (const ApiError &e) {
    return e.message;
  } catch (const std::exception &e) {
    const QString own = QString::fromUtf8(e.what());
    return own.isEmpty() ? fallback : own;
  } catch (...) {
  }
  return fallback;
}

namespace {
QDate monthDay(const QString &month) {
  return month.size() == 7 ? parseIsoDate(month + u"-01"_s).value_or(QDate()) : QDate();
}
} // namespace

DateControl *monthStepper(const QString &month, std::function<void(QString)> changed, QWidget *parent) {
  auto *stepper = new DateControl({.value = monthDay(month), .unread = month, .month = true, .onIsoChanged = std::move(changed), .faceName = u"monthLabel"_s},
                                  parent);
  stepper->setObjectName(u"monthStepper"_s);
  return stepper;
}

void setStepperMonth(DateControl *stepper, const QString &month) { stepper->setValue(monthDay(month), month); }

// The text colour is kept for textColor() alone; the child is not recoloured and must bring a
// matching colour itself.
Callout::Callout(QWidget *child, Argb text, Argb fill, QWidget *parent)
    : QWidget(parent), text_(text), fill_(fill) {
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(14, 12, 14, 12);
  child->setParent(this);
  box->addWidget(child);
  // This bottom margin is the gap below the box. paintEvent stops its fill the same 12 short, so
  // the two numbers must change together.
  setContentsMargins(0, 0, 0, 12);
}

void Callout::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintRoundedBox(p, QRectF(rect()).adjusted(0, 0, 0, -12), 14, fill_, fill_);
}

QWidget *fact(const QString &label, const QString &value, Argb valueColor) {
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(2);
  col->addWidget(plainLine(label, w, Kv::muted, 11, 400));
  auto *v = plainLine(value, w, valueColor, 14, 700);
  v->setObjectName(u"factValue"_s);
  col->addWidget(v);
  w->setAccessibleName(label + u": "_s + value);
  return w;
}

// The client is held by reference across the wait, so it has to outlive the task.
QCoro::Task<std::vector<StaffRecord>> loadActiveStaff(ApiClient &client) {
  ErpApi erp(client);
  std::vector<StaffRecord> all = co_await erp.allStaff();
  std::vector<StaffRecord> out;
  for (StaffRecord &s : all)
    if (s.status == u"active") out.push_back(std::move(s)); // "Active" is not the same word here
  co_return out;
}

DateControl *dateField(const QString &label, const QString &value, std::function<void(QString)> changed,
                       std::optional<QDate> earliest, QWidget *parent) {
  // An empty value passes no unread text, while a value that is no day passes "—", which keeps the
  // two cases apart.
  auto *field = new DateControl({.label = label,
                                 .value = parseDay(value).value_or(QDate()),
                                 .unread = value.isEmpty() ? QString() : fmtDay(value),
                                 .emptyText = u"Choose a date"_s,
                                 .first = earliest.value_or(QDate(2000, 1, 1)),
                                 .last = QDate(2100, 12, 31),
                                 .iconAtEnd = true,
                                 .onIsoChanged = std::move(changed),
                                 .faceName = u"payDateField"_s},
                                parent);
  return field;
}

void setFieldDay(DateControl *field, const QString &value) {
  field->setValue(parseDay(value).value_or(QDate()), value.isEmpty() ? QString() : fmtDay(value));
}

// KvToneColors takes the fill before the text colour, the reverse of this function's parameters.
KvChip *statusPill(const QString &text, Argb textColor, Argb fill) {
  auto *pill = new KvChip(text, KvToneColors{fill, textColor});
  pill->setObjectName(u"statusPill"_s);
  pill->setType(11, 800);
  return pill;
}

} // namespace kavrel::payroll_hr
