/*
 * Builds fee demand notices for a class or one of its students, shows them as cards and prints
 * them. fetch() reads sessions, classes, sections and students into fetched_, and present() moves
 * them into the members that fill the choice boxes. submit() reads the invoices of the students
 * concerned, turns them into lines with demandLines() and stores the result in demands_. redraw()
 * rebuilds the result area from that, and print() lays the same demands out through
 * demandNoticePages(). Demands hold no due date, so cards and print both take the one chosen at
 * that moment.
 */
#include "features/fees/demand_receipt_screen.h"

#include "core/values/json.h"
#include "core/api/erp_api.h"
#include "core/api/kavrel_api.h"
#include "core/api/payments_api.h"
#include "core/finance/money_text.h"
#include "core/finance/money_values.h"
#include "core/records/options.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "core/values/month_names.h"
#include "features/common/date_pick.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/fees/fee_widgets.h"
#include "features/print/pdf_blocks.h"
#include "features/print/pdf_print.h"
#include "features/print/print_button.h"
#include "features/common/save_failure.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::fees {

namespace {

// A line's due day as its invoice gives it; the pay-by day as year-month-day.
QString dueText(const std::optional<QString> &due) {
  // Blank text counts as missing, so the column shows a dash and not an empty cell.
  return due && !due->trimmed().isEmpty() ? *due : u"—"_s;
}

QString payByText(const std::optional<QDate> &d) { return d ? isoDate(*d) : u"—"_s; }

QString admissionLabel(const StudentRecord &s) { return s.name() + u" ("_s + s.admissionNo + u')'; }

// Two fields side by side, each under its caption.
QHBoxLayout *pair(const QString &leftCaption, QWidget *left, const QString &rightCaption, QWidget *right) {
  auto *row = new QHBoxLayout;
  row->setSpacing(12);
  auto *l = new QVBoxLayout;
  if (leftCaption.isEmpty()) {
    // Without a caption the stretch pushes the widget to the bottom, level with the captioned
    // field beside it.
    l->addStretch(1);
    l->addWidget(left);
  } else {
    addLabelled(l, leftCaption, left);
  }
  auto *r = new QVBoxLayout;
  addLabelled(r, rightCaption, right);
  row->addLayout(l, 1);
  row->addLayout(r, 1);
  return row;
}

// A session text that holds no year falls back to the academic year of today, which starts in
// April: in February 2027 that is 2026.
int startYearOf(const QString &session) {
  if (auto y = sessionStartYear(session)) return *y;
  const QDate today = Clock::now().date();
  return today.month() >= 4 ? today.year() : today.year() - 1;
}

} // namespace

// Added in whole paise, so the total agrees with the lines above it to the last paisa.
double Demand::total() const {
  qint64 paise = 0;
  for (const DemandLine &l : lines) paise += paiseOf(l.amount);
  return rupeesOf(paise);
}

// Text that is no number, zero or negative gives 2, so the result can be used as a divisor.
int noticesPerPage(const QString &choice) {
  bool ok = false;
  const int n = choice.trimmed().toInt(&ok);
  return ok && n > 0 ? n : 2;
}

// Groups the notices into sections of perPage each, in the order of the demands. Five demands at
// two per page give sections of two, two and one; no demands give no sections.
std::vector<PdfSection> demandNoticePages(const std::vector<Demand> &demands, int perPage, const QString &schoolName,
                                          const QString &session, const std::optional<QDate> &payBy) {
  const QString school = schoolName.isEmpty() ? u"SCHOOL"_s : schoolName.toUpper();
  // Guards the remainder below against division by zero for callers that do not go through
  // noticesPerPage().
  const int n = perPage > 0 ? perPage : 2;
  std::vector<PdfSection> pages;
  for (size_t i = 0; i < demands.size(); ++i) {
    // True for the first demand as well, so there is a section for pages.back() to return.
    if (i % size_t(n) == 0) pages.emplace_back();
    PdfSection &page = pages.back();
    const Demand &d = demands[i];
    std::vector<std::vector<PdfValue>> rows;
    for (const DemandLine &l : d.lines) rows.push_back({l.title, dueText(l.due), inrExact(l.amount)});
    // The total is one more row of the table, with its due column left empty.
    rows.push_back({u"Total Due"_s, QString(), inrExact(d.total())});
    page.push_back(pdfTitle(school, u"Fee Demand Notice · "_s + session));
    page.push_back(pdfFacts({{u"Student"_s, d.student.name()},
                             {u"Adm No"_s, d.student.admissionNo},
                             {u"Class"_s, d.classLabel},
                             {u"Pay by"_s, payByText(payBy)}}));
    page.push_back(pdfTable({u"Fee Head"_s, u"Due"_s, u"Amount (₹)"_s}, rows, {2}));
    page.push_back(pdfText(amountInWords(d.total()), false, 9));
  }
  return pages;
}

