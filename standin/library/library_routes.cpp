// The school library's catalogue and its loans: books with their copies, loans issued to
// students and taken back with a fine for each late day. The demo school owns more books than
// one page holds, a term's loans (some out, some overdue, some back), the library's categories,
// a few books left in the older book records and the staff desk's issue register.
#include "college/college_desk.h"
#include "core/values/month_names.h"
#include "home/audit_trail.h"
#include "records/desk_rows.h"
#include "service/paging.h"
#include "service/routes.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// The kinds under which books and loans are filed in the desk rows. Stored rows are found by these
// texts, so changing one would hide the rows already saved.
constexpr const char *kBook = "lib_book";
constexpr const char *kLoan = "lib_loan";
// The rate used when the Library Rules give no usable one, and the rate behind the seeded fines
// and rules, which therefore agree.
constexpr qint64 kFinePerDay = 2;

// Dereferences the school id without a test, so a handler that calls this needs a route rule that
// admits only callers who belong to a school.
QString schoolLibrary(const Request &r) { return *r.who().schoolId; }

// A missing member, a null and a blank text all come back empty, so callers can't tell them apart.
QString memberText(const Json &row, const char *key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  return valueText(*it).trimmed();
}

QString today() { return QDate::currentDate().toString(Qt::ISODate); }

// Anything not marked returned counts as out, including a loan with no status at all.
bool open(const Json &loan) { return memberText(loan, "status") != u"returned"_s; }

// What the server keeps of a book: the shelf count follows the open loans.
Json shownBook(Json book, const std::vector<DeskRow> &loansLibrary) {
  // The count is worked out from the loans on each call and isn't kept in step on the book, so
  // issuing and returning never have to write to the book row.
  qint64 out = 0;
  const QString id = memberText(book, "id");
  for (const DeskRow &l : loansLibrary)
    if (open(l.data) && memberText(l.data, "book_id") == id) ++out;
  const qint64 total = qint64(valueNumber(book.value("total_copies", Json())).value_or(0));
  // The floor matters when an edit lowers the total below what is out: 2 copies with 3 on loan
  // shows 0, not -1. The book came in by value, so the caller's record doesn't gain this derived
  // member.
  book["available_copies"] = std::max<qint64>(0, total - out);
  return book;
}

// Cuts one page out of rows already in memory. The reply carries the full row count, and an offset
// past the end gives an empty list.
Json page(const std::vector<Json> &rows, const Request &r) {
  const Page p = pageOf(r);
  Json items = Json::array();
  for (qint64 i = p.offset; i < qint64(rows.size()) && i < p.offset + p.limit; ++i) items.push_back(rows[size_t(i)]);
  return pagedReply(items, qint64(rows.size()), p);
}

Reply books(Service &s, const Request &r) {
  // Read once before the loop and shared by all the books, which saves a query for each of them.
  const std::vector<DeskRow> loansLibrary = deskRows(s.db, schoolLibrary(r), kLoan);
  std::vector<Json> rows;
  for (const DeskRow &b : deskRows(s.db, schoolLibrary(r), kBook)) rows.push_back(shownBook(b.data, loansLibrary));
  return {200, page(rows, r)};
}

// A missing or null count means one copy. An explicit 0 is allowed, and such a book is listed but
// can't be issued.
qint64 copiesOf(const Json &body) {
  const auto it = body.find("total_copies");
  if (it == body.end() || it->is_null()) return 1;
  const std::optional<double> n = valueNumber(*it);
  // Comparing the number with its whole part turns away 2.5 and accepts 3.0.
  if (!n || *n != qint64(*n) || *n < 0 || *n > 100000)
    invalid(422, u"The number of copies must be a whole number from 0 to 100000."_s, u"invalid_field"_s, Json{{"field", "total_copies"}});
  return qint64(*n);
}

