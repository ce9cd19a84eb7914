#pragma once
// The sheet that changes which class sees a material; it finishes with the chosen section id.
#include "features/attendance/teacher_sections.h"
#include "features/common/bottom_sheet.h"

#include <optional>

namespace kavrel::materials {

using attendance::TeacherSections;
class ClassShareField;

class MaterialClassSheet : public BottomSheet {
  Q_OBJECT
public:
  MaterialClassSheet(const QString &title, QString current, const std::optional<TeacherSections> &sections,
                     QWidget *parent);
  ClassShareField *field() const { return field_; }

private:
  QString value_;
  ClassShareField *field_;
};

} // namespace kavrel::materials
