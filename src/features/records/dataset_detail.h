#pragma once
// A dataset row up close: the value cell that draws a value by its field's kind (money, date,
// status, yes/no, photo, stored files), and the detail sheet with the row's fields, "Edit" and
// the row actions the list offers for it.
#include "core/records/dataset_config.h"
#include "features/common/bottom_sheet.h"

#include <functional>

namespace kavrel::records {

// `compact` is the card's form; the sheet's is full size.
QWidget *datasetValueCell(const Json &value, const QString &kind, bool compact, QWidget *parent = nullptr);
// Saves a stored file of a "files" value, or says where it is kept.
QCoro::Task<void> saveInlineFile(QWidget *context, Json item);

class DatasetDetailSheet : public BottomSheet {
  Q_OBJECT
public:
  static constexpr int editChoice = -1;
  // Closes with editChoice or the index of the row action pressed; actions that ask first ask
  // while the sheet is open, and "Cancel" leaves it open.
  DatasetDetailSheet(const DatasetConfig &config, Json row, bool canEdit,
                     std::function<bool(const DatasetRowAction &)> offered, QWidget *parent);
  const QList<QPushButton *> &buttons() const { return buttons_; }

private:
  QCoro::Task<void> press(int choice);
  DatasetConfig config_;
  Json row_;
  QList<QPushButton *> buttons_;
};

} // namespace kavrel::records
