/*
 * Runs a desk where books are lent to students and taken back, over one register document kept on
 * the server. fetch gathers the people, the register and the older book records, and present turns
 * them into the lookup tables and lists that drawForm and drawList show. Issuing and returning
 * each build a Change, a function from the fresh entries to the new ones, and hand it to persist,
 * which reads, applies, writes and redraws. saving_ is the shared guard: it stays set for the
 * whole of a save, and issue, giveBack and returnByCode leave at once while it is set. Coroutines
 * that touch the screen after a wait hold a QPointer to it, since it can be destroyed meanwhile.
 */
#include "features/library/issue_screen.h"

#include "core/values/month_names.h"
#include "core/academic/json_read.h"
#include "core/api/erp_api.h"
#include "core/forms/form_problem.h"
#include "core/net/api_client.h"
#include "core/values/clock.h"
#include "features/common/date_pick.h"
#include "features/common/field_parts.h"
#include "features/common/kpi.h"
#include "features/common/scan_button.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/load_client.h"
#include "features/common/once_writes.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::library {

using namespace Qt::StringLiterals;

namespace {

const QString kRegister = u"/api/erp/library/library_issues"_s;
// Caps the cards drawn, not the register: the counts above the list still cover every entry.
constexpr size_t kListed = 60;

// Elements that are not objects are skipped, and a missing or odd `items` gives no rows. persist
// writes back what comes from here, so a skipped element does not survive the next save.
Rows itemsOf(const Json &value) {
  Rows out;
  const Json &items = academic::member(value, "items");
  if (items.is_array())
    for (const Json &e : items)
      if (e.is_object()) out.push_back(e);
  return out;
}

} // namespace

// The typed code is trimmed and lowered, the stored one only lowered, which suffices for entries
// made by issue() because it stores a trimmed code. Callers must turn away a blank code first, as
// it would match an issued entry that has no book code.
std::optional<Json> openIssueFor(const Rows &entries, const QString &code) {
  const QString c = code.trimmed().toLower();
  for (const Json &e : entries)
    if (libText(e, "status") == u"issued"_s && libText(e, "bookCode").toLower() == c) return e;
  return std::nullopt;
}

Rows registerEntries(const Json &reply) {
  const Json &value = academic::member(reply, "value");
  if (!value.is_object()) return {};
  return itemsOf(value);
}

bool issueOverdue(const Json &entry, const QString &today) {
  const QString due = libText(entry, "dueDate");
  // Dates in year-month-day form sort as text in calendar order, so no parsing is needed. The
  // comparison is strict: a loan due today becomes late tomorrow.
  return libText(entry, "status") == u"issued"_s && !due.isEmpty() && due < today;
}

std::vector<StudentRecord> deskMatches(const std::vector<StudentRecord> &students, const QString &search) {
  const QString q = search.trimmed().toLower();
  std::vector<StudentRecord> out;
  // Every text contains the empty string, so without this a blank field would list the first 8
  // students.
  if (q.isEmpty()) return out;
  for (const StudentRecord &s : students) {
    if (out.size() == 8) break;
    // The three parts are searched as one text joined by blanks, so a search may run from the end
    // of the name into the admission number.
    if ((s.name() + u' ' + s.admissionNo + u' ' + s.rollNo.value_or(QString())).toLower().contains(q)) out.push_back(s);
  }
  return out;
}

