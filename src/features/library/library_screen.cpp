/*
 * Draws the book list and the loan list on two tabs and carries out the desk's writes against
 * them. fetch gathers books, loans, students and older records into one Json, present copies them
 * into the members, and the draw methods build cards from those members together with the search
 * texts and the loan filter. A write runs as a coroutine: it asks first where a choice is needed,
 * sends the request, and then reloads rather than patching the lists in place. The screen can be
 * closed during a wait, so a QPointer to it is tested before members are touched again.
 */
#include "features/library/library_screen.h"

#include "core/academic/json_read.h"
#include "core/api/erp_api.h"
#include "core/net/api_client.h"
#include "core/values/rupee_text.h"
#include "features/common/confirm_dialog.h"
#include "features/common/field_parts.h"
#include "features/common/floating_button.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/paste_dialog.h"
#include "features/common/readable_scroll.h"
#include "features/common/save_failure.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/library/book_sheets.h"
#include "features/print/pdf_print.h"
#include "features/print/print_button.h"
#include "platform/dialog_wait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::library {

using namespace Qt::StringLiterals;

namespace {

// Cards drawn at most on one tab; a search narrows the rest.
constexpr size_t kMostCards = 200;

// The hint is both placeholder and accessible name, so a screen reader still announces the field
// once typed text has hidden the placeholder. The field has no parent until the caller puts it in
// a layout.
QLineEdit *searchField(const QString &name, const QString &hint) {
  auto *f = new QLineEdit;
  f->setObjectName(name);
  f->setPlaceholderText(hint);
  f->setAccessibleName(hint);
  f->setClearButtonEnabled(true);
  f->addAction(kvIcon(KvIcon::search, Kv::secondary), QLineEdit::LeadingPosition);
  return f;
}

// Adds a scrolling page to the stack and returns its inner box, not the page's own column. The
// draw methods clear and refill that box, while the widget given as top sits outside it and
// survives each redraw.
QVBoxLayout *pageColumn(QStackedWidget *pages, QWidget *top) {
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 88);
  col->setSpacing(10);
  if (top) col->addWidget(top);
  auto *box = new QVBoxLayout;
  box->setSpacing(0);
  col->addLayout(box);
  // The stretch takes up the spare height, so a short list stays at the top of the page instead of
  // spreading over it.
  col->addStretch(1);
  pages->addWidget(readableScroll(page, 960));
  return box;
}

QString countText(qint64 n) { return QString::number(n); }

} // namespace

