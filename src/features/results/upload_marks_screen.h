#pragma once
// A whole exam's marks from one spreadsheet: pick the exam, download the template that lists
// the students and their stored marks, fill it, upload it for a dry run whose counts and
// problems are shown, then save. Nothing is written before the check has been seen.
#include "core/values/json.h"
#include "features/results/marks_sheet.h"

#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class LoadingPanel;
}

namespace kavrel::results {

class UploadMarksScreen : public QWidget {
  Q_OBJECT
public:
  explicit UploadMarksScreen(QWidget *parent = nullptr);

  void chooseExam(const QString &id, const std::optional<Json> &exam);
  QCoro::Task<void> buildTemplate();
  QCoro::Task<void> pickSheet();
  QCoro::Task<void> save();

  const std::optional<std::vector<Json>> &papers() const { return papers_; }
  const std::optional<ParsedSheet> &parsed() const { return parsed_; }
  const std::optional<Json> &importResult() const { return result_; }
  // The sheet's problem (its reading or its check); the papers' failure stands on their panel.
  const QString &errorText() const { return error_; }
  QPushButton *templateButton() const { return template_; }
  QPushButton *uploadButton() const { return upload_; }
  QPushButton *saveButton() const { return save_; }
  QWidget *checkCard() const { return check_; }

protected:
  void resizeEvent(QResizeEvent *e) override;

private:
  QCoro::Task<Json> fetchPapers();
  void presentPapers(const Json &data);
  void redraw();
  QWidget *buildCheckCard();

  std::optional<QString> examId_;
  QString examName_;
  std::optional<std::vector<Json>> papers_;
  std::optional<ParsedSheet> parsed_;
  std::optional<Json> result_;
  QString error_;
  bool building_ = false, checking_ = false, saving_ = false;

  QBoxLayout *buttons_;
  QPushButton *template_;
  QPushButton *upload_;
  QPushButton *save_;
  LoadingPanel *panel_;
  QLabel *hint_;
  QLabel *errorLabel_;
  QVBoxLayout *checkSlot_;
  QWidget *check_ = nullptr;
};

// The check card's figures and lines, worked out from the import reply and the sheet.
struct CheckCardText {
  QString title;
  QString matched, marks, changes, problems;
  bool problemsRed = false;
  QString subjectsLine;
  std::optional<QString> unknownBox;
  qsizetype problemCount = 0;
};
CheckCardText checkCardText(const Json &result, const ParsedSheet &sheet);

} // namespace kavrel::results
