#pragma once
// Marks of one exam paper for one section: pick the section, exam and paper, type the marks
// down the sheet and save it whole. A reply that belongs to an earlier choice is dropped, and
// a failed save keeps everything typed.
#include "core/academic/exam_choices.h"
#include "core/net/generation.h"

#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QTableView;

namespace kavrel {
class LoadingPanel;
}

namespace kavrel::exams {

class MarkSheetModel;
class SectionExamPicker;

class MarkEntryScreen : public QWidget {
  Q_OBJECT
public:
  explicit MarkEntryScreen(QWidget *parent = nullptr);

  SectionExamPicker *picker() const { return picker_; }
  MarkSheetModel *model() const { return model_; }
  QTableView *table() const { return table_; }
  const std::vector<Json> &papers() const { return papers_; }
  bool sheetLoaded() const { return sheetPaperId_.has_value(); }
  bool saving() const { return saving_; }

  void chooseExam(std::optional<academic::ExamChoice> choice);
  QCoro::Task<void> choosePaper(QString paperId);
  QCoro::Task<void> save();

private:
  QCoro::Task<void> loadPapers(QString examId);
  QCoro::Task<void> loadSheet();
  QCoro::Task<Json> fetchSheet();
  void presentSheet(const Json &data);
  void clearBelowSection();
  void redrawPapers();
  void redraw();
  QString paperName(const QString &paperId) const;

  SectionExamPicker *picker_;
  QWidget *paperBox_;
  LoadingPanel *panel_;
  QTableView *table_;
  MarkSheetModel *model_;
  QWidget *bar_;
  QLabel *count_;
  QPushButton *save_;

  std::optional<QString> examId_, paperId_, sheetPaperId_;
  std::vector<Json> papers_;
  bool saving_ = false;
  Generation papersLoad_;
};

} // namespace kavrel::exams
