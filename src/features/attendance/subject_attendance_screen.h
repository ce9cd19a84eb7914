#pragma once
// One section's attendance in every subject over a range of days, from the period register,
// with the students under a required percentage picked out and the table exported as CSV.
// A reply for a section or range no longer chosen is dropped.
#include "core/values/json.h"
#include "core/values/kv_rules.h"
#include "features/attendance/handoff.h"
#include "features/common/loading_screen.h"

#include <QDate>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QLineEdit;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kavrel {
class DateControl;
}

namespace kavrel::attendance {


// The required percentage as typed: its trimmed text when it reads as a number other than
// zero, else "75".
QString requiredText(const QString &typed);
double requiredValue(const QString &typed);

// The export of a report: header and rows.
struct SubjectTable {
  QStringList header;
  QList<QStringList> rows;
};
SubjectTable subjectTable(const Json &report);

class SubjectAttendanceScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit SubjectAttendanceScreen(QWidget *parent = nullptr);

  void chooseSection(const QString &id);
  void setFrom(const QDate &day);
  void setTo(const QDate &day);
  QCoro::Task<void> exportTable();

  const std::vector<Choice> &sectionChoices() const { return sections_; }
  const std::optional<Json> &report() const { return report_; }
  QLineEdit *requiredField() const { return required_; }
  QToolButton *exportButton() const { return export_; }
  QWidget *body() const { return body_; }
  QString exportName() const;

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;
  void showEvent(QShowEvent *e) override;

private:
  struct Read {
    Json report;
    QDate from, to;
  };
  void showPicker();
  void showReport();

  std::vector<Choice> sections_;
  std::optional<QString> section_;
  QDate from_;
  QDate to_;
  std::optional<Json> report_;
  QDate reportFrom_, reportTo_; // the range the held report was read for
  Handoff<Read> fetched_;
  bool choicesAsked_ = false;

  QVBoxLayout *pickerSlot_;
  QWidget *picker_ = nullptr;
  DateControl *fromField_;
  DateControl *toField_;
  QLineEdit *required_;
  QToolButton *export_;
  QVBoxLayout *bodySlot_;
  QWidget *body_ = nullptr;
};

} // namespace kavrel::attendance
