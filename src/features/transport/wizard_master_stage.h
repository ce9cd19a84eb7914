#pragma once
// The wizard's buses, drivers and stops steps: one stage adds, edits and removes the records of
// one kind, then asks the wizard to reload.
#include "features/transport/wizard_rules.h"

#include <QHash>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class KvCard;
}

namespace kavrel::hostel {

class HtFormError;

class MasterStage : public WizardStage {
  Q_OBJECT
public:
  MasterStage(MasterKind kind, std::vector<Json> rows, WizardReload onChanged, QWidget *parent = nullptr);
  void setLists(const WizardLists &lists) override;

  QLineEdit *field(const QString &key) const { return fields_.value(key); }
  QPushButton *saveButton() const { return save_; }
  const std::optional<QString> &editing() const { return editing_; }
  QString errorText() const;

  QCoro::Task<void> save();
  QCoro::Task<void> remove(Json row);
  void edit(const Json &row);
  void reset();

private:
  void setError(const QString &text);
  void drawForm();
  void drawList();

  MasterKind kind_;
  std::vector<Json> rows_;
  WizardReload onChanged_;
  QHash<QString, QLineEdit *> fields_;
  std::optional<QString> editing_;
  bool saving_ = false;
  KvCard *formCard_ = nullptr;
  KvCard *listCard_ = nullptr;
  HtFormError *error_ = nullptr;
  QPushButton *cancel_ = nullptr;
  QPushButton *save_ = nullptr;
  QVBoxLayout *list_ = nullptr;
};

} // namespace kavrel::hostel
