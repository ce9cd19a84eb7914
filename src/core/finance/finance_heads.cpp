/*
 * Manages the list of income and expense heads: filling in defaults, importing pasted CSV,
 * exporting rows and refusing duplicates. Seeding compares stored heads with the defaults through
 * matchKey and posts only what is absent, while importing posts every parsed line without looking
 * at what is stored. Both post one record at a time to the same path and return a count, which
 * seedMessage and importMessage turn into text. Parsing, comparing and exporting need no client.
 */
#include "core/finance/finance_heads.h"

#include "core/net/api_client.h"
#include "core/finance/budgets.h"
#include "core/finance/money_values.h"

#include <QRegularExpression>
#include <QSet>

namespace kavrel::finance {

namespace {

const QString kHeadsPath = u"/api/erp/records/fin-head"_s;

Json head(const char *type, const char *name, const char *code, const char *description, bool enabled) {
  return Json{{"type", type}, {"name", name}, {"code", code}, {"description", description}, {"enabled", enabled}};
}

// Built outside the coroutines: g++ 12 rejects braced JSON with string keys inside them.
Json recordBody(const Json &data) { return Json{{"data", data}}; }

// The type is part of the key, so an income head and an expense head may share a name without
// hiding each other from defaultHeadsMissing.
QString matchKey(const Json &data) { return headType(data) + u"::"_s + textAt(data, "name").toLower(); }

} // namespace

const std::vector<Json> &defaultFinanceHeads() {
  static const std::vector<Json> heads{
      head("Income", "Tuition Fees", "TF", "Regular academic tuition collections.", true),
      head("Income", "Admission Fee", "AF", "One-time fee at new enrolment.", true),
      head("Income", "Transport Fees", "TR", "Bus and van route charges.", true),
      head("Income", "Donations", "DN", "Voluntary contributions and grants.", true),
      head("Income", "Miscellaneous", "MS", "Other assorted income.", false),
      head("Expense", "Staff Salaries", "SAL", "Teaching and non-teaching payroll.", true),
      head("Expense", "Utilities", "UTL", "Electricity, water, and internet.", true),
      head("Expense", "Maintenance", "MNT", "Repairs and campus upkeep.", true),
      head("Expense", "Supplies", "SUP", "Stationery and consumables.", true),
      head("Expense", "Events", "EVT", "Functions, sports, and activities.", false),
  };
  return heads;
}

std::vector<Json> defaultHeadsMissing(const std::vector<Json> &rows) {
  QSet<QString> existing;
  for (const Json &row : rows) existing.insert(matchKey(dataOf(row)));
  std::vector<Json> out;
  for (const Json &h : defaultFinanceHeads())
    if (!existing.contains(matchKey(h))) out.push_back(h);
  return out;
}

// If a post throws partway, the heads already posted stay stored. Running this again picks up from
// there, because those heads then count as existing.
QCoro::Task<int> seedDefaultHeads(ApiClient &client) {
  // Every stored head counts, not only the ones the list's filters show.
  const std::vector<Json> rows =
      co_await moduleRows(client.fresh(), u"fin-head"_s);
  int added = 0;
  for (const Json &h : defaultHeadsMissing(rows)) {
    co_await client.post(kHeadsPath, recordBody(h));
    ++added;
  }
  co_return added;
}

QString seedMessage(int added) {
  return added > 0 ? u"Default heads added"_s : u"The default heads are already there"_s;
}

std::vector<Json> parseFinanceHeadsCsv(const QString &text) {
  static const QRegularExpression lineBreak(u"\r?\n"_s);
  static const QRegularExpression notCode(u"[^A-Z0-9]"_s);
  QStringList lines;
  for (const QString &line : text.split(lineBreak))
    if (!line.trimmed().isEmpty()) lines << line;
  if (!lines.isEmpty()) {
    const QString first = lines.first().toLower();
    // "Type,Name,Code" is taken as a header, while "Income,Tuition Fees,TF" is kept as data. Only
    // the first non-blank line is tested.
    if (first.contains(u"type") && (first.contains(u"name") || first.contains(u"code"))) lines.removeFirst();
  }
  std::vector<Json> out;
  for (const QString &line : lines) {
    QStringList cells = line.split(u',');
    for (QString &c : cells) c = c.trimmed();
    // A line needs a name in its second cell; lines without one are skipped silently and do not
    // count as imported.
    if (cells.size() < 2 || cells[1].isEmpty()) continue;
    const QString &name = cells[1];
    // Any first cell starting with "e" or "E" means Expense; everything else, a blank cell
    // included, becomes Income.
    const bool expense = cells[0].startsWith(u'e', Qt::CaseInsensitive);
    // Without a code the first three characters of the name are used: "Lab Fees" gives "LAB".
    // Other characters are stripped after the cut, so "A/C Repair" gives the shorter "AC".
    QString code = cells.size() > 2 && !cells[2].isEmpty() ? cells[2] : name.left(3);
    code = code.toUpper().remove(notCode);
    // A description may itself contain commas, so the remaining cells are joined again. Each was
    // trimmed before, hence "Repairs, paint" comes out as "Repairs,paint".
    const QString description = cells.size() > 3 ? cells.mid(3).join(u',').trimmed() : QString();
    out.push_back(Json{{"type", expense ? "Expense" : "Income"},
                       {"name", ss(name)},
                       {"code", ss(code)},
                       {"description", ss(description)},
                       {"enabled", true}});
  }
  return out;
}

// Importing the same text twice posts its heads twice, as nothing here compares them with stored
// ones.
QCoro::Task<int> importFinanceHeads(ApiClient &client, QString text) {
  int count = 0;
  for (const Json &h : parseFinanceHeadsCsv(text)) {
    co_await client.post(kHeadsPath, recordBody(h));
    ++count;
  }
  co_return count;
}

QString importMessage(int count) {
  return u"Imported "_s + QString::number(count) + u" head"_s + (count == 1 ? QString() : u"s"_s);
}

std::optional<CsvSheet> financeHeadsExport(const std::vector<Json> &rows) {
  if (rows.empty()) return std::nullopt;
  CsvSheet sheet{{u"Type"_s, u"Name"_s, u"Code"_s, u"Description"_s, u"Status"_s}, {}};
  // Fields are read straight from the row and not through dataOf, so the rows passed in must be
  // flat, with the values at the top level.
  for (const Json &row : rows)
    sheet.rows.push_back({storedAt(row, "type"), storedAt(row, "name"), storedAt(row, "code"),
                          storedAt(row, "description"), isFalseAt(row, "enabled") ? u"Inactive"_s : u"Active"_s});
  return sheet;
}

std::optional<QString> duplicateHeadProblem(const Json &values, const std::vector<Json> &rows) {
  const QString name = textAt(values, "name").toLower();
  const Json &type = valueAt(values, "type");
  for (const Json &row : rows) {
    const Json &d = dataOf(row);
    // Names are compared without regard to case, but the types must be equal as stored. The
    // message shows the existing head's own spelling.
    if (textAt(d, "name").toLower() == name && valueAt(d, "type") == type)
      return u'"' + storedAt(d, "name") + u"\" already exists as an "_s + storedAt(d, "type").toLower() + u" head"_s;
  }
  return std::nullopt;
}

} // namespace kavrel::finance
