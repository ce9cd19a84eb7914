/*
 * Turns invoices into due lines and those into one of three table shapes. linesFor loads the
 * school data and the raw invoices, resolves the chosen fee head and year, and hands them to
 * dueLines, which filters and normalises. dueByStudent and dueDetail then work on the lines alone
 * and make no requests. Lines are grouped by DueLine::key, not by name or admission number, and
 * group sums are kept in paise until a cell is written.
 */
#include "core/reports/fee_due_reports.h"

#include "core/finance/money_text.h"
#include "core/reports/report_cells.h"

#include <QMap>
#include <QSet>
#include <algorithm>

namespace kavrel::reports {

namespace {

// Filled by position as {adm, name, cls}. The three are all strings, so a changed member order
// would still compile and put values in the wrong column.
struct StudentDue {
  QString adm, name, cls;
  int invoices = 0;
  qint64 billed = 0, paid = 0, due = 0; // paise: equal dues must compare equal

};

// What one key owes, split by fee head. Filled by position as {adm, cls, name, per}, which is not
// the order StudentDue uses.
struct HeadDue {
  QString adm, cls, name;
  QHash<QString, qint64> per; // paise
};

// The filter values are taken by value because the coroutine reads them again after its awaits,
// when a caller's temporary could be gone.
QCoro::Task<std::vector<DueLine>> linesFor(KavrelApi &api, FilterValues values, bool includePreviousYear) {
  const ReportBase base = co_await ReportBase::load(api, true, true);
  const std::vector<Json> invoices = co_await rawInvoices(api);
  const auto feeItemId = base.feeItemIdByName(valueOf(values, u"feeType"_s));
  const auto year = base.yearByName(valueOf(values, u"session"_s));
  co_return dueLines(invoices, base, valueOf(values, u"className"_s), feeItemId, valueOf(values, u"from"_s),
                     valueOf(values, u"to"_s), year, includePreviousYear);
}

// A missing filter counts as on. Once present, it must read exactly "true"; "false" or an empty
// text turns it off.
bool isTrueOrMissing(const FilterValues &values, const QString &key) {
  return !values.contains(key) || values.value(key) == u"true";
}

} // namespace

// Keeps the order of the invoices. An empty class name, a missing fee item or a missing year
// switches that filter off. The window has no such switch: an empty `to` sorts before any date and
// leaves just the undated invoices.
std::vector<DueLine> dueLines(const std::vector<Json> &invoices, const ReportBase &base,
                              const QString &className, const std::optional<QString> &feeItemId,
                              const QString &from, const QString &to, const std::optional<Json> &year,
                              bool includePreviousYear) {
  std::vector<DueLine> out;
  const QString yearStart = year ? cellAt(*year, "start_date") : QString();
  const QString yearId = year ? cellAt(*year, "id") : QString();
  for (const Json &inv : invoices) {
    if (cellAt(inv, "status") == u"cancelled") continue;
    const QString dueDate = cellAt(inv, "due_date");
    // The dates are compared as text, which gives date order as long as they are written year
    // first. Both ends of the window belong to it, and an invoice without a due date passes.
    if (!dueDate.isEmpty() && (dueDate < from || dueDate > to)) continue;
    // Leaves out arrears from before the chosen year. Without a known year start or due date there
    // is nothing to compare, so the invoice stays.
    if (!includePreviousYear && year && !yearStart.isEmpty() && !dueDate.isEmpty() && dueDate < yearStart)
      continue;
    if (feeItemId && cellAt(inv, "fee_item_id") != *feeItemId) continue;
    const QString studentId = cellAt(inv, "student_id");
    const StudentRecord *student = base.studentById(studentId);
    // Drops an invoice only if its student is known to belong to another year; an unknown student,
    // or one with no year recorded, does not exclude it.
    if (year && student && student->academicYearId && *student->academicYearId != yearId) continue;
    // `student` can be null here and at the section label below, so both lookups in the base have
    // to accept null.
    if (!className.isEmpty() && base.classNameOf(student) != className) continue;

    DueLine line;
    line.adm = student ? student->admissionNo : QString();
    line.billed = numberOr0(inv.value("amount", Json()));
    line.paid = numberOr0(inv.value("amount_paid", Json()));
    // Subtracted in paise to avoid fractions of a rupee drifting. An overpaid invoice is not a
    // negative due: billed 1000 and paid 1200 gives 0, so it cannot hide what another invoice
    // still owes.
    line.due = rupeesOf(std::max<qint64>(0, paiseOf(line.billed) - paiseOf(line.paid)));
    line.cls = base.sectionLabelOf(student);
    line.dueDate = dueDate;
    line.head = cellAt(inv, "title");
    if (!studentId.isEmpty()) {
      line.key = studentId;
    } else {
      // Without a student id the invoice's name groups the line, and without a name the
      // recipient's user id does. The prefix keeps such keys apart from student ids.
      const QString byName = inv.contains("student_name") && !inv["student_name"].is_null()
                                 ? cellAt(inv, "student_name")
                                 : cellAt(inv, "recipient_user_id");
      line.key = u"name:"_s + byName;
    }
    if (student)
      line.name = student->name();
    else if (inv.contains("student_name") && !inv["student_name"].is_null())
      line.name = cellAt(inv, "student_name");
    else
      line.name = u"—"_s;
    line.status = cellAt(inv, "status");
    out.push_back(std::move(line));
  }
  return out;
}

ReportTable dueByStudent(const std::vector<DueLine> &lines, bool onlyDue) {
  std::vector<StudentDue> groups;
  QHash<QString, size_t> at;
  for (const DueLine &l : lines) {
    // Settled lines are skipped before grouping, so they are missing from Billed and Paid too.
    // With one invoice of 1000 fully paid and one of 500 with 200 paid, the row shows 1 invoice,
    // 500 billed, 200 paid and 300 outstanding.
    if (onlyDue && l.due <= 0) continue;
    auto it = at.constFind(l.key);
    if (it == at.constEnd()) {
      // The size is read before the push, so it is the index of the group added next. Indexes stay
      // valid when the vector grows; pointers to its elements would not.
      it = at.insert(l.key, groups.size());
      groups.push_back({l.adm, l.name, l.cls});
    }
    StudentDue &g = groups[*it];
    ++g.invoices;
    g.billed += paiseOf(l.billed);
    g.paid += paiseOf(l.paid);
    g.due += paiseOf(l.due);
  }
  // Largest debt first, then by name; full ties keep the order in which the students were first
  // met.
  std::stable_sort(groups.begin(), groups.end(), [](const StudentDue &a, const StudentDue &b) {
    if (a.due != b.due) return a.due > b.due;
    return a.name < b.name;
  });
  ReportTable t;
  t.columns = {u"Admission No"_s, u"Student"_s,  u"Class"_s,          u"Invoices"_s,
               u"Billed (₹)"_s,   u"Paid (₹)"_s, u"Outstanding (₹)"_s};
  for (const StudentDue &g : groups)
    t.rows.append({g.adm, g.name, g.cls, QString::number(g.invoices), numCell(rupeesOf(g.billed)),
                   numCell(rupeesOf(g.paid)), numCell(rupeesOf(g.due))});
  // The indexes 3 to 6 follow the column list above and must move with it. An empty report gets no
  // total row.
  if (!t.rows.isEmpty())
    t.totalRow = QStringList{u"Total"_s,
                             plural(t.rows.size(), u"student"_s),
                             QString(),
                             numCell(sumColumn(t.rows, 3)),
                             numCell(sumColumn(t.rows, 4)),
                             numCell(sumColumn(t.rows, 5)),
                             numCell(sumColumn(t.rows, 6))};
  t.title = u"Due payments"_s;
  return t;
}

// Settled lines are dropped in both shapes. With dueWise there is one row per key and one column
// per fee head, otherwise one row per due line.
ReportTable dueDetail(const std::vector<DueLine> &lines, bool dueWise) {
  std::vector<DueLine> kept;
  for (const DueLine &l : lines)
    if (l.due > 0) kept.push_back(l);
  // This order also fixes the row order of the grouped shape, because groups are created as their
  // first line is met.
  std::stable_sort(kept.begin(), kept.end(), [](const DueLine &a, const DueLine &b) {
    if (a.name != b.name) return a.name < b.name;
    return a.head < b.head;
  });
  ReportTable t;
  t.title = u"Due payment detail"_s;
  if (dueWise) {
    // The distinct heads, sorted once; the headers, the cells and the totals all walk this list,
    // which keeps them aligned.
    QStringList heads;
    for (const DueLine &l : kept)
      if (!heads.contains(l.head)) heads << l.head;
    std::stable_sort(heads.begin(), heads.end());
    std::vector<HeadDue> groups;
    QHash<QString, size_t> at;
    for (const DueLine &l : kept) {
      auto it = at.constFind(l.key);
      if (it == at.constEnd()) {
        it = at.insert(l.key, groups.size());
        groups.push_back({l.adm, l.cls, l.name, {}});
      }
      // A head seen for the first time starts at 0, and further invoices under it add up: 500 and
      // 250 give 750.
      groups[*it].per[l.head] += paiseOf(l.due);
    }
    t.columns = {u"Admission No"_s, u"Student"_s, u"Class"_s};
    for (const QString &h : heads)
      t.columns << h + u" (₹)"_s;
    t.columns << u"Total Due (₹)"_s;
    for (const HeadDue &g : groups) {
      Row row = {g.adm, g.name, g.cls};
      qint64 total = 0;
      for (const QString &h : heads) {
        // A head the student does not owe reads as 0, so the row still has a cell for it.
        const qint64 v = g.per.value(h, 0);
        total += v;
        row << numCell(rupeesOf(v));
      }
      row << numCell(rupeesOf(total));
      t.rows.append(row);
    }
    if (!t.rows.isEmpty()) {
      QStringList total = {u"Total"_s, plural(t.rows.size(), u"student"_s), QString()};
      // Three fixed columns come first. With two heads, 3 and 4 are the heads and 5 is Total Due.
      for (int i = 0; i < heads.size(); ++i)
        total << numCell(sumColumn(t.rows, 3 + i));
      total << numCell(sumColumn(t.rows, 3 + int(heads.size())));
      t.totalRow = total;
    }
    return t;
  }
  t.columns = {u"Admission No"_s, u"Student"_s,  u"Class"_s,           u"Fee Head"_s, u"Due Date"_s,
               u"Billed (₹)"_s,   u"Paid (₹)"_s, u"Outstanding (₹)"_s, u"Status"_s};
  QSet<QString> keys;
  for (const DueLine &l : kept) {
    // Rows are fee lines here, so students are counted by distinct key: three lines of one student
    // give 1 student and 3 fee lines.
    keys.insert(l.key);
    t.rows.append({l.adm, l.name, l.cls, l.head, l.dueDate, numCell(l.billed), numCell(l.paid),
                   numCell(l.due), l.status});
  }
  if (!t.rows.isEmpty())
    t.totalRow = QStringList{u"Total"_s,
                             QString::number(keys.size()) + u" student(s)"_s,
                             QString(),
                             QString::number(t.rows.size()) + u" fee line(s)"_s,
                             QString(),
                             numCell(sumColumn(t.rows, 5)),
                             numCell(sumColumn(t.rows, 6)),
                             numCell(sumColumn(t.rows, 7)),
                             QString()};
  return t;
}

QCoro::Task<ReportTable> duePaymentReport(KavrelApi &api, FilterValues values) {
  const std::vector<DueLine> lines = co_await linesFor(api, values, true);
  // Settled invoices appear only for this exact choice; other values, an empty one included, show
  // dues alone.
  const bool onlyDue = valueOf(values, u"payMode"_s) != u"Both Due And Paid Payment";
  co_return dueByStudent(lines, onlyDue);
}

QCoro::Task<ReportTable> duePaymentDetailReport(KavrelApi &api, FilterValues values) {
  const std::vector<DueLine> lines = co_await linesFor(api, values, isTrueOrMissing(values, u"prevYear"_s));
  co_return dueDetail(lines, isTrueOrMissing(values, u"dueWise"_s));
}

} // namespace kavrel::reports
