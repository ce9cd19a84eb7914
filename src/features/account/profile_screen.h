#pragma once
// The signed-in user's own profile: a header, the account rows (details, password,
// notifications, switching school), the privacy rows and "Sign out". Every role has one: a
// parent sees the guardian record, a student the student profile, the others the staff record.
// A failed read shows nothing new: the page keeps what it showed ("—" at first).
#include "features/account/profile_view.h"
#include "features/common/loading_screen.h"

#include <QPointer>
#include <memory>

class QLabel;
class QVBoxLayout;

namespace kavrel::account {

class ProfileDetailsScreen;

class ProfileScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit ProfileScreen(QWidget *parent = nullptr);

  ProfileView view() const;
  QString roleLine() const;
  const ProfileData &data() const { return data_; }
  // Whether "Edit Profile" is offered (a teacher whose staff record was read).
  bool canEditPhone() const;
  ProfileDetailsScreen *openDetails();
  QCoro::Task<bool> editPhone(QWidget *context);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  ProfileSessionFacts facts() const;
  void redraw();

  ProfileData data_;
  std::shared_ptr<ProfileData> fetched_ = std::make_shared<ProfileData>();
  QVBoxLayout *page_ = nullptr;
  QPointer<ProfileDetailsScreen> details_;
  // the student's extras load once and are kept across redraws
  QPointer<QWidget> extras_;
  bool listening_ = false;
  bool readOnce_ = false;
};

} // namespace kavrel::account
