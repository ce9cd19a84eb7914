#pragma once
// The school of the attendance fixture with the office's attendance desk: the correction and
// late/early logs, the attendance rules, period attendance and the log of messages sent.
#include "attendance_fixture.h"

namespace kavrel::attendance::test {

struct Desk {
  SchoolWindow sw;
  Json corrections = Json::array();
  Json settings = Json::array();
  Json outbound = Json::array();
  QList<Json> logged;        // bodies posted to a record log
  QList<QString> loggedKind; // which log
  std::optional<int> dayReadFails; // the status a read of a day's marks answers with
  std::optional<int> logWriteFails;
  Json periods = Json::array();
  QHash<QString, Json> sheets; // "section|period" -> sheet
  QList<Json> sheetWrites;
  QList<QString> periodReads; // the query of each periods read
  Json subjectReport = Json::object();
  QList<QString> reportReads;

  Desk() {
    sw.fake().handler = [this](const HttpRequest &r) { return answer(r); };
  }

  kavrel::test::Scripted answer(const HttpRequest &r) {
    const QString full = kavrel::test::FakeTransport::pathOf(r);
    const QString path = full.section(u'?', 0, 0);
    const QUrlQuery q(full.section(u'?', 1));
    const auto kindOf = [&](const QString &p) { return p.section(u'/', 4, 4); };
    if (path.startsWith(u"/api/erp/records/")) {
      const QString kind = kindOf(path);
      if (r.method == "POST") {
        if (logWriteFails) return sw.json(*logWriteFails, {{"detail", "The log is closed."}});
        logged << kavrel::test::FakeTransport::bodyOf(r);
        loggedKind << kind;
        return sw.json(201, {{"id", "new"}});
      }
      if (kind == u"attendance-correction") return sw.json(200, {{"items", corrections}});
      if (kind == u"attendance-settings") return sw.json(200, {{"items", settings}});
    }
    if (path == u"/api/erp/attendance" && dayReadFails) return sw.json(*dayReadFails, {{"detail", "The register is busy."}});
    if (path == u"/api/comm/outbound") return sw.json(200, {{"items", outbound}});
    if (path == u"/api/erp/period-attendance/periods") {
      periodReads << full.section(u'?', 1);
      return sw.json(200, {{"items", periods}});
    }
    if (path == u"/api/erp/period-attendance/sheet" && r.method == "GET") {
      const QString key = q.queryItemValue(u"section_id"_s) + u'|' + q.queryItemValue(u"period_no"_s);
      return sheets.contains(key) ? sw.json(200, sheets.value(key)) : sw.json(404, {{"detail", "No such period."}});
    }
    if (path == u"/api/erp/period-attendance/sheet" && r.method == "PUT") {
      sheetWrites << kavrel::test::FakeTransport::bodyOf(r);
      return sw.json(200, {{"subject", "Maths"}, {"present", 1}, {"late", 0}, {"absent", 1}});
    }
    if (path == u"/api/erp/period-attendance/report") {
      reportReads << full.section(u'?', 1);
      return sw.json(200, subjectReport);
    }
    return sw.answer(r);
  }
};

} // namespace kavrel::attendance::test
