#pragma once
// A school's standing decides whether its people may work in it: a school on trial or with dues
// is used as an active one; a suspended or archived one is refused, everywhere in one sentence.
#include <QString>
#include <optional>

namespace kavrel::standin {

// The status that refusal answers with: the school is locked. A 403 would read as the client's
// fixed "no access" sentence, and this refusal is told in the service's own words.
constexpr int schoolRefusedStatus = 423;

// The sentence that refuses work in a school of this status, or none when the school may be used.
inline std::optional<QString> schoolStatusRefusal(const QString &status) {
  using namespace Qt::StringLiterals;
  if (status == u"suspended")
    return u"This school is suspended. Nobody can sign in to it until the platform reactivates it."_s;
  if (status == u"archived") return u"This school is archived. Its people can no longer sign in to it."_s;
  return std::nullopt;
}

} // namespace kavrel::standin
