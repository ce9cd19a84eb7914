// The staff and student import kinds: their row rules, bodies and runners.
#include "features/imports/import_specs.h"
#include "features/imports/import_runs.h"
#include "features/common/once_writes.h"

#include "core/api/erp_api.h"
#include "core/net/api_error.h"

#include <QDate>
#include <algorithm>
#include <QRegularExpression>
#include <stdexcept>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

// Splits at runs of whitespace: the first word is the first name, the rest, joined by single
// blanks, the last name. "Asha Rani Nair" gives "Asha" and "Rani Nair"; a single word leaves the
// last name JSON null.
std::pair<QString, Json> nameWords(const QString &name) {
  static const QRegularExpression space(u"\\s+"_s);
  const QStringList words = name.trimmed().split(space, Qt::SkipEmptyParts);
  return {words.isEmpty() ? QString() : words.front(), words.size() > 1 ? Json(ss(words.mid(1).join(u' '))) : Json(nullptr)};
}

// Spreadsheet day numbers count from 30 December 1899; only those that land in the years the
// written forms allow are dates of birth.
std::optional<QString> dayNumberDate(const QString &v) {
  const QDate d = QDate(1899, 12, 30).addDays(v.toLongLong());
  // 41017 lands on 2012-04-18 and passes. 73415 is 2100-12-31, the last number accepted; 99999
  // falls in 2173 and is refused.
  if (d.year() < 1900 || d.year() > 2100) return std::nullopt;
  return d.toString(Qt::ISODate);
}

// Reads a date written by hand, one part after another.
struct DateCursor {
  QStringView s;
  qsizetype i = 0;
  static bool digit(QChar c) { return c >= u'0' && c <= u'9'; }
  // `least` to `most` ASCII digits as a number, or -1
  int digits(int least, int most) {
    // Digits already read stay consumed even when too few were found, so another form needs a
    // fresh cursor. Extra digits are left unread: digits(4, 4) on "20125" yields 2012 and leaves
    // the "5" for the next step to refuse.
    int n = 0, value = 0;
    while (i < s.size() && n < most && digit(s[i])) value = value * 10 + (s[i++].unicode() - u'0'), ++n;
    return n >= least ? value : -1;
  }
  // one of `any`
  bool eat(QStringView any) {
    if (i >= s.size() || !any.contains(s[i])) return false;
    ++i;
    return true;
  }
  QStringView letters() {
    const qsizetype from = i;
    while (i < s.size() && ((s[i] >= u'a' && s[i] <= u'z') || (s[i] >= u'A' && s[i] <= u'Z'))) ++i;
    return s.mid(from, i - from);
  }
  // one or more blanks, commas or hyphens
  bool gaps() {
    const qsizetype from = i;
    while (i < s.size() && (s[i].isSpace() || s[i] == u',' || s[i] == u'-')) ++i;
    return i > from;
  }
  bool atEnd() const { return i == s.size(); }
};

bool bareYear(const QString &v) { return v.size() == 4 && v.toInt() >= 1800 && v.toInt() <= 2199; }

// The date "yyyy-MM-dd" when it exists (the empty text when `text` is off: the check only asks
// whether it does), else nothing.
std::optional<QString> checkedDay(int year, int month, int day, bool text = true) {
  // The month is checked before it indexes the table below. This also refuses the month 0 that
  // dobOf passes for an unknown month name.
  if (year < 1900 || year > 2100 || month < 1 || month > 12) return std::nullopt;
  static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day < 1 || day > lengths[month - 1] + (month == 2 && leap ? 1 : 0)) return std::nullopt;
  if (!text) return QString();
  const char16_t digits[] = {char16_t(u'0' + year / 1000),     char16_t(u'0' + year / 100 % 10), char16_t(u'0' + year / 10 % 10),
                           char16_t(u'0' + year % 10),       u'-',                             char16_t(u'0' + month / 10),
                           char16_t(u'0' + month % 10),      u'-',                             char16_t(u'0' + day / 10),
                           char16_t(u'0' + day % 10)};
  return QString(reinterpret_cast<const QChar *>(digits), 10);
}

// False covers both a row that staffImportBody turns down, for which nothing is sent, and a
// request that throws. The cells are taken by value so that they live across the await; the client
// is a reference and must outlive the task.
QCoro::Task<bool> importStaff(ApiClient &client, QStringList cells, int index, qint64 stamp) {
  const std::optional<Json> body = staffImportBody(cells, index, stamp);
  if (!body) co_return false;
  try {
    ErpApi api(once(&client, client));
    co_await api.createStaff(*body);
  } catch (...) {
    co_return false;
  }
  co_return true;
}

