#pragma once
// One office form with three uses: raise and collect a fee, add an extra fee to the dues, or take
// a discount off the open dues, for every student, a class, or one student of a class. Applied
// student by student after one confirmation; nothing is undone when a later student fails.
#include "core/values/models.h"
#include "features/common/loading_screen.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kavrel {
class ApiClient;
}

namespace kavrel::fees {

enum class FeeFormAction { payment, extraFee, discount };

// The discount one open balance gets: a percentage of it to the paisa (halves away from zero),
// or the entered rupees up to the balance.
double discountFor(double outstanding, double value, bool percent);
// The amount as the confirmation writes it: whole without a decimal point typed, else with at
// least one decimal ("1500.00" shows as 1500.0).
QString confirmAmount(double amount, bool typedDecimal);

class FeeStudentFormScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit FeeStudentFormScreen(FeeFormAction action, QWidget *parent = nullptr);

  FeeFormAction action() const { return action_; }
  QString title() const;
  const std::optional<QString> &errorText() const { return error_; }
  const std::optional<QString> &resultText() const { return result_; }
  bool working() const { return busy_; }

  // The choices, as the form's handlers set them.
  void setMode(const QString &mode);
  void setSession(const QString &session);
  void setClass(const QString &className);
  void setStudent(const std::optional<QString> &id);
  void setFeeType(const QString &feeType);
  void setPercent(bool on);
  void setPaymentMode(const QString &mode);

  std::vector<const StudentRecord *> classStudents() const;
  std::vector<const StudentRecord *> targets() const;
  // The amount when every check passes; else the first problem is the error text.
  std::optional<double> validate();
  QCoro::Task<void> submit();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  bool needClass() const;
  bool needStudent() const;
  void fillStudents();
  void redraw();
  // What a run that stopped part-way has done, so that a retry with the same choices does only
  // the rest: no student is billed, paid or discounted twice.
  struct RunProgress {
    QString key;
    QSet<QString> doneStudents;
    QSet<QString> touchedStudents;   // at least one discount went out for them
    QSet<QString> discountedInvoices;
    QHash<QString, QString> unpaid;  // student id -> invoice raised for them but not paid
    QHash<QString, QString> unpaidLabel;
    QHash<QString, Json> unpaidDue;  // what that invoice asks, as its payment is sent
    qint64 done = 0;
    qint64 skipped = 0;
    qint64 totalPaise = 0;
    qint64 concessionPaise = 0; // taken off the bills raised by the students' concessions
  };
  // The paise discounted for one student.
  static QCoro::Task<qint64> discountStudent(ApiClient *client, StudentRecord s, double value, bool percent,
                                             QString reason, RunProgress *progress);

  struct Fetched {
    QStringList sessions;
    QStringList classNames;
    std::vector<StudentRecord> students;
    QHash<QString, QString> classOfSection;
    QStringList feeTypes;
  };
  std::shared_ptr<Fetched> fetched_ = std::make_shared<Fetched>();
  FeeFormAction action_;
  QStringList sessions_;
  QStringList classNames_;
  std::vector<StudentRecord> students_;
  QHash<QString, QString> classOfSection_;
  QStringList feeTypes_;
  QString mode_;
  QString session_;
  QString class_;
  QString feeType_;
  QString paymentMode_ = u"cash"_s;
  std::optional<QString> studentId_;
  bool percent_ = true;
  bool busy_ = false;
  std::optional<QString> error_;
  std::optional<QString> result_;
  std::optional<RunProgress> progress_;

  QComboBox *modePick_;
  QComboBox *sessionPick_;
  QWidget *classRow_;
  QComboBox *classPick_;
  QWidget *studentRow_;
  QComboBox *studentPick_;
  QComboBox *feeTypePick_;
  QPushButton *percentOn_ = nullptr;
  QPushButton *amountOn_ = nullptr;
  QLabel *amountCaption_;
  QLineEdit *amount_;
  QComboBox *payMode_ = nullptr;
  QLabel *refCaption_ = nullptr;
  QLineEdit *reference_ = nullptr;
  QLabel *error_line_;
  QWidget *resultBox_;
  QLabel *resultLine_;
  QPushButton *submit_;
};

} // namespace kavrel::fees
