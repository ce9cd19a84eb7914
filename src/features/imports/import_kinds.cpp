// The staff and student import kinds: their row rules, bodies and runners.
#include "features/imports/import_specs.h"
#include "features/common/once_writes.h"

#include "core/api/erp_api.h"
#include "core/net/api_error.h"
#include "core/values/clock.h"

#include <QDate>
#include <QRegularExpression>
#include <stdexcept>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

std::pair<QString, Json> nameWords(const QString &name) {
  static const QRegularExpression space(u"\\s+"_s);
  const QStringList words = name.trimmed().split(space, Qt::SkipEmptyParts);
  return {words.isEmpty() ? QString() : words.front(), words.size() > 1 ? Json(ss(words.mid(1).join(u' '))) : Json(nullptr)};
}

QString generated(const QString &prefix, qint64 index) {
  return prefix + QString::number(Clock::now().toMSecsSinceEpoch()) + u'-' + QString::number(index);
}

std::optional<QString> checkedDay(int year, int month, int day) {
  if (year < 1900 || year > 2100 || month < 1 || month > 12) return std::nullopt;
  if (day < 1 || day > QDate(year, month, 1).daysInMonth()) return std::nullopt;
  return QDate(year, month, day).toString(Qt::ISODate);
}

QCoro::Task<bool> importStaff(ApiClient &client, QStringList cells, int index) {
  const std::optional<Json> body = staffImportBody(cells, index);
  if (!body) co_return false;
  try {
    ErpApi api(once(&client, client));
    co_await api.createStaff(*body);
  } catch (...) {
    co_return false;
  }
  co_return true;
}

QCoro::Task<void> importStudentNamed(ApiClient &client, NamedRow row, int rowNumber, ImportPlacement placement) {
  const Json body = uploadStudentBody(row, rowNumber, placement);
  try {
    ErpApi api(once(&client, client));
    co_await api.createStudent(body, u"import"_s);
  } catch (const ApiError &e) {
    if (e.status == 409)
      throw std::runtime_error(QString(u"Admission No \""_s + row.value(u"Admission No"_s) + u"\" already exists — row not imported"_s).toStdString());
    throw std::runtime_error(e.message.toStdString());
  }
}

QCoro::Task<bool> importStudent(ApiClient &client, QStringList cells, int index) {
  const auto at = [&](int i) { return i < cells.size() ? cells[i].trimmed() : QString(); };
  if (at(0).isEmpty()) co_return false;
  const auto [first, last] = nameWords(at(0));
  Json body = Json::object();
  body["admission_no"] = ss(at(6).isEmpty() ? generated(u"STU-"_s, index) : at(6));
  body["first_name"] = ss(first);
  body["last_name"] = last;
  body["gender"] = at(3).isEmpty() ? Json(nullptr) : Json(ss(at(3)));
  body["date_of_birth"] = at(4).isEmpty() ? Json(nullptr) : Json(ss(at(4)));
  body["roll_no"] = at(5).isEmpty() ? Json(nullptr) : Json(ss(at(5)));
  body["status"] = "active";
  body["profile"] = Json{{"phone", ss(at(1))}, {"email", ss(at(2))}};
  try {
    ErpApi api(once(&client, client));
    co_await api.createStudent(body, u"import"_s);
  } catch (...) {
    co_return false;
  }
  co_return true;
}

} // namespace

std::optional<QString> normalizeUploadGender(const QString &text) {
  const QString v = text.trimmed().toLower();
  if (v.isEmpty()) return std::nullopt;
  if (v == u"m"_s || v == u"male"_s || v == u"boy"_s) return u"male"_s;
  if (v == u"f"_s || v == u"female"_s || v == u"girl"_s) return u"female"_s;
  if (v == u"o"_s || v == u"other"_s || v == u"others"_s) return u"other"_s;
  return u"invalid"_s;
}

