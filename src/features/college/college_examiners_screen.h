#pragma once
// Who sets, moderates, examines and evaluates each course's exam, one examination session and
// one programme at a time; appointments are made and changed in the examiner sheets, and the
// session's appointments export as CSV.
#include "features/college/college_kit.h"
#include "core/net/generation.h"

#include <QStringList>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace kavrel::college_core {

// The session picker's names: the known ones, then the chosen one when it is not among them.
QStringList sessionChoices(const QStringList &known, const QString &chosen);
// The appointments of one course and role, in list order.
std::vector<Json> appointeesOf(const std::vector<Json> &list, const QString &courseId, const QString &role);
QStringList examinersHeader();
QList<QStringList> examinersRows(const std::vector<Json> &list);

class CollegeExaminersScreen : public CollegeScreen {
  Q_OBJECT
public:
  explicit CollegeExaminersScreen(QWidget *parent = nullptr);
  QString session() const { return session_; }
  QString programmeId() const { return programmeId_; }
  QLineEdit *newSessionField() const { return newSession_; }
  QPushButton *useButton() const { return use_; }
  QToolButton *exportButton() const { return export_; }
  void chooseSession(const QString &name);
  void chooseProgramme(const QString &id);
  void startSession();
  QCoro::Task<void> appoint(Json course, QString role, QString roleLabel);
  QCoro::Task<void> change(Json appointment);
  QCoro::Task<void> exportList();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QCoro::Task<void> loadList();
  QCoro::Task<void> loadCourses();
  void drawChoices();
  void draw();
  QWidget *courseCard(const Json &course);

  QStringList sessions_;
  QString session_;
  std::vector<Json> programmes_;
  QString programmeId_;
  std::optional<std::vector<Json>> courses_;
  std::vector<Json> list_;
  Generation listGen_, coursesGen_;
  QVBoxLayout *sessionBox_, *programmeBox_;
  QLineEdit *newSession_;
  QPushButton *use_;
  QToolButton *export_;
};

} // namespace kavrel::college_core
