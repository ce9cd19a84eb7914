/*
 * Filters and converts library records held as JSON, reading members as text through libText and
 * mostly comparing them without regard to case. The book form and the pasted import both pass
 * typed counts through copiesOf, so they share one limit and one wording. Moving older records
 * goes in steps: legacyCatalogBooks picks those the catalogue lacks, legacyCategoriesNotListed
 * names the categories that would be lost, and legacyBookBody builds what is sent. For a return,
 * findBookByCode, openLoansOf and loanToReturn narrow a code down to one loan. The functions keep
 * no state between calls.
 */
#include "features/library/library_rules.h"

#include "core/academic/json_read.h"
#include "core/values/bounded_number.h"
#include "core/values/clock.h"

#include <QRegularExpression>

namespace kavrel::library {

using namespace Qt::StringLiterals;

namespace {

// The most copies of one title a form or a file may give.
constexpr qint64 kMaxCopies = 100000;

QString lowTrim(const QString &s) { return s.trimmed().toLower(); }

// Accepts a document either wrapped in `value` or bare. The result refers into `reply`, so `reply`
// must outlive it.
const Json &documentOf(const Json &reply) {
  const Json &value = academic::member(reply, "value");
  return value.is_object() ? value : reply;
}

// A typed count: blank or anything but a whole number gives 1; a whole number past the bounds
// (a negative one) gives its sentence.
std::optional<qint64> copiesOf(const QString &text, const QString &label, QString &problem) {
  const NumberRule rule = countRule(kMaxCopies, 0);
  if (const std::optional<QString> p = wholeTextProblem(text, label, rule)) {
    // The problem text is set on this path alone, so callers test the returned count and not the
    // text.
    problem = *p + u"."_s;
    return std::nullopt;
  }
  const BoundedNumber n = readBounded(text.trimmed(), label, rule);
  return n.ok() && n.whole() ? *n.whole() : 1;
}

// The bar keeps the two parts apart: without it, title "ab" by "c" and title "a" by "bc" would
// share a key.
QString titleKey(const Json &row) { return lowTrim(libText(row, "title")) + u'|' + lowTrim(libText(row, "author")); }

} // namespace

QString libText(const Json &row, const char *key) { return academic::textAt(row, key); }

QString libToday() { return isoDate(Clock::today()); }

Rows libraryBookSearch(const Rows &books, const QString &query) {
  const QString q = lowTrim(query);
  // A blank search means no filter here, unlike a blank code in findBookByCode, which finds
  // nothing.
  if (q.isEmpty()) return books;
  Rows out;
  for (const Json &b : books)
    if ((libText(b, "title") + u' ' + libText(b, "author") + u' ' + libText(b, "category")).toLower().contains(q))
      out.push_back(b);
  return out;
}

bool libraryLoanOpen(const Json &loan) { return libText(loan, "status") != u"returned"_s; }

bool libraryLoanOverdue(const Json &loan, const QString &today) {
  if (!libraryLoanOpen(loan)) return false;
  const QString due = libText(loan, "due_date");
  // Year-month-day text sorts in calendar order, and a loan due today is not yet overdue.
  return !due.isEmpty() && due < today;
}

// A loan must pass both the filter and the search; a blank search passes every loan. "Overdue" is
// a subset of "Out", so a late loan shows under both.
Rows libraryLoanFilter(const Rows &loans, const QString &filter, const QString &query, const QString &today) {
  const QString q = lowTrim(query);
  Rows out;
  for (const Json &l : loans) {
    const bool passes = filter == u"Out"_s        ? libraryLoanOpen(l)
                        : filter == u"Overdue"_s  ? libraryLoanOverdue(l, today)
                        : filter == u"Returned"_s ? !libraryLoanOpen(l)
                                                  : true;
    if (!passes) continue;
    if (!q.isEmpty() && !(libText(l, "book_title") + u' ' + libText(l, "student_name")).toLower().contains(q)) continue;
    out.push_back(l);
  }
  return out;
}

QString libraryFineText(const Json &loan) {
  const Json &v = academic::member(loan, "fine_amount");
  const std::optional<double> n = readNumber(v);
  // Written as a negated comparison so that a value that is not a number is refused along with
  // zero and negatives.
  if (!n || !(*n > 0)) return {};
  // Whole numbers keep their own digits instead of passing through a double, which could round a
  // large one.
  if (v.is_number_integer() || v.is_number_unsigned()) return textOf(v);
  // a text without a point or exponent reads as a whole number, any other as a real
  if (v.is_string()) {
    static const QRegularExpression whole(u"^\\s*[+-]?[0-9]+\\s*$"_s);
    if (whole.match(textOf(v)).hasMatch()) return textOf(Json(*readWhole(v)));
  }
  return realText(*n);
}

QStringList libraryCategoryNames(const Json &reply) {
  const Json &doc = documentOf(reply);
  const Json &cats = academic::member(doc, "cats");
  QStringList out;
  if (!cats.is_array()) return out;
  for (const Json &c : cats) {
    const Json &name = academic::member(c, "name");
    const QString n = name.is_string() ? qs(name.get<std::string>()).trimmed() : QString();
    // Repeats are compared with case, so "Science" and "science" both stay, in the order of the
    // document.
    if (!n.isEmpty() && !out.contains(n)) out << n;
  }
  return out;
}

// Returns the list's own spelling, which lets callers replace what was typed. `text` is not
// trimmed here, so callers pass it trimmed.
std::optional<QString> listedName(const QStringList &names, const QString &text) {
  for (const QString &n : names)
    if (n.compare(text, Qt::CaseInsensitive) == 0) return n;
  return std::nullopt;
}

QStringList libraryCategoryChoices(const QStringList &names, const QString &current) {
  const QString c = current.trimmed();
  QStringList out{QString()};
  out << names;
  // Keeps a book's present category selectable after it has left the settings list.
  if (!c.isEmpty() && !listedName(names, c)) out << c;
  return out;
}

// Fills either the body or the problem. A missing title is reported before a bad count, so the
// user sees one sentence at a time.
BookBody bookFormBody(const BookFormInput &in, const std::optional<Json> &book) {
  BookBody out;
  const QString title = in.title.trimmed();
  if (title.isEmpty()) {
    out.problem = u"Enter the book's title."_s;
    return out;
  }
  QString problem;
  const std::optional<qint64> copies = copiesOf(in.copies, u"Copies"_s, problem);
  if (!copies) {
    out.problem = problem;
    return out;
  }
  Json body = Json::object();
  body["title"] = ss(title);
  // an edit that empties a field clears what the book held
  for (const auto &[key, text] : {std::pair{"author", in.author.trimmed()}, std::pair{"isbn", in.isbn.trimmed()}})
    if (!text.isEmpty() || (book && !libText(*book, key).trimmed().isEmpty())) body[key] = ss(text);
  const QString category = in.category.trimmed();
  if (book) {
    // An edit sends the category only when it really changes: "Science" to "science" sends
    // nothing, while "Science" to blank sends an empty text that clears it. A new book just leaves
    // a blank one out.
    if (category.compare(libText(*book, "category").trimmed(), Qt::CaseInsensitive) != 0) body["category"] = ss(category);
  } else if (!category.isEmpty()) {
    body["category"] = ss(category);
  }
  body["total_copies"] = *copies;
  out.body = std::move(body);
  return out;
}

// Each line is title, author, copies, split at every comma; quotes have no special meaning.
// "Algebra, , 3" gives that title, no author and 3 copies.
BookImport parseBookImport(const QString &text) {
  static const QRegularExpression lineEnd(u"\r?\n"_s);
  BookImport out;
  const QStringList lines = text.split(lineEnd);
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QStringList cells = lines[i].split(u',');
    for (QString &c : cells) c = c.trimmed();
    // Blank lines and lines without a title are passed over silently, but they still count, so a
    // reported line number matches the pasted text.
    if (cells.value(0).isEmpty()) continue;
    Json row = Json::object();
    row["title"] = ss(cells[0]);
    if (!cells.value(1).isEmpty()) row["author"] = ss(cells[1]);
    QString problem;
    const std::optional<qint64> copies =
        cells.size() > 2 ? copiesOf(cells[2], u"Copies on line "_s + QString::number(i + 1), problem) : std::optional<qint64>(1);
    if (!copies) {
      // The first refused line supplies the sentence and reading goes on, so rows and a problem
      // can come back together; the caller must look at both.
      if (out.problem.isEmpty()) out.problem = problem;
      continue;
    }
    row["total_copies"] = *copies;
    out.rows.push_back(std::move(row));
  }
  return out;
}

