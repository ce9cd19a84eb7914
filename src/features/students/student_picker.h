#pragma once
// The student chooser of the guardian and meeting sheets: a search field over the first eight
// matching students, the chosen one with a filled check. The students it is given are the first
// page of the roll; with a finder, what is typed is looked up on the whole roll as well.
#include "core/net/api_client.h"
#include "core/values/models.h"
#include "features/common/bottom_sheet.h"

#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QListWidget;
class QTimer;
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
  // Looks a typed text up on the whole roll (a pause after the last key).
  using Finder = std::function<QCoro::Task<std::vector<StudentRecord>>(QString)>;
  void setFinder(Finder finder) { finder_ = std::move(finder); }
  // The students the list shows now.
  std::vector<StudentRecord> shown() const;
  // Runs the look-up of the typed text at once (what the pause would start).
  QCoro::Task<void> find();

Q_SIGNALS:
  void changed();

private:
  void show();
  std::vector<StudentRecord> students_;
  bool toggles_;
  Finder finder_;
  // the roll's answer for `foundFor_`, shown while that text is typed
  QString foundFor_;
  std::vector<StudentRecord> found_;
  QTimer *pause_ = nullptr;
  std::optional<QString> picked_;
  QLineEdit *search_;
  QListWidget *list_;
};


// Looks a typed name, admission number or card up on the school's whole roll.
StudentPicker::Finder rollFinder(ApiClient &client);

// The scrolling column of a sheet, with its title and a close button that closes it with false.
QVBoxLayout *sheetColumn(BottomSheet *sheet, const QString &title);

} // namespace kavrel::students
