#pragma once
#include <QPointer>
#include <functional>
// The lists kept inside school settings documents: one tab per list, with search, filters,
// figures, paging, CSV export and import. Every change re-reads its document, applies the
// change to that fresh copy and writes the whole document back.
#include "core/records/doc_list.h"
#include "features/common/loading_screen.h"
#include "features/records/doc_csv_import.h"
#include "features/records/record_form_sheet.h"

#include <map>

class QLineEdit;
class QListView;
class QStackedWidget;
class QStandardItemModel;
class QVBoxLayout;

namespace kavrel {
struct SettingsForm;
}

namespace kavrel::records {

class RecordRowDelegate;

// A tool of a document-list console that another area provides: given the document as the
// screen holds it and `apply`, which reads the document afresh, changes it, writes it back and
// shows the sentence (or the failure).
using DocToolApply = std::function<QCoro::Task<void>(DocChange change, QString message)>;
using DocListTool = std::function<QCoro::Task<void>(QWidget *context, Json document, DocToolApply apply)>;
void provideDocListTool(const QString &name, DocListTool tool);
bool docListToolProvided(const QString &name);

class DocListScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit DocListScreen(DocListConsole console, QWidget *parent = nullptr);

  bool saving() const { return saving_; }
  const Json &documentOf(const DocListTab &tab) const;
  DocRows itemsOf(int tab) const;
  DocRows filteredOf(int tab) const;
  QListView *listOf(int tab) const;
  QLineEdit *searchOf(int tab) const;

  QCoro::Task<void> add(int tab);
  QCoro::Task<void> edit(int tab, QString id);
  QCoro::Task<void> remove(int tab, QString id);
  QCoro::Task<void> toggle(int tab, QString id);
  // Runs row action `action` of the tab (another area's preview or sample) on the row.
  QCoro::Task<void> runItemAction(int tab, QString id, int action);
  QCoro::Task<void> exportTab(int tab);
  QCoro::Task<void> importTab(int tab);
  void setPick(int tab, int filter, const QString &value);
  void setPage(int tab, int page);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  void showEvent(QShowEvent *e) override;

private:
  struct TabState {
    QString search;
    std::map<int, QString> picks;
    int page = 0;
    QWidget *top = nullptr;
    QLineEdit *searchField = nullptr;
    QWidget *bottom = nullptr;
    QWidget *pager = nullptr;
    QListView *list = nullptr;
    QStandardItemModel *model = nullptr;
    RecordRowDelegate *delegate = nullptr;
  };
  void redraw(int tab);
  const SettingsForm *settingsForm() const;
  void openSettings();
  QCoro::Task<void> runTool(QString name);
  static DocToolApply applierOf(QPointer<DocListScreen> self);
  void redrawAll();
  std::map<int, QString> picksOf(int tab) const;
  std::optional<Json> rowById(int tab, const QString &id) const;
  QCoro::Task<bool> change(int tab, DocChange change, QString message);
  // The write of `change`; a failure reaches the caller.
  QCoro::Task<void> write(int tab, DocChange change);
  QCoro::Task<std::optional<Json>> form(int tab, std::optional<Json> row, RecordFormSheet::SaveAction save);
  // The form's save: a clash or a failed write keeps the form open with what was typed.
  static RecordFormSheet::SaveAction saverOf(QPointer<DocListScreen> self, int tab, std::optional<Json> editedId);
  QCoro::Task<void> saveEntry(int tab, std::optional<Json> editedId, Json values);
  static DocCsvImportAction importerOf(QPointer<DocListScreen> self, int tab);
  QCoro::Task<std::optional<QString>> importText(int tab, QString text);

  DocListConsole console_;
  std::map<QString, Json> documents_;
  std::vector<TabState> tabs_;
  bool saving_ = false;
  bool fetched_ = false;
  std::optional<QString> loadError_;
  QStackedWidget *pages_;
  QWidget *settings_ = nullptr;
};

} // namespace kavrel::records
