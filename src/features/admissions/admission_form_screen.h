#pragma once
// The office's form for admitting one student, directly or by converting an admissions enquiry:
// it loads the classes, sections and years (and the enquiry), gathers seven cards of details,
// checks them and admits the student step by step.
#include "features/admissions/admit_student.h"
#include "features/common/loading_screen.h"
#include "features/shell/back_handler.h"

#include <QHash>
#include <QPointer>
#include <array>
#include <optional>
#include <vector>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class DateControl;
}

namespace kavrel::admissions {

// 3 columns from 900 points wide, 2 from 560, else 1.
int admissionGridColumns(int width);
// "REG-", the year, "-" and eight random digits: a registration number that two admissions
// of one year practically never share.
QString defaultRegistrationNo(const QDate &today);
// The media type an attached file is sent as: by its extension (any case) a PDF or Word file,
// anything else a JPEG.
QString admissionDocumentType(const QString &fileName);
// The enquiry's values that fill the form (only the non-empty ones); "classId" when a loaded
// class has exactly the enquiry's class name.
AdmissionValues enquiryPrefill(const Json &enquiry, const std::vector<Json> &classes);

// Equal columns by the width (admissionGridColumns), 12 points apart across and down.
class AdmissionGrid : public QWidget {
  Q_OBJECT
public:
  explicit AdmissionGrid(QList<QWidget *> children, QWidget *parent = nullptr);
  int columns() const { return columns_; }
  // As narrow as one column: laid out wide, the grid must still be able to narrow again.
  QSize minimumSizeHint() const override;

protected:
  void resizeEvent(QResizeEvent *e) override;
  void showEvent(QShowEvent *e) override;

private:
  void place(int columns);
  QGridLayout *grid_;
  QList<QPointer<QWidget>> children_;
  int columns_ = 0;
};

class AdmissionFormScreen : public LoadingScreen, public BackHandler {
  Q_OBJECT
public:
  explicit AdmissionFormScreen(std::optional<QString> enquiryId = std::nullopt, QWidget *parent = nullptr);
  ~AdmissionFormScreen() override;

  // The form values, as the checks and the body read them.
  AdmissionValues values() const;
  const QString &errorText() const { return error_; }
  bool saving() const { return saving_; }
  bool sectionsLoading() const { return sectionsLoading_; }
  bool dirty() const;
  const std::optional<QString> &enquiryId() const { return enquiryId_; }
  const std::optional<Json> &enquiry() const { return enquiry_; }
  const std::vector<Json> &classSections() const { return classSections_; }
  const AdmissionProgress &progress() const { return progress_; }
  const std::vector<AdmissionDocument> &documents() const { return documents_; }
  const QString &photo() const { return photo_; }

  // The text field of a key (made on first use).
  QLineEdit *lineField(const QString &key) const;
  QPlainTextEdit *noteField(const QString &key) const;
  QPushButton *saveButton() const { return save_; }
  QPushButton *cancelButton() const { return cancel_; }

  // What the controls do.
  void setSelect(const QString &key, const std::optional<QString> &value);
  QCoro::Task<void> chooseClass(QString classId);
  void chooseSection(const std::optional<QString> &sectionId);
  void addAcademicRow();
  QCoro::Task<void> submit();

  bool handleBack() override;

Q_SIGNALS:
  // After a successful admission, just before the screen leaves.
  void admitted(QString studentId);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  struct Academic {
    std::array<QLineEdit *, 4> fields{};
    QWidget *row = nullptr;
  };

  QWidget *build();
  QWidget *card(const QString &title, const QString &icon, QList<QWidget *> children, QWidget *action = nullptr);
  QWidget *field(const QString &key, const QString &label, bool req = false, const QString &hint = {},
                 bool phone = false);
  QWidget *note(const QString &key, const QString &label, const QString &hint = {});
  QWidget *select(const QString &key, const QString &label, const QStringList &options, bool req = false,
                  const std::optional<QString> &emptyHint = std::nullopt);
  QWidget *dateField(const QString &key, const QString &label, bool noFuture);
  QCoro::Task<void> pickPhoto();
  QCoro::Task<void> pickDocuments();
  QCoro::Task<void> loadSectionsFor(QString classId);
  QCoro::Task<void> confirmLeave();
  void removeAcademicRow(QWidget *row);
  void typed();
  void snapshot();
  void redrawSections();
  void redrawPhoto();
  void redrawDocuments();
  void redrawState();
  void leave();
  QString classNameOf(const QString &classId) const;

  std::optional<QString> enquiryId_;
  QHash<QString, QLineEdit *> lines_;
  QHash<QString, DateControl *> dates_;
  QHash<QString, QPlainTextEdit *> notes_;
  QStringList order_; // the text holders' keys in the order made
  QMap<QString, QString> selects_;
  QString photo_;
  std::vector<Academic> academic_;
  std::vector<AdmissionDocument> documents_;
  bool enabled_ = true;
  std::vector<Json> classes_, sections_, classSections_;
  QStringList sessionNames_;
  std::optional<QString> classId_, sectionId_;
  std::optional<Json> settings_, enquiry_;
  bool settingsFailed_ = false; // the admission settings could not be read: no fee is raised
  bool enquiryFailed_ = false;
  bool loaded_ = false, saving_ = false, sectionsLoading_ = false;
  // set once the user chose to discard, so going back leaves instead of asking again
  bool leaving_ = false;
  QString error_, nextNo_, regNo_;
  QMap<QString, QString> snapshot_;
  std::optional<QString> snapshotClass_;
  AdmissionProgress progress_;

  QPointer<QWidget> sectionSlot_, photoSlot_, docsSlot_, academicBox_, academicEmpty_;
  QLabel *errorBox_ = nullptr;
  QPushButton *save_ = nullptr, *cancel_ = nullptr, *photoButton_ = nullptr;
  QLabel *avatar_ = nullptr;
  QList<QWidget *> hostelFields_, transportFields_;
};

} // namespace kavrel::admissions
