#pragma once
// The teacher's own account: "Profile" (who they are to the school, from the staff record,
// with the classes and subjects worked out from the timetable and assignments; the phone can
// be corrected) and "Security" (password, sign-in e-mail, account, device, switching school,
// privacy and sign out).
#include "core/values/models.h"
#include "features/common/loading_screen.h"

#include <memory>

class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace kavrel::teacher {

QString accountInitials(const QString &name);

class TeacherAccountScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit TeacherAccountScreen(int initialTab, QWidget *parent = nullptr);

  int currentTab() const;
  void showTab(int index);
  const std::optional<StaffRecord> &staff() const { return staff_; }
  QString classesText() const { return classes_; }
  QString subjectsText() const { return subjects_; }
  QString fullName() const;
  QString roleLabel() const;
  QCoro::Task<void> editPhone();
  QCoro::Task<void> changePassword();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void redraw();
  struct Loaded {
    std::optional<StaffRecord> staff;
    std::optional<QString> classes, subjects;
  };
  std::shared_ptr<Loaded> fetched_ = std::make_shared<Loaded>();
  std::optional<StaffRecord> staff_;
  QString classes_ = u"—"_s, subjects_ = u"—"_s;
  bool loaded_ = false;
  bool readOnce_ = false;
  QTabBar *tabs_;
  QStackedWidget *stack_;
  QVBoxLayout *profile_ = nullptr;
  QVBoxLayout *security_ = nullptr;
};

} // namespace kavrel::teacher