LibraryIssueScreen::LibraryIssueScreen(QWidget *parent)
    : LibraryDesk(u"libraryIssueScreen"_s, u"Loading the issue register"_s, u"Library — Issue"_s, parent), due_(twoWeeksOn()) {
  QVBoxLayout *ic = issueBox_;
  studentField_ = new QLineEdit;
  studentField_->setObjectName(u"studentSearch"_s);
  studentField_->setPlaceholderText(u"Type a name or scan the ID card"_s);
  studentField_->setClearButtonEnabled(true);
  // textEdited fires for the user's typing and not for setText, so choose() can write the name
  // into the field without this handler forgetting the student it has just set.
  connect(studentField_, &QLineEdit::textEdited, this, [this] {
    student_.reset();
    drawForm();
  });
  // a scanned card ends with Enter: its code names one student
  connect(studentField_, &QLineEdit::returnPressed, this, [this] {
    // With a student already chosen the field holds that student's name, and looking it up again
    // could land on another student with a similar name.
    if (student_) return;
    const QString code = studentField_->text().trimmed();
    if (code.isEmpty()) return;
    if (const std::optional<StudentRecord> s = findStudentByCode(students_, code)) choose(*s);
    else showSnack(this, u"No student matches "_s + quotedCode(code));
  });
  // a scanned card names one student, or says that none matches
  auto *who = new QWidget;
  auto *whoRow = new QHBoxLayout(who);
  whoRow->setContentsMargins(0, 0, 0, 0);
  whoRow->addWidget(studentField_, 1);
  auto *scanStudent = new ScanButton(
      [this](const QString &code) {
        if (const std::optional<StudentRecord> s = findStudentByCode(students_, code)) choose(*s);
        else showSnack(this, u"No student matches "_s + quotedCode(code));
      },
      u"Scan student ID"_s);
  scanStudent->setObjectName(u"scanStudent"_s);
  whoRow->addWidget(scanStudent);
  ic->addWidget(new FieldLabel(u"Student ID / Admission No / Name"_s, who));
  studentField_->setAccessibleName(u"Student ID / Admission No / Name"_s);
  auto *matches = new QWidget;
  matchBox_ = new QVBoxLayout(matches);
  matchBox_->setContentsMargins(0, 0, 0, 0);
  matchBox_->setSpacing(2);
  ic->addWidget(matches);
  studentChip_ = kindButton(QString(), u"chosenStudent"_s, "chip");
  studentChip_->setIcon(kvIcon(KvIcon::close, Kv::secondary));
  studentChip_->setLayoutDirection(Qt::RightToLeft);
  connect(studentChip_, &QPushButton::clicked, this, [this] {
    student_.reset();
    studentField_->clear();
    drawForm();
    studentField_->setFocus();
  });
  ic->addWidget(studentChip_, 0, Qt::AlignLeft);
  bookField_ = new CodeField(u"bookCode"_s, u"Book Barcode / Accession No"_s);
  // textChanged also fires for text set by code, so the title follows however the book code
  // arrives. A code without an older record leaves the title as it is, for the user to type.
  connect(bookField_, &QLineEdit::textChanged, this, [this](const QString &t) {
    const auto it = titles_.constFind(t.trimmed().toLower());
    if (it != titles_.constEnd()) titleField_->setText(*it);
  });
  connect(bookField_, &CodeField::entered, this, [this] { issue(); });
  // a scanned code fills the title as a typed one does
  auto *book = new QWidget;
  auto *bookRow = new QHBoxLayout(book);
  bookRow->setContentsMargins(0, 0, 0, 0);
  bookRow->addWidget(bookField_, 1);
  bookRow->addWidget(scanInto(bookField_, u"scanBook"_s, u"Scan book"_s, nullptr));
  ic->addWidget(new FieldLabel(u"Book Barcode / Accession No"_s, book));
  titleField_ = new QLineEdit;
  titleField_->setObjectName(u"bookTitle"_s);
  ic->addWidget(new FieldLabel(u"Book Title"_s, titleField_));
  listBox_ = finishDesk(u"Due Date"_s, u"Issue"_s, u"Scan / type the returned book code"_s);
  setTabOrder(studentField_, bookField_);
  setTabOrder(bookField_, titleField_);
  setTabOrder(titleField_, dueButton_);
  setTabOrder(dueButton_, issue_);
  setTabOrder(issue_, returnField_);
  setTabOrder(returnField_, return_);
  // Has to come last: drawForm uses matchBox_, the chip and the buttons, and the pointers have no
  // value before they are assigned.
  drawForm();
}

// The student, class and section reads are started before the first is awaited, so they overlap
// rather than queue. A failure in one of them leaves this coroutine as an exception, while the two
// library documents below are allowed to fail.
QCoro::Task<Json> LibraryIssueScreen::fetch() {
  ApiClient &client = loadClient(this, freshRead());
  ErpApi erp(client);
  auto studentsRead = erp.allPages(u"/api/erp/students"_s);
  auto classesRead = erp.classes();
  auto sectionsRead = erp.sections();
  const ErpApi::List students = co_await std::move(studentsRead);
  const ErpApi::List classes = co_await std::move(classesRead);
  const ErpApi::List sections = co_await std::move(sectionsRead);
  Json out = Json::object();
  out["students"] = Json(students);
  out["classes"] = Json(classes);
  out["sections"] = Json(sections);
  // an unreadable document counts as an empty one; a save reads the register afresh anyway
  for (const auto &[key, path] : {std::pair{"register", kRegister}, std::pair{"legacy", u"/api/erp/library/library_books"_s}}) {
    // Made outside the try so that the key holds a list even after a failed read; present loops
    // over one of these lists and converts the other to Rows.
    Json items = Json::array();
    try {
      const Json reply = co_await client.get(path);
      for (const Json &e : registerEntries(reply)) items.push_back(e);
    } catch (...) {
    }
    out[key] = items;
  }
  co_return out;
}

