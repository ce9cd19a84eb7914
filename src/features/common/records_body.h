#pragma once
// The generic body of one record module: its subtitle, a search field, a "More" menu of tools,
// an add button, one drop-down per filter field, the rows, and adding, editing and deleting
// records through the record form sheet.
#include "core/records/record_module.h"
#include "features/common/loading_screen.h"

#include <functional>

class QLineEdit;
class QVBoxLayout;

namespace kavrel {

// A tool of the body: given the data of the rows that pass the drop-downs (not the search).
struct RecordsBodyTool {
  QString label;
  QString icon; // an icon key
  std::function<QCoro::Task<void>(QWidget *context, std::vector<Json> data)> run;
};

class RecordsBody : public LoadingScreen {
  Q_OBJECT
public:
  explicit RecordsBody(RecordModuleConfig config, std::vector<RecordsBodyTool> tools = {}, QWidget *parent = nullptr);

  const std::vector<Json> &rows() const { return rows_; }
  // The rows the drop-downs let through, then the search.
  std::vector<Json> filtered(bool withSearch) const;
  void setFilter(const QString &key, const QString &value);
  void setSearch(const QString &text);

  QCoro::Task<void> add();
  QCoro::Task<void> edit(Json row);
  QCoro::Task<void> remove(Json row);
  QCoro::Task<void> runTool(int index);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QCoro::Task<RecordModuleConfig> withOptions();
  void redraw();

  RecordModuleConfig config_;
  std::vector<RecordsBodyTool> tools_;
  std::vector<Json> rows_;
  QHash<QString, QString> filters_; // field key → chosen value, "All" for none
  QString search_;
  bool loadedOnce_ = false;
  QWidget *list_ = nullptr;
  QLineEdit *searchField_ = nullptr;
};

} // namespace kavrel
