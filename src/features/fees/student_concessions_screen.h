#pragma once
// Concessions awarded to students for one academic year: the concession types, a form to award
// one, and the awards with their filters and decisions.
#include "core/values/models.h"
#include "features/common/loading_screen.h"

#include <QHash>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace kavrel {
class CardListView;
class CardModel;
} // namespace kavrel

namespace kavrel::fees {

class StudentSearchField;

struct Placement {
  QString classId;
  QString sectionId;
};

class StudentConcessionsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit StudentConcessionsScreen(QWidget *parent = nullptr);

  const std::vector<Json> &years() const { return years_; }
  const QString &yearId() const { return yearId_; }
  const std::vector<Json> &types() const { return types_; }
  bool typesFailed() const { return typesFailed_; }
  const std::vector<Json> &awards() const { return awards_; }
  bool awardsBusy() const { return awardsBusy_; }
  const std::optional<QString> &awardsError() const { return awardsError_; }
  const std::vector<Json> &classes() const { return classes_; }
  const QHash<QString, Placement> &placement() const { return placement_; }
  bool deciding() const { return deciding_; }
  // The loaded awards that pass the search, type, class and section filters.
  std::vector<Json> shownAwards(bool skipType = false) const;
  std::optional<Json> typeOf(const Json &id) const;

  void chooseYear(const QString &id);
  void setStatusFilter(const QString &status);
  void clearFilters();
  QCoro::Task<void> loadAwards();
  QCoro::Task<void> loadClasses();
  QCoro::Task<void> decide(Json award, QString status);
  QCoro::Task<void> award();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QCoro::Task<void> loadPlacement();
  void fillYears();
  void fillTypes();
  void fillClasses();
  void fillSections();
  void redrawAwards();

  struct Fetched {
    std::vector<Json> years;
    std::optional<std::vector<Json>> types;
  };
  std::shared_ptr<Fetched> fetched_ = std::make_shared<Fetched>();
  std::vector<Json> years_;
  QString yearId_;
  std::vector<Json> types_;
  bool typesFailed_ = false;
  bool typesLoading_ = false;
  std::vector<Json> awards_;
  bool awardsBusy_ = false;
  std::optional<QString> awardsError_;
  QString statusFilter_;
  QString search_;
  std::vector<Json> classes_;
  std::vector<Json> sections_;
  std::optional<StudentRecord> student_;
  QHash<QString, Placement> placement_;
  bool deciding_ = false;
  bool awarding_ = false;
  std::vector<Json> shown_;

  QComboBox *year_;
  QLabel *typesLine_;
  QWidget *form_;
  StudentSearchField *studentField_;
  QLabel *heading_;
  QWidget *pendingBox_;
  QPushButton *clear_;
  QComboBox *type_;
  QLabel *typeDetail_;
  QLineEdit *reason_;
  QLabel *problem_;
  QPushButton *submit_;
  QComboBox *status_;
  QLineEdit *searchField_;
  QComboBox *typeFilter_;
  QComboBox *classFilter_;
  QComboBox *sectionFilter_;
  QStackedWidget *stack_;
  QLabel *note_;
  CardModel *model_;
  CardListView *list_;
};

// "Percent 10%" style summary of a concession type for the form and the rows.
QString concessionTypeDetail(const Json &type);
// "10%", "10% (up to ₹5,000)" or "₹1,500": what a concession type takes off.
QString concessionValueText(const std::optional<Json> &type);
// The number without a needless fraction: 10 rather than 10.0, 12.5 as it is.
QString jsNumber(const Json &value);
// The confirmation of an award: approved at once, or waiting for approval.
QString awardToast(const Json &reply, const QString &studentName);
// concession, year (null when none) and reason (null when blank), in that order.
Json awardBody(const QString &reason, const QString &typeId, const QString &yearId);
// The type filter's choices (id, "Name (count)") over the awards that pass the other filters,
// sorted by label in any case; a chosen type with no award left stays with the count 0.
std::vector<std::pair<QString, QString>> awardTypeChoices(const std::vector<Json> &awards, const std::vector<Json> &types,
                                                          const QString &typeFilter);

} // namespace kavrel::fees