// The members a create or an edit may set; an empty text clears an optional one.
void applyBook(Json &book, const Json &body, bool creating) {
  // On creation the title is checked even when absent, which makes it mandatory. An edit looks
  // only at the members sent, but a title it does send can't be blank.
  if (creating || body.contains("title")) {
    const QString title = memberText(body, "title");
    if (title.isEmpty()) invalid(422, u"title is required."_s, u"missing_field"_s, Json{{"field", "title"}});
    book["title"] = str(title);
  }
  for (const char *key : {"author", "isbn", "category"})
    if (body.contains(key)) book[key] = str(memberText(body, key));
  if (creating || body.contains("total_copies")) book["total_copies"] = copiesOf(body);
}

Reply addBook(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  Json book{{"id", str(newId())}};
  applyBook(book, body, true);
  insertDeskRow(s.db, schoolLibrary(r), kBook, QString(), book);
  // The stored row holds no available_copies; the reply gets it from shownBook, as the list does.
  return {201, shownBook(book, deskRows(s.db, schoolLibrary(r), kLoan))};
}

Reply editBook(Service &s, const Request &r) {
  requireStaff(r.who());
  std::optional<DeskRow> row = deskRowById(s.db, schoolLibrary(r), kBook, r.params[0]);
  if (!row) fail(404, u"Book not found."_s);
  // The changes go onto the stored record, so members the body leaves out survive the save. A bad
  // value throws before saveDeskRow, and the row then stays as it was.
  applyBook(row->data, requiredObject(r.body), false);
  saveDeskRow(s.db, schoolLibrary(r), row->id, row->data);
  return {200, shownBook(row->data, deskRows(s.db, schoolLibrary(r), kLoan))};
}

Reply removeBook(Service &s, const Request &r) {
  requireStaff(r.who());
  if (!deskRowById(s.db, schoolLibrary(r), kBook, r.params[0])) fail(404, u"Book not found."_s);
  // Only the book row goes. Its loans stay, and they can still be listed by title because each
  // loan carries its own copy of it.
  s.db.run(u"DELETE FROM desk_rows WHERE school_id = ? AND kind = ? AND id = ?"_s, {schoolLibrary(r), QString::fromLatin1(kBook), r.params[0]});
  return {204, Json()};
}

Reply loansLibrary(Service &s, const Request &r) {
  std::vector<Json> rows;
  // Reversing gives the newest first only as long as deskRows returns rows in the order they were
  // added.
  const std::vector<DeskRow> all = deskRows(s.db, schoolLibrary(r), kLoan);
  // the newest loan first
  for (auto it = all.rbegin(); it != all.rend(); ++it) rows.push_back(it->data);
  return {200, page(rows, r)};
}

// A pupil's name, a college's student whether or not it signs in; empty for an id neither has.
QString studentName(Service &s, const QString &schoolId, const QString &id) {
  const auto pupil = college::pupilOf(s.db, schoolId, id);
  return pupil ? pupil->name() : QString();
}

// The Library Rules as the office saved them; an object, empty before any save.
Json libraryRules(Service &s, const QString &school) {
  // The key is the one seedSettings writes, with its library/ prefix, so the two must change
  // together.
  const QVariant stored = s.db.scalar(u"SELECT value FROM settings WHERE school_id = ? AND key = 'library/library_settings'"_s,
                                      {school});
  const Json rules = stored.isValid() ? jsonColumn(stored) : Json::object();
  // Callers use value() on the result, which throws on anything but an object, so a stored list or
  // plain text is treated as no rules.
  return rules.is_object() ? rules : Json::object();
}

// What the Library Rules' "Student" member type allows: books out at once and days a loan may run.
// No such type, or a blank or non-positive limit, limits nothing.
struct StudentLimits {
  // Zero stands for no limit, and issue tests for it before applying either figure.
  qint64 maxBooks = 0, maxDays = 0;
};

