#pragma once
// "Class & section", then (when asked for) "Exam": the picker four office screens choose with.
// Replies are applied only to the label that was chosen when they were asked for.
#include "core/academic/exam_choices.h"
#include "core/net/generation.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace kavrel {
class KavrelApi;
class KvPicker;
} // namespace kavrel

class QVBoxLayout;

namespace kavrel::exams {

struct SectionExamPickerArgs {
  std::function<void(std::optional<QString> sectionId, QString label)> onSection;
  std::function<void(std::optional<academic::ExamChoice>)> onExam; // may be empty
  bool withExams = false;
  QString academicYearId;
};

class SectionExamPicker : public QWidget {
  Q_OBJECT
public:
  explicit SectionExamPicker(SectionExamPickerArgs args, QWidget *parent = nullptr);

  // The shared option lists are read on first show.
  QCoro::Task<void> loadSections();
  QCoro::Task<void> pickSection(QString label);
  void pickExam(const QString &id);
  void setAcademicYearId(const QString &id);

  const QStringList &sectionLabels() const { return labels_; }
  const QList<academic::ExamChoice> &examChoices() const { return choices_; }
  const std::optional<QString> &chosenLabel() const { return label_; }
  bool examsLoading() const { return examsLoading_; }

protected:
  void showEvent(QShowEvent *e) override;

private:
  void redraw();

  SectionExamPickerArgs args_;
  QStringList labels_;
  std::optional<QString> label_;
  QList<academic::ExamChoice> choices_;
  std::optional<QString> examId_;
  bool examsLoading_ = false;
  bool started_ = false;
  Generation pick_;
  QVBoxLayout *box_;
};

} // namespace kavrel::exams
