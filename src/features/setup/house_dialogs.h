#pragma once
// The dialogs of the houses screen: the house form, the house picker of assigning and
// awarding, the CSV import and a house's details. None of them sends anything.
#include "core/values/json.h"
#include "features/setup/houses_logic.h"

#include <QHash>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QWidget;

namespace kavrel::setup {

// The form body, or nothing when cancelled.
QCoro::Task<std::optional<Json>> houseFormDialog(QWidget *context, std::optional<House> house);

struct PickField {
  QString key, label, hint;
  bool digits = false;
};
struct PickChoice {
  QString key, label;
  QStringList options;
};
struct PickHouseArgs {
  QString title, subtitle, action;
  std::vector<House> houses;
  QString chosen; // a house name
  std::vector<PickField> fields;
  std::vector<PickChoice> choices;
};
// {house, each field's text as typed, each choice's option}, or nothing when cancelled.
QCoro::Task<std::optional<QHash<QString, QString>>> pickHouseDialog(QWidget *context, PickHouseArgs args);

// The pasted text as typed (also when empty), or nothing when cancelled.
QCoro::Task<std::optional<QString>> importHousesDialog(QWidget *context);

enum class HouseDetailChoice { none, assign, award, edit };
QCoro::Task<HouseDetailChoice> houseDetailDialog(QWidget *context, House house);

} // namespace kavrel::setup
