/*
 * Loads the classes and the staff together, then the chosen class's grid and the unmatched
 * mappings as two separate reads, each drawn into a box of its own. present settles classId_ and
 * starts both reads. The redraw functions rebuild their widgets from the members, so a change goes
 * into the members first and a redraw follows. setPrimary, addOther and end mark the work in
 * savingCell_ or acting_ and hand a request to change, which clears the marks and reloads the grid
 * quietly. The coroutines that draw check that the screen still exists once they have waited.
 */
#include "features/academics/subjects_teachers_screen.h"

#include "core/api/erp_api.h"
#include "core/net/api_error.h"
#include "core/values/class_order.h"
#include "features/academics/academics_kit.h"
#include "features/academics/teacher_sheet.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/readable_scroll.h"
#include "features/common/save_failure.h"
#include "features/common/snack.h"
#include "features/shell/open_by_href.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::academics {

namespace {

// Shown for a failed page load whatever was thrown, since failureText ignores the message it is
// given.
const QString refsFailed = u"Couldn't load the classes and staff."_s;
// Both the recorded error of loadGrid and the fallback in redrawGrid when there is neither a grid
// nor an error.
const QString gridFailed = u"Couldn't load this class's subjects and teachers."_s;

// A cloud-off icon, the sentence and the way to try again.
QWidget *failureRow(const QString &text, QWidget *parent, const QString &name) {
  auto *w = new QWidget(parent);
  w->setObjectName(name);
  auto *row = new QHBoxLayout(w);
  row->setContentsMargins(0, 8, 0, 8);
  auto *glyph = new QLabel(w);
  glyph->setPixmap(kvPixmap(KvIcon::cloudOff, Kv::muted, 22, w->devicePixelRatioF()));
  row->addWidget(glyph, 0, Qt::AlignTop);
  auto *col = new QVBoxLayout;
  col->addWidget(plainLine(text, w, Kv::ink, 13.5, 600));
  col->addWidget(plainLine(u"Pull down to try again"_s, w, Kv::muted, 12));
  row->addLayout(col, 1);
  return w;
}

QWidget *messageRow(const QString &title, const QString &text, QWidget *parent, const QString &name) {
  auto *w = new QWidget(parent);
  w->setObjectName(name);
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 8, 0, 8);
  auto *head = plainLine(title, w, Kv::ink, 14, 700);
  head->setObjectName(u"messageTitle"_s);
  col->addWidget(head);
  col->addWidget(plainLine(text, w, Kv::muted, 13));
  return w;
}

// Turns a stored role key into its label, so "lab" reads "Lab". A key not listed here comes back
// as it is, so the name still gets something in its brackets.
QString roleText(const QString &role) {
  if (role == u"primary") return u"Subject teacher"_s;
  if (role == u"co-teacher") return u"Co-teacher"_s;
  if (role == u"lab") return u"Lab"_s;
  return role;
}

} // namespace

// Builds the parts that stay for the screen's life: three empty boxes and the footer. Later
// redraws clear the layouts inside the boxes and leave the boxes alone, so bar, grid and unmatched
// mappings keep this order whichever reply comes first.
SubjectsTeachersScreen::SubjectsTeachersScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"subjectsTeachersScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Subjects & Teachers"_s, .actions = {refreshButton()}}, this));
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(12);
  col->addWidget(plainLine(u"Who teaches each subject in each section. Students and parents see this as My Teachers."_s, page));
  bar_ = new QWidget(page);
  // A layout constructed with a widget installs itself there, so no pointer is kept and the
  // redraws reach it through bar_->layout().
  new QVBoxLayout(bar_);
  bar_->layout()->setContentsMargins(0, 0, 0, 0);
  col->addWidget(bar_);
  gridBox_ = new QWidget(page);
  auto *gb = new QVBoxLayout(gridBox_);
  gb->setContentsMargins(0, 0, 0, 0);
  gb->setSpacing(12);
  col->addWidget(gridBox_);
  unmatchedBox_ = new QWidget(page);
  new QVBoxLayout(unmatchedBox_);
  unmatchedBox_->layout()->setContentsMargins(0, 0, 0, 0);
  col->addWidget(unmatchedBox_);

  auto *footer = new QLabel(page);
  footer->setObjectName(u"footer"_s);
  footer->setWordWrap(true);
  footer->setTextFormat(Qt::RichText); // our own words with two links; no server text
  // The hrefs are routes of this application. QLabel leaves external opening off by default, so a
  // click arrives as linkActivated and goes to openModuleByHref.
  footer->setText(u"Class teachers are set on <a href=\"/academics/class\">Add Class</a>. The "
                  "<a href=\"/timetable\">timetable generator</a> places each subject's teacher first."_s);
  footer->setTextInteractionFlags(Qt::TextBrowserInteraction);
  setTextColor(footer, Kv::muted);
  connect(footer, &QLabel::linkActivated, this, [this](const QString &href) { openModuleByHref(this, href); });
  col->addWidget(footer);
  col->addStretch(1);
  setContent(readableScroll(page, 960));
}

