#pragma once
// Who teaches a course to each running batch of its programme: one set of staff per batch,
// sent only for the batches whose set changed.
#include "core/values/kv_rules.h"
#include "features/college/college_kit.h"
#include "features/college/college_sheet.h"

#include <QHash>
#include <QStringList>

namespace kavrel::college_core {

// The ids of a batch row's `teachers`, in reply order.
QStringList loadedTeacherIds(const Json &batchRow);
// A set is changed when it is not the same set as the loaded ids.
bool teachersChanged(const QStringList &loaded, const QStringList &chosen);

class TeachersSheet : public CollegeSheet {
  Q_OBJECT
public:
  explicit TeachersSheet(Json course, QWidget *parent = nullptr);
  // Ticks or unticks a staff member for a batch, as a chip does.
  void toggle(const QString &batchId, const QString &staffId);
  QStringList chosen(const QString &batchId) const { return chosen_.value(batchId); }
  // The changed batch rows, in reply order.
  std::vector<Json> changedRows() const;
  bool loaded() const { return rows_.has_value(); }
  QCoro::Task<void> load();

protected:
  void showEvent(QShowEvent *e) override;
  QCoro::Task<void> submit(Json values) override;

private:
  void redraw();
  void recheck();
  Json course_;
  std::optional<std::vector<Json>> rows_;
  std::vector<Choice> staff_;
  QHash<QString, QStringList> chosen_;
  QVBoxLayout *rowsBox_;
  bool started_ = false;
};

} // namespace kavrel::college_core
