#pragma once
// "Import Students": the school's migration batches with their figures, the pipeline of the
// selected batch and its steps, a new sheet's upload, the template, the log of all batches, a
// batch's kept file, and the dialogs that rename or delete a batch. It alone sends steps,
// renames and deletions, and reads everything again after each change.
#include "core/values/json.h"
#include "features/common/loading_screen.h"

#include <optional>
#include <vector>

class QPushButton;
class QVBoxLayout;
class QAction;

namespace kavrel {

class ApiClient;

namespace migration {

// "05 Mar 2026, 14:30" in local time; "—" for a missing or unreadable timestamp.
QString migrationTime(const Json &value);
// The type a kept file is saved as, by its name's extension.
QString migrationFileType(const QString &fileName);
// Newest first by `started_at` as text.
void sortBatches(std::vector<Json> &batches);

class MigrationScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit MigrationScreen(QWidget *parent = nullptr);

  const std::vector<Json> &batches() const { return batches_; }
  const std::vector<Json> &rows() const { return rows_; }
  std::optional<Json> selected() const;
  bool stepRunning() const { return busy_; }
  bool requireAadhaar() const { return requireAadhaar_; }
  int page() const { return page_; }
  bool detailLoading() const { return detailLoading_; }

  void select(const QString &id);
  void setPage(int page);
  // The actions of the screen, as its buttons run them.
  QCoro::Task<void> runStep(QString step);
  QCoro::Task<void> upload();
  QCoro::Task<void> openRows(Json batch);
  QCoro::Task<void> rename(Json batch);
  QCoro::Task<void> remove(Json batch);
  QCoro::Task<void> downloadFile(Json batch);
  QCoro::Task<void> exportLog();
  // A full load, as after every change.
  QCoro::Task<void> loadAll();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override { return message; }

private:
  ApiClient *client() const;
  QCoro::Task<void> readAadhaarRule();
  QCoro::Task<void> loadDetail();
  QCoro::Task<void> mapFile(QString name, QByteArray bytes);
  void draw();
  void syncBusy();
  QWidget *kpis();
  QWidget *pipelineCard();
  QWidget *overviewCard();
  QWidget *batchTile(const Json &batch, bool chosen);
  QWidget *summaryCard();
  QWidget *alertsCard();
  QWidget *activityCard(const Json &batch);

  std::vector<Json> batches_;
  std::optional<Json> summary_;
  std::vector<Json> rows_;
  std::vector<Json> activity_;
  bool detailLoading_ = false;
  bool requireAadhaar_ = true;
  bool busy_ = false;
  std::optional<QString> selectedId_;
  int page_ = 0;
  QVBoxLayout *column_ = nullptr;
  QPushButton *uploadButton_ = nullptr;
  QAction *runValidation_ = nullptr;
};

} // namespace migration
} // namespace kavrel