DemandReceiptScreen::DemandReceiptScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"demandReceiptScreen"_s);
  printAction_ = new PrintButton(u"Print / PDF"_s, [this] { print(); }, this);
  printAction_->setObjectName(u"demandPrintAction"_s);
  // Stays hidden until redraw() finds demands to print.
  printAction_->hide();
  setHeader(new KvAppBar({.title = u"Demand Fee Receipt"_s, .actions = {printAction_}}, this));

  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(12);

  auto *form = new QWidget(page);
  auto *f = new QVBoxLayout(form);
  f->setContentsMargins(0, 0, 0, 0);
  f->setSpacing(10);
  sessionPick_ = choiceBox(u"demandSession"_s, u"Session"_s, form);
  classPick_ = choiceBox(u"demandClass"_s, u"Class"_s, form);
  f->addLayout(pair(u"Session *"_s, sessionPick_, u"Class *"_s, classPick_));
  dueButton_ = new QPushButton(kvKeyIcon(u"calendar"_s, kvColor(Kv::brand)), u"Due date *"_s, form);
  dueButton_->setObjectName(u"demandDue"_s);
  dueButton_->setAccessibleName(u"Due date"_s);
  dueButton_->setProperty("kind", u"outlined"_s);
  // shares a phone's width with its neighbour: it may shrink, in a smaller type that still fits the date
  dueButton_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  dueButton_->setStyleSheet(u"QPushButton { font-size: 14px; padding: 8px 6px; }"_s);
  perPagePick_ = choiceBox(u"demandPerPage"_s, u"No of demand per page"_s, form);
  perPagePick_->addItems({u"1"_s, u"2"_s, u"4"_s});
  perPagePick_->setCurrentIndex(1);
  f->addLayout(pair(QString(), dueButton_, u"No of demand per page"_s, perPagePick_));
  studentPick_ = choiceBox(u"demandStudentFilter"_s, u"Student Filter"_s, form);
  studentPick_->setPlaceholderText(u"Select…"_s);
  addLabelled(f, u"Student Filter"_s, studentPick_);
  fromPick_ = choiceBox(u"demandFromMonth"_s, u"Select Month"_s, form);
  tillPick_ = choiceBox(u"demandTillMonth"_s, u"Till Month"_s, form);
  for (QComboBox *c : {fromPick_, tillPick_}) {
    // The first entry carries an empty string as its data, which the screen reads as no month
    // chosen. The month entries carry their own name as data.
    c->addItem(u"Select…"_s, QString());
    for (const QString &m : sessionMonthNames(false)) c->addItem(m, m);
  }
  f->addLayout(pair(u"Select Month *"_s, fromPick_, u"Till Month"_s, tillPick_));
  combinedBox_ = new QCheckBox(u"Fee Detail Combined"_s, form);
  combinedBox_->setObjectName(u"demandCombined"_s);
  f->addWidget(combinedBox_);
  previousBox_ = new QCheckBox(u"All Previous Year Due Include"_s, form);
  previousBox_->setObjectName(u"demandPrevious"_s);
  // Runs before toggled is connected further down, so it does not set previousDues_; that member
  // has to start out true for the two to agree.
  previousBox_->setChecked(true);
  f->addWidget(previousBox_);
  submit_ = filledButton(u"Submit"_s, u"demandSubmit"_s, form);
  f->addWidget(submit_);
  col->addWidget(new KvCard(form, u"Student Demand Fee Receipt"_s, {14, 14, 14, 14}, page));

  auto *holder = new QWidget(page);
  results_ = new QVBoxLayout(holder);
  results_->setContentsMargins(0, 0, 0, 0);
  results_->setSpacing(10);
  col->addWidget(holder);
  col->addStretch(1);
  setContent(readableScroll(page, 960));

  // activated is emitted for a choice made by the user, not for setCurrentIndex(). The setters
  // therefore have to store the value themselves as well as move the box.
  connect(sessionPick_, &QComboBox::activated, this, [this] { session_ = sessionPick_->currentText(); });
  // Goes through setClass() and not a plain assignment, because a new class also clears the
  // student filter and the results.
  connect(classPick_, &QComboBox::activated, this, [this] { setClass(classPick_->currentText()); });
  connect(studentPick_, &QComboBox::activated, this, [this] { studentId_ = studentPick_->currentData().toString(); });
  connect(fromPick_, &QComboBox::activated, this, [this] { fromMonth_ = fromPick_->currentData().toString(); });
  connect(tillPick_, &QComboBox::activated, this, [this] { tillMonth_ = tillPick_->currentData().toString(); });
  connect(perPagePick_, &QComboBox::activated, this, [this] { perPage_ = perPagePick_->currentText(); });
  // toggled, unlike activated, also fires for a change made in code, so setCombined() and
  // setPreviousDues() need only set the box.
  connect(combinedBox_, &QCheckBox::toggled, this, [this](bool on) { combined_ = on; });
  connect(previousBox_, &QCheckBox::toggled, this, [this](bool on) { previousDues_ = on; });
  connect(dueButton_, &QPushButton::clicked, this, [this] { pickDue(); });
  connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
  fillStudents();
  redraw();
}

