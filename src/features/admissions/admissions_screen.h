#pragma once
// The admissions register: every applicant from enquiry to enrolment with the pipeline figures,
// the source breakdown, filters and search, one card per applicant, the detail sheet and its
// actions, enrolment, bulk import and export. Four hrefs show it in two configurations.
#include "features/common/loading_screen.h"
#include "features/common/paste_dialog.h"
#include "features/admissions/admissions_register_rules.h"
#include "features/admissions/admissions_model.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace kavrel {
class CardListView;
class ApiClient;
class KavrelApi;
} // namespace kavrel

namespace kavrel::students {

class AdmissionsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit AdmissionsScreen(AdmissionView view, QWidget *parent = nullptr);

  const AdmissionView &view() const { return view_; }
  const std::vector<Json> &rows() const { return rowsModel_->rows(); }
  std::vector<Json> visibleRows() const { return filterModel_->visible(); }
  const AdmissionFilters &filters() const { return filters_; }
  void setFilters(const AdmissionFilters &f);
  CardListView *list() const { return list_; }
  QMenu *moreMenu() const { return more_; }
  std::optional<Json> summary() const { return summary_; }

  // The actions on one applicant (the card, the detail sheet and the menu call these).
  QCoro::Task<void> details(Json row);
  QCoro::Task<void> moveTo(Json row, QString stage);
  QCoro::Task<void> patch(Json row, Json body, QString message);
  QCoro::Task<void> enrol(Json row);
  QCoro::Task<void> updateDocs(Json row);
  QCoro::Task<void> scheduleVisit(Json row);
  QCoro::Task<void> drop(Json row);
  void convert(const Json &row);
  void viewStudent(const Json &row);
  QCoro::Task<void> quick(QString action);
  QCoro::Task<void> exportCsvFile();
  QCoro::Task<void> bulkImport();
  struct ImportRun {
    int sent = 0;
    std::optional<QString> failure;
  };
  // Sends the bodies one at a time; the first refusal stops the run.
  QCoro::Task<ImportRun> sendImport(std::vector<Json> bodies);
  // The bulk import's submit: the dialog keeps the lines not yet sent until all are in.
  QCoro::Task<PasteOutcome> importPasted(QString text);
  void uploadEnquiry();
  void newApplicant();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  ApiClient *client() const;
  void applyFilters();
  void rebuildKpis();
  void rebuildFilterBar();
  void syncFilterButtons();
  QCoro::Task<void> reloadSummary();
  QCoro::Task<void> raiseFee(Json row, Json reply);
  void offerFeeRetry(const QString &message, const Json &row, const Json &reply);
  QCoro::Task<void> pickBound(bool from);
  // Opens a page and reloads the register when it closes.
  void openPage(QWidget *page);
  void onAction(int row, const QString &key);

  AdmissionView view_;
  AdmissionRowsModel *rowsModel_;
  AdmissionFilterModel *filterModel_;
  AdmissionFilters filters_;
  QStringList classNames_;
  std::optional<Json> summary_;

  QVBoxLayout *kpiBox_ = nullptr;
  QVBoxLayout *filterBox_ = nullptr;
  QLineEdit *search_ = nullptr;
  QLabel *countLine_ = nullptr;
  QStackedWidget *listStack_ = nullptr;
  CardListView *list_ = nullptr;
  QLabel *emptyNote_ = nullptr;
  QPushButton *fromButton_ = nullptr;
  QPushButton *toButton_ = nullptr;
  QPushButton *clear_ = nullptr;
  QMenu *more_ = nullptr;
};

} // namespace kavrel::students