QString SubjectsTeachersScreen::failureText(const QString &) const { return refsFailed; }

// Gathers what the page needs before a class can be chosen. Classes and staff are required, while
// years and sections may fail and merely shorten or widen the offer. The result is one Json, with
// keys classes and teachers, which present takes apart again.
QCoro::Task<Json> SubjectsTeachersScreen::fetch() {
  ApiClient *base = sessionClientOf(this);
  if (!base) throw ApiError(0, u"Not signed in."_s);
  ErpApi erp(freshRead() ? base->fresh() : *base);
  std::vector<Json> years;
  try {
    years = co_await erp.academicYears();
  } catch (...) {
    years.clear(); // no years: every class is listed
  }
  // QCoro tasks start when called, so these three requests run side by side and the awaits below
  // just collect them. The years were awaited earlier and do not overlap with them.
  auto classesTask = erp.classes();
  auto staffTask = erp.allStaff();
  auto sectionsTask = erp.sections();
  // An ApiError from classes or staff is held here until the other started reads have been
  // awazited, so they are not abandoned halfway while erp goes out of scope.
  std::optional<ApiError> failure;
  std::vector<Json> classes;
  std::vector<StaffRecord> staff;
  try {
    classes = co_await classesTask;
  } catch (const ApiError &e) {
    failure = e;
  }
  try {
    staff = co_await staffTask;
  } catch (const ApiError &e) {
    // The first failure wins: if classes and staff both fail, the error thrown is the one from the
    // classes.
    if (!failure) failure = e;
  }
  std::vector<Json> sections;
  try {
    sections = co_await sectionsTask;
  } catch (...) {
    sections.clear(); // no sections: only the school's own classes are offered
  }
  if (failure) throw *failure;
  // activeTeachers takes Json rows, so the typed records are turned back into rows with the four
  // fields id, first_name, last_name and status. A missing last name becomes an empty string and
  // not null.
  Json staffRows = Json::array();
  for (const StaffRecord &s : staff)
    staffRows.push_back(Json{{"id", ss(s.id)}, {"first_name", ss(s.firstName)},
                             {"last_name", ss(s.lastName.value_or(QString()))}, {"status", ss(s.status)}});
  // Flattened to id and name because the result travels to present as Json.
  Json teachers = Json::array();
  for (const ActiveTeacher &t : activeTeachers(staffRows.get<std::vector<Json>>()))
    teachers.push_back(Json{{"id", ss(t.id)}, {"name", ss(t.name)}});
  // a college's batches stand in no class: they come under their programme's name
  Json offered = currentSessionClasses(classes, years);
  // These go after the school's own classes, so the first entry, which present picks by default,
  // is a school class whenever there is one.
  for (Json &named : namedClassesOf(sections))
    offered.push_back(std::move(named));
  co_return Json{{"classes", offered}, {"teachers", teachers}};
}

// Takes over a finished load, both the first and a refresh. It sets the members, draws once, and
// then starts the two further reads without waiting for them; each draws its own part when it is
// done.
void SubjectsTeachersScreen::present(const Json &data) {
  classes_ = data["classes"].get<std::vector<Json>>();
  teachers_.clear();
  for (const Json &t : data["teachers"]) teachers_.push_back({qs(t["id"].get<std::string>()), qs(t["name"].get<std::string>())});
  // A refresh keeps the chosen class if it is still listed. With classes 5, 6 and 7 and 6 chosen,
  // 6 stays; if 6 has gone, the choice falls to 5, the first. With no classes it becomes nullopt,
  // and no grid is asked for.
  bool kept = false;
  for (const Json &c : classes_) kept = kept || (classId_ && textOf(c.value("id", Json(""))) == *classId_);
  if (!kept) classId_ = classes_.empty() ? std::nullopt : std::optional<QString>(textOf(classes_.front().value("id", Json(""))));
  empty_ = classes_.empty();
  redrawBar();
  redrawGrid();
  loadUnmatched();
  // A loud load, so the grid drawn before the refresh gives way to the loading bar.
  if (classId_) loadGrid(false);
}

