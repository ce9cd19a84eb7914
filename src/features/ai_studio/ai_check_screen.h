#pragma once
// Marking hand-ins with the AI: the teacher's published tasks, each opening into its hand-ins;
// the AI marks on the server, and the open task re-reads its hand-ins while any is being read.
#include "features/ai_studio/studio_kit.h"
#include "features/common/loading_screen.h"

#include <QHash>
#include <QPointer>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace kavrel {
class ErpApi;
}

namespace kavrel::ai_studio {

class AiCheckScreen;

// One hand-in: the work, the AI's suggestion and the teacher's own mark and feedback.
class SubmissionCard : public QWidget {
  Q_OBJECT
public:
  SubmissionCard(Json sub, std::function<QCoro::Task<void>()> onChanged, QWidget *parent = nullptr);
  void setSub(Json sub);

private:
  void redraw();
  QCoro::Task<void> save(QString grade, QString feedback);
  QCoro::Task<void> recheck();
  QCoro::Task<void> act(std::function<QCoro::Task<Json>(ErpApi &)> request, QString done);

  Json sub_;
  std::function<QCoro::Task<void>()> onChanged_;
  QLineEdit *grade_;
  QLineEdit *feedback_;
  bool showWork_ = false;
  bool busy_ = false;
  QVBoxLayout *top_;
  QPushButton *acceptAi_;
  QPushButton *saveButton_;
  QToolButton *again_;
};

class TaskCard : public QWidget {
  Q_OBJECT
public:
  TaskCard(Json task, AiCheckScreen *screen, QWidget *parent = nullptr);
  void update(Json task, const QString &scopeText, bool open);
  QString id() const;
  QTimer *poll() const { return poll_; }
  QCoro::Task<void> loadSubs();

private:
  void redraw();
  QCoro::Task<void> refresh();
  QCoro::Task<void> checkAll();
  QCoro::Task<void> acceptAll(std::vector<Json> subs);

  Json task_;
  QPointer<AiCheckScreen> screen_;
  QString scopeText_;
  bool open_ = false;
  std::optional<std::vector<Json>> subs_;
  bool checking_ = false;
  bool accepting_ = false;
  QTimer *poll_;
  QHash<QString, SubmissionCard *> cards_;
  QVBoxLayout *head_;
  QVBoxLayout *body_;
};

class AiCheckScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit AiCheckScreen(QWidget *parent = nullptr);
  void toggle(const QString &taskId);
  QCoro::Task<void> loadTasks() { return reload(); }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  void showEvent(QShowEvent *e) override;

private:
  QCoro::Task<void> loadScope();
  void redraw();

  ScopePtr scope_;
  bool scopeAsked_ = false;
  std::optional<std::vector<Json>> tasks_;
  std::optional<QString> error_;
  bool toMarkOnly_ = true;
  std::optional<QString> openId_;
  QHash<QString, TaskCard *> cards_;
  QVBoxLayout *column_;
  QWidget *segmentsHost_;
  QVBoxLayout *list_;
};

// The chips of the checking screen: green, amber and red.
enum class CheckTone { good, middling, poor };
KvChip *checkChip(const QString &label, CheckTone tone, QWidget *parent);
QProgressBar *checkSpinner(QWidget *parent);

// "05 Mar" of an ISO date or date-time, as written (no change of zone); empty when unreadable.
QString checkDate(const Json &value);

} // namespace kavrel::ai_studio
