#pragma once
// The one list screen of every dataset the records engine describes: pages of rows read from
// the backend with their server-side filters (class and section, session and subject), narrowed
// on the device by facets, school and search, counted in KPI tiles, shown as cards that open a
// detail sheet with the edit form and the row actions; rows ticked for the selection actions,
// the "More" tools run on the rows shown, and the rows shown exported as CSV, ".xls" or a
// printed table. Family lists read the active child's rows and switch children.
#include "core/records/dataset_config.h"
#include "core/net/generation.h"
#include "features/common/loading_screen.h"

#include <QSet>
#include <map>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;

namespace kavrel {
class CardListView;
class CardModel;
} // namespace kavrel

namespace kavrel::records {

class DatasetScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit DatasetScreen(DatasetConfig config, QWidget *parent = nullptr);

  const DatasetConfig &config() const { return config_; }
  const std::vector<Json> &rows() const { return rows_; }
  // The loaded rows after facets, school and search.
  std::vector<Json> visibleRows() const;
  qsizetype total() const { return total_; }
  bool hasMore() const { return hasMore_; }
  // The first page's request path with the chosen server-side filters.
  QString listPath() const;

  CardListView *list() const { return list_; }
  QLineEdit *searchField() const { return search_; }
  QWidget *kpiRow() const { return kpis_; }
  QCheckBox *tickAllBox() const { return tickAll_; }
  QLabel *selectionLabel() const { return selectionLabel_; }
  const QList<QPushButton *> &selectionButtons() const { return selectionButtons_; }
  QMenu *exportMenu() const { return exportMenu_; }
  QMenu *moreMenu() const { return moreMenu_; }
  QPushButton *createButton() const { return fab_; }

  // Selection of rows by id; it outlives reloads and filters.
  const QSet<QString> &ticked() const { return ticked_; }
  void setTicked(const QString &id, bool on);
  void toggleAll();
  void clearTicked();

  // Server-side filters: each change reads the first page again.
  void chooseClass(const QString &classId);
  void chooseSection(const QString &sectionId);
  void chooseQueryFilter(const QString &key, const QString &value);
  // Device-side: a facet value (empty for "All") waits for the whole list; a school filters at once.
  QCoro::Task<void> chooseFacet(QString path, QString value);
  void chooseSchool(const QString &schoolId);
  void chooseChild(const QString &childId);

  QCoro::Task<void> loadMore();
  // Reads further pages while they are announced, at most `times` of them.
  QCoro::Task<void> loadAll(int times = 100);
  // The row of the visible list at `index`.
  void openDetail(int index);
  QCoro::Task<void> runRowAction(Json row, int action);
  QCoro::Task<void> editRow(Json row);
  QCoro::Task<void> create();
  QCoro::Task<void> runTool(int index);
  QCoro::Task<void> runSelection(int index);
  // "csv", "excel" or "print".
  QCoro::Task<void> exportRows(QString choice);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void buildHeader();
  void rebuildFilters();
  void refreshKpis();
  void refreshList();
  void refreshSelection();
  void refilter();
  std::vector<Json> named(std::vector<Json> rows) const;
  QCoro::Task<void> loadSections();
  QCoro::Task<void> loadQueryChoices();
  QCoro::Task<void> loadSchools();
  QCoro::Task<void> afterWrite();
  bool canCreate() const;
  QString createLabel() const;
  std::vector<Json> tickedRows() const;

  DatasetConfig config_;
  std::vector<Json> rows_;
  std::vector<Json> shown_; // the visible rows behind the cards
  qsizetype total_ = 0;
  bool hasMore_ = false;
  bool fetchingMore_ = false;
  bool loaded_ = false;
  QString firstPath_;
  Generation pages_; // a new first page voids the further pages of the last one
  QSet<QString> ticked_;
  // family lists
  std::vector<std::pair<QString, QString>> children_; // id, name
  std::map<QString, QString> childSections_;
  QString childId_;
  // server-side filters
  std::vector<Json> classes_;
  std::vector<Json> sections_;
  QString classId_;
  QString sectionId_;
  std::map<QString, std::vector<DatasetChoice>> queryChoices_;
  std::vector<std::pair<QString, QString>> queryValues_;
  // device-side filters
  std::map<QString, QString> schoolNames_;
  std::vector<QString> schoolOrder_;
  QString schoolId_;
  std::map<QString, QString> facets_;

  QWidget *toolbar_;
  QWidget *filters_;
  QWidget *kpis_;
  QLineEdit *search_;
  QWidget *selectionBar_ = nullptr;
  QCheckBox *tickAll_ = nullptr;
  QLabel *selectionLabel_ = nullptr;
  QPushButton *clearTicks_ = nullptr;
  QList<QPushButton *> selectionButtons_;
  QMenu *exportMenu_ = nullptr;
  QMenu *moreMenu_ = nullptr;
  QPushButton *fab_ = nullptr;
  CardModel *model_;
  CardListView *list_;
  QWidget *noMatch_;
  QLabel *noMatchTitle_;
  QWidget *moreTile_;
  QLabel *moreLine_;
};

} // namespace kavrel::records
