#pragma once
// The platform's servers: where each school runs. A card per server with its key's last four
// characters and last answer, and the actions check, sync, status and a new key (shown once).
#include "core/values/json.h"
#include "features/common/form_sheet.h"
#include "features/superadmin/platform_kit.h"

#include <QHash>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QLineEdit;
class QVBoxLayout;

namespace kavrel {
class PlatformScaffold;
} // namespace kavrel

namespace kavrel::superadmin {

class ServersScreen : public ConsoleScreen {
  Q_OBJECT
public:
  explicit ServersScreen(QWidget *parent = nullptr);
  PlatformScaffold *scaffold() const { return scaffold_; }

  // "check", "sync" or "status" on one server; each server runs one action at a time, and an
  // action on another server leaves this one's mark alone.
  QCoro::Task<void> act(QString id, QString action, QString status = {});
  QCoro::Task<void> rotate(QString id);
  QCoro::Task<void> addServer();
  // The action running on a server, or "".
  QString running(const QString &id) const { return running_.value(id); }

private:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  void drawCards();
  QWidget *serverCard(const Json &server);
  QCoro::Task<void> showIssued(Json reply);
  const Json *find(const QString &id) const;

  std::vector<Json> servers_;
  QHash<QString, QString> running_;
  PlatformScaffold *scaffold_;
  QVBoxLayout *rows_;
};

// Registers a school server; closes with the reply that carries its key.
class AddServerSheet : public FormSheet {
  Q_OBJECT
public:
  explicit AddServerSheet(QWidget *parent);
  const Json &reply() const { return reply_; }
  QLineEdit *field(const QString &name) const;

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;
  QString failureText(const QString &message) const override;

private:
  void refreshReady();
  QString kind_;
  Json reply_;
  QLineEdit *code_, *name_, *region_, *apiUrl_, *portal_;
};

} // namespace kavrel::superadmin
