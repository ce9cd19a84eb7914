#pragma once
// The office's report-card desk for one class section and one term: what the server worked
// out, which exams the cards are built from and which results are still missing, a summary
// and a preview; a working copy to print, numbered cards to issue, and the release to families.
#include "core/academic/report_cards.h"
#include "core/values/json.h"

#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QVBoxLayout;
class QDialog;

namespace kavrel {
class LoadingPanel;
class PrintButton;
}

namespace kavrel::exams {

class SectionExamPicker;

inline const QStringList kCardTerms{QStringLiteral("Term 1"), QStringLiteral("Term 2"), QStringLiteral("Term 3"),
                                    QStringLiteral("Annual")};

// The release time as "07 Jan 2027, 14:05" in local time; a text that is no time unchanged.
QString releaseWhen(const QString &text);
// The notes' first paragraph: the exams used and the grading scheme.
QString reportCardBasis(const academic::SectionReportCards &cards);
// The issued-cards panel's sentence.
QString issuedPanelText(const academic::ReportCardIssue &issue, const QString &term);
// The reissue dialog: the trimmed reason, or nothing when cancelled.
QDialog *buildReissueDialog(QWidget *context, const QString &term);

class ReportCardsScreen : public QWidget {
  Q_OBJECT
public:
  explicit ReportCardsScreen(QWidget *parent = nullptr);

  QCoro::Task<void> load(bool fresh = false);
  void pickSection(std::optional<QString> id, QString label);
  void pickTerm(const QString &term);
  void pickStudent(const QString &id);
  QCoro::Task<void> release(bool publish);
  QCoro::Task<void> printWorkingCopy();
  QCoro::Task<void> issue(std::optional<QString> reissueReason = std::nullopt);
  QCoro::Task<void> reissue();
  QCoro::Task<void> printIssued();

  const std::optional<academic::SectionReportCards> &reply() const { return reply_; }
  QList<academic::ReportCard> cards() const;
  const std::optional<academic::ReportCardIssue> &issueResult() const { return issue_; }
  const std::optional<QString> &errorText() const;
  const QString &studentId() const { return studentId_; }
  const QString &term() const { return term_; }
  bool ready() const;
  PrintButton *printAction() const { return print_; }
  SectionExamPicker *picker() const { return picker_; }

private:
  QCoro::Task<Json> fetchCards();
  void presentCards();
  void redraw();
  QString label() const;
  QString school() const;
  int withResults() const;
  QWidget *notes(const academic::SectionReportCards &reply);
  QWidget *actions(const academic::SectionReportCards &reply, int count, int results);

  SectionExamPicker *picker_;
  PrintButton *print_;
  LoadingPanel *panel_;
  QVBoxLayout *choices_, *notes_, *body_;
  std::optional<QString> sectionId_;
  QString term_ = QStringLiteral("Term 1");
  QString studentId_;
  std::optional<academic::SectionReportCards> reply_;
  // the read's reply with the section and term it was read for, for presentCards to take
  std::optional<std::pair<QString, academic::SectionReportCards>> arrived_;
  bool fresh_ = false, issuing_ = false, releasing_ = false;
  std::optional<academic::ReportCardIssue> issue_;
};

} // namespace kavrel::exams
