#pragma once
// The office's list of the days the school is closed, with the sheet that adds, changes or
// removes one.
#include "core/values/json.h"
#include "features/common/form_sheet.h"
#include "features/common/loading_screen.h"

#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class PlatformTapField;
}

namespace kavrel::calendar {

class HolidayForm : public FormSheet {
  Q_OBJECT
public:
  // Edits `holiday`, or adds one when none is given.
  HolidayForm(std::optional<Json> holiday, QWidget *parent);
  const QString &start() const { return date_; }
  const QString &end() const { return end_; }
  const QString &type() const { return type_; }
  // What the list shows once the sheet has closed after a save.
  const QString &message() const { return message_; }
  // Picks the start date (false) or the end date (true).
  QCoro::Task<void> pick(bool endDate);
  void clearEnd();
  void chooseType(const QString &type);

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;
  QString failureText(const QString &message) const override { return message; }

private:
  void redrawDates();

  std::optional<Json> holiday_;
  QString date_, end_, type_, message_;
  QLineEdit *name_;
  QLineEdit *desc_;
  PlatformTapField *startField_;
  PlatformTapField *endField_;
  QPushButton *clearEnd_;
};

class HolidayAddScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit HolidayAddScreen(QWidget *parent = nullptr);
  const std::vector<Json> &holidays() const { return holidays_; }
  // Opens the sheet on `holiday`, or to add one.
  QCoro::Task<void> openForm(std::optional<Json> holiday);
  QCoro::Task<void> remove(Json holiday);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QCoro::Task<void> actions(Json holiday);

  std::vector<Json> holidays_;
  QVBoxLayout *list_;
};

} // namespace kavrel::calendar
