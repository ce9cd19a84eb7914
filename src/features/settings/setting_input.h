#pragma once
// The one control of a settings or entity form field of any kind; the owner keeps the values
// and hears every change.
#include "core/forms/setting_field.h"

#include <QWidget>
#include <functional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel::settings {

// The colour a swatch shows: the low 24 bits of the hex text (a "#" dropped), or none.
std::optional<QColor> swatchColour(const QString &text);
// The columns a rows field reads from its options: "key:Label", or the option as both.
std::vector<std::pair<QString, QString>> rowColumns(const QStringList &options);

class SettingInput : public QWidget {
  Q_OBJECT
public:
  SettingInput(SettingField field, Json value, QStringList options, std::function<void(Json)> onChanged,
               QWidget *parent = nullptr);
  const SettingField &field() const { return field_; }

private:
  QCoro::Task<void> pickDate();
  SettingField field_;
  Json value_;
  std::function<void(Json)> onChanged_;
};

} // namespace kavrel::settings
