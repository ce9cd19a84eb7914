#pragma once
// The sheets the batches screen opens: mapping a picked CSV file onto the student fields and
// uploading it as a new batch, and a batch's rows with the fix of a refused row.
#include "core/values/json.h"
#include "features/common/bottom_sheet.h"
#include "features/common/form_sheet.h"
#include "platform/plugins.h"

#include <QHash>
#include <QStringList>
#include <exception>
#include <optional>

class QLabel;
class QLineEdit;

namespace kavrel {

class ApiClient;
class CardListView;
class CardModel;
class KvComboBox;
class LoadingPanel;

namespace migration {

// What the mapping sheet answers after an upload.
struct MapResult {
  Json batch;
  bool kept = false;
};

class MapSheet : public FormSheet {
  Q_OBJECT
public:
  MapSheet(PickedFile file, QStringList headers, QList<QStringList> rows, bool requireAadhaar, ApiClient &client,
           QWidget *parent);

  const QHash<QString, QString> &mapping() const { return mapping_; }
  // Maps `header` to `key` (taking the key from any other column), or skips it for "".
  void pick(const QString &header, const QString &key);
  QStringList missing() const;
  const std::optional<MapResult> &result() const { return result_; }
  // A batch this sheet created whose rows never arrived; the screen removes it when the sheet
  // is closed without another try.
  const std::optional<QString> &leftBehind() const { return pendingId_; }
  QLineEdit *nameField() const { return name_; }

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;
  QString failureText(const QString &message) const override { return message; }

private:
  QCoro::Task<void> upload(QString batchName, Json rows);
  void refresh();

  PickedFile file_;
  QStringList headers_;
  QList<QStringList> rows_;
  bool requireAadhaar_;
  ApiClient &client_;
  QHash<QString, QString> mapping_;
  QLineEdit *name_ = nullptr;
  QList<KvComboBox *> pickers_;
  QLabel *missing_ = nullptr;
  std::optional<MapResult> result_;
  // the batch created by an earlier try and what that try sent
  std::optional<QString> pendingId_;
  QByteArray pendingWhat_;
};

// The 22 row fields the fix dialog edits, in its order.
const QStringList &migrationFixFields();

class RowsSheet : public BottomSheet {
  Q_OBJECT
public:
  RowsSheet(Json batch, ApiClient &client, QWidget *parent);

  LoadingPanel *panel() const { return panel_; }
  CardListView *list() const { return list_; }
  const std::vector<Json> &rows() const { return rows_; }
  // Opens the fix dialog of the row at `index`.
  QCoro::Task<void> fixRow(int index);

private:
  QCoro::Task<Json> fetchRows();
  void present(LoadingPanel &panel, const Json &data);

  Json batch_;
  ApiClient &client_;
  QLabel *title_;
  LoadingPanel *panel_;
  CardListView *list_;
  CardModel *model_;
  std::vector<Json> rows_;
};

// The correction of one refused row: the 22 fields as text, sent as the row's new raw values.
class FixRowSheet : public FormSheet {
  Q_OBJECT
public:
  FixRowSheet(QString batchId, Json row, ApiClient &client, QWidget *parent);

protected:
  QCoro::Task<void> submit(Json values) override;
  QString failureText(const QString &message) const override;

private:
  QString batchId_;
  Json row_;
  ApiClient &client_;
};

// A failure's sentence: the ApiError's message, else `fallback`.
QString migrationFailure(std::exception_ptr failure, const QString &fallback);

// The body of a fix: each field's trimmed text, or null when blank.
Json fixedRaw(const Json &values);
// "Row 3 · …": the row's number (its index plus one) and what the rows sheet shows of it.
int migrationRowNumber(const Json &row);
QString migrationRowTitle(const Json &row);
QString migrationRowSubtitle(const Json &row);

} // namespace migration
} // namespace kavrel