QString DemandReceiptScreen::failureText(const QString &message) const {
  return u"Could not load the classes and students: "_s + message;
}

// Starts all four reads before awaiting the first, so they overlap. The results go into the object
// behind fetched_ through a local copy, and a read that throws ends the fetch before present() has
// anything to show.
QCoro::Task<Json> DemandReceiptScreen::fetch() {
  ApiClient *base = clientOf(this);
  if (!base) throw ApiError(0, u"Not signed in."_s);
  ApiClient &c = freshRead() ? base->fresh() : *base;
  auto out = fetched_;
  KavrelApi api(c);
  ErpApi erp(c);
  auto sessionsRead = Options::instance().resolve(api, u"sessions"_s);
  auto classesRead = erp.classes();
  auto sectionsRead = erp.sections();
  auto studentsRead = erp.allStudents();
  out->sessions = co_await std::move(sessionsRead);
  out->classes = co_await std::move(classesRead);
  out->sections = co_await std::move(sectionsRead);
  out->students = co_await std::move(studentsRead);
  // Just a marker that the read is done; present() ignores it and takes the data from fetched_.
  co_return Json{{"read", true}};
}

void DemandReceiptScreen::present(const Json &) {
  sessions_ = fetched_->sessions;
  classes_ = fetched_->classes;
  sections_ = fetched_->sections;
  students_ = fetched_->students;
  {
    // Signals are held back while the boxes are emptied and filled, as this is not a choice by the
    // user.
    const QSignalBlocker b1(sessionPick_), b2(classPick_);
    sessionPick_->clear();
    sessionPick_->addItems(sessions_);
    // The earlier choice is found again by its text, since positions may have shifted. If it is
    // gone, the index is -1 and the box shows nothing selected.
    sessionPick_->setCurrentIndex(sessions_.indexOf(session_));
    classPick_->clear();
    for (const Json &k : classes_)
      if (const QString n = finance::textAt(k, "name"); !n.isEmpty()) classPick_->addItem(n);
    classPick_->setCurrentIndex(classPick_->findText(class_));
  }
  // Must follow the assignments above, because the list is worked out from students, sections and
  // classes together.
  fillStudents();
}

void DemandReceiptScreen::setSession(const QString &session) {
  session_ = session;
  sessionPick_->setCurrentIndex(sessionPick_->findText(session));
}

// Students and results belong to one class, so both are dropped with it. The student id has to be
// cleared before fillStudents(), which tries to select it again. A submit() still running notices
// the change by comparing class_ with its own copy.
void DemandReceiptScreen::setClass(const QString &className) {
  class_ = className;
  classPick_->setCurrentIndex(classPick_->findText(className));
  studentId_.clear();
  demands_.reset();
  resultLabel_.clear();
  fillStudents();
  redraw();
}