StudentLimits studentLimits(Service &s, const QString &school) {
  const Json rules = libraryRules(s, school);
  const Json members = rules.value("members", Json::array());
  StudentLimits out;
  if (!members.is_array()) return out;
  for (const Json &m : members) {
    // The object test has to come first, because memberText searches the entry by key. Letter case
    // in the type name doesn't matter.
    if (!m.is_object() || memberText(m, "type").trimmed().compare(u"Student"_s, Qt::CaseInsensitive) != 0) continue;
    // Fractions are cut, so 2.9 allows 2, while 0.5 falls below 1 and means no limit. The finite
    // and upper bounds keep the conversion to an integer defined and the later date sum small.
    const auto whole = [&](const char *key) {
      const std::optional<double> v = valueNumber(m.value(key, Json()));
      return v && std::isfinite(*v) && *v >= 1 && *v < 1e6 ? qint64(*v) : qint64(0);
    };
    out.maxBooks = whole("maxBooks");
    out.maxDays = whole("maxDays");
    // The first Student entry decides; a second one further down is not looked at.
    break;
  }
  return out;
}

Reply issue(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString bookId = requiredText(body, "book_id");
  const QString studentId = requiredText(body, "student_id");
  const QString due = requiredText(body, "due_date");
  if (!QDate::fromString(due, Qt::ISODate).isValid())
    invalid(422, u"due_date must be a date written yyyy-MM-dd."_s, u"invalid_field"_s, Json{{"field", "due_date"}});
  // Both sides are yyyy-MM-dd text, where text order is date order. A due date of today is
  // accepted.
  if (due < today()) invalid(422, u"The due date has passed."_s, u"invalid_field"_s, Json{{"field", "due_date"}});
  const std::optional<DeskRow> book = deskRowById(s.db, schoolLibrary(r), kBook, bookId);
  if (!book) fail(404, u"Book not found."_s);
  const QString name = studentName(s, schoolLibrary(r), studentId);
  if (name.isEmpty()) fail(404, u"Student not found."_s);
  // One reading of the loans serves both the shelf count and the student's own count below, so the
  // two tests see the same state.
  const std::vector<DeskRow> loans = deskRows(s.db, schoolLibrary(r), kLoan);
  const Json shown = shownBook(book->data, loans);
  if (shown.value("available_copies", 0) <= 0) fail(409, u"No copies available of this book."_s);
  const StudentLimits limits = studentLimits(s, schoolLibrary(r));
  if (limits.maxBooks > 0) {
    const qint64 held = std::count_if(loans.begin(), loans.end(), [&](const DeskRow &l) {
      return open(l.data) && memberText(l.data, "student_id") == studentId;
    });
    // The new loan is not in the count yet, so equality already refuses: with a limit of 3, a
    // student holding 2 may borrow and one holding 3 may not.
    if (held >= limits.maxBooks)
      invalid(409, name + u" already has "_s + QString::number(held) + (held == 1 ? u" book"_s : u" books"_s) +
                       u" out, the most a student may borrow at once. Take one back first."_s,
              u"loan_limit"_s);
  }
  // The last allowed day is today plus the limit: with 14 days, a book issued on 1 March may be
  // due on 15 March but not on the 16th.
  if (limits.maxDays > 0 && QDate::fromString(due, Qt::ISODate) > QDate::currentDate().addDays(limits.maxDays))
    invalid(422, u"A student may keep a book for at most "_s + QString::number(limits.maxDays) + u" days: the due date can be "_s +
                     dayMonthYear(QDate::currentDate().addDays(limits.maxDays), false) + u" at the latest."_s,
            u"invalid_field"_s, Json{{"field", "due_date"}});
  // The title and the student's name are copied into the loan, so lists need no lookup, and a
  // later rename or removal leaves the loan reading as it did when issued.
  const Json loan{{"id", str(newId())},
                  {"book_id", str(bookId)},
                  {"book_title", book->data.value("title", Json(""))},
                  {"student_id", str(studentId)},
                  {"student_name", str(name)},
                  {"status", "issued"},
                  {"issued_at", str(QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm"_s))},
                  {"due_date", str(due)},
                  {"returned_at", nullptr},
                  {"fine_amount", 0}};
  insertDeskRow(s.db, schoolLibrary(r), kLoan, QString(), loan);
  // Recorded after the insert, so a refused issue leaves nothing in the trail.
  audit::record(s.db, schoolLibrary(r), r.who(),
                {u"library.issue"_s, memberText(book->data, "title") + u" to "_s + name, u"library_loan"_s, memberText(loan, "id")});
  return {201, loan};
}

// The Library Rules' "Fine per day (₹)" when it reads as a sum of 0 or more, else the standing
// rate. A member type's own rate and the grace period are not charged: the desk lends to students,
// and a grace the rules' default gives would change every fine already charged.
double finePerDay(Service &s, const QString &school) {
  const Json rules = libraryRules(s, school);
  const std::optional<double> rate = valueNumber(rules.value("finePerDay", Json()));
  // A rate of 0 is a real choice and turns fines off; only a missing, unreadable, negative or
  // infinite one falls back to the standing rate.
  return rate && std::isfinite(*rate) && *rate >= 0 ? *rate : double(kFinePerDay);
}

Reply giveBack(Service &s, const Request &r) {
  requireStaff(r.who());
  std::optional<DeskRow> row = deskRowById(s.db, schoolLibrary(r), kLoan, r.params[0]);
  if (!row) fail(404, u"Loan not found."_s);
  // Refusing a second return protects the first one's time and fine, which would otherwise be
  // overwritten with a larger lateness.
  if (!open(row->data)) invalid(409, u"This book has already been returned."_s, u"already_returned"_s);
  const QDate due = QDate::fromString(memberText(row->data, "due_date"), Qt::ISODate);
  // Returning on the due date or earlier gives 0, since daysTo is then zero or negative. A loan
  // whose due date can't be read is never late.
  const qint64 late = due.isValid() ? std::max<qint64>(0, due.daysTo(QDate::currentDate())) : 0;
  // This is all it takes to put the copy back on the shelf, because shownBook counts only open
  // loans.
  row->data["status"] = "returned";
  row->data["returned_at"] = str(QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm"_s));
  // Rounded to two decimals, so 3 late days at 0.75 are charged 2.25.
  const double fine = std::round(double(late) * finePerDay(s, schoolLibrary(r)) * 100) / 100;
  // A whole fine is stored as an integer, like the 0 a new loan starts with; only a fraction is
  // stored as a floating number.
  row->data["fine_amount"] = fine == std::floor(fine) ? Json(qint64(fine)) : Json(fine);
  saveDeskRow(s.db, schoolLibrary(r), row->id, row->data);
  // The fine goes to audit::rupees in hundredths, so 2.25 is passed as 225. Rounding matters
  // there, as 1.15 times 100 falls just short of 115 in floating point and would be cut to 114.
  audit::record(s.db, schoolLibrary(r), r.who(),
                {u"library.return"_s,
                 memberText(row->data, "book_title") + u" from "_s + memberText(row->data, "student_name") +
                     (fine > 0 ? u", fine "_s + audit::rupees(qint64(std::llround(fine * 100))) : QString()),
                 u"library_loan"_s, memberText(row->data, "id")});
  return {200, row->data};
}

// ---- the demo school's library ----

const char *const kTitles[][3] = {
    {"Wings of Fire", "A. P. J. Abdul Kalam", "Biography"},
    {"The Story of My Experiments with Truth", "M. K. Gandhi", "Biography"},
    {"Malgudi Days", "R. K. Narayan", "Fiction"},
    {"Panchatantra Tales", "Vishnu Sharma", "Fiction"},
    {"The Jungle Book", "Rudyard Kipling", "Fiction"},
    {"Concepts of Physics", "H. C. Verma", "Science"},
    {"A Brief History of Time", "Stephen Hawking", "Science"},
    {"The Discovery of India", "Jawaharlal Nehru", "History"},
    {"Gitanjali", "Rabindranath Tagore", "Poetry"},
    {"The Room on the Roof", "Ruskin Bond", "Fiction"},
    {"Oxford Student's Atlas", "Oxford", "Reference"},
    {"Swami and Friends", "R. K. Narayan", "Fiction"},
    {"Ignited Minds", "A. P. J. Abdul Kalam", "Biography"},
};
// Nine series over twelve classes make 108 textbooks, which with the 13 titles above give a shelf
// of 121.
const char *const kSeries[] = {"Mathematics", "Science", "English Reader", "Hindi Vatika", "Social Studies",
                               "Computer Studies", "Sanskrit Deepika", "Environmental Studies", "General Knowledge"};

// OR IGNORE leaves an existing row in place when the insert would break a unique key, so seeding
// doesn't overwrite settings already saved. The key is passed without its library/ prefix, which
// is added here.
void seedSettings(Service &s, const QString &schoolId, const QString &key, const Json &value) {
  s.db.run(u"INSERT OR IGNORE INTO settings (school_id, key, value, updated_at) VALUES (?, ?, ?, ?)"_s,
           {schoolId, QString(u"library/"_s + key), jsonText(value), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)});
}

void seedLibrary(Service &s) {
  QSqlQuery q = s.db.run(u"SELECT id FROM schools WHERE slug = 'kavreldemo'"_s);
  if (!q.next()) return;
  const QString schoolId = q.value(0).toString();
  // The marker row is written at the end of the same atomically call as the data. Later starts
  // find it and stop here, so books the desk has since deleted don't come back.
  if (!deskRows(s.db, schoolId, "lib_seeded").empty()) return;
  s.db.atomically([&] {
    std::vector<Json> shelf;
    int n = 0;
    for (const auto &t : kTitles) {
      ++n;
      // The running number varies the data without chance: the first title, n = 1, gets 107919 in
      // its isbn and 2 copies. Copies run from 1 to 4.
      shelf.push_back(Json{{"id", str(newId())}, {"title", t[0]}, {"author", t[1]}, {"category", t[2]},
                           {"isbn", str(u"978-81-7"_s + QString::number(100000 + n * 7919).right(6))}, {"total_copies", 1 + n % 4}});
    }
    // a textbook of each subject for every class: more books than one page of the list
    for (int cls = 1; cls <= 12; ++cls)
      for (const char *series : kSeries) {
        ++n;
        // n carries on from the titles, so the first textbook has n = 14. Its sum is 1666206, and
        // right(6) cuts that to 666206 to keep the isbn's length. Copies run from 2 to 6.
        shelf.push_back(Json{{"id", str(newId())},
                             {"title", str(QString::fromLatin1(series) + u", Class "_s + QString::number(cls))},
                             {"author", "NCERT"},
                             {"category", "Textbook"},
                             {"isbn", str(u"978-93-5"_s + QString::number(200000 + n * 104729).right(6))},
                             {"total_copies", 2 + n % 5}});
      }
    for (const Json &b : shelf) insertDeskRow(s.db, schoolId, kBook, QString(), b);
    // a term's loans: returned ones first (late ones with their fine), then those still out
    QSqlQuery kids = s.db.run(u"SELECT id, first_name || COALESCE(' ' || last_name, ''), admission_no FROM students WHERE school_id = ? "
                              "AND status = 'active' ORDER BY admission_no LIMIT 40"_s,
                              {schoolId});
    // Despite the names, first holds the student's id and second the full name. The query's
    // COALESCE keeps the first name when there is no last name, since joining a null would make
    // the whole name null.
    struct Kid {
      QString first, second, admissionNo;
    };
    std::vector<Kid> students;
    while (kids.next()) students.push_back({kids.value(0).toString(), kids.value(1).toString(), kids.value(2).toString()});
    const QDate now = QDate::currentDate();
    for (size_t i = 0; i < students.size() && i < 36; ++i) {
      // Steps of 5 through 121 books share no factor with the shelf size, so up to 36 loans land
      // on 36 different books.
      const Json &book = shelf[(i * 5) % shelf.size()];
      // Loans run from 40 days ago down to 5, oldest first, which suits the reversed reading in
      // the loan list. All have 14 days: of those still out, i = 14 was due 12 days ago, i = 26 is
      // due today and later ones aren't due yet.
      const int issuedAgo = 40 - int(i);
      const QDate issued = now.addDays(-issuedAgo);
      const QDate due = issued.addDays(14);
      const bool back = i < 14;
      Json loan{{"id", str(newId())},
                {"book_id", book["id"]},
                {"book_title", book["title"]},
                {"student_id", str(students[i].first)},
                {"student_name", str(students[i].second)},
                {"status", back ? "returned" : "issued"},
                {"issued_at", str(issued.toString(Qt::ISODate) + u" 10:30"_s)},
                {"due_date", str(due.toString(Qt::ISODate))},
                {"returned_at", nullptr},
                {"fine_amount", 0}};
      if (back) {
        // Every third returned loan was kept 18 days against the 14 allowed, so it is 4 days late
        // and fined 8; the others came back after 10 days with no fine.
        const QDate returned = issued.addDays(i % 3 == 0 ? 18 : 10);
        loan["returned_at"] = str(returned.toString(Qt::ISODate) + u" 12:10"_s);
        loan["fine_amount"] = std::max<qint64>(0, due.daysTo(returned)) * kFinePerDay;
      }
      insertDeskRow(s.db, schoolId, kLoan, QString(), loan);
    }
    // a student who signs in has books out (one overdue) and back (one late, with its fine)
    QSqlQuery own = s.db.run(u"SELECT id, first_name || COALESCE(' ' || last_name, '') FROM students WHERE school_id = ? "
                             "AND user_id IS NOT NULL AND status = 'active' ORDER BY admission_no"_s,
                             {schoolId});
    while (own.next()) {
      // Days relative to today: dueIn is negative for a past due date, and a negative returnedAgo
      // means still out. The first loan came back 2 days early, the second 6 days late with a fine
      // of 12, the third is 3 days overdue and the fourth is due in 9 days.
      struct L {
        int issuedAgo, dueIn, returnedAgo;
      } const loans[] = {{60, -46, 48}, {40, -26, 20}, {20, -3, -1}, {5, 9, -1}};
      int k = 0;
      for (const L &l : loans) {
        // k restarts for each student, so each of them gets the books at 0, 3, 6 and 9 on the
        // shelf.
        const Json &book = shelf[size_t(k++ * 3) % shelf.size()];
        // For a loan still out, returned works out as tomorrow, but the members below test
        // returnedAgo before using it.
        const QDate due = now.addDays(l.dueIn), returned = now.addDays(-l.returnedAgo);
        Json loan{{"id", str(newId())},
                  {"book_id", book["id"]},
                  {"book_title", book["title"]},
                  {"student_id", str(own.value(0).toString())},
                  {"student_name", str(own.value(1).toString())},
                  {"status", l.returnedAgo < 0 ? "issued" : "returned"},
                  {"issued_at", str(now.addDays(-l.issuedAgo).toString(Qt::ISODate) + u" 10:30"_s)},
                  {"due_date", str(due.toString(Qt::ISODate))},
                  {"returned_at", l.returnedAgo < 0 ? Json(nullptr) : Json(str(returned.toString(Qt::ISODate) + u" 12:10"_s))},
                  {"fine_amount", l.returnedAgo < 0 ? 0 : std::max<qint64>(0, due.daysTo(returned)) * kFinePerDay}};
        insertDeskRow(s.db, schoolId, kLoan, QString(), loan);
      }
    }
    // the trail's latest issue and return are loans the desk holds
    if (s.db.scalar(u"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'home_audit'"_s).isValid()) {
      // These point into the loans vector declared next, so it must not change or go away while
      // they are in use.
      const Json *issuedLast = nullptr, *returnedLast = nullptr;
      const std::vector<DeskRow> loans = deskRows(s.db, schoolId, kLoan);
      for (const DeskRow &l : loans) {
        // The times are year-first text, so the greater text is the later time. The strict test
        // keeps the first of equal times.
        if (memberText(l.data, "issued_at") > (issuedLast ? memberText(*issuedLast, "issued_at") : QString())) issuedLast = &l.data;
        // An open loan has an empty return time, which is never greater than another text, so it
        // can't be chosen. With no returned loan the pointer stays null and no return event is
        // written.
        if (memberText(l.data, "returned_at") > (returnedLast ? memberText(*returnedLast, "returned_at") : QString()))
          returnedLast = &l.data;
      }
      // Inserts the trail row directly with the loan's own time as created_at, so the event is
      // dated when the loan moved and not when the seeding ran.
      const auto event = [&](const Json *loan, const char *action, const char *at, const QString &summary) {
        if (!loan) return;
        const QString when = QDateTime::fromString(memberText(*loan, at), u"yyyy-MM-dd HH:mm"_s).toString(u"yyyy-MM-ddTHH:mm:00Z"_s);
        s.db.run(u"INSERT INTO home_audit (id, school_id, action, summary, actor_email, created_at, entity_type, entity_id) "
                 "VALUES (?, ?, ?, ?, 'principal@demo.kavrel.example', ?, 'library_loan', ?)"_s,
                 {newId(), schoolId, QString::fromLatin1(action), summary, when, memberText(*loan, "id")});
      };
      if (issuedLast)
        event(issuedLast, "library.issue", "issued_at", memberText(*issuedLast, "book_title") + u" to "_s + memberText(*issuedLast, "student_name"));
      if (returnedLast) {
        // The stored fine may be an integer or a fraction, and get<double> reads both; a value of
        // another type counts as no fine.
        const double fine = returnedLast->value("fine_amount", Json(0)).is_number() ? returnedLast->value("fine_amount", Json(0)).get<double>() : 0;
        event(returnedLast, "library.return", "returned_at",
              memberText(*returnedLast, "book_title") + u" from "_s + memberText(*returnedLast, "student_name") +
                  (fine > 0 ? u", fine "_s + audit::rupees(qint64(std::llround(fine * 100))) : QString()));
      }
    }
    Json cats = Json::array();
    for (const auto &[name, code] : {std::pair{"Biography", "BIO"}, std::pair{"Fiction", "FIC"}, std::pair{"Science", "SCI"},
                                     std::pair{"History", "HIS"}, std::pair{"Poetry", "POE"}, std::pair{"Reference", "REF"},
                                     std::pair{"Textbook", "TXT"}})
      cats.push_back(Json{{"name", name}, {"code", code}});
    // studentLimits reads the Student entry, so new loans at the demo school are held to 3 books
    // and 14 days, the same period the first batch of seeded loans was given.
    const Json members = Json::array({Json{{"type", "Student"}, {"maxBooks", 3}, {"maxDays", 14}, {"finePerDay", kFinePerDay}},
                                      Json{{"type", "Teacher"}, {"maxBooks", 5}, {"maxDays", 30}, {"finePerDay", 0}}});
    // The general rate is saved as text, and finePerDay reads it back through valueNumber.
    seedSettings(s, schoolId, u"library_settings"_s,
                 Json{{"cats", cats}, {"members", members}, {"finePerDay", str(QString::number(kFinePerDay))}});
    // two books kept only in the older records, and one the catalogue already holds
    seedSettings(s, schoolId, u"library_books"_s,
                 Json{{"items", Json::array({Json{{"id", "BK-412"}, {"title", "Tales from Shakespeare"}, {"author", "Charles Lamb"},
                                                  {"barcode", "ACC-0412"}, {"category", "fiction"}, {"copies", 2}},
                                             Json{{"id", "BK-418"}, {"title", "The Blue Umbrella"}, {"author", "Ruskin Bond"},
                                                  {"barcode", "ACC-0418"}, {"category", "Short Stories"}, {"copies", "1"}},
                                             Json{{"id", "BK-101"}, {"title", "Wings of Fire"}, {"author", "A. P. J. Abdul Kalam"}, {"copies", 3}}})}});
    Json issues = Json::array();
    // Takes up to six students from the 21st on; with 20 or fewer the register is empty. The sum
    // stands on the left because size() - 20 would wrap round to a huge unsigned number for a
    // short list.
    for (size_t i = 0; i + 20 < students.size() && i < 6; ++i) {
      // The first four are out and the last two are back. Due dates start 4 days ahead and step
      // back by 2, so the third is due today and the fourth is 2 days overdue.
      const bool back = i >= 4;
      issues.push_back(Json{{"id", str(u"iss-"_s + QString::number(i + 1))},
                            {"studentId", str(students[i + 20].first)},
                            {"student", str(students[i + 20].second)},
                            {"admissionNo", str(students[i + 20].admissionNo)},
                            {"className", ""},
                            {"bookCode", str(u"ACC-04"_s + QString::number(20 + i))},
                            {"bookTitle", shelf[i * 3]["title"]},
                            {"issuedDate", str(now.addDays(-10 - int(i) * 2).toString(Qt::ISODate))},
                            {"dueDate", str(now.addDays(4 - int(i) * 2).toString(Qt::ISODate))},
                            {"status", back ? "returned" : "issued"},
                            {"returnedDate", back ? Json(str(now.addDays(-1).toString(Qt::ISODate))) : Json("")}});
    }
    seedSettings(s, schoolId, u"library_issues"_s, Json{{"items", issues}});
    insertDeskRow(s.db, schoolId, "lib_seeded", QString(), Json{{"id", str(newId())}});
  });
}

} // namespace

// Gives the whole shelf without paging, with the same availability count as the staff list. The
// number of copies and the isbn are left out, and absent texts become empty ones.
Json libraryShelf(Service &s, const QString &schoolId) {
  const std::vector<DeskRow> loans = deskRows(s.db, schoolId, kLoan);
  Json items = Json::array();
  for (const DeskRow &b : deskRows(s.db, schoolId, kBook)) {
    const Json shown = shownBook(b.data, loans);
    items.push_back(Json{{"id", shown.value("id", Json())},
                         {"title", shown.value("title", Json(""))},
                         {"author", shown.value("author", Json(""))},
                         {"category", shown.value("category", Json(""))},
                         {"available_copies", shown.value("available_copies", Json(0))}});
  }
  return items;
}

Json libraryLoansOf(Service &s, const QString &schoolId, const QString &studentId) {
  QHash<QString, QString> authors;
  // A loan holds no author, so authors are looked up by book id. A loan whose book has been
  // removed gets an empty author but keeps its title.
  for (const DeskRow &b : deskRows(s.db, schoolId, kBook)) authors.insert(memberText(b.data, "id"), memberText(b.data, "author"));
  const std::vector<DeskRow> all = deskRows(s.db, schoolId, kLoan);
  Json items = Json::array();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    const Json &l = it->data;
    if (memberText(l, "student_id") != studentId) continue;
    const double fine = valueNumber(l.value("fine_amount", Json())).value_or(0);
    // Times are cut to their date, and an open loan gives null for returned_at. The fine goes out
    // as text with two decimals, so 8 becomes "8.00", unlike the number in the staff list.
    items.push_back(Json{{"id", l.value("id", Json())},
                         {"book_title", l.value("book_title", Json(""))},
                         {"author", str(authors.value(memberText(l, "book_id")))},
                         {"issued_at", str(memberText(l, "issued_at").left(10))},
                         {"due_date", l.value("due_date", Json())},
                         {"returned_at", open(l) ? Json(nullptr) : Json(str(memberText(l, "returned_at").left(10)))},
                         {"fine_amount", str(QString::number(fine, 'f', 2))}});
  }
  return items;
}

