#pragma once
// The library's rules over its books and loans, kept as the server's JSON maps: searching the
// catalogue, filtering the loans, overdue, the category list, the bodies the book form, the
// import and the move of older records send, and finding a book or a student by a scanned or
// typed code. None changes its input and none sends anything.
#include "core/values/json.h"
#include "core/values/models.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace kavrel::library {

using Rows = std::vector<Json>;

// A member as text: missing or null as "", numbers in digits.
QString libText(const Json &row, const char *key);
// "yyyy-MM-dd" of the device's date.
QString libToday();

Rows libraryBookSearch(const Rows &books, const QString &query);
// Any status but "returned", none included, is a loan still out.
bool libraryLoanOpen(const Json &loan);
// Out, with a due date that sorts before `today`: a loan without a due date is never overdue.
bool libraryLoanOverdue(const Json &loan, const QString &today);
// `filter` is "Out", "Overdue", "Returned" or anything else for every loan.
Rows libraryLoanFilter(const Rows &loans, const QString &filter, const QString &query, const QString &today);
// The fine of a loan in its plain number form ("20" for 20, "20.0" for the text "20.00"), or ""
// when it is missing, no number or not above 0.
QString libraryFineText(const Json &loan);
// The trimmed category names of the settings document (or of its `value`), each once.
QStringList libraryCategoryNames(const Json &reply);
// "" (no category), the names, then `current` when no name is it apart from case.
QStringList libraryCategoryChoices(const QStringList &names, const QString &current);
// The first name equal to `text` apart from case, or nothing.
std::optional<QString> listedName(const QStringList &names, const QString &text);

// What the book form sends, or the sentence that stops it. `book` is the record being edited,
// none for a new one; `category` the chosen one.
struct BookFormInput {
  QString title, author, isbn, copies, category;
};
struct BookBody {
  std::optional<Json> body;
  QString problem;
};
BookBody bookFormBody(const BookFormInput &in, const std::optional<Json> &book);

// One line of pasted import text, and the sentence for a line refused.
struct BookImport {
  Rows rows;
  QString problem;
};
BookImport parseBookImport(const QString &text);

// Older book records the catalogue does not hold yet, in document order.
Rows legacyCatalogBooks(const Json &reply, const Rows &books);
QStringList legacyCategoriesNotListed(const Rows &legacy, const QStringList &names);
Json legacyBookBody(const Json &legacy, const QStringList &names);
// "2 books were saved in the old Book Catalog, so they cannot be lent yet: A, B."
QString legacyNotice(const Rows &legacy);

// By ISBN, then id, then whole title, then part of the title; nothing for a blank code.
std::optional<Json> findBookByCode(const Rows &books, const QString &code);
// By admission, roll, registration, RFID or barcode number, then by part of the name.
std::optional<StudentRecord> findStudentByCode(const std::vector<StudentRecord> &students, const QString &code);

// The open loans of a book; of those, the one a return by scan closes: the current student's
// when they hold one, the only one when there is one, else nothing (the desk asks).
Rows openLoansOf(const Rows &loans, const Json &book);
std::optional<Json> loanToReturn(const Rows &open, const std::optional<QString> &studentId);

} // namespace kavrel::library
