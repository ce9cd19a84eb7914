#pragma once
// Which pages the school's staff may open: per designation (its type and ticked pages) and per
// employee (an override that wins over the designation). Each save reads its document again
// just before writing and keeps what it does not edit; a save whose read fails writes nothing.
#include "core/values/models.h"
#include "features/common/loading_screen.h"

#include <QSet>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace kavrel {
class ApiClient;
}

namespace kavrel::access {

class PrivilegeTreeView;

class DesignationScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit DesignationScreen(QWidget *parent = nullptr);

  enum class Mode { teacher, designation };
  Mode mode() const { return mode_; }
  void setMode(Mode mode);
  const std::vector<Json> &designations() const { return designations_; }
  const std::vector<Json> &overrides() const { return overrides_; }
  const std::optional<StaffRecord> &selected() const { return selected_; }
  const QSet<QString> &workingGrant() const { return grant_; }
  QPushButton *saveButton() const { return save_; }
  QLineEdit *teacherSearch() const { return teacherSearch_; }
  PrivilegeTreeView *teacherTree() const { return teacherTree_; }

  void addDesignation(const QString &name);
  void removeDesignation(int index);
  void setDesignationType(int index, const QString &type);
  void setDesignationTicks(int index, const QSet<QString> &ticks);
  void pickTeacher(const StaffRecord &record);
  void setWorkingGrant(const QSet<QString> &grant);
  QCoro::Task<void> saveDesignations();
  QCoro::Task<void> saveTeacher(bool reset);
  QCoro::Task<void> askAdd();
  QCoro::Task<void> askRemove(int index, QString name);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void rebuildDesignations();
  void rebuildTeacher();
  void setSaving(bool on);
  QSet<QString> effective(const StaffRecord &record, bool ignoreOverride) const;
  // Whether a designation entry names the member (by designation, else by the profile's role).
  bool matchedDesignation(const StaffRecord &record) const;
  bool college() const;
  ApiClient *client() const;

  Mode mode_ = Mode::teacher;
  bool saving_ = false;
  bool loaded_ = false; // the stored documents were read: only then may a save write them
  std::vector<StaffRecord> staff_;
  std::vector<Json> overrides_;
  std::vector<Json> designations_;
  std::optional<StaffRecord> selected_;
  QSet<QString> grant_;
  QSet<QString> open_; // expanded designation cards, by entry id
  QPushButton *teacherTab_;
  QPushButton *designationTab_;
  QStackedWidget *pages_;
  QLineEdit *designationSearch_;
  QVBoxLayout *designationList_;
  QLineEdit *teacherSearch_;
  QVBoxLayout *teacherBody_;
  PrivilegeTreeView *teacherTree_ = nullptr;
  QPushButton *save_;
};

} // namespace kavrel::access
