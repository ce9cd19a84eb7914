/*
 * Turns lists of exam, homework and result records into the short lists and figures of a family
 * home page, then into widgets. The first functions filter, sort and summarise without touching
 * any widget. performance builds the ResultsSummary that PerformanceCard draws, and the row
 * builders return widgets that FamilyPanel stacks under a heading. FeeStatusCard works alone from
 * a FeeStatus. Nothing is kept between calls, and missing members become defaults such as 0, a
 * dash or "TBA", so an incomplete record still gets its row.
 */
#include "features/home/family_panels.h"

#include "core/academic/exam_phase.h"
#include "core/values/platform_format.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/home/home_bits.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::home {

using academic::ExamPhase;

namespace {


// Keeps a missing mark apart from a mark of 0: an absent or null member, or a record that is not
// an object, gives no value. Callers then choose between counting it as 0 and showing a dash.
std::optional<double> markAt(const Json &j, const char *key) {
  if (!j.is_object()) return std::nullopt;
  const auto it = j.find(key);
  if (it == j.end() || it->is_null()) return std::nullopt;
  return readNumber(*it);
}

// Halves go away from zero, as in std::round, so 89.5 becomes 90. A value wholeNumber has no
// answer for becomes 0.
qint64 rounded(double v) { return wholeNumber(std::round(v)).value_or(0); }

// A whole value loses its decimals and another keeps one: 18.0 gives "18", 18.5 gives "18.5".
QString figureText(const std::optional<double> &v) {
  if (!v) return u"—"_s;
  return *v == std::floor(*v) ? QString::number(wholeNumber(*v).value_or(0)) : fixedText(*v, 1);
}

} // namespace

// Drops only completed exams, so ongoing and unscheduled ones stay in the list.
std::vector<Json> examsAhead(const std::vector<Json> &exams) {
  std::vector<Json> out;
  for (const Json &e : exams) {
    const ExamPhase p = academic::examPhase(e);
    if (p != ExamPhase::completed) out.push_back(e);
  }
  // Dates are compared as text. An exam without a start takes "9999", which puts it behind the
  // years in use, and the stable sort leaves equal starts in the order given.
  std::stable_sort(out.begin(), out.end(), [](const Json &a, const Json &b) {
    return academic::examSpan(a).first.value_or(u"9999"_s) < academic::examSpan(b).first.value_or(u"9999"_s);
  });
  return out;
}

// The status is lower-cased before the lookup, so "Done" counts as finished. Homework with no
// status, or with one not listed here, stays pending.
std::vector<Json> pendingHomework(const std::vector<Json> &items) {
  static const QStringList finished{u"completed"_s, u"submitted"_s, u"done"_s, u"graded"_s};
  std::vector<Json> out;
  for (const Json &h : items)
    if (!finished.contains(textAt(h, "status").toLower())) out.push_back(h);
  return out;
}

std::vector<Json> dueSoon(const std::vector<Json> &items) {
  std::vector<Json> out = pendingHomework(items);
  // An absent or null due date sorts as "9999", so undated homework comes after dated homework and
  // is the first to fall out of the cut to three.
  const auto due = [](const Json &h) {
    const QString d = textAt(h, "due_date");
    return h.is_object() && h.contains("due_date") && !h["due_date"].is_null() ? d : u"9999"_s;
  };
  std::stable_sort(out.begin(), out.end(), [&](const Json &a, const Json &b) { return due(a) < due(b); });
  if (out.size() > 3) out.resize(3);
  return out;
}

// A missing mark counts as 0, and a missing or non-positive maximum gives 0 rather than a division
// by zero. 18 of 25 gives 72.
double resultPct(const Json &r) {
  const std::optional<double> max = markAt(r, "max_marks");
  if (!max || *max <= 0) return 0;
  return markAt(r, "marks_obtained").value_or(0) / *max * 100;
}

