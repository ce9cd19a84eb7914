#pragma once
// A student's parents from the student's form, added to the school's guardian list when
// missing; and the check that keeps a parent login off the student's own e-mail.
#include "core/values/json.h"

#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

namespace kavrel {

class KavrelApi;

struct ParentEntry {
  QString email;
  QString name;
  QString phone;
  QString relation; // "father", "mother" or "guardian"
  bool ownPhone = true; // false when the phone is the fallback of another field
  bool operator==(const ParentEntry &) const = default;
};

using FormReader = std::function<QString(const QString &key)>;

// Father, mother and guardian, in that order; an empty name adds no entry.
std::vector<ParentEntry> parentsFrom(const FormReader &read);
// Adds the entries the student has no guardian for; an entry whose relation names one guardian on
// file (or whose name and relation do) corrects that guardian with what changed since `before`,
// the same form as it opened. Never fails.
QCoro::Task<void> syncGuardians(KavrelApi &api, QString studentId, std::vector<ParentEntry> parents,
                                std::vector<ParentEntry> before = {});

QSet<QString> studentSignInEmails(const Json &student);
std::optional<QString> parentLoginRefusal(const QString &email, const Json &student);

} // namespace kavrel
