#pragma once
// The attendance sheets invigilators sign in the exam hall: one register per paper of an exam,
// split into pages of a chosen number of rows, previewed and printed on the letterhead.
#include "core/values/json.h"
#include "features/common/loading_screen.h"

#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QVBoxLayout;

namespace kavrel {
class PrintButton;
}

namespace kavrel::exams {

struct AttendanceSheet {
  QString exam;
  Json papers = Json::array();
  Json candidates = Json::array();
};

class AttendanceCardScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit AttendanceCardScreen(QWidget *parent = nullptr);

  QCoro::Task<void> boot() { return reload(); }
  QCoro::Task<void> loadExams();
  QCoro::Task<void> generate();
  QCoro::Task<void> print();
  void chooseYear(const QString &id);
  void chooseClass(const QString &id);
  void chooseSection(const QString &id);
  void chooseHall(const QString &id);
  void choosePlan(const QString &id);
  void chooseExam(const QString &id);
  void setOrder(const QString &order);
  void setRows(const QString &first, const QString &other);

  const std::optional<AttendanceSheet> &sheet() const { return sheet_; }
  // the failure of the last sheet built (the load screen keeps its own)
  const std::optional<QString> &error() const { return error_; }
  // "Unit Test 1 · 20 candidates · 2 papers · 3 pages per paper — 6 sheets to print"
  QString summary() const;
  std::vector<Json> pages() const;
  QString hallLabel(const Json &paper) const;
  QString classLabel() const;
  bool building() const { return building_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void redraw();
  QWidget *controlsCard();
  void addPreview();

  QVBoxLayout *body_;
  PrintButton *printAction_;
  std::vector<Json> years_, classes_, sections_, halls_, plans_, exams_;
  std::optional<QString> yearId_, classId_, sectionId_, hallId_, planId_, examId_;
  QString order_ = u"Name"_s, firstRows_ = u"7"_s, otherRows_ = u"9"_s;
  bool building_ = false;
  std::optional<QString> error_;
  std::optional<AttendanceSheet> sheet_;
  std::uint64_t examsAsked_ = 0;
};

// The paper's date as "Mon, 05 Mar 2025", or "—".
QString sheetDate(const Json &paper);
// "9:30 AM – 12:30 PM".
QString sheetTimes(const Json &paper);

} // namespace kavrel::exams
