#pragma once
// The catalogue's rows, split by role, and the small builders the row tables are written with.
#include "core/records/dataset_config.h"

namespace kavrel::datasets {

std::vector<DatasetConfig> teacherRows();
std::vector<DatasetConfig> studentRows();
std::vector<DatasetConfig> parentRows();
std::vector<DatasetConfig> platformRows();
std::vector<DatasetConfig> principalRows();
std::vector<DatasetConfig> generalRows();

// Rows served under several keys with the same content.
DatasetConfig holidayCalendarRow(const QString &key);
DatasetConfig familyAnnouncementsRow(const QString &key);
std::vector<DatasetRowAction> meetingActions();

// "path|Label|kind; path|Label" (kind "text" when left out).
std::vector<DatasetField> fieldList(const QString &spec);
DatasetField field(const QString &spec);
// The address part of a key: "teacher/payslips" -> "/payslips".
QString hrefOf(const QString &key);
// The row with its href set from its key.
DatasetConfig keyed(DatasetConfig config);

// Row actions, written as run(…).confirm(…).destructive().when(…).
struct Act {
  DatasetRowAction action;
  Act &confirm(const QString &text) { action.confirm = text; return *this; }
  Act &destructive() { action.destructive = true; return *this; }
  Act &result() { action.showsResult = true; return *this; }
  Act &when(DatasetRowTest test) { action.visibleWhen = std::move(test); return *this; }
  Act &copies(std::function<QString(const Json &)> text) { action.clipboard = std::move(text); return *this; }
  operator DatasetRowAction() const { return action; }
};
Act run(const QString &label, const QString &callback,
        std::function<QCoro::Task<QString>(KavrelApi &, Json)> body = {});
Act screen(const QString &label, const QString &callback);

// Run actions of the homework list and of the platform's student and staff lists.
QCoro::Task<QString> publishHomework(KavrelApi &api, Json row);
QCoro::Task<QString> closeHomework(KavrelApi &api, Json row);
QCoro::Task<QString> deleteHomework(KavrelApi &api, Json row);
QCoro::Task<QString> platformDeleteStudent(KavrelApi &api, Json row);
QCoro::Task<QString> platformDeleteStaff(KavrelApi &api, Json row);
Act open(const QString &label, const QString &callback);

} // namespace kavrel::datasets