QString SubjectsTeachersScreen::className() const {
  return grid_ ? grid_->className : QString();
}

// Choosing the class already chosen returns at once, so it neither drops the grid on show nor
// sends a request.
void SubjectsTeachersScreen::chooseClass(const QString &id) {
  if (classId_ && *classId_ == id) return;
  classId_ = id;
  redrawBar();
  loadGrid(false);
}

// Reads the grid of the chosen class. A loud load drops the old grid and shows the loading bar; a
// quiet one, used after a change, leaves the old grid on show until the reply is in.
QCoro::Task<void> SubjectsTeachersScreen::loadGrid(bool quiet) {
  if (!classId_) co_return;
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  // A copy, because classId_ can change while the request is under way; the copy is what the reply
  // is checked against.
  const QString klass = *classId_;
  if (!quiet) {
    gridBusy_ = true;
    grid_.reset();
  }
  gridError_.reset();
  redrawGrid();
  QPointer<SubjectsTeachersScreen> self(this);
  // A quiet load follows a write, so it always goes through the fresh client: a cached reply could
  // bring back the grid as it was before the change.
  ErpApi erp(freshRead() || quiet ? client->fresh() : *client);
  std::optional<TeachingGrid> got;
  try {
    got = co_await erp.teachingGrid(klass);
  } catch (...) {
    // The kind of error is not kept. An empty got is the sign of failure for the code below.
    got.reset();
  }
  // Suppose A is asked for and B is chosen before A answers. A's reply finds B in classId_ and
  // leaves without touching gridBusy_, which by then belongs to B's load; clearing it here would
  // take down the loading bar too early.
  if (!self || !classId_ || *classId_ != klass) co_return; // a reply for a class no longer chosen
  gridBusy_ = false;
  if (got) grid_ = std::move(got);
  else {
    // This holds for a quiet load too: if the read after a change fails, the old grid is dropped
    // and the error row takes its place, so names that may be out of date do not stay up.
    grid_.reset();
    gridError_ = gridFailed;
  }
  // The bar is redrawn along with the grid because its checkbox and its summary line are counted
  // from grid_.
  redrawBar();
  redrawGrid();
}

// Runs apart from fetch, so the page neither waits for this list nor fails with it.
QCoro::Task<void> SubjectsTeachersScreen::loadUnmatched() {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer<SubjectsTeachersScreen> self(this);
  ErpApi erp(once(this, *client));
  try {
    // The reply goes into a local first: the member may be touched only after the check that the
    // screen is still there.
    std::vector<UnmatchedMapping> got = co_await erp.unmatchedSubjectMappings();
    if (!self) co_return;
    unmatched_ = std::move(got);
    redrawUnmatched();
  } catch (...) {
    // the old mappings are a reminder; without them the page is whole
  }
}

