#pragma once
// The teacher's reports page: a small dashboard over the teacher's own classes (this month's
// attendance, the latest exam's average, homework set, students at risk, this week's bars),
// then the four class reports of one chosen section, shown in a card and exported as CSV.
#include "core/values/kv_rules.h"
#include "features/common/loading_screen.h"
#include "features/teacher/teacher_data.h"
#include "features/teacher/teacher_reports.h"

#include <QHash>
#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QVBoxLayout;

namespace kavrel::teacher {

struct AtRisk {
  QString name;
  int pct = 0;
};

class TeacherReportsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit TeacherReportsScreen(QWidget *parent = nullptr);

  bool loading() const { return !loaded_ || busy(); }
  bool reportBusy() const { return reportBusy_; }
  bool reportFailed() const { return reportFailed_; }
  const std::optional<ReportTable> &shownReport() const { return shown_; }
  std::optional<int> monthAttendance() const { return monthPct_; }
  std::optional<int> examAverage() const { return examAvg_; }
  std::optional<int> homeworkCount() const { return homework_; }
  const std::vector<AtRisk> &atRisk() const { return atRisk_; }
  std::vector<Choice> classChoices() const;
  std::vector<Choice> sectionChoices() const;

  void pickClass(std::optional<QString> classId);
  void pickSection(std::optional<QString> sectionId);
  QCoro::Task<void> showReport(QString key);
  // Asks first unless `ask` is off (tests); returns the file name written, empty when none.
  QCoro::Task<QString> exportReport(QString key, bool ask = true);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  struct Loaded {
    std::optional<TeacherSections> sections;
    QHash<QString, QString> classNames;
    std::optional<int> monthPct, examAvg, homework;
    QString examName;
    std::vector<AtRisk> atRisk;
    std::array<std::optional<int>, 7> week;
  };
  std::vector<Json> mySections() const;
  QString sectionName() const;
  QCoro::Task<ReportTable> table(QString key, QString sectionId);
  void showAtRisk();
  void redraw();

  QVBoxLayout *column_;
  std::optional<TeacherSections> sections_;
  QHash<QString, QString> classNames_;
  std::optional<QString> classId_, sectionId_;
  QString kind_ = QStringLiteral("roster");
  std::optional<ReportTable> shown_;
  bool reportBusy_ = false, reportFailed_ = false, loaded_ = false;
  std::optional<Loaded> fetched_;
  std::optional<QString> exporting_;
  QHash<QString, ReportTable> cache_;
  std::optional<int> monthPct_, examAvg_, homework_;
  QString examName_;
  std::vector<AtRisk> atRisk_;
  std::array<std::optional<int>, 7> week_;
  bool fresh_ = false;
};

} // namespace kavrel::teacher
