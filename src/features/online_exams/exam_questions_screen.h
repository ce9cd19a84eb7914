#pragma once
// One online paper's questions: add (two to four options, one marked right) and remove them,
// and open the paper to its class with its question count and total marks.
#include "core/values/json.h"
#include "features/common/bottom_sheet.h"
#include "features/common/loading_screen.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::online_exams {

// The whole number in a question's `marks`, 1 when it holds none.
qint64 questionMarks(const Json &question);
qint64 totalMarks(const std::vector<Json> &questions);
// The question body: text, the filled options in field order, the marked one's place among
// them, the marks (1 when the field holds no whole number) and the position.
Json questionBody(const QString &text, const QStringList &fields, int marked, const QString &marks, qint64 position);

class QuestionSheet : public BottomSheet {
  Q_OBJECT
public:
  QuestionSheet(QString paperId, qint64 position, QWidget *parent);
  QPlainTextEdit *questionField() const { return question_; }
  QLineEdit *optionField(int i) const { return options_[i]; }
  QLineEdit *marksField() const { return marks_; }
  QPushButton *addButton() const { return add_; }
  void mark(int row);
  int marked() const { return marked_; }
  bool ready() const;
  QCoro::Task<void> save();

private:
  void refresh();
  QStringList fields() const;
  QString paperId_;
  qint64 position_;
  int marked_ = 0;
  bool saving_ = false;
  QPlainTextEdit *question_;
  QLineEdit *options_[4];
  QPushButton *circles_[4];
  QLineEdit *marks_;
  QPushButton *add_;
};

class ExamQuestionsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit ExamQuestionsScreen(Json paper, QWidget *parent = nullptr);
  const std::vector<Json> &questions() const { return questions_; }
  QPushButton *publishButton() const { return publish_; }
  QCoro::Task<void> add();
  QCoro::Task<void> remove(const Json &question);
  QCoro::Task<void> publish();

Q_SIGNALS:
  // The paper is open to its class.
  void opened();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &) const override { return u"Could not load the questions."_s; }

private:
  QWidget *card(int number, const Json &q, QWidget *host);
  Json paper_;
  std::vector<Json> questions_;
  QVBoxLayout *column_ = nullptr;
  QPushButton *publish_ = nullptr;
  bool publishing_ = false;
};

} // namespace kavrel::online_exams
