/*
 * Builds the sheet that adds or edits a book and the sheet that picks a student and a due date for
 * a loan. The book sheet opens with its category picker in a loading state, reads the categories
 * in the background and then draws the picker again; saving turns the fields into a request body
 * and creates or updates the book. The issue sheet sends nothing itself: it leaves its choice for
 * the caller to read once accepted. In both, state lives in members and a draw method rebuilds the
 * widgets from it, so a change to that state from code needs a redraw to show.
 */
#include "features/library/book_sheets.h"

#include "core/api/erp_api.h"
#include "core/forms/form_problem.h"
#include "core/net/api_client.h"
#include "core/values/clock.h"
#include "features/common/date_pick.h"
#include "features/common/field_parts.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/screen_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::library {

using namespace Qt::StringLiterals;

// ---- the book form ----

BookSheet::BookSheet(ApiClient &client, std::optional<Json> book, QWidget *parent)
    : FormSheet(book ? u"Edit book"_s : u"Add a book"_s, u"Save"_s, parent), client_(client), book_(std::move(book)) {
  setObjectName(u"bookSheet"_s);
  // A named empty object lets b refer to either the book or nothing without a copy, so one set of
  // field lines serves both adding and editing.
  const Json none = Json::object();
  const Json &b = book_ ? *book_ : none;
  title_ = addTextField(u"title"_s, u"Title"_s, libText(b, "title"));
  author_ = addTextField(u"author"_s, u"Author"_s, libText(b, "author"));
  // The picker gets a holder and layout of its own, so drawPicker can clear and refill it without
  // disturbing the fields around it.
  auto *pickerHolder = new QWidget;
  pickerBox_ = new QVBoxLayout(pickerHolder);
  pickerBox_->setContentsMargins(0, 0, 0, 0);
  addWidget(pickerHolder);
  noCategories_ = plainLine(u"No categories yet: add them under Setup > Library Setup."_s, nullptr, Kv::muted, 12.5);
  noCategories_->setObjectName(u"noCategories"_s);
  noCategories_->hide();
  addWidget(noCategories_);
  isbn_ = addTextField(u"isbn"_s, u"ISBN"_s, libText(b, "isbn"));
  copies_ = addTextField(u"copies"_s, u"Copies"_s, book_ ? libText(b, "total_copies") : u"1"_s);
  // This only advises on-screen keyboards; other characters can still be typed, so copies_ may
  // hold text that is no number.
  copies_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // loaded_ keeps the category the book came with and goes into the list of choices at each draw,
  // while chosen_ follows the user. Both must be set before the first drawPicker.
  loaded_ = chosen_ = libText(b, "category").trimmed();
  // Save needs a title that is not blank and a sheet that is not busy. The direct call below sets
  // the state before anything is typed.
  const auto follow = [this] { submitButton()->setEnabled(!title_->text().trimmed().isEmpty() && !busy()); };
  connect(title_, &QLineEdit::textChanged, this, follow);
  connect(this, &FormSheet::submitted, this, follow);
  follow();
  drawPicker();
  // The task is not awaited, so the sheet can be shown while the categories load; the coroutine
  // itself copes with the sheet being closed meanwhile.
  loadCategories();
}

// Takes the category as given, without checking it against the list. Each draw makes a new
// KvPicker, so a pointer from categoryPicker() should not be kept across this call.
void BookSheet::chooseCategory(const QString &category) {
  chosen_ = category;
  drawPicker();
}

void BookSheet::drawPicker() {
  clearLayout(pickerBox_);
  std::vector<Choice> choices;
  // names_ has two empty states: no value means still loading, which leaves the picker disabled
  // and without choices, while an empty list means the read is over and shows the noCategories_
  // line.
  if (names_)
    for (const QString &c : libraryCategoryChoices(*names_, loaded_)) choices.push_back({c, c.isEmpty() ? u"No category"_s : c});
  QPointer<BookSheet> self(this);
  picker_ = new KvPicker({.label = u"Category"_s,
                          .value = names_ ? std::optional<QString>(chosen_) : std::nullopt,
                          .choices = choices,
                          .onChanged = [self](const QString &id) {
                            // Only the member changes here; a redraw would clear the picker while
                            // its own callback is running.
                            if (self) self->chosen_ = id;
                          },
                          .hint = u"No category"_s,
                          .emptyHint = u"Loading categories…"_s,
                          .enabled = names_.has_value()});
  picker_->setObjectName(u"category"_s);
  pickerBox_->addWidget(picker_);
  noCategories_->setVisible(names_ && names_->isEmpty());
}