// Rebuilds the class picker and, once a grid has arrived, the checkbox and the summary below it.
// With no classes a message takes the place of all three.
void SubjectsTeachersScreen::redrawBar() {
  clearLayout(bar_->layout());
  if (empty_) {
    bar_->layout()->addWidget(messageRow(u"No classes in this session yet"_s,
                                         u"Add classes and sections first, then assign teachers here."_s, bar_, u"noClasses"_s));
    return;
  }
  std::vector<Choice> choices;
  for (const Json &c : classes_) {
    // The null test is needed beside contains: a name stored as null is present in the object, and
    // it should fall through to "Class" just as a missing one does.
    const QString name = c.is_object() && c.contains("name") && !c["name"].is_null() ? textOf(c["name"]) : QString();
    choices.push_back({textOf(c.value("id", Json(""))), name.isEmpty() ? u"Class"_s : name});
  }
  auto *picker = new KvPicker({.label = u"Class"_s, .value = classId_, .choices = choices,
                               .onChanged = [this](QString id) { chooseClass(id); }, .hint = u"Class"_s});
  picker->setObjectName(u"classPicker"_s);
  bar_->layout()->addWidget(picker);
  // Everything from here on is counted from the grid, so while none is held the bar is the picker
  // alone.
  if (!grid_) return;
  const int untaught = grid_->untaughtCount();
  // The checkbox appears when the subjects are school-wide and at least one of them is untaught
  // here. Otherwise ticking it would add nothing to the list.
  if (grid_->schoolWideSubjects && untaught > 0) {
    auto *all = new QCheckBox(u"Show subjects this class doesn't take yet ("_s + QString::number(untaught) + u')', bar_);
    all->setObjectName(u"showAll"_s);
    // Set before the signal is connected, so restoring the remembered tick on a rebuild does not
    // run the handler and redraw the grid.
    all->setChecked(showAll_);
    connect(all, &QCheckBox::toggled, this, [this](bool on) {
      // No request is needed: the grid already holds the untaught subjects, and visibleSubjects
      // chooses from them by this flag.
      showAll_ = on;
      redrawGrid();
    });
    bar_->layout()->addWidget(all);
  }
  auto *summary = plainLine(unassignedSummary(grid_->unassigned, qint64(grid_->sections.size())), bar_,
                        grid_->unassigned == 0 ? Kv::okText : Kv::warnText, 13, 600);
  summary->setObjectName(u"summary"_s);
  bar_->layout()->addWidget(summary);
}

// Draws one state of the grid, and the first test that fits wins. Busy has to come before the
// missing grid, because a loud load has just emptied grid_ and would otherwise show the error row
// while the request is still running.
void SubjectsTeachersScreen::redrawGrid() {
  QLayout *box = gridBox_->layout();
  clearLayout(box);
  setProperty("loading", gridBusy_); // the grid's own load, for whoever waits on the screen
  if (empty_ || !classId_) return;
  if (gridBusy_) {
    box->addWidget(loadingBar(gridBox_, u"gridLoading"_s));
    return;
  }
  // A grid can be missing with no error recorded, for instance before the first load has begun;
  // the same sentence serves then.
  if (gridError_ || !grid_) {
    QWidget *row = failureRow(gridError_.value_or(gridFailed), gridBox_, u"gridError"_s);
    row->setProperty("loadError", gridError_.value_or(gridFailed));
    box->addWidget(row);
    return;
  }
  // Refers into grid_, so nothing below may replace or reset the grid while the cards are being
  // built.
  const TeachingGrid &g = *grid_;
  if (g.sections.empty()) {
    box->addWidget(messageRow(g.className + u" has no sections"_s, u"Add a section on Add Class first."_s, gridBox_, u"noSections"_s));
    return;
  }
  if (g.subjects.empty()) {
    box->addWidget(messageRow(g.className + u" has no subjects"_s, u"Add the subjects this class is taught first."_s, gridBox_,
                              u"noSubjects"_s));
    return;
  }
  const std::vector<TeachingGrid::Subject> visible = g.visibleSubjects(showAll_);
  // Subjects exist but none is visible, which is a different case from having no subjects, so the
  // text points to the checkbox instead of to adding subjects.
  if (visible.empty()) {
    box->addWidget(messageRow(u"No subject has a teacher in this class yet"_s,
                              u"Tick \"Show subjects this class doesn't take yet\" to assign one."_s, gridBox_, u"noVisible"_s));
    return;
  }
  for (const TeachingGrid::Section &s : g.sections) box->addWidget(sectionCard(s, visible));
}

// Builds one section's card: its class teacher, then a cell for each subject passed in. grid_ must
// be set, since the card's title takes the class name from it.
QWidget *SubjectsTeachersScreen::sectionCard(const TeachingGrid::Section &s, const std::vector<TeachingGrid::Subject> &subjects) {
  auto *inner = new QWidget;
  inner->setObjectName(u"sectionCard"_s);
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  // The class teacher is shown here but not edited; a missing one is written in the warning
  // colour, with the icon to match.
  auto *teacher = s.classTeacher ? plainLine(*s.classTeacher, inner, Kv::secondary, 13, 600)
                                 : plainLine(u"No class teacher"_s, inner, Kv::warnText, 13, 600);
  teacher->setObjectName(u"classTeacher"_s);
  auto *line = new QHBoxLayout;
  auto *person = new QLabel(inner);
  person->setPixmap(kvPixmap(KvIcon::person, s.classTeacher ? Kv::secondary : Kv::warnText, 18, inner->devicePixelRatioF()));
  line->addWidget(person, 0, Qt::AlignTop);
  line->addWidget(teacher, 1);
  col->addLayout(line);
  for (const TeachingGrid::Subject &subject : subjects) col->addWidget(cell(s, subject, inner));
  // The title joins class and section, for example "Class 6 · B".
  return new KvCard(inner, grid_->className + u" · "_s + s.name);
}

