#pragma once
// The teacher's written assignments: an AI draft (title, what the class reads, a marking guide
// and the marks it is out of), edited and sent to the class as homework, or kept as a draft.
#include "core/net/generation.h"
#include "features/ai_studio/studio_kit.h"
#include "features/common/loading_screen.h"

#include <QDate>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QProgressBar;
class QVBoxLayout;

namespace kavrel::ai_studio {

class DraftForm;

class AiAssignmentsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit AiAssignmentsScreen(QWidget *parent = nullptr);
  bool draftOpen() const { return draftOpen_; }
  bool scopeLoaded() const { return bool(scope_); }
  const std::optional<QString> &outcome() const { return outcome_; }
  // what the buttons and the picker do
  void setPick(const StudioPick &pick);
  QCoro::Task<void> generate();
  QCoro::Task<void> send(bool publish);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QWidget *draftCard();
  void redrawLower();
  void syncButtons();
  void cancelGenerate();
  QCoro::Task<void> pickDue();
  void say(const QString &text);

  ScopePtr scope_;
  bool scopeFailedShown_ = false;
  qint64 count_ = 5;
  QString type_ = u"mixed"_s;
  QString difficulty_ = u"mixed"_s;
  bool generating_ = false;
  Generation drafts_;

  bool draftOpen_ = false;
  std::optional<QDate> due_;
  QStringList sources_;
  bool sending_ = false;
  std::optional<QString> outcome_;

  DraftForm *form_ = nullptr;
  QLineEdit *totalMarks_;
  QVBoxLayout *lower_;
  // the draft's fields live while the screen does: a sent draft's texts stay until the next
  QWidget *editor_;
  QLineEdit *title_;
  QLineEdit *outOf_;
  QPushButton *dueButton_;
  QPlainTextEdit *description_;
  QPlainTextEdit *guide_;
  QLabel *sourcesLine_;
  QCheckBox *online_;
  QCheckBox *notify_;
  QPushButton *saveDraft_;
  QPushButton *sendButton_;
};

} // namespace kavrel::ai_studio