void DemandReceiptScreen::setStudentFilter(const QString &studentId) {
  studentId_ = studentId;
  // findData() gives -1 for an id that is not in the list; the max() turns that into the first
  // entry, which stands for all students.
  studentPick_->setCurrentIndex(std::max(0, studentPick_->findData(studentId)));
}

void DemandReceiptScreen::setMonths(const QString &from, const QString &till) {
  fromMonth_ = from;
  tillMonth_ = till;
  // As with the student filter, a name that is not found selects the first entry, here the one for
  // no month.
  fromPick_->setCurrentIndex(std::max(0, fromPick_->findData(from)));
  tillPick_->setCurrentIndex(std::max(0, tillPick_->findData(till)));
}

// The button's own text shows the choice, and passing no date brings back its first caption.
void DemandReceiptScreen::setDue(std::optional<QDate> due) {
  due_ = due;
  dueButton_->setText(due_ ? u"Due "_s + isoDate(*due_) : u"Due date *"_s);
  // the cards read the due date as chosen now, not as built
  redraw();
}

void DemandReceiptScreen::setPerPage(const QString &perPage) {
  perPage_ = perPage;
  perPagePick_->setCurrentIndex(std::max(0, perPagePick_->findText(perPage)));
}

// Sets the box alone; the toggled handler stores the value.
void DemandReceiptScreen::setCombined(bool on) { combinedBox_->setChecked(on); }
void DemandReceiptScreen::setPreviousDues(bool on) { previousBox_->setChecked(on); }

// Students carry a section id and no class, so the name is reached in two steps: section to class
// id, class id to name. An unknown section or class gives an empty string.
QString DemandReceiptScreen::classOfSection(const QString &sectionId) const {
  for (const Json &s : sections_)
    if (finance::textAt(s, "id") == sectionId) {
      const QString classId = finance::textAt(s, "class_id");
      for (const Json &c : classes_)
        if (finance::textAt(c, "id") == classId) return finance::textAt(c, "name");
      return {};
    }
  return {};
}

// Adds the section to the class name, so "5" with section "A" reads "5 – A". An unknown or unnamed
// section leaves the class name on its own.
QString DemandReceiptScreen::classLabelOf(const StudentRecord &st, const QString &klass) const {
  const QString sectionId = st.sectionId.value_or(QString());
  for (const Json &s : sections_)
    if (finance::textAt(s, "id") == sectionId) {
      const QString section = finance::textAt(s, "name");
      return section.isEmpty() ? klass : klass + u" – "_s + section;
    }
  return klass;
}

// The pointers lead into students_ and hold until present() replaces that list. Use them at once,
// as fillStudents() does, or copy the records before waiting, as submit() does.
std::vector<const StudentRecord *> DemandReceiptScreen::inClass() const {
  std::vector<const StudentRecord *> out;
  // Without this return an empty class would match the students whose section cannot be resolved,
  // since classOfSection() gives an empty string for them.
  if (class_.isEmpty()) return out;
  for (const StudentRecord &s : students_)
    if (classOfSection(s.sectionId.value_or(QString())) == class_) out.push_back(&s);
  return out;
}

// Refills the filter for the current class and selects studentId_ again if it is still listed. The
// first entry has empty data and stands for the whole class, or asks for a class when there is
// none.
void DemandReceiptScreen::fillStudents() {
  const QSignalBlocker b(studentPick_);
  studentPick_->clear();
  studentPick_->addItem(class_.isEmpty() ? u"Select a class first"_s : u"All students of "_s + class_, QString());
  for (const StudentRecord *s : inClass()) studentPick_->addItem(admissionLabel(*s), s->id);
  studentPick_->setCurrentIndex(std::max(0, studentPick_->findData(studentId_)));
}

void DemandReceiptScreen::pickDue() {
  QPointer<DemandReceiptScreen> self(this);
  // The lambda captures nothing and gets the pointer as a parameter: parameters are copied into
  // the coroutine, while captures would be lost with the lambda object once pickDue() returns.
  auto run = [](QPointer<DemandReceiptScreen> self) -> QCoro::Task<void> {
    const QDate start = self->due_.value_or(Clock::now().date());
    auto picked = co_await pickDate(self, dateArgs(start, QDate(2020, 1, 1), QDate(2100, 1, 1)));
    // A dialog closed without a date leaves the earlier one in place.
    if (self && picked) self->setDue(*picked);
  };
  run(self);
}

