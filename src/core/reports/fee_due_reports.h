#pragma once
// "All Due Payment" and "Due Payment With Detail": the school's invoices narrowed to a window,
// a year, a class and a fee head, grouped per student or spread per head or per invoice.
#include "core/reports/report_base.h"
#include "core/reports/report_table.h"

namespace kavrel::reports {

struct DueLine {
  QString adm;
  double billed = 0;
  QString cls;
  double due = 0;
  QString dueDate;
  QString head;
  QString key; // the student id, else "name:" and the invoice's name
  QString name;
  double paid = 0;
  QString status;
};

std::vector<DueLine> dueLines(const std::vector<Json> &invoices, const ReportBase &base,
                              const QString &className, const std::optional<QString> &feeItemId,
                              const QString &from, const QString &to, const std::optional<Json> &year,
                              bool includePreviousYear = true);

ReportTable dueByStudent(const std::vector<DueLine> &lines, bool onlyDue);
ReportTable dueDetail(const std::vector<DueLine> &lines, bool dueWise);

QCoro::Task<ReportTable> duePaymentReport(KavrelApi &api, FilterValues values);
QCoro::Task<ReportTable> duePaymentDetailReport(KavrelApi &api, FilterValues values);

} // namespace kavrel::reports