Rows legacyCatalogBooks(const Json &reply, const Rows &books) {
  const Json &doc = documentOf(reply);
  const Json &items = academic::member(doc, "items");
  Rows out;
  if (!doc.is_object() || !items.is_array()) return out;
  // Catalogue books are indexed both ways, because an older record is matched by barcode when it
  // has one and by title and author otherwise.
  QSet<QString> codes, titles;
  for (const Json &b : books) {
    const QString isbn = lowTrim(libText(b, "isbn"));
    if (!isbn.isEmpty()) codes.insert(isbn);
    titles.insert(titleKey(b));
  }
  for (const Json &r : items) {
    if (!r.is_object() || libText(r, "title").trimmed().isEmpty()) continue;
    const QString code = lowTrim(libText(r, "barcode"));
    // A record with a barcode is judged by that alone: if no ISBN equals it, the record is kept
    // even when the catalogue has the same title and author.
    if (!code.isEmpty() ? codes.contains(code) : titles.contains(titleKey(r))) continue;
    out.push_back(r);
  }
  return out;
}

QStringList legacyCategoriesNotListed(const Rows &legacy, const QStringList &names) {
  QStringList out;
  // Without a settings list legacyBookBody keeps each category as it stands, so there is none to
  // report.
  if (names.isEmpty()) return out;
  for (const Json &r : legacy) {
    const QString c = libText(r, "category").trimmed();
    if (c.isEmpty() || listedName(names, c) || listedName(out, c)) continue;
    out << c;
  }
  return out;
}

