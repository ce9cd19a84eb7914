// The library's rules over plain maps: search and loan filter, overdue, categories, what the
// book form, the import and the move of older records send, and codes found at the desks.
#include "features/library/issue_screen.h"
#include "features/library/library_rules.h"

#include <gtest/gtest.h>

namespace kavrel::library {
namespace {

using namespace Qt::StringLiterals;

// Feeds literal JSON through the library's rules and compares what comes back, with no window or
// service involved. Today's date is passed in as text, so overdue results do not depend on the day
// of the run. Tables of cases stream their input into the failure message, which tells the failing
// row of a loop from the others. The tests share small parsing helpers but no state, so they can
// run in whatever order.
Json J(const char *text) { return parseJson(std::string(text)); }
Rows R(const char *text) { return J(text).get<Rows>(); }

// Picks one field from each row in row order, so comparing the list checks which rows came back,
// their order and that none is doubled. Loans pass "book_title" or "id" as the key.
QStringList titles(const Rows &rows, const char *key = "title") {
  QStringList out;
  for (const Json &r : rows) out << libText(r, key);
  return out;
}

TEST(LibraryRules, BookSearchLooksAtTitleAuthorAndCategoryOnly) {
  // The second book has no category and the third no author, so the search must cope with absent
  // fields. Only the first has an ISBN, which lets the query "978" show that the ISBN is not
  // searched.
  const Rows books = R(R"([{"title":"Malgudi Days","author":"R. K. Narayan","category":"Fiction","isbn":"978-1"},
                           {"title":"Wings of Fire","author":"Kalam"},{"title":"Gitanjali","category":"Poetry"}])");
  const struct {
    const char *query;
    QStringList found;
  } cases[] = {{"   ", {u"Malgudi Days"_s, u"Wings of Fire"_s, u"Gitanjali"_s}},
               {"MALGUDI", {u"Malgudi Days"_s}},
               {"naray", {u"Malgudi Days"_s}},
               {" poetry ", {u"Gitanjali"_s}},
               {"978", {}}};
  // A query of blanks returns all three books in their order; otherwise it is trimmed and matched
  // in either case against part of a field, as "naray" finds "Narayan".
  for (const auto &c : cases) EXPECT_EQ(titles(libraryBookSearch(books, QString::fromLatin1(c.query))), c.found) << c.query;
}

TEST(LibraryRules, OverdueIsOneRuleForEveryDesk) {
  const QString today = u"2025-06-10"_s;
  const struct {
    const char *loan;
    bool open, overdue;
  } cases[] = {{R"({"due_date":"2025-06-09"})", true, true},
               {R"({"status":"issued","due_date":"2025-06-10"})", true, false},
               {R"({"status":"issued","due_date":"2025-06-10T09:00"})", true, false},
               {R"({"status":"returned","due_date":"2025-01-01"})", false, false},
               // an open loan without a due date is never overdue, at the catalogue and the scan desk alike
               {R"({"status":"issued"})", true, false},
               {R"({"status":"issued","due_date":""})", true, false}};
  // A loan is overdue only when it is open and due before today: 2025-06-09 is late on 2025-06-10,
  // while the 10th itself is not, even with a time of day attached. A missing status counts as
  // open.
  for (const auto &c : cases) {
    EXPECT_EQ(libraryLoanOpen(J(c.loan)), c.open) << c.loan;
    EXPECT_EQ(libraryLoanOverdue(J(c.loan), today), c.overdue) << c.loan;
  }
  // Loan A has no status and is past its date, so it must appear under both "Out" and "Overdue"; C
  // is out but due later.
  const Rows loans = R(R"([{"book_title":"A","student_name":"Asha","due_date":"2025-06-01"},
                           {"book_title":"B","student_name":"Ravi","status":"returned"},
                           {"book_title":"C","student_name":"Asha Rao","status":"issued","due_date":"2025-07-01"}])");
  EXPECT_EQ(titles(libraryLoanFilter(loans, u"Out"_s, QString(), today), "book_title"), (QStringList{u"A"_s, u"C"_s}));
  EXPECT_EQ(titles(libraryLoanFilter(loans, u"Overdue"_s, QString(), today), "book_title"), QStringList{u"A"_s});
  EXPECT_EQ(titles(libraryLoanFilter(loans, u"Returned"_s, QString(), today), "book_title"), QStringList{u"B"_s});
  // The text is trimmed and matched in either case, so " RAO" finds Asha Rao but not the loan of
  // plain Asha.
  EXPECT_EQ(titles(libraryLoanFilter(loans, u"All"_s, u" RAO"_s, today), "book_title"), QStringList{u"C"_s});
  // Status and text must both match: Ravi's loan fits the text, but it is returned and so not
  // overdue.
  EXPECT_TRUE(libraryLoanFilter(loans, u"Overdue"_s, u"ravi"_s, today).empty());
}

