#include "features/exams/report_card_view.h"

#include "features/exams/exams_kit.h"

#include "core/academic/report_card_texts.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_table.h"
#include "features/print/pdf_blocks.h"
#include "features/print/pdf_print.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace kavrel::exams {

using namespace academic;

namespace {

QList<QStringList> subjectRows(const ReportCard &card) {
  QList<QStringList> rows;
  for (const CardSubject &s : card.subjects)
    rows.push_back({s.subject, cardFigure(s.obtained) + u" / "_s + cardFigure(s.max), cardPct(s.pct),
                    s.grade.value_or(u"—"_s)});
  return rows;
}

const QStringList kSubjectColumns{u"Subject"_s, u"Marks"_s, u"%"_s, u"Grade"_s};

} // namespace

QString reportCardHeading(const QString &term) { return u"PROGRESS REPORT CARD · "_s + term.toUpper(); }

QString reportCardIdentity(const SectionReportCards &cards, const ReportCard &card) {
  return QStringList{cards.classLabel.isEmpty() ? u"—"_s : cards.classLabel, u"Roll "_s + card.rollNo.value_or(u"—"_s),
                     u"Adm. "_s + card.admissionNo.value_or(u"—"_s)}
      .join(u" · "_s);
}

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
  col->addWidget(examText(school, inner, u"font-weight: 700; font-size: 15pt;"_s));
  col->addWidget(examText(reportCardHeading(cards.term), inner, u"color: #4B5A75; font-size: 11pt; letter-spacing: 1px;"_s));
  col->addWidget(examText(card.studentName, inner, u"font-weight: 700; font-size: 14pt;"_s));
  col->addWidget(examText(reportCardIdentity(cards, card), inner, u"color: #6B7690;"_s));
  if (card.hasResults()) {
    col->addWidget(new KvTable(kSubjectColumns, subjectRows(card)));
  } else {
    col->addWidget(new Note(u"No released results for this term yet."_s));
  }
  for (const CoScholastic &c : card.coScholastic) col->addWidget(examText(c.area + u": "_s + c.grade, inner));
  if (!card.result.isEmpty()) {
    const bool pass = card.result.compare(u"Pass"_s, Qt::CaseInsensitive) == 0;
    auto *chip = new KvChip(card.result, pass ? KvTone::ok : KvTone::danger, inner);
    col->addWidget(chip, 0, Qt::AlignLeft);
  }
  QStringList facts;
  if (card.hasResults()) facts << u"Total "_s + cardFigure(card.totalObtained) + u" / "_s + cardFigure(card.totalMax);
  if (card.percentage) facts << cardPct(card.percentage);
  if (card.grade) facts << u"Grade "_s + *card.grade;
  if (auto rank = cardRank(card)) facts << *rank;
  if (!facts.isEmpty()) col->addWidget(examText(facts.join(u" · "_s), inner));
  if (auto att = cardAttendance(card)) col->addWidget(examText(*att, inner, u"color: #6B7690;"_s));
  if (card.remark) col->addWidget(examText(u"Remark: "_s + *card.remark, inner));
  if (cards.classTeacher) col->addWidget(examText(u"Class teacher: "_s + *cards.classTeacher, inner));
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new KvCard(inner));
}

PdfSection reportCardPage(const QString &school, const SectionReportCards &section, const ReportCard &card) {
  PdfSection page{pdfTitle(school, reportCardHeading(section.term)), pdfText(card.studentName, true, 13),
                  pdfText(reportCardIdentity(section, card), false, 9.5)};
  if (card.hasResults()) {
    std::vector<std::vector<PdfValue>> rows;
    for (const QStringList &r : subjectRows(card)) rows.push_back({r[0], r[1], r[2], r[3]});
    page.push_back(pdfTable({u"Subject"_s, u"Marks"_s, u"%"_s, u"Grade"_s}, rows, {1, 2}));
  } else {
    page.push_back(pdfText(u"No released results for this term yet."_s));
  }
  for (const CoScholastic &c : card.coScholastic) page.push_back(pdfText(c.area + u": "_s + c.grade, false, 9.5));
  QStringList facts;
  if (card.hasResults()) facts << u"Total "_s + cardFigure(card.totalObtained) + u" / "_s + cardFigure(card.totalMax);
  if (card.percentage) facts << cardPct(card.percentage);
  if (card.grade) facts << u"Grade "_s + *card.grade;
  if (!card.result.isEmpty()) facts << u"Result: "_s + card.result;
  if (auto rank = cardRank(card)) facts << *rank;
  if (!facts.isEmpty()) page.push_back(pdfText(facts.join(u" · "_s), true));
  if (auto att = cardAttendance(card)) page.push_back(pdfText(*att, false, 9.5));
  if (card.remark) page.push_back(pdfText(u"Remark: "_s + *card.remark));
  if (section.classTeacher) page.push_back(pdfText(u"Class teacher: "_s + *section.classTeacher));
  return page;
}

QCoro::Task<void> printReportCards(QWidget *context, QList<ReportCard> cards, SectionReportCards section, QString school) {
  if (cards.isEmpty()) co_return;
  AppScope *scope = context ? AppScope::of(context) : nullptr;
  Session *session = scope ? scope->session : nullptr;
  ApiClient *client = session ? &session->client : nullptr;
  std::vector<PdfSection> pages;
  for (const ReportCard &c : cards) pages.push_back(reportCardPage(school, section, c));
  co_await printPages(context, client, reportCardsJobTitle(cards, section), std::move(pages));
}

} // namespace kavrel::exams