void addLibraryRoutes(Router &router, Service &s) {
  // Seeding runs before any route is added, so the first request already finds the demo data.
  seedLibrary(s);
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::school) {
    // The handler keeps a reference to the service, so the service must outlive the router; fn is
    // copied because it is a parameter of this helper.
    router.add(method, QString::fromLatin1(path), rule, [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("GET", "/api/erp/lib/books", books);
  on("POST", "/api/erp/lib/books", addBook, officePages("operations", {"/library", "/library/catalog"}));
  // The {} part of the path reaches the handler as r.params[0]. Routes that change data name the
  // office pages they belong to, and their handlers call requireStaff as well, so a new one needs
  // both.
  on("PATCH", "/api/erp/lib/books/{}", editBook, officePages("operations", {"/library", "/library/catalog"}));
  on("DELETE", "/api/erp/lib/books/{}", removeBook,
     officePages("operations", {"/library", "/library/catalog"}));
  on("GET", "/api/erp/lib/loans", loansLibrary);
  on("POST", "/api/erp/lib/issue", issue,
     officePages("operations", {"/library", "/library/catalog", "/library/issue"}));
  on("POST", "/api/erp/lib/return/{}", giveBack,
     officePages("operations", {"/library", "/library/catalog", "/library/issue"}));
}

} // namespace kavrel::standin
