#pragma once
// The "Draft with AI" card of the quiz builder and the assignment writer: the class and subject,
// the topic, the notes to draft from, the tool's own choices, "Anything else?" and the generate
// button, which reads differently while the AI writes and can then be given up.
#include "features/ai_studio/studio_kit.h"

#include <QWidget>

class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace kavrel {
class KvChoice;
class KvPicker;
} // namespace kavrel

namespace kavrel::ai_studio {

struct DraftFormArgs {
  QString name;        // the object names' stem: "quiz" gives "quizTopic", "quizExtra"
  QString topicHint;
  QString extraHint;
  QString generateName;
  QString writingText; // the button's text while the AI writes
};

class DraftForm : public QWidget {
  Q_OBJECT
public:
  explicit DraftForm(DraftFormArgs args, QWidget *parent = nullptr);

  // The tool's own choices go here, between the notes and "Anything else?".
  QVBoxLayout *middle() const { return middle_; }
  void setScope(ScopePtr scope);
  void scopeFailed();
  const StudioPick &pick() const { return pick_; }
  // A new pick empties the chosen notes.
  void setPick(const StudioPick &pick);
  const QStringList &noteIds() const { return noteIds_; }
  QString topic() const;
  QString extra() const;
  // The idle text follows the screen ("Generate quiz", "Write a new draft").
  void setGenerating(bool on, const QString &idleText);

  std::function<void(StudioPick)> onPick;
  std::function<void()> onGenerate;
  std::function<void()> onCancel;

private:
  DraftFormArgs args_;
  StudioPick pick_;
  QStringList noteIds_;
  QVBoxLayout *scopeBox_;
  ClassSubjectPicker *picker_;
  QLineEdit *topic_;
  NotesPicker *notes_;
  QVBoxLayout *middle_;
  QPlainTextEdit *extra_;
  QProgressBar *writing_;
  QPushButton *generate_;
  QPushButton *cancel_;
};

// Two fields side by side, one above the other on a narrow window, so no caption is cut.
class PairRow : public QWidget {
  Q_OBJECT
public:
  PairRow(QWidget *first, QWidget *second, QWidget *parent = nullptr);

protected:
  void resizeEvent(QResizeEvent *e) override;
};

// The draft's "Questions" choice, from `options`, and its "Difficulty" picker, where no pick
// reads as "mixed"; each hands the pick to `onChanged`.
KvChoice *questionCountChoice(qint64 count, const QStringList &options, std::function<void(qint64)> onChanged,
                              QWidget *parent);
KvPicker *difficultyPicker(const QString &level, std::function<void(QString)> onChanged, QWidget *parent);

// A page's scrolling column, as wide as a readable text, with its margins.
QWidget *studioColumn(QVBoxLayout *&column, int bottom = 24);

} // namespace kavrel::ai_studio
