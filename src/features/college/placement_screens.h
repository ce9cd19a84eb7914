#pragma once
// The college's placement desk: the recruiting companies, the drives with their applicants and
// each applicant's stage and offer, the placement report per batch, and the student's own view
// of the open drives, where they apply or withdraw. The server decides eligibility and every
// figure; these screens only show them.
#include "core/values/export_text.h"
#include "features/college/college_sheet.h"
#include "features/college/extras_kit.h"

#include <QHash>

class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QPlainTextEdit;
class QToolButton;

namespace kavrel {
class KvPicker;
}

namespace kavrel::college_extras {

// "6.5 LPA · Pune · on 12 Feb 2025 · apply by 05 Feb 2025": the parts the drive has.
QString driveLine(const Json &drive);
// "Eligibility: CGPA 6.5+, at most 1 backlog, 3 programmes".
QString eligibilityLine(const Json &drive);
// The list tile's lines: "Systems Engineer · 7 LPA" and "12 Feb 2025 · 40 applied · 3 selected".
QString driveRoleLine(const Json &drive);
QString driveCountsLine(const Json &drive);
Tone driveTone(const QString &status);
// An applicant's offer as typed: nothing when blank, the number, or the sentence refusing it
// (a comma for the decimal point, a negative or absurd figure).
struct OfferRead {
  std::optional<double> value;
  QString problem;
};
OfferRead readOffer(const QString &typed);
// "Marked selected at 8 LPA" from the updated application.
QString markedText(const Json &reply);
QStringList applicantsHeader();
ExportRows applicantRows(const Json &drive);
QString applicantsFileName(const Json &drive);
// The report's "Placed" value: "18 (45%)", "7 (46.7%)", or the count alone.
QString placedText(const Json &row);
QStringList reportHeader();
ExportRows reportRows(const Json &report);
// The student's application pill: label and tone ("Selected · 8 LPA" in green).
struct ApplicationLook {
  QString label;
  Tone tone;
};
ApplicationLook applicationLook(const Json &application);

// Adds or edits one recruiting company; closes with "<name> added" or "<name> saved".
class CompanySheet : public college_core::CollegeSheet {
  Q_OBJECT
public:
  explicit CompanySheet(Json record, QWidget *parent = nullptr);
  QLineEdit *field(int i) const { return fields_[i]; }
  QPlainTextEdit *notesField() const { return notes_; }
  Json saveBody() const;

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;

private:
  Json record_;
  QLineEdit *fields_[6];
  QPlainTextEdit *notes_;
};

// The drive's numbers as typed: each a number or null (the backlogs made whole), or the sentence
// that refuses them.
struct DriveNumbers {
  Json ctc, minCgpa, maxBacklogs;
  QString problem;
};
DriveNumbers driveNumbers(const QString &ctc, const QString &minCgpa, const QString &maxBacklogs);
// "Drive posted; 12 eligible students told".
QString postedText(const Json &reply);

// Posts a new drive (`drive` null) or edits one; closes with the confirmation sentence.
class DriveFormSheet : public college_core::CollegeSheet {
  Q_OBJECT
public:
  explicit DriveFormSheet(Json drive, QWidget *parent = nullptr);
  void takeChoices(const std::vector<Json> &companies, const std::vector<Json> &programmes);
  void chooseCompany(const QString &id);
  void setProgramme(const QString &id, bool on);
  void setDay(bool driveDate, const QString &day);
  void setStatus(const QString &status) { status_ = status; }
  QLineEdit *roleField() const { return role_; }
  QLineEdit *ctcField() const { return ctc_; }
  QLineEdit *minCgpaField() const { return minCgpa_; }
  QLineEdit *maxBacklogsField() const { return maxBack_; }
  Banner *numberBanner() const { return numbers_; }
  KvPicker *companyPicker() const { return company_; }
  Json saveBody() const;

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;

private:
  QCoro::Task<void> loadChoices();
  void redrawCompanies();
  void redrawProgrammes();
  void recheck();
  Json d_;
  std::optional<QString> companyId_, driveDate_, applyBy_;
  QStringList programmes_;
  QString status_ = QStringLiteral("open");
  std::vector<Json> companies_, programmeRows_;
  QVBoxLayout *companyBox_, *chipsBox_;
  KvPicker *company_ = nullptr;
  QLineEdit *role_, *ctc_, *location_, *minCgpa_, *maxBack_;
  QPlainTextEdit *about_;
  Banner *numbers_;
};

class PlacementCompaniesScreen : public CollegePage {
  Q_OBJECT
public:
  explicit PlacementCompaniesScreen(QWidget *parent = nullptr);
  QCoro::Task<void> edit(Json record);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
};

class PlacementDrivesScreen : public CollegePage {
  Q_OBJECT
public:
  explicit PlacementDrivesScreen(QWidget *parent = nullptr);
  void openDrive(const QString &id);
  void openCompanies();
  QCoro::Task<void> post();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
};

class DriveDetailScreen : public CollegePage {
  Q_OBJECT
public:
  explicit DriveDetailScreen(QString driveId, QWidget *parent = nullptr);
  const Json &drive() const { return drive_; }
  bool statusBusy() const { return busy_; }
  QComboBox *statusPicker(const QString &applicationId) const { return pickers_.value(applicationId); }
  QLineEdit *offerField(const QString &applicationId) const { return offers_.value(applicationId); }
  QCoro::Task<void> update(QString applicationId, QString status);
  QCoro::Task<void> exportApplicants();
  QCoro::Task<void> edit();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QWidget *applicantCard(const Json &application);
  QString driveId_;
  Json drive_;
  bool busy_ = false;
  // what is typed in each offer field outlives the reloads
  QHash<QString, QString> offerTexts_;
  QHash<QString, QLineEdit *> offers_;
  QHash<QString, QComboBox *> pickers_;
  QToolButton *export_;
  QPushButton *edit_;
};

class PlacementReportScreen : public CollegePage {
  Q_OBJECT
public:
  explicit PlacementReportScreen(QWidget *parent = nullptr);
  QCoro::Task<void> exportReport();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  Json report_;
  QToolButton *export_;
};

class MyPlacementsScreen : public CollegePage {
  Q_OBJECT
public:
  explicit MyPlacementsScreen(QWidget *parent = nullptr);
  bool actionBusy() const { return busy_; }
  QCoro::Task<void> act(QString driveId, bool apply);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QWidget *driveCard(const Json &drive);
  bool busy_ = false;
  // the read after an apply or withdraw passes the cache: a refused one clears nothing
  bool freshNext_ = false;
};

} // namespace kavrel::college_extras