// Builds the parts that last as long as the screen: bar, tabs, search fields and the empty boxes.
// Nothing is read here; the boxes are filled once present has data.
LibraryScreen::LibraryScreen(const QString &title, QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"libraryScreen"_s);
  setFailureSentence(u"Could not load the library."_s);
  setRetry(u"Retry"_s);
  setLoadingText(u"Loading the library"_s);
  tabs_ = new QTabBar(this);
  tabs_->setObjectName(u"libraryTabs"_s);
  tabs_->setExpanding(true);
  tabs_->setDocumentMode(true);
  tabs_->addTab(u"Catalogue"_s);
  tabs_->addTab(u"On loan (0)"_s);
  tabs_->setAccessibleName(u"Library tabs"_s);
  QToolButton *import = kvBarButton(KvIcon::upload, u"importBooks"_s, u"Import books"_s, this);
  // The returned task is dropped. A QCoro coroutine runs on without its task object, so the
  // coroutine itself has to cope with the screen going away.
  connect(import, &QToolButton::clicked, this, [this] { importBooks(); });
  QToolButton *save = kvBarButton(KvIcon::document, u"exportList"_s, u"Export the list shown"_s, this);
  save->setIcon(kvKeyIcon(u"download"_s, kvColor(Kv::ink)));
  connect(save, &QToolButton::clicked, this, [this] { exportShown(); });
  QToolButton *print = kvBarButton(KvIcon::document, u"printList"_s, u"Print the list shown"_s, this);
  print->setIcon(outlinedPrinterIcon(kvColor(Kv::ink)));
  connect(print, &QToolButton::clicked, this, [this] { printShown(); });
  refreshButton()->show();
  setHeader(new KvAppBar({.title = title, .actions = {import, save, print, refreshButton()}, .bottom = tabs_}, this));

  pages_ = new QStackedWidget;
  // the catalogue: the notice and figures above the search, the cards below it
  auto *catalogueTop = new QWidget;
  auto *ct = new QVBoxLayout(catalogueTop);
  ct->setContentsMargins(0, 0, 0, 0);
  ct->setSpacing(10);
  // A box of its own for the notice and figures, so drawCatalogue can clear them without
  // destroying the search field that sits below them in the same column.
  catalogueHead_ = new QVBoxLayout;
  catalogueHead_->setSpacing(0);
  ct->addLayout(catalogueHead_);
  bookSearch_ = searchField(u"bookSearch"_s, u"Search title, author or category"_s);
  // Typing redraws the cards alone, not the figures above them. The field is outside the cleared
  // box and so keeps its focus and cursor between keystrokes.
  connect(bookSearch_, &QLineEdit::textChanged, this, [this](const QString &t) {
    bookQuery_ = t;
    drawBookCards();
  });
  ct->addWidget(bookSearch_);
  catalogueBox_ = pageColumn(pages_, catalogueTop);

  auto *loanTop = new QWidget;
  auto *lt = new QVBoxLayout(loanTop);
  lt->setContentsMargins(0, 0, 0, 0);
  loanSearch_ = searchField(u"loanSearch"_s, u"Search book or student"_s);
  connect(loanSearch_, &QLineEdit::textChanged, this, [this](const QString &t) {
    loanQuery_ = t;
    drawLoans();
  });
  lt->addWidget(loanSearch_);
  auto *chips = new QWidget;
  chipBox_ = new QVBoxLayout(chips);
  chipBox_->setContentsMargins(0, 0, 0, 0);
  lt->addWidget(chips);
  loanBox_ = pageColumn(pages_, loanTop);
  setContent(pages_);

  add_ = addFloatingButton(this, u"plus"_s, u"Add book"_s, u"addBook"_s);
  connect(add_, &QPushButton::clicked, this, [this] { editBook(std::nullopt); });
  connect(tabs_, &QTabBar::currentChanged, this, [this](int i) { selectTab(i); });
  // The tab bar already stands at 0 from its first addTab, before the signal was connected, so
  // this call is what brings the page and the add button into line at the start.
  selectTab(0);
}

// Gives the session's client or throws, so callers never handle a null pointer. The write methods
// call it inside their try, where a missing session is reported through the same message as a
// failed request.
ApiClient &LibraryScreen::client() {
  ApiClient *c = sessionClientOf(this);
  if (!c) throw ApiError(0, u"Not signed in."_s);
  return *c;
}

// Keeps tab bar, page and add button in step, whether the change comes from a click or from code.
// An index out of range is clamped: 5 opens the loans, -1 the catalogue.
void LibraryScreen::selectTab(int tab) {
  tab = std::clamp(tab, 0, 1);
  // setCurrentIndex emits currentChanged, which calls this method again with the same index. The
  // comparison stops that second call from setting it once more.
  if (tabs_->currentIndex() != tab) tabs_->setCurrentIndex(tab);
  pages_->setCurrentIndex(tab);
  add_->setVisible(tab == 0);
}

// Only the field is written; its textChanged handler stores the query and redraws the cards. A
// text equal to the present one emits nothing and so redraws nothing.
void LibraryScreen::setBookQuery(const QString &text) { bookSearch_->setText(text); }
void LibraryScreen::setLoanQuery(const QString &text) { loanSearch_->setText(text); }

// The filter is one of the chip labels built in drawLoans, compared as text. With any other value
// no chip is shown as checked.
void LibraryScreen::setLoanFilter(const QString &filter) {
  loanFilter_ = filter;
  drawLoans();
}