QCoro::Task<void> BookSheet::loadCategories() {
  QPointer<BookSheet> self(this);
  QStringList names;
  try {
    const Json reply = co_await client_.get(u"/api/erp/library/library_settings"_s);
    // Until the check below, only locals of the coroutine are written, as the sheet may have been
    // destroyed during the wait.
    names = libraryCategoryNames(reply);
  } catch (...) {
    // no list: the book keeps or clears its own category
  }
  if (!self) co_return;
  // Set after a failed read too, as an empty list, so the picker leaves its loading state.
  names_ = names;
  // chosen_ is read after the wait, so a category set through chooseCategory in the meantime
  // counts. It is replaced when listedName finds a match and otherwise left alone.
  if (const std::optional<QString> listed = listedName(names, chosen_)) chosen_ = *listed;
  drawPicker();
}

BookFormInput BookSheet::input() const {
  // The values are matched by position, so their order must be that of BookFormInput's fields.
  return {title_->text(), author_->text(), isbn_->text(), copies_->text(), chosen_};
}

// Ignores the passed values and reads the sheet through input(), which also holds the category. It
// uses the same bookFormBody as submit, so the check and the request follow one set of rules.
std::optional<QString> BookSheet::firstProblem(const Json &) const {
  const BookBody b = bookFormBody(input(), book_);
  if (!b.body) return b.problem;
  return std::nullopt;
}

QCoro::Task<void> BookSheet::submit(Json) {
  const BookBody b = bookFormBody(input(), book_);
  if (!b.body) throw FormProblem(b.problem);
  ErpApi erp(sheetWrites(client_));
  if (book_) {
    const QString id = libText(*book_, "id");
    co_await erp.updateLibBook(id, *b.body);
  } else {
    co_await erp.createLibBook(*b.body);
  }
}

// ---- the issue sheet ----

std::vector<StudentRecord> issueMatches(const std::vector<StudentRecord> &students, const QString &search) {
  const QString q = search.trimmed().toLower();
  std::vector<StudentRecord> out;
  for (const StudentRecord &s : students) {
    // Each match becomes a button, rebuilt at every change of the search, so the scan stops at
    // twelve. The students keep their given order and are not ranked.
    if (out.size() == 12) break;
    if (q.isEmpty() || s.name().toLower().contains(q)) out.push_back(s);
  }
  return out;
}

