// A fee structure read and written as a console line: {session, className, head, frequency,
// amount} by name, where the fee screens speak in ids and stored frequencies.
#include "fees/fee_structure_records.h"

#include "fees/fee_store.h"
#include "finance_ledger/ledger_store.h"
#include "service/list_query.h"

#include <QRegularExpression>

namespace kavrel::standin::fee_structure_records {

using namespace Qt::StringLiterals;

namespace {

// Translates between fee_structures rows and console records in both directions. Reads use one
// shared SELECT, whose column order rowJson depends on, while create and update send the record
// through columnsOf, which turns names into ids and rupees into paise. Both then answer with the
// row read back from the table. Update feeds a record made by rowJson into columnsOf again, so
// whatever the one writes the other has to accept.
const std::pair<const char *, const char *> frequencies[] = {
    {"MONTHLY", "Monthly"}, {"QUARTERLY", "Quarterly"}, {"HALF_YEARLY", "Half Yearly"}, {"YEARLY", "Yearly"}, {"ONE_TIME", "One Time"}};

// A stored value outside the table is shown as it stands, so an unfamiliar frequency does not stop
// a list from reading.
QString shownFrequency(const QString &stored) {
  for (const auto &[key, label] : frequencies)
    if (stored == QLatin1String(key)) return QString::fromLatin1(label);
  return stored;
}

// Labels match in any case but stored keys only exactly: "half yearly" and "HALF_YEARLY" both give
// HALF_YEARLY, while "half_yearly" is refused.
QString storedFrequency(const QString &shown) {
  for (const auto &[key, label] : frequencies)
    if (shown.compare(QLatin1String(label), Qt::CaseInsensitive) == 0 || shown == QLatin1String(key)) return QString::fromLatin1(key);
  // No return follows, so this counts on invalid leaving the function by throwing.
  invalid(422, u"Frequency must be Monthly, Quarterly, Half Yearly, Yearly or One Time."_s, u"invalid_field"_s, Json{{"field", "frequency"}});
}

// rowJson reads these six columns by position. The LEFT JOINs keep a structure whose class_id is
// NULL, and callers append their WHERE straight after the trailing space.
const QString select =
    u"SELECT f.id, c.name, y.name, cl.name, f.frequency, f.amount FROM fee_structures f "
    "LEFT JOIN fee_components c ON c.id = f.component_id LEFT JOIN academic_years y ON y.id = f.academic_year_id "
    "LEFT JOIN classes cl ON cl.id = f.class_id "_s;

Json rowJson(QSqlQuery &q) {
  // a structure open to every class names no class
  const Json data{{"head", str(q.value(1).toString())},
                  {"session", str(q.value(2).toString())},
                  {"className", str(q.value(3).toString())},
                  {"frequency", str(shownFrequency(q.value(4).toString()))},
                  {"amount", rupeesJson(q.value(5).toLongLong())}};
  return Json{{"id", str(q.value(0).toString())}, {"data", data}, {"created_at", ""}, {"updated_at", ""}};
}


// A switched-off structure or one of another school is a 404. Besides serving reads, this is the
// existence check that update and remove make before writing.
Json readRow(Service &s, const QString &school, const QString &id) {
  QSqlQuery q = s.db.run(select + u"WHERE f.school_id = ? AND f.id = ? AND f.is_active = 1"_s, {school, id});
  if (!q.next()) fail(404, u"Record not found."_s);
  return rowJson(q);
}

// A missing key, a null and a value that is not a string all read as empty, which columnsOf treats
// as not given.
QString text(const Json &data, const char *key) {
  const auto it = data.find(key);
  return it != data.end() && it->is_string() ? qstr(it->get<std::string>()).trimmed() : QString();
}

// In klass a typed null string means every class, while an invalid QVariant means the named class
// was not found.
struct Columns {
  QString component;
  QVariant year, klass;
  QString frequency;
  qint64 paise = 0;
};

// The columns a line names, each name found among the school's own; a fee head not yet known
// becomes a fee component of that name.
Columns columnsOf(Service &s, const QString &school, const Json &data) {
  Columns out;
  const QString head = text(data, "head");
  if (head.isEmpty()) invalid(422, u"Fee Head is required."_s, u"missing_field"_s, Json{{"field", "head"}});
  out.component = s.db.scalar(u"SELECT id FROM fee_components WHERE school_id = ? AND name = ? AND is_active = 1"_s, {school, head}).toString();
  if (out.component.isEmpty()) {
    // The component is inserted before the session, class, frequency and amount are checked, so
    // callers run this inside atomically.
    out.component = newId();
    QString code = head.toUpper();
    // Each run of other characters becomes one underscore: "Lab & Library Fee" gives
    // LAB_LIBRARY_FEE. The insert keeps the first 24 characters.
    code.replace(QRegularExpression(u"[^A-Z0-9]+"_s), u"_"_s);
    s.db.run(u"INSERT INTO fee_components (id, school_id, code, name, is_active) VALUES (?, ?, ?, ?, 1)"_s,
             {out.component, school, code.left(24), head});
  }
  const QString session = text(data, "session");
  // With no session named, the current one is taken, or the latest to start when none is marked
  // current.
  out.year = session.isEmpty()
                 ? s.db.scalar(u"SELECT id FROM academic_years WHERE school_id = ? ORDER BY is_current DESC, start_date DESC LIMIT 1"_s, {school})
                 : s.db.scalar(u"SELECT id FROM academic_years WHERE school_id = ? AND name = ?"_s, {school, session});
  if (!out.year.isValid()) invalid(422, u"No session is named "_s + session + u'.', u"invalid_field"_s, Json{{"field", "session"}});
  const QString klass = text(data, "className");
  // The typed null counts as valid, so a blank class passes the check below and is stored as NULL.
  out.klass = klass.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                              : s.db.scalar(u"SELECT id FROM classes WHERE school_id = ? AND name = ?"_s, {school, klass});
  if (!out.klass.isValid()) invalid(422, u"No class is named "_s + klass + u'.', u"invalid_field"_s, Json{{"field", "className"}});
  out.frequency = storedFrequency(text(data, "frequency").isEmpty() ? u"Monthly"_s : text(data, "frequency"));
  const std::optional<qint64> paise = ledger::paiseOf(data.value("amount", Json()));
  if (!paise || *paise < 0) invalid(422, u"Amount must be 0 or more."_s, u"invalid_field"_s, Json{{"field", "amount"}});
  out.paise = *paise;
  return out;
}

} // namespace

Reply list(Service &s, const Request &r) {
  const QString id = r.school();
  // The count and the row query must keep the same conditions or the pages stop adding up to the
  // total. Ending the order on rowid keeps ties in a fixed place from page to page.
  return {200, pagedRows(s.db, r,
                         {u"SELECT COUNT(*) FROM fee_structures WHERE school_id = ? AND is_active = 1"_s,
                          select + u"WHERE f.school_id = ? AND f.is_active = 1 ORDER BY c.name, cl.sort_order, f.rowid LIMIT ? OFFSET ?"_s,
                          {id}},
                         rowJson)};
}

Reply one(Service &s, const Request &r) { return {200, readRow(s, r.school(), r.params[1])}; }

Reply create(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString id = r.school();
  return s.db.atomically([&] {
    const Columns c = columnsOf(s, id, requiredData(r.body));
    const QString row = newId();
    // A console line carries no due day, late fee or section, so a new structure starts at day 10,
    // without a late fee and for whole classes.
    s.db.run(u"INSERT INTO fee_structures (id, school_id, component_id, academic_year_id, class_id, section_id, frequency, amount, "
             "due_day, late_fee_type, late_fee_value, late_fee_cap, grace_days, is_active) VALUES (?, ?, ?, ?, ?, NULL, ?, ?, 10, 'none', 0, 0, 0, 1)"_s,
             {row, id, c.component, c.year, c.klass, c.frequency, c.paise});
    return Reply{201, readRow(s, id, row)};
  });
}

Reply update(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString id = r.school();
  return s.db.atomically([&] {
    Json data = readRow(s, id, r.params[1])["data"];
    // Fields left out of the patch keep their values and a null removes one: {"className": null}
    // opens the structure to every class, and {"amount": 500} changes the price alone.
    data.merge_patch(requiredData(r.body));
    const Columns c = columnsOf(s, id, data);
    s.db.run(u"UPDATE fee_structures SET component_id = ?, academic_year_id = ?, class_id = ?, frequency = ?, amount = ? "
             "WHERE school_id = ? AND id = ?"_s,
             {c.component, c.year, c.klass, c.frequency, c.paise, id, r.params[1]});
    return Reply{200, readRow(s, id, r.params[1])};
  });
}

Reply remove(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString id = r.school();
  // Called only for its 404: the statements below match on the id alone, so this is what ties the
  // structure to the school.
  readRow(s, id, r.params[1]);
  // invoices already priced from it keep their link: it is switched off instead
  if (s.db.scalar(u"SELECT 1 FROM fee_run_links WHERE structure_id = ? LIMIT 1"_s, {r.params[1]}).isValid())
    s.db.run(u"UPDATE fee_structures SET is_active = 0 WHERE id = ?"_s, {r.params[1]});
  else
    s.db.run(u"DELETE FROM fee_structures WHERE id = ?"_s, {r.params[1]});
  return {200, Json{{"deleted", true}, {"id", str(r.params[1])}}};
}

} // namespace kavrel::standin::fee_structure_records
