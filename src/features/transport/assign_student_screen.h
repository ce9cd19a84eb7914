#pragma once
// The office page that puts a student on a route with a pickup and a drop stop, shows the
// route's seats, and lists (and removes) the students already on routes.
#include "core/values/models.h"
#include "features/transport/transport_office.h"
#include "features/transport/transport_rules.h"

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class PlatformTapField;
}

namespace kavrel::transport {

// The assignment body: the drop stop only when it differs from the pickup; no stop when none.
Json assignmentBody(const QString &studentId, const QString &routeId, const QString &pickup, const QString &drop);

class AssignStudentScreen : public TransportOfficeScreen {
  Q_OBJECT
public:
  explicit AssignStudentScreen(QWidget *parent = nullptr);

  void chooseRoute(const QString &routeId);
  void chooseStudent(const StudentRecord &student);
  void choosePickup(const QString &stop);
  void chooseDrop(const QString &stop);
  QString pickup() const { return stops_.pickup; }
  QString drop() const { return stops_.drop; }
  const std::optional<QString> &problem() const { return problem_; }
  QCoro::Task<void> assign();
  QCoro::Task<void> unassign(Json row);

protected:
  void draw() override;

private:
  const Json *route() const;
  QCoro::Task<void> pickStudent();

  QString routeId_;
  StopPair stops_;
  bool assigning_ = false;
  std::optional<StudentRecord> student_;
  std::optional<QString> problem_;
  QVBoxLayout *form_ = nullptr;
  QVBoxLayout *list_ = nullptr;
};

} // namespace kavrel::transport
