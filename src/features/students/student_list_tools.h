#pragma once
// The tools of the principal's student list: numbering rules (a suggested admission number,
// roll numbers in alphabetical order) and the quick-add sheet that uses them.
#include "core/values/json.h"
#include "features/common/bottom_sheet.h"

#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class ApiClient;
}

namespace kavrel::students {

struct RollChange {
  QString id;
  QString roll;
  bool operator==(const RollChange &) const = default;
};

// "ADM-<year>-<n padded to 4>", the year of the device's local date.
QString makeAdmissionNo(qint64 n);
QString rollSortKey(const Json &student);
QString alphabeticRoll(const QString &typedName, const std::vector<Json> &students);
std::vector<RollChange> rollResequence(const std::vector<Json> &students);
// The create body of the quick-add sheet, keys in the order the service reads them.
Json quickAddBody(const QString &fullName, const QString &admissionNo, const QString &gender, const QString &dob,
                  const QString &roll, const std::optional<QString> &sectionId, const QString &contact, const QString &father);

class QuickAddSheet : public BottomSheet {
  Q_OBJECT
public:
  QuickAddSheet(ApiClient &client, int shownRows, QWidget *parent);
  // True once the student was saved.
  QCoro::Task<bool> run();

  QLineEdit *nameField() const { return name_; }
  QLineEdit *rollField() const { return roll_; }
  QLineEdit *admissionField() const { return admission_; }
  QString error() const { return error_; }
  bool busy() const { return busy_; }
  void pickClass(const QString &classId);
  QCoro::Task<void> pickSection(std::optional<QString> sectionId);
  QCoro::Task<void> save();
  QCoro::Task<void> load();
  QCoro::Task<void> pickDob();

private:
  void autoRoll();
  void rebuildPickers();
  void sync();

  ApiClient &client_;
  QLineEdit *name_, *admission_, *roll_, *contact_, *father_, *dob_;
  QString gender_ = u"male"_s;
  std::optional<QString> classId_, sectionId_;
  std::vector<Json> classes_, sections_, students_;
  bool rollByHand_ = false;
  bool settingRoll_ = false;
  bool busy_ = false;
  QString error_;
  QVBoxLayout *pickers_;
  QLabel *errorLabel_;
  QPushButton *save_;
};

// Opens the sheet; a saved student is told in a snack bar of `context`.
QCoro::Task<void> quickAddStudent(QWidget *context, int shownRows);

} // namespace kavrel::students
