#pragma once
// The "Add school" sheet of the tenant console: one school with its principal login in one
// provisioning request, the logo saved after it, and the sign-in details shown once.
#include "features/common/form_sheet.h"

#include <QSet>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace kavrel {
class KvChoice;
class Session;
}

namespace kavrel::superadmin {

class NewSchoolSheet : public FormSheet {
  Q_OBJECT
public:
  NewSchoolSheet(QSet<QString> takenSlugs, QWidget *parent);

  // Looks the e-mail up once per distinct e-mail; the finding is dropped when the field moved on.
  QCoro::Task<void> checkEmail();
  bool hasFinding() const { return finding_.has_value(); }
  QLineEdit *field(const QString &name) const;
  QCheckBox *resetExisting() const { return reset_; }

protected:
  QCoro::Task<void> submit(Json values) override;
  QString failureText(const QString &message) const override { return message; }

private:
  struct Finding {
    std::optional<QString> fullName;
    QStringList schools;
  };
  void showFinding();
  Session *session() const;

  QSet<QString> taken_;
  QString logo_, logoName_;
  QString plan_ = QStringLiteral("premium");
  QString status_ = QStringLiteral("active");
  QString lastLooked_;
  std::optional<Finding> finding_;
  int checking_ = 0;
  // Made once, so a press repeated after a lost reply sends the very same request.
  QString generated_;
  QLineEdit *name_, *slug_, *phone_, *city_, *address_, *adminName_, *email_, *password_;
  QLabel *checkingLine_;
  QWidget *findingBox_;
  QLabel *findingText_;
  QCheckBox *reset_;
};

} // namespace kavrel::superadmin