// Expects a percentage that is already rounded: 89.5 arrives here as 90 and earns "A+", while 89
// earns "A". The tests run from the top down, so each needs only its lower bound.
QString gradeLetter(qint64 pct) {
  if (pct >= 90) return u"A+"_s;
  if (pct >= 80) return u"A"_s;
  if (pct >= 70) return u"B"_s;
  if (pct >= 60) return u"C"_s;
  if (pct >= 50) return u"D"_s;
  return u"F"_s;
}

// Works out the overall figure, the best subject and the latest results from one list. With
// weighted set, larger papers count for more: 10/10 and 50/100 give 60/110, or 55. Without it each
// result counts the same: the mean of 100 and 50, or 75. An empty list gives no summary, which
// also keeps the later front() and the division by the size valid.
std::optional<ResultsSummary> performance(const std::vector<Json> &results, bool weighted) {
  if (results.empty()) return std::nullopt;
  std::vector<Json> byDate = results;
  // Newest first, comparing the dates as text. A result without a date has an empty text and goes
  // last. The sort works on a copy, because the subject loop below needs the caller's order to
  // settle ties.
  std::stable_sort(byDate.begin(), byDate.end(),
                   [](const Json &a, const Json &b) { return textAt(a, "exam_date") > textAt(b, "exam_date"); });
  ResultsSummary s;
  if (weighted) {
    double got = 0, max = 0;
    for (const Json &r : results) {
      got += markAt(r, "marks_obtained").value_or(0);
      max += markAt(r, "max_marks").value_or(0);
    }
    s.overallPct = max > 0 ? rounded(got / max * 100) : 0;
  } else {
    double sum = 0;
    for (const Json &r : results) sum += resultPct(r);
    s.overallPct = rounded(sum / double(results.size()));
  }
  // QHash has no dependable iteration order, so this list remembers the order in which subjects
  // first appear. Without it, the winner between two equal subjects could change from run to run.
  QStringList order;
  QHash<QString, std::pair<double, int>> subjects;
  for (const Json &r : results) {
    // In weighted mode a result without a positive maximum is left out of the subject means, where
    // it would count as 0%. In the other mode it stays in as 0.
    if (weighted && markAt(r, "max_marks").value_or(0) <= 0) continue;
    QString key = textAt(r, "subject");
    // A result with no subject is grouped by its exam name in weighted mode, and under "General"
    // if that is empty too. The other mode goes straight to "General".
    if (key.isEmpty()) key = weighted ? (textAt(r, "exam").isEmpty() ? u"General"_s : textAt(r, "exam")) : u"General"_s;
    if (!subjects.contains(key)) order << key;
    // For a new key, operator[] inserts a pair of 0 and 0, and the references update it in place.
    auto &[sum, n] = subjects[key];
    sum += resultPct(r);
    ++n;
  }
  QString best = u"—"_s;
  // Starts below any mean of 0 or more, so a subject at 0% can still be the best one. If every
  // result was skipped, it stays at -1, and the summary shows a dash with 0%.
  double bestMean = -1;
  for (const QString &key : order) {
    const auto [sum, n] = subjects.value(key);
    // The strict comparison lets the first subject seen keep a tie: with Maths at 80 and then
    // Physics at 80, Maths stays.
    if (sum / n > bestMean) {
      bestMean = sum / n;
      best = key;
    }
  }
  s.bestSubject = best;
  s.bestPct = bestMean < 0 ? 0 : rounded(bestMean);
  // byDate holds at least one result here, because an empty list returned at the top.
  s.lastPct = rounded(resultPct(byDate.front()));
  s.grade = gradeLetter(s.overallPct);
  // Copies the newest four results, or all of them when there are fewer, so the end iterator stays
  // within the list.
  s.recent.assign(byDate.begin(), byDate.begin() + std::min<std::ptrdiff_t>(4, std::ptrdiff_t(byDate.size())));
  return s;
}

