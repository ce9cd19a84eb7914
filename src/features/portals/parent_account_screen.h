#pragma once
// The guardian's own account in six tabs: the school's record of them and their children, the
// sign-in and security controls, and four tabs of personal preferences that save themselves.
#include "core/values/json.h"
#include "features/portals/parent_data.h"

#include <QWidget>
#include <deque>
#include <memory>
#include <optional>
#include <vector>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace kavrel {
class LoadingPanel;
}

namespace kavrel::portals {

enum class ParentAccountTab { profile, security, notifications, preferences, payments, privacy };

// The button that asks the school office to correct the guardian's details.
class AskOfficeButton : public QWidget {
  Q_OBJECT
public:
  explicit AskOfficeButton(QWidget *parent = nullptr);
  bool loading() const { return loading_; }
  const std::optional<Json> &contact() const { return contact_; }

protected:
  void showEvent(QShowEvent *e) override;

private:
  QCoro::Task<void> load();
  void draw();
  bool loading_ = true;
  bool started_ = false;
  std::optional<Json> contact_;
  QVBoxLayout *box_;
};

class ParentAccountScreen : public QWidget {
  Q_OBJECT
public:
  explicit ParentAccountScreen(ParentAccountTab tab, QWidget *parent = nullptr);
  ParentAccountTab tab() const { return tab_; }
  void selectTab(ParentAccountTab tab);
  bool profileLoading() const { return profileLoading_; }
  const std::optional<Json> &profile() const { return profile_; }
  const std::vector<ChildInfo> &kids() const { return children_; }
  const std::optional<QString> &defaultChild() const { return defaultChild_; }
  const std::optional<Json> &document() const { return document_; }
  bool prefsFailed() const { return loadFailed_; }
  int pendingSaves() const;
  bool saveFailed() const;
  bool exporting() const { return exporting_; }
  QString saveStatusText() const;

  QCoro::Task<void> loadProfile(bool fresh);
  QCoro::Task<void> loadPrefs();
  // Applies a change at once and queues its save behind the earlier ones.
  void set(const Json &patch);
  Json values() const;
  QCoro::Task<void> runExport(bool spreadsheet);
  QCoro::Task<void> refresh();

Q_SIGNALS:
  void drawn();

protected:
  void showEvent(QShowEvent *e) override;

private:
  struct Saves;
  void scheduleDraw();
  void draw();
  void drawProfile(QVBoxLayout *col);
  void drawSecurity(QVBoxLayout *col);
  void drawNotifications(QVBoxLayout *col, const Json &v);
  void drawPreferences(QVBoxLayout *col, const Json &v);
  void drawPayments(QVBoxLayout *col, const Json &v);
  void drawPrivacy(QVBoxLayout *col, const Json &v);
  QWidget *select(const QString &key, const Json &v);
  QWidget *toggle(const QString &id, bool on, const QString &key, const QString &spoken);
  // The profile and security tabs load with the profile, the four others with the preferences:
  // each set draws its own loading and failure.
  struct Side {
    LoadingPanel *panel;
    QScrollArea *scroll;
    QWidget *holder;
    QWidget *content = nullptr;
  };
  Side side(bool prefs);
  bool onPrefsSide() const;
  Side &shownSide() { return onPrefsSide() ? prefsSide_ : profileSide_; }
  QCoro::Task<Json> fetchProfile();
  QCoro::Task<Json> fetchPrefs();

  ParentAccountTab tab_;
  bool started_ = false;
  bool drawPending_ = false;
  bool profileLoading_ = true;
  std::optional<Json> profile_;
  std::vector<ChildInfo> children_;
  std::optional<QString> defaultChild_;
  bool childrenFailed_ = false;
  std::optional<Json> document_;
  bool loadFailed_ = false;
  bool exporting_ = false;
  bool freshProfile_ = false;
  std::shared_ptr<Saves> saves_;
  QTabBar *tabs_;
  QLabel *status_;
  QStackedWidget *sides_;
  Side profileSide_, prefsSide_;
};

} // namespace kavrel::portals
