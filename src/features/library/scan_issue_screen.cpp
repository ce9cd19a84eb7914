/*
 * Runs a desk where a student and a book are found by scanned or typed codes, a loan is issued,
 * and a book is taken back by its code. LibraryDesk lays out the frame, LibraryScanScreen fills
 * it, and the free functions build the shared rows, buttons and figures. Codes are looked up in
 * the lists that fetch read, so finding a student or a book sends no request. The picks live in
 * student_, book_ and due_, which drawForm turns into widgets, while acting_ blocks a second write
 * until the first one and its reload are over.
 */
#include "features/library/scan_issue_screen.h"

#include "core/values/month_names.h"
#include "core/academic/json_read.h"
#include "core/api/erp_api.h"
#include "core/net/api_client.h"
#include "core/values/clock.h"
#include "core/values/rupee_text.h"
#include "features/common/bottom_sheet.h"
#include "features/common/date_pick.h"
#include "features/common/field_parts.h"
#include "features/common/kpi.h"
#include "features/common/scan_button.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/load_client.h"
#include "features/common/once_writes.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "platform/dialog_wait.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::library {

using namespace Qt::StringLiterals;

namespace {

// Loan cards drawn at most; the figures above them still count the whole list.
constexpr size_t kListedScanIssue = 80;

// A number of a record in its plain form: 3 for 3 or "3", 2.5 for 2.5; 0 when missing.
QString numberText(const Json &row, const char *key) {
  const double n = readNumber(academic::member(row, key)).value_or(0);
  const std::optional<qint64> whole = wholeNumber(n);
  // A number is printed as whole only if it converts back to the same value, so 3 gives "3" while
  // 2.5 goes to realText and keeps its fraction.
  return whole && double(*whole) == n ? QString::number(*whole) : realText(n);
}

// A missing or unreadable number counts as 0, so a book without a copy count is treated as having
// none on the shelf.
double numberOf(const Json &row, const char *key) { return readNumber(academic::member(row, key)).value_or(0); }

QLabel *caption(const QString &text) { return plainLine(text, nullptr, Kv::secondary, 12.5, 600); }

// A prompt over a code field; the field's row takes what follows it (Find, Return).
struct CodeRow {
  QWidget *box;
  QHBoxLayout *row;
  CodeField *field;
};
// The owner is the context of the connection, so the handler is dropped when the owner is
// destroyed. Callers add their buttons to the returned row, and the field takes the remaining
// width.
CodeRow codeRow(const QString &name, const QString &prompt, QObject *owner, const std::function<void()> &onEnter) {
  auto *box = new QWidget;
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  col->addWidget(caption(prompt));
  auto *row = new QHBoxLayout;
  col->addLayout(row);
  auto *field = new CodeField(name, prompt);
  QObject::connect(field, &CodeField::entered, owner, onEnter);
  row->addWidget(field, 1);
  return {box, row, field};
}

// Turns a caught exception into text for a snack. An ApiError gives its own message whatever the
// fallback; any other standard exception gives the fallback, or its own text when the fallback is
// empty. The pointer must hold an exception, as rethrowing a null one is undefined.
QString failureOf(std::exception_ptr e, const QString &fallback) {
  try {
    std::rethrow_exception(e);
  } catch (const ApiError &a) {
    return a.message;
  } catch (const std::exception &x) {
    return fallback.isEmpty() ? QString::fromUtf8(x.what()) : fallback;
  }
  return fallback;
}

} // namespace

QString quotedCode(const QString &s) { return u"\""_s + s + u"\""_s; }

// The due date offered by default, counted from the clock's present day: a book issued on the 1st
// is due on the 15th.
QString twoWeeksOn() { return isoDate(Clock::now().addDays(14).date()); }

QPushButton *kindButton(const QString &text, const QString &name, const char *kind) {
  auto *b = new QPushButton(text);
  b->setObjectName(name);
  b->setProperty("kind", QString::fromLatin1(kind));
  return b;
}

