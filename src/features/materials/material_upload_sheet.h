#pragma once
// The sheet behind "Add": a title, one file within the sharing rules and the class that sees it.
#include "features/attendance/teacher_sections.h"
#include "features/common/bottom_sheet.h"

#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QLineEdit;
class QPushButton;

namespace kavrel::materials {

using attendance::TeacherSections;

class MaterialUploadSheet : public BottomSheet {
  Q_OBJECT
public:
  MaterialUploadSheet(QString category, std::optional<TeacherSections> sections, QWidget *parent);
  QLineEdit *titleField() const { return title_; }
  QPushButton *uploadButton() const { return upload_; }
  QPushButton *fileButton() const { return file_; }
  bool canUpload() const;
  // A file as the picker gave it: refused with the sentence, or picked.
  // `size` is the file's own size where the picker left a file past the limit unread.
  void offer(const QString &name, const QByteArray &bytes, std::optional<qint64> size = std::nullopt);
  QCoro::Task<void> pick();
  QCoro::Task<void> upload();

private:
  void refresh();
  QString category_;
  QString noun_;
  QLineEdit *title_;
  QPushButton *file_;
  QPushButton *upload_;
  struct Picked {
    QByteArray bytes;
    QString name;
  };
  std::optional<Picked> picked_;
  QString section_;
  bool uploading_ = false;
};

} // namespace kavrel::materials