// Unlike importStudent, reports a failure by throwing, with the text to show as the exception's
// message. Only ApiError is translated; other exceptions pass through unchanged.
QCoro::Task<void> importStudentNamed(ApiClient &client, NamedRow row, int rowNumber, ImportPlacement placement, qint64 stamp) {
  const Json body = uploadStudentBody(row, rowNumber, placement, stamp);
  try {
    ErpApi api(once(&client, client));
    co_await api.createStudent(body, u"import"_s);
  } catch (const ApiError &e) {
    if (e.status == 409)
      throw std::runtime_error(QString(u"Admission No \""_s + row.value(u"Admission No"_s) + u"\" already exists — row not imported"_s).toStdString());
    throw std::runtime_error(e.message.toStdString());
  }
}

// Reads the cells by position, in the column order of studentImportSpec; a cell beyond the end of
// a short row counts as blank. A row without a name returns false with nothing sent, and a failed
// request returns false too.
QCoro::Task<bool> importStudent(ApiClient &client, QStringList cells, int index, qint64 stamp) {
  const auto at = [&](int i) { return i < cells.size() ? cells[i].trimmed() : QString(); };
  if (at(0).isEmpty()) co_return false;
  const auto [first, last] = nameWords(at(0));
  Json body = Json::object();
  body["admission_no"] = ss(at(6).isEmpty() ? madeUpCode(u"STU-"_s, stamp, index) : at(6));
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

// Picks the wording for a date that dobOf has already refused. "2012" is caught first as a year; a
// number of five or six digits that gets here, such as 99999, must be out of range.
QString dobProblem(const QString &dob) {
  DateCursor serial{dob};
  if (bareYear(dob)) return u"DOB \""_s + dob + u"\" is a year, not a date (use YYYY-MM-DD)"_s;
  if (serial.digits(5, 6) >= 0 && serial.atEnd())
    return u"DOB \""_s + dob + u"\" is a spreadsheet day number outside 1900 to 2100 (use YYYY-MM-DD)"_s;
  return u"DOB \""_s + dob + u"\" is not a valid date (use YYYY-MM-DD)"_s;
}

} // namespace