// Builds the row of three figures. The caller chooses the third one's title and number, and the
// overdue tile is drawn in the danger colour as soon as one loan is late.
QWidget *loanCounts(qint64 out, qint64 late, const QString &third, qint64 count, const QString &name) {
  auto *kpis = new KpiRow({new KpiTile(u"On loan"_s, QString::number(out), KvIcon::swap),
                           new KpiTile(u"Overdue"_s, QString::number(late), KvIcon::warning, late == 0 ? Kv::okText : Kv::danger),
                           new KpiTile(third, QString::number(count), KvIcon::document)});
  kpis->setObjectName(name);
  return kpis;
}

// Lays out one loan from ready-made texts, so the caller decides the wording. A loan still out
// gets a Return button; a returned one gets a tick in its place.
QWidget *loanRow(const LoanLook &look, const LoanNames &names, bool enabled, qreal dpr, std::function<void()> onReturn) {
  auto *w = new QWidget;
  auto *row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  auto *col = new QVBoxLayout;
  col->setSpacing(4);
  col->addWidget(plainLine(look.title, nullptr, Kv::ink, 14, 700));
  auto *line = plainLine(look.line, nullptr, look.late ? Kv::danger : Kv::muted, 12.5);
  // A late line takes a fixed object name in place of the caller's, so late loans can be found
  // apart from the others.
  line->setObjectName(look.late ? u"overdueLine"_s : names.line);
  col->addWidget(line);
  row->addLayout(col, 1);
  if (look.out) {
    auto *back = kindButton(u"Return"_s, names.giveBack, "outlined");
    back->setAccessibleName(u"Return "_s + look.title);
    back->setEnabled(enabled);
    // The button is its own context, so the handler goes when the card is cleared away. What
    // onReturn captures must still hold up if the screen is closed.
    QObject::connect(back, &QPushButton::clicked, back, std::move(onReturn));
    row->addWidget(back, 0, Qt::AlignVCenter);
  } else {
    auto *done = new QLabel;
    done->setPixmap(kvPixmap(KvIcon::checkCircle, Kv::okText, 22, dpr));
    done->setAccessibleName(u"Returned"_s);
    row->addWidget(done, 0, Qt::AlignVCenter);
  }
  auto *card = new KvCard(w);
  card->setObjectName(names.card);
  return card;
}

CodeField::CodeField(const QString &name, const QString &label, QWidget *parent) : QLineEdit(parent) {
  setObjectName(name);
  setPlaceholderText(u"Type or scan"_s);
  setAccessibleName(label);
  setClearButtonEnabled(true);
  // Enter passes on the trimmed text, so spaces that a scanner or a paste leaves around a code do
  // not reach the handlers.
  connect(this, &QLineEdit::returnPressed, this, [this] { Q_EMIT entered(text().trimmed()); });
}

// Builds a button that writes the scanned code into the field and then runs the given step, if
// there is one. The field is held as a plain pointer and must live as long as the button.
ScanButton *scanInto(QLineEdit *field, const QString &name, const QString &title, std::function<void()> then) {
  auto *scan = new ScanButton(
      [field, then = std::move(then)](const QString &code) {
        field->setText(code);
        if (then) then();
      },
      title);
  scan->setObjectName(name);
  return scan;
}

// Builds the upper half of a desk: bar, figures and an issue card that is still empty. The
// subclass puts its own fields into issueBox_ and then calls finishDesk, which adds the rest and
// sets the content.
LibraryDesk::LibraryDesk(const QString &name, const QString &loading, const QString &title, QWidget *parent)
    : LoadingScreen(parent) {
  setObjectName(name);
  setFailureSentence(u"Could not load the library"_s);
  setRetry(u"Retry"_s);
  setLoadingText(loading);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = title, .actions = {refreshButton()}}, this));

  page_ = new QWidget;
  column_ = new QVBoxLayout(page_);
  column_->setContentsMargins(16, 12, 16, 24);
  column_->setSpacing(10);
  kpiBox_ = new QVBoxLayout;
  column_->addLayout(kpiBox_);
  auto *issueBody = new QWidget;
  issueBox_ = new QVBoxLayout(issueBody);
  issueBox_->setContentsMargins(0, 0, 0, 0);
  issueBox_->setSpacing(8);
  column_->addWidget(new KvCard(issueBody, u"Issue a book"_s));
}