// Reads what both tabs need and returns it under four keys, which present takes out again. A
// failure in one of the three main lists leaves this coroutine as an exception; a failure in the
// older records does not.
QCoro::Task<Json> LibraryScreen::fetch() {
  ApiClient &base = client();
  // A fresh read applies to the three lists. The older records further down go through the base
  // client in either case.
  ApiClient &c = freshRead() ? base.fresh() : base;
  ErpApi erp(c);
  // the three lists go out together, each read to its last page
  auto booksRead = erp.allPages(u"/api/erp/lib/books"_s);
  auto loansRead = erp.allPages(u"/api/erp/lib/loans"_s);
  auto studentsRead = erp.allPages(u"/api/erp/students"_s);
  // A QCoro task starts when it is created, so all three requests are already under way here, and
  // awaiting them in turn costs about as long as the slowest one.
  const ErpApi::List books = co_await std::move(booksRead);
  const ErpApi::List loans = co_await std::move(loansRead);
  const ErpApi::List students = co_await std::move(studentsRead);
  Json out = Json::object();
  out["books"] = Json(books);
  out["loans"] = Json(loans);
  out["students"] = Json(students);
  // the older records only add a notice: without them the catalogue still shows
  Json legacy = Json::array();
  try {
    const Json reply = co_await base.get(u"/api/erp/library/library_books"_s);
    // The older records are matched against the books just read, so this request has to come after
    // the book list is complete.
    for (const Json &r : legacyCatalogBooks(reply, books)) legacy.push_back(r);
  } catch (...) {
  }
  // The key is set even when the read failed, because present takes it without testing for it; an
  // empty array then means there is no notice to draw.
  out["legacy"] = legacy;
  co_return out;
}

// Replaces the whole state with the new read. The search texts and the loan filter are left alone,
// so a reload keeps the view the user had narrowed down.
void LibraryScreen::present(const Json &data) {
  books_ = data["books"].get<Rows>();
  loans_ = data["loans"].get<Rows>();
  legacy_ = data["legacy"].get<Rows>();
  students_.clear();
  for (const Json &s : data["students"]) students_.push_back(StudentRecord::fromJson(s));
  // The empty page appears only when books, older records and loans are all missing. A library
  // whose books are gone but whose loans remain still gets its tabs.
  if (books_.empty() && legacy_.empty() && loans_.empty()) {
    showEmpty({.text = u"No books in the catalogue yet."_s, .actionLabel = u"Add book"_s, .action = [this] {
                 editBook(std::nullopt);
               }});
    return;
  }
  draw();
}

// Redraws both tabs, the hidden one too, so changing tabs needs no drawing. The label counts the
// open loans of the full list and ignores the filter and the search.
void LibraryScreen::draw() {
  qint64 out = 0;
  for (const Json &l : loans_)
    if (libraryLoanOpen(l)) ++out;
  tabs_->setTabText(1, u"On loan ("_s + countText(out) + u")"_s);
  drawCatalogue();
  drawLoans();
}

// Rebuilds the notice and the figures, then the cards. moveLegacy calls it as well, to show its
// button in the busy state.
void LibraryScreen::drawCatalogue() {
  clearLayout(catalogueHead_);
  if (!legacy_.empty()) catalogueHead_->addWidget(legacyCard());
  // With no books there is nothing to search, so the field is hidden and the note in the card box
  // speaks for itself.
  bookSearch_->setVisible(!books_.empty());
  if (!books_.empty()) {
    qint64 copies = 0, out = 0;
    // A book without a readable count adds 0 instead of spoiling the sum: counts of 3, none and 2
    // give 5 copies.
    for (const Json &b : books_) copies += readWhole(academic::member(b, "total_copies")).value_or(0);
    for (const Json &l : loans_)
      if (libraryLoanOpen(l)) ++out;
    // Counted with the same rule as the Overdue chip and with no search text, so the tile agrees
    // with the number of loans that chip finds while its search is empty.
    const qint64 overdue = qint64(libraryLoanFilter(loans_, u"Overdue"_s, QString(), libToday()).size());
    auto *kpis = new KpiRow({new KpiTile(u"Titles"_s, countText(qint64(books_.size())), KvIcon::document),
                             new KpiTile(u"Copies"_s, countText(copies), KvIcon::layers),
                             new KpiTile(u"On loan"_s, countText(out), KvIcon::swap),
                             new KpiTile(u"Overdue"_s, countText(overdue), KvIcon::warning, Kv::danger)});
    kpis->setObjectName(u"libraryKpis"_s);
    catalogueHead_->addWidget(kpis);
  }
  drawBookCards();
}

