/*
 * Loads the school catalogue and the student's loans, and shows one of the two as a searchable
 * list under four summary tiles. read() replaces both lists together once both replies are in;
 * selectTab() and setSearch() change only the view and schedule a redraw, so searching needs no
 * request. draw() filters with libraryMatches() and builds a new page each time. The search field
 * is the one widget that survives, moved into each new set of controls with its focus restored.
 * The free functions at the top hold the loan and book rules apart from any widget.
 */
#include "features/portals/student_library_screen.h"

#include "core/api/kavrel_api.h"
#include "core/academic/json_read.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "core/values/platform_format.h"
#include "features/common/app_scope.h"
#include "features/common/family_bits.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/portals/portal_panels.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>
#include <memory>

namespace kavrel::portals {

using namespace Qt::StringLiterals;
using academic::textAt;

// Since the values are joined before the test, a search can run across two of them: title
// "Algebra" and author "Rao" become "algebra rao", which "bra r" matches. A search of blanks alone
// matches everything.
bool libraryMatches(const QStringList &values, const QString &search) {
  const QString q = search.trimmed().toLower();
  if (q.isEmpty()) return true;
  return values.join(u' ').toLower().contains(q);
}

// Any other kind of value, such as null or a boolean, counts as 0, as does text that isn't a
// number. The total in draw() can therefore add the result without a check.
double loanFine(const Json &loan) {
  const Json &v = academic::member(loan, "fine_amount");
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) return readNumber(textOf(v).trimmed()).value_or(0);
  return 0;
}

// The return date alone decides whether a loan is open; no status field is consulted.
bool loanOpen(const Json &loan) { return academic::member(loan, "returned_at").is_null(); }

// The dates are compared as text, which follows the calendar only when both are written year,
// month, day with leading zeros: day "09" sorts before day "10", while "9" would sort after it. A
// book due today is not overdue.
bool loanOverdue(const Json &loan, const QString &today) { return loanOpen(loan) && textAt(loan, "due_date") < today; }

// Shows the return date for a returned loan and the due date for an open one, not both. A fine is
// added only above 0, for either kind.
QString loanLine(const Json &loan) {
  QStringList parts{textAt(loan, "author")};
  const QString issued = textAt(loan, "issued_at");
  if (!issued.isEmpty()) parts << u"issued "_s + platformShortDate(issued);
  if (!loanOpen(loan)) parts << u"returned "_s + platformShortDate(textAt(loan, "returned_at"));
  else parts << u"due "_s + platformShortDate(textAt(loan, "due_date"));
  const double fine = loanFine(loan);
  if (fine > 0) parts << u"fine "_s + platformInr(fine);
  // Empty parts go before the join, so a loan without an author doesn't start with a stray dot. In
  // Qt a null QString equals an empty one, so this removes both.
  parts.removeAll(QString());
  return parts.join(u" \u00B7 "_s);
}

// A count that is missing or can't be read is taken as 0, so such a book shows as on loan.
bool bookAvailable(const Json &book) {
  return readNumber(textAt(book, "available_copies").trimmed()).value_or(0) > 0;
}

// The field belongs to the screen and stays hidden until the first draw() moves it into the
// controls. It has to be created before that, as draw() uses searchField_ without a null check.
StudentLibraryScreen::StudentLibraryScreen(QWidget *parent) : FamilyPage(u"studentLibrary"_s, 880, u"Library"_s, parent) {
  // one search field is carried from page to page, so the text and the cursor survive a redraw
  auto *field = new PlatformSearch(u"Search the catalogue"_s, [this](const QString &t) { setSearch(t); }, this);
  field->setObjectName(u"librarySearch"_s);
  field->setAccessibleName(u"Search the catalogue"_s);
  field->hide();
  searchField_ = field;
  body()->setLoadingText(u"Loading the library"_s);
}

// Any index other than 1 selects the catalogue, so tab_ holds only 0 or 1 and draw() needs just
// two branches.
void StudentLibraryScreen::selectTab(int tab) {
  tab_ = tab == 1 ? 1 : 0;
  scheduleDraw();
}

// The text is kept as typed; trimming and lower-casing happen in libraryMatches() when the page is
// drawn.
void StudentLibraryScreen::setSearch(const QString &text) {
  search_ = text;
  scheduleDraw();
}

// Reads both lists and tolerates the failure of one. Nothing in the screen changes until both have
// ended and the result is known to be wanted.
QCoro::Task<void> StudentLibraryScreen::read(bool fresh) {
  QPointer<StudentLibraryScreen> self(this);
  // Taken before the first wait, so that after the replies this read can tell whether it is still
  // the current one.
  const auto ticket = this->ticket();
  auto api = apiFor(fresh);
  // The lines below use api without a check, so they count on fail() ending the read here.
  if (!api) fail(u"Could not reach the library."_s);
  // Both calls are made before either is awaited, so the requests overlap. Each has its own try
  // block, so an error in the first doesn't keep the second from being collected.
  auto books = api->erp.libraryCatalogue();
  auto loans = api->erp.myLoans();
  int failures = 0;
  std::vector<Json> catalogue, mine;
  try {
    catalogue = co_await std::move(books);
  } catch (...) {
    ++failures;
  }
  try {
    mine = co_await std::move(loans);
  } catch (...) {
    ++failures;
  }
  // The order matters: self must be tested before current(), which is a member call on a screen
  // that may be gone. Both come before fail(), so an outdated read neither reports an error nor
  // overwrites newer lists.
  if (!self || !current(ticket)) co_return;
  if (failures == 2) fail(u"Could not reach the library."_s);
  catalogue_ = std::move(catalogue);
  loans_ = std::move(mine);
}