std::optional<QString> normalizeUploadDob(const QString &text) {
  const QString v = text.trimmed();
  if (v.isEmpty()) return QString();
  static const QRegularExpression iso(u"^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[T ].*)?$"_s);
  static const QRegularExpression dayFirst(u"^(\\d{1,2})[/-](\\d{1,2})[/-](\\d{4})$"_s);
  static const QRegularExpression named(u"^(\\d{1,2})[ -]([A-Za-z]{3,})[\\s,-]+(\\d{4})$"_s);
  static const QRegularExpression serial(u"^\\d{4,6}$"_s);
  if (const auto m = iso.match(v); m.hasMatch()) return checkedDay(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  if (const auto m = dayFirst.match(v); m.hasMatch())
    return checkedDay(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
  if (const auto m = named.match(v); m.hasMatch()) {
    static const QStringList months{u"jan"_s, u"feb"_s, u"mar"_s, u"apr"_s, u"may"_s, u"jun"_s,
                                    u"jul"_s, u"aug"_s, u"sep"_s, u"oct"_s, u"nov"_s, u"dec"_s};
    const int month = int(months.indexOf(m.captured(2).left(3).toLower())) + 1;
    return checkedDay(m.captured(3).toInt(), month, m.captured(1).toInt());
  }
  if (serial.match(v).hasMatch()) return QDate(1899, 12, 30).addDays(v.toLongLong()).toString(Qt::ISODate);
  return std::nullopt;
}

QStringList checkStudentRows(const std::vector<NamedRow> &rows, int firstRow) {
  QStringList out;
  QHash<QString, int> seen;
  for (size_t i = 0; i < rows.size(); ++i) {
    const int number = firstRow + int(i);
    const NamedRow &r = rows[i];
    QStringList problems;
    if (r.value(u"Name"_s).isEmpty()) problems << u"Name is required"_s;
    const QString dob = r.value(u"DOB"_s);
    if (!normalizeUploadDob(dob)) problems << u"DOB \""_s + dob + u"\" is not a valid date (use YYYY-MM-DD)"_s;
    const QString gender = r.value(u"Gender"_s);
    if (normalizeUploadGender(gender) == u"invalid"_s) problems << u"Gender \""_s + gender + u"\" must be Male, Female or Other"_s;
    const QString phone = r.value(u"Phone"_s);
    if (!phone.isEmpty() && !isImportMobile(phone)) problems << u"Phone \""_s + phone + u"\" is not a valid 10-digit mobile number"_s;
    const QString adm = r.value(u"Admission No"_s);
    if (!adm.isEmpty()) {
      const QString key = adm.toLower();
      if (seen.contains(key))
        problems << u"Admission No \""_s + adm + u"\" is repeated (also on row "_s + QString::number(seen.value(key)) + u")"_s;
      else
        seen.insert(key, number);
    }
    if (!problems.isEmpty()) out << u"Row "_s + QString::number(number) + u": "_s + problems.join(u"; "_s) + u"."_s;
  }
  return out;
}

Json uploadStudentBody(const NamedRow &row, int rowNumber, const ImportPlacement &placement) {
  const auto [first, last] = nameWords(row.value(u"Name"_s));
  const QString adm = row.value(u"Admission No"_s);
  const std::optional<QString> gender = normalizeUploadGender(row.value(u"Gender"_s));
  const std::optional<QString> dob = normalizeUploadDob(row.value(u"DOB"_s));
  const QString roll = row.value(u"Roll No"_s);
  const QString section = placement.value(u"sectionId"_s);
  const QString phone = row.value(u"Phone"_s);
  Json body = Json::object();
  body["admission_no"] = ss(adm.isEmpty() ? generated(u"STU-"_s, rowNumber) : adm);
  body["first_name"] = ss(first);
  body["last_name"] = last;
  body["gender"] = !gender || *gender == u"invalid"_s ? Json(nullptr) : Json(ss(*gender));
  body["date_of_birth"] = !dob || dob->isEmpty() ? Json(nullptr) : Json(ss(*dob));
  body["roll_no"] = roll.isEmpty() ? Json(nullptr) : Json(ss(roll));
  body["section_id"] = section.isEmpty() ? Json(nullptr) : Json(ss(section));
  body["status"] = "active";
  Json profile = Json::object();
  profile["phone"] = ss(phone);
  profile["contact"] = ss(phone);
  profile["email"] = ss(row.value(u"Email"_s));
  profile["session"] = ss(placement.value(u"session"_s));
  profile["fee_plan"] = ss(placement.value(u"feePlan"_s));
  profile["feePlan"] = ss(placement.value(u"feePlan"_s));
  profile["class"] = ss(placement.value(u"className"_s));
  profile["className"] = ss(placement.value(u"className"_s));
  profile["uploaded"] = true;
  body["profile"] = profile;
  return body;
}

std::optional<Json> staffImportBody(const QStringList &cells, int index) {
  const auto at = [&](int i) { return i < cells.size() ? cells[i].trimmed() : QString(); };
  static const QRegularExpression email(u"^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"_s);
  const QString name = at(0), mail = at(1);
  if (name.isEmpty() || !email.match(mail).hasMatch()) return std::nullopt;
  const auto [first, last] = nameWords(name);
  Json body = Json::object();
  body["employee_no"] = ss(at(5).isEmpty() ? generated(u"IMP-"_s, index) : at(5));
  body["first_name"] = ss(first);
  body["last_name"] = last;
  body["email"] = ss(mail);
  body["phone"] = at(2).isEmpty() ? Json(nullptr) : Json(ss(at(2)));
  body["designation"] = ss(at(4).isEmpty() ? u"Teacher"_s : at(4));
  body["status"] = "active";
  body["profile"] = Json{{"department", ss(at(3))}};
  return body;
}

ImportSpec staffImportSpec() {
  return ImportSpec{
      .needsPlacement = false,
      .headerRequired = false,
      .check = nullptr,
      .runNamed = nullptr,
      .acceptsXlsx = false,
      .href = u"/staff/upload"_s,
      .title = u"Upload Employee"_s,
      .subtitle = u"Add a whole staff list at once."_s,
      .columns = {u"Name"_s, u"Email"_s, u"Phone"_s, u"Department"_s, u"Designation"_s, u"Employee Code"_s},
      .sample = {u"Kavya Menon"_s, u"kavya.menon@school.example"_s, u"9876543200"_s, u"Science"_s, u"Senior Teacher"_s, u"TCH-2025-001"_s},
      .hint = u"Name and Email are required — rows missing either are skipped."_s,
      .run = importStaff,
  };
}

ImportSpec studentImportSpec() {
  return ImportSpec{
      .needsPlacement = true,
      .headerRequired = false,
      .check = checkStudentRows,
      .runNamed = importStudentNamed,
      .acceptsXlsx = true,
      .href = u"/students/upload"_s,
      .title = u"Upload Student"_s,
      .subtitle = u"Add a whole class list at once."_s,
      .columns = {u"Name"_s, u"Phone"_s, u"Email"_s, u"Gender"_s, u"DOB"_s, u"Roll No"_s, u"Admission No"_s},
      .sample = {u"Riya Sharma"_s, u"9876543210"_s, u"riya.parent@mail.example"_s, u"Male"_s, u"2012-04-18"_s, u"12"_s, u"ADM-2025-012"_s},
      .hint = u"Name is required; DOB as YYYY-MM-DD. Rows with problems are listed and not imported. Every row joins the chosen "
              u"class and section."_s,
      .run = importStudent,
  };
}

} // namespace kavrel