// Ends in one of three ways: a note that there are no books, a note that the search found none, or
// the cards. The first test must come before the search, or an empty library would be reported as
// a failed search.
void LibraryScreen::drawBookCards() {
  clearLayout(catalogueBox_);
  if (books_.empty()) {
    // When older records exist, the notice above already shows them, so the wording changes from
    // catalogue to library.
    catalogueBox_->addWidget(new Note(legacy_.empty() ? u"No books in the catalogue yet."_s : u"No books in the library yet."_s,
                                      KvIcon::document));
    return;
  }
  const Rows shown = shownBooks();
  if (shown.empty()) {
    catalogueBox_->addWidget(new Note(u"No book matches that."_s, KvIcon::search));
    return;
  }
  // Each card is several widgets, so the cap keeps a redraw on every keystroke bounded. With 250
  // matches, 200 cards are drawn and the line below reads "Showing 200 of 250".
  for (size_t i = 0; i < shown.size() && i < kMostCards; ++i) catalogueBox_->addWidget(bookCard(shown[i]));
  if (shown.size() > kMostCards) {
    auto *more = plainLine(u"Showing "_s + countText(qint64(kMostCards)) + u" of "_s + countText(qint64(shown.size())) +
                               u" books: search to find the others."_s,
                           nullptr, Kv::muted, 12.5);
    more->setObjectName(u"moreBooks"_s);
    catalogueBox_->addWidget(more);
  }
}

// Builds one card from a record that may lack fields: a missing title becomes Untitled, empty
// author, category and ISBN are left out, and the buttons act on a copy of the record.
QWidget *LibraryScreen::bookCard(const Json &book) {
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  auto *first = new QHBoxLayout;
  const QString title = libText(book, "title").isEmpty() ? u"Untitled"_s : libText(book, "title");
  auto *name = plainLine(title, nullptr, Kv::ink, 15, 700);
  name->setObjectName(u"bookTitle"_s);
  first->addWidget(name, 1);
  // A missing count is taken as 0, which turns the pill to its warning tone and disables lending.
  // A missing total is shown as a question mark instead: 2 free with no total reads "2 of ? free".
  const qint64 free = readWhole(academic::member(book, "available_copies")).value_or(0);
  const Json &total = academic::member(book, "total_copies");
  auto *pill = new KvChip(countText(free) + u" of "_s + (total.is_null() ? u"?"_s : textOf(total)) + u" free"_s,
                          free >= 1 ? KvTone::ok : KvTone::warn);
  pill->setObjectName(u"freeCopies"_s);
  first->addWidget(pill, 0, Qt::AlignTop);
  col->addLayout(first);
  QStringList bits;
  for (const QString &b : {libText(book, "author"), libText(book, "category")})
    if (!b.trimmed().isEmpty()) bits << b;
  if (!libText(book, "isbn").trimmed().isEmpty()) bits << u"ISBN "_s + libText(book, "isbn");
  if (!bits.isEmpty()) col->addWidget(plainLine(bits.join(u" · "_s), nullptr, Kv::secondary, 12.5));
  auto *actions = new QHBoxLayout;
  auto *lend = new QPushButton(free >= 1 ? u"Issue"_s : u"All out"_s);
  lend->setObjectName(u"issueBook"_s);
  lend->setProperty("kind", u"filled"_s);
  lend->setEnabled(free >= 1);
  lend->setAccessibleName((free >= 1 ? u"Issue "_s : u"All out: "_s) + title);
  QPointer<LibraryScreen> self(this);
  // The record is captured by value because a reload replaces books_ and destroys this card; a
  // reference would dangle while the coroutine is still waiting.
  connect(lend, &QPushButton::clicked, this, [self, book] {
    if (self) self->issue(book);
  });
  actions->addWidget(lend, 1);
  QToolButton *edit = iconButton(KvIcon::settings, Kv::secondary, u"Edit"_s, nullptr);
  edit->setIcon(kvKeyIcon(u"edit"_s, kvColor(Kv::secondary)));
  edit->setObjectName(u"editBook"_s);
  edit->setAccessibleName(u"Edit "_s + title);
  connect(edit, &QToolButton::clicked, this, [self, book] {
    if (self) self->editBook(book);
  });
  actions->addWidget(edit);
  QToolButton *remove = iconButton(KvIcon::trash, Kv::danger, u"Remove"_s, nullptr);
  remove->setObjectName(u"removeBook"_s);
  remove->setAccessibleName(u"Remove "_s + title);
  connect(remove, &QToolButton::clicked, this, [self, book] {
    if (self) self->removeBook(book);
  });
  actions->addWidget(remove);
  col->addLayout(actions);
  auto *card = new KvCard(w);
  card->setObjectName(u"bookCard"_s);
  return card;
}

