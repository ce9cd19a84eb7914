#pragma once
// The school's number series: one rule per document type the service numbers (fee receipts and
// admission numbers), each with the next number it will issue. The service issues every number
// from its rule and moves the rule on in the same work, so two users are never given the same
// one; a rule switched off leaves its documents numbered as the service always numbered them.
#include "service/db.h"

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

} // namespace kavrel::standin::series
