#pragma once
// A student sits one online paper: one question at a time against the attempt's deadline,
// every choice saved (one save at a time, the newest last), and a hand-in that keeps its
// answers and its key when it fails, so trying again never hands the paper in twice.
#include "core/values/json.h"
#include "features/common/loading_screen.h"
#include "features/online_exams/answer_saver.h"

#include <QDateTime>
#include <chrono>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace kavrel {
class KavrelApi;
}

namespace kavrel::online_exams {

struct SitPaperArgs {
  QString examId;
  QString title;
  std::optional<qint64> durationMins;
  std::optional<QDateTime> scheduledAt;
  std::optional<double> passMarks;
};

class SitPaperScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit SitPaperScreen(SitPaperArgs args, QWidget *parent = nullptr);

  // Opening the paper: its questions and the attempt, until both have come or one has failed.
  bool loading() const { return state() == State::loading; }
  bool submitting() const { return submitting_; }
  const std::vector<Json> &questions() const { return questions_; }
  const Answers &answers() const { return answers_; }
  const QString &attemptId() const { return attemptId_; }
  const std::optional<QDateTime> &deadline() const { return deadline_; }
  int index() const { return index_; }
  AnswerSaver *saver() const { return saver_; }
  QPushButton *mainButton() const { return main_; }
  QPushButton *previousButton() const { return previous_; }
  // The countdown as shown, empty without a deadline.
  QString countdownText() const;
  // The service's time now, as read with the attempt and carried on by the steady clock.
  QDateTime paperNow() const;

  // Chooses option `place` of the current question and saves every answer.
  void choose(int place);
  void goNext();
  void goPrevious();
  // The confirmation, then the hand-in; `ask` false skips the question (a retry).
  QCoro::Task<void> submit(bool ask = true);

Q_SIGNALS:
  // Handed in and the score seen: the list reads its papers again.
  void handedIn();

protected:
  void showEvent(QShowEvent *e) override;
  // The paper and the attempt; opened once, never read again (no refresh, no retry).
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void autosave();
  void redraw();
  void tick();
  void showSaveState();
  QCoro::Task<void> showScore(Json reply);

  SitPaperArgs args_;
  std::vector<Json> questions_;
  QString attemptId_;
  Answers answers_;
  bool opened_ = false;
  bool submitting_ = false;
  bool booted_ = false;
  int index_ = 0;
  std::optional<QDateTime> deadline_;
  QString handInKey_;
  AnswerSaver *saver_;
  QTimer *ticker_;
  QWidget *page_;
  QVBoxLayout *column_ = nullptr;
  QLabel *position_ = nullptr;
  QWidget *chipBox_ = nullptr;
  QString chipText_;
  QProgressBar *progress_ = nullptr;
  QVBoxLayout *questionBox_ = nullptr;
  QPushButton *previous_ = nullptr;
  QPushButton *main_ = nullptr;
  QLabel *answered_ = nullptr;
  QWidget *unsaved_ = nullptr;
  QTimer *resave_ = nullptr;
  QDateTime clockAnchor_;
  std::chrono::milliseconds steadyAnchor_{0};
};

} // namespace kavrel::online_exams
