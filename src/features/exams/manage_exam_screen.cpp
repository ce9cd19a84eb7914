/*
 * Lists the exams of one class-year and leads the user down to it: a session and a class give the
 * class-years, and a class-year gives its exams. fetch() reads the sessions and classes, present()
 * stores them and picks a session, and from then on a pick stores its id and starts the next read,
 * loadClassYears() or loadExams(). Search, sort and paging work on the exams already held and send
 * no request. State reaches the screen through redraw(), which rebuilds pickers and rows from the
 * members, so a method sets its members first and redraws after.
 */
#include "features/exams/manage_exam_screen.h"

#include "core/academic/exam_list.h"
#include "core/academic/exam_mgmt.h"
#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/forms/entity_form.h"
#include "core/forms/exam_form_rules.h"
#include "core/net/api_client.h"
#include "core/net/try_load.h"
#include "core/session/session.h"
#include "core/values/class_order.h"
#include "features/common/app_scope.h"
#include "features/common/floating_button.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include "features/exams/exam_pick_kit.h"
#include "features/exams/exams_kit.h"
#include "features/shell/engine_form_screen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::exams {

using namespace academic;

namespace {

// said whether both reads failed, both came back empty, or one of them failed
const QString kReadFailure = u"Could not load sessions and classes."_s;

// Pairs of exam field and label. The sort picker shows the label and hands it back, while sortKey_
// and searchSortExams() use the field, so redraw() translates both ways through this list; labels
// therefore have to stay distinct.
const QList<QPair<QString, QString>> kSorts{
    {u"name"_s, u"Name"_s},           {u"created_at"_s, u"Create Date"_s},     {u"exam_type"_s, u"Exam Type"_s},
    {u"exam_term"_s, u"Exam Term"_s}, {u"start_date"_s, u"Start Date"_s},      {u"end_date"_s, u"End Date"_s},
    {u"marks_include"_s, u"Marks Include"_s}, {u"is_enabled"_s, u"Enabled"_s}};

// Looks the id up in a list of records and gives the name, or an empty string when no id is chosen
// or no record has it. add() uses it to put names beside the ids in the form's starting values.
QString nameOf(const Json &list, const std::optional<QString> &id) {
  if (!id) return {};
  for (const Json &j : listOr(list))
    if (textAt(j, "id") == *id) return textAt(j, "name");
  return {};
}

// One "label: value" text of a row card. Plain text is forced because QLabel otherwise guesses the
// format, and a value that looks like markup would be rendered instead of shown as typed.
QLabel *fact(const QString &label, const QString &value) {
  auto *l = new QLabel(label + u": "_s + value);
  l->setTextFormat(Qt::PlainText);
  l->setStyleSheet(u"color: #4B5A75;"_s);
  return l;
}

} // namespace

