#pragma once
// The office's route list with a search, and the sheet that adds or edits a route: its name,
// its two ends, the bus and driver picked from the records, the monthly fare and whether it runs.
#include "features/common/form_sheet.h"
#include "features/transport/transport_office.h"
#include "features/transport/transport_rules.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace kavrel {
class PlatformSearch;
}

namespace kavrel::transport {

// Each record's `data` text under `key`, in load order, empty ones dropped.
QStringList recordTexts(const std::vector<Json> &rows, const char *key);

class RouteFormSheet : public FormSheet {
  Q_OBJECT
public:
  // `route` is the edited route, or null for a new one; `drivers` are the driver records.
  RouteFormSheet(Json route, QStringList vehicles, QStringList driverNames, std::vector<Json> drivers, QWidget *parent);

  // The body a save sends, or a sentence when the fare does not read as rupees.
  struct Body {
    std::optional<Json> json;
    std::optional<QString> problem;
  };
  Body body() const;

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;
  QString failureText(const QString &message) const override;

private:
  Json route_;
  std::vector<Json> drivers_;
  QLineEdit *name_, *from_, *to_, *fare_;
  QComboBox *vehicle_, *driver_;
  QCheckBox *enabled_;
};

class ManageRouteScreen : public TransportOfficeScreen {
  Q_OBJECT
public:
  explicit ManageRouteScreen(QWidget *parent = nullptr);

  // Opens the sheet for a new route (null) or for `route`; reloads after a save.
  QCoro::Task<void> openForm(Json route);
  QCoro::Task<void> deleteRoute(Json route);
  void setSearch(const QString &text);

protected:
  void draw() override;

private:
  QString search_;
  PlatformSearch *searchBox_ = nullptr;
  QVBoxLayout *list_ = nullptr;
};

} // namespace kavrel::transport