// Blank text gives nothing, a known spelling in any letter case gives its stored word, and the
// rest gives "invalid". Callers compare with that word, so a blank gender passes checkStudentRows.
std::optional<QString> normalizeUploadGender(const QString &text) {
  const QStringView v = QStringView(text).trimmed();
  if (v.isEmpty()) return std::nullopt;
  const auto is = [&v](std::initializer_list<const char *> words) {
    for (const char *w : words)
      if (v.compare(QLatin1StringView(w), Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  if (is({"m", "male", "boy"})) return u"male"_s;
  if (is({"f", "female", "girl"})) return u"female"_s;
  if (is({"o", "other", "others"})) return u"other"_s;
  return u"invalid"_s;
}

namespace {
// A trimmed, non-blank date of birth read in the four written forms; `text` as in checkedDay.
std::optional<QString> dobOf(QStringView v, bool text) {
  // read by hand rather than by patterns: the check runs on every row of files of thousands
  {
    // Year first. After the day the text ends, or a "T" or blank follows and the remainder is
    // ignored, so "2012-04-18T00:00:00" reads as 2012-04-18. Once the shape fits, checkedDay
    // decides and the later forms are not tried.
    DateCursor c{v};
    const int year = c.digits(4, 4);
    if (year >= 0 && c.eat(u"-")) {
      const int month = c.digits(1, 2);
      if (month >= 0 && c.eat(u"-")) {
        const int day = c.digits(1, 2);
        if (day >= 0 && (c.atEnd() || c.eat(u"T "))) return checkedDay(year, month, day, text);
      }
    }
  }
  {
    // Day first: "03/04/2012" is 3 April, and "04/18/2012" is refused since 18 is no month.
    DateCursor c{v};
    const int day = c.digits(1, 2);
    if (day >= 0 && c.eat(u"/-")) {
      const int month = c.digits(1, 2);
      if (month >= 0 && c.eat(u"/-")) {
        const int year = c.digits(4, 4);
        if (year >= 0 && c.atEnd()) return checkedDay(year, month, day, text);
      }
    }
  }
  {
    DateCursor c{v};
    const int day = c.digits(1, 2);
    if (day >= 0 && c.eat(u" -")) {
      const QStringView word = c.letters();
      if (word.size() >= 3 && c.gaps()) {
        const int year = c.digits(4, 4);
        if (year >= 0 && c.atEnd()) {
          static const QStringList months{u"jan"_s, u"feb"_s, u"mar"_s, u"apr"_s, u"may"_s, u"jun"_s,
                                          u"jul"_s, u"aug"_s, u"sep"_s, u"oct"_s, u"nov"_s, u"dec"_s};
          // Only the first three letters count, in any case, so "Sept" is September. An unknown
          // word gives index -1, hence month 0, which checkedDay refuses.
          const int month = int(months.indexOf(word.left(3).toString().toLower())) + 1;
          return checkedDay(year, month, day, text);
        }
      }
    }
  }
  {
    DateCursor c{v};
    const int serial = c.digits(4, 6);
    if (serial >= 0 && c.atEnd()) {
      // four digits are a year typed alone ("2012"), never the day number of a birth date, which
      // has five digits from 1927 on
      if (v.size() == 4) return std::nullopt;
      return dayNumberDate(v.toString());
    }
  }
  return std::nullopt;
}
} // namespace

// Empty text means no date was given, and nothing means it could not be read; uploadStudentBody
// stores null for both.
std::optional<QString> normalizeUploadDob(const QString &text) {
  const QStringView v = QStringView(text).trimmed();
  if (v.isEmpty()) return QString();
  return dobOf(v, true);
}

// Gives one line for each row with problems; an empty list means every row passed. Numbers count
// from firstRow, so with firstRow 2 the fourth row is reported as row 5.
QStringList checkStudentRows(const std::vector<NamedRow> &rows, int firstRow) {
  QStringList out;
  QHash<QString, int> seen;
  seen.reserve(qsizetype(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    const int number = firstRow + int(i);
    const NamedRow &r = rows[i];
    QStringList problems;
    if (r.value(u"Name"_s).isEmpty()) problems << u"Name is required"_s;
    const QString dob = r.value(u"DOB"_s);
    // With `text` off a valid date comes back as empty text, so the test is whether there is a
    // value, not what it holds.
    if (!dob.isEmpty() && !dobOf(dob, false)) problems << dobProblem(dob);
    const QString gender = r.value(u"Gender"_s);
    if (normalizeUploadGender(gender) == u"invalid"_s) problems << u"Gender \""_s + gender + u"\" must be Male, Female or Other"_s;
    const QString phone = r.value(u"Phone"_s);
    if (!phone.isEmpty() && !isImportMobile(phone)) problems << u"Phone \""_s + phone + u"\" is not a valid 10-digit mobile number"_s;
    const QString adm = r.value(u"Admission No"_s);
    if (!adm.isEmpty()) {
      // Lower case makes "adm-7" and "ADM-7" the same number. Only the first row to use a number
      // is stored, so each later repeat points back to that row.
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

// Builds the request from a row looked up by column title. It reports no problems itself: an
// unreadable gender or date turns into null, so checkStudentRows has to run beforehand if such
// rows are to be stopped.
Json uploadStudentBody(const NamedRow &row, int rowNumber, const ImportPlacement &placement, qint64 stamp) {
  const auto [first, last] = nameWords(row.value(u"Name"_s));
  const QString adm = row.value(u"Admission No"_s);
  const std::optional<QString> gender = normalizeUploadGender(row.value(u"Gender"_s));
  const std::optional<QString> dob = normalizeUploadDob(row.value(u"DOB"_s));
  const QString roll = row.value(u"Roll No"_s);
  const QString section = placement.value(u"sectionId"_s);
  const QString phone = row.value(u"Phone"_s);
  Json body = Json::object();
  body["admission_no"] = ss(adm.isEmpty() ? madeUpCode(u"STU-"_s, stamp, rowNumber) : adm);
  body["first_name"] = ss(first);
  body["last_name"] = last;
  body["gender"] = !gender || *gender == u"invalid"_s ? Json(nullptr) : Json(ss(*gender));
  body["date_of_birth"] = !dob || dob->isEmpty() ? Json(nullptr) : Json(ss(*dob));
  body["roll_no"] = roll.isEmpty() ? Json(nullptr) : Json(ss(roll));
  body["section_id"] = section.isEmpty() ? Json(nullptr) : Json(ss(section));
  body["status"] = "active";
  Json profile = Json::object();
  // Phone, fee plan and class are each written under two keys with the same value; a change to one
  // of a pair belongs in the other too.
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

// Nothing means the row is to be skipped: it has no name, or its email fails the pattern, as "a@b"
// does for want of a dot after the "@".
std::optional<Json> staffImportBody(const QStringList &cells, int index, qint64 stamp) {
  const auto at = [&](int i) { return i < cells.size() ? cells[i].trimmed() : QString(); };
  static const QRegularExpression email(u"^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"_s);
  const QString name = at(0), mail = at(1);
  if (name.isEmpty() || !email.match(mail).hasMatch()) return std::nullopt;
  const auto [first, last] = nameWords(name);
  Json body = Json::object();
  body["employee_no"] = ss(at(5).isEmpty() ? madeUpCode(u"IMP-"_s, stamp, index) : at(5));
  body["first_name"] = ss(first);
  body["last_name"] = last;
  body["email"] = ss(mail);
  body["phone"] = at(2).isEmpty() ? Json(nullptr) : Json(ss(at(2)));
  body["designation"] = ss(at(4).isEmpty() ? u"Teacher"_s : at(4));
  body["status"] = "active";
  body["profile"] = Json{{"department", ss(at(3))}};
  return body;
}

// staffImportBody counts on this column order: Department is cell 3, Designation 4, Employee Code
// 5. Moving a column means changing those indexes and the sample row.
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

// The column titles double as lookup keys: checkStudentRows and uploadStudentBody ask a row for
// "DOB" or "Admission No" by these exact words. importStudent instead uses the positions, with
// Phone at 1 and Admission No at 6, so renaming and reordering affect different code.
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
