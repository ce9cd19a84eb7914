#pragma once
// The teacher's written assignments: an AI draft (title, what the class reads, a marking guide
// and the marks it is out of), edited and sent to the class as homework, or kept as a draft.
#include "core/net/generation.h"
#include "features/ai_studio/studio_kit.h"

#include <QDate>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QProgressBar;
class QVBoxLayout;

namespace kavrel::ai_studio {

class AiAssignmentsScreen : public QWidget {
  Q_OBJECT
public:
  explicit AiAssignmentsScreen(QWidget *parent = nullptr);
  bool draftOpen() const { return draftOpen_; }

private:
  QWidget *draftCard();
  void redrawLower();
  void syncButtons();
  QCoro::Task<void> loadScope();
  QCoro::Task<void> generate();
  void cancelGenerate();
  QCoro::Task<void> send(bool publish);
  QCoro::Task<void> pickDue();
  void say(const QString &text);

  ScopePtr scope_;
  StudioPick pick_;
  QStringList noteIds_;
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

  QVBoxLayout *scopeBox_;
  ClassSubjectPicker *picker_;
  NotesPicker *notes_;
  QLineEdit *topic_;
  QLineEdit *totalMarks_;
  QPlainTextEdit *extra_;
  QPushButton *generate_;
  QPushButton *cancel_;
  QProgressBar *writing_;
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
