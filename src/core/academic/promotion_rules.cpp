#include "core/academic/promotion_rules.h"
#include "core/values/field_read.h"

#include "core/values/class_order.h"

#include <map>
#include <set>

namespace kavrel {

namespace {

Json memberOf(const Json &row, const char *key) {
  if (!row.is_object()) return nullptr;
  auto it = row.find(key);
  return it == row.end() ? Json(nullptr) : *it;
}

Rung rungOf(const Json &cls) { return classRung(fieldText(cls, "name"), memberOf(cls, "level")); }

struct RungLess {
  bool operator()(const Rung &a, const Rung &b) const { return compareRungs(a, b) < 0; }
};

} // namespace

Rung classRung(const QString &name, const Json &level) {
  const QString lower = name.trimmed().toLower();
  if (lower == u"nursery") return {0, 0};
  if (lower == u"lkg") return {0, 1};
  if (lower == u"ukg") return {0, 2};
  if (auto n = firstNumberIn(lower)) return {*n, 3};
  return {intOf(level).value_or(0), 3};
}

int compareRungs(const Rung &a, const Rung &b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  return 0;
}

std::optional<Rung> nextRung(const Json &cls, const std::vector<Json> &classes) {
  const Rung own = rungOf(cls);
  std::optional<Rung> best;
  for (const auto &c : classes) {
    const Rung r = rungOf(c);
    if (compareRungs(r, own) > 0 && (!best || compareRungs(r, *best) < 0)) best = r;
  }
  return best;
}

PromotionStep promotionStep(const Json &from, const Json &to, const std::vector<Json> &classes) {
  const Rung target = rungOf(to);
  if (target == rungOf(from)) return PromotionStep::repeat;
  const auto next = nextRung(from, classes);
  if (!next || !(target == *next)) return PromotionStep::notAllowed;
  return PromotionStep::promote;
}

QStringList promotionTargetLabels(const QString &className, const std::vector<Json> &classes,
                                  const std::vector<Json> &sections) {
  const QString wanted = className.trimmed();
  if (wanted.isEmpty()) return {};
  const Json *source = nullptr;
  for (const auto &c : classes)
    if (fieldText(c, "name").trimmed() == wanted) {
      source = &c;
      break;
    }
  if (!source) return {};

  std::map<QString, const Json *> byId;
  for (const auto &c : classes)
    byId[fieldText(c, "id")] = &c;
  QStringList labels;
  for (const auto &section : inClassOrder(sections, classes)) {
    auto it = byId.find(fieldText(section, "class_id"));
    if (it == byId.end()) continue;
    if (promotionStep(*source, *it->second, classes) == PromotionStep::notAllowed) continue;
    labels << fieldText(*it->second, "name") + u" · "_s + fieldText(section, "name");
  }
  return labels;
}

std::optional<QString> promotionProblem(const Json &from, const Json &to, const std::vector<Json> &classes) {
  const Rung own = rungOf(from);
  const Rung target = rungOf(to);
  if (target == own) return std::nullopt;

  std::map<Rung, std::set<QString>, RungLess> names;
  auto add = [&](const Json &c) { names[rungOf(c)].insert(fieldText(c, "name").trimmed()); };
  for (const auto &c : classes)
    add(c);
  add(from);
  add(to);

  const QString fromName = fieldText(from, "name").trimmed();
  const QString a = fromName.isEmpty() ? u"this class"_s : fromName;
  auto above = names.upper_bound(own);
  if (above == names.end())
    return a +
           u" is the school's highest class, so its students can only repeat it here. Mark the ones who have "
           u"left as Graduated in Students > Bulk Update."_s;
  if (target == above->first) return std::nullopt;

  QStringList next;
  for (const QString &n : above->second)
    if (!n.isEmpty()) next << n;
  const QString b = next.isEmpty() ? u"the next class"_s : next.join(u" or "_s);
  const QString toName = fieldText(to, "name").trimmed();
  const QString d = toName.isEmpty() ? u"that class"_s : toName;
  if (compareRungs(target, own) < 0)
    return u"Students of "_s + a + u" can't move down to "_s + d + u". Promote them to "_s + b +
           u", or keep them in "_s + a + u"."_s;
  return u"Students of "_s + a + u" can only move up to "_s + b + u", the next class, or repeat "_s + a +
         u". "_s + d + u" skips a class."_s;
}

} // namespace kavrel
