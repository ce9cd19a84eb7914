#pragma once
// The staff view of one student: the header, the academic session shown, and nine tabs
// (overview, attendance, results, conduct, identifiers, guardians, fees, documents, history).
// Everything tied to a year follows the chosen session.
#include "core/records/student_profile_data.h"
#include "core/values/models.h"
#include "features/common/loading_screen.h"

#include <QPointer>
#include <memory>

class QVBoxLayout;

namespace kavrel::students {

class StudentProgressStore;

// One identifier line of the profile: a label and its value as stored.
struct IdentifierLine {
  QString label;
  QString value;
};
std::vector<IdentifierLine> studentIdentifiers(const Json &profile, const QString &busRide);
QString studentBusRide(const std::vector<Json> &assignments, const std::vector<Json> &routes, const QString &studentId);
std::vector<Json> studentPromotions(const std::vector<Json> &records, const QString &studentId);

class StudentProfileScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit StudentProfileScreen(QString studentId, QWidget *parent = nullptr);
  ~StudentProfileScreen() override;

  const QString &studentId() const { return studentId_; }
  const QString &tab() const { return tab_; }
  void chooseTab(const QString &key);
  void chooseSession(const QString &yearId);
  std::vector<ProfileSession> sessions() const;
  std::optional<ProfileSession> chosenSession() const;
  SessionRange range() const;
  StudentProgressStore *store() const { return store_.get(); }
  QWidget *tabContent() const { return tabContent_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;
  void resizeEvent(QResizeEvent *e) override;

private:
  struct Facts;
  Facts facts() const;
  void redraw();
  void redrawTab();
  // `delivery`: the store has news, and the redraw shows its failures instead of reading again.
  void scheduleTabRedraw(bool delivery = false);
  QWidget *headerCards(const Facts &f);
  QWidget *overview(const Facts &f);
  QWidget *buildTab(const Facts &f);

  QString studentId_;
  Json student_;
  Json class_;
  Json section_;
  std::vector<Json> guardians_, promotions_, enrollments_, years_, customFields_;
  std::vector<Invoice> invoices_;
  QString busRide_;
  QString tab_ = u"overview"_s;
  QString chosenYearId_;
  QString resultsExam_, resultsRangeKey_;
  std::unique_ptr<StudentProgressStore> store_;
  QWidget *page_ = nullptr;
  QVBoxLayout *column_ = nullptr;
  QWidget *tabContent_ = nullptr;
  QVBoxLayout *tabBox_ = nullptr;
  bool redrawQueued_ = false;
  bool deliveryQueued_ = false;
};

} // namespace kavrel::students
