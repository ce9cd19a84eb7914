#pragma once
// The teacher's own leave: the casual and sick days left of the year's allowance, pending
// requests and days taken, the requests with their status, and the sheet to apply.
#include "features/common/bottom_sheet.h"
#include "features/common/loading_screen.h"
#include "features/teacher/leave_rules.h"

#include <QFuture>
#include <memory>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class PlatformTapField;
}

namespace kavrel::teacher {

class LeaveApplySheet : public BottomSheet {
  Q_OBJECT
public:
  LeaveApplySheet(std::vector<LeaveType> enabled, std::vector<LeaveRequest> requests, QWidget *parent);

  QString type() const { return type_; }
  void setType(const QString &code);
  void setFrom(const QDate &d);
  void setTo(const QDate &d);
  QString from() const { return from_; }
  QString to() const { return to_; }
  // The sentence under the form (the problem, or why nothing can be filed); empty when none.
  QString problemText() const;
  bool canSubmit() const;
  QDate earliestFor(bool to) const;
  QCoro::Task<void> submit();

private:
  QCoro::Task<void> readHours();
  QCoro::Task<SchoolHours> hours();
  void refresh();

  std::vector<LeaveType> enabled_;
  std::vector<LeaveRequest> requests_;
  QString type_;
  QString from_, to_;
  SchoolHours hours_;
  std::optional<QFuture<SchoolHours>> pendingHours_;
  bool busy_ = false;

  QComboBox *typeBox_;
  PlatformTapField *fromField_, *toField_;
  QPlainTextEdit *reason_;
  QLabel *note_, *problem_;
  QPushButton *submit_;
};

class TeacherLeaveScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit TeacherLeaveScreen(QWidget *parent = nullptr);

  bool linked() const { return linked_; }
  const std::vector<LeaveType> &types() const { return types_; }
  const std::vector<LeaveRequest> &requests() const { return requests_; }
  void selectTile(LeaveTile tile);
  QCoro::Task<void> apply();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &) const override { return u"Could not load your leave."_s; }

private:
  void redraw();
  struct Loaded {
    std::vector<LeaveRequest> requests;
    std::optional<Json> setting;
    bool linked = false;
  };
  std::shared_ptr<Loaded> fetched_ = std::make_shared<Loaded>();
  std::vector<LeaveRequest> requests_;
  std::vector<LeaveType> types_ = builtInLeaveTypes();
  bool linked_ = true;
  bool loaded_ = false;
  bool readOnce_ = false;
  LeaveTile tile_ = LeaveTile::all;
  QWidget *add_ = nullptr;
  QVBoxLayout *column_ = nullptr;
};

} // namespace kavrel::teacher