// Relies on the five keys that fetch fills in. The classes are read before the sections because
// each section is stored with its class's name already looked up.
void LibraryIssueScreen::present(const Json &data) {
  students_.clear();
  for (const Json &s : data["students"]) students_.push_back(StudentRecord::fromJson(s));
  QHash<QString, QString> className;
  for (const Json &c : data["classes"]) className.insert(libText(c, "id"), libText(c, "name"));
  sectionClass_.clear();
  for (const Json &s : data["sections"]) sectionClass_.insert(libText(s, "id"), className.value(libText(s, "class_id")));
  titles_.clear();
  // Records without a barcode are left out, so an empty book field finds no title. When two
  // records share a barcode, the later one gives the title.
  for (const Json &r : data["legacy"])
    if (!libText(r, "barcode").isEmpty()) titles_.insert(libText(r, "barcode").toLower(), libText(r, "title"));
  entries_ = data["register"].get<Rows>();
  drawList();
  drawForm();
}

// The dash stands for a student with no section or an unknown one. A known section whose class was
// not found gives an empty text instead.
QString LibraryIssueScreen::classNameOf(const StudentRecord &s) const {
  if (!s.sectionId || !sectionClass_.contains(*s.sectionId)) return u"—"_s;
  return sectionClass_.value(*s.sectionId);
}

// The student is copied into student_ first, and the argument is not used after drawForm: it may
// belong to the click handler of a match row that drawForm clears away. Focus then moves on, so
// the next scan lands in the book field.
void LibraryIssueScreen::choose(const StudentRecord &student) {
  student_ = student;
  studentField_->setText(student.name());
  drawForm();
  bookField_->setFocus();
}

// Takes any text unchecked; issue() is where a day already past is refused.
void LibraryIssueScreen::setDueDate(const QString &day) {
  due_ = day;
  drawForm();
}

// Rebuilds the form from student_, due_ and saving_, so a change to one of them shows after
// calling this. Matches are listed only while nobody is chosen; then the chip takes their place.
void LibraryIssueScreen::drawForm() {
  clearLayout(matchBox_);
  if (!student_) {
    for (const StudentRecord &s : deskMatches(students_, studentField_->text())) {
      auto *row = new QPushButton(s.name() + u"\n"_s + s.admissionNo);
      row->setObjectName(u"studentMatch"_s);
      row->setProperty("kind", u"text"_s);
      row->setStyleSheet(u"text-align: left;"_s);
      row->setAccessibleName(s.name() + u", "_s + s.admissionNo);
      // A copy for the handler, because `s` belongs to the temporary list of this loop and is gone
      // by the time the row is clicked.
      const StudentRecord pick = s;
      connect(row, &QPushButton::clicked, this, [this, pick] { choose(pick); });
      matchBox_->addWidget(row);
    }
  }
  studentChip_->setVisible(student_.has_value());
  if (student_) {
    studentChip_->setText(student_->name());
    studentChip_->setAccessibleName(u"Chosen student "_s + student_->name() + u": press to forget"_s);
  }
  dueButton_->setText(due_);
  dueButton_->setAccessibleName(u"Due Date "_s + due_);
  issue_->setEnabled(!saving_);
  return_->setEnabled(!saving_);
}

void LibraryIssueScreen::drawList() {
  clearLayout(kpiBox_);
  const QString today = libToday();
  // A late loan is counted in both: three issued entries with one past its due date give out = 3
  // and late = 1.
  qint64 out = 0, late = 0;
  for (const Json &e : entries_) {
    if (libText(e, "status") == u"issued"_s) ++out;
    if (issueOverdue(e, today)) ++late;
  }
  kpiBox_->addWidget(loanCounts(out, late, u"In the register"_s, qint64(entries_.size()), u"issueKpis"_s));
  clearLayout(listBox_);
  if (entries_.empty()) {
    listBox_->addWidget(new Note(u"No books issued yet."_s, KvIcon::document));
    return;
  }
  // issue() puts new entries at the front, so the cap drops the oldest issues from view first.
  for (size_t i = 0; i < entries_.size() && i < kListed; ++i) listBox_->addWidget(entryCard(entries_[i]));
}