// Draws the notice about older records with its button. The button's text and enabled state come
// from moving_, so a redraw in the middle of a move does not offer the move again.
QWidget *LibraryScreen::legacyCard() {
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(14, 12, 14, 12);
  auto *text = plainLine(legacyNotice(legacy_), nullptr, Kv::warnText, 13);
  text->setObjectName(u"legacyNotice"_s);
  col->addWidget(text);
  auto *move = new QPushButton(moving_ ? u"Moving…"_s : u"Move into the library"_s);
  move->setObjectName(u"moveLegacy"_s);
  move->setProperty("kind", u"filled"_s);
  move->setIcon(kvIcon(KvIcon::uploadFile, Kv::white));
  move->setEnabled(!moving_);
  connect(move, &QPushButton::clicked, this, [this] { moveLegacy(); });
  auto *row = new QHBoxLayout;
  row->addWidget(move);
  row->addStretch(1);
  col->addLayout(row);
  w->setObjectName(u"legacyCard"_s);
  w->setAutoFillBackground(true);
  // The selector names this one widget by its object name, so the fill and the rounded corners do
  // not spread to the label and the button inside it.
  w->setStyleSheet(u"QWidget#legacyCard { background: %1; border-radius: 12px; }"_s.arg(kvCss(Kv::warnFill)));
  // The gap below the notice belongs to an outer widget. As a margin of the coloured one it would
  // be painted as part of the card.
  auto *holder = new QWidget;
  auto *hc = new QVBoxLayout(holder);
  hc->setContentsMargins(0, 0, 0, 12);
  hc->addWidget(w);
  return holder;
}

// Rebuilds the chips along with the cards. A click toggles a checkable button by itself, so
// drawing the chips again from loanFilter_ is what leaves exactly the chosen one checked.
void LibraryScreen::drawLoans() {
  clearLayout(chipBox_);
  auto *row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  for (const QString &chip : {u"Out"_s, u"Overdue"_s, u"Returned"_s, u"All"_s}) {
    auto *b = new QPushButton(chip);
    b->setObjectName(u"loanFilter"_s);
    b->setProperty("kind", u"chip"_s);
    b->setCheckable(true);
    b->setChecked(loanFilter_ == chip);
    connect(b, &QPushButton::clicked, this, [this, chip] { setLoanFilter(chip); });
    row->addWidget(b);
  }
  row->addStretch(1);
  auto *line = new QWidget;
  line->setLayout(row);
  chipBox_->addWidget(line);
  clearLayout(loanBox_);
  const Rows shown = shownLoans();
  if (shown.empty()) {
    loanBox_->addWidget(new Note(u"Nothing to show here."_s, KvIcon::checkCircle));
    return;
  }
  for (size_t i = 0; i < shown.size() && i < kMostCards; ++i) loanBox_->addWidget(loanCard(shown[i]));
  if (shown.size() > kMostCards)
    loanBox_->addWidget(plainLine(u"Showing "_s + countText(qint64(kMostCards)) + u" of "_s + countText(qint64(shown.size())) +
                                      u" loans: search to find the others."_s,
                                  nullptr, Kv::muted, 12.5));
}