TEST(LibraryRules, FineInItsPlainForm) {
  const struct {
    const char *loan, *shown;
  } cases[] = {{R"({"fine_amount":20})", "20"},   {R"({"fine_amount":"20.00"})", "20.0"}, {R"({"fine_amount":"15"})", "15"},
               {R"({"fine_amount":2.5})", "2.5"}, {R"({"fine_amount":0})", ""},           {R"({"fine_amount":"ten"})", ""},
               {R"({})", ""}};
  // A number given as text is read as a number first, which is why "20.00" shows as "20.0". Zero,
  // a word or no fine at all shows nothing.
  for (const auto &c : cases) EXPECT_EQ(libraryFineText(J(c.loan)), QString::fromLatin1(c.shown)) << c.loan;
}

TEST(LibraryRules, CategoryNamesAndChoices) {
  // Names are trimmed before duplicates are dropped, so " Fiction " merges with "Fiction", while
  // "fiction" stays because case counts here. A numeric name and an entry that is not an object
  // are skipped.
  EXPECT_EQ(libraryCategoryNames(J(R"({"value":{"cats":[{"name":"Fiction"},{"name":" Fiction "},{"name":"fiction"},{"name":3},"x"]}})")),
            (QStringList{u"Fiction"_s, u"fiction"_s}));
  // The document is also accepted without its "value" wrapper.
  EXPECT_EQ(libraryCategoryNames(J(R"({"cats":[{"name":"Poetry"}]})")), QStringList{u"Poetry"_s});
  EXPECT_TRUE(libraryCategoryNames(J(R"({"value":{"cats":"Fiction"}})")).isEmpty());
  const QStringList names{u"Fiction"_s, u"Poetry"_s};
  // The empty first choice stands for no category. The book's own category differs only in case
  // from a listed one, so it adds no second entry.
  EXPECT_EQ(libraryCategoryChoices(names, u" fiction "_s), (QStringList{QString(), u"Fiction"_s, u"Poetry"_s}));
  // A category no longer listed is appended, so the book's current value can still be shown and
  // kept.
  EXPECT_EQ(libraryCategoryChoices(names, u"Drama"_s), (QStringList{QString(), u"Fiction"_s, u"Poetry"_s, u"Drama"_s}));
}

