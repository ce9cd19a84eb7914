#pragma once
// One screen for any academic list (sessions, classes, sections, subjects, houses, routes):
// the rows of one endpoint as cards with a search, scope pickers, key figures and a note; a
// form sheet built from the configuration adds and edits; a new row without an after-create
// step goes through the outbox, so one typed without a connection is sent later.
#include "features/academics/academic_list_logic.h"
#include "features/common/loading_screen.h"

#include <QMap>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace kavrel {
class CardListView;
class CardModel;
} // namespace kavrel

namespace kavrel::academics {

class AcademicFormSheet;

class AcademicListScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit AcademicListScreen(AcademicListConfig config, QWidget *parent = nullptr);

  const AcademicListConfig &config() const { return config_; }
  const std::vector<Json> &rows() const { return rows_; }
  std::vector<int> visibleRows() const;
  QString listPath() const { return scopedListPath(config_.listPath, selections_); }
  const ScopeSelections &selections() const { return selections_; }
  const AcademicOptions &classYears() const { return classYears_; }

  // What the card menu and the add button run (tests drive them too).
  AcademicFormSheet *openForm(std::optional<int> row);
  QCoro::Task<void> pickScope(QString key, QString id);
  QCoro::Task<void> deleteRow(int row);
  QCoro::Task<void> runTool(int index);
  void openChild(int row);
  // The card menu of a visible row.
  QMenu *rowMenu(int visibleIndex);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  void resizeEvent(QResizeEvent *e) override;

private:
  void redraw();
  void rebuildScopes();
  QCoro::Task<QString> save(std::optional<Json> row, Json body);
  QCoro::Task<void> awaitForm(AcademicFormSheet *sheet);
  QMap<QString, QString> yearLabels() const;

  AcademicListConfig config_;
  std::vector<Json> rows_;
  QMap<OptionSource, AcademicOptions> options_;
  AcademicOptions classYears_;
  ScopeSelections selections_;
  AcademicFigures figures_;

  QWidget *kpis_;
  QWidget *scopes_;
  QLineEdit *search_;
  CardListView *list_;
  CardModel *model_;
  QWidget *empty_;
  QLabel *emptyTitle_;
  QLabel *emptyText_;
  QPushButton *add_;
  std::vector<int> shown_;
  bool narrowCards_ = false;
};

} // namespace kavrel::academics
