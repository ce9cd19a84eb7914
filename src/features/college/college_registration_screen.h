#pragma once
// One batch's registrations for one semester: the whole batch registered for its core courses
// at once, then each student's elective chosen group by group.
#include "features/college/college_kit.h"

class QPushButton;

namespace kavrel::college_core {

// The semester's offered courses that are not electives, in reply order.
std::vector<Json> coreCourses(const Json &sheet);
// The distinct groups of the offered electives, in order of first appearance.
QStringList electiveGroups(const Json &sheet);
// A registered course's pill text and tooltip: the attempt after the code beyond the first.
struct RegistrationLook {
  QString text, tooltip;
  bool registered = false;
};
RegistrationLook registrationLook(const Json &course, const Json &registration);
QString batchRegisteredText(const Json &reply);

class CollegeRegistrationScreen : public CollegeScreen {
  Q_OBJECT
public:
  explicit CollegeRegistrationScreen(QWidget *parent = nullptr);
  BatchSemesterPicker *picker() const { return picker_; }
  QPushButton *registerButton() const { return register_; }
  bool acting() const { return busy_; }
  QCoro::Task<void> registerBatch();
  QCoro::Task<void> chooseElective(QString studentId, QString courseId);
  QCoro::Task<void> drop(QString registrationId);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QCoro::Task<void> act(QByteArray path, Json body, QString fallback, std::function<QString(const Json &)> done);
  void picked(QString batch, std::optional<int> semester);
  void draw();
  QWidget *studentCard(const Json &row, const std::vector<Json> &core, const QStringList &groups);
  BatchSemesterPicker *picker_;
  QPushButton *register_;
  QString batchId_;
  std::optional<int> semester_;
  Json sheet_;
  bool busy_ = false;
};

} // namespace kavrel::college_core