// Builds one loan's card. Open loans get the due date and the button to take the book back;
// returned ones get the return date and no button.
QWidget *LibraryScreen::loanCard(const Json &loan) {
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  auto *first = new QHBoxLayout;
  const QString title = libText(loan, "book_title").isEmpty() ? u"Book"_s : libText(loan, "book_title");
  first->addWidget(plainLine(title, nullptr, Kv::ink, 15, 700), 1);
  if (libraryLoanOverdue(loan, libToday())) {
    auto *late = new KvChip(u"Overdue"_s, KvTone::danger);
    late->setObjectName(u"overdue"_s);
    first->addWidget(late, 0, Qt::AlignTop);
  }
  col->addLayout(first);
  const bool open = libraryLoanOpen(loan);
  QStringList bits{libText(loan, "student_name")};
  if (!open) bits << u"returned "_s + libText(loan, "returned_at");
  else if (!libText(loan, "due_date").isEmpty()) bits << u"due "_s + libText(loan, "due_date");
  if (const QString fine = libraryFineText(loan); !fine.isEmpty()) bits << u"fine "_s + inrFigure(fine);
  // Drops empty parts before joining, so a loan without a student name starts with its date and
  // not with a stray separator.
  bits.removeAll(QString());
  auto *line = plainLine(bits.join(u" · "_s), nullptr, Kv::secondary, 12.5);
  line->setObjectName(u"loanLine"_s);
  col->addWidget(line);
  if (open) {
    auto *back = new QPushButton(u"Take it back"_s);
    back->setObjectName(u"takeBack"_s);
    back->setProperty("kind", u"outlined"_s);
    back->setAccessibleName(u"Take back "_s + title);
    QPointer<LibraryScreen> self(this);
    connect(back, &QPushButton::clicked, this, [self, loan] {
      if (self) self->giveBack(loan);
    });
    col->addWidget(back);
  }
  auto *card = new KvCard(w);
  card->setObjectName(u"loanCard"_s);
  return card;
}

// Takes a snapshot of the list on the visible page, for both export and print. It goes through the
// same search and filter as the cards but not through their cap: 250 matches give 250 rows.
LibraryScreen::ShownTable LibraryScreen::shownTable() const {
  ShownTable t;
  if (pages_->currentIndex() == 0) {
    t.title = u"Library books"_s;
    t.fileName = u"library-books.csv"_s;
    t.header = {u"Title"_s, u"Author"_s, u"Category"_s, u"ISBN"_s, u"Copies"_s, u"Free"_s};
    for (const Json &b : shownBooks())
      t.rows.append({libText(b, "title"), libText(b, "author"), libText(b, "category"), libText(b, "isbn"), libText(b, "total_copies"),
                     libText(b, "available_copies")});
    return t;
  }
  // The filter becomes part of the title, as in "Library loans: Overdue", since a printed list
  // would not otherwise say which loans it holds.
  t.title = u"Library loans: "_s + loanFilter_;
  t.fileName = u"library-loans.csv"_s;
  t.header = {u"Book"_s, u"Student"_s, u"Issued"_s, u"Due"_s, u"Returned"_s, u"Fine"_s};
  for (const Json &l : shownLoans())
    t.rows.append({libText(l, "book_title"), libText(l, "student_name"), libText(l, "issued_at"), libText(l, "due_date"),
                   libText(l, "returned_at"), libraryFineText(l)});
  return t;
}

QCoro::Task<void> LibraryScreen::exportShown() {
  // The table is taken before the first wait, so typing or changing tabs while the file is being
  // saved cannot alter what is written.
  const ShownTable t = shownTable();
  QPointer<LibraryScreen> self(this);
  std::exception_ptr failure;
  try {
    auto saving = exportCsv(this, t.fileName, t.header, t.rows);
    co_await std::move(saving);
  } catch (...) {
    failure = std::current_exception();
  }
  if (self && failure) showSnack(this, u"Could not save the file: "_s + failureMessage(failure));
}

// Prints the same snapshot that exportShown saves, with each text cell turned into a PdfValue.
QCoro::Task<void> LibraryScreen::printShown() {
  const ShownTable t = shownTable();
  std::vector<PdfValue> header(t.header.begin(), t.header.end());
  std::vector<std::vector<PdfValue>> rows;
  for (const QStringList &r : t.rows) rows.emplace_back(r.begin(), r.end());
  auto printing = printTable(this, sessionClientOf(this), header, rows, t.title);
  co_await std::move(printing);
}

