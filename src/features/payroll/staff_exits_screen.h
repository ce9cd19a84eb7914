#pragma once
// Staff leavings from the notice to the full and final settlement: the list by stage, the form
// that records a leaving, and the detail page that takes one exit through acceptance, the
// clearance checklist, the settlement and completion. The server keeps every stage and figure.
#include "core/values/bounded_number.h"
#include "core/values/models.h"
#include "features/common/failure_as_said.h"

#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class KvChip;
class KvChoice;
}

namespace kavrel {
class DateControl;
}

namespace kavrel::payroll_hr {


// The pill of an exit's stage; an unknown stage shows its own text in grey.
KvChip *exitStatusPill(const QString &status);
// "3 of 5": how many clearance items are done, of all.
QString clearanceText(const Json &exit);
// The settlement's net in rupees, or "—" without a saved one.
QString settlementText(const Json &exit);
// The notice field read as whole days, 0 to 365 (blank: none given, sent as 0); anything else is
// refused with its sentence and nothing is sent.
BoundedNumber noticeDays(const QString &typed);

class StaffExitsScreen : public FailureAsSaidScreen {
  Q_OBJECT
public:
  explicit StaffExitsScreen(QWidget *parent = nullptr);
  const QString &filter() const { return filter_; }
  void setFilter(const QString &filter);
  const std::vector<Json> &rows() const { return rows_; }
  // Pushes the detail of an exit; the list reads again when it closes.
  QWidget *openExit(const Json &exit);
  // Pushes the form; a recorded leaving shows "In progress" and opens its detail.
  QWidget *addExit();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QWidget *card(const Json &row);
  void drawSegments();
  QCoro::Task<void> recorded(Json exit);

  QString filter_ = QStringLiteral("open");
  std::vector<Json> rows_;
  std::vector<QPushButton *> segments_;
  QVBoxLayout *list_;
};

class ExitForm : public QWidget {
  Q_OBJECT
public:
  explicit ExitForm(QWidget *origin, QWidget *parent = nullptr);
  QCoro::Task<void> init();
  const std::vector<StaffRecord> &staff() const { return staff_; }
  void choose(const QString &staffId);
  void setKind(const QString &kind);
  void setSubmittedOn(const QString &day);
  void setLastWorkingDay(const QString &day);
  QLineEdit *notice() const { return notice_; }
  QPlainTextEdit *reason() const { return reason_; }
  QPushButton *recordButton() const { return record_; }
  QString errorText() const;
  Json body() const;
  QCoro::Task<void> save();

Q_SIGNALS:
  void recorded(Json exit);

private:
  void drawStaff();
  void refresh();

  QPointer<QWidget> origin_;
  std::vector<StaffRecord> staff_;
  bool loading_ = true;
  std::optional<QString> chosen_;
  QString kind_ = QStringLiteral("resignation");
  QString submitted_, lastDay_;
  bool saving_ = false;
  std::optional<QString> error_;
  QVBoxLayout *staffBox_;
  DateControl *submittedField_;
  DateControl *lastDayField_;
  QLineEdit *notice_;
  QPlainTextEdit *reason_;
  QWidget *errorBox_;
  QLabel *errorLabel_;
  QPushButton *record_;
};

// One settlement line on the page: its editors live as long as the line.
struct SettlementLine {
  QString key, kind;
  Json basis;
  QLineEdit *label = nullptr;
  QLineEdit *amount = nullptr;
  QWidget *box = nullptr;
  // The amount as typed; grouping commas are read ("35,000"); nothing when it is no amount.
  std::optional<double> value() const;
  Json toJson() const;
};

class ExitDetail : public QWidget {
  Q_OBJECT
public:
  ExitDetail(Json exit, QWidget *origin, QWidget *parent = nullptr);
  ~ExitDetail() override;

  const Json &exit() const { return x_; }
  QCoro::Task<void> loadSettlement();
  QCoro::Task<void> accept();
  QCoro::Task<void> withdraw();
  QCoro::Task<void> tick(const QString &key, bool done);
  QCoro::Task<void> saveSettlement();
  QCoro::Task<void> complete();
  QCoro::Task<void> completeConfirmed();
  void useSuggestion();
  void addLine();
  void removeLine(int index);
  int lineCount() const { return int(lines_.size()); }
  SettlementLine &line(int index) { return *lines_[size_t(index)]; }
  // Payable, to recover and net of the lines as typed.
  std::array<double, 3> totals() const;
  // The first line that cannot be saved, as a sentence; empty when all can.
  QString linesProblem() const;
  bool locked() const;
  bool busy() const { return busy_; }
  QPushButton *saveSettlementButton() const { return saveLines_; }
  QPushButton *completeButton() const { return complete_; }

private:
  QCoro::Task<void> mutate(QString method, QString path, Json body, QString done);
  void setLines(const std::vector<Json> &rows);
  void draw();
  void drawLines();
  void refreshTotals();
  QWidget *lineBox(SettlementLine &line);
  QWidget *step(int number, const QString &title, bool done, QWidget *body);
  QString base() const;

  Json x_;
  QPointer<QWidget> origin_;
  std::optional<Json> settlement_;
  std::optional<QString> settlementError_;
  std::vector<std::unique_ptr<SettlementLine>> lines_;
  bool linesRead_ = false;
  bool busy_ = false;
  QVBoxLayout *steps_;
  QWidget *settlementBody_;
  QVBoxLayout *settlementCol_;
  QLabel *settlementTitle_ = nullptr;
  QVBoxLayout *linesCol_ = nullptr;
  QLabel *totalsTop_ = nullptr;
  QLabel *totalsNet_ = nullptr;
  QLabel *linesProblem_ = nullptr;
  QPushButton *saveLines_ = nullptr;
  QPushButton *complete_ = nullptr;
};

} // namespace kavrel::payroll_hr
