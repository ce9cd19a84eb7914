#pragma once
// The school's notification configuration: the "Additional" tab (the absent alert's time, the
// fee SMS switch, receipt texts and the attendance switches) and the "Notifications" tab (the
// channels of each kind of notification). Both "Update" buttons save the whole document.
#include "core/values/json.h"
#include "features/common/loading_screen.h"

#include <QMap>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace kavrel {
class PlatformSegments;
}

namespace kavrel::settings {

class NotificationConfigScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit NotificationConfigScreen(QWidget *parent = nullptr);
  // The document as edited, with the texts as typed.
  Json document() const;
  int tab() const { return tab_; }
  void chooseTab(int index);
  QCoro::Task<void> pickAbsentTime();
  QCoro::Task<void> save(QString success);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void build();
  QWidget *additional();
  QWidget *channels();
  QWidget *toggle(const char *key, const QString &label, const QString &explanation, QWidget *parent);
  QWidget *field(const char *key, const QString &label, const QString &note, int lines, QWidget *parent);
  QPushButton *updateButton(const QString &success, QWidget *parent);
  void syncButtons();

  Json doc_;
  bool readOk_ = false;
  bool saving_ = false;
  int tab_ = 0;
  QMap<QString, QLineEdit *> lines_;
  QMap<QString, QPlainTextEdit *> blocks_;
  QList<QPushButton *> updates_;
  QPushButton *timeButton_ = nullptr;
  PlatformSegments *tabs_;
  QStackedWidget *pages_;
};

} // namespace kavrel::settings