// Lends one book: the sheet asks for student and due date, then the loan is sent. The record comes
// by value because the coroutine outlives the click that started it.
QCoro::Task<void> LibraryScreen::issue(Json book) {
  QPointer<LibraryScreen> self(this);
  auto *sheet = new IssueSheet(book, students_, this);
  // The sheet is a child of the screen and dies with it, so it needs its own guard beside the one
  // on the screen before its choice is read.
  QPointer<IssueSheet> held(sheet);
  co_await openAndWait(sheet);
  if (!self || !held) co_return;
  // The choice is copied out before the sheet is given up for deletion. An empty one means that
  // the sheet was closed without choosing, and nothing is sent.
  const std::optional<IssueSheet::Choice> choice = held->choice();
  held->deleteLater();
  if (!choice) co_return;
  Json body = Json::object();
  body["book_id"] = ss(libText(book, "id"));
  body["student_id"] = ss(choice->studentId);
  body["due_date"] = ss(choice->due);
  // The exception is kept and handled after the try, so the test for a closed screen comes first
  // on both outcomes and a failure never opens a snack on a destroyed screen.
  std::exception_ptr failure;
  try {
    ErpApi erp(once(this, client()));
    co_await erp.issueBook(body);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showSnack(this, u"Could not issue: "_s + failureMessage(failure));
    co_return;
  }
  showSnack(this, u"Issued."_s);
  // The free copies on the cards come from the server's records, so they are read again rather
  // than counted down here.
  co_await reload();
}

// Takes a loan back by its id, with no question asked first. Success reloads both lists, because
// the return changes the loan and the book's free copies.
QCoro::Task<void> LibraryScreen::giveBack(Json loan) {
  QPointer<LibraryScreen> self(this);
  std::exception_ptr failure;
  try {
    ErpApi erp(once(this, client()));
    co_await erp.returnBook(libText(loan, "id"));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showSnack(this, u"Could not return: "_s + failureMessage(failure));
    co_return;
  }
  showSnack(this, u"Returned."_s);
  co_await reload();
}

// Removes a book after confirmation. Success shows no message of its own; the card disappearing
// after the reload is the sign.
QCoro::Task<void> LibraryScreen::removeBook(Json book) {
  QPointer<LibraryScreen> self(this);
  const ConfirmArgs ask{.title = u"Remove this book?"_s,
                        .text = u"“"_s + libText(book, "title") + u"” leaves the catalogue. Loans already recorded against it stay."_s,
                        .confirm = u"Remove"_s,
                        .danger = true};
  const bool yes = co_await confirmDialog(this, ask);
  if (!self || !yes) co_return;
  std::exception_ptr failure;
  try {
    ErpApi erp(once(this, client()));
    co_await erp.deleteLibBook(libText(book, "id"));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showSnack(this, u"Could not remove: "_s + failureMessage(failure));
    co_return;
  }
  co_await reload();
}

// Opens the sheet for a new book when given nothing, or for the given record. The sheet gets the
// client; this method writes nothing itself and reloads only if the sheet was accepted.
QCoro::Task<void> LibraryScreen::editBook(std::optional<Json> book) {
  QPointer<LibraryScreen> self(this);
  auto *sheet = new BookSheet(client(), std::move(book), this);
  QPointer<BookSheet> held(sheet);
  const int result = co_await openAndWait(sheet);
  if (held) held->deleteLater();
  if (!self || result != QDialog::Accepted) co_return;
  co_await reload();
}

