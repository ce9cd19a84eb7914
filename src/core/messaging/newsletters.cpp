/*
 * Fetches the school's newsletters, keeping the rows that are maps, and words the day shown for
 * each.
 */
#include "core/messaging/newsletters.h"
#include "core/values/month_names.h"

#include <QDateTime>
#include <QLocale>

namespace kavrel {

using namespace Qt::StringLiterals;

QCoro::Task<std::vector<Json>> schoolNewsletters(ApiClient &client) {
  const Json reply = co_await client.fresh().get(u"/api/erp/newsletters"_s);
  std::vector<Json> out;
  if (reply.is_array())
    for (const Json &row : reply)
      if (row.is_object()) out.push_back(row);
  co_return out;
}

QString newsletterDay(const Json &newsletter) {
  if (!newsletter.is_object()) return {};
  auto it = newsletter.find("publish_date");
  // The creation time stands in when the publish date is missing or null.
  if (it == newsletter.end() || it->is_null()) it = newsletter.find("created_at");
  if (it == newsletter.end()) return {};
  const QString taken = it->is_null() ? QString() : textOf(*it);
  if (taken.isEmpty() || taken == u"null") return {};
  // A bare date such as "2024-03-05" has ten characters and gains a midnight time, so both forms
  // go through the same parser.
  const QString text = taken.size() == 10 ? taken + u"T00:00:00"_s : taken;
  const std::optional<QDateTime> at = parseIsoDateTime(text);
  // A text that cannot be parsed is shown as the server sent it.
  if (!at || !at->isValid()) return taken;
  return dayMonthYear(at->toLocalTime().date(), true);
}

} // namespace kavrel
