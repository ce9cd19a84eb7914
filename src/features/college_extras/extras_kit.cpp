/*
 * Turns loosely typed JSON into display text and builds the small widgets and course choices that
 * college screens share. The number helpers rest on numberOf, and a missing value becomes a dash
 * in text or 0 in wholeOf. The course helpers all work through courseKey: initialKey picks a key,
 * offeringPicker offers the keys and rowOfKey leads from a key back to its row.
 */
#include "features/college_extras/extras_kit.h"

#include "core/net/api_client.h"
#include "core/values/kv_rules.h"
#include "features/common/date_pick.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/screen_kit.h"

#include <QLabel>

#include <QKeyEvent>
#include <QMouseEvent>

namespace kavrel::college_extras {

using namespace Qt::StringLiterals;

// Booleans, objects and arrays are turned away first, so a true flag cannot pass for a number.
std::optional<double> numberOf(const Json &v) {
  if (v.is_boolean() || v.is_object() || v.is_array()) return std::nullopt;
  return readNumber(v);
}

// Missing and unreadable values both come back as 0, so use numberOf where 0 has to be told apart
// from nothing.
qint64 wholeOf(const Json &v) {
  const auto n = numberOf(v);
  return n ? wholeNumber(*n).value_or(0) : 0;
}

QString numText(std::optional<double> n) {
  if (!n) return u"—"_s;
  // The comparison makes sure no fraction is dropped: 20.0 is written as "20", while 66.5 fails it
  // and goes to realText.
  if (const auto w = wholeNumber(*n); w && double(*w) == *n) return QString::number(*w);
  return realText(*n);
}

QString fixed2(const Json &v) {
  const auto n = numberOf(v);
  return n ? fixedText(*n, 2) : u"—"_s;
}

// An empty plural means adding an s: 3 with "course" gives "3 courses", and 0 takes the plural
// too. Irregular words need their plural passed in.
QString plural(qint64 count, const QString &word, const QString &plural) {
  return QString::number(count) + u' ' + (count == 1 ? word : plural.isEmpty() ? QString(word + u's') : plural);
}

QString fmtDay(const Json &v) {
  const QString text = str(v);
  if (text.isEmpty()) return u"—"_s;
  // The first ten characters hold the day, so "2025-06-05T10:00" gives "05 Jun 2025". Text that is
  // not a valid date is returned whole, which also keeps the month index below within its table.
  const std::optional<QDate> day = parseIsoDate(text.left(10));
  if (!day || !day->isValid()) return text;
  static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return u"%1 %2 %3"_s.arg(day->day(), 2, 10, QChar(u'0')).arg(QString::fromLatin1(months[day->month() - 1])).arg(day->year());
}

// The earliest day offered is 1 January fifteen years back; the latest is the given limit, or 1
// January five years ahead. Closing without a choice gives nothing.
QCoro::Task<std::optional<QString>> pickIsoDate(QWidget *context, QString current, std::optional<QDate> last) {
  const QDate today = QDate::currentDate();
  const QDate first(today.year() - 15, 1, 1);
  const QDate end = last.value_or(QDate(today.year() + 5, 1, 1));
  QDate start = parseIsoDate(current.left(10)).value_or(today);
  // The starting day must not lie after the limit, so a later one is pulled back to it.
  if (last && start > *last) start = *last;
  const DatePickArgs args = dateArgs(start, first, end);
  const std::optional<QDate> picked = co_await pickDate(context, args);
  if (!picked) co_return std::nullopt;
  co_return isoDate(*picked);
}

// Blank text counts as missing, but other text is returned with its outer spaces, since trimming
// is only for the test.
std::optional<QString> strOrNull(const Json &v) {
  if (v.is_null()) return std::nullopt;
  const QString t = str(v);
  if (t.trimmed().isEmpty()) return std::nullopt;
  return t;
}

college_core::Pill *tonePill(const QString &text, Tone t, QWidget *parent) {
  return new college_core::Pill(text, t.fg, t.bg, parent);
}

// The object name is a default; callers may set their own afterwards, as the style has no selector
// that depends on it.
QLabel *banner(const QString &text, Tone t, QWidget *parent) {
  QLabel *l = plainLine(text, parent, t.fg, 13);
  l->setObjectName(u"banner"_s);
  l->setStyleSheet(u"background:%1;border-radius:10px;padding:10px 12px;"_s.arg(kvColor(t.bg).name()));
  return l;
}

QLabel *faint(const QString &text, QWidget *parent, double size) { return plainLine(text, parent, Kv::muted, size); }

QLabel *strong(const QString &text, QWidget *parent, double size) { return plainLine(text, parent, Kv::ink, size, 700); }

TapRow::TapRow(const QString &accessibleName, QWidget *parent) : QWidget(parent) {
  setAccessibleName(accessibleName);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
}

// A press counts only if the left button is released over the row, so dragging off it cancels the
// click.
void TapRow::mouseReleaseEvent(QMouseEvent *e) {
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Q_EMIT clicked();
  QWidget::mouseReleaseEvent(e);
}

// Enter and Space act as a click for keyboard users. Other keys go to the base class, so that
// parents can still handle them.
void TapRow::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
    Q_EMIT clicked();
    return;
  }
  QWidget::keyPressEvent(e);
}

// Both ids are needed because one course can be taught to several batches: course 7 with batch 12
// gives "7:12".
QString courseKey(const Json &row) { return str(at(row, "course_id")) + u":"_s + str(at(row, "batch_id")); }

// The wanted key wins if its row is still there, then the first row marked current, then simply
// the first row. With no rows there is no key.
std::optional<QString> initialKey(const std::vector<Json> &rows, const std::optional<QString> &wanted) {
  if (rows.empty()) return std::nullopt;
  if (wanted)
    for (const Json &r : rows)
      if (courseKey(r) == *wanted) return wanted;
  for (const Json &r : rows)
    if (at(r, "current") == Json(true)) return courseKey(r);
  return courseKey(rows.front());
}

// No key and a key without a row both give null JSON, which callers have to expect.
Json rowOfKey(const std::vector<Json> &rows, const std::optional<QString> &key) {
  if (key)
    for (const Json &r : rows)
      if (courseKey(r) == *key) return r;
  return Json();
}

QString offeringLabel(const Json &row) {
  QString label = str(at(row, "code")) + u" "_s + str(at(row, "title")) + u" · "_s + str(at(row, "batch"));
  // Only offerings that are not current carry their semester, which tells past ones from those
  // running now.
  if (at(row, "current") != Json(true)) label += u" (semester "_s + str(at(row, "semester_no")) + u")"_s;
  return label;
}

KvPicker *offeringPicker(const std::vector<Json> &rows, const std::optional<QString> &selected,
                         std::function<void(QString)> picked) {
  std::vector<Choice> choices;
  for (const Json &r : rows) choices.push_back({courseKey(r), offeringLabel(r)});
  auto *p = new KvPicker({.label = u"Course"_s, .value = selected, .choices = choices, .onChanged = [picked](QString key) {
                            // a cleared choice is no choice
                            if (!key.isEmpty() && picked) picked(key);
                          }});
  p->setObjectName(u"coursePicker"_s);
  return p;
}

// The client is held by reference across the wait, so it must outlive the returned task.
QCoro::Task<std::vector<Json>> myCourses(ApiClient &api) {
  const QString path = u"/api/erp/college/teaching/mine"_s;
  const Json reply = co_await college_core::readOr(api, path, QString::fromUtf16(coursesFailure));
  co_return rowsOf(reply);
}

} // namespace kavrel::college_extras
