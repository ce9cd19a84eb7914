#include "core/reports/report_erp.h"

#include "core/reports/report_cells.h"

#include <algorithm>

namespace kavrel::reports {

namespace {

[[noreturn]] void badRow() { throw ApiFormatError(200); }

QString textField(const Json &j, const char *key, bool required = false) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) {
    if (required) badRow();
    return {};
  }
  if (!it->is_string()) badRow();
  return qs(it->get<std::string>());
}

std::optional<QString> optionalText(const Json &j, const char *key) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) badRow();
  return qs(it->get<std::string>());
}

QString joinName(const QString &first, const std::optional<QString> &last) {
  QStringList parts;
  if (!first.isEmpty()) parts << first;
  if (last && !last->isEmpty()) parts << *last;
  return parts.join(u' ');
}

QString idText(const Json &j) { return j.is_object() && j.contains("id") ? textOf(j["id"]) : QString(); }

} // namespace

ReportStudent ReportStudent::fromJson(const Json &j) {
  if (!j.is_object()) badRow();
  ReportStudent s;
  s.id = textField(j, "id", true);
  s.admissionNo = textField(j, "admission_no");
  s.firstName = textField(j, "first_name");
  s.lastName = optionalText(j, "last_name");
  s.rollNo = optionalText(j, "roll_no");
  s.sectionId = optionalText(j, "section_id");
  s.status = textField(j, "status");
  s.gender = optionalText(j, "gender");
  s.dateOfBirth = optionalText(j, "date_of_birth");
  s.academicYearId = optionalText(j, "academic_year_id");
  if (auto it = j.find("profile"); it != j.end() && !it->is_null()) {
    if (!it->is_object()) badRow();
    s.profile = *it;
  }
  s.origAdmissionDate = optionalText(j, "orig_admission_date");
  s.createdAt = optionalText(j, "created_at");
  return s;
}

QString ReportStudent::name() const { return joinName(firstName, lastName); }

QString ReportStudent::prof(const char *key) const {
  auto it = profile.find(key);
  if (it == profile.end() || it->is_null()) return {};
  return textOf(*it);
}

ReportStaff ReportStaff::fromJson(const Json &j) {
  if (!j.is_object()) badRow();
  ReportStaff s;
  s.id = textField(j, "id", true);
  s.firstName = textField(j, "first_name");
  s.lastName = optionalText(j, "last_name");
  s.status = textField(j, "status");
  return s;
}

QString ReportStaff::name() const { return joinName(firstName, lastName); }

