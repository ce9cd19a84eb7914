/*
 * Turns text prepared by the office into JSON bodies for new staff records; nothing is sent from
 * here. planStaffUpload reads a CSV table by its header, checks each row and returns a body or the
 * problems found. staffImportPayloads takes bare comma-separated lines without checks and numbers
 * them on from nextEmpNumber. Both split names with splitName.
 */
#include "features/hr/staff_import_rules.h"

#include "core/files/csv.h"

#include <QRegularExpression>

namespace kavrel::hr {

namespace {

// First word, and the rest joined by one space (null for one word).
std::pair<QString, Json> splitName(const QString &name) {
  static const QRegularExpression blanks(u"\\s+"_s);
  // "Asha  Rao Devi" gives "Asha" and "Rao Devi"; runs of blanks shrink to one.
  const QStringList words = name.trimmed().split(blanks, Qt::SkipEmptyParts);
  if (words.isEmpty()) return {QString(), Json(nullptr)};
  if (words.size() == 1) return {words[0], Json(nullptr)};
  return {words[0], Json(ss(words.mid(1).join(u' ')))};
}

Json textOrNull(const QString &t) { return t.isEmpty() ? Json(nullptr) : Json(ss(t)); }

// Counts ASCII digits and skips signs and spaces: "+91 98765-43210" has 12.
int digitCount(const QString &text) {
  int n = 0;
  for (QChar c : text)
    if (c >= u'0' && c <= u'9') ++n;
  return n;
}

} // namespace

// Columns are found by name, so this order matters for messages and not for the file.
const QStringList &staffUploadColumns() {
  static const QStringList columns{u"Name"_s,       u"Email"_s,       u"Phone"_s,
                                   u"Department"_s, u"Designation"_s, u"Employee Code"_s};
  return columns;
}

// An empty file, a missing mandatory column or a lone header stops the plan with an error and no
// rows. Otherwise each data row gets an entry, good or bad.
StaffUploadPlan planStaffUpload(const QString &text, const QSet<QString> &existingCodes,
                                const QSet<QString> &existingEmails, qint64 stamp) {
  const CsvRows rows = parseCsv(text);
  if (rows.isEmpty()) return {u"The file is empty."_s, {}};
  QStringList header;
  for (const QString &h : rows.first())
    header << h.trimmed().toLower();
  // Ignores case and outer blanks; an absent column gives -1, and a repeated one its first
  // position.
  const auto index = [&](const QString &name) -> int {
    return int(header.indexOf(name.trimmed().toLower()));
  };
  QStringList missing;
  for (const QString &c : {u"Name"_s, u"Email"_s})
    if (index(c) < 0) missing << c;
  if (!missing.isEmpty())
    return {u"Missing mandatory column"_s + (missing.size() > 1 ? u"s"_s : QString()) + u": "_s +
                missing.join(u", "_s) + u". The header row must include "_s +
                staffUploadColumns().join(u", "_s) + u'.',
            {}};
  if (rows.size() < 2) return {u"No employee rows found under the header."_s, {}};
  static const QRegularExpression mailShape(u"^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"_s);
  QSet<QString> mailsSeen, codesSeen;
  StaffUploadPlan plan;
  for (int i = 0; i + 1 < rows.size(); ++i) {
    const QStringList &cells = rows[i + 1];
    const auto cell = [&](const QString &column) {
      const int at = index(column);
      // An absent optional column and a row cut short both read as empty.
      return at >= 0 && at < cells.size() ? cells[at].trimmed() : QString();
    };
    const QString name = cell(u"Name"_s), email = cell(u"Email"_s), phone = cell(u"Phone"_s);
    const QString department = cell(u"Department"_s), designation = cell(u"Designation"_s),
                  code = cell(u"Employee Code"_s);
    // Lower-cased for comparing only; the body keeps the typed spelling.
    const QString mail = email.toLower(), key = code.toLower();
    QStringList problems;
    if (name.isEmpty()) problems << u"Name is required"_s;
    if (email.isEmpty())
      problems << u"Email is required"_s;
    else if (!mailShape.match(email).hasMatch())
      problems << u"Invalid email “"_s + email + u"”"_s;
    // Must run before this row's own e-mail joins the set, or each row would be its own duplicate.
    if (!email.isEmpty() && mailsSeen.contains(mail))
      problems << u"Duplicate email “"_s + email + u"” in this file"_s;
    if (!email.isEmpty() && existingEmails.contains(mail))
      problems << u"Email “"_s + email + u"” already belongs to an employee"_s;
    if (!code.isEmpty() && codesSeen.contains(key))
      problems << u"Duplicate employee code “"_s + code + u"” in this file"_s;
    if (!code.isEmpty() && existingCodes.contains(key))
      problems << u"Employee code “"_s + code + u"” already exists"_s;
    if (!phone.isEmpty() && digitCount(phone) < 10) problems << u"Invalid phone “"_s + phone + u"”"_s;
    // a refused row still claims its e-mail and code
    if (!email.isEmpty()) mailsSeen.insert(mail);
    if (!code.isEmpty()) codesSeen.insert(key);
    PlannedStaffRow planned;
    planned.email = email;
    planned.row = i + 2;
    if (!problems.isEmpty()) {
      planned.name = name.isEmpty() ? u"—"_s : name;
      planned.problem = problems.join(u"; "_s);
    } else {
      planned.name = name;
      const auto [first, last] = splitName(name);
      Json body = Json::object();
      // With stamp 1700000000000 the first data row gets "IMP-1700000000000-2"; the row number
      // keeps codes in one file apart.
      body["employee_no"] =
          ss(code.isEmpty() ? u"IMP-"_s + QString::number(stamp) + u'-' + QString::number(i + 2) : code);
      body["first_name"] = ss(first);
      body["last_name"] = last;
      body["email"] = ss(email);
      body["phone"] = textOrNull(phone);
      body["designation"] = ss(designation.isEmpty() ? u"Teacher"_s : designation);
      body["status"] = "active";
      body["profile"] = Json{{"department", ss(department)}, {"source", "bulk-upload"}};
      planned.body = std::move(body);
    }
    plan.rows.push_back(std::move(planned));
  }
  return plan;
}

// Takes the first run of digits in each number, so "EMP-1042" counts as 1042 and the next is 1043.
// Numbers without digits or too long for 64 bits are skipped; an empty roll gives 1001.
qint64 nextEmpNumber(const std::vector<StaffRecord> &roll) {
  static const QRegularExpression digits(u"[0-9]+"_s);
  qint64 value = 1000;
  for (const StaffRecord &s : roll) {
    const auto m = digits.match(s.employeeNo);
    if (!m.hasMatch()) continue;
    bool ok = false;
    const qint64 n = m.captured(0).toLongLong(&ok);
    if (ok && n > value) value = n;
  }
  return value + 1;
}

// The parts are name, department, role, phone and e-mail. Quotes have no meaning here, so a comma
// always splits. Blank lines are dropped before numbering and leave no gaps.
std::vector<Json> staffImportPayloads(const QString &text, const std::vector<StaffRecord> &roll) {
  QStringList lines;
  for (const QString &l : text.split(u'\n'))
    if (!l.trimmed().isEmpty()) lines << l.trimmed();
  const qint64 start = nextEmpNumber(roll);
  std::vector<Json> out;
  for (int k = 0; k < lines.size(); ++k) {
    QStringList parts;
    for (const QString &p : lines[k].split(u','))
      parts << p.trimmed();
    // Pads short lines so the fixed positions below exist; parts after the fifth are ignored.
    while (parts.size() < 5)
      parts << QString();
    const auto [first, last] = splitName(parts[0]);
    const QString role = parts[2].isEmpty() ? u"Teacher"_s : parts[2];
    Json body = Json::object();
    body["employee_no"] = ss(u"EMP-"_s + QString::number(start + k));
    body["first_name"] = ss(first);
    body["last_name"] = last;
    body["email"] = textOrNull(parts[4]);
    body["phone"] = textOrNull(parts[3]);
    body["designation"] = ss(role);
    body["status"] = "active";
    body["profile"] = Json{{"department", ss(parts[1])}, {"role", ss(role)}, {"displayStatus", "Active"}};
    out.push_back(std::move(body));
  }
  return out;
}

} // namespace kavrel::hr