// Builds the parts that last as long as the screen. The four boxes pickers_, notes_, controls_ and
// list_ are emptied and refilled by redraw(), while the heading, the search field and the add
// button are made once here and only updated.
ManageExamScreen::ManageExamScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"manageExamScreen"_s);
  // Refresh and F5 read the exam list again, not the sessions and classes
  setRefreshable(false);
  setFailureSentence(kReadFailure);
  setLoadingText(u"Loading sessions and classes"_s);
  auto *refresh = kvBarButton(KvIcon::refresh, u"refreshClassYearExams"_s, u"Refresh"_s);
  refresh->setShortcut(QKeySequence::Refresh);
  connect(refresh, &QToolButton::clicked, this, [this] { loadExams(true); });
  setHeader(new KvAppBar({.title = u"Exams"_s, .actions = {refresh}}, this));
  auto *page = new QWidget;
  auto *pc = new QVBoxLayout(page);
  pc->setContentsMargins(16, 12, 16, 88);
  pc->setSpacing(10);
  pc->addWidget(examText(u"Define the exams a class-year sits — every section of the class shares them. Retire one by "
                         u"unticking Enabled."_s,
                         page, u"color: #4B5A75;"_s));
  // Makes a holder widget and stores its layout in the member passed by reference, so redraw() can
  // later clear that layout without touching the rest of the page.
  auto box = [page](QVBoxLayout *&layout) {
    auto *w = new QWidget(page);
    layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    return w;
  };
  pc->addWidget(new KvCard(box(pickers_), u"Exam"_s));
  pc->addWidget(box(notes_));
  listPart_ = new QWidget(page);
  auto *lc = new QVBoxLayout(listPart_);
  lc->setContentsMargins(0, 0, 0, 0);
  lc->setSpacing(10);
  heading_ = examText(QString(), listPart_, u"font-weight: 700; font-size: 14pt;"_s);
  heading_->setObjectName(u"classYearExamHeading"_s);
  lc->addWidget(heading_);
  // The search field stands outside the boxes that redraw() clears. Each typed letter redraws the
  // list through setQuery(), and a field rebuilt at that moment would lose the focus and the
  // cursor.
  search_ = new QLineEdit(listPart_);
  search_->setObjectName(u"classYearExamSearch"_s);
  search_->setPlaceholderText(u"Search"_s);
  search_->setAccessibleName(u"Search"_s);
  search_->setClearButtonEnabled(true);
  connect(search_, &QLineEdit::textChanged, this, [this](const QString &q) { setQuery(q); });
  lc->addWidget(search_);
  auto *controls = new QWidget(listPart_);
  controls_ = new QVBoxLayout(controls);
  controls_->setContentsMargins(0, 0, 0, 0);
  lc->addWidget(controls);
  auto *rows = new QWidget(listPart_);
  list_ = new QVBoxLayout(rows);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(8);
  lc->addWidget(rows);
  pc->addWidget(listPart_);
  pc->addStretch(1);
  setContent(readableScroll(page, 960));
  add_ = addFloatingButton(this, u"plus"_s, u"Add New Exam"_s, u"addClassYearExam"_s);
  connect(add_, &QPushButton::clicked, this, [this] { add(); });
  // Must stay last: redraw() uses the four box layouts, listPart_ and add_ without checking them,
  // and they are set only by the lines above.
  redraw();
}

// F5 is handled here and goes no further; other keys are passed to QWidget. Like the refresh
// button it asks for a fresh read, so the GET cache is not used.
void ManageExamScreen::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F5) {
    loadExams(true);
    return;
  }
  QWidget::keyPressEvent(e);
}

// each read gives an empty list when it fails. With both lists empty the screen has nothing to
// offer and says so: on the failure page with its retry when a read failed, in the empty state
// when both were read (a school with no sessions and no classes yet); one failed read beside a
// list that came is said in the note over the pickers, which still offer what was read.
QCoro::Task<Json> ManageExamScreen::fetch() {
  AppScope *scope = AppScope::of(this);
  // A throw is how fetch() reports that there is nothing to present.
  if (!scope || !scope->session) throw std::runtime_error("Not signed in.");
  // Retry reads past the GET cache
  auto api = std::make_shared<KavrelApi>(freshRead() ? scope->session->client.fresh() : scope->session->client);
  // Both reads are made before the first await, so neither depends on the other's result. The
  // lambdas share ownership of the api object and keep it alive while they need it.
  auto sessionsRead = tryLoad<ErpApi::List>([api] { return api->erp.academicYears(); });
  auto classesRead = tryLoad<ErpApi::List>([api] { return api->erp.classes(); });
  const auto sessions = co_await std::move(sessionsRead);
  const auto classes = co_await std::move(classesRead);
  // A failed read is stored as an empty list, which alone would look like a school that has none,
  // so "partial" carries the difference. With the sessions read and the classes failed, the result
  // has sessions, no classes and partial true, and present() still fills the session picker.
  const Json out{{"sessions", Json(sessions.value_or(ErpApi::List{}))},
                 {"classes", Json(classesInOrder(classes.value_or(ErpApi::List{})))},
                 {"partial", !sessions || !classes}};
  if (out["sessions"].empty() && out["classes"].empty() && (!sessions || !classes))
    throw std::runtime_error("neither sessions nor classes");
  co_return out;
}

