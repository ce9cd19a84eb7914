#pragma once
// The teacher's multiple-choice quizzes: an AI draft from a topic and the teacher's notes, edited
// question by question and saved as an online exam of the type "quiz"; below, the teacher's
// quizzes with publishing, results and deletion.
#include "core/content/ai_studio.h"
#include "core/net/generation.h"
#include "features/ai_studio/studio_kit.h"
#include "features/common/loading_screen.h"

#include <QDateTime>
#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QProgressBar;

namespace kavrel {
class ErpApi;
}

namespace kavrel::ai_studio {

class DraftForm;

class AiQuizBuilderScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit AiQuizBuilderScreen(QWidget *parent = nullptr);

  const std::vector<std::shared_ptr<QuizQ>> &questions() const { return questions_; }
  int minutes() const { return minutes_; }
  QString title() const { return title_; }
  const std::optional<std::vector<Json>> &quizzes() const { return quizzes_; }
  bool scopeLoaded() const { return bool(scope_); }
  // what the buttons and the picker do
  void setPick(const StudioPick &pick);
  QCoro::Task<void> generate();
  QCoro::Task<void> save(bool publish);
  void setOpensAt(std::optional<QDateTime> at) { opensAt_ = std::move(at); }

protected:
  // The teacher's quizzes; a failed read is shown in place of the list only.
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  void showEvent(QShowEvent *e) override;

private:
  QWidget *draftCard();
  void redrawEditor();
  QWidget *questionCard(int index);
  void redrawList();
  void syncButtons();

  QCoro::Task<void> loadScope();
  void cancelGenerate();
  QCoro::Task<std::optional<QDateTime>> pickWhen(std::optional<QDateTime> initial);
  QCoro::Task<void> publish(Json quiz);
  QCoro::Task<void> remove(Json quiz);
  QCoro::Task<void> listWrite(std::function<QCoro::Task<Json>(ErpApi &)> request, QString done);
  void results(const Json &quiz);

  ScopePtr scope_;
  bool scopeAsked_ = false;
  qint64 count_ = 10;
  QString difficulty_ = u"mixed"_s;
  bool generating_ = false;
  Generation drafts_;

  QString title_;
  QString instructions_;
  int minutes_ = 20;
  QString minutesText_ = u"20"_s;
  std::optional<QDateTime> opensAt_;
  std::vector<std::shared_ptr<QuizQ>> questions_;
  QStringList sources_;
  bool saving_ = false;

  std::optional<std::vector<Json>> quizzes_;
  bool listFailed_ = false;
  bool busy_ = false;

  DraftForm *form_ = nullptr;
  QVBoxLayout *editor_;
  QVBoxLayout *list_;
};

// The minutes field's text as the quiz keeps it: a whole number from 1 to 600.
int quizMinutesOf(const QString &text);

} // namespace kavrel::ai_studio
