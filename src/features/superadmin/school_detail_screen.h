#pragma once
// One tenant school, reached from the tenant console: its facts and logo, quick actions (the
// principal portal, the owner's password, suspension, deletion), the AI link ID, plan and
// status, the subscription term kept in the platform directory, and its members. The logo,
// the term and the members are read side by side; each part shows its own failure in its card.
#include "core/values/json.h"
#include "features/common/loading_screen.h"

#include <QDate>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QVBoxLayout;

namespace kavrel {
class Session;
}

namespace kavrel::superadmin {

enum class SchoolsMode;

class SchoolDetailScreen : public LoadingScreen {
  Q_OBJECT
public:
  SchoolDetailScreen(Json school, SchoolsMode mode, QWidget *parent = nullptr);

  // The members or the term read again on their own, under their card's bar.
  QCoro::Task<void> loadMembers();
  QCoro::Task<void> loadTerm();
  QCoro::Task<void> savePlan();
  QCoro::Task<void> toggleSuspend();
  QCoro::Task<void> deleteSchool();
  QCoro::Task<void> resetOwnerPassword();
  QCoro::Task<void> saveTerm();
  QCoro::Task<void> syncDirectory();
  QCoro::Task<void> addMember();
  QCoro::Task<void> removeMember(Json member);
  QCoro::Task<void> saveLogo(QString url, QString name);

  void setPlan(const QString &plan) { plan_ = plan, draw(); }
  void setStatus(const QString &status) { status_ = status, draw(); }
  void setTerm(std::optional<QDate> start, std::optional<QDate> end) { start_ = start, end_ = end, draw(); }
  const QString &savedStatus() const { return savedStatus_; }
  const std::vector<Json> &members() const { return members_; }
  bool deleting() const { return deleting_; }

Q_SIGNALS:
  // The school was deleted; the page is leaving.
  void deleted();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QString id() const;
  QString name() const;
  QString owner() const;
  Session *session() const;
  QCoro::Task<bool> confirm(QString title, QString body, QString action);
  QCoro::Task<void> patch(Json body, QString okMessage);
  QCoro::Task<void> pickTermDate(bool first);
  void close();
  void applyMembers(const Json &part);
  void applyLogo(const Json &part);
  void applyTerm(const Json &part);
  void draw();
  QWidget *headerCard();
  QWidget *logoCard();
  QWidget *actionsCard();
  QWidget *linkCard();
  QWidget *detailsCard();
  QWidget *peopleCard();
  QWidget *subscriptionCard();
  QWidget *termCard();
  QWidget *membersCard();

  const Json school_;
  SchoolsMode mode_;
  QString plan_, status_, savedStatus_;
  // platform directory
  std::optional<Json> row_;
  QString termState_ = QStringLiteral("loading");
  QString termError_;
  std::optional<int> servers_;
  QString subscription_ = QStringLiteral("active");
  std::optional<QDate> start_, end_;
  bool savingTerm_ = false, saving_ = false, resetting_ = false, syncing_ = false, deleting_ = false;
  // logo
  QString logo_, logoName_;
  bool logoLoading_ = true, logoSaving_ = false;
  QString logoError_;
  // members
  std::vector<Json> members_;
  bool membersBusy_ = true;
  QString membersError_;
  QVBoxLayout *cards_;
};

} // namespace kavrel::superadmin