// The book is read for its title alone and not kept. The due date starts 14 days ahead, so a sheet
// opened on 1 March proposes 15 March.
IssueSheet::IssueSheet(const Json &book, std::vector<StudentRecord> students, QWidget *parent)
    : BottomSheet(parent), students_(std::move(students)), due_(Clock::now().addDays(14).date()) {
  setObjectName(u"issueSheet"_s);
  auto *col = new QVBoxLayout(body());
  col->setContentsMargins(20, 12, 20, 16);
  col->setSpacing(10);
  auto *head = new QHBoxLayout;
  const QString heading = u"Issue “"_s + libText(book, "title") + u"”"_s;
  auto *title = plainLine(heading, nullptr, Kv::ink, 17, 700);
  title->setObjectName(u"sheetTitle"_s);
  title->setWordWrap(true);
  head->addWidget(title, 1);
  QToolButton *close = iconButton(KvIcon::close, Kv::secondary, u"Close"_s, nullptr);
  close->setObjectName(u"closeSheet"_s);
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  head->addWidget(close);
  col->addLayout(head);
  search_ = new QLineEdit;
  search_->setObjectName(u"studentSearch"_s);
  search_->setPlaceholderText(u"Type a name"_s);
  search_->addAction(kvIcon(KvIcon::search, Kv::secondary), QLineEdit::LeadingPosition);
  connect(search_, &QLineEdit::textChanged, this, [this] { drawMatches(); });
  col->addWidget(new FieldLabel(u"Student"_s, search_));
  auto *list = new QWidget;
  matches_ = new QVBoxLayout(list);
  matches_->setContentsMargins(0, 0, 0, 0);
  matches_->setSpacing(2);
  auto *scroll = new QScrollArea;
  scroll->setWidget(list);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setMaximumHeight(190);
  col->addWidget(scroll);
  auto *dueRow = new QHBoxLayout;
  dueRow->addWidget(plainLine(u"Due back"_s, nullptr, Kv::ink, 14, 600), 1);
  dueButton_ = new QPushButton;
  dueButton_->setObjectName(u"dueDate"_s);
  dueButton_->setProperty("kind", u"text"_s);
  connect(dueButton_, &QPushButton::clicked, this, [this] { pickDue(); });
  dueRow->addWidget(dueButton_);
  col->addLayout(dueRow);
  issue_ = new QPushButton(u"Issue"_s);
  issue_->setObjectName(u"issueBook"_s);
  issue_->setProperty("kind", u"filled"_s);
  issue_->setDefault(true);
  connect(issue_, &QPushButton::clicked, this, [this] {
    if (!picked_) return;
    // choice_ must be filled before accept(), so that code reacting to the acceptance finds it;
    // closing the sheet leaves it empty. Both fields are texts, so swapping them would still
    // compile.
    choice_ = Choice{isoDate(due_), picked_->id};
    accept();
  });
  col->addWidget(issue_);
  setTabOrder(search_, dueButton_);
  setTabOrder(dueButton_, issue_);
  // Must come last: drawMatches writes to matches_, dueButton_ and issue_, which have no value
  // until created above.
  drawMatches();
}

void IssueSheet::setSearch(const QString &text) { search_->setText(text); }

// An unknown id leaves the earlier pick in place. The student is copied into picked_.
void IssueSheet::pick(const QString &studentId) {
  for (const StudentRecord &s : students_)
    if (s.id == studentId) picked_ = s;
  drawMatches();
}

// Rebuilds the rows and refreshes the due date and the Issue button. A new search does not clear
// picked_, so a student filtered out of the list stays picked and Issue stays enabled.
void IssueSheet::drawMatches() {
  clearLayout(matches_);
  for (const StudentRecord &s : issueMatches(students_, search_->text())) {
    const bool picked = picked_ && picked_->id == s.id;
    auto *row = new QPushButton(s.name());
    row->setObjectName(u"studentMatch"_s);
    row->setProperty("kind", u"text"_s);
    row->setIcon(kvIcon(picked ? KvIcon::checkCircle : KvIcon::person, picked ? Kv::brand : Kv::muted));
    row->setCheckable(true);
    row->setChecked(picked);
    row->setAccessibleName(s.name() + (picked ? u", chosen"_s : QString()));
    row->setStyleSheet(u"text-align: left;"_s);
    // The click comes after the loop's temporary list is gone, so the handler holds its own copy
    // of the id.
    const QString id = s.id;
    connect(row, &QPushButton::clicked, this, [this, id] { pick(id); });
    matches_->addWidget(row);
  }
  matches_->addStretch(1);
  dueButton_->setText(isoDate(due_));
  dueButton_->setAccessibleName(u"Due back "_s + isoDate(due_));
  issue_->setEnabled(picked_.has_value());
}

QCoro::Task<void> IssueSheet::pickDue() {
  QPointer<IssueSheet> self(this);
  const QDate today = Clock::today();
  // Offers tomorrow up to 365 days from now, with the current due date as the starting point.
  const DatePickArgs args = dateArgs(due_, today.addDays(1), Clock::now().addDays(365).date(), u"Due back"_s);
  const std::optional<QDate> day = co_await pickDate(this, args);
  // The sheet may have been closed while the date picker was open, so self is tested before due_
  // is touched. No day means the old date stays.
  if (!self || !day) co_return;
  due_ = *day;
  drawMatches();
}

} // namespace kavrel::library
