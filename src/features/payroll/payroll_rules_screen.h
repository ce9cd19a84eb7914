#pragma once
// The school's payroll rules document ("payroll_rules"): loss of pay, provident fund, ESI,
// professional tax by state slabs and income tax at source, read and written whole.
#include "features/common/loading_screen.h"

#include <map>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace kavrel::payroll_hr {

// A fresh default document.
Json payrollRuleDefaults();
// The stored document laid over the defaults, section by section; keys the screen does not
// know, in a section or at the top, are kept so a save writes them back.
Json mergedRules(const Json &stored);
// The professional-tax presets in choice order, "Custom" last.
QStringList ptStates();
// Sets pt.state, and unless it is "Custom", the preset's slabs and February amount.
void applyPreset(Json &rules, const QString &state);

class PayrollRulesScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit PayrollRulesScreen(QWidget *parent = nullptr);

  const Json &rules() const { return rules_; }
  bool canSave() const;
  QCoro::Task<void> save();
  // The typed text of a number field, read as the field reads it.
  void typeNumber(const QString &section, const QString &key, const QString &text);
  void editSlab(int index, const QString &key, const QString &text);
  void addSlab();
  void removeSlab(int index);
  void choosePreset(const QString &state);
  void setEnabled(const QString &section, bool on);
  const std::map<QString, QString> &problems() const { return problems_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  void draw();
  void syncSave();

  Json rules_;
  bool loaded_ = false;
  bool saving_ = false;
  // field id → the sentence of a number that cannot be stored
  std::map<QString, QString> problems_;
  std::map<QString, QString> typed_;
  QPushButton *barSave_ = nullptr;
  QPushButton *save_ = nullptr;
  QVBoxLayout *cards_ = nullptr;
};

} // namespace kavrel::payroll_hr