// The book code stands in for a missing title. The due date is shown while the book is out and the
// return date once it is back, so a returned entry no longer shows when it was due.
QWidget *LibraryIssueScreen::entryCard(const Json &entry) {
  const QString title = libText(entry, "bookTitle").isEmpty() ? libText(entry, "bookCode") : libText(entry, "bookTitle");
  const bool out = libText(entry, "status") == u"issued"_s;
  QStringList bits{libText(entry, "student")};
  if (!libText(entry, "issuedDate").isEmpty()) bits << u"Issued "_s + libText(entry, "issuedDate");
  if (out && !libText(entry, "dueDate").isEmpty()) bits << u"Due "_s + libText(entry, "dueDate");
  if (!out && !libText(entry, "returnedDate").isEmpty()) bits << u"Returned "_s + libText(entry, "returnedDate");
  // An entry without a student name would otherwise begin its line with a stray separator.
  bits.removeAll(QString());
  QPointer<LibraryIssueScreen> self(this);
  // The return button's state is fixed when the card is built, so the list must be drawn again
  // once saving_ changes.
  return loanRow({title, bits.join(u" · "_s), out, issueOverdue(entry, libToday())},
                 {u"issueCard"_s, u"entryLine"_s, u"returnEntry"_s}, !saving_, devicePixelRatioF(), [self, entry] {
                   if (self) self->giveBack(entry);
                 });
}