TEST(LibraryRules, BookFormBodies) {
  // The stored category is lower case on purpose: the edit that picks "Poetry" must leave the
  // category out of its body.
  const Json book = J(R"({"id":7,"title":"Gitanjali","author":"Tagore","isbn":"81-1","category":"poetry","total_copies":2})");
  const struct {
    BookFormInput in;
    bool editing;
    const char *body; // "" when refused
  } cases[] = {
      {{u" Malgudi "_s, u""_s, u""_s, u""_s, u""_s}, false, R"({"title":"Malgudi","total_copies":1})"},
      {{u"M"_s, u"A"_s, u"9"_s, u"two"_s, u"Fiction"_s}, false, R"({"title":"M","author":"A","isbn":"9","category":"Fiction","total_copies":1})"},
      {{u"M"_s, {}, {}, u"2.5"_s, {}}, false, R"({"title":"M","total_copies":1})"},
      {{u"M"_s, {}, {}, u"0"_s, {}}, false, R"({"title":"M","total_copies":0})"},
      {{u"M"_s, {}, {}, u"-3"_s, {}}, false, ""},
      {{u"M"_s, {}, {}, u"1000000"_s, {}}, false, ""},
      {{u"   "_s, {}, {}, u"1"_s, {}}, false, ""},
      // an edit that empties the author or the ISBN clears it; a category differing only in case is not sent
      {{u"Gitanjali"_s, u""_s, u" "_s, u"2"_s, u"Poetry"_s}, true, R"({"title":"Gitanjali","author":"","isbn":"","total_copies":2})"},
      {{u"Gitanjali"_s, u"Tagore"_s, u"81-1"_s, u"2"_s, u""_s}, true,
       R"({"title":"Gitanjali","author":"Tagore","isbn":"81-1","category":"","total_copies":2})"},
  };
  for (const auto &c : cases) {
    // Without a stored book the input is for a new one, and blank optional fields are left out. A
    // count that is no whole number, such as "two" or "2.5", becomes 1, while "0" stays 0 and "-3"
    // or "1000000" is refused.
    const BookBody b = bookFormBody(c.in, c.editing ? std::optional<Json>(book) : std::nullopt);
    if (*c.body == 0) {
      EXPECT_FALSE(b.body) << c.in.title.toStdString() << " " << c.in.copies.toStdString();
      EXPECT_FALSE(b.problem.isEmpty());
    } else {
      ASSERT_TRUE(b.body) << b.problem.toStdString();
      // Comparing the dumped text catches extra fields as well as wrong values, and tells the
      // count 2 from 2.0.
      EXPECT_EQ(b.body->dump(), J(c.body).dump());
    }
  }
  EXPECT_EQ(bookFormBody({u"M"_s, {}, {}, u"-3"_s, {}}, std::nullopt).problem, u"Copies cannot be negative."_s);
}

TEST(LibraryRules, ImportLines) {
  // The heading line is not recognised as one and becomes a book with the count 1. Blank lines are
  // skipped, an empty author is left out, a fourth field is ignored, and "2.5" or "word" gives 1
  // while "0" is kept.
  const BookImport ok = parseBookImport(u"Title, Author, Copies\r\nWings of Fire\n\n  \nMalgudi, , 2\nA, B, 2.5, x\nC,D,0\r\nE,F,word"_s);
  EXPECT_TRUE(ok.problem.isEmpty());
  Json rows = Json(ok.rows);
  EXPECT_EQ(rows.dump(), J(R"([{"title":"Title","author":"Author","total_copies":1},{"title":"Wings of Fire","total_copies":1},
                               {"title":"Malgudi","total_copies":2},{"title":"A","author":"B","total_copies":1},
                               {"title":"C","author":"D","total_copies":0},{"title":"E","author":"F","total_copies":1}])")
                            .dump());
  // a negative count is refused with the line it stands on, and nothing is to be sent
  const BookImport bad = parseBookImport(u"A, B, 2\nC, D, -4"_s);
  EXPECT_EQ(bad.problem, u"Copies on line 2 cannot be negative."_s);
  // A line without a title makes no row, even when its author is filled in.
  EXPECT_TRUE(parseBookImport(u"\n , x\n"_s).rows.empty());
}

