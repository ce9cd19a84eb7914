/*
 * Turns one student's report card into two layouts, a widget for the screen and a block list for a
 * printed page. Both take their heading, identity line and subject rows from the same text
 * helpers, so a wording or column change there reaches screen and paper together. The subject
 * table is first worked out as plain strings, then placed by subjectGrid for the widget or handed
 * to pdfTable for the page. Printing builds one page per card up front and passes the whole batch
 * to the shared printer as a single job.
 */
#include "features/exams/report_card_view.h"

#include "features/exams/exams_kit.h"

#include "core/academic/report_card_texts.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/print/pdf_blocks.h"
#include "features/print/pdf_print.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace kavrel::exams {

using namespace academic;

namespace {

const QString kNoResults = u"No released results for this term yet."_s;
constexpr Argb kFailRed = 0xFFE11D48;

QString marksOf(double obtained, double max) { return cardFigure(obtained) + u"/"_s + cardFigure(max); }

// The colour goes in through the palette rather than a style sheet. Callers give just the
// horizontal alignment; vertical centring is added here.
QLabel *cell(const QString &text, double size, int weight, const QColor &color, Qt::Alignment align, QWidget *parent) {
  QLabel *l = examText(text, parent);
  QFont f = kvFont(size, weight);
  l->setFont(f);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, color);
  l->setPalette(p);
  l->setAlignment(align | Qt::AlignVCenter);
  return l;
}

// The card's tables: label grids, so they share the card's width at every size.
QGridLayout *cardGrid(QWidget *w, const QString &name) {
  // The layout is installed on w at once, so w must not have a layout yet, and the cells should be
  // children of w.
  w->setObjectName(name);
  auto *grid = new QGridLayout(w);
  grid->setContentsMargins(0, 4, 0, 4);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(6);
  return grid;
}

// Rows are matched to subjects by position: t.rows[r] belongs to card.subjects[r], and the one
// extra row at the end is the overall line. Reordering or filtering rows in reportCardTable would
// put the fail colour on the wrong subject.
QWidget *subjectGrid(const ReportCard &card, QWidget *parent) {
  const ReportCardTable t = reportCardTable(card);
  auto *w = new QWidget(parent);
  QGridLayout *grid = cardGrid(w, u"reportCardTable"_s);
  const int columns = int(t.titles.size());
  for (int c = 0; c < columns; ++c) {
    const bool wide = c == 0 || (t.teacher && c == 1);
    // With a teacher column the stretches are 22, 18, 10, 10, 10; without one they are 22, 10, 10,
    // 10, so the figures keep equal widths either way.
    grid->setColumnStretch(c, c == 0 ? 22 : (wide ? 18 : 10));
  }
  // Counting from the right keeps marks, percentage and grade right-aligned with or without a
  // teacher: columns 2, 3 and 4 of five, or 1, 2 and 3 of four.
  const auto align = [&](int c) { return c >= columns - 3 ? Qt::AlignRight : Qt::AlignLeft; };
  for (int c = 0; c < columns; ++c)
    grid->addWidget(cell(t.titles[c].toUpper(), 10, 600, kvColor(Kv::muted), align(c), w), 0, c);
  // reportCardTable adds the overall row even for a card with no subjects, so last is at least 0.
  const int last = int(t.rows.size()) - 1;
  for (int r = 0; r <= last; ++r) {
    const bool overall = r == last;
    if (overall) {
      auto *rule = new QFrame(w);
      rule->setFixedHeight(2);
      rule->setStyleSheet(u"background: %1;"_s.arg(kvCss(Kv::rim)));
      // Titles sit in grid row 0 and table row r in grid row 2r + 2, which leaves the odd rows
      // free for a rule. With three subjects the cells land in rows 2, 4 and 6, the rule in 7 and
      // the overall line in 8.
      grid->addWidget(rule, 2 * r + 1, 0, 1, columns);
    }
    // The overall test has to come first: on that row r equals the number of subjects, and
    // card.subjects[r] would read past the end. It also means the overall grade is not coloured
    // red here.
    const bool passed = overall || card.subjects[r].passed;
    for (int c = 0; c < columns; ++c) {
      const bool grade = c == columns - 1;
      const bool teacherCell = t.teacher && c == 1 && !overall;
      QColor color = kvColor(Kv::ink);
      if (teacherCell) color = kvColor(Kv::muted);
      if (grade && !passed) color = kvColor(kFailRed);
      QLabel *l = cell(t.rows[r][c], teacherCell ? 11.5 : 13, overall || grade ? 800 : 500, color, align(c), w);
      if (grade) l->setObjectName(overall ? u"overallGrade"_s : u"subjectGrade"_s);
      grid->addWidget(l, 2 * r + 2, c);
    }
  }
  return w;
}