// Builds one subject in one section: the box with the subject teacher, then the other teachers,
// each with a remove button, then the button for adding one. It reads the assignments from grid_,
// which must be set.
QWidget *SubjectsTeachersScreen::cell(const TeachingGrid::Section &s, const TeachingGrid::Subject &subject, QWidget *parent) {
  auto *w = new QWidget(parent);
  w->setObjectName(u"cell"_s);
  // The same key that setPrimary puts in savingCell_, so a cell can be matched to the save under
  // way.
  w->setProperty("key", teachingCellKey(s.id, subject.id));
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  col->addWidget(plainLine(subject.name, w, Kv::ink, 14, 700));
  const std::optional<TeachingAssignment> primary = grid_->primaryOf(s.id, subject.id);
  const QString key = teachingCellKey(s.id, subject.id);
  // Locks just the cell being saved: its box is disabled, loses the arrow and gains " …" after the
  // name. Other boxes look enabled, but setPrimary turns their clicks away until the save has
  // ended.
  const bool saving = savingCell_ && *savingCell_ == key;
  auto *box = new QPushButton(w);
  box->setObjectName(u"teacherBox"_s);
  box->setText(primary ? primary->staffName : u"No teacher"_s);
  box->setProperty("kind", u"outlined"_s);
  box->setIcon(saving ? QIcon() : kvIcon(KvIcon::dropDown, Kv::muted, 18));
  box->setLayoutDirection(Qt::RightToLeft); // the arrow at the end
  // A single arg call fills both places marked %1, so text and border get the same colour.
  if (!primary) box->setStyleSheet(u"QPushButton { color: %1; border: 1px solid %1; }"_s.arg(kvCss(Kv::warnText)));
  box->setAccessibleName(subject.name + u" teacher for section "_s + s.name);
  box->setEnabled(!saving);
  if (saving) box->setText(box->text() + u" …"_s);
  // Copied for the click handlers, which run long after this call. s lives in grid_, which a
  // reload replaces, and subject lives in a list local to redrawGrid, so a captured reference
  // would dangle.
  const QString sectionId = s.id, subjectId = subject.id;
  connect(box, &QPushButton::clicked, this, [this, sectionId, subjectId] { setPrimary(sectionId, subjectId); });
  box->setMinimumWidth(220);
  box->setMaximumWidth(440);
  box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  col->addWidget(box, 0, Qt::AlignLeft);
  // Both an absent count and a count of zero leave the line out.
  if (primary && primary->periodsPerWeek && *primary->periodsPerWeek > 0)
    col->addWidget(plainLine(QString::number(*primary->periodsPerWeek) + u" periods a week"_s, w, Kv::muted, 12));
  for (const TeachingAssignment &a : grid_->othersOf(s.id, subject.id)) {
    auto *row = new QHBoxLayout;
    auto *name = plainLine(a.staffName + u" ("_s + roleText(a.role) + u')', w, Kv::secondary, 13);
    name->setObjectName(u"otherTeacher"_s);
    row->addWidget(name, 1);
    auto *remove = new QToolButton(w);
    remove->setObjectName(u"removeOther"_s);
    remove->setIcon(kvIcon(KvIcon::close, Kv::muted, 18));
    remove->setToolTip(plainToolTip(u"Remove "_s + a.staffName));
    remove->setAccessibleName(u"Remove "_s + a.staffName);
    remove->setAutoRaise(true);
    // acting_ covers adding and removing over the whole grid, so while one such request runs, no
    // second one can be started from any cell.
    remove->setEnabled(!acting_);
    const QString id = a.id;
    connect(remove, &QToolButton::clicked, this, [this, id] { end(id); });
    row->addWidget(remove);
    col->addLayout(row);
  }
  // Another teacher can be added once the cell has a subject teacher; an empty cell offers the
  // teacher box alone.
  if (primary) {
    auto *co = new QPushButton(u"Co-teacher"_s, w);
    co->setObjectName(u"addCoTeacher"_s);
    co->setProperty("kind", u"text"_s);
    co->setIcon(kvIcon(KvIcon::plus, Kv::brand, 16));
    co->setAccessibleName(u"Add a co-teacher to "_s + subject.name + u", section "_s + s.name);
    co->setEnabled(!acting_);
    connect(co, &QPushButton::clicked, this, [this, sectionId, subjectId] { addOther(sectionId, subjectId); });
    col->addWidget(co, 0, Qt::AlignLeft);
  }
  return w;
}