TEST(LibraryRules, LegacyRecordsNotInTheCatalogue) {
  // The blanks around the stored ISBN must not stop it from matching the barcode "acc-1".
  const Rows books = R(R"([{"title":"Wings of Fire","author":"Kalam","isbn":" ACC-1 "},{"title":"Gitanjali","author":"Tagore"}])");
  // X is dropped by its barcode alone, and the Gitanjali without a barcode by title and author
  // together. Someone's Gitanjali stays because the author differs, and Wings of Fire stays
  // because its barcode ACC-9 is unknown, although title and author match. The blank title and
  // "junk" are skipped.
  const Json reply = J(R"({"value":{"items":[{"title":"X","barcode":"acc-1"},{"title":" gitanjali ","author":"TAGORE "},
      {"title":"Gitanjali","author":"Someone"},{"title":"Wings of Fire","author":"Kalam","barcode":"ACC-9"},
      {"title":"  ","barcode":"B-2"},"junk"]}})");
  const Rows legacy = legacyCatalogBooks(reply, books);
  EXPECT_EQ(titles(legacy), (QStringList{u"Gitanjali"_s, u"Wings of Fire"_s}));
  EXPECT_EQ(legacyNotice({legacy[0]}), u"1 book was saved in the old Book Catalog, so it cannot be lent yet: Gitanjali."_s);
  EXPECT_EQ(legacyNotice(legacy),
            u"2 books were saved in the old Book Catalog, so they cannot be lent yet: Gitanjali, Wings of Fire."_s);
  // An "items" member that is not a list counts as no records.
  EXPECT_TRUE(legacyCatalogBooks(J(R"({"value":{"items":{}}})"), books).empty());

  const QStringList names{u"Fiction"_s};
  const Rows records = R(R"([{"title":"A","category":"fiction","copies":"3.9"},{"title":"B","category":"Drama","copies":-2},
                             {"title":"C","category":"DRAMA","copies":"many","barcode":" b-1 ","author":" Lamb "}])");
  // "Drama" and "DRAMA" are reported once, in the spelling met first; "fiction" matches the listed
  // name and is not reported.
  EXPECT_EQ(legacyCategoriesNotListed(records, names), QStringList{u"Drama"_s});
  // With no categories set up there is nothing to compare against, so none is reported as
  // unlisted.
  EXPECT_TRUE(legacyCategoriesNotListed(records, {}).isEmpty());
  // The category takes the listed spelling and the count "3.9" is cut to 3.
  EXPECT_EQ(legacyBookBody(records[0], names).dump(), J(R"({"title":"A","category":"Fiction","total_copies":3})").dump());
  // An unlisted category is left out when a list exists, and a negative count becomes 1 here,
  // where the form and the import refuse it.
  EXPECT_EQ(legacyBookBody(records[1], names).dump(), J(R"({"title":"B","total_copies":1})").dump());
  // With an empty list the record keeps its own category. Its barcode is trimmed and sent as the
  // ISBN.
  EXPECT_EQ(legacyBookBody(records[2], {}).dump(),
            J(R"({"title":"C","author":"Lamb","isbn":"b-1","category":"DRAMA","total_copies":1})").dump());
}

TEST(LibraryRules, BooksFoundByCodeInPassOrder) {
  const Rows books = R(R"([{"id":"b1","title":"Concepts of Physics"},{"id":42,"title":"42"},{"id":"b3","isbn":"42","title":"Other"},
                           {"id":"b4","isbn":"978-x ","title":"Physics"}])");
  const struct {
    const char *code, *found;
  } cases[] = {{" 42 ", "b3"},       {"B1", "b1"},     {"physics", "b4"}, {"concepts", "b1"},
               {"978-x", ""}, /* a stored blank counts */ {"   ", ""}, {"nothing", ""}};
  // A better kind of match beats an earlier row: "42" finds b3 by ISBN before the book whose id
  // and title are 42, and "physics" finds the exact title of b4 before b1, which only contains the
  // word.
  for (const auto &c : cases) {
    const std::optional<Json> b = findBookByCode(books, QString::fromLatin1(c.code));
    EXPECT_EQ(b ? libText(*b, "id") : QString(), QString::fromLatin1(c.found)) << c.code;
  }
  // A numeric id is compared as text, so the typed "42" finds it once no ISBN matches.
  EXPECT_EQ(libText(*findBookByCode(R(R"([{"id":42,"title":"T"}])"), u"42"_s), "title"), u"T"_s);
}

