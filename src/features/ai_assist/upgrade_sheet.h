#pragma once
// The enquiry a user sends when the AI allowance is used up: a demo or the Plus plan, with a
// name, a phone number and perhaps a school, for a call back. Nothing is bought here.
#include "core/api/ai_api.h"
#include "features/common/form_sheet.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kavrel::ai_assist {

class UpgradeSheet : public FormSheet {
  Q_OBJECT
public:
  UpgradeSheet(QString persona, std::optional<AiQuota> quota, QWidget *parent);
  const QString &intent() const { return intent_; }
  void choose(const QString &intent);

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;
  QString failureText(const QString &) const override;

private:
  void markRequired(QLabel *line, const QLineEdit *field) const;
  QString persona_;
  QString intent_ = u"demo"_s;
  QPushButton *demo_;
  QPushButton *plus_;
  QLineEdit *name_;
  QLineEdit *phone_;
  QLineEdit *school_;
  QLabel *nameRequired_;
  QLabel *phoneRequired_;
};

// Shows the sheet over `context` and completes when it closes: true when an enquiry was sent.
QCoro::Task<bool> showUpgradeSheet(QWidget *context, QString persona, std::optional<AiQuota> quota);

} // namespace kavrel::ai_assist