// Draws the card of old mappings, or nothing when there are none, so the box then takes up no
// visible room.
void SubjectsTeachersScreen::redrawUnmatched() {
  clearLayout(unmatchedBox_->layout());
  if (unmatched_.empty()) return;
  auto *inner = new QWidget;
  inner->setObjectName(u"unmatchedCard"_s);
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  auto *head = new QHBoxLayout;
  auto *glyph = new QLabel(inner);
  glyph->setPixmap(kvPixmap(KvIcon::warning, Kv::warnText, 18, inner->devicePixelRatioF()));
  head->addWidget(glyph, 0, Qt::AlignTop);
  head->addWidget(plainLine(u"Earlier mappings that couldn't be matched"_s, inner, Kv::ink, 14, 700), 1);
  col->addLayout(head);
  col->addWidget(plainLine(u"These were saved on the old mapping form by name. Assign these teachers in the grid above."_s, inner));
  for (const UnmatchedMapping &m : unmatched_) {
    // Reads, for example, "name · Class 6 · A · Maths, Physics": the subjects share one line and
    // the problems, if there are any, go on a line below.
    auto *line = plainLine(m.employee + u" · "_s + m.className + u" · "_s + m.section + u" · "_s + m.subjects.join(u", "_s), inner,
                       Kv::ink, 13, 600);
    line->setObjectName(u"unmatchedLine"_s);
    col->addWidget(line);
    if (!m.problems.isEmpty()) col->addWidget(plainLine(m.problems.join(u"; "_s), inner, Kv::warnText, 12));
  }
  unmatchedBox_->layout()->addWidget(new KvCard(inner));
}

// Asks for a subject teacher and saves the answer. The ids are taken by value because the
// coroutine outlives the click that started it. It gives up at once while a cell is still being
// saved.
QCoro::Task<void> SubjectsTeachersScreen::setPrimary(QString sectionId, QString subjectId) {
  if (!grid_ || savingCell_) co_return;
  const std::optional<TeachingAssignment> primary = grid_->primaryOf(sectionId, subjectId);
  // An id not found in the grid leaves its name empty, which spoils nothing but the title; the
  // request goes by the ids.
  QString subjectName, sectionName;
  for (const auto &s : grid_->subjects)
    if (s.id == subjectId) subjectName = s.name;
  for (const auto &s : grid_->sections)
    if (s.id == sectionId) sectionName = s.name;
  // The title reads, for example, "Maths · Class 6 B". current puts the tick on today's teacher,
  // or on the "No teacher" row when the cell is empty.
  TeacherSheetArgs args{.title = QString(subjectName + u" · "_s + grid_->className + u' ' + sectionName).trimmed(),
                        .teachers = teachers_,
                        .allowNone = true,
                        .current = primary ? std::optional<QString>(primary->staffId) : std::nullopt};
  QPointer<SubjectsTeachersScreen> self(this);
  const std::optional<TeacherPick> pick = co_await pickTeacher(this, args);
  // No pick at all means the sheet was dismissed. A pick without a staffId is a real answer, "No
  // teacher", and goes on to clear the cell.
  if (!self || !pick) co_return;
  const std::optional<QString> before = primary ? std::optional<QString>(primary->staffId) : std::nullopt;
  if (pick->staffId == before) co_return; // the same teacher again, or no teacher for an empty cell
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  client = &once(this, *client);
  // Set before change is called, because change begins with a redraw and that redraw is what shows
  // the cell as locked.
  savingCell_ = teachingCellKey(sectionId, subjectId);
  const std::optional<QString> staffId = pick->staffId;
  // The captures live in the function object and not in the coroutine's frame, so that object must
  // last until the task is done; change holds it as a by-value parameter for that long. Awaiting
  // inside, and not returning the inner task, keeps erp alive until the reply.
  const std::function<QCoro::Task<Json>()> request = [client, sectionId, staffId, subjectId]() -> QCoro::Task<Json> {
    ErpApi erp(*client);
    Json reply = co_await erp.setTeachingCell(sectionId, staffId, subjectId);
    co_return reply;
  };
  const QString said = staffId ? u"Subject teacher saved"_s : u"Subject teacher removed"_s;
  const QString fallback = u"Couldn't save the teacher"_s;
  co_await change(request, fallback, said);
}