// Completes the desk and returns the box for the loan cards. It has to run once, after the
// subclass has added its fields, because the due date and the issue button are appended below
// whatever the issue card already holds.
QVBoxLayout *LibraryDesk::finishDesk(const QString &dueLabel, const QString &issueText, const QString &returnPrompt) {
  dueButton_ = kindButton(QString(), u"dueDate"_s, "outlined");
  dueButton_->setIcon(kvKeyIcon(u"calendar"_s, kvColor(Kv::brand)));
  connect(dueButton_, &QPushButton::clicked, this, [this] { pickDue(); });
  issueBox_->addWidget(new FieldLabel(dueLabel, dueButton_));
  issue_ = kindButton(issueText, u"issueBook"_s, "filled");
  connect(issue_, &QPushButton::clicked, this, [this] { issue(); });
  issueBox_->addWidget(issue_);

  // Enter in the field, a scan and the Return button all lead to returnByCode, so the checks are
  // the same on each path.
  const CodeRow back = codeRow(u"returnCode"_s, returnPrompt, this, [this] { returnByCode(); });
  returnField_ = back.field;
  back.row->addWidget(scanInto(returnField_, u"scanReturned"_s, u"Scan returned book"_s, [this] { returnByCode(); }));
  return_ = kindButton(u"Return"_s, u"returnByCode"_s, "filled");
  connect(return_, &QPushButton::clicked, this, [this] { returnByCode(); });
  back.row->addWidget(return_);
  column_->addWidget(new KvCard(back.box, u"Return by scan"_s));
  auto *list = new QVBoxLayout;
  list->setSpacing(0);
  column_->addLayout(list);
  column_->addStretch(1);
  setContent(readableScroll(page_, 960));
  return list;
}

// Fills the issue card with the student's code row, the chip that replaces it once a student is
// chosen, and the book's field with its result line. due_ is set first because drawForm prints it.
LibraryScanScreen::LibraryScanScreen(QWidget *parent)
    : LibraryDesk(u"libraryScanScreen"_s, u"Loading the library"_s, u"Quick Issue (Scan)"_s, parent), due_(twoWeeksOn()) {
  // issue: the student, then the book, then the day it is due back
  QVBoxLayout *ic = issueBox_;
  const CodeRow who = codeRow(u"studentCode"_s, u"Scan student ID / admission no / name"_s, this, [this] { resolveStudent(); });
  studentRow_ = who.box;
  studentField_ = who.field;
  QToolButton *find = iconButton(KvIcon::search, Kv::brand, u"Find"_s, nullptr);
  find->setObjectName(u"findStudent"_s);
  connect(find, &QToolButton::clicked, this, [this] { resolveStudent(); });
  who.row->addWidget(scanInto(studentField_, u"scanStudent"_s, u"Scan student ID"_s, [this] { resolveStudent(); }));
  who.row->addWidget(find);
  ic->addWidget(studentRow_);
  studentChip_ = kindButton(QString(), u"chosenStudent"_s, "chip");
  studentChip_->setIcon(kvIcon(KvIcon::close, Kv::secondary));
  // The reversed direction puts the cross after the name, where a chip that can be dismissed
  // usually has it.
  studentChip_->setLayoutDirection(Qt::RightToLeft);
  connect(studentChip_, &QPushButton::clicked, this, [this] { forgetStudent(); });
  ic->addWidget(studentChip_, 0, Qt::AlignLeft);

  ic->addWidget(caption(u"Scan book barcode / ISBN / title"_s));
  auto *br = new QHBoxLayout;
  bookField_ = new CodeField(u"bookCode"_s, u"Scan book barcode / ISBN / title"_s);
  // An edited code no longer belongs to the book found before, so the pick is dropped. textEdited
  // fires for the user's typing and not for setText, so clearing the field or scanning into it
  // does not come through here.
  connect(bookField_, &QLineEdit::textEdited, this, [this] {
    book_.reset();
    drawForm();
  });
  // The first Enter looks the book up and shows its copies; a second one, with the text unchanged,
  // issues it.
  connect(bookField_, &CodeField::entered, this, [this] {
    if (!book_) resolveBook();
    else issue();
  });
  br->addWidget(bookField_, 1);
  br->addWidget(scanInto(bookField_, u"scanBook"_s, u"Scan book"_s, [this] { resolveBook(); }));
  QToolButton *findBook = iconButton(KvIcon::search, Kv::brand, u"Find"_s, nullptr);
  findBook->setObjectName(u"findBook"_s);
  connect(findBook, &QToolButton::clicked, this, [this] { resolveBook(); });
  br->addWidget(findBook);
  ic->addLayout(br);
  bookLine_ = plainLine(QString(), nullptr, Kv::okText, 13, 600);
  bookLine_->setObjectName(u"resolvedBook"_s);
  ic->addWidget(bookLine_);
  // The tab order and drawForm below use the due, issue and return widgets, which exist only after
  // this call.
  loanBox_ = finishDesk(u"Due date"_s, u"Issue book"_s, u"Scan / type the returned book"_s);
  setTabOrder(studentField_, bookField_);
  setTabOrder(bookField_, dueButton_);
  setTabOrder(dueButton_, issue_);
  setTabOrder(issue_, returnField_);
  setTabOrder(returnField_, return_);
  drawForm();
}