// Takes over what fetch() returned and chooses a session: the first one marked is_current, else
// the first in the list, else none. With three sessions of which the second is current, the second
// is chosen. No class is chosen here, so the exams wait for pickClass().
void ManageExamScreen::present(const Json &data) {
  sessions_ = data.at("sessions");
  classes_ = data.at("classes");
  sessionId_.reset();
  for (const Json &s : sessions_)
    if (isTrueAt(s, "is_current")) {
      sessionId_ = textAt(s, "id");
      break;
    }
  if (!sessionId_ && !sessions_.empty()) sessionId_ = textAt(sessions_[0], "id");
  redraw();
  // Comes after redraw(), which empties the notes box and the other boxes before it fills them.
  if (data.value("partial", false)) noteFailure(kReadFailure);
  if (sessions_.empty() && classes_.empty()) {
    // The action is kept by the empty state and may run later, so it holds a QPointer, which turns
    // null when the screen is destroyed.
    QPointer<ManageExamScreen> self(this);
    showEmpty({.text = kReadFailure, .actionLabel = u"Retry"_s, .action = [self] {
                 if (self) self->askedReload();
               }});
  }
}

// Reads the class-years of the chosen class in the chosen session, takes the first and goes on to
// its exams. The old years, choice and exams are dropped and redrawn before the read, so nothing
// of the former class stays under the new one's name. Without a class it ends there, with the list
// cleared.
QCoro::Task<void> ManageExamScreen::loadClassYears() {
  classYears_ = Json::array();
  classYearId_.reset();
  exams_ = Json::array();
  redraw();
  if (!classId_) co_return;
  KavrelApi *api = examsApi(this);
  if (!api) co_return;
  QPointer self(this);
  // Copies of the choice as it was when the read began. The members can change during the await,
  // and the comparison after it needs the old values.
  const QString classId = *classId_;
  const std::optional<QString> session = sessionId_;
  auto read = tryLoad<ErpApi::List>([api, classId, session] { return api->erp.classDetails(classId, session); });
  const auto years = co_await std::move(read);
  // a reply for a class or session no longer chosen is dropped
  if (!self || classId_ != classId || sessionId_ != session) co_return;
  // A failed read counts as no years, so no class-year is chosen, loadExams() returns at once and
  // the list part stays hidden.
  classYears_ = Json(years.value_or(ErpApi::List{}));
  if (!classYears_.empty()) classYearId_ = textAt(classYears_[0], "id");
  redraw();
  co_await loadExams();
}

// Reads the exams of the chosen class-year; fresh reads past the GET cache. A redraw before the
// await shows the busy bar and one after it shows the outcome. On failure exams_ keeps its last
// value, but the error note takes the place of the rows.
QCoro::Task<void> ManageExamScreen::loadExams(bool fresh) {
  if (!classYearId_) co_return;
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) co_return;
  const QString classYear = *classYearId_;
  loadingExams_ = true;
  error_.reset();
  redraw();
  QPointer self(this);
  try {
    KavrelApi api(fresh ? scope->session->client.fresh() : scope->session->client);
    ErpApi::ExamFilter filter;
    filter.classYearDetailId = classYear;
    auto read = api.erp.formalExams(filter);
    const auto exams = co_await std::move(read);
    // The screen may have been destroyed during the await, so self is tested before any member is
    // touched, here and in the handler below.
    if (!self) co_return;
    // The user may have picked another class-year while this read ran; its exams are then not
    // stored, since they belong to a year no longer shown.
    if (classYearId_ == classYear) exams_ = Json(exams);
  } catch (const std::exception &) {
    if (!self) co_return;
    error_ = u"Couldn't load the exam list."_s;
  }
  loadingExams_ = false;
  redraw();
}

void ManageExamScreen::pickSession(const QString &id) {
  sessionId_ = id;
  loadClassYears();
}

void ManageExamScreen::pickClass(const QString &id) {
  classId_ = id;
  loadClassYears();
}