// Checks the form, reads the invoices of the chosen students in batches, and publishes the demands
// when all of them have been read. One failed read means no demands are shown, as a partial list
// could pass for a complete one.
QCoro::Task<void> DemandReceiptScreen::submit() {
  if (building_) co_return;
  std::optional<QString> problem;
  // One problem is told at a time, in the order of this chain. The till month is optional and is
  // not checked.
  if (session_.isEmpty()) problem = u"Please select a session"_s;
  else if (class_.isEmpty()) problem = u"Please select a class"_s;
  else if (!due_) problem = u"Please select a due date"_s;
  else if (fromMonth_.isEmpty()) problem = u"Please select a month"_s;
  if (problem) {
    showSnack(this, *problem);
    co_return;
  }
  ApiClient *client = clientOf(this);
  if (!client) co_return;
  // The records are copied because inClass() points into students_, which a reload can replace
  // during the waits below.
  std::vector<StudentRecord> targets;
  for (const StudentRecord *s : inClass())
    if (studentId_.isEmpty() || s->id == studentId_) targets.push_back(*s);
  // The form stays usable while the reads run, so the choices are fixed here and the batches all
  // work with the same ones.
  const QString klass = class_;
  const QString from = fromMonth_, till = tillMonth_;
  const bool combined = combined_, previous = previousDues_;
  const int startYear = startYearOf(session_);
  QPointer<DemandReceiptScreen> self(this);
  building_ = true;
  // Old results go before the reads start, so the working bar does not stand above demands from an
  // earlier request.
  demands_.reset();
  resultLabel_.clear();
  redraw();
  std::vector<Demand> built;
  std::optional<QString> failure;
  PaymentsApi payments(*client);
  // Eight students at a time, which bounds the number of reads in flight: 20 students make batches
  // of 8, 8 and 4. After a failure no further batch is started.
  for (size_t at = 0; at < targets.size() && !failure; at += 8) {
    const size_t end = std::min(targets.size(), at + 8);
    std::vector<QCoro::Task<std::vector<Invoice>>> batch;
    for (size_t i = at; i < end; ++i) batch.push_back(payments.invoicesForStudent(targets[i].id));
    // every started read is awaited, even after one failed
    for (size_t i = at; i < end; ++i) {
      try {
        // The batch counts from zero while i runs over the targets, hence i - at.
        auto invoices = co_await std::move(batch[i - at]);
        auto lines = demandLines(invoices, combined, from, previous, till, startYear);
        // A student with nothing due in the window gets no demand. The class label is left empty
        // for now, since it is worked out from the screen's members, which are used again after
        // the check on self.
        if (!lines.empty()) built.push_back({targets[i], QString(), std::move(lines)});
      } catch (...) {
        // Keeps the first failure of the batch, which is the one reported.
        if (!failure) failure = failureMessage(std::current_exception());
      }
    }
  }
  if (!self) co_return;
  // Lowered ahead of the branches, so the Submit button comes back whichever way the run ended.
  building_ = false;
  if (class_ != klass) {
    // another class was chosen meanwhile: these demands are no longer asked for
  } else if (failure) {
    showSnack(this, u"Could not build the demand receipts: "_s + *failure);
  } else {
    // Labelled with the class the request was made for, after the test above has shown it is still
    // the chosen one.
    for (Demand &d : built) d.classLabel = classLabelOf(d.student, klass);
    demands_ = std::move(built);
    // Reads like "5 · April – June", or "5 · April" when no till month was given.
    resultLabel_ = klass + u" · "_s + from + (till.isEmpty() ? QString() : u" – "_s + till);
    showSnack(this, u"Demand receipt generated for "_s + klass);
  }
  redraw();
}

