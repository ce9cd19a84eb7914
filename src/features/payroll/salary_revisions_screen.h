#pragma once
// Salary revisions and the yearly increments: change one employee's pay from a date, with the
// arrears of months already paid previewed by the server first; give the increments of a
// month to those whose pay scale falls due then; and the history of every change to pay.
#include "core/values/models.h"
#include "features/common/failure_as_said.h"

#include <QStringList>
#include <array>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace kavrel {
class KvChoice;
}

namespace kavrel {
class DateControl;
}

namespace kavrel::payroll_hr {


// The pay components in order, by key and label.
const std::array<std::pair<const char *, const char *>, 5> &payComponents();
// "Increment", …; a kind outside the four as its own text.
QString revisionKindLabel(const QString &kind);
// The employee's pay now, one number per component key; all 0 without an employee.
Json currentPayOf(const std::optional<StaffRecord> &staff);
// Basic, DA, HRA and other allowances; deductions are no part of it.
double grossOf(const Json &pay);
// "PRT Level 1 (₹25,000 to ₹40,000)", or "TGT (₹32,000+)" without a maximum.
QString scaleChoiceLabel(const Json &scale);
// The amber warning of a new basic outside its chosen scale; empty when inside.
QString outsideScaleWarning(const Json &scale, double basic);
// The preview's lines: the gross change, then the arrears month by month and their total.
QStringList previewLines(const Json &preview, const QString &effectiveFrom);

class ReviseTab : public FailureAsSaidScreen {
  Q_OBJECT
public:
  explicit ReviseTab(QWidget *parent = nullptr);

  const std::vector<StaffRecord> &staff() const { return staff_; }
  void pick(std::optional<QString> staffId);
  void setKind(const QString &kind);
  void setEffectiveFrom(const QString &day);
  void setScale(const QString &scaleId);
  QLineEdit *amountField(int index) const { return amounts_[size_t(index)]; }
  QLineEdit *orderField() const { return order_; }
  QLineEdit *reasonField() const { return reason_; }
  QPushButton *previewButton() const { return previewButton_; }
  QPushButton *saveButton() const { return saveButton_; }
  const std::optional<Json> &preview() const { return preview_; }
  QString previewError() const;
  // The first amount that cannot be sent, as a sentence; empty when all can.
  QString amountProblem() const;
  Json body() const;
  QCoro::Task<void> doPreview();
  QCoro::Task<void> apply();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  std::optional<StaffRecord> person() const;
  Json nextPay() const;
  void drawEmployee();
  void drawScale();
  void drawPreview();
  void refresh();
  void clearPreview();

  std::vector<StaffRecord> staff_;
  std::vector<Json> scales_;
  std::optional<QString> chosen_;
  QString kind_ = QStringLiteral("increment");
  QString effective_;
  QString scaleId_;
  std::optional<Json> preview_;
  std::optional<QString> previewError_;
  bool working_ = false;

  QVBoxLayout *employeeBox_;
  QVBoxLayout *scaleBox_;
  KvChoice *kindChoice_;
  DateControl *dateField_;
  QWidget *below_;
  std::array<QLineEdit *, 5> amounts_{};
  std::array<QLabel *, 5> nowLabels_{};
  QLabel *grossNow_;
  QLabel *grossNew_;
  QLabel *outside_;
  QLabel *amountProblem_;
  QLineEdit *order_;
  QLineEdit *reason_;
  QPushButton *previewButton_;
  QPushButton *saveButton_;
  QWidget *previewErrorBox_;
  QLabel *previewErrorLabel_;
  QVBoxLayout *previewBox_;
};

class IncrementTab : public FailureAsSaidScreen {
  Q_OBJECT
public:
  explicit IncrementTab(QWidget *parent = nullptr);

  const QString &month() const { return month_; }
  void setMonth(const QString &month);
  const std::vector<Json> &rows() const { return rows_; }
  // The ids to be given: every row that can be, until a tick changes it.
  QStringList selection() const;
  void tick(const QString &staffId, bool on);
  void setScaleAllowances(bool on);
  QLineEdit *orderField() const { return order_; }
  QPushButton *giveButton() const { return give_; }
  Json body() const;
  QCoro::Task<void> apply();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void draw();
  void drawButton();

  QString month_;
  std::vector<Json> rows_;
  std::optional<QStringList> explicit_;
  bool allowances_ = true;
  bool applying_ = false;
  DateControl *stepper_;
  QLineEdit *order_;
  QCheckBox *allowancesBox_;
  QVBoxLayout *list_;
  QPushButton *give_;
};

// Whether a due row can be given: not given yet and not at the top of its scale.
bool incrementCanBeGiven(const Json &row);
// "Give 3 increments", "Give 1 increment".
QString giveLabel(qsizetype n);
// "3 increments given", "1 increment given; ₹4,500 arrears in the next run".
QString incrementsGivenSentence(const Json &reply);

class RevisionHistoryTab : public FailureAsSaidScreen {
  Q_OBJECT
public:
  explicit RevisionHistoryTab(QWidget *parent = nullptr);
  const std::vector<Json> &rows() const { return rows_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QWidget *card(const Json &row) const;

  std::vector<Json> rows_;
  QVBoxLayout *list_;
};

// "—", or the arrears and whether they were paid: "₹4,500 · owed", "₹4,500 · paid in May 2025".
QString arrearsText(const Json &row);

class SalaryRevisionsScreen : public QWidget {
  Q_OBJECT
public:
  explicit SalaryRevisionsScreen(QWidget *parent = nullptr);
  ReviseTab *reviseTab() const { return revise_; }
  IncrementTab *incrementTab() const { return increment_; }
  RevisionHistoryTab *historyTab() const { return history_; }
  QTabWidget *tabs() const { return tabs_; }

private:
  QTabWidget *tabs_;
  ReviseTab *revise_;
  IncrementTab *increment_;
  RevisionHistoryTab *history_;
};

} // namespace kavrel::payroll_hr
