#pragma once
// The page that explains the file a school prepares for the student import: every column with
// its requirement, example and help, when rows are refused, and the classes the school has.
#include "features/common/loading_screen.h"

#include <functional>

class QToolButton;

namespace kavrel::migration {

// The help line of a template column ("" for a key without one).
QString migrationFieldHelp(const QString &key);
// Saves "students_import_template.csv": the header for the Aadhaar rule and the two samples.
QCoro::Task<void> saveMigrationTemplate(QWidget *context, bool requireAadhaar);

// The app bar's "Download Template" action of `owner`.
QToolButton *templateDownloadButton(QWidget *owner, std::function<bool()> requireAadhaar);

struct SchoolClass {
  QString id;
  QString name;
  QStringList sections;
};
// The classes by level then name, each with its sections' names in character order.
std::vector<SchoolClass> migrationClassList(const std::vector<Json> &classes, const std::vector<Json> &sections);

class MigrationTemplateScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit MigrationTemplateScreen(bool requireAadhaar, QWidget *parent = nullptr);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  bool requireAadhaar_;
  QWidget *classesBox_ = nullptr;
};

} // namespace kavrel::migration