// Reads the three lists the desk looks codes up in. If one of them fails, the exception leaves
// this coroutine and none of the three is returned.
QCoro::Task<Json> LibraryScanScreen::fetch() {
  ErpApi erp(loadClient(this, freshRead()));
  // the three lists go out together, each read to its last page
  auto studentsRead = erp.allPages(u"/api/erp/students"_s);
  auto booksRead = erp.allPages(u"/api/erp/lib/books"_s);
  auto loansRead = erp.allPages(u"/api/erp/lib/loans"_s);
  const ErpApi::List students = co_await std::move(studentsRead);
  const ErpApi::List books = co_await std::move(booksRead);
  const ErpApi::List loans = co_await std::move(loansRead);
  Json out = Json::object();
  out["students"] = Json(students);
  out["books"] = Json(books);
  out["loans"] = Json(loans);
  co_return out;
}

// Replaces the lists but not student_ or book_. Those are copies rather than references into the
// lists, so a refresh in the middle of an issue does not lose what was already scanned.
void LibraryScanScreen::present(const Json &data) {
  students_.clear();
  for (const Json &s : data["students"]) students_.push_back(StudentRecord::fromJson(s));
  books_ = data["books"].get<Rows>();
  loans_ = data["loans"].get<Rows>();
  drawLoans();
  drawForm();
}

// Brings the form into line with the picks. It can be called at any time after the constructor has
// built the widgets, and is called after each change to student_, book_, due_ or acting_.
void LibraryScanScreen::drawForm() {
  // The code row and the chip take turns: one of them is visible, depending on whether a student
  // is chosen.
  studentRow_->setVisible(!student_);
  studentChip_->setVisible(student_.has_value());
  if (student_) {
    studentChip_->setText(student_->name() + u" · "_s + student_->admissionNo);
    studentChip_->setAccessibleName(u"Chosen student "_s + studentChip_->text() + u": press to forget"_s);
  }
  bookLine_->setVisible(book_.has_value());
  if (book_) {
    const bool onShelf = numberOf(*book_, "available_copies") > 0;
    // Reads like "Title · 2 of 3 on the shelf". With none left the line stays visible in the
    // danger colour, so the desk sees why issuing will be refused.
    bookLine_->setText(libText(*book_, "title") + u" · "_s + numberText(*book_, "available_copies") + u" of "_s +
                       numberText(*book_, "total_copies") + u" on the shelf"_s);
    setTextColor(bookLine_, onShelf ? Kv::okText : Kv::danger);
  }
  dueButton_->setText(due_);
  dueButton_->setAccessibleName(u"Due date "_s + due_);
  issue_->setEnabled(!acting_);
  return_->setEnabled(!acting_);
}

