#pragma once
// The small pieces of the family screens beside the shared home panels: a class period's row,
// the person and chevron marks of child rows, and plain-text labels.
#include "core/values/json.h"
#include "core/values/models.h"

#include <QDate>
#include <QList>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace kavrel::portals {

QWidget *scheduleRow(const Json &period);
QWidget *chevronMark();
// The person mark of a child row: filled for the active child.
QWidget *personMark(bool filled);
// A plain-text label (server texts are never rich text).
QLabel *plainLabel(const QString &text, double size, int weight, unsigned color);

} // namespace kavrel::portals
