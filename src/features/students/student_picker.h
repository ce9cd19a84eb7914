#pragma once
// The student chooser of the guardian and meeting sheets: a search field over the first eight
// matching students, the chosen one with a filled check.
#include "core/values/models.h"
#include "features/common/bottom_sheet.h"

#include <QWidget>
#include <optional>

class QLineEdit;
class QListWidget;
class QVBoxLayout;

namespace kavrel::students {

class StudentPicker : public QWidget {
  Q_OBJECT
public:
  // `toggles`: tapping the chosen student again clears the choice.
  StudentPicker(std::vector<StudentRecord> students, const QString &label, const QString &hint, bool toggles,
                QWidget *parent = nullptr);
  const std::optional<QString> &picked() const { return picked_; }
  void pick(const QString &studentId);

Q_SIGNALS:
  void changed();

private:
  void show();
  std::vector<StudentRecord> students_;
  bool toggles_;
  std::optional<QString> picked_;
  QLineEdit *search_;
  QListWidget *list_;
};


// The scrolling column of a sheet, with its title and a close button that closes it with false.
QVBoxLayout *sheetColumn(BottomSheet *sheet, const QString &title);

} // namespace kavrel::students
