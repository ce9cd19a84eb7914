#pragma once
// One payroll month: every payslip head by head with the month's totals, the bank, PF and ESI
// files the backend builds, and the register as CSV; a month not generated yet shows the
// loss-of-pay days the run would withhold. Nothing here writes to the server.
#include "features/common/loading_screen.h"

#include <optional>
#include <vector>

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace kavrel {
class DateControl;
}

namespace kavrel::payroll_hr {


// The statutory file kinds, in button order, with their labels.
struct FileKind {
  const char *kind;
  const char *label;
};
const std::vector<FileKind> &fileKinds();

// The register's CSV cells, header first: fixed columns around the heads of the month.
QStringList registerHeader(const Json &reg);
QList<QStringList> registerRows(const Json &reg);
// The register's CSV text: csvText of its header and rows, written without making them.
QString registerCsv(const Json &reg);
// The note under the file buttons for one reply: the bold first line and the warnings.
QString fileNoteLine(const QString &label, const Json &reply);

class SalaryRegisterScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit SalaryRegisterScreen(QWidget *parent = nullptr);

  QString month() const { return month_; }
  void setMonth(const QString &month);
  const std::optional<Json> &registerReply() const { return register_; }
  bool notGenerated() const { return notGenerated_; }
  QCoro::Task<void> buildFile(QString kind);
  QCoro::Task<void> exportRegister();
  QString building() const { return building_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override { return message; }

private:
  void drawFiles();
  void drawRegister();
  void drawLop(const std::vector<Json> &rows);
  QWidget *slipTile(const Json &slip, const std::vector<Json> &earn, const std::vector<Json> &ded);

  QString month_;
  std::optional<Json> register_;
  bool notGenerated_ = false;
  QString building_;
  // the last file: its kind, with the reply or the error
  QString fileKind_;
  std::optional<Json> fileReply_;
  std::optional<QString> fileError_;

  DateControl *stepper_ = nullptr;
  QWidget *fileRow_ = nullptr;
  std::vector<QPushButton *> fileButtons_;
  QVBoxLayout *note_ = nullptr;
  QVBoxLayout *body_ = nullptr;
};

} // namespace kavrel::payroll_hr
