#pragma once
// The date sheet of one formal exam: one paper per subject with its day, times, room and
// marks, sent whole to replace the exam's papers. Save stays off until the sheet was read, so
// a failed read can never send an empty list over a real date sheet.
#include "core/values/json.h"
#include "features/common/loading_screen.h"
#include "features/exams/exams_kit.h"
#include "core/academic/school_hours.h"

#include <QDate>

#include <memory>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QPushButton;
class QVBoxLayout;

namespace kavrel::exams {

struct DatesheetRow {
  Json data;
  std::optional<QString> loadedDate; // none for a row added here
  std::optional<QString> marksFixed;  // why its maximum and pass marks stay, when they do
};

class DatesheetScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit DatesheetScreen(Json exam, QWidget *parent = nullptr);

  QCoro::Task<void> load() { return reload(); }
  void add();
  QCoro::Task<bool> save();
  const std::vector<std::shared_ptr<DatesheetRow>> &rows() const { return rows_; }
  bool loaded() const { return loaded_; }
  // Why no paper may change (a published or locked exam), when none may.
  const std::optional<QString> &fixedReason() const { return fixed_; }
  QPushButton *saveButton() const { return save_; }
  void removeRow(const DatesheetRow *row);
  void changed() { redraw(); }
  const Json &subjects() const { return subjects_; }

Q_SIGNALS:
  void saved();

protected:
  void showEvent(QShowEvent *e) override;
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void redraw();
  QCoro::Task<void> pickDay(std::weak_ptr<DatesheetRow> row, QString today);
  QCoro::Task<void> pickClock(std::weak_ptr<DatesheetRow> row, const char *key);
  QWidget *card(const std::shared_ptr<DatesheetRow> &row, int index, const QString &today);

  Json exam_;
  std::vector<std::shared_ptr<DatesheetRow>> rows_;
  Json subjects_ = Json::array();
  int cap_ = 0;
  std::optional<QString> fixed_;
  bool loaded_ = false, saving_ = false, started_ = false;
  SchoolHoursOnce hours_;
  QVBoxLayout *list_;
  QWidget *listPage_;
  QPushButton *save_ = nullptr;
};

} // namespace kavrel::exams
