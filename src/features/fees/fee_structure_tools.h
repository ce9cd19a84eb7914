#pragma once
// Reading fee heads typed or pasted one per line (Name, Category, Amount, Frequency, Applies
// To, Type) into the fee set-up document's head objects.
#include "core/values/json.h"

#include <QStringList>
#include <vector>

namespace kavrel::fees {

struct FeeHeadImport {
  std::vector<Json> heads;
  // One sentence per line that was refused; those lines add nothing.
  QStringList problems;
};

// Ids continue after the largest id of `existing`.
FeeHeadImport parseFeeHeadsCsv(const QString &text, const std::vector<Json> &existing);

} // namespace kavrel::fees

class QWidget;

namespace kavrel::fees {

// The fee structure console's tools ("Set late fee", "Configure discount", "Preview fee
// summary", "Import fee heads", "Export fee structure CSV"), offered in its More menu.
void registerFeeStructureTools();

} // namespace kavrel::fees
