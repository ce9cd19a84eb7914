#pragma once
// A parent reports a child's absence ahead: the child, the days, a type and a reason, warned of
// days the school is closed anyway and of exam papers inside them; the past requests below.
#include "core/academic/school_hours.h"
#include "features/common/loading_screen.h"

#include <QDate>
#include <QFuture>
#include <optional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class DateControl;
}

namespace kavrel::hr {

// The type's label ("Sick leave"), the code through title case when unlisted, "Leave" for none.
QString studentLeaveTypeLabel(const QString &code);
// "5 Jan", "5–7 Jan", "30 Jan – 2 Feb" and the days counted, first and last included; no text
// and 0 days when the first day does not read.
struct LeaveSpan {
  QString text;
  qint64 days = 0;
};
LeaveSpan studentLeaveSpan(const Json &row);

class StudentLeaveScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit StudentLeaveScreen(QWidget *parent = nullptr);

  void chooseChild(const QString &id);
  void chooseType(const QString &code);
  // A date picked for the first (or the last) day, as the picker would give it.
  void takeDate(bool last, const QDate &day);
  QCoro::Task<void> submit();
  void setShowAll(bool on);

  const std::optional<QDate> &firstDay() const { return first_; }
  const std::optional<QDate> &lastDay() const { return last_; }
  const std::optional<QString> &childId() const { return childId_; }
  QPlainTextEdit *reasonField() const { return reason_; }
  QString formError() const;
  QString warningText() const;

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QCoro::Task<SchoolHours> hours();
  QCoro::Task<void> readHours();
  QCoro::Task<void> loadExams();
  QCoro::Task<void> loadRequests();
  void draw();
  void drawWarning();
  void drawRequests();

  struct Child {
    QString id;
    QString label;
  };
  std::vector<Child> children_;
  std::optional<QString> childId_;
  QString type_ = QStringLiteral("sick");
  std::optional<QDate> first_, last_;
  std::vector<Json> requests_;
  std::vector<Json> calendar_;
  std::vector<Json> exams_;
  std::optional<QString> error_;
  SchoolHours hours_;
  std::optional<QFuture<SchoolHours>> pendingHours_;
  bool showAll_ = false;
  bool sending_ = false;

  QVBoxLayout *childSlot_ = nullptr;
  DateControl *fromField_ = nullptr;
  DateControl *toField_ = nullptr;
  QLabel *hint_ = nullptr;
  QVBoxLayout *typeSlot_ = nullptr;
  QPlainTextEdit *reason_ = nullptr;
  QLabel *warning_ = nullptr;
  QLabel *error_label_ = nullptr;
  QPushButton *send_ = nullptr;
  QVBoxLayout *pastHead_ = nullptr;
  QVBoxLayout *past_ = nullptr;
};

} // namespace kavrel::hr
