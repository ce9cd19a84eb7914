#pragma once
// A facade holder on a fake transport that answers GETs from a table of paths. The facade's
// memo of classes is process-wide, so every case starts and ends with it empty.
#include "core/api/kavrel_api.h"
#include "core/reports/report_table.h"
#include "support/fake_transport.h"
#include "support/run_task.h"
#include "support/qstring_print.h"

#include <QHash>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>


namespace kavrel::test {

struct ReportFixture {
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  ApiClient client{fake};
  KavrelApi api{client};
  QHash<QString, Json> replies; // by path and query

  ReportFixture() {
    ErpApi::clearCache();
    fake->handler = [this](const HttpRequest &r) {
      const QString path = FakeTransport::pathOf(r);
      auto it = replies.constFind(path);
      if (it == replies.constEnd()) return Scripted{404, R"({"detail":"Not scripted"})"};
      return Scripted{200, QByteArray::fromStdString(it->dump())};
    };
  }
  ~ReportFixture() { ErpApi::clearCache(); }
  ReportFixture(const ReportFixture &) = delete;
  ReportFixture &operator=(const ReportFixture &) = delete;

  // Students, classes and sections as the base data reads them (one page each).
  void school(Json students, Json classes, Json sections) {
    replies[u"/api/erp/students?limit=100&offset=0"_s] = std::move(students);
    replies[u"/api/erp/classes?limit=100"_s] = std::move(classes);
    replies[u"/api/erp/sections?limit=100&offset=0"_s] = std::move(sections);
  }

  QStringList paths() const {
    QStringList out;
    for (const HttpRequest &r : fake->requests)
      out << FakeTransport::pathOf(r);
    return out;
  }
};

// Two classes, three sections and four students, the last of whom has no section.
inline Json demoClasses() { return Json::parse(R"([{"id":1,"name":"Class 5"},{"id":2,"name":"Class 6"}])"); }
inline Json demoSections() {
  return Json::parse(R"([{"id":10,"name":"A","class_id":1},{"id":11,"name":"B","class_id":1},
                         {"id":20,"name":"A","class_id":2}])");
}
inline Json demoStudents() {
  return Json::parse(R"([
    {"id":"s1","admission_no":"A-1","first_name":"Asha","last_name":"Rao","section_id":"10","academic_year_id":"y1"},
    {"id":"s2","admission_no":"A-2","first_name":"Bala","section_id":"20","academic_year_id":"y2"},
    {"id":"s3","admission_no":"","first_name":"Chitra","last_name":"Iyer","section_id":"11"},
    {"id":"s4","admission_no":"A-4","first_name":"Dev","section_id":"99"}])");
}

inline reports::Rows rowsOf(std::initializer_list<QStringList> rows) { return reports::Rows(rows); }

} // namespace kavrel::test