namespace erp {

QCoro::Task<List> allPages(ApiClient &client, QString path) {
  const QString base = path + (path.contains(u'?') ? u"&"_s : u"?"_s) + u"limit=100&offset="_s;
  const Json first = co_await client.get(base + u'0');
  List rows = ApiClient::items(first);
  qint64 pages = 1;
  if (first.is_object() && first.contains("meta")) {
    const Json &meta = first["meta"];
    if (!meta.is_object()) badRow();
    if (meta.contains("pages") && !meta["pages"].is_null()) {
      if (!meta["pages"].is_number()) badRow();
      pages = qint64(meta["pages"].get<double>());
    }
  }
  if (pages > 1) {
    const qint64 last = std::clamp<qint64>(pages, 1, 30);
    std::vector<QCoro::Task<Json>> rest;
    for (qint64 i = 1; i < last; ++i)
      rest.push_back(client.get(base + QString::number(i * 100)));
    for (auto &page : rest) {
      const Json reply = co_await page;
      for (Json &row : ApiClient::items(reply))
        rows.push_back(std::move(row));
    }
  }
  co_return rows;
}

QCoro::Task<List> pagedRows(ApiClient &client, QString firstPath, int maxPages, bool offsetOnFirst) {
  List all;
  for (int page = 0; page < maxPages; ++page) {
    QString path = firstPath;
    if (page > 0 || offsetOnFirst) path += u"&offset="_s + QString::number(qint64(page) * 100);
    const Json reply = co_await client.get(path);
    List rows = ApiClient::items(reply);
    const size_t count = rows.size();
    all.insert(all.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    if (auto meta = ApiClient::meta(reply)) {
      if (!meta->hasNext) break;
    } else if (count < 100) {
      break;
    }
  }
  co_return all;
}

QCoro::Task<std::vector<ReportStudent>> allStudents(ApiClient &client, std::optional<QString> sectionId) {
  QString path = u"/api/erp/students"_s;
  if (sectionId) path += u"?section_id="_s + *sectionId;
  const List rows = co_await allPages(client, path);
  std::vector<ReportStudent> out;
  for (const Json &row : rows)
    out.push_back(ReportStudent::fromJson(row));
  co_return out;
}

QCoro::Task<std::vector<ReportStaff>> allStaff(ApiClient &client) {
  const List rows = co_await allPages(client, u"/api/erp/staff"_s);
  std::vector<ReportStaff> out;
  for (const Json &row : rows)
    out.push_back(ReportStaff::fromJson(row));
  co_return out;
}

QCoro::Task<List> classes(ApiClient &client) {
  co_return ApiClient::items(co_await client.get(u"/api/erp/classes?limit=100"_s));
}

QCoro::Task<List> sections(ApiClient &client) { co_return co_await allPages(client, u"/api/erp/sections"_s); }

QCoro::Task<List> academicYears(ApiClient &client) {
  co_return ApiClient::items(co_await client.get(u"/api/erp/academic-years"_s));
}

QCoro::Task<List> transportRoutes(ApiClient &client) {
  co_return ApiClient::items(co_await client.get(u"/api/erp/transport/routes"_s));
}

QCoro::Task<List> payslips(ApiClient &client, QString month) {
  co_return ApiClient::items(co_await client.get(u"/api/erp/hr/payroll/payslips?month="_s + month));
}

QCoro::Task<List> homework(ApiClient &client, QString sectionId) {
  QString path = u"/api/erp/homework?limit=100"_s;
  if (!sectionId.isEmpty()) path += u"&section_id="_s + sectionId;
  co_return ApiClient::items(co_await client.get(path));
}

QCoro::Task<List> homeworkSubmissions(ApiClient &client, QString homeworkId) {
  co_return ApiClient::items(co_await client.get(u"/api/erp/homework/"_s + homeworkId + u"/submissions"_s));
}

QCoro::Task<List> activity(ApiClient &client) {
  co_return ApiClient::items(co_await client.get(u"/api/tenancy/activity?limit=100"_s));
}

QCoro::Task<List> formalExams(ApiClient &client, QString sectionId) {
  QString path = u"/api/erp/exams?limit=100"_s;
  if (!sectionId.isEmpty()) path += u"&section_id="_s + sectionId;
  co_return ApiClient::items(co_await client.get(path));
}

QCoro::Task<List> examPapers(ApiClient &client, QString examId) {
  co_return ApiClient::items(co_await client.get(u"/api/erp/exams/"_s + examId + u"/papers"_s));
}

QCoro::Task<List> formalExamResults(ApiClient &client, QString examId) {
  co_return ApiClient::items(co_await client.get(u"/api/erp/exams/"_s + examId + u"/results"_s));
}

QCoro::Task<std::optional<QString>> resolveSectionId(ApiClient &client, QString label) {
  if (label.isEmpty()) co_return std::nullopt;
  QString className, sectionName = label;
  const QString joint = u" · "_s;
  if (const qsizetype at = label.lastIndexOf(joint); at >= 0) {
    className = label.left(at);
    sectionName = label.mid(at + joint.size());
  }
  if (sectionName.startsWith(u"Section "_s)) sectionName = sectionName.mid(8);
  const List classList = co_await classes(client);
  const List sectionList = co_await sections(client);
  if (!className.isEmpty()) {
    auto cls = std::find_if(classList.begin(), classList.end(),
                            [&](const Json &c) { return c.is_object() && cellAt(c, "name") == className; });
    if (cls == classList.end()) throw ReportRefusal(u"Class \""_s + className + u"\" was not found."_s);
    const QString classId = idText(*cls);
    for (const Json &s : sectionList)
      if (s.is_object() && cellAt(s, "class_id") == classId && cellAt(s, "name") == sectionName)
        co_return idText(s);
    throw ReportRefusal(className + u" has no Section "_s + sectionName + u'.');
  }
  std::vector<const Json *> named;
  for (const Json &s : sectionList)
    if (s.is_object() && cellAt(s, "name") == sectionName) named.push_back(&s);
  if (named.size() == 1) co_return idText(*named.front());
  if (named.empty()) throw ReportRefusal(u"Section "_s + sectionName + u" was not found."_s);
  throw ReportRefusal(u"Pick the class too — "_s + QString::number(named.size()) +
                      u" classes have a Section "_s + sectionName + u'.');
}

} // namespace erp

} // namespace kavrel::reports
