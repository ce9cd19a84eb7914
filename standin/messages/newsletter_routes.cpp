// The school's newsletters as readers get them: the enabled newsletter records, newest first.
#include "service/routes.h"

#include <algorithm>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Loads the school's newsletter records, leaves out disabled ones, and returns the rest sorted by
// publish date, or by creation time where no publish date is set.
Reply newsletters(Service &s, const Request &r) {
  QSqlQuery q = s.db.run(u"SELECT id, data, created_at FROM records WHERE school_id = ? AND kind = 'comm-newsletter'"_s,
                         {*r.who().schoolId});
  std::vector<Json> rows;
  while (q.next()) {
    const Json data = jsonColumn(q.value(1));
    // Only an explicit false hides a newsletter; a missing enabled, or one that is not a boolean,
    // leaves it visible.
    if (data.contains("enabled") && data["enabled"].is_boolean() && !data["enabled"].get<bool>()) continue;
    const auto text = [&](const char *key) { return data.contains(key) && data[key].is_string() ? data[key] : Json(); };
    rows.push_back(Json{{"id", str(q.value(0).toString())},
                        {"title", text("title")},
                        {"body", text("body")},
                        {"publish_date", text("publishDate")},
                        {"created_at", str(q.value(2).toString())}});
  }
  const auto day = [](const Json &n) {
    // Both are compared as text that begins with the year. Within one day, a bare date such as
    // 2025-01-10 is listed after a time such as 2025-01-10T08:00, as the longer text is the
    // greater one.
    const Json &d = n["publish_date"].is_string() ? n["publish_date"] : n["created_at"];
    return d.is_string() ? d.get<std::string>() : std::string();
  };
  std::stable_sort(rows.begin(), rows.end(), [&](const Json &a, const Json &b) { return day(a) > day(b); });
  return {200, Json(rows)};
}

} // namespace

void addNewsletterRoutes(Router &router, Service &s) {
  router.add("GET", u"/api/erp/newsletters"_s, members, [&s](const Request &r) { return newsletters(s, r); });
}

} // namespace kavrel::standin
