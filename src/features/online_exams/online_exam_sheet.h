#pragma once
// Creating an online paper or changing one's settings: title, section, type, opening time,
// minutes and pass marks. Questions, and the totals they give, are kept elsewhere.
#include "core/values/json.h"
#include "features/common/bottom_sheet.h"

#include <QDateTime>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kavrel::online_exams {

// The body the sheet sends, keys in the service's order.
Json onlinePaperBody(const QString &sectionId, const QString &title, const QString &examType, const QDateTime &opens,
                     const QString &minutes, const QString &passMarks);
// A whole number typed into Minutes or Pass marks past what a count holds, as a sentence;
// nothing otherwise (what is no whole number falls back as the body says).
std::optional<QString> onlinePaperProblem(const QString &minutes, const QString &passMarks);

class OnlineExamSheet : public BottomSheet {
  Q_OBJECT
public:
  OnlineExamSheet(std::optional<Json> paper, QWidget *parent);

  QLineEdit *titleField() const { return title_; }
  QLineEdit *minutesField() const { return duration_; }
  QLineEdit *passField() const { return pass_; }
  QComboBox *sectionBox() const { return section_; }
  QComboBox *typeBox() const { return type_; }
  QPushButton *opensButton() const { return opensButton_; }
  QPushButton *saveButton() const { return save_; }
  const std::optional<QString> &sectionId() const { return sectionId_; }
  const QDateTime &opens() const { return opens_; }
  bool ready() const;
  QCoro::Task<void> pickOpening();
  QCoro::Task<void> save();

protected:
  void showEvent(QShowEvent *e) override;

private:
  QCoro::Task<void> loadSections();
  void refresh();
  std::optional<Json> paper_;
  std::vector<Json> sections_;
  std::optional<QString> sectionId_;
  QString examType_;
  QDateTime opens_;
  bool saving_ = false, started_ = false;
  QLineEdit *title_, *duration_, *pass_;
  QComboBox *section_, *type_;
  QWidget *sectionField_;
  QPushButton *opensButton_, *save_;
};

} // namespace kavrel::online_exams
