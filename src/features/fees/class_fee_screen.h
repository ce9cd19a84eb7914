#pragma once
// Class fees: fee items that belong to one class and session (a fee type, an amount and a due
// month), listed by session and class, added, edited, deleted and raised for the class.
#include "core/values/models.h"
#include "features/common/form_sheet.h"
#include "features/common/loading_screen.h"

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::fees {

struct ClassFee {
  QString id;
  QString feeType;
  QString className;
  QString session;
  QString due;
  double amount = 0;
  bool active = true;
  std::optional<QString> dueDate;

  // None for a fee item whose name holds no " — ": it is no class fee.
  static std::optional<ClassFee> fromItem(const Json &item);
};

// "Library Fee" and the rest of the built-in fee types, after the enabled configured ones.
QStringList classFeeTypes(const std::vector<Json> &typeRows);
// " 3 invoices were raised from it." for a usage reply; empty for none.
QString classFeeUsageNote(const Json &usage);
// "Tuition Fee raised for 3 students of Class 5 (2 already billed)" for an apply reply's counts.
QString classFeeApplied(const QString &feeType, qint64 created, qint64 skipped, const QString &className, qint64 notBilled = 0);
// The first problem of a class fee typed into the sheet, in the order the sheet checks them.
std::optional<QString> classFeeProblem(const QString &feeType, const QString &amount, const QString &due,
                                       const QStringList &taken, const QString &className);

class ClassFeeScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit ClassFeeScreen(QWidget *parent = nullptr);

  const std::vector<ClassFee> &classFees() const { return fees_; }
  std::vector<ClassFee> rows() const;
  const QString &session() const { return session_; }
  const QString &className() const { return class_; }
  bool applying() const { return busy_; }
  void choose(const QString &session, const QString &className);

  QCoro::Task<void> edit(std::optional<ClassFee> fee);
  QCoro::Task<void> remove(ClassFee fee);
  QCoro::Task<void> apply(ClassFee fee);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  void redraw();

  struct Fetched {
    std::optional<QStringList> sessions;
    std::optional<QStringList> classes;
    std::vector<ClassFee> fees;
  };
  std::shared_ptr<Fetched> fetched_ = std::make_shared<Fetched>();
  bool booted_ = false;
  QStringList sessions_;
  QStringList classes_;
  std::vector<ClassFee> fees_;
  QString session_;
  QString class_;
  bool busy_ = false;
  QComboBox *sessionPick_;
  QComboBox *classPick_;
  QVBoxLayout *list_;
  QPushButton *add_;
};

// The add and edit sheet of a class fee; closes with the sentence to show.
class ClassFeeSheet : public FormSheet {
  Q_OBJECT
public:
  // `taken`: the fee types the class already has in this session, apart from the edited row.
  ClassFeeSheet(QString session, QString className, std::optional<ClassFee> fee, QStringList taken,
                QWidget *parent = nullptr);
  QStringList feeTypes() const;

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;

private:
  QCoro::Task<void> loadTypes();
  QString session_;
  QString class_;
  QStringList taken_;
  std::optional<ClassFee> fee_;
  QComboBox *type_;
  QLineEdit *amount_;
  QComboBox *due_;
  QCheckBox *active_;
};

} // namespace kavrel::fees
