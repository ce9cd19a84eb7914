#pragma once
// The quick exports panel at the top of the report catalogue: four live summaries of the
// school (fees, roster, one day's attendance, payroll runs), each saved as CSV, and all four
// printed as one document. Reads that fail count as empty and are never shown.
#include "core/values/json.h"
#include "core/values/models.h"
#include "features/print/pdf_element.h"

#include <QDate>
#include <QMap>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kavrel::home {

struct QuickExportData {
  Json collection = Json::object();
  std::vector<Invoice> invoices;
  std::vector<StudentRecord> students;
  QMap<QString, QString> sectionLabels;
  qint64 sectionCount = 0;
  std::optional<AttendanceSummary> attendance;
  std::vector<Json> payrollRuns;
};

// A number as it is, else its text read as a number, else 0.
double exportNumber(const Json &value);
// "₹" and the nearest whole number, halves away from zero, no grouping.
QString exportRupees(double amount);
// Section id -> "Class Section"; a section whose class is unknown keeps its own name.
QMap<QString, QString> sectionNames(const std::vector<Json> &classes, const std::vector<Json> &sections);
// The decimal always shown with a point: 92.5 -> "92.5", 100 -> "100.0".
QString presentPercent(double pct);
// The membership's slug, or "school".
QString exportSlug(const QString &schoolSlug);

QStringList feeCollectionHeader();
QStringList rosterHeader();
QStringList attendanceHeader();
QStringList payrollHeader();
QList<QStringList> feeCollectionRows(const std::vector<Invoice> &invoices);
QList<QStringList> rosterRows(const QuickExportData &data);
QList<QStringList> attendanceRows(const AttendanceSummary &summary);
QList<QStringList> payrollRows(const std::vector<Json> &runs);

// The card figures, shared by the panel and the print.
struct FeeFigures {
  QString billed, collected, outstanding, footer;
};
FeeFigures feeFigures(const QuickExportData &data);
struct RosterFigures {
  qint64 total = 0, active = 0, sections = 0;
};
RosterFigures rosterFigures(const QuickExportData &data);

// The "Print all" document.
std::vector<PdfSection> quickExportPrint(const QuickExportData &data, const QString &attendanceDate);

class QuickExports : public QWidget {
  Q_OBJECT
public:
  explicit QuickExports(QWidget *parent = nullptr);
  bool loading() const { return loading_; }
  const std::optional<QuickExportData> &data() const { return data_; }
  QString attendanceDate() const { return date_; }
  // Nothing while no data is loaded.
  QCoro::Task<void> printAll();
  QCoro::Task<void> setAttendanceDate(QDate date);
  QCoro::Task<void> download(int card);

Q_SIGNALS:
  void loaded();

protected:
  void showEvent(QShowEvent *event) override;

private:
  QCoro::Task<void> load();
  QCoro::Task<void> pickDate();
  void redraw();
  QString slug() const;

  bool started_ = false;
  bool loading_ = true;
  std::optional<QuickExportData> data_;
  QString date_;
  QVBoxLayout *column_;
};

} // namespace kavrel::home