void StudentLibraryScreen::draw() {
  auto *page = new QWidget;
  page->setObjectName(u"libraryPage"_s);
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(10);
  // The first ten characters of an ISO date and time are the date alone, in the form that the due
  // dates are compared with as text.
  const QString today = Clock::now().toString(Qt::ISODate).left(10);
  {
    qint64 out = 0, overdue = 0;
    double fines = 0;
    // Fines are summed over all loans, returned ones included, while the other two counts take
    // open loans only. With a returned loan fined 20, an overdue one fined 5 and one not yet due,
    // the tiles read 2 out, 1 overdue and 25 in fines. An open loan without a due date is not
    // counted as overdue.
    for (const Json &l : loans_) {
      if (loanOpen(l)) ++out;
      if (loanOpen(l) && !textAt(l, "due_date").isEmpty() && textAt(l, "due_date") < today) ++overdue;
      fines += loanFine(l);
    }
    col->addWidget(new CountTiles({{u"Books out"_s, Json(out), KvIcon::document, Kv::brand},
                                   {u"Overdue"_s, Json(overdue), KvIcon::warning, overdue == 0 ? Kv::muted : Kv::danger},
                                   {u"Fines"_s, Json(ss(platformInr(fines))), KvIcon::wallet, fines > 0 ? Kv::warnText : Kv::okText},
                                   {u"Catalogue"_s, Json(qint64(catalogue_.size())), KvIcon::layers, Kv::brand}}));
  }
  // the search and the tabs stay above the list, whatever it shows
  const bool typing = searchField_->hasFocus();
  auto *controls = new QWidget;
  auto *top = new QVBoxLayout(controls);
  top->setContentsMargins(16, 10, 16, 0);
  top->setSpacing(10);
  // A change of parent hides a widget and can cost it the keyboard focus. That is why the focus
  // was noted just above, the field is shown again here, and the focus is given back at the end of
  // draw().
  searchField_->setParent(controls);
  searchField_->show();
  top->addWidget(searchField_);
  // The number in the label is that of all loans, whatever the search is, so it doesn't change
  // while the student types.
  QString loansLabel = u"My loans"_s;
  if (!loans_.empty()) loansLabel += u" ("_s + QString::number(loans_.size()) + u")"_s;
  auto *segments = new PlatformSegments({u"Catalogue"_s, loansLabel}, tab_, [this](int i) { selectTab(i); });
  segments->setObjectName(u"libraryTabs"_s);
  segments->setAccessibleName(u"Catalogue or my loans"_s);
  top->addWidget(segments);
  setControls(controls);
  if (tab_ == 0) {
    std::vector<Json> shown;
    for (const Json &b : catalogue_)
      if (libraryMatches({textAt(b, "title"), textAt(b, "author"), textAt(b, "category")}, search_)) shown.push_back(b);
    // Titles are compared by character code, so capitals sort before small letters: "Zoo" comes
    // before "algebra". Equal titles keep the order in which they arrived.
    std::stable_sort(shown.begin(), shown.end(), [](const Json &a, const Json &b) {
      return textOf(academic::member(a, "title")) < textOf(academic::member(b, "title"));
    });
    if (shown.empty())
      col->addWidget(new PlatformRow({.icon = KvIcon::search,
                                      .title = search_.isEmpty() ? u"The catalogue is empty"_s : u"No book matches that"_s}));
    for (const Json &b : shown) {
      QStringList line{textAt(b, "author"), textAt(b, "category")};
      line.removeAll(QString());
      const bool free = bookAvailable(b);
      auto *row = new PlatformRow({.title = textAt(b, "title"),
                                   .subtitle = line.join(u" \u00B7 "_s),
                                   .trailing = new KvChip(free ? u"Available"_s : u"On loan"_s, free ? KvTone::ok : KvTone::danger),
                                   .leading = new PlatformIconBox(u"study-document"_s, 36)});
      row->setObjectName(u"bookRow"_s);
      col->addWidget(row);
    }
  } else {
    // Counts the loans that pass the search, to tell whether a placeholder row is needed. Loans
    // stay in the order received; only the catalogue is sorted.
    int n = 0;
    for (const Json &l : loans_) {
      if (!libraryMatches({textAt(l, "book_title"), textAt(l, "author")}, search_)) continue;
      ++n;
      QString chip = u"Out"_s;
      KvTone tone = KvTone::brand;
      // Returned is tested first, so a book brought back after its due date reads "Returned" and
      // not "Overdue".
      if (!loanOpen(l)) chip = u"Returned"_s, tone = KvTone::neutral;
      else if (textAt(l, "due_date") < today) chip = u"Overdue"_s, tone = KvTone::danger;
      auto *row = new PlatformRow({.title = textAt(l, "book_title"),
                                   .subtitle = loanLine(l),
                                   .trailing = new KvChip(chip, tone),
                                   .leading = new PlatformIconBox(u"study-document"_s, 36)});
      row->setObjectName(u"loanRow"_s);
      col->addWidget(row);
    }
    if (n == 0)
      col->addWidget(new PlatformRow({.icon = KvIcon::document, .title = u"No books out"_s, .subtitle = u"Borrow one from the library desk"_s}));
  }
  col->addStretch(1);
  setPage(page, false);
  // The empty state is for when both lists are empty, whatever tab is open. It is cleared
  // explicitly otherwise, so one set by an earlier draw doesn't linger over a filled page.
  if (catalogue_.empty() && loans_.empty())
    setEmpty(EmptyState{.text = u"The catalogue is empty"_s, .icon = KvIcon::search});
  else setEmpty(std::nullopt);
  // Comes last, after the field has its new parent and the page is in place. Without it each typed
  // letter could cost the student the cursor, since setSearch() leads to a redraw.
  if (typing) searchField_->setFocus();
}

} // namespace kavrel::portals
