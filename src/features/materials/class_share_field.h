#pragma once
// The drop-down of who sees a material, with the line under it that says what the choice means.
#include "features/attendance/teacher_sections.h"

#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;

namespace kavrel::materials {

using attendance::TeacherSections;

// The drop-down of who sees a material: "only me" first, then the taught sections by label.
class ClassShareField : public QWidget {
  Q_OBJECT
public:
  ClassShareField(const std::optional<TeacherSections> &sections, QString selected,
                  std::function<void(QString)> onChange, QWidget *parent = nullptr);
  QComboBox *box() const { return box_; }
  QString hint() const;

private:
  void refreshHint();
  std::optional<TeacherSections> sections_;
  QString selected_;
  std::function<void(QString)> onChange_;
  QComboBox *box_;
  QLabel *hint_;
};

} // namespace kavrel::materials
