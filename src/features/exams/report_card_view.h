#pragma once
// One student's report card on screen, and the same card as a printed page.
#include "core/academic/report_cards.h"
#include "core/values/kv.h"
#include "features/print/pdf_element.h"

#include <QWidget>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel::exams {

class ReportCardView : public QWidget {
  Q_OBJECT
public:
  ReportCardView(const QString &school, const academic::SectionReportCards &cards, const academic::ReportCard &card,
                 QWidget *parent = nullptr);
};

// "PROGRESS REPORT CARD · TERM 1"; the words alone without a term.
QString reportCardHeading(const QString &term);
// The class label (or "—"), then "Roll …" and "Adm. …" when known, joined by " · ".
QString reportCardIdentity(const academic::SectionReportCards &cards, const academic::ReportCard &card);
// The subject table both layouts share: Subject, Teacher (only when a row has one), Marks, %,
// Grade; one row per subject and a last "Overall" row.
struct ReportCardTable {
  QStringList titles;
  QList<QStringList> rows;
  bool teacher = false;
};
ReportCardTable reportCardTable(const academic::ReportCard &card);
// The printed summary: result, rank and attendance, those present, joined by "   ·   ".
QString reportCardSummary(const academic::ReportCard &card);
// The tone of the result chip: ok for exactly "Pass", danger for exactly "Fail".
KvTone reportCardResultTone(const QString &result);
// The print job: one card names the student, several the class.
QString reportCardsJobTitle(const QList<academic::ReportCard> &cards, const academic::SectionReportCards &section);
PdfSection reportCardPage(const QString &school, const academic::SectionReportCards &section,
                          const academic::ReportCard &card);
// One page per card through the shared page printer.
QCoro::Task<void> printReportCards(QWidget *context, QList<academic::ReportCard> cards,
                                   academic::SectionReportCards section, QString school);

} // namespace kavrel::exams
