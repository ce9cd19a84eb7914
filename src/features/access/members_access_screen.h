#pragma once
// The principal's console of the school's members: counts, a search, four filters and pages of
// ten; a menu per member (details, edit, resend invite, suspend or reactivate, remove); adding
// and inviting members, bulk invites, resending every pending invite, changing a role or
// disabling access by picking a member; the filtered list as CSV; and the access hierarchy.
// Temporary passwords the service makes are shown once, with a copy action, and kept nowhere.
#include "core/access/school_members.h"
#include "features/common/loading_screen.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace kavrel {
class ApiClient;
class CardListView;
class CardModel;
} // namespace kavrel

namespace kavrel::access {

class MembersAccessScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit MembersAccessScreen(QWidget *parent = nullptr);

  const std::vector<SchoolMember> &members() const { return members_; }
  std::vector<SchoolMember> filtered() const;
  MemberFilters &filters() { return filters_; }
  int storedPage() const { return page_; }
  void setPage(int page);
  QLineEdit *searchField() const { return search_; }
  QComboBox *roleFilter() const { return role_; }
  QLabel *pageCaption() const { return caption_; }
  QPushButton *previousButton() const { return previous_; }
  QPushButton *nextButton() const { return next_; }
  CardListView *list() const { return list_; }
  QMenu *moreMenu() const { return more_; }
  QWidget *kpiRow() const { return kpis_; }

  // The menu's and the row menu's operations.
  QCoro::Task<void> addMember(bool invite);
  QCoro::Task<void> bulkInvite();
  QCoro::Task<void> bulkInviteText(QString text);
  QCoro::Task<void> resendAllPending();
  QCoro::Task<void> pickAndAct(bool changeRole);
  QCoro::Task<void> edit(SchoolMember m);
  QCoro::Task<void> resend(SchoolMember m);
  QCoro::Task<void> toggleSuspend(SchoolMember m);
  QCoro::Task<void> remove(SchoolMember m);
  QCoro::Task<void> rowMenu(SchoolMember m);
  QCoro::Task<void> view(SchoolMember m);
  QCoro::Task<void> exportAccessList();
  QCoro::Task<void> accessHierarchy();
  void resetFilters();
  bool isOwn(const SchoolMember &m) const;
  // The writes of the member sheets: a create gives the service's reply.
  QCoro::Task<Json> createMember(QString email, QString name, QString role, QString status);
  QCoro::Task<void> sendUpdate(QString membershipId, Json body);
  std::optional<QString> schoolId() const;

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void refresh();
  void rebuildOptions();
  void say(const QString &text);
  QCoro::Task<void> update(SchoolMember m, QString message, std::optional<QString> role, std::optional<QString> status);
  QCoro::Task<void> showTempPassword(QString name, Json reply);
  QCoro::Task<void> showTempPasswords(QString title, QStringList lines);
  ApiClient *client() const;

  std::vector<SchoolMember> members_;
  std::vector<SchoolMember> shown_;
  MemberFilters filters_;
  int page_ = 1;
  QWidget *kpis_;
  QLineEdit *search_;
  QComboBox *role_;
  QComboBox *status_;
  QComboBox *dept_;
  QComboBox *scope_;
  CardModel *model_;
  CardListView *list_;
  QWidget *noMatch_;
  QLabel *caption_;
  QLabel *pageLabel_;
  QPushButton *previous_;
  QPushButton *next_;
  QMenu *more_;
  QPushButton *fab_ = nullptr;
};

} // namespace kavrel::access