// Both arguments are taken by value because they must outlive the waits inside. Gives true when
// the write succeeded; a failure is shown to the user here, so callers need not report it.
QCoro::Task<bool> LibraryIssueScreen::persist(QString message, Change change) {
  QPointer<LibraryIssueScreen> self(this);
  saving_ = true;
  drawForm();
  // Cards already on screen took their state before saving_ was set, so their buttons are found by
  // object name and switched off.
  for (QPushButton *b : findChildren<QPushButton *>(u"returnEntry"_s)) b->setEnabled(false);
  std::optional<QString> failure;
  Rows written;
  try {
    ApiClient *c = sessionClientOf(this);
    if (!c) throw ApiError(0, u"Not signed in."_s);
    // what is written is the register as it stands now, with this one change
    const Json reply = co_await c->get(kRegister);
    const Json &stored = academic::member(reply, "value");
    // Starts from a copy of the stored document, so members other than `items` are written back as
    // they were.
    Json value = stored.is_object() ? stored : Json::object();
    // itemsOf would read such a value as an empty list, and the write would then replace it;
    // stopping here leaves it untouched.
    if (value.contains("items") && !value["items"].is_array()) throw FormProblem(u"The issue register is not a list."_s);
    // The change may throw a FormProblem to call the save off. Nothing has been written at this
    // point, and its sentence reaches the user through the handler below.
    written = change(itemsOf(value));
    value["items"] = Json(written);
    Json body = Json::object();
    body["value"] = value;
    // The screen may have gone during the read, and the next line uses `this`.
    if (!self) co_return false;
    co_await once(this, *c).put(kRegister, body);
  } catch (const FormProblem &p) {
    failure = p.message;
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (const std::exception &e) {
    failure = QString::fromUtf8(e.what());
  }
  // The write may have gone through even though the screen is gone, so the true outcome is
  // returned without touching a member.
  if (!self) co_return !failure;
  if (failure) {
    showSnack(this, u"Could not save: "_s + *failure);
    // Brings the screen back in line with the server after a refusal. saving_ stays set meanwhile,
    // so no second save can start during the reload.
    co_await reload();
    if (!self) co_return false;
    saving_ = false;
    drawForm();
    drawList();
    co_return false;
  }
  // What was written becomes the list shown, including entries other desks added since the last
  // load. saving_ is cleared before drawList so that the new cards get working buttons.
  entries_ = written;
  saving_ = false;
  drawList();
  drawForm();
  showSnack(this, message);
  co_return true;
}

QCoro::Task<void> LibraryIssueScreen::issue() {
  if (saving_) co_return;
  if (!student_) {
    showSnack(this, u"Find the student first."_s);
    co_return;
  }
  const QString code = bookField_->text().trimmed();
  if (code.isEmpty()) {
    showSnack(this, u"Enter the book accession number."_s);
    co_return;
  }
  // a loan that is over before it starts is a slip of the date picker
  if (due_ < libToday()) {
    showSnack(this, u"The due date has passed: choose today or a later day."_s);
    co_return;
  }
  // A quick answer from the register as last loaded. The same test runs again on the fresh entries
  // inside the change, which catches a loan made elsewhere since.
  if (const std::optional<Json> out = openIssueFor(entries_, code)) {
    showSnack(this, u"That copy is already issued to "_s + libText(*out, "student") + u" (due "_s + libText(*out, "dueDate") + u")"_s);
    co_return;
  }
  // Refers into student_, which typing in the search field resets even during a save. Everything
  // needed from it is therefore copied into the entry and the message before the wait.
  const StudentRecord &s = *student_;
  const QString title = titleField_->text().trimmed().isEmpty() ? code : titleField_->text().trimmed();
  Json entry = Json::object();
  // giveBack later finds the entry by this id, built from the current time in milliseconds.
  entry["id"] = ss(u"ISS-"_s + QString::number(Clock::now().toMSecsSinceEpoch()));
  entry["studentId"] = ss(s.id);
  entry["student"] = ss(s.name());
  entry["admissionNo"] = ss(s.admissionNo);
  entry["className"] = ss(classNameOf(s));
  entry["bookCode"] = ss(code);
  entry["bookTitle"] = ss(title);
  entry["issuedDate"] = ss(libToday());
  entry["dueDate"] = ss(due_);
  entry["status"] = "issued";
  // Captures copies, since it runs inside persist after a network read, when the form may hold
  // something else.
  const Change change = [entry, code](const Rows &fresh) -> Rows {
    if (openIssueFor(fresh, code)) throw FormProblem(u"That copy was just issued elsewhere."_s);
    Rows out{entry};
    out.insert(out.end(), fresh.begin(), fresh.end());
    return out;
  };
  QPointer<LibraryIssueScreen> self(this);
  const QString message = quotedCode(title) + u" issued to "_s + s.name();
  const bool saved = co_await persist(message, change);
  // After a failed save the form keeps its student, book and date, so the user can try again
  // without retyping.
  if (!self || !saved) co_return;
  student_.reset();
  studentField_->clear();
  bookField_->clear();
  titleField_->clear();
  due_ = twoWeeksOn();
  drawForm();
  studentField_->setFocus();
}

// Finds the loan by id in the fresh register, so entries added by others since the card was drawn
// do not matter. The entry stays in its place with a new status and date, which keeps the lending
// history.
QCoro::Task<void> LibraryIssueScreen::giveBack(Json entry) {
  if (saving_) co_return;
  const QString id = libText(entry, "id");
  const QString today = libToday();
  const Change change = [id, today](const Rows &fresh) -> Rows {
    Rows out;
    for (Json e : fresh) {
      if (libText(e, "id") == id) {
        e["status"] = "returned";
        e["returnedDate"] = ss(today);
      }
      out.push_back(std::move(e));
    }
    return out;
  };
  const QString title = libText(entry, "bookTitle").isEmpty() ? libText(entry, "bookCode") : libText(entry, "bookTitle");
  const QString message = u"Returned "_s + quotedCode(title);
  co_await persist(message, change);
}

QCoro::Task<void> LibraryIssueScreen::returnByCode() {
  const QString code = returnField_->text().trimmed();
  if (code.isEmpty() || saving_) co_return;
  // Searches the register as last loaded, so a book lent at another desk since then is not found
  // until a reload or a save refreshes the entries.
  const std::optional<Json> entry = openIssueFor(entries_, code);
  if (!entry) {
    showSnack(this, u"No open loan found for "_s + quotedCode(code));
    co_return;
  }
  returnField_->clear();
  co_await giveBack(*entry);
}

QCoro::Task<void> LibraryIssueScreen::pickDue() {
  QPointer<LibraryIssueScreen> self(this);
  const QDate today = Clock::today();
  const std::optional<QDate> current = parseIsoDate(due_);
  // The picker opens on the present due date unless that is past or unreadable, and then on today.
  // A date three days ahead is kept; yesterday's becomes today, as the picker's range starts
  // there.
  const QDate start = current && *current >= today ? *current : today;
  const DatePickArgs args = dateArgs(start, today, QDate(2100, 1, 1), u"Due Date"_s);
  const std::optional<QDate> day = co_await pickDate(this, args);
  // Without a chosen day the earlier due date stands.
  if (!self || !day) co_return;
  setDueDate(isoDate(*day));
}

} // namespace kavrel::library