// Goes back to page 1, as the page number belonged to the former year's list. The years themselves
// are kept, so only the exams are read.
void ManageExamScreen::pickClassYear(const QString &id) {
  classYearId_ = id;
  page_ = 1;
  loadExams();
}

// The same text again changes nothing, so the page the user is on is kept. A new text starts at
// page 1, because the number of matches, and with it the number of pages, may differ.
void ManageExamScreen::setQuery(const QString &q) {
  if (query_ == q) return;
  query_ = q;
  page_ = 1;
  redraw();
}

void ManageExamScreen::setSort(const QString &key) {
  sortKey_ = key;
  page_ = 1;
  redraw();
}

void ManageExamScreen::flipDirection() {
  ascending_ = !ascending_;
  page_ = 1;
  redraw();
}

void ManageExamScreen::setPageSize(int size) {
  pageSize_ = size;
  page_ = 1;
  redraw();
}

// Stores the number as given. The pager buttons stay within the range because redraw() disables
// them at either end.
void ManageExamScreen::goToPage(int page) {
  page_ = page;
  redraw();
}

// The whole list after search and sort, before paging. It is worked out anew from exams_ on each
// call, as are the page, the page count and the rows below, so they agree with each other without
// a stored copy to keep in step.
Json ManageExamScreen::searched() const { return searchSortExams(exams_, ascending_, query_, sortKey_); }
Json ManageExamScreen::shownRows() const { return pageOf(searched(), page_, pageSize_).rows; }
int ManageExamScreen::shownPage() const { return pageOf(searched(), page_, pageSize_).page; }
int ManageExamScreen::pages() const { return pageOf(searched(), page_, pageSize_).pages; }

// The limit on internal exams, taken from the chosen class-year's max_internal_exam. The field is
// read as text and parsed: "3" gives 3, while text that is not a whole number gives nothing, as
// does having no year chosen.
std::optional<qint64> ManageExamScreen::cap() const {
  for (const Json &y : classYears_)
    if (classYearId_ && textAt(y, "id") == *classYearId_) {
      bool ok = false;
      const qint64 n = textAt(y, "max_internal_exam").toLongLong(&ok);
      if (ok) return n;
    }
  return std::nullopt;
}

// Counts the exams of four types that use up the cap. It goes over exams_ and not the search
// result, so typing a search does not change the number: a unit_test, a practical and an exam of
// another type give 2.
int ManageExamScreen::internalUsed() const {
  int n = 0;
  for (const Json &e : exams_) {
    const QString t = textAt(e, "exam_type");
    n += t == u"internal" || t == u"unit_test" || t == u"mid_term" || t == u"practical" ? 1 : 0;
  }
  return n;
}

// A cap of 0 is treated like no cap. With 3 the heading reads "Exam List · Max 3 Internal Exam
// Allowed", with 0 or nothing just "Exam List".
QString ManageExamScreen::headingText() const {
  const auto c = cap();
  return c && *c != 0 ? u"Exam List · Max "_s + QString::number(*c) + u" Internal Exam Allowed"_s : u"Exam List"_s;
}

// The first part follows the search and the page, the second counts the whole class-year. With a
// cap of 3 and two internal exams it ends in " · 2/3 internal used"; without a cap, or with 0,
// that part is left out.
QString ManageExamScreen::footerText() const {
  const Json all = searched();
  QString text = showingText(pageOf(all, page_, pageSize_), int(all.size()));
  const auto c = cap();
  if (c && *c != 0) text += u" · "_s + QString::number(internalUsed()) + u"/"_s + QString::number(*c) + u" internal used"_s;
  return text;
}

