#pragma once
// The signed-in user's six notification switches, stored as one preference document. Every
// change is sent at once with the document's other keys. Nothing can be saved until the
// document has been read: a save over a failed read would wipe the keys it could not see.
#include "features/common/loading_screen.h"

#include <QList>
#include <QMap>

class QCheckBox;
class QPushButton;

namespace kavrel::account {

struct NotificationPref {
  const char *key;
  QString title;
  QString description;
};
const QList<NotificationPref> &notificationPrefs();

class NotificationPrefsScreen : public LoadingScreen {
  Q_OBJECT
public:
  using Toggles = QMap<QString, bool>;
  explicit NotificationPrefsScreen(QWidget *parent = nullptr);

  const Toggles &toggles() const { return toggles_; }
  const Json &document() const { return document_; }
  bool saving() const { return saving_; }
  bool readDone() const { return readDone_; }
  QCoro::Task<void> save(Toggles next);
  static Toggles defaults();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void showToggles();
  void syncEnabled();

  Toggles toggles_ = defaults();
  Json document_ = Json::object();
  bool readDone_ = false;
  bool saving_ = false;
  QMap<QString, QCheckBox *> switches_;
  QPushButton *reset_;
};

} // namespace kavrel::account
