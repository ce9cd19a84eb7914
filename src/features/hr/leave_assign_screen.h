/*
 * Keeps one load's staff, raw leave types, allotments and leave requests, with an optional chosen
 * employee and a day field per leave type name.
 */
#pragma once
// The office sets one employee's days of each leave type, beside what was used this year.
#include "core/values/models.h"
#include "features/common/loading_screen.h"

#include <QHash>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::hr {

class LeaveAssignScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit LeaveAssignScreen(QWidget *parent = nullptr);

  void chooseEmployee(const QString &id);
  // Gives null when no field is held under that name, so a caller checks before use.
  QLineEdit *daysField(const QString &typeName) const { return fields_.value(typeName); }
  QCoro::Task<void> save();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void hydrate();
  void draw();
  void drawFigures();
  QLineEdit *fieldFor(const QString &name);

  std::vector<StaffRecord> staff_;
  std::vector<Json> types_;
  Json allotments_ = Json::object();
  std::vector<LeaveRequest> requests_;
  // An empty optional means no employee is chosen, which an empty id could not say as clearly.
  std::optional<QString> chosen_;
  QHash<QString, QLineEdit *> fields_;
  bool saving_ = false;
  QVBoxLayout *column_ = nullptr;
  QPushButton *save_ = nullptr;
};

} // namespace kavrel::hr
