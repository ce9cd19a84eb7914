#pragma once
// The one create-or-edit form of a record: starting values, option lists (from the opener's
// values, a class's sections or a named list), a check of the required fields, and the form's
// own submit. Opened with starting values it edits and closes itself after a save; opened
// without, it clears itself for the next record.
#include "core/forms/entity_form.h"

#include <QWidget>
#include <QMap>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kavrel::settings {

// The heading's words: all but the last in ink, the last in the accent (a lone word is all accent).
std::pair<QString, QString> heroWords(const QString &title);
QString sectionIconKey(const QString &title);
QString fieldIconKey(const SettingField &field);

class EntityFormScreen : public QWidget {
  Q_OBJECT
public:
  EntityFormScreen(EntityForm form, std::optional<Json> initial, QWidget *parent = nullptr);
  const Json &values() const { return values_; }
  const QMap<QString, QStringList> &options() const { return options_; }
  const std::optional<QString> &error() const { return error_; }
  bool saving() const { return saving_; }
  // True once an edit was saved: the opener reads the record again.
  bool saved() const { return saved_; }
  void set(const QString &key, Json value);
  QCoro::Task<void> submit();

Q_SIGNALS:
  void done(bool saved);

protected:
  void showEvent(QShowEvent *e) override;

private:
  void reset();
  QCoro::Task<void> loadOptions();
  QCoro::Task<void> loadDefaults();
  QCoro::Task<void> refreshDependents(QString key);
  void build();
  void syncButton();
  void toTop();

  EntityForm form_;
  std::optional<Json> initial_;
  Json values_ = Json::object();
  Json defaults_ = Json::object();
  QMap<QString, QStringList> options_;
  std::optional<QString> error_;
  bool saving_ = false;
  bool saved_ = false;
  bool started_ = false;
  QLabel *errorBox_;
  QVBoxLayout *sections_;
  QScrollArea *scroll_;
  QPushButton *submit_;
};

} // namespace kavrel::settings
