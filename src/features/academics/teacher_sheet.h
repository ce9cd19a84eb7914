#pragma once
// The teacher picker of the subjects and teachers page: a searchable list of active teachers,
// optionally a "No teacher" row and a choice of co-teacher or lab teacher.
#include "core/academic/teaching_grid.h"
#include "features/common/bottom_sheet.h"

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kavrel::academics {

struct TeacherPick {
  QString role;
  std::optional<QString> staffId; // none: "No teacher"
};

struct TeacherSheetArgs {
  QString title;
  std::vector<ActiveTeacher> teachers;
  bool allowNone = false;
  std::optional<QString> current;
  bool withRole = false;
};

class TeacherSheet : public BottomSheet {
  Q_OBJECT
public:
  TeacherSheet(TeacherSheetArgs args, QWidget *parent);
  std::optional<TeacherPick> pick() const { return pick_; }
  QListWidget *list() const { return list_; }
  QString emptyText() const;
  void setSearch(const QString &text);
  void setRole(const QString &role);

private:
  void fill();
  void choose(TeacherPick p);

  TeacherSheetArgs args_;
  QString role_ = u"co-teacher"_s;
  QLineEdit *search_;
  QListWidget *list_;
  QLabel *empty_;
  QPushButton *co_ = nullptr;
  QPushButton *lab_ = nullptr;
  std::optional<TeacherPick> pick_;
};

// Opens the sheet and gives the pick, or nothing when dismissed.
QCoro::Task<std::optional<TeacherPick>> pickTeacher(QWidget *context, TeacherSheetArgs args);
// When set, pickTeacher answers with it and shows nothing (tests).
std::function<std::optional<TeacherPick>(const TeacherSheetArgs &)> &teacherPickHookForTest();

} // namespace kavrel::academics
