/*
 * Runs row actions that change one backend record: each awaits a single erp request for the row's
 * id and only then returns the sentence to show. A request that throws therefore yields no
 * sentence. Publishing and closing homework share one helper and differ in status and wording.
 */
#include "core/records/dataset_rows.h"

#include "core/api/kavrel_api.h"
#include "core/forms/people_rules.h"

namespace kavrel::datasets {

namespace {

// Empty when the row is no object, or its id is missing or null.
QString idText(const Json &row) {
  const Json id = row.is_object() ? row.value("id", Json()) : Json();
  return id.is_null() ? QString() : textOf(id);
}

// `row` is taken by value so the coroutine frame keeps it across the await; `api` is a reference
// and must outlive the task.
QCoro::Task<QString> setPublishStatus(KavrelApi &api, Json row, std::string status, QString done) {
  Json body = Json::object(); // built before the await: g++ 12 mishandles braced lists in one
  body["publish_status"] = std::move(status);
  co_await api.erp.updateHomework(idText(row), std::move(body));
  co_return done;
}

// With no person name the fallback stands in: "Student deactivated".
QString deactivated(const Json &row, const QString &fallback) {
  const QString name = recordPersonName(row);
  return (name.isEmpty() ? fallback : name) + u" deactivated"_s;
}

} // namespace

QCoro::Task<QString> publishHomework(KavrelApi &api, Json row) {
  co_return co_await setPublishStatus(api, std::move(row), "published", u"Published to the class"_s);
}

QCoro::Task<QString> closeHomework(KavrelApi &api, Json row) {
  co_return co_await setPublishStatus(api, std::move(row), "closed", u"Closed for submissions"_s);
}

QCoro::Task<QString> deleteHomework(KavrelApi &api, Json row) {
  co_await api.erp.deleteHomework(idText(row));
  co_return u"Homework deleted"_s;
}

QCoro::Task<QString> platformDeleteStudent(KavrelApi &api, Json row) {
  co_await api.erp.deleteStudent(idText(row));
  co_return deactivated(row, u"Student"_s);
}

QCoro::Task<QString> platformDeleteStaff(KavrelApi &api, Json row) {
  co_await api.erp.deleteStaff(idText(row));
  co_return deactivated(row, u"Staff member"_s);
}

} // namespace kavrel::datasets
