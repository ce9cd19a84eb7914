#pragma once
// The generic form of a record module: one input per field, each from the initial value under
// its key, else the field's default. Submitting checks the fields and closes the sheet with
// the values; nothing is sent from here.
#include "core/records/record_module.h"
#include "features/common/form_sheet.h"

#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {

class RecordFormSheet : public FormSheet {
  Q_OBJECT
public:
  RecordFormSheet(const RecordModuleConfig &config, const std::optional<Json> &initial, QWidget *parent);
  // The submitted values (every field's key), or nothing when dismissed.
  const std::optional<Json> &result() const { return result_; }

  // Opens the sheet and waits for it.
  static QCoro::Task<std::optional<Json>> ask(QWidget *context, RecordModuleConfig config,
                                              std::optional<Json> initial = std::nullopt);

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;

private:
  std::vector<RecordField> fields_;
  std::optional<Json> result_;
};

// "Label must be between 1 and 50." and its one-bound forms; nothing when within bounds.
std::optional<QString> recordNumberProblem(const RecordField &field, double value);

} // namespace kavrel
