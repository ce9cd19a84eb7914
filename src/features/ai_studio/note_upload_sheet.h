#pragma once
// Uploading one note for a class and a subject the teacher teaches.
#include "features/ai_studio/studio_kit.h"
#include "features/common/bottom_sheet.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kavrel::ai_studio {

class NoteUploadSheet : public BottomSheet {
  Q_OBJECT
public:
  NoteUploadSheet(ScopePtr scope, StudioPick initial, QWidget *parent);
  // A file as if picked: refused with the reason, or taken (and the title filled when blank).
  void offer(const QString &name, const QByteArray &bytes, qint64 size);

private:
  QCoro::Task<void> pick();
  QCoro::Task<void> submit();
  void sync();

  StudioPick pick_;
  struct Picked {
    QByteArray bytes;
    QString name;
    qint64 size = 0;
  };
  std::optional<Picked> picked_;
  bool uploading_ = false;
  ClassSubjectPicker *picker_;
  QLineEdit *title_;
  QPlainTextEdit *description_;
  QPushButton *file_;
  QCheckBox *shared_;
  QPushButton *upload_;
};

} // namespace kavrel::ai_studio