// Rebuilds the figures and the loan cards. It leaves the form alone, so present calls drawForm as
// well.
void LibraryScanScreen::drawLoans() {
  clearLayout(kpiBox_);
  // The day is read once, so all loans in the count are compared with the same date even if
  // midnight passes.
  const QString today = libToday();
  qint64 out = 0, late = 0;
  for (const Json &l : loans_) {
    if (libraryLoanOpen(l)) ++out;
    if (libraryLoanOverdue(l, today)) ++late;
  }
  kpiBox_->addWidget(loanCounts(out, late, u"Titles"_s, qint64(books_.size()), u"scanKpis"_s));
  clearLayout(loanBox_);
  if (loans_.empty()) {
    loanBox_->addWidget(new Note(u"No books issued yet."_s, KvIcon::document));
    return;
  }
  // Stops at the cap without a further line: of 120 loans 80 get a card, while the figures above
  // cover all 120.
  for (size_t i = 0; i < loans_.size() && i < kListedScanIssue; ++i) loanBox_->addWidget(loanCard(loans_[i]));
}

// Composes the line of one loan: the student, the issue date, then the due date while it is out or
// the return date afterwards, and a fine if there is one. Missing parts are left out, separator
// included.
QWidget *LibraryScanScreen::loanCard(const Json &loan) {
  const bool open = libraryLoanOpen(loan);
  QStringList bits{libText(loan, "student_name")};
  if (!libText(loan, "issued_at").isEmpty()) bits << u"Issued "_s + libText(loan, "issued_at");
  if (open && !libText(loan, "due_date").isEmpty()) bits << u"Due "_s + libText(loan, "due_date");
  if (!open && !libText(loan, "returned_at").isEmpty()) bits << u"Returned "_s + libText(loan, "returned_at");
  if (const QString fine = libraryFineText(loan); !fine.isEmpty()) bits << u"Fine "_s + inrFigure(fine);
  bits.removeAll(QString());
  QPointer<LibraryScanScreen> self(this);
  // The card starts disabled if it is drawn during a write, as happens in the reload that follows
  // one. The loan is captured by value because that reload replaces loans_.
  return loanRow({libText(loan, "book_title"), bits.join(u" · "_s), open, libraryLoanOverdue(loan, libToday())},
                 {u"scanLoanCard"_s, u"loanLine"_s, u"returnLoan"_s}, !acting_, devicePixelRatioF(), [self, loan] {
                   if (self) self->giveBack(loan);
                 });
}

// Makes a new writer for one request and throws when there is no session. It is called inside the
// try of issue and giveBack, so that case is reported like a failed request.
ErpApi LibraryScanScreen::writer() {
  ApiClient *c = sessionClientOf(this);
  if (!c) throw ApiError(0, u"Not signed in."_s);
  return ErpApi(once(this, *c));
}

// Turns the busy state on or off for the form and the cards together. Each path that sets it must
// clear it again, unless the screen is gone.
void LibraryScanScreen::setActing(bool on) {
  acting_ = on;
  drawForm();
  // The cards are not redrawn here, so their Return buttons are found by the object name given to
  // them in loanCard.
  for (QPushButton *b : findChildren<QPushButton *>(u"returnLoan"_s)) b->setEnabled(!on);
}

// Looks the text up among the loaded students. When nobody matches, the text stays in the field to
// be corrected; when someone does, the focus moves on to the book so the next scan lands there.
void LibraryScanScreen::resolveStudent() {
  const QString text = studentField_->text().trimmed();
  const std::optional<StudentRecord> found = findStudentByCode(students_, text);
  if (!found) {
    showSnack(this, u"No student matches "_s + quotedCode(text));
    return;
  }
  student_ = found;
  studentField_->clear();
  drawForm();
  bookField_->setFocus();
}

// Undoes the choice of student and puts the focus back in the code field, which drawForm has just
// made visible again.
void LibraryScanScreen::forgetStudent() {
  student_.reset();
  studentField_->clear();
  drawForm();
  studentField_->setFocus();
}

