#pragma once
// The teacher's own notes for each class and subject: what the AI can read of them, sharing
// with the class, sending to the AI again, download, delete and upload. While the AI is still
// reading a listed note the list is read again every 4 seconds.
#include "features/ai_studio/studio_kit.h"
#include "features/common/loading_screen.h"

#include <QSet>

class QLineEdit;
class QPushButton;
class QTimer;

namespace kavrel::ai_studio {

class MyNotesScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit MyNotesScreen(QWidget *parent = nullptr);
  QTimer *poll() const { return poll_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  void showEvent(QShowEvent *e) override;

private:
  QCoro::Task<void> loadScope();
  QCoro::Task<void> loadPolicy();
  void redraw();
  QWidget *noteCard(const Json &note, QWidget *host);
  QCoro::Task<void> run(QString id, std::function<QCoro::Task<Json>(AiStudioApi &)> request, QString done);
  QCoro::Task<void> download(Json note);
  QCoro::Task<void> remove(Json note);
  QCoro::Task<void> upload();

  ScopePtr scope_;
  bool scopeAsked_ = false;
  std::optional<std::vector<Json>> notes_;
  std::optional<QString> error_;
  StudioPick filter_;
  QString query_;
  bool aiAllowed_ = true;
  QSet<QString> busyIds_;
  QTimer *poll_;
  ClassSubjectPicker *picker_;
  QLineEdit *search_;
  QPushButton *upload_;
  QVBoxLayout *counts_;
  QVBoxLayout *list_;
};

// "1 KB", "2.5 MB"; empty for no size.
QString noteSize(const Json &bytes);
// "05 Mar 2026" of an ISO date or date-time, as written; empty when unreadable.
QString noteDate(const Json &value);

} // namespace kavrel::ai_studio