QString marksText(const Json &r) {
  return figureText(markAt(r, "marks_obtained")) + u'/' + figureText(markAt(r, "max_marks"));
}

// Takes the first results in the order given and does no sorting, so the caller passes them newest
// first if that is what the page should show. A take larger than the list is cut to its size.
QList<QWidget *> resultRows(const std::vector<Json> &results, int take) {
  QList<QWidget *> rows;
  for (int i = 0; i < std::min<int>(take, int(results.size())); ++i) {
    const Json &r = results[std::size_t(i)];
    const std::optional<double> max = markAt(r, "max_marks");
    const qint64 pct = max && *max > 0 ? rounded(markAt(r, "marks_obtained").value_or(0) / *max * 100) : 0;
    // A grade stored with the result wins over the one worked out from the percentage, so the
    // letter may follow a different scale from gradeLetter.
    const QString grade = textAt(r, "grade_letter").isEmpty() ? gradeLetter(pct) : textAt(r, "grade_letter");
    auto *right = new QWidget;
    auto *col = new QVBoxLayout(right);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(1);
    QLabel *marks = homeText(marksText(r), 13, 700, Kv::ink, right, false);
    marks->setAlignment(Qt::AlignRight);
    marks->setObjectName(u"resultMarks"_s);
    col->addWidget(marks);
    QLabel *g = homeText(grade + u" · "_s + QString::number(pct) + u'%', 11.5, 700, Kv::brand, right, false);
    g->setAlignment(Qt::AlignRight);
    g->setObjectName(u"resultGrade"_s);
    col->addWidget(g);
    const QString exam = textAt(r, "exam").isEmpty() ? u"Exam"_s : textAt(r, "exam");
    const QString subject = textAt(r, "subject").isEmpty() ? u"General"_s : textAt(r, "subject");
    rows << new PlatformRow({.icon = KvIcon::school, .title = exam, .subtitle = subject, .trailing = right});
  }
  return rows;
}

// Shows at most three notices in the order given; a pinned one differs only by its icon. An empty
// list still gives one row, so the panel has something under its heading.
QList<QWidget *> announcementRows(const std::vector<Announcement> &notices) {
  if (notices.empty()) return {new PlatformRow({.icon = KvIcon::bell, .title = u"No announcements yet"_s})};
  QList<QWidget *> rows;
  for (std::size_t i = 0; i < std::min<std::size_t>(3, notices.size()); ++i) {
    const Announcement &n = notices[i];
    QLabel *date = homeText(platformShortDate(n.createdAt), 12, 400, Kv::muted, nullptr, false);
    rows << new PlatformRow({.icon = n.isPinned ? KvIcon::lock : KvIcon::bell, .title = n.title, .subtitle = n.body,
                             .trailing = date});
  }
  return rows;
}

// Builds the parts in a fixed order and leaves out those that do not apply. An upcoming exam of
// type "unit_test" with two papers reads "Upcoming · Unit test · 2 papers".
QString examSubtitle(const Json &exam) {
  QStringList parts;
  switch (academic::examPhase(exam)) {
  case ExamPhase::upcoming: parts << u"Upcoming"_s; break;
  case ExamPhase::ongoing: parts << u"Ongoing"_s; break;
  case ExamPhase::completed: parts << u"Completed"_s; break;
  case ExamPhase::unscheduled: parts << u"Dates to come"_s; break;
  }
  QString type = textAt(exam, "exam_type");
  // Only the first letter is raised and underscores become spaces; the rest keeps its case.
  if (!type.isEmpty()) parts << type.left(1).toUpper() + type.mid(1).replace(u'_', u' ');
  if (exam.is_object() && exam.contains("papers") && exam["papers"].is_array() && !exam["papers"].empty()) {
    const qsizetype n = qsizetype(exam["papers"].size());
    parts << QString::number(n) + (n == 1 ? u" paper"_s : u" papers"_s);
  }
  // An absent flag reads as false, and the comparison is with a JSON true, so the text "true" does
  // not count.
  if (exam.is_object() && exam.value("results_published", Json(false)) == Json(true)) parts << u"Results out"_s;
  return parts.join(u" · "_s);
}