// Adds a further teacher to a cell, in the role chosen on the sheet. Unlike setPrimary it is
// guarded by acting_, the flag it shares with end.
QCoro::Task<void> SubjectsTeachersScreen::addOther(QString sectionId, QString subjectId) {
  if (!grid_ || acting_) co_return;
  // Whoever is on the cell in any role is left out of the list. With teachers t1, t2 and t3, t1 as
  // subject teacher and t3 in the lab, only t2 is offered.
  QSet<QString> onCell;
  for (const TeachingAssignment &a : grid_->cell(sectionId, subjectId)) onCell.insert(a.staffId);
  std::vector<ActiveTeacher> free;
  for (const ActiveTeacher &t : teachers_)
    if (!onCell.contains(t.id)) free.push_back(t);
  QString subjectName, sectionName;
  for (const auto &s : grid_->subjects)
    if (s.id == subjectId) subjectName = s.name;
  for (const auto &s : grid_->sections)
    if (s.id == sectionId) sectionName = s.name;
  TeacherSheetArgs args{.title = u"Add a teacher · "_s + subjectName + u", "_s + sectionName, .teachers = free, .withRole = true};
  QPointer<SubjectsTeachersScreen> self(this);
  const std::optional<TeacherPick> pick = co_await pickTeacher(this, args);
  // The sheet is opened without a "No teacher" row, but staffId is optional in the type, so it is
  // tested before it is read below.
  if (!self || !pick || !pick->staffId) co_return;
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  client = &once(this, *client);
  // Raised after the sheet and the client check, so the early exits above have nothing to undo.
  // From here the path must reach change, where the flag is lowered.
  acting_ = true;
  const QString role = pick->role, staffId = *pick->staffId;
  const std::function<QCoro::Task<Json>()> request = [client, role, sectionId, staffId, subjectId]() -> QCoro::Task<Json> {
    ErpApi erp(*client);
    Json reply = co_await erp.addTeachingAssignment(role, sectionId, staffId, subjectId);
    co_return reply;
  };
  const QString said = u"Teacher added"_s, fallback = u"Couldn't add the teacher"_s;
  co_await change(request, fallback, said);
}

// Ends one assignment by its own id, with no sheet and no question first. Nothing is awaited
// between the guard and the raised flag, so a quick second click finds acting_ set and stops.
QCoro::Task<void> SubjectsTeachersScreen::end(QString assignmentId) {
  if (acting_) co_return;
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  client = &once(this, *client);
  acting_ = true;
  const std::function<QCoro::Task<Json>()> request = [client, assignmentId]() -> QCoro::Task<Json> {
    ErpApi erp(*client);
    Json reply = co_await erp.endTeachingAssignment(assignmentId);
    co_return reply;
  };
  const QString said = u"Teacher removed from this subject"_s, fallback = u"Couldn't remove the teacher"_s;
  co_await change(request, fallback, said);
}

// The common end of the three edits. The caller has set its mark beforehand; change shows it,
// sends the request, takes the mark away and reports. All parameters are by value, since they are
// used after the waits.
QCoro::Task<void> SubjectsTeachersScreen::change(std::function<QCoro::Task<Json>()> request, QString fallback, QString done) {
  QPointer<SubjectsTeachersScreen> self(this);
  redrawGrid();
  std::optional<QString> failure;
  try {
    co_await request();
  } catch (...) {
    // The exception has to be turned into text inside the handler, where current_exception still
    // refers to it.
    failure = failureMessage(std::current_exception(), fallback);
  }
  if (!self) co_return;
  // the saving mark and the acting flag end with the request, whatever it answered
  savingCell_.reset();
  acting_ = false;
  if (failure) {
    showSnack(this, *failure);
    // grid_ was not changed, so redrawing it brings back the old teacher and unlocks the buttons.
    // On success loadGrid does its own redraws, one at its start and one with the new grid.
    redrawGrid();
    co_return;
  }
  showSnack(this, done);
  co_await loadGrid(true);
}

} // namespace kavrel::academics