// Laid out as the subjects are, rather than as a table that scrolls sideways on a phone.
QWidget *coScholasticGrid(const ReportCard &card, QWidget *parent) {
  auto *w = new QWidget(parent);
  QGridLayout *grid = cardGrid(w, u"reportCardCoScholastic"_s);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 1);
  grid->addWidget(cell(u"CO-SCHOLASTIC AREA"_s, 10, 600, kvColor(Kv::muted), Qt::AlignLeft, w), 0, 0);
  grid->addWidget(cell(u"GRADE"_s, 10, 600, kvColor(Kv::muted), Qt::AlignRight, w), 0, 1);
  // Row 0 holds the two titles, so the areas start at 1.
  int row = 1;
  for (const CoScholastic &c : card.coScholastic) {
    QLabel *area = cell(c.area, 13, 500, kvColor(Kv::ink), Qt::AlignLeft, w);
    area->setWordWrap(true);
    grid->addWidget(area, row, 0);
    QLabel *grade = cell(c.grade, 13, 800, kvColor(Kv::ink), Qt::AlignRight, w);
    grade->setObjectName(u"coScholasticGrade"_s);
    grid->addWidget(grade, row, 1);
    ++row;
  }
  return w;
}

} // namespace

QString reportCardHeading(const QString &term) {
  QString out = u"PROGRESS REPORT CARD"_s;
  if (!term.isEmpty()) out += u" · "_s + term.toUpper();
  return out;
}

QString reportCardIdentity(const SectionReportCards &cards, const ReportCard &card) {
  QStringList parts{cards.classLabel.isEmpty() ? u"—"_s : cards.classLabel};
  if (card.rollNo) parts << u"Roll "_s + *card.rollNo;
  if (card.admissionNo) parts << u"Adm. "_s + *card.admissionNo;
  return parts.join(u" · "_s);
}

// Goes over the subjects twice, because the column count must be settled before the first row is
// built. One subject with a teacher is enough to give every row five cells; subjects without a
// teacher then get an empty one. With no teachers at all, each row has four.
ReportCardTable reportCardTable(const ReportCard &card) {
  ReportCardTable t;
  for (const CardSubject &s : card.subjects) t.teacher = t.teacher || s.teacher.has_value();
  t.titles << u"Subject"_s;
  if (t.teacher) t.titles << u"Teacher"_s;
  t.titles << u"Marks"_s << u"%"_s << u"Grade"_s;
  for (const CardSubject &s : card.subjects) {
    QStringList row{s.subject};
    if (t.teacher) row << s.teacher.value_or(QString());
    row << marksOf(s.obtained, s.max) << cardPct(s.pct) << s.grade.value_or(u"—"_s);
    t.rows << row;
  }
  // The blank under Teacher keeps the totals below Marks. The totals, percentage and grade are the
  // card's own figures, not sums made from the rows above.
  QStringList overall{u"Overall"_s};
  if (t.teacher) overall << QString();
  overall << marksOf(card.totalObtained, card.totalMax) << cardPct(card.percentage) << card.grade.value_or(u"—"_s);
  t.rows << overall;
  return t;
}

// Absent parts are dropped before joining, so no stray separators appear; with none present the
// text is empty.
QString reportCardSummary(const ReportCard &card) {
  QStringList parts;
  if (!card.result.isEmpty()) parts << u"Result: "_s + card.result;
  if (auto rank = cardRank(card)) parts << *rank;
  if (auto att = cardAttendance(card)) parts << *att;
  return parts.join(u"   ·   "_s);
}

// The comparison is case-sensitive, so "PASS" or any other wording gets the neutral tone.
KvTone reportCardResultTone(const QString &result) {
  if (result == u"Pass") return KvTone::ok;
  if (result == u"Fail") return KvTone::danger;
  return KvTone::neutral;
}

// An empty list would take the class wording, but printReportCards returns before asking for a
// title in that case.
QString reportCardsJobTitle(const QList<ReportCard> &cards, const SectionReportCards &section) {
  if (cards.size() == 1) return u"Report card · "_s + cards[0].studentName + u" · "_s + section.term;
  return u"Report cards · "_s + section.classLabel + u" · "_s + section.term;
}

