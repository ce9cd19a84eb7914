#pragma once
// The signed-in staff member's payslips as payroll issued them: four figures, the history,
// one payslip's detail, and the printed payslip, its PDF and spreadsheet, and the history as
// PDF and spreadsheet. Net pay and deductions are the server's; only gross is added here.
#include "features/common/loading_screen.h"
#include "features/print/pdf_element.h"

class QVBoxLayout;

namespace kavrel::teacher {

// The one-payslip document of the "PDF" button (no letterhead).
PdfSection payslipPdfSection(const Json &payslip, const QString &employee, const QString &school);
// The printed payslip (the school's letterhead is added when printing).
PdfSection payslipPrintSection(const Json &payslip, const QString &employee, const QString &school);
PdfSection payslipHistorySection(const std::vector<Json> &payslips, const QString &employee, const QString &school);

class TeacherPayslipsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit TeacherPayslipsScreen(QWidget *parent = nullptr);

  const std::vector<Json> &payslips() const { return payslips_; }
  QString employee() const;
  QString school() const;
  QCoro::Task<void> openPayslip(Json payslip);
  QCoro::Task<void> downloadPdf(Json payslip);
  QCoro::Task<void> downloadXlsx(Json payslip);
  QCoro::Task<void> printPayslip(Json payslip);
  QCoro::Task<void> exportHistoryPdf();
  QCoro::Task<void> exportHistoryXlsx();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &) const override { return u"Could not load your payslips."_s; }

private:
  void redraw();
  QCoro::Task<void> saveBytes(QString name, QByteArray bytes, QString mime);

  std::vector<Json> payslips_;
  bool loaded_ = false;
  bool readOnce_ = false;
  QVBoxLayout *column_ = nullptr;
};

} // namespace kavrel::teacher
