/*
 * Turns exam result rows into figures and cards, and shows the released report card of a chosen
 * term. The functions on rows keep no state: they read marks through one helper, so text and
 * numbers are handled alike, and round only at the point of display or return. FamilyReportCard
 * does keep state: picking a term starts an asynchronous load, and a generation counter makes sure
 * that only the newest load fills the holder.
 */
#include "features/portals/results_blocks.h"

#include "core/academic/json_read.h"
#include "core/values/platform_format.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/exams/report_card_view.h"
#include "features/home/family_panels.h"
#include "features/portals/family_page.h"
#include "features/portals/portal_panels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <map>

namespace kavrel::portals {

using namespace Qt::StringLiterals;
using academic::textAt;

namespace {
// The value is turned into text and parsed from there, so marks sent as 45 or as "45" take the
// same path. Text that is not a number gives none, and the callers decide what that means.
std::optional<double> numberText(const Json &row, const char *key) {
  return readNumber(textOf(academic::member(row, key)).trimmed());
}
} // namespace

// A missing mark gives none rather than 0, and so does a maximum of zero or less, which also
// avoids the division by zero. 45 of 60 gives 75. The result is neither rounded nor capped, so 66
// of 60 gives 110.
std::optional<double> resultPercent(const Json &row) {
  const std::optional<double> max = numberText(row, "max_marks"), got = numberText(row, "marks_obtained");
  if (!max || *max <= 0 || !got) return std::nullopt;
  return *got * 100.0 / *max;
}

// The overall figure is weighted by the maximum marks: 40 of 50 and 10 of 100 give 50 of 150, so
// 33, where averagePercent() gives 45 for the same rows. A missing mark counts as 0 here, and an
// empty list gives an overall of 0 and no best.
GradeStats gradeStats(const std::vector<Json> &rows) {
  GradeStats g;
  g.count = qint64(rows.size());
  double sumGot = 0, sumMax = 0;
  for (const Json &r : rows) {
    const double max = numberText(r, "max_marks").value_or(0), got = numberText(r, "marks_obtained").value_or(0);
    sumGot += got;
    sumMax += max;
    if (max <= 0) continue;
    const qint64 pct = qint64(roundHalfAway(got * 100.0 / max));
    // Percentages are compared after rounding, and on a tie the earlier row stays. 89.6 and 90.4
    // both become 90, so whichever comes first is the best.
    if (g.best && g.best->pct >= pct) continue;
    QString label = textAt(r, "subject");
    if (label.isEmpty()) label = textAt(r, "exam");
    if (label.isEmpty()) label = u"General"_s;
    g.best = GradeStats::Best{label, pct};
  }
  g.overall = sumMax > 0 ? qint64(roundHalfAway(sumGot * 100.0 / sumMax)) : 0;
  return g;
}

// Absent rows are skipped, so missing the latest exam leaves the previous result of that subject
// in place. Rows without a subject are dropped too.
std::vector<Json> latestResultPerSubject(const std::vector<Json> &rows) {
  std::map<QString, Json> kept; // std::map orders by code units, capitals first
  for (const Json &r : rows) {
    if (academic::isTrueAt(r, "is_absent")) continue;
    const QString subject = textAt(r, "subject");
    if (subject.isEmpty()) continue;
    auto it = kept.find(subject);
    if (it == kept.end()) kept.emplace(subject, r);
    else if (textOf(academic::member(r, "exam_date")) > textOf(academic::member(it->second, "exam_date"))) it->second = r;
  }
  std::vector<Json> out;
  for (auto &[subject, row] : kept) out.push_back(row);
  return out;
}

// Each row weighs the same whatever its maximum: 80 and 10 average to 45. Absent rows and rows
// without a percentage are left out of both the sum and the count, and none is returned when
// nothing remains, so that "no results" differs from an average of 0.
std::optional<qint64> averagePercent(const std::vector<Json> &rows) {
  double sum = 0;
  int n = 0;
  for (const Json &r : rows) {
    if (academic::isTrueAt(r, "is_absent")) continue;
    if (const std::optional<double> p = resultPercent(r)) sum += *p, ++n;
  }
  if (n == 0) return std::nullopt;
  return qint64(roundHalfAway(sum / n));
}

QList<QWidget *> resultCards(const std::vector<Json> &rows) {
  QList<QWidget *> out;
  for (const Json &r : rows) {
    auto *inner = new QWidget;
    auto *line = new QHBoxLayout(inner);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto *words = new QVBoxLayout;
    words->setSpacing(2);
    QString exam = textAt(r, "exam");
    if (exam.isEmpty()) exam = u"Exam"_s;
    words->addWidget(plainLabel(exam, 14, 700, Kv::ink));
    QStringList sub{textAt(r, "subject"), platformTitleCase(textAt(r, "exam_type")), platformShortDate(textAt(r, "exam_date"))};
    // Empty parts are removed before joining, so a missing exam type or date leaves no stray
    // separator.
    sub.removeAll(QString());
    words->addWidget(plainLabel(sub.join(u" \u00B7 "_s), 12, 400, Kv::muted));
    if (const QString remarks = textAt(r, "remarks"); !remarks.isEmpty()) words->addWidget(plainLabel(remarks, 12, 400, Kv::secondary));
    line->addLayout(words, 1);
    auto *figures = new QVBoxLayout;
    figures->setSpacing(2);
    const bool absent = academic::isTrueAt(r, "is_absent");
    QLabel *marks = platformFigure(absent ? u"Absent"_s : home::marksText(r));
    marks->setAlignment(Qt::AlignRight);
    figures->addWidget(marks);
    const std::optional<double> pct = absent ? std::nullopt : resultPercent(r);
    QString grade = textAt(r, "grade_letter");
    // A grade in the row takes precedence. Otherwise it is worked out from the rounded percentage,
    // the same figure that is shown beside it: 89.5 is shown as 90% and graded as 90.
    if (grade.isEmpty() && pct) grade = home::gradeLetter(qint64(roundHalfAway(*pct)));
    QStringList tail;
    if (pct) tail << QString::number(qint64(roundHalfAway(*pct))) + u'%';
    if (!grade.isEmpty()) tail << grade;
    QLabel *t = plainLabel(tail.join(u" \u00B7 "_s), 12, 600, Kv::brand);
    t->setAlignment(Qt::AlignRight);
    figures->addWidget(t);
    line->addLayout(figures);
    auto *card = new KvCard(inner);
    card->setObjectName(u"resultCard"_s);
    card->setAccessibleName(exam + u", "_s + textAt(r, "subject"));
    out << card;
  }
  return out;
}

// Without any terms the constructor returns before holder_ is created, so showTerm() must not be
// called on such a widget. With a single term the switch is left out.
FamilyReportCard::FamilyReportCard(QString school, QStringList terms, Loader loader, QWidget *parent)
    : QWidget(parent), school_(std::move(school)), terms_(std::move(terms)), loader_(std::move(loader)) {
  setObjectName(u"familyReportCard"_s);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  col->addWidget(new PlatformSection(u"Report card"_s));
  if (terms_.isEmpty()) {
    col->addWidget(new PlatformRow({.icon = KvIcon::document, .title = u"Not released yet"_s,
                                    .subtitle = u"Your school hasn't released a report card yet"_s}));
    return;
  }
  if (terms_.size() > 1) {
    auto *segments = new PlatformSegments(terms_, int(terms_.size()) - 1, [this](int i) { showTerm(terms_.value(i)); });
    segments->setObjectName(u"reportCardTerms"_s);
    segments->setAccessibleName(u"Term"_s);
    col->addWidget(segments);
  }
  auto *holderBox = new QWidget;
  holder_ = new QVBoxLayout(holderBox);
  holder_->setContentsMargins(0, 0, 0, 0);
  col->addWidget(holderBox);
  // The last term matches the segment selected above. This call must come after holder_ is set up,
  // because load() clears the holder before it first waits.
  showTerm(terms_.last());
}

// The old cards are dropped before the load starts, so the print handler has nothing to print from
// the previous term in the meantime.
void FamilyReportCard::showTerm(const QString &term) {
  term_ = term;
  cards_.reset();
  (void)load();
}

QCoro::Task<void> FamilyReportCard::load() {
  QPointer<FamilyReportCard> self(this);
  // Each load takes the next number. If term A starts as 1 and term B as 2, a late answer for A
  // finds 1 != 2 and is dropped instead of covering B.
  const int generation = ++generation_;
  const auto clear = [this] {
    while (QLayoutItem *item = holder_->takeAt(0)) {
      // deleteLater() waits for the event loop, so the widget is hidden first to keep old and new
      // content from showing together. The layout item is deleted separately: takeAt() hands it
      // over, and deleting it does not delete its widget.
      if (QWidget *w = item->widget()) w->hide(), w->deleteLater();
      delete item;
    }
  };
  clear();
  holder_->addWidget(familyBusyBar(u"reportCardBusy"_s, u"Loading the report card"_s));
  std::optional<academic::SectionReportCards> got;
  try {
    academic::SectionReportCards c = co_await loader_(term_);
    got = std::move(c);
  } catch (...) {
  }
  // The widget may be destroyed during the wait, so self must be tested before generation_, which
  // is a member. A failed load reaches this point with got empty and is shown like an empty list
  // of cards.
  if (!self || generation != generation_) co_return;
  clear();
  if (!got || got->cards.isEmpty()) {
    holder_->addWidget(new PlatformRow({.icon = KvIcon::cloudOff, .title = u"Could not load the report card."_s,
                                        .subtitle = u"Pull down to try again"_s}));
    co_return;
  }
  // The cards move into the member because the print handler reads them long after this coroutine
  // has ended. Both the view and the printout use the first card only.
  cards_ = std::move(got);
  holder_->addWidget(new exams::ReportCardView(school_, *cards_, cards_->cards.first()));
  auto *print = new QPushButton(QIcon(kvKeyPixmap(u"download"_s, kvColor(Kv::brand), 18, 2.0)), u"Print / save as PDF"_s);
  print->setObjectName(u"printReportCard"_s);
  print->setProperty("kind", u"outlined"_s);
  connect(print, &QPushButton::clicked, this, [this] {
    if (cards_) (void)exams::printReportCards(this, {cards_->cards.first()}, *cards_, school_);
  });
  holder_->addWidget(print);
}

} // namespace kavrel::portals