// Looks the book up and keeps the result in book_. A miss also clears the earlier pick and has
// shown its message already, so a caller that gets nothing back can simply stop.
std::optional<Json> LibraryScanScreen::resolveBook() {
  const QString text = bookField_->text().trimmed();
  book_ = findBookByCode(books_, text);
  if (!book_) showSnack(this, u"No book in the catalogue matches "_s + quotedCode(text));
  drawForm();
  return book_;
}

// Issues the book to the chosen student. The checks run before the first wait and each says what
// is missing; the busy state covers both the request and the reload after it.
QCoro::Task<void> LibraryScanScreen::issue() {
  if (acting_) co_return;
  if (!student_) {
    showSnack(this, u"Scan a student first"_s);
    co_return;
  }
  if (bookField_->text().trimmed().isEmpty()) {
    showSnack(this, u"Scan a book barcode"_s);
    co_return;
  }
  // Pressing the button straight after typing works too: a code not yet looked up is resolved
  // here, and one already found is not searched for again.
  const std::optional<Json> book = book_ ? book_ : resolveBook();
  if (!book) co_return;
  const QString title = libText(*book, "title");
  if (numberOf(*book, "available_copies") <= 0) {
    // The wording follows the total: with one copy it speaks of the only copy, with three it says
    // that all 3 copies are issued.
    showSnack(this, numberOf(*book, "total_copies") == 1
                        ? QString(u"Out of stock — the only copy of "_s + quotedCode(title) + u" is issued"_s)
                        : QString(u"Out of stock — all "_s + numberText(*book, "total_copies") + u" copies of "_s + quotedCode(title) +
                                  u" are issued"_s));
    co_return;
  }
  QPointer<LibraryScanScreen> self(this);
  // A copy, because the chip stays usable during the request and pressing it empties student_; the
  // message afterwards still needs the name.
  const StudentRecord student = *student_;
  Json body = Json::object();
  body["book_id"] = academic::member(*book, "id");
  body["student_id"] = ss(student.id);
  body["due_date"] = ss(due_);
  setActing(true);
  std::exception_ptr failure;
  try {
    co_await writer().issueBook(body);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    const QString message = failureOf(failure, QString());
    // The count checked above comes from the last read, so another desk may have lent the last
    // copy since. The server's refusal is then worded like the local one.
    showSnack(this, message.contains(u"no copies available"_s, Qt::CaseInsensitive)
                        ? QString(u"Out of stock — "_s + quotedCode(title) + u" has no copies available to issue"_s)
                        : message);
    // After a failure the student, the book and the date stay as they are, so the same issue can
    // be tried again without scanning.
    setActing(false);
    co_return;
  }
  showSnack(this, quotedCode(title) + u" issued to "_s + student.name());
  // The form is emptied for the next student before the reload, so the old pick is not on show
  // while the lists are being read.
  student_.reset();
  book_.reset();
  bookField_->clear();
  due_ = twoWeeksOn();
  drawForm();
  co_await reload();
  if (!self) co_return;
  // Released only after the reload, so the next issue is checked against the new copy counts. The
  // focus then returns to the student's field for the next scan.
  setActing(false);
  studentField_->setFocus();
}

// Records one return, for the button on a card as well as for returnByCode. After a success the
// busy state lasts through the reload; after a failure it ends at once and the loan stays listed.
QCoro::Task<void> LibraryScanScreen::giveBack(Json loan) {
  if (acting_) co_return;
  QPointer<LibraryScanScreen> self(this);
  setActing(true);
  std::exception_ptr failure;
  try {
    co_await writer().returnBook(libText(loan, "id"));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showSnack(this, failureOf(failure, u"The return could not be saved"_s));
  } else {
    showSnack(this, u"Book returned"_s);
    co_await reload();
    if (!self) co_return;
  }
  setActing(false);
}