// Imports pasted lines in two stages: the dialog refuses text with a problem before it closes,
// then the rows are sent one after another. Rows already saved stay saved when a later one fails.
QCoro::Task<void> LibraryScreen::importBooks() {
  QPointer<LibraryScreen> self(this);
  PasteArgs args;
  args.name = u"bookImport"_s;
  args.title = u"Import books"_s;
  args.placeholder = u"One per line — Title, Author, Copies\nWings of Fire, A. P. J. Abdul Kalam, 3"_s;
  args.okLabel = u"Import"_s;
  // a refused line keeps the dialog open with everything pasted
  args.submit = [](QString text) -> QCoro::Task<PasteOutcome> {
    const BookImport parsed = parseBookImport(text);
    PasteOutcome out;
    if (!parsed.problem.isEmpty()) out.problem = parsed.problem;
    co_return out;
  };
  const std::optional<QString> text = co_await askPastedText(this, args);
  if (!self || !text) co_return;
  // Parsed a second time because the dialog hands back the text alone; the check above returns a
  // problem, not the rows.
  const BookImport parsed = parseBookImport(*text);
  if (parsed.rows.empty() || !parsed.problem.isEmpty()) co_return;
  int done = 0;
  for (const Json &row : parsed.rows) {
    try {
      // one key a row, so two equal lines make two books
      ErpApi erp(once(this, client()));
      co_await erp.createLibBook(row);
      ++done;
    } catch (...) {
      // a failed row is passed over; the count says how many went in
    }
    // Tested after every row, failed or not, since the screen may have closed during that row's
    // wait. Rows not yet sent are then left out.
    if (!self) co_return;
  }
  // The plural follows the number of rows, not of successes: one failure among three gives "2 of 3
  // books imported".
  const qsizetype n = qsizetype(parsed.rows.size());
  showSnack(this, QString::number(done) + u" of "_s + QString::number(n) + u" book"_s + (n == 1 ? QString() : u"s"_s) +
                      u" imported"_s);
  co_await reload();
}

// Copies the older records into the library one at a time, after a confirmation that names the
// categories which would be lost. It does nothing while a move is running or when there are no
// records.
QCoro::Task<void> LibraryScreen::moveLegacy() {
  if (moving_ || legacy_.empty()) co_return;
  QPointer<LibraryScreen> self(this);
  QStringList names;
  // Without the category names the move can still go on: the list stays empty, and both the
  // warning and the bodies sent are worked out from that same list.
  try {
    const Json reply = co_await client().get(u"/api/erp/library/library_settings"_s);
    names = libraryCategoryNames(reply);
  } catch (...) {
  }
  if (!self) co_return;
  // A copy, because a reload during one of the waits below would replace legacy_ while the loop is
  // still walking through it.
  const Rows records = legacy_;
  const QStringList unlisted = legacyCategoriesNotListed(records, names);
  const qsizetype n = qsizetype(records.size());
  QString text = QString::number(n) + u" book"_s + (n == 1 ? QString() : u"s"_s) +
                 u" from the old Book Catalog will be added to the library, so they can be lent."_s;
  if (!unlisted.isEmpty()) {
    const QString them = unlisted.size() == 1 ? u"it"_s : u"them"_s;
    text += u"\n\nNot in Library Setup, so moved without a category: "_s + unlisted.join(u", "_s) + u". Add "_s + them +
            u" under Setup > Library Setup first to keep "_s + them + u"."_s;
  }
  const ConfirmArgs ask{.title = u"Move into the library"_s, .text = text, .confirm = u"Move"_s};
  const bool yes = co_await confirmDialog(this, ask);
  if (!self || !yes) co_return;
  // Set only after the confirmation, so cancelling leaves nothing to undo. The redraw right after
  // it disables the button and changes its text.
  moving_ = true;
  drawCatalogue();
  int done = 0, failed = 0;
  QString first;
  for (const Json &r : records) {
    try {
      ErpApi erp(once(this, client()));
      const Json body = legacyBookBody(r, names);
      co_await erp.createLibBook(body);
      ++done;
    } catch (...) {
      // Only the first failure is kept for the message; the others are just counted. With five
      // records and two failures it reads "3 moved, 2 not:" and then the first title and its
      // reason.
      if (failed++ == 0) first = libText(r, "title") + u": "_s + failureMessage(std::current_exception());
    }
    if (!self) co_return;
  }
  // Cleared before the reload, because the notice is drawn again from this flag and would
  // otherwise stay busy for any records that remain.
  moving_ = false;
  showSnack(this, failed == 0 ? QString(QString::number(done) + u" book"_s + (done == 1 ? QString() : u"s"_s) + u" moved into the library"_s)
                              : QString(QString::number(done) + u" moved, "_s + QString::number(failed) + u" not: "_s + first));
  co_await reload();
}

} // namespace kavrel::library
