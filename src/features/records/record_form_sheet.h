#pragma once
// The typed form of a record module: one control per field, filled from a record or from
// defaults, with choices loaded from the server, checked on submit and converted by type.
// The caller's save action runs inside the sheet: a failure keeps it open with every value.
#include "core/records/record_module.h"
#include "features/common/form_sheet.h"

#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QProgressBar;

namespace kavrel::records {

class RecordFormSheet : public FormSheet {
  Q_OBJECT
public:
  // Runs with the converted values. True closes the sheet with them, false closes it without;
  // a FormProblem keeps it open with its sentence, any other failure with "Could not save: ".
  using SaveAction = std::function<QCoro::Task<bool>(Json values)>;

  RecordFormSheet(RecordModuleConfig config, std::optional<Json> data, std::optional<Json> prefill, QWidget *parent);

  // Opens the sheet and completes with the converted values, or nothing when it was dismissed.
  static QCoro::Task<std::optional<Json>> ask(QWidget *context, RecordModuleConfig config, std::optional<Json> data,
                                              std::optional<Json> prefill = std::nullopt, SaveAction save = {});

  void setSaveAction(SaveAction save) { save_ = std::move(save); }
  const Json &current() const { return values_; }
  const std::optional<Json> &result() const { return result_; }
  bool loading() const { return loading_; }
  // The value a control reports; the sheet stores it and refreshes its dependents.
  void setValue(const QString &key, Json value);
  QCoro::Task<void> loadOptions();
  // The map a submit gives for `values`, by each field's type.
  static Json converted(const RecordModuleConfig &config, const Json &values);
  static std::optional<QString> fieldProblem(const RecordField &field, const Json &value);

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;

private:
  struct Control {
    QComboBox *select = nullptr;
    QWidget *chips = nullptr;
    QLabel *picked = nullptr;
    QLabel *nothing = nullptr;
    QLabel *error = nullptr;
    QLabel *sourceNote = nullptr;
    QWidget *edit = nullptr;
  };
  void build();
  QWidget *controlFor(const RecordField &field, Control &c);
  QStringList choicesOf(const RecordField &field) const;
  void refillSelect(const RecordField &field);
  void refillChips(const RecordField &field);
  QCoro::Task<void> refreshDependents(QString key);
  QCoro::Task<void> loadSource(RecordField field);
  QCoro::Task<void> pickDateOrTime(RecordField field);

  RecordModuleConfig config_;
  bool editing_;
  Json values_ = Json::object();
  QHash<QString, QStringList> options_;
  QHash<QString, Control> controls_;
  bool loading_ = false;
  QProgressBar *progress_ = nullptr;
  SaveAction save_;
  std::optional<Json> result_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

public:
  ~RecordFormSheet() override { *alive_ = false; }
};

} // namespace kavrel::records
