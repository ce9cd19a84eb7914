#pragma once
// The two dialogs of a batch tile: a new name (or the way to its rows), and the deletion, which
// first asks the server what the batch brought into the school. Neither writes anything: each
// answers the batches screen, which sends the rename or the delete.
#include "core/values/json.h"

#include <QDialog>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kavrel {

class ApiClient;

namespace migration {

// Trimmed, with every inner run of white space as one space.
QString cleanBatchName(const QString &text);

class RenameBatchDialog : public QDialog {
  Q_OBJECT
public:
  explicit RenameBatchDialog(Json batch, QWidget *parent);
  // Set when the dialog closed with an answer.
  std::optional<QString> name() const { return name_; }
  bool viewRows() const { return viewRows_; }
  QLineEdit *field() const { return field_; }
  QPushButton *saveButton() const { return save_; }
  QLabel *problemLabel() const { return problem_; }

private:
  void refresh();
  Json batch_;
  QLineEdit *field_;
  QLabel *problem_;
  QPushButton *save_;
  std::optional<QString> name_;
  bool viewRows_ = false;
};

class DeleteBatchDialog : public QDialog {
  Q_OBJECT
public:
  DeleteBatchDialog(Json batch, ApiClient &client, QWidget *parent);
  QPushButton *deleteButton() const { return delete_; }
  const std::optional<Json> &impact() const { return impact_; }
  // Reads the impact; the dialog starts it when it opens.
  QCoro::Task<void> check();

private:
  void draw();
  Json batch_;
  ApiClient &client_;
  std::optional<Json> impact_;
  std::optional<QString> error_;
  QWidget *content_;
  QPushButton *delete_;
};

} // namespace migration
} // namespace kavrel
