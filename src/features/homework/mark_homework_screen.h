#pragma once
// The teacher's homework desk: the homework the teacher set or looks after, with count tiles,
// search, class choice and segments; each line opens the hand-ins, the class report, the form
// and delete; "+" sets new homework; one action checks every hand-in with AI. Also the edit
// dialog and the row actions the "Manage Homework" list uses.
#include "features/common/loading_screen.h"
#include "features/homework/homework_logic.h"

#include <QDialog>
#include <QHash>
#include <memory>

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace kavrel {
class KavrelApi;
}

namespace kavrel::homework {

class AiWait;

// "Edit Homework": title and submission date; closes with the edit body, or nothing.
class EditHomeworkDialog : public QDialog {
  Q_OBJECT
public:
  explicit EditHomeworkDialog(const Json &homework, QWidget *parent = nullptr);
  QLineEdit *titleField() const { return title_; }
  QString date() const { return date_; }
  void setDate(const QString &date);
  QString errorText() const;
  std::optional<Json> body() const { return body_; }
  void submit();
  QCoro::Task<void> pickDay();

private:
  void redraw();
  QString date_;
  std::optional<Json> body_;
  QLineEdit *title_;
  QLabel *error_;
  class QPushButton *dateButton_, *clear_;
};

// The dataset's row actions done by screens.
QCoro::Task<void> editHomework(QWidget *context, KavrelApi &api, Json row);
void openSubmissions(QWidget *context, const Json &row);

class MarkHomeworkScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit MarkHomeworkScreen(QWidget *parent = nullptr);
  const std::vector<Json> &rows() const { return rows_; }
  std::vector<Json> shownRows() const;
  QStringList classChoices() const;
  void selectTile(HomeworkTile tile);
  void setSegment(int segment);
  void setSearch(const QString &text);
  void setClassFilter(const QString &classId);
  bool mayEdit(const Json &row) const;
  QCoro::Task<void> checkEverything();
  void cancelCheck();
  QCoro::Task<void> deleteRow(Json row);
  void openForm(std::optional<Json> row);
  void openHandIns(const Json &row);
  void openReport(const Json &row);
  QCoro::Task<void> actions(Json row);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &) const override { return u"Could not load your assignments."_s; }

private:
  void redraw();
  void redrawList();
  struct Loaded {
    std::vector<Json> rows;
    std::optional<QString> staffId;
    QString userId;
    QHash<QString, QString> sectionLabels, sectionClasses, classNames;
    QStringList classOrder;
  };
  std::shared_ptr<Loaded> fetched_ = std::make_shared<Loaded>();
  std::vector<Json> rows_;
  std::optional<QString> staffId_;
  QString userId_;
  QHash<QString, QString> sectionLabels_, sectionClasses_, classNames_;
  QStringList classOrder_;
  bool loaded_ = false;
  int segment_ = 0;
  HomeworkTile tile_ = HomeworkTile::all;
  QString search_;
  std::optional<QString> classFilter_;
  int checkDone_ = 0, checkTotal_ = 0;
  bool checking_ = false;
  quint64 checkTicket_ = 0;
  QVBoxLayout *column_ = nullptr, *list_ = nullptr;
  QToolButton *check_ = nullptr;
  AiWait *wait_ = nullptr;
};

} // namespace kavrel::homework
