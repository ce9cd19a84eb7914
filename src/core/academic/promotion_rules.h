#pragma once
// Students move up one class or repeat their class; they never move down or skip a class.
// Every class sits on a rung of one ladder; classes on the same rung count as one class.
#include "core/values/json.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kavrel {

struct Rung {
  qint64 major = 0;
  int minor = 0;
  bool operator==(const Rung &) const = default;
};

enum class PromotionStep { promote, repeat, notAllowed };

Rung classRung(const QString &name, const Json &level);
int compareRungs(const Rung &a, const Rung &b);
std::optional<Rung> nextRung(const Json &cls, const std::vector<Json> &classes);
PromotionStep promotionStep(const Json &from, const Json &to, const std::vector<Json> &classes);
QStringList promotionTargetLabels(const QString &className, const std::vector<Json> &classes,
                                  const std::vector<Json> &sections);
std::optional<QString> promotionProblem(const Json &from, const Json &to, const std::vector<Json> &classes);

} // namespace kavrel
