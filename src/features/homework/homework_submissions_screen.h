#pragma once
// The hand-ins of one homework: each student's answer, files, the teacher's note and any
// suggested mark; the mark sheet saves a grade and feedback; a button asks the server to
// suggest marks for every hand-in. Suggestions never become marks by themselves.
#include "features/common/bottom_sheet.h"
#include "features/common/loading_screen.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::homework {

class AiWait;

class MarkSheet : public BottomSheet {
  Q_OBJECT
public:
  MarkSheet(Json submission, Json homework, QWidget *parent);
  QLineEdit *grade() const { return grade_; }
  QPlainTextEdit *feedback() const { return feedback_; }
  QPushButton *suggestionButton() const { return suggest_; }
  QPushButton *saveButton() const { return save_; }
  AiWait *aiWait() const { return wait_; }
  QCoro::Task<void> save();
  QCoro::Task<void> askAi();
  void useSuggestion();
  void cancelAsk();

private:
  void refresh();
  Json submission_, homework_;
  bool asking_ = false, saving_ = false;
  quint64 askTicket_ = 0;
  QLineEdit *grade_;
  QPlainTextEdit *feedback_;
  QPushButton *suggest_, *save_;
  AiWait *wait_;
};

class HomeworkSubmissionsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit HomeworkSubmissionsScreen(Json homework, QWidget *parent = nullptr);
  const std::vector<Json> &handIns() const { return rows_; }
  bool queueing() const { return queueing_; }
  QCoro::Task<void> aiCheckAll();
  void cancelCheck();
  QCoro::Task<void> openMark(const Json &submission);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &) const override { return u"Could not load the hand-ins."_s; }

private:
  void redraw();
  QWidget *card(const Json &submission, QWidget *host);
  Json homework_;
  std::vector<Json> rows_;
  bool loaded_ = false, queueing_ = false;
  quint64 checkTicket_ = 0;
  QVBoxLayout *column_ = nullptr;
  AiWait *wait_ = nullptr;
};

} // namespace kavrel::homework
