#pragma once
// Issuing one certificate of one kind to a student or an employee: pick the person, the form
// fills what the record knows (and, for attendance, what the register counted), the checks
// run, an earlier certificate of the same kind stops the first Submit, and once the server has
// recorded it the certificate opens for printing.
#include "core/academic/certificates.h"
#include "core/net/generation.h"
#include "core/values/kv_rules.h"
#include "core/values/models.h"
#include "features/common/bottom_sheet.h"
#include "features/common/loading_screen.h"

#include <QPointer>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kavrel {

class CertificateIssueScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit CertificateIssueScreen(QString kind, QWidget *parent = nullptr);

  QString heading() const { return certificateHeading(kind_); }
  bool forStudents() const { return isStudentCertificate(kind_); }

  void chooseSession(const QString &name);
  void chooseClass(const QString &name);
  void choosePerson(const QString &id);
  void setValue(const QString &key, const QString &value);
  void setCountsByHand(bool on);
  QCoro::Task<void> issue(bool anyway = false);

  const CertValues &values() const { return values_; }
  const std::optional<Json> &duplicate() const { return duplicate_; }
  std::vector<Choice> people() const;
  std::vector<QString> choicesFor(const CertField &field) const;
  // The rows the certificate prints with, from what the form holds now.
  std::vector<CertRow> printedRows() const;
  BottomSheet *previewSheet() const { return preview_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  std::vector<CertField> allFields() const;
  std::vector<CertField> visibleFields() const;
  bool usesRegister() const;
  bool fromRegister() const { return usesRegister() && !countsByHand_; }
  QString periodFrom() const;
  QString periodTo() const;
  bool periodOk() const { return attendancePeriodOk(periodFrom(), periodTo()); }
  QString totalsKey() const;
  std::optional<Json> liveTotals() const;
  CertValues shown() const;
  QString sectionLabel(const QString &sectionId) const;
  QString classOfStudent(const StudentRecord &s) const;
  const StudentRecord *student() const;
  const StaffRecord *staffMember() const;
  void startPeriod();
  void fillFromRecord();
  QCoro::Task<void> readTotals();
  void draw();
  QWidget *fieldControl(const CertField &field);
  QString attendanceLine(int *tone) const;
  void openPreview(const QString &name, const std::vector<CertRow> &rows, const QString &number);
  QString schoolName() const;

  QString kind_;
  std::vector<StudentRecord> students_;
  std::vector<StaffRecord> staff_;
  QStringList sessionNames_, classNames_;
  std::vector<Json> classes_, sections_, years_;
  QString sessionName_, classFilter_;
  std::optional<QString> person_;
  CertValues values_;
  bool busy_ = false, checking_ = false, countsByHand_ = false;
  std::optional<Json> duplicate_;
  std::optional<Json> totals_;
  bool totalsFailed_ = false;
  QString heldKey_;
  QVBoxLayout *form_ = nullptr;
  QPointer<BottomSheet> preview_;
};

} // namespace kavrel
