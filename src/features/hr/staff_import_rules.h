#pragma once
// Staff creation bodies from text the office prepares: a CSV table checked row by row against
// itself and the roll (the bulk upload), and the HR overview's quick lines (no checks).
#include "core/values/json.h"
#include "core/values/models.h"

#include <QSet>
#include <QStringList>
#include <optional>
#include <vector>

namespace kavrel::hr {

// "Name", "Email", "Phone", "Department", "Designation", "Employee Code".
const QStringList &staffUploadColumns();

struct PlannedStaffRow {
  std::optional<Json> body; // exactly when the row has no problem
  QString email;
  QString name;
  std::optional<QString> problem;
  int row = 0; // the header is row 1
};

struct StaffUploadPlan {
  std::optional<QString> error;
  std::vector<PlannedStaffRow> rows;
};

// `existingCodes` and `existingEmails` trimmed and lower-cased; `stamp` the milliseconds that
// name rows without a code.
StaffUploadPlan planStaffUpload(const QString &text, const QSet<QString> &existingCodes,
                                const QSet<QString> &existingEmails, qint64 stamp);

qint64 nextEmpNumber(const std::vector<StaffRecord> &roll);
std::vector<Json> staffImportPayloads(const QString &text, const std::vector<StaffRecord> &roll);

} // namespace kavrel::hr
