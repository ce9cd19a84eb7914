#pragma once
// The office's list of the formal exams one section sits; its sheet schedules new exams
// (exam_sheet.h) and each exam opens the section's date-sheet editor (section_datesheet_screen.h).
#include "core/academic/school_hours.h"
#include "core/values/json.h"
#include "features/common/loading_screen.h"
#include "features/exams/exams_kit.h"

#include <QHash>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::exams {

// "Unit Test  ·  2027-01-18 → 2027-01-23  ·  6 papers"
QString scheduleExamDetail(const Json &exam);

class ManageScheduleScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit ManageScheduleScreen(QWidget *parent = nullptr);

  QCoro::Task<void> boot() { return reload(); }
  QCoro::Task<void> load(bool fresh = false);
  void pickClass(const QString &id);
  void pickSection(const QString &id);
  QCoro::Task<void> deleteExam(Json exam);
  QCoro::Task<void> addExam();
  void openDatesheet(const Json &exam);
  const Json &exams() const { return exams_; }
  const std::optional<QString> &sectionId() const { return sectionId_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void redraw();
  Json classSections() const;
  QWidget *examCard(const Json &exam);

  Json exams_ = Json::array(), sections_ = Json::array(), classes_ = Json::array();
  std::optional<QString> classId_, sectionId_;
  bool loading_ = true, failed_ = false;
  std::uint64_t ticket_ = 0;
  QVBoxLayout *body_;
};

} // namespace kavrel::exams