// Opens the form for a new exam, filled with the session, class and class-year chosen here, as
// names and as ids. It does nothing without a class-year, which the exam would belong to; the add
// button is hidden then too.
void ManageExamScreen::add() {
  const EntityForm *form = entityFormFor(u"/exam-management/manage-exam/new"_s);
  if (!form || !classYearId_) return;
  Json initial = Json::object();
  initial["session"] = ss(nameOf(sessions_, sessionId_));
  initial["_session_name"] = ss(nameOf(sessions_, sessionId_));
  initial["className"] = ss(nameOf(classes_, classId_));
  initial["_class_name"] = ss(nameOf(classes_, classId_));
  initial["_class_id"] = ss(classId_.value_or(QString()));
  initial["_class_year_detail_id"] = ss(*classYearId_);
  initial["_academic_year_id"] = ss(sessionId_.value_or(QString()));
  QPointer self(this);
  // Runs after the form page was opened, when this screen may already be gone, hence the test of
  // self.
  openExamPage(this, entityFormBuilder(*form, initial)(this), [self] {
    if (self) self->loadExams();
  });
}

void ManageExamScreen::edit(const Json &exam) {
  const EntityForm *form = entityFormFor(u"/exam-management/manage-exam/edit"_s);
  if (!form) return;
  QPointer self(this);
  openExamPage(this, entityFormBuilder(*form, forms::classYearExamEditPrefill(exam))(this), [self] {
    if (self) self->loadExams();
  });
}

// One exam as a card: name and edit button on top, its facts below in a layout that wraps. The
// card is built afresh at each redraw, so it holds no state of its own.
QWidget *ManageExamScreen::rowCard(const Json &exam) {
  auto *inner = new QWidget;
  auto *c = new QVBoxLayout(inner);
  c->setContentsMargins(0, 0, 0, 0);
  c->setSpacing(6);
  auto *top = new QHBoxLayout;
  // An exam counts as enabled unless isFalseAt() finds the field false, whereas Marks Include
  // below needs a true value to read Yes. A disabled exam stays in the list with its name in grey.
  const bool enabled = !isFalseAt(exam, "is_enabled");
  auto *name = examText(textAt(exam, "name"), inner,
                        enabled ? u"font-weight: 700; color: #0F172A;"_s : u"font-weight: 700; color: #94A3B8;"_s);
  top->addWidget(name, 1);
  auto *pen = new QToolButton(inner);
  pen->setObjectName(u"editClassYearExam"_s);
  pen->setIcon(kvKeyIcon(u"edit"_s, kvColor(Kv::brand)));
  pen->setToolTip(u"Edit"_s);
  pen->setAccessibleName(u"Edit "_s + textAt(exam, "name"));
  pen->setAutoRaise(true);
  QPointer self(this);
  // The exam is captured by value, as redraw() walks a temporary list of rows that is gone by the
  // time the button is clicked.
  connect(pen, &QToolButton::clicked, this, [self, exam] {
    if (self) self->edit(exam);
  });
  top->addWidget(pen);
  c->addLayout(top);
  auto *facts = new QWidget(inner);
  auto *fl = new FlowLayout(facts, 14);
  const QString type = examTypeLabel(member(exam, "exam_type"));
  const QString term = textAt(exam, "exam_term");
  fl->addWidget(fact(u"Create Date"_s, fmtManageExamDate(member(exam, "created_at"))));
  // A type without a label of its own is shown by its raw key rather than left blank.
  fl->addWidget(fact(u"Exam Type"_s, type.isEmpty() ? textAt(exam, "exam_type") : type));
  fl->addWidget(fact(u"Exam Term"_s, term.isEmpty() ? u"—"_s : term));
  fl->addWidget(fact(u"Start Date"_s, fmtManageExamDate(member(exam, "start_date"))));
  fl->addWidget(fact(u"End Date"_s, fmtManageExamDate(member(exam, "end_date"))));
  fl->addWidget(fact(u"Marks Include"_s, isTrueAt(exam, "marks_include") ? u"Yes"_s : u"No"_s));
  fl->addWidget(fact(u"Enabled"_s, enabled ? u"Yes"_s : u"No"_s));
  c->addWidget(facts);
  auto *card = new KvCard(inner);
  card->setObjectName(u"classYearExamRow"_s);
  return card;
}

