/*
 * Keeps one student's lists and month-by-month attendance as loads in two maps, each filled by a
 * coroutine the first time it is asked for. A read returns the kept load, or stores a pending one,
 * starts the request and returns whatever the map then holds. When the reply or failure lands, the
 * entry is replaced and changed() tells the views to read again. A failed entry is dropped and
 * requested anew by the next read, except inside deliver(), where it is handed out as it is.
 */
#include "features/students/student_progress.h"

#include "core/values/count_text.h"
#include "core/values/month_names.h"
#include "core/api/shapes.h"
#include "core/net/api_client.h"
#include "core/records/record_module.h"
#include "core/values/field_read.h"

#include <QDate>
#include <QLocale>
#include <QPointer>
#include <QUrl>

namespace kavrel::students {

StudentProgressStore::StudentProgressStore(ApiClient &client, QString studentId, QObject *parent)
    : QObject(parent), client_(client), studentId_(std::move(studentId)) {}

Load<std::vector<Json>> StudentProgressStore::list(const QString &key, const QString &path, bool subjects) {
  if (auto it = lists_.find(key); it != lists_.end()) {
    if (!it->second.failed || delivering_) return it->second;
    lists_.erase(it); // a failure is read again
  }
  // The pending entry goes in before the fetch starts: a second caller then finds it and sends no
  // request of its own, and a fetch that ends at once overwrites it rather than being overwritten.
  lists_[key] = {};
  fetchList(key, path, subjects);
  return lists_[key];
}

// Key and path are taken by value because the coroutine runs on after list() and its caller's
// temporaries are gone.
QCoro::Task<void> StudentProgressStore::fetchList(QString key, QString path, bool subjects) {
  // The store can be deleted while the request is out, so members are touched after the await only
  // if this pointer is still set.
  QPointer<StudentProgressStore> self(this);
  Load<std::vector<Json>> done;
  try {
    const Json reply = co_await client_.get(path);
    if (!self) co_return;
    std::vector<Json> rows;
    if (!subjects) {
      rows = ApiClient::items(reply);
    } else if (reply.is_object() && reply.contains("subjects") && reply["subjects"].is_array()) {
      // Entries that are not objects are dropped. A reply without a "subjects" array gives an
      // empty list, not a failure.
      for (const Json &s : reply["subjects"])
        if (s.is_object()) rows.push_back(s);
    }
    done.value = std::move(rows);
  } catch (...) {
    if (!self) co_return;
    done.failed = true;
  }
  lists_[key] = std::move(done);
  Q_EMIT changed();
}

Load<std::vector<Json>> StudentProgressStore::results() {
  return list(u"results"_s, u"/api/lms/results/by-student/"_s + shapes::enc(studentId_), false);
}

Load<std::vector<Json>> StudentProgressStore::records(const QString &kind) {
  return list(u"records:"_s + kind,
              u"/api/erp/student-records?kind="_s + QString::fromLatin1(QUrl::toPercentEncoding(kind)) + u"&student_id="_s +
                  QString::fromLatin1(QUrl::toPercentEncoding(studentId_)),
              false);
}

Load<std::vector<Json>> StudentProgressStore::leave() { return list(u"leave"_s, u"/api/erp/student-leave"_s, false); }

Load<std::vector<Json>> StudentProgressStore::subjectAttendance(const SessionRange &range) {
  const QString key = u"subjects:"_s + range.key();
  // A reversed range returns a finished empty list without a request; a pending one would leave
  // the view waiting for a changed() that never comes.
  if (range.from > range.to) {
    Load<std::vector<Json>> none;
    none.value = std::vector<Json>{};
    return none;
  }
  return list(key,
              u"/api/erp/period-attendance/students/"_s + shapes::enc(studentId_) + u"?from="_s + shapes::enc(range.from) +
                  u"&to="_s + shapes::enc(range.to),
              true);
}

Load<SessionAttendance> StudentProgressStore::attendance(const SessionRange &range) {
  if (auto it = attendance_.find(range.key()); it != attendance_.end()) {
    if (!it->second.failed || delivering_) return it->second;
    attendance_.erase(it); // a failure is read again
  }
  attendance_[range.key()] = {};
  fetchAttendance(range);
  return attendance_[range.key()];
}

QCoro::Task<void> StudentProgressStore::fetchAttendance(SessionRange range) {
  QPointer<StudentProgressStore> self(this);
  const std::vector<MonthSlice> months = sessionMonths(range);
  using shapes::enc;
  // The month requests are all started here and awaited in order below, so they overlap while
  // asks[i] still matches months[i]. One month that throws fails the whole session.
  std::vector<QCoro::Task<Json>> asks;
  for (const MonthSlice &m : months)
    asks.push_back(client_.get(u"/api/erp/attendance/student-totals?student_id="_s + enc(studentId_) + u"&start="_s +
                               enc(m.from) + u"&end="_s + enc(m.to)));
  Load<SessionAttendance> done;
  try {
    std::vector<MonthResult> results;
    for (size_t i = 0; i < asks.size(); ++i) {
      const Json reply = co_await std::move(asks[i]);
      MonthResult month;
      month.ym = months[i].ym;
      // A reply that is not an object leaves the month in the list with default totals.
      if (reply.is_object()) month.totals = AttendanceTotals::fromJson(reply);
      results.push_back(month);
    }
    if (!self) co_return;
    done.value = SessionAttendance::of(range.from, results);
  } catch (...) {
    if (!self) co_return;
    done.failed = true;
  }
  attendance_[range.key()] = std::move(done);
  Q_EMIT changed();
}

// Emits nothing, so the views stay as drawn until something reads again. Pending and loaded
// entries are kept.
void StudentProgressStore::forgetFailures() {
  std::erase_if(lists_, [](const auto &e) { return e.second.failed; });
  std::erase_if(attendance_, [](const auto &e) { return e.second.failed; });
}

// Only the first ten characters count, so "2025-06-14T09:30" is read as 2025-06-14. Shorter or
// unreadable text becomes a dash.
QString dayText(const QString &value) {
  if (value.size() < 10) return u"—"_s;
  const std::optional<QDate> d = parseIsoDate(value.left(10));
  if (!d) return u"—"_s;
  return dayMonthYear(*d, true);
}

QString capFirst(const QString &text) { return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1); }

QString pctText(std::optional<int> value) { return value ? QString::number(*value) + u'%' : u"—"_s; }

QString profileInr(double amount) { return inr(amount < 0 ? 0 : amount); }

} // namespace kavrel::students