TEST(LibraryRules, StudentsFoundByCode) {
  auto student = [](const char *json) { return StudentRecord::fromJson(parseJson(std::string(json))); };
  const std::vector<StudentRecord> roll{
      student(R"({"id":"s1","admission_no":"A-1","first_name":"Ravi Rollno","last_name":"Kumar"})"),
      student(R"({"id":"s2","admission_no":"A-2","first_name":"Asha","roll_no":"rollno"})"),
      student(R"({"id":"s3","admission_no":"A-2","first_name":"Meena","profile":{"rfid":"ab12"}})"),
  };
  const struct {
    const char *code, *found;
  } cases[] = {{"ROLLNO", "s2"}, {" a-2 ", "s2"}, {"AB12", "s3"}, {"kumar", "s1"}, {"s3", ""}, {" ", ""}};
  // The roll number "rollno" wins over the earlier student whose name merely contains it. Two
  // students share A-2 and the first in the roll is taken. The record's own id, such as "s3", is
  // not a code.
  for (const auto &c : cases) {
    const std::optional<StudentRecord> s = findStudentByCode(roll, QString::fromLatin1(c.code));
    EXPECT_EQ(s ? s->id : QString(), QString::fromLatin1(c.found)) << c.code;
  }
}

TEST(LibraryRules, AReturnByScanClosesTheRightStudentsLoan) {
  const Rows loans = R(R"([{"id":"l1","book_id":"b1","student_id":"s1","status":"issued"},
                           {"id":"l2","book_id":"b1","student_id":"s2","status":"issued"},
                           {"id":"l3","book_id":"b1","student_id":"s3","status":"returned"},
                           {"id":"l4","book_id":"b2","student_id":"s3"}])");
  // The returned loan l3 is left out and the loans keep their order, which matters to a caller
  // that lists them.
  const Rows open = openLoansOf(loans, J(R"({"id":"b1"})"));
  EXPECT_EQ(titles(open, "id"), (QStringList{u"l1"_s, u"l2"_s}));
  // the student at the desk holds the second copy: theirs is closed, not the first one out
  EXPECT_EQ(libText(*loanToReturn(open, u"s2"_s), "id"), u"l2"_s);
  // nobody at the desk, or someone without a copy, and two copies out: the desk must ask
  EXPECT_FALSE(loanToReturn(open, std::nullopt));
  // A student who holds no copy does not narrow the choice between two open loans.
  EXPECT_FALSE(loanToReturn(open, u"s9"_s));
  // With a single copy out no student is needed. The loan l4 has no status and still counts as
  // open.
  EXPECT_EQ(libText(*loanToReturn(openLoansOf(loans, J(R"({"id":"b2"})")), std::nullopt), "id"), u"l4"_s);
}

TEST(LibraryRules, TheIssueRegister) {
  const Rows entries = R(R"([{"bookCode":"ACC-1","status":"returned"},{"bookCode":"acc-1","status":"issued","student":"Asha"},
                             {"bookCode":"ACC-2","status":"Issued"}])");
  // The first entry for this code is already returned, so the search must go on to the later one
  // that is still out.
  EXPECT_EQ(libText(*openIssueFor(entries, u" Acc-1 "_s), "student"), u"Asha"_s);
  EXPECT_FALSE(openIssueFor(entries, u"ACC-2"_s)); // only "issued" exactly is out
  EXPECT_EQ(registerEntries(J(R"({"value":{"items":[{"id":1},"x",{"id":2}]}})")).size(), 2u);
  // The register is read only from inside "value", unlike the category list, which is accepted
  // without it.
  EXPECT_TRUE(registerEntries(J(R"({"items":[{"id":1}]})")).empty());
  // Register entries name the date "dueDate", where the loans above use "due_date".
  EXPECT_TRUE(issueOverdue(J(R"({"status":"issued","dueDate":"2025-06-09"})"), u"2025-06-10"_s));
  EXPECT_FALSE(issueOverdue(J(R"({"status":"issued"})"), u"2025-06-10"_s));
}

} // namespace
} // namespace kavrel::library