Json legacyBookBody(const Json &legacy, const QStringList &names) {
  QString c = libText(legacy, "category").trimmed();
  // A listed category takes the list's spelling and an unlisted one is dropped. With an empty list
  // the old text is sent unchanged.
  if (!names.isEmpty()) c = listedName(names, c).value_or(QString());
  const std::optional<double> n = readNumber(libText(legacy, "copies"));
  const std::optional<qint64> whole = n ? wholeNumber(*n) : std::nullopt;
  // Older counts are corrected rather than refused: "0" or an unreadable text becomes 1, and
  // "250000" becomes 100000.
  const qint64 copies = whole && *whole >= 1 ? std::min(*whole, kMaxCopies) : 1;
  Json body = Json::object();
  body["title"] = ss(libText(legacy, "title").trimmed());
  if (const QString a = libText(legacy, "author").trimmed(); !a.isEmpty()) body["author"] = ss(a);
  // The barcode is sent as the ISBN, which is where legacyCatalogBooks looks, so a moved record is
  // not offered again.
  if (const QString b = libText(legacy, "barcode").trimmed(); !b.isEmpty()) body["isbn"] = ss(b);
  if (!c.isEmpty()) body["category"] = ss(c);
  body["total_copies"] = copies;
  return body;
}

QString legacyNotice(const Rows &legacy) {
  const qsizetype n = qsizetype(legacy.size());
  QStringList titles;
  for (const Json &r : legacy) titles << libText(r, "title");
  return QString::number(n) + u" book"_s + (n == 1 ? u" was"_s : u"s were"_s) + u" saved in the old Book Catalog, so "_s +
         (n == 1 ? u"it cannot"_s : u"they cannot"_s) + u" be lent yet: "_s + titles.join(u", "_s) + u"."_s;
}

std::optional<Json> findBookByCode(const Rows &books, const QString &code) {
  const QString c = lowTrim(code);
  if (c.isEmpty()) return std::nullopt;
  // Each key is tried over all the books before the next, so an exact ISBN far down the list wins
  // over an equal title near the top. Part of a title is the last resort and takes the first book
  // that holds it.
  for (const char *key : {"isbn", "id", "title"})
    for (const Json &b : books)
      if (libText(b, key).toLower() == c) return b;
  for (const Json &b : books)
    if (libText(b, "title").toLower().contains(c)) return b;
  return std::nullopt;
}

std::optional<StudentRecord> findStudentByCode(const std::vector<StudentRecord> &students, const QString &code) {
  const QString c = lowTrim(code);
  if (c.isEmpty()) return std::nullopt;
  // Numbers are tried for every student before any name. Among the numbers the order of students
  // decides: an earlier student's roll number wins over a later student's equal admission number.
  for (const StudentRecord &s : students) {
    const QString ids[] = {s.admissionNo, s.rollNo.value_or(QString()), s.prof("regNo"), s.prof("registrationNo"),
                           s.prof("rfid"), s.prof("barcode")};
    for (const QString &id : ids)
      if (!id.isEmpty() && id.toLower() == c) return s;
  }
  for (const StudentRecord &s : students)
    if (s.name().toLower().contains(c)) return s;
  return std::nullopt;
}

Rows openLoansOf(const Rows &loans, const Json &book) {
  const QString id = libText(book, "id");
  Rows out;
  for (const Json &l : loans)
    if (libraryLoanOpen(l) && libText(l, "book_id") == id) out.push_back(l);
  return out;
}

// Expects loans already narrowed to one book and still open. A student who holds none of them
// falls through to the single-loan rule; with two open loans and no matching student the result is
// empty.
std::optional<Json> loanToReturn(const Rows &open, const std::optional<QString> &studentId) {
  if (studentId && !studentId->isEmpty())
    for (const Json &l : open)
      if (libText(l, "student_id") == *studentId) return l;
  if (open.size() == 1) return open.front();
  return std::nullopt;
}

} // namespace kavrel::library