// Empties the four boxes and fills them from the members. Without a class-year it stops after the
// pickers and notes, with the list part hidden. The loading and error state is also set as dynamic
// properties, where it can be read from outside the class.
void ManageExamScreen::redraw() {
  setProperty("loading", loadingExams_);
  setProperty("loadError", error_.value_or(QString()));
  clearBox(pickers_);
  clearBox(notes_);
  clearBox(controls_);
  clearBox(list_);
  add_->setVisible(classYearId_.has_value());
  QPointer self(this);
  std::vector<Choice> sessions;
  for (const Json &s : sessions_) {
    const QString name = textAt(s, "name");
    // A session without a name is offered by its code.
    sessions.push_back({textAt(s, "id"), name.isEmpty() ? textAt(s, "code") : name});
  }
  auto *sp = new KvPicker({.label = u"Session"_s,
                           .value = sessionId_,
                           .choices = sessions,
                           .onChanged = afterPick(this, [this](QString id) { pickSession(id); }),
                           .labelAbove = true});
  sp->setObjectName(u"classYearSession"_s);
  pickers_->addWidget(sp);
  std::vector<Choice> classes;
  for (const Json &c : classes_) classes.push_back({textAt(c, "id"), textAt(c, "name")});
  auto *cp = new KvPicker({.label = u"Class"_s,
                           .value = classId_,
                           .choices = classes,
                           .onChanged = afterPick(this, [this](QString id) { pickClass(id); }),
                           .labelAbove = true});
  cp->setObjectName(u"classYearClass"_s);
  pickers_->addWidget(cp);
  std::vector<Choice> years;
  for (const Json &y : classYears_) {
    const QString name = textAt(y, "name");
    // A class-year without a name is offered by its number: year_no 2 gives "Year 2".
    years.push_back({textAt(y, "id"), name.isEmpty() ? u"Year "_s + textAt(y, "year_no") : name});
  }
  auto *yp = new KvPicker({.label = u"Class (Year/Semester)"_s,
                           .value = classYearId_,
                           .choices = years,
                           .onChanged = afterPick(this, [this](QString id) { pickClassYear(id); }),
                           .emptyHint = classId_ ? u"No years configured"_s : u"Pick a class first"_s,
                           .labelAbove = true});
  yp->setObjectName(u"classYearPicker"_s);
  pickers_->addWidget(yp);

  if (!classId_) {
    notes_->addWidget(new Note(u"Select a session, class and year to list its exams."_s, KvIcon::document));
  } else if (classYears_.empty() && !loadingExams_) {
    notes_->addWidget(new Note(
        u"This class has no year/semester configured. Add one under Academics → Add Class Details first."_s,
        KvIcon::warning));
  }
  listPart_->setVisible(classYearId_.has_value());
  if (!classYearId_) return;
  heading_->setText(headingText());

  // the sort and the page size share a line, and stand one over the other on a phone
  auto *row = new QWidget;
  auto *rl = new StackingRow(440);
  row->setLayout(rl);
  auto *sorting = new QWidget;
  auto *sl = new QHBoxLayout(sorting);
  sl->setContentsMargins(0, 0, 0, 0);
  sl->setSpacing(10);
  QStringList sortLabels;
  QString sortShown;
  for (const auto &[key, label] : kSorts) {
    sortLabels << label;
    if (key == sortKey_) sortShown = label;
  }
  auto *sort = new KvChoice({.label = u"Sort by"_s,
                             .value = sortShown,
                             .options = sortLabels,
                             .onChanged = afterPick(this, [this](QString label) {
                               // The picker returns the label, so it is turned back into its
                               // field: "Create Date" becomes created_at before setSort() is
                               // called.
                               for (const auto &[key, l] : kSorts)
                                 if (l == label) setSort(key);
                             }),
                             .labelAbove = true});
  sort->setObjectName(u"classYearSort"_s);
  sl->addWidget(sort, 1);
  auto *dir = new QToolButton;
  dir->setObjectName(u"classYearDirection"_s);
  dir->setText(ascending_ ? u"↑"_s : u"↓"_s);
  dir->setToolTip(ascending_ ? u"Ascending"_s : u"Descending"_s);
  dir->setAccessibleName(dir->toolTip());
  connect(dir, &QToolButton::clicked, this, [self] {
    // flipDirection() redraws, and that clears the box this button sits in. The call is queued so
    // that it runs after the button has finished handling its click; self is tested again because
    // the screen may go in between.
    if (self) QMetaObject::invokeMethod(self, [self] { if (self) self->flipDirection(); }, Qt::QueuedConnection);
  });
  sl->addWidget(dir, 0, Qt::AlignBottom);
  rl->addWidget(sorting);
  auto *show = new KvChoice({.label = u"Show"_s,
                             .value = QString::number(pageSize_),
                             .options = {u"10"_s, u"25"_s, u"50"_s},
                             .onChanged = afterPick(this, [this](QString n) { setPageSize(n.toInt()); }),
                             .labelAbove = true});
  show->setObjectName(u"classYearPageSize"_s);
  rl->addWidget(show);
  controls_->addWidget(row);

  // Loading comes before an error, and an error before the rows, so one of the three is shown at a
  // time. The footer below is added in each case.
  if (loadingExams_) {
    list_->addWidget(busyBar(u"Loading the exams"_s), 0, Qt::AlignHCenter);
  } else if (error_) {
    list_->addWidget(new Note(*error_, KvIcon::cloudOff));
  } else {
    const Json rows = shownRows();
    for (const Json &exam : rows) list_->addWidget(rowCard(exam));
    if (rows.empty()) list_->addWidget(new Note(u"No data available in table"_s, KvIcon::document));
  }
  // the count and the pager share a line, the pager below at the right on a phone
  auto *footer = new QWidget;
  auto *footLine = new StackingRow(440);
  footer->setLayout(footLine);
  auto *shownText = examText(footerText(), footer, u"color: #4B5A75;"_s);
  shownText->setObjectName(u"classYearFooter"_s);
  footLine->addWidget(shownText);
  auto *pager = new QWidget(footer);
  auto *fl = new QHBoxLayout(pager);
  fl->setContentsMargins(0, 0, 0, 0);
  fl->addStretch(1);
  // The page and count come from pageOf() and not from page_, so the text, the buttons and the
  // rows rest on the same result. On page 1 of 3 Previous is off and Next leads to 2; on page 3
  // Next is off.
  const int at = shownPage(), count = pages();
  auto *prev = new QPushButton(u"Previous"_s, footer);
  prev->setObjectName(u"classYearPrevious"_s);
  prev->setProperty("kind", u"text"_s);
  prev->setIcon(kvIcon(KvIcon::back, Kv::brand, 16));
  prev->setEnabled(at >= 2);
  connect(prev, &QPushButton::clicked, this, [self, at] {
    // Queued for the same reason as the direction button: goToPage() redraws and clears the pager.
    // The page is captured as it was drawn, so the step is counted from the number the user saw.
    if (self) QMetaObject::invokeMethod(self, [self, at] { if (self) self->goToPage(at - 1); }, Qt::QueuedConnection);
  });
  fl->addWidget(prev);
  auto *pageText = examText(QString::number(at) + u" / "_s + QString::number(count), footer);
  pageText->setObjectName(u"classYearPageText"_s);
  pageText->setWordWrap(false);
  fl->addWidget(pageText);
  auto *next = new QPushButton(u"Next"_s, footer);
  next->setObjectName(u"classYearNext"_s);
  next->setProperty("kind", u"text"_s);
  next->setIcon(kvIcon(KvIcon::forward, Kv::brand, 16));
  next->setEnabled(at < count);
  connect(next, &QPushButton::clicked, this, [self, at] {
    if (self) QMetaObject::invokeMethod(self, [self, at] { if (self) self->goToPage(at + 1); }, Qt::QueuedConnection);
  });
  fl->addWidget(next);
  footLine->addWidget(pager);
  list_->addWidget(footer);
}

} // namespace kavrel::exams