// Each row gets its own copy of onTap. The callback takes no argument, so it cannot tell which
// exam was tapped.
QList<QWidget *> examRows(const std::vector<Json> &exams, std::function<void()> onTap) {
  if (exams.empty()) return {new PlatformRow({.icon = KvIcon::document, .title = u"No exams scheduled right now"_s})};
  QList<QWidget *> rows;
  for (const Json &e : exams) {
    // The next paper's date comes first, and the exam's start stands in when there is none. With
    // neither date, or with one that formats to an empty text, the row says "TBA".
    const std::optional<QString> day = academic::nextPaperDate(e) ? academic::nextPaperDate(e) : academic::examSpan(e).first;
    const QString when = day ? platformShortDate(day) : u"TBA"_s;
    QLabel *right = homeText(when.isEmpty() ? u"TBA"_s : when, 12, 600, Kv::secondary, nullptr, false);
    const QString name = textAt(e, "name").isEmpty() ? u"Exam"_s : textAt(e, "name");
    rows << new PlatformRow({.icon = KvIcon::award, .title = name, .subtitle = examSubtitle(e), .trailing = right,
                             .onTap = onTap});
  }
  return rows;
}

FamilyPanel::FamilyPanel(const QString &title, QList<QWidget *> rows, std::function<void()> onMore, QWidget *parent)
    : QWidget(parent) {
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(new PlatformSection(title, u"More"_s, std::move(onMore), this));
  col->addSpacing(8);
  // Adding a row to the layout makes the panel its parent, so the panel deletes the rows it was
  // given. The same row must not be used in a second panel.
  for (QWidget *r : rows) col->addWidget(r);
}

