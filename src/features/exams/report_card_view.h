#pragma once
// One student's report card on screen, and the same card as a printed page.
#include "core/academic/report_cards.h"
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

// "PROGRESS REPORT CARD · TERM 1"
QString reportCardHeading(const QString &term);
// The class label (or "—"), "Roll …" and "Adm. …" joined by " · ".
QString reportCardIdentity(const academic::SectionReportCards &cards, const academic::ReportCard &card);
// The print job: one card names the student, several the class.
QString reportCardsJobTitle(const QList<academic::ReportCard> &cards, const academic::SectionReportCards &section);
PdfSection reportCardPage(const QString &school, const academic::SectionReportCards &section,
                          const academic::ReportCard &card);
// One page per card through the shared page printer.
QCoro::Task<void> printReportCards(QWidget *context, QList<academic::ReportCard> cards,
                                   academic::SectionReportCards section, QString school);

} // namespace kavrel::exams
