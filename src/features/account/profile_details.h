#pragma once
// The profile's "Personal details" page: one card per section, asked for afresh at every redraw.
#include "features/account/profile_view.h"

#include <QWidget>
#include <functional>
#include <qcoro6/qcoro/qcorotask.h>

class QVBoxLayout;

namespace kavrel::account {

class ProfileDetailsScreen : public QWidget {
  Q_OBJECT
public:
  using Sections = std::function<QList<ProfileSection>()>;
  // `edit` answers whether the profile changed (null: no "Edit Profile").
  using Edit = std::function<QCoro::Task<bool>(QWidget *context)>;
  ProfileDetailsScreen(Sections sections, Edit onEdit, bool parent, QWidget *parentWidget = nullptr);
  void redraw();
  QCoro::Task<void> edit();

private:
  Sections sections_;
  Edit edit_;
  bool forParent_;
  QVBoxLayout *cards_;
};

// A titled card of label and value lines (labels in a 128-point column).
QWidget *profileSectionCard(const ProfileSection &section, QWidget *parent = nullptr);

} // namespace kavrel::account