QCoro::Task<void> DemandReceiptScreen::print() {
  // Works on a copy, so a change of class or a new submit during printing does not touch the
  // notices being printed.
  const std::vector<Demand> shown = demands_.value_or(std::vector<Demand>{});
  if (shown.empty()) co_return;
  AppScope *scope = AppScope::of(this);
  Session *session = scope ? scope->session : nullptr;
  // Without a session or membership the name stays empty, and demandNoticePages() prints its
  // general heading instead.
  const QString school = session && session->membership() ? session->membership()->schoolName : QString();
  ApiClient *client = session ? &session->client : nullptr;
  // Page size, session and due date are read at this point, so a due date changed after the submit
  // appears on the print as it does on the cards.
  auto pages = demandNoticePages(shown, noticesPerPage(perPage_), school, session_, due_);
  const PrintOptions noLetterhead{false, false};
  co_await printPages(this, client, u"demand-receipts"_s, std::move(pages), noLetterhead);
}

// Rebuilds the result area from building_ and demands_. No demands_ means nothing has been built,
// an empty list means no dues were found, and a filled one gives a card per student.
void DemandReceiptScreen::redraw() {
  while (QLayoutItem *item = results_->takeAt(0)) {
    // out of the tree at once, so the new cards are the only ones found
    if (QWidget *w = item->widget()) {
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    // takeAt() hands the layout item over to the caller, and deleting it does not delete its
    // widget, which is why the widget is dealt with separately above.
    delete item;
  }
  QWidget *holder = results_->parentWidget();
  submit_->setEnabled(!building_);
  submit_->setText(building_ ? u"Building…"_s : u"Submit"_s);
  const bool any = demands_ && !demands_->empty();
  printAction_->setVisible(any);
  if (building_) addWorkingBar(results_, u"Building the demand receipts"_s);
  // Leaves the area empty, or with the working bar alone while a build is running.
  if (!demands_) return;
  const qsizetype n = qsizetype(demands_->size());
  // Counts the students with dues, not those asked for: 30 students of whom 4 owe something read
  // as 4.
  auto *head = plainLine(u"Demand Receipts · "_s + resultLabel_ + u" · "_s + QString::number(n) + u" student"_s +
                             (n == 1 ? QString() : u"s"_s) + u" with dues"_s,
                         holder, 15, 700);
  head->setObjectName(u"demandHeading"_s);
  results_->addWidget(head);
  if (!any) {
    results_->addWidget(new Note(u"No outstanding dues for the selected month(s)."_s, KvIcon::document, holder));
    return;
  }
  auto *printAll = new QPushButton(u"Print demand receipts"_s, holder);
  printAll->setObjectName(u"demandPrint"_s);
  printAll->setProperty("kind", u"outlined"_s);
  connect(printAll, &QPushButton::clicked, this, [this] { print(); });
  results_->addWidget(printAll, 0, Qt::AlignLeft);
  int i = 0;
  for (const Demand &d : *demands_) {
    auto *body = new QWidget(holder);
    auto *box = new QVBoxLayout(body);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(6);
    // The pay-by date comes from due_ and not from the demand, which is why setDue() has to
    // redraw.
    box->addWidget(greyLine(u"Class "_s + d.classLabel + u" · Pay by "_s + payByText(due_), body));
    for (const DemandLine &l : d.lines) {
      auto *row = new QHBoxLayout;
      row->addWidget(plainLine(l.title + u"  ·  "_s + dueText(l.due), body), 1);
      row->addWidget(plainLine(inrExact(l.amount), body, 13, 500), 0, Qt::AlignTop);
      box->addLayout(row);
    }
    auto *line = new QFrame(body);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(u"color: #E3EAF8;"_s);
    box->addWidget(line);
    auto *total = new QHBoxLayout;
    total->addWidget(plainLine(u"Total Due"_s, body, 14, 700), 1);
    // The same total() is used on the printed notice, so card and paper agree.
    total->addWidget(plainLine(inrExact(d.total()), body, 14, 700));
    box->addLayout(total);
    auto *words = plainLine(amountInWords(d.total()), body, 11, 400, Kv::muted);
    box->addWidget(words);
    auto *card = new KvCard(body, d.student.name() + u" · "_s + d.student.admissionNo, {14, 12, 14, 12}, holder);
    // Named by position from zero, so the names start again at demandCard0 with each redraw.
    card->setObjectName(u"demandCard"_s + QString::number(i++));
    results_->addWidget(card);
  }
}

} // namespace kavrel::fees
