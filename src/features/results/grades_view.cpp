/*
 * Turns raw result rows into the cards and the summary figures of the grades view. Each helper
 * reads its fields from the Json row on its own, so the percentage in the summary and the one on a
 * card both come from rowPct() and agree. ResultRows sorts a copy of the rows with rowsByDate()
 * and builds its cards once, in the constructor; it keeps no rows, so new results need a new
 * widget.
 */
#include "features/results/grades_view.h"

#include "core/academic/json_read.h"
#include "core/values/platform_format.h"
#include "features/attendance/attendance_parts.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kavrel::results {

using namespace Qt::StringLiterals;
using academic::member;
using academic::textAt;

namespace {

double numOr0(const Json &row, const char *key) { return readNumber(member(row, key)).value_or(0); }

// The subject names the row, else the exam; "General" is left for a row whose exam reads as null.
QString labelOf(const Json &row) {
  const QString subject = textAt(row, "subject");
  if (!subject.isEmpty()) return subject;
  if (!member(row, "exam").is_null()) return textAt(row, "exam");
  return u"General"_s;
}

} // namespace

// 45 of 60 gives 75, and 2 of 3 gives 66.67, rounded to 67. The negated test also sends a NaN
// maximum to 0, where max <= 0 would let it through to the division.
int rowPct(const Json &row) {
  const double max = numOr0(row, "max_marks");
  if (!(max > 0)) return 0;
  return int(std::round(numOr0(row, "marks_obtained") * 100.0 / max));
}

// Takes one pass over the rows. With 8 of 10 and 45 of 90 the best row is 80% and the overall
// figure is 53 of 100, so 53%, though the mean of the two rows would be 65.
GradeStats gradeStats(const std::vector<Json> &rows) {
  GradeStats out;
  double got = 0, max = 0;
  for (const Json &row : rows) {
    got += numOr0(row, "marks_obtained");
    const double m = numOr0(row, "max_marks");
    max += m;
    if (m > 0) {
      const int pct = rowPct(row);
      // The strict comparison keeps the earlier row on a tie, so the order of the input decides
      // between equals.
      if (!out.best || pct > out.best->pct) out.best = BestRow{labelOf(row), pct};
    }
  }
  out.count = int(rows.size());
  out.overallPct = max > 0 ? int(std::round(got * 100.0 / max)) : 0;
  return out;
}

QString examTypeLabel(const QString &code) {
  // t[0] below needs at least one character.
  if (code.isEmpty()) return {};
  QString t = code;
  t.replace(u'_', u' ');
  t[0] = t[0].toUpper();
  return t;
}

std::vector<Json> rowsByDate(const std::vector<Json> &rows) {
  std::vector<Json> out = rows;
  // Dates compare as text, which puts the newest first for year-first dates: "2024-03-10" sorts
  // before "2024-02-28". Two undated rows compare as equal, and the stable sort then keeps them in
  // their given order.
  std::stable_sort(out.begin(), out.end(), [](const Json &a, const Json &b) {
    const QString da = textAt(a, "exam_date"), db = textAt(b, "exam_date");
    if (da.isEmpty() || db.isEmpty()) return !da.isEmpty() && db.isEmpty();
    return da > db;
  });
  return out;
}

ResultRows::ResultRows(const std::vector<Json> &rows, QWidget *parent) : QWidget(parent) {
  setObjectName(u"resultRows"_s);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  for (const Json &row : rowsByDate(rows)) {
    auto *inner = new QWidget;
    auto *h = new QHBoxLayout(inner);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    QString title = textAt(row, "exam");
    if (title.isEmpty()) title = textAt(row, "exam_name");
    if (title.isEmpty()) title = u"Exam"_s;
    QLabel *t = attendance::plainLabel(title, 14, 700, Kv::ink, inner);
    t->setObjectName(u"resultTitle"_s);
    // Caps a long title at about two lines; the tooltip carries the whole of it.
    t->setMaximumHeight(t->fontMetrics().lineSpacing() * 2 + 4);
    t->setToolTip(plainToolTip(title));
    left->addWidget(t);
    QStringList parts;
    if (const QString s = textAt(row, "subject"); !s.isEmpty()) parts << s;
    if (const QString type = examTypeLabel(textAt(row, "exam_type")); !type.isEmpty()) parts << type;
    const Json &date = member(row, "exam_date");
    // Only a string is passed on as a date; another type goes in as no date, and an empty result
    // adds no part to the line.
    if (const QString d = platformShortDate(date.is_string() ? std::optional<QString>(textOf(date)) : std::nullopt); !d.isEmpty())
      parts << d;
    QLabel *line = attendance::plainLabel(parts.join(u" · "_s), 12, 400, Kv::secondary, inner);
    line->setObjectName(u"resultLine"_s);
    left->addWidget(line);
    if (const QString remarks = textAt(row, "remarks"); !remarks.isEmpty())
      left->addWidget(attendance::plainLabel(remarks, 12, 400, Kv::muted, inner));
    h->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    right->setSpacing(4);
    // An absence replaces the whole "45 / 60" figure, and the accessible name below repeats the
    // same text.
    const QString marks = academic::isTrueAt(row, "is_absent")
                              ? u"Absent"_s
                              : fmtMark(member(row, "marks_obtained")) + u" / "_s + fmtMark(member(row, "max_marks"));
    QLabel *figure = platformFigure(marks, inner);
    figure->setObjectName(u"resultMarks"_s);
    figure->setAlignment(Qt::AlignRight);
    right->addWidget(figure, 0, Qt::AlignRight);
    auto *under = new QHBoxLayout;
    under->setSpacing(6);
    QLabel *pct = attendance::plainLabel(QString::number(rowPct(row)) + u"%"_s, 12, 600, Kv::secondary, inner);
    pct->setObjectName(u"resultPct"_s);
    pct->setWordWrap(false);
    under->addWidget(pct);
    const QString grade = textAt(row, "grade_letter");
    auto *chip = new KvChip(grade.isEmpty() ? u"—"_s : grade, gradeTone(grade), inner);
    chip->setObjectName(u"gradeChip"_s);
    under->addWidget(chip);
    right->addLayout(under);
    h->addLayout(right);
    auto *card = new KvCard(inner, {}, {14, 12, 14, 12}, this);
    card->setObjectName(u"resultCard"_s);
    card->setAccessibleName(title + u", "_s + marks);
    col->addWidget(card);
  }
}

} // namespace kavrel::results
