/*
 * Declares the screen that marks employees for one day. It keeps the day, the staff records, the
 * chosen employee and the search text as its own state. As a LoadingScreen it overrides fetch(),
 * which yields Json, and present(), which receives it, with a Handoff member typed for the Loaded
 * struct between them.
 */
#pragma once
// The daily register of employees: every active employee on a day with the saved mark
// (present when none), saved for all of them, or for one chosen employee, through the outbox.
#include "features/attendance/register_models.h"
#include "features/attendance/handoff.h"
#include "features/common/loading_screen.h"

#include <QDate>
#include <map>

class QBoxLayout;
class QLabel;
class QListView;
class QPushButton;

namespace kavrel {
class PlatformSearch;
}

namespace kavrel::attendance {

class MessageBlock;

class MarkStaffAttendanceScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit MarkStaffAttendanceScreen(QWidget *parent = nullptr);

  StaffRegisterModel *model() const { return model_; }
  QListView *list() const { return list_; }
  MessageBlock *message() const { return message_; }
  QPushButton *saveButton() const { return save_; }
  QLabel *markedLine() const { return markedLine_; }
  QLabel *countsLabel() const { return counts_; }
  // This reference is into the screen's own vector, so it must not outlive the screen or be kept
  // while the records are replaced; inScope() and visible() return their own vectors.
  const std::vector<StaffRecord> &staff() const { return staff_; }
  int alreadyMarked() const { return alreadyMarked_; }
  QString dateText() const { return ymd(date_); }
  std::vector<StaffRecord> inScope() const;
  std::vector<StaffRecord> visible() const;

  void setDate(const QDate &day);
  void select(const QString &id); // "" clears the choice
  void setSearch(const QString &text);
  void setAll();
  QCoro::Task<void> pickDay();
  QCoro::Task<void> save();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  // The date travels with the staff and the rows, so a read carries the day it belongs to.
  struct Loaded {
    QString date;
    std::vector<StaffRecord> staff;
    std::vector<Json> rows;
  };
  void buildPicker();
  void sync();

  QDate date_;
  std::vector<StaffRecord> staff_;
  std::optional<QString> selected_;
  int alreadyMarked_ = 0;
  QString search_;
  bool saving_ = false;
  bool loaded_ = false;
  Handoff<Loaded> fetched_;

  StaffRegisterModel *model_;
  QPushButton *allPresent_;
  QLabel *dateLabel_;
  QLabel *counts_;
  QLabel *markedLine_;
  QBoxLayout *pickerSlot_;
  // Starts null, unlike the other widget pointers here, which hold no usable value until they are
  // assigned.
  QWidget *picker_ = nullptr;
  PlatformSearch *searchField_;
  QListView *list_;
  MessageBlock *message_;
  QPushButton *save_;
};

} // namespace kavrel::attendance
