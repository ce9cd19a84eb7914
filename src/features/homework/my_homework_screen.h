#pragma once
// The student's homework: counts by state that filter the list, a pill with the state or the
// mark on each line, one homework's card with the student's own hand-in, and the hand-in sheet
// (a typed answer and files, sent as one request).
#include "features/common/bottom_sheet.h"
#include "features/common/loading_screen.h"
#include "features/homework/homework_logic.h"

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::homework {

class HandInSheet : public BottomSheet {
  Q_OBJECT
public:
  HandInSheet(Json homework, QWidget *parent);
  QPlainTextEdit *answer() const { return answer_; }
  QPushButton *sendButton() const { return send_; }
  const std::vector<Json> &files() const { return files_; }
  void addFile(const Json &attachment);
  void removeFile(int index);
  bool ready() const;
  QCoro::Task<void> addFiles();
  QCoro::Task<void> send();

private:
  void refresh();
  Json homework_;
  std::vector<Json> files_;
  bool sending_ = false;
  QPlainTextEdit *answer_;
  QVBoxLayout *lines_;
  QPushButton *attach_, *send_;
  QLabel *problem_;
};

// One homework as the student sees it, in its own sheet.
class TaskCard : public QWidget {
  Q_OBJECT
public:
  TaskCard(Json homework, std::function<void()> onHandedIn, QWidget *parent = nullptr);
  QCoro::Task<void> handIn();

private:
  Json homework_;
  std::function<void()> onHandedIn_;
};

class MyHomeworkScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit MyHomeworkScreen(QWidget *parent = nullptr);
  const std::vector<Json> &homework() const { return rows_; }
  HomeworkFilter filter() const { return filter_; }
  void selectFilter(HomeworkFilter f);
  QCoro::Task<void> openTask(const Json &homework);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &) const override { return u"Could not load your homework."_s; }

private:
  void redraw();
  std::vector<Json> rows_;
  bool loaded_ = false;
  HomeworkFilter filter_ = HomeworkFilter::all;
  QVBoxLayout *column_ = nullptr;
};

} // namespace kavrel::homework