// Finds the loan behind a scanned book: code to book, book to its open loans, then one loan out of
// those. Empty text and a running write are passed over in silence; the other dead ends show a
// message and keep the text.
QCoro::Task<void> LibraryScanScreen::returnByCode() {
  const QString text = returnField_->text().trimmed();
  if (text.isEmpty() || acting_) co_return;
  const std::optional<Json> book = findBookByCode(books_, text);
  if (!book) {
    showSnack(this, u"No book in the catalogue matches "_s + quotedCode(text));
    co_return;
  }
  const Rows open = openLoansOf(loans_, *book);
  if (open.empty()) {
    showSnack(this, u"No open loan found for "_s + quotedCode(libText(*book, "title")));
    co_return;
  }
  QPointer<LibraryScanScreen> self(this);
  // The student chosen in the issue form, if any, is handed over to help pick among several open
  // loans.
  std::optional<Json> loan = loanToReturn(open, student_ ? std::optional<QString>(student_->id) : std::nullopt);
  // copies of one title out with several students: the desk asks whose copy came back
  if (!loan) {
    loan = co_await askWhichLoan(open);
    if (!self || !loan) co_return;
  }
  // Cleared once the loan is settled, so a cancelled question keeps the code in the field.
  // giveBack tests acting_ again, since a write may have started while the question was open.
  returnField_->clear();
  co_await giveBack(*loan);
}

// Asks which of several loans is meant and returns it, or nothing when cancelled. The list comes
// by value, so the indexes on the buttons stay right even if loans_ is replaced while the sheet is
// open.
QCoro::Task<std::optional<Json>> LibraryScanScreen::askWhichLoan(Rows open) {
  auto *sheet = new BottomSheet(this);
  sheet->setObjectName(u"whichLoan"_s);
  auto *col = new QVBoxLayout(sheet->body());
  col->setContentsMargins(20, 12, 20, 16);
  col->setSpacing(8);
  col->addWidget(plainLine(u"Whose copy is this?"_s, nullptr, Kv::ink, 17, 700));
  col->addWidget(plainLine(QString::number(qint64(open.size())) + u" copies of "_s + quotedCode(libText(open.front(), "book_title")) +
                               u" are out. Choose the student returning this one."_s,
                           nullptr, Kv::secondary, 13));
  for (size_t i = 0; i < open.size(); ++i) {
    QString label = libText(open[i], "student_name");
    if (!libText(open[i], "due_date").isEmpty()) label += u" · due "_s + libText(open[i], "due_date");
    auto *b = kindButton(label, u"loanChoice"_s, "outlined");
    // The sheet hands back the position in the list and not the record, since a number fits
    // directly in a QVariant.
    connect(b, &QPushButton::clicked, sheet, [sheet, i] { sheet->finishWith(QVariant(qint64(i))); });
    col->addWidget(b);
  }
  auto *cancel = kindButton(u"Cancel"_s, u"cancel"_s, "text");
  connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
  col->addWidget(cancel, 0, Qt::AlignRight);
  QPointer<BottomSheet> held(sheet);
  co_await openAndWait(sheet);
  // The sheet is gone if the screen closed during the wait. Otherwise its value is copied before
  // the sheet is given up for deletion.
  if (!held) co_return std::nullopt;
  const std::optional<QVariant> picked = held->value();
  held->deleteLater();
  if (!picked) co_return std::nullopt;
  const qint64 i = picked->toLongLong();
  // The number comes back through a QVariant, so it is checked against the list before it is used
  // as an index.
  if (i < 0 || i >= qint64(open.size())) co_return std::nullopt;
  co_return open[size_t(i)];
}

// Lets the desk choose a due date from tomorrow on. Cancelling leaves due_ as it was.
QCoro::Task<void> LibraryScanScreen::pickDue() {
  QPointer<LibraryScanScreen> self(this);
  const QDate tomorrow = Clock::today().addDays(1);
  const std::optional<QDate> current = parseIsoDate(due_);
  // The picker opens on the present due date if that is still allowed. A date that is today, past
  // or unreadable falls back to tomorrow, so the start never lies before the earliest day on
  // offer.
  const QDate start = current && *current >= tomorrow ? *current : tomorrow;
  const DatePickArgs args = dateArgs(start, tomorrow, QDate(2100, 1, 1), u"Due date"_s);
  const std::optional<QDate> day = co_await pickDate(this, args);
  if (!self || !day) co_return;
  due_ = isoDate(*day);
  drawForm();
}

} // namespace kavrel::library