ReportCardView::ReportCardView(const QString &school, const SectionReportCards &cards, const ReportCard &card,
                               QWidget *parent)
    : QWidget(parent) {
  setObjectName(u"reportCardView"_s);
  setAccessibleName(u"Report card of "_s + card.studentName);
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  QLabel *name = examText(school, inner, u"font-weight: 700; font-size: 16pt;"_s);
  name->setAlignment(Qt::AlignHCenter);
  col->addWidget(name);
  QLabel *heading = examText(reportCardHeading(cards.term), inner, u"color: #6B7690; font-size: 11pt; letter-spacing: 0.6px;"_s);
  heading->setObjectName(u"reportCardHeading"_s);
  heading->setAlignment(Qt::AlignHCenter);
  col->addWidget(heading);
  auto *rule = new QFrame(inner);
  rule->setFrameShape(QFrame::HLine);
  rule->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::rim)));
  col->addWidget(rule);
  col->addWidget(examText(card.studentName, inner, u"font-weight: 700; font-size: 14pt;"_s));
  QLabel *identity = examText(reportCardIdentity(cards, card), inner, u"color: #6B7690; font-size: 12pt;"_s);
  identity->setObjectName(u"reportCardIdentity"_s);
  col->addWidget(identity);
  // Only the subject table depends on results. Co-scholastic grades, chips and remark are decided
  // separately below, so a card without marks can still show them.
  if (card.hasResults()) {
    col->addWidget(subjectGrid(card, inner));
  } else {
    QLabel *none = examText(kNoResults, inner, u"color: #6B7690;"_s);
    none->setObjectName(u"reportCardNoResults"_s);
    col->addWidget(none);
  }
  if (!card.coScholastic.isEmpty()) col->addWidget(coScholasticGrid(card, inner));
  auto *chips = new QWidget(inner);
  chips->setObjectName(u"reportCardChips"_s);
  auto *flow = new FlowLayout(chips, 6);
  // These chips carry the same facts as reportCardSummary, split up so that each can have its own
  // tone. A new fact has to be added in both places to appear on screen and on paper.
  if (!card.result.isEmpty()) flow->addWidget(new KvChip(u"Result: "_s + card.result, reportCardResultTone(card.result), chips));
  if (auto rank = cardRank(card)) flow->addWidget(new KvChip(*rank, KvTone::brand, chips));
  if (auto att = cardAttendance(card)) flow->addWidget(new KvChip(*att, KvTone::neutral, chips));
  col->addWidget(chips);
  if (const auto why = cardFailReason(card)) {
    QLabel *reason = examText(*why, inner, u"color: #E11D48; font-weight: 600;"_s);
    reason->setObjectName(u"reportCardFailReason"_s);
    col->addWidget(reason);
  }
  if (card.remark) {
    auto *line = new QFrame(inner);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::rim)));
    col->addWidget(line);
    col->addWidget(examText(u"Remark: "_s + *card.remark, inner));
  }
  if (cards.classTeacher) col->addWidget(examText(u"Class teacher: "_s + *cards.classTeacher, inner, u"color: #6B7690;"_s));
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new KvCard(inner));
}

// Follows the order of the on-screen card, but gives result, rank and attendance as one bold line
// instead of chips. That line is added even when its text is empty.
PdfSection reportCardPage(const QString &school, const SectionReportCards &section, const ReportCard &card) {
  PdfSection page{
      pdfParagraph({PdfSpan{school, 16, true}}, {.align = Qt::AlignHCenter}),
      pdfParagraph({PdfSpan{reportCardHeading(section.term), 9.5, false, false, pdfGrey}}, {.align = Qt::AlignHCenter}),
      pdfSpace(12),
      pdfText(card.studentName, true, 12),
      pdfText(reportCardIdentity(section, card), false, 10)};
  if (card.hasResults()) {
    const ReportCardTable t = reportCardTable(card);
    std::vector<PdfValue> titles(t.titles.begin(), t.titles.end());
    std::vector<std::vector<PdfValue>> rows;
    for (const QStringList &r : t.rows) rows.emplace_back(r.begin(), r.end());
    // Names the last three columns by index, the same ones subjectGrid aligns right: 2, 3, 4 with
    // a teacher column and 1, 2, 3 without.
    const int n = int(t.titles.size());
    page.push_back(pdfTable(titles, rows, {n - 3, n - 2, n - 1}));
  } else {
    page.push_back(pdfText(kNoResults));
  }
  if (!card.coScholastic.isEmpty()) {
    std::vector<std::vector<PdfValue>> rows;
    for (const CoScholastic &c : card.coScholastic) rows.push_back({c.area, c.grade});
    page.push_back(pdfTable({u"Co-scholastic area"_s, u"Grade"_s}, rows, {1}));
  }
  page.push_back(pdfSpace(10));
  page.push_back(pdfText(reportCardSummary(card), true, 10));
  if (const auto why = cardFailReason(card)) page.push_back(pdfText(*why, false, 10));
  if (card.remark) page.push_back(pdfText(u"Remark: "_s + *card.remark, false, 10));
  if (section.classTeacher) page.push_back(pdfText(u"Class teacher: "_s + *section.classTeacher, false, 10));
  return page;
}

// Cards, section and school are taken by value because a coroutine keeps its parameters in its own
// frame; references could dangle once the caller moves on while printing is still waiting.
QCoro::Task<void> printReportCards(QWidget *context, QList<ReportCard> cards, SectionReportCards section, QString school) {
  if (cards.isEmpty()) co_return;
  // Each step tolerates a null before it, so a missing context, scope or session ends as a null
  // client. The job still goes to printPages in that case.
  AppScope *scope = context ? AppScope::of(context) : nullptr;
  Session *session = scope ? scope->session : nullptr;
  ApiClient *client = session ? &session->client : nullptr;
  std::vector<PdfSection> pages;
  for (const ReportCard &c : cards) pages.push_back(reportCardPage(school, section, c));
  co_await printPages(context, client, reportCardsJobTitle(cards, section), std::move(pages));
}

} // namespace kavrel::exams
