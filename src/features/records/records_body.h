#pragma once
// One record module's list with all its actions: search, filters, KPI tiles, the "More" tools,
// add, edit, quick change and delete, and the module's hooks run at their moments. It reads
// every page of the list, so duplicate checks, figures and tools see every row.
#include "core/records/record_module.h"
#include "features/common/loading_screen.h"
#include "features/records/record_rows.h"

#include <QPointer>
#include <map>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;

namespace kavrel::records {

class RecordsBody : public LoadingScreen {
  Q_OBJECT
public:
  explicit RecordsBody(RecordModuleConfig config, QWidget *parent = nullptr);

  const RecordModuleConfig &config() const { return config_; }
  RecordListModel *model() const { return model_; }
  QListView *list() const { return list_; }
  QLineEdit *searchField() const { return search_; }

  QCoro::Task<void> add();
  QCoro::Task<void> edit(QString id);
  QCoro::Task<void> remove(QString id);
  QCoro::Task<void> quick(QString id);
  QCoro::Task<void> runTool(int index);
  QCoro::Task<void> runRowAction(int index, QString id);
  // Drops the list from the screen store and loads it again past the cache.
  QCoro::Task<void> reloadAfterWrite();

  static const QString queuedText;

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void buildFilters();
  void refreshScope();
  void refreshKpis();
  void refreshEmpty();
  QCoro::Task<RecordModuleConfig> formConfig();
  const RecordRowView *rowById(const QString &id) const;
  RecordRows storedRows() const;
  QCoro::Task<void> patch(QString id, Json data);
  QCoro::Task<void> activate(QModelIndex index, int button);

  RecordModuleConfig config_;
  Json derived_ = Json::object();
  Json enriched_ = Json::object();
  std::vector<Json> rows_;
  std::map<QString, QString> choices_;
  bool loadedOnce_ = false;
  RecordListModel *model_;
  QWidget *content_;
  QLineEdit *search_;
  QWidget *filters_;
  QWidget *kpis_;
  QStackedWidget *listStack_;
  QListView *list_;
  QWidget *empty_;
  QLabel *emptyTitle_;
  QLabel *emptyText_;
};

} // namespace kavrel::records
