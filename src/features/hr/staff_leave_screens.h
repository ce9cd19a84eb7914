#pragma once
// The signed-in employee's own leave: the application form, the balance per type and the
// history of requests with their decisions.
#include "core/academic/school_hours.h"
#include "features/common/loading_screen.h"
#include "features/hr/leave_rules.h"

#include <QFuture>
#include <optional>

class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class KvPicker;
class PlatformTapField;
} // namespace kavrel

namespace kavrel::hr {

class ApplyLeaveScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit ApplyLeaveScreen(QWidget *parent = nullptr);

  void chooseType(const QString &code);
  QCoro::Task<void> pick(bool last);
  QCoro::Task<void> submit();
  const std::vector<Json> &requests() const { return requests_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QCoro::Task<SchoolHours> schoolHours();
  void drawForm();
  void drawBalance();
  void drawHistory();

  std::optional<QString> staffId_;
  std::vector<LeaveTypeDef> types_;
  Json allotment_ = Json::object();
  std::vector<Json> requests_;
  QString search_;
  QString type_;
  std::optional<QDate> from_;
  std::optional<QDate> to_;
  bool submitting_ = false;
  std::optional<QFuture<SchoolHours>> hours_;
  QVBoxLayout *formBox_ = nullptr;
  QVBoxLayout *balanceBox_ = nullptr;
  QVBoxLayout *historyBox_ = nullptr;
  QWidget *historyCard_ = nullptr;
  KvPicker *typePick_ = nullptr;
  PlatformTapField *fromField_ = nullptr;
  PlatformTapField *toField_ = nullptr;
  QPlainTextEdit *reason_ = nullptr;
  QPushButton *apply_ = nullptr;
};

// Staff id -> "First Last".
Json staffNames(const std::vector<StaffRecord> &staff);
// The requests the office's list shows: the status filter ("all" or exact), then the search in
// the shown name or the type code.
std::vector<LeaveRequest> filterLeave(const std::vector<LeaveRequest> &requests, const Json &names,
                                      const QString &search, const QString &status);

// The office's list of every staff leave request, with counts, search and a status filter.
class LeaveManagementScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit LeaveManagementScreen(QWidget *parent = nullptr);

  QCoro::Task<void> decide(LeaveRequest request, QString status);
  void setSearch(const QString &text);
  void setStatus(const QString &status);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void draw();

  std::vector<LeaveRequest> requests_;
  Json names_ = Json::object();
  QString search_;
  QString status_ = u"all"_s;
  QString saving_;
  QVBoxLayout *figures_ = nullptr;
  QVBoxLayout *list_ = nullptr;
};

} // namespace kavrel::hr
