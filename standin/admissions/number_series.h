#pragma once
// The school's number series: one rule per document type the service numbers (fee receipts and
// admission numbers), each with the next number it will issue. The service issues every number
// from its rule and moves the rule on in the same work, so two users are never given the same
// one; a rule switched off leaves its documents numbered as the service always numbered them.
#include "service/db.h"

#include <QDate>
#include <optional>

namespace kavrel::standin::series {

// The types the service numbers, in the order the Number Series page lists them.
const QStringList &types();

// The rule of the type as the page reads it (with `preview`), or nothing for a type not numbered.
std::optional<Json> rule(Db &db, const QString &school, const QString &type);

// The next number of the type's rule, not moving it on; nothing while the rule is switched off.
std::optional<QString> peek(Db &db, const QString &school, const QString &type);

// The next number of the type's rule, the rule moved on past it; nothing while the rule is
// switched off. A number `taken` already reports used is passed over.
std::optional<QString> issue(Db &db, const QString &school, const QString &type,
                             const std::function<bool(const QString &)> &taken = {});

// A rule saved from the page: the fields it keeps, the next number only moving forward.
Json save(Db &db, const QString &school, const QString &type, const Json &body);

// The first year of the session (1 April to 31 March) `day` falls in.
int sessionYear(const QDate &day);
// The first year of a session named "2027-28", "2027–28" or "2027-2028"; nothing for other text.
std::optional<int> sessionYear(const QString &name);

// The session a section's cards of `term` are of: that of the term's exams there (the latest when
// several), else the school's current one, else today's.
int cardSession(Db &db, const QString &school, const QString &section, const QString &term);

// The documents numbered by a count rather than a rule: `prefix` and one past the highest running
// count a number of `held` carries after that prefix, padded to `padding` digits, so a number once
// given is never given again, whatever was deleted since.
QString nextAfter(const QString &prefix, int padding, const QStringList &held);
// The same over the numbers in the first column of `sql`, whose last placeholder takes the prefix
// as a LIKE pattern.
QString nextAfter(Db &db, const QString &prefix, int padding, const QString &sql, QVariantList args);

} // namespace kavrel::standin::series