namespace {
// Draws the overall percentage as an arc around the grade letter. The size is fixed and the values
// never change, so a new summary needs a new Ring.
class Ring : public QWidget {
public:
  Ring(qint64 pct, QString letter, QWidget *parent) : QWidget(parent), pct_(pct), letter_(std::move(letter)) {
    setFixedSize(64, 64);
    // Reads the member letter_, because the parameter has already been moved from.
    setAccessibleName(u"Overall "_s + QString::number(pct) + u"%, grade "_s + letter_);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 3 is half the pen's width of 6, which keeps the outer half of the stroke inside
    // the widget.
    const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
    p.setPen(QPen(kvColor(Kv::brandTint), 6));
    p.drawEllipse(r);
    p.setPen(QPen(kvColor(Kv::brand), 6, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree: 90 * 16 starts at twelve o'clock and a
    // negative span runs clockwise. 72% gives 72 * 5760 / 100 = 4147, about 259 degrees. The clamp
    // stops the arc at one full turn.
    p.drawArc(r, 90 * 16, -int(std::clamp<qint64>(pct_, 0, 100) * 360 * 16 / 100));
    p.setPen(kvColor(Kv::ink));
    p.setFont(kvFont(15, 800));
    p.drawText(rect(), Qt::AlignCenter, letter_);
  }

private:
  qint64 pct_;
  QString letter_;
};

QWidget *bar(const QString &label, const QString &caption, qint64 pct, Argb color, QWidget *parent) {
  auto *w = new QWidget(parent);
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  auto *top = new QHBoxLayout;
  // a long subject name takes a second line rather than being cut beside its caption
  QLabel *l = homeText(label, 13, 700, Kv::ink, w, true);
  // Ignored lets the label shrink below its text's width, so a long name cannot force the card
  // wider. The tooltip still gives the full name.
  l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  l->setToolTip(plainToolTip(label));
  top->addWidget(l, 1);
  top->addWidget(homeText(caption, 11.5, 400, Kv::muted, w, false));
  col->addLayout(top);
  col->addWidget(progressBar(double(std::clamp<qint64>(pct, 0, 100)) / 100.0, color, 5, Kv::rim, w));
  return w;
}
} // namespace

PerformanceCard::PerformanceCard(const std::optional<ResultsSummary> &s, QWidget *parent) : QWidget(parent) {
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  // With no summary the card holds a single line of text, and the code below may rely on s being
  // set.
  if (!s) {
    row->addWidget(homeText(u"No results published yet."_s, 13, 400, Kv::muted, this));
    return;
  }
  row->setSpacing(16);
  row->addWidget(new Ring(s->overallPct, s->grade, this));
  auto *bars = new QVBoxLayout;
  bars->setSpacing(10);
  bars->addWidget(bar(QString::number(s->lastPct) + u'%', u"Last exam score"_s, s->lastPct, Kv::brand, this));
  bars->addWidget(bar(s->bestSubject, u"Best subject"_s, s->bestPct, Kv::okText, this));
  row->addLayout(bars, 1);
}

// The order matters: the balance is tested first, so a fully settled bill is never called partial.
// Billed 5000 and paid 2000 gives "Partially paid"; a bill of 0 counts as fully paid.
QString FeeStatus::status() const {
  if (billed - paid <= 0) return u"Fully paid"_s;
  if (paid > 0) return u"Partially paid"_s;
  return u"Payment due"_s;
}

FeeStatusCard::FeeStatusCard(const FeeStatus &f, QWidget *parent) : QWidget(parent) {
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  // Must come before status() is used: with nothing billed and nothing paid, the chip would say
  // "Fully paid".
  if (f.invoices == 0) {
    col->addWidget(homeText(u"No invoices yet."_s, 13, 400, Kv::muted, this));
    return;
  }
  col->setSpacing(12);
  auto *top = new QHBoxLayout;
  top->setSpacing(8);
  const QString status = f.status();
  // The colour is picked by comparing the wording, so a change to the text in FeeStatus::status()
  // has to be made here as well.
  top->addWidget(new KvChip(status, status == u"Fully paid" ? KvTone::ok : KvTone::warn, this));
  top->addWidget(homeText(u"Across "_s + QString::number(f.invoices) + (f.invoices == 1 ? u" invoice"_s : u" invoices"_s),
                          12, 400, Kv::secondary, this),
                 1);
  col->addLayout(top);
  auto *figs = new QHBoxLayout;
  // Adds one figure above its caption to the shared row. The stretch of 1 gives the figures equal
  // shares of the width, and the object name comes from the caption, as in "fee-Paid", so
  // rewording a caption renames its label.
  const auto fig = [&](const QString &value, const QString &caption, Argb color) {
    auto *w = new QWidget(this);
    auto *c = new QVBoxLayout(w);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(1);
    QLabel *v = homeText(value, 15, 700, color, w, false);
    v->setObjectName(u"fee-"_s + caption);
    v->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    v->setToolTip(plainToolTip(value));
    c->addWidget(v);
    c->addWidget(homeText(caption, 11.5, 400, Kv::muted, w, false));
    figs->addWidget(w, 1);
  };
  if (f.showBilled) fig(platformInr(f.billed), u"Billed"_s, Kv::ink);
  fig(platformInr(f.paid), u"Paid"_s, Kv::okText);
  fig(platformInr(f.billed - f.paid), u"Outstanding"_s, Kv::danger);
  // Either way the card has three figures: Billed stands first when it is shown, and otherwise
  // Next due stands last, with a dash when there is no date.
  if (!f.showBilled) {
    const QString due = f.nextDue ? platformShortDate(f.nextDue) : QString();
    fig(due.isEmpty() ? u"—"_s : due, u"Next due"_s, Kv::ink);
  }
  col->addLayout(figs);
}

} // namespace kavrel::home
