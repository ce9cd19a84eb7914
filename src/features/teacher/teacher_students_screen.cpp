/*
 * Shows a teacher the students of the sections they teach or lead, and opens a read-only profile
 * from a row. On the list screen fetch() parks its result in fetched_, present() moves it into the
 * members, and redraw() rebuilds the column from them. View, class, gender and search are plain
 * members that shown() applies at drawing time, so a setter only stores its value and redraws. The
 * profile loads itself when first shown: the student first, then attendance and results side by
 * side, with a redraw as each one arrives.
 */
#include "features/teacher/teacher_students_screen.h"

#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "core/values/json.h"
#include "core/values/platform_format.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/platform_widgets.h"
#include "features/teacher/desk_kit.h"
#include "features/teacher/filter_tiles.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::teacher {

using academic::member;
using academic::textAt;

// Only the first letter counts, after trimming and lower-casing, so "M" and " Male" are both boys.
// A missing or other value matches neither boys nor girls, which means the two counts may add up
// to less than the total.
bool genderMatches(GenderTile tile, const std::optional<QString> &gender) {
  const QString g = gender.value_or(QString()).trimmed().toLower();
  switch (tile) {
  case GenderTile::all: return true;
  case GenderTile::boys: return g.startsWith(u'm');
  case GenderTile::girls: return g.startsWith(u'f');
  }
  return true;
}

// Picks one student's rows out of a list that may cover many. Statuses are compared exactly, and a
// row with any other status is left out of marked as well, so it doesn't lower the percentage.
AttendanceTally attendanceTally(const std::vector<Json> &rows, const QString &studentId) {
  AttendanceTally t;
  for (const Json &r : rows) {
    if (textAt(r, "person_id") != studentId) continue;
    const QString s = textAt(r, "status");
    if (s == u"present") ++t.present;
    else if (s == u"absent") ++t.absent;
    else if (s == u"late") ++t.late;
  }
  t.marked = t.present + t.absent + t.late;
  // Late counts as attended: 17 present, 2 absent and 1 late give 18 of 20, or 90. With nothing
  // marked the percentage stays unset, which also avoids dividing by zero.
  if (t.marked > 0) t.percent = int(roundHalfAway((t.present + t.late) * 100.0 / t.marked));
  return t;
}

namespace {

// A roll number made only of blanks counts as missing.
QString rollOf(const StudentRecord &s) {
  const QString roll = s.rollNo.value_or(QString()).trimmed();
  return roll.isEmpty() ? u"—"_s : roll;
}

// A fact's value: first character upper-cased, "_" in the rest as blanks; "—" when empty.
QString factText(const Json &student, const char *key) {
  const QString t = textAt(student, key);
  // The text "null" is treated as empty too, or it would come out as "Null".
  if (t.isEmpty() || t == u"null") return u"—"_s;
  QString rest = t.mid(1);
  rest.replace(u'_', u' ');
  // For example, "on_leave" becomes "On leave".
  return t.left(1).toUpper() + rest;
}

// Text that parses as a number goes through maximumLabel; anything else, the empty string
// included, is returned as it came.
QString numText(const Json &v) {
  const QString t = academic::textOr(v);
  bool ok = false;
  const double d = t.trimmed().toDouble(&ok);
  if (!ok) return t;
  return maximumLabel(d);
}

} // namespace

TeacherStudentsScreen::TeacherStudentsScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"teacherStudentsScreen"_s);
  setFailureSentence(u"We couldn't load your students."_s);
  setRetry(u"Pull down to try again"_s, RetryShape::line);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"My Students"_s, .actions = {refreshButton()}}, this));
  // deskScroll supplies column_, which redraw() uses without a null check, so this has to run
  // before the first redraw.
  setContent(deskScroll(column_, 880));
}

// The sections are read first because loadMyStudents needs them. The returned object is empty: the
// real result travels in fetched_, and present() ignores its argument.
QCoro::Task<Json> TeacherStudentsScreen::fetch() {
  Session *session = sessionOf(this);
  if (!session) throw std::runtime_error("not signed in");
  // The screen can be destroyed while a read is awaited, so members are touched afterwards only
  // through this pointer.
  QPointer self(this);
  ErpApi erp(freshRead() ? session->client.fresh() : session->client);
  auto a = loadTeacherSections(erp);
  TeacherSections sections = co_await std::move(a);
  auto b = loadMyStudents(erp, sections);
  std::vector<StudentRecord> students = co_await std::move(b);
  // Parked rather than written to sections_ and students_, so a redraw caused by a filter before
  // present() runs still sees one consistent earlier load.
  if (self) self->fetched_ = Loaded{std::move(sections), std::move(students)};
  co_return Json::object();
}

// the sections and students of an earlier load stay, but the failure is shown in their place
void TeacherStudentsScreen::present(const Json &) {
  if (fetched_) {
    sections_ = std::move(fetched_->sections);
    students_ = std::move(fetched_->students);
    // The optional would otherwise go on holding moved-from values, and the next present() would
    // copy those over the good data.
    fetched_.reset();
  }
  redraw();
}

// Before the first load both sets are empty. Drawing code reads the view from the returned scope,
// not from view_, so what is drawn agrees with the section ids beside it.
StudentsScope TeacherStudentsScreen::scope() const {
  QSet<QString> taught, led;
  if (sections_) {
    taught = sections_->taughtIds;
    led = sections_->classTeacherIds;
  }
  return studentsScope(taught, led, view_);
}

// Keeps the loaded order of the sections, which becomes the order of the groups in the list, of
// the class menu and of the picker.
std::vector<Json> TeacherStudentsScreen::mySections() const {
  std::vector<Json> out;
  if (!sections_) return out;
  const auto ids = scope().sectionIds;
  for (const Json &s : sections_->sections)
    if (ids.contains(textAt(s, "id"))) out.push_back(s);
  return out;
}

// Applies scope, search, class and gender in turn, then groups by section. redrawList() relies on
// that grouping for its headings.
std::vector<StudentRecord> TeacherStudentsScreen::shown() const {
  const auto ids = scope().sectionIds;
  const QString q = search_.trimmed().toLower();
  std::vector<StudentRecord> out;
  for (const StudentRecord &s : students_) {
    if (!ids.contains(s.sectionId.value_or(QString()))) continue;
    // The search is a case-insensitive substring match on name, roll number or admission number;
    // one hit is enough.
    if (!q.isEmpty() && !s.name().toLower().contains(q) && !s.rollNo.value_or(QString()).toLower().contains(q) &&
        !s.admissionNo.toLower().contains(q))
      continue;
    // Both sides are optionals, so a student without a section never equals a picked one.
    if (picked_ && s.sectionId != picked_) continue;
    if (!genderMatches(gender_, s.gender)) continue;
    out.push_back(s);
  }
  const auto mine = mySections();
  // With a single section there is nothing to group, and the students keep their loaded order.
  if (mine.size() > 1) {
    QStringList order;
    for (const Json &s : mine) order << textAt(s, "id");
    out = groupedBySection<StudentRecord>(out, [](const StudentRecord &s) { return s.sectionId; }, order);
  }
  return out;
}

// The filters are cleared along with the change of view: a section picked in one view may not
// belong to the other, and would leave the list empty with no visible cause.
void TeacherStudentsScreen::pickView(StudentsView view) {
  view_ = view;
  search_.clear();
  picked_.reset();
  gender_ = GenderTile::all;
  redraw();
}

void TeacherStudentsScreen::pickSection(std::optional<QString> sectionId) {
  picked_ = std::move(sectionId);
  redraw();
}

void TeacherStudentsScreen::setGender(GenderTile gender) {
  gender_ = gender;
  redraw();
}

// Rebuilds the list alone. A full redraw would replace the search box while the teacher is typing
// in it.
void TeacherStudentsScreen::setSearch(const QString &text) {
  search_ = text;
  redrawList();
}

// Works as a toggle: with a class picked, a tap clears it. Otherwise a lone section is picked
// directly, and the menu opens for the rest. sections_ is dereferenced only inside the loop, which
// has no entries when nothing is loaded.
void TeacherStudentsScreen::pickClass() {
  if (picked_) return pickSection(std::nullopt);
  const auto mine = mySections();
  if (mine.size() == 1) return pickSection(textAt(mine.front(), "id"));
  QPointer self(this);
  QList<PlatformAction> actions;
  for (const Json &s : mine) {
    const QString id = textAt(s, "id");
    actions.push_back({false, KvIcon::users, u"Class "_s + sections_->of(id), [self, id] {
                         if (self) self->pickSection(id);
                       }});
  }
  showPlatformActions(this, actions, u"Filter by class"_s);
}

void TeacherStudentsScreen::redraw() {
  clearColumn(column_);
  // The list layout goes away with the column. Clearing the pointer first makes redrawList() do
  // nothing until a new one is built, also when the return for an unlinked login is taken.
  list_ = nullptr;
  QWidget *host = column_->parentWidget();
  QPointer self(this);
  if (sections_ && !sections_->staff) {
    showEmpty({.text = u"So we can't load your students."_s, .title = u"Your login isn't linked to a staff record yet"_s,
               .icon = KvIcon::warning});
    return;
  }
  showContent();
  const StudentsScope sc = scope();
  const int led = sections_ ? int(sections_->classTeacherIds.size()) : 0;
  QString sentence;
  // With one led section this reads "Students in your class, the section you are class teacher
  // of."; with more, both nouns turn plural.
  if (sc.view == StudentsView::mine)
    sentence = u"Students in "_s + (led == 1 ? u"your class"_s : u"your classes"_s) + u", the section"_s +
               (led == 1 ? QString() : u"s"_s) + u" you are class teacher of."_s;
  else
    sentence = led == 0 ? u"Students in the classes you teach, by section."_s
                        : u"Students in the other classes you teach, by section."_s;
  column_->addWidget(deskText(sentence, 13.5, 400, Kv::secondary, host));
  if (sc.showsChoice) {
    auto *seg = new PlatformSegments({led == 1 ? u"My class"_s : u"My classes"_s, u"Classes I teach"_s},
                                     sc.view == StudentsView::mine ? 0 : 1, [self](int i) {
                                       if (self) self->pickView(i == 0 ? StudentsView::mine : StudentsView::teach);
                                     });
    seg->setObjectName(u"studentsView"_s);
    column_->addWidget(seg);
  }
  // counts ignore the search and the class pick
  int inScope = 0, boys = 0, girls = 0;
  // The gender pick is ignored here as well, so the figures on the tiles stay put while tiles are
  // tapped. With 30 students, 16 boys, 13 girls and one blank gender, the tiles show 30, 16 and
  // 13.
  for (const StudentRecord &s : students_) {
    if (!sc.sectionIds.contains(s.sectionId.value_or(QString()))) continue;
    ++inScope;
    boys += genderMatches(GenderTile::boys, s.gender) ? 1 : 0;
    girls += genderMatches(GenderTile::girls, s.gender) ? 1 : 0;
  }
  // The first tile is lit only when neither a gender nor a class is picked, and tapping it clears
  // both but leaves the search text. The class tile shows the number of sections in scope, not of
  // students.
  auto *tiles = new FilterTiles(
      {FilterTile{u"users"_s, u"My Students"_s, gender_ == GenderTile::all && !picked_,
                  [self] {
                    if (!self) return;
                    // Both members are set before a single redraw; going through setGender() and
                    // pickSection() would rebuild the column twice.
                    self->gender_ = GenderTile::all;
                    self->picked_.reset();
                    self->redraw();
                  },
                  QString::number(inScope)},
       FilterTile{u"school"_s, picked_ ? u"Class "_s + sections_->of(*picked_) : u"Classes"_s, picked_.has_value(),
                  [self] {
                    if (self) self->pickClass();
                  },
                  QString::number(sc.sectionIds.size())},
       FilterTile{u"user"_s, u"Boys"_s, gender_ == GenderTile::boys,
                  [self] {
                    // Tapping the lit tile goes back to everyone. The current gender is read at
                    // the time of the tap.
                    if (self) self->setGender(self->gender_ == GenderTile::boys ? GenderTile::all : GenderTile::boys);
                  },
                  QString::number(boys)},
       FilterTile{u"user"_s, u"Girls"_s, gender_ == GenderTile::girls,
                  [self] {
                    if (self) self->setGender(self->gender_ == GenderTile::girls ? GenderTile::all : GenderTile::girls);
                  },
                  QString::number(girls)}},
      host);
  tiles->setObjectName(u"studentTiles"_s);
  column_->addWidget(tiles);
  auto *search = new PlatformSearch(u"Search by name, roll or admission no…"_s, [self](QString t) {
    if (self) self->setSearch(t);
  });
  search->setObjectName(u"studentSearch"_s);
  // The box is new after each full redraw, so the text is put back. list_ is still null at this
  // point, so a change callback fired by this would draw nothing.
  search->setText(search_);
  column_->addWidget(search);
  const auto mine = mySections();
  if (!mine.empty()) {
    // The empty id stands for "no class picked" and is turned back into nullopt in onChanged.
    std::vector<Choice> choices{{QString(), u"All my classes"_s}};
    for (const Json &s : mine) choices.push_back({textAt(s, "id"), u"Class "_s + sections_->of(textAt(s, "id"))});
    auto *pick = new KvPicker({.label = u"Class"_s, .value = picked_.value_or(QString()), .choices = choices,
                               .onChanged =
                                   [self](QString id) {
                                     if (self) self->pickSection(id.isEmpty() ? std::nullopt : std::optional(id));
                                   },
                               .hint = u"All my classes"_s});
    pick->setObjectName(u"studentClass"_s);
    column_->addWidget(pick);
  }
  // The rows get a box of their own so that redrawList() can replace them and leave the controls
  // above alone.
  auto *listBox = new QWidget(host);
  list_ = new QVBoxLayout(listBox);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(6);
  column_->addWidget(listBox);
  column_->addStretch(1);
  redrawList();
}

void TeacherStudentsScreen::redrawList() {
  if (!list_) return;
  // takeAt hands over the layout item but not the widget it wraps, so the two are disposed of
  // separately.
  while (QLayoutItem *item = list_->takeAt(0)) {
    if (QWidget *w = item->widget()) {
      w->hide(); // gone at once, not when the deferred delete runs
      w->deleteLater();
    }
    delete item;
  }
  QPointer self(this);
  const auto rows = shown();
  const auto ids = scope().sectionIds;
  int inScope = 0;
  // Counted before search, class and gender, for the footer and to tell an empty scope from
  // filters that match nothing.
  for (const StudentRecord &s : students_) inScope += ids.contains(s.sectionId.value_or(QString())) ? 1 : 0;
  // Must stay the same condition as in shown(): headings over ungrouped rows would repeat for the
  // same section.
  const bool grouped = mySections().size() > 1;
  QHash<QString, int> perSection;
  // Headings count the filtered rows: if 3 of a section's 12 students match the search, its
  // heading says "3 students".
  for (const StudentRecord &s : rows) ++perSection[s.sectionId.value_or(QString())];
  std::optional<QString> last;
  bool first = true;
  for (const StudentRecord &s : rows) {
    const QString section = s.sectionId.value_or(QString());
    const QString label = sections_ ? sections_->of(section) : QString();
    // A heading goes in wherever the section differs from that of the row before.
    if (grouped && (first || last != section)) {
      const int n = perSection.value(section);
      list_->addWidget(deskHeading((label.isEmpty() ? u"No section"_s : u"Class "_s + label) + u" · "_s + QString::number(n) +
                                   u" student"_s + (n == 1 ? QString() : u"s"_s)));
    }
    first = false;
    last = section;
    QStringList parts{u"Class "_s + (label.isEmpty() ? u"—"_s : label), u"Roll "_s + rollOf(s), s.admissionNo};
    if (const QString g = s.gender.value_or(QString()); !g.isEmpty()) parts << platformTitleCase(g);
    // Copied for the tap handler, since s refers into rows, which is gone once this method
    // returns.
    const QString id = s.id;
    auto *row = new PlatformRow({.icon = KvIcon::person, .title = s.name().isEmpty() ? u"Student"_s : s.name(),
                                 .subtitle = parts.join(u" · "_s), .trailing = new PlatformIconBox(KvIcon::chevron, 18),
                                 .onTap = [self, id, label] {
                                   if (self) pushPageOrDrop(self, new TeacherStudentProfileScreen(id, label));
                                 }});
    row->setObjectName(u"studentRow"_s);
    list_->addWidget(row);
  }
  if (rows.empty())
    list_->addWidget(inScope == 0
                         ? new PlatformRow({.icon = KvIcon::users, .title = u"No students in your classes yet"_s,
                                            .subtitle = u"Once students are enrolled in the sections you teach, they'll appear here."_s})
                         : new PlatformRow({.icon = KvIcon::search, .title = u"Nothing matches"_s,
                                            .subtitle = u"No student matches the filters you have on. Clear one to see more."_s}));
  auto *footer = deskText(u"Showing "_s + QString::number(rows.size()) + u" of "_s + QString::number(inScope) + u" students."_s,
                          12, 400, Kv::secondary);
  footer->setObjectName(u"studentsFooter"_s);
  list_->addWidget(footer);
}

// ---- the read-only profile -----------------------------------------------------------------

TeacherStudentProfileScreen::TeacherStudentProfileScreen(QString studentId, QString classLabel, QWidget *parent)
    : QWidget(parent), id_(std::move(studentId)), label_(std::move(classLabel)) {
  setObjectName(u"teacherStudentProfile"_s);
  root_ = new QVBoxLayout(this);
  root_->setContentsMargins(0, 0, 0, 0);
  root_->setSpacing(0);
  root_->addWidget(deskScroll(column_, 820), 1);
  // Draws the app bar and a spinner straight away; nothing has been read yet.
  redraw();
}

void TeacherStudentProfileScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // Qt sends a show event each time the page becomes visible again, and the reads should start
  // just once.
  if (started_) return;
  started_ = true;
  load();
}

// Nobody awaits this task, so it catches failed reads itself and checks self after each await
// before touching a member.
QCoro::Task<void> TeacherStudentProfileScreen::load() {
  Session *session = sessionOf(this);
  if (!session) co_return;
  QPointer self(this);
  const QDate today = Clock::today();
  // The year is counted from 1 April: on 15 February 2025 the range starts at 2024-04-01, on 1
  // April 2025 at 2025-04-01.
  const int year = today.month() < 4 ? today.year() - 1 : today.year();
  const QString start = QString::number(year) + u"-04-01"_s, end = isoDate(today);
  try {
    auto read = session->api.erp.student(id_);
    Json student = co_await std::move(read);
    if (!self) co_return;
    student_ = std::move(student);
  } catch (const std::exception &) {
    if (!self) co_return;
    // Without the student the load ends here, and attendance and results are not requested.
    error_ = u"We couldn't open that student."_s;
    redraw();
    co_return;
  }
  // Shows the student's card now, with spinners for the two parts still to come.
  redraw();
  // Everything is passed as a parameter because a coroutine keeps its parameters in its own frame,
  // whereas captures would stay in the lambda object. erp is only a reference and has to outlive
  // the read.
  auto attendance = [](QPointer<TeacherStudentProfileScreen> self, ErpApi &erp, QString from, QString to) -> QCoro::Task<void> {
    std::vector<Json> rows;
    try {
      auto read = erp.attendanceRange(from, to);
      rows = co_await std::move(read);
    } catch (const std::exception &) {
      // A failed read still sets attendance_, to an empty list, since the section's spinner stays
      // for as long as the optional is unset. The results below work the same way.
      rows.clear();
    }
    if (!self) co_return;
    self->attendance_ = std::move(rows);
    self->redraw();
  };
  auto results = [](QPointer<TeacherStudentProfileScreen> self, ErpApi &erp, QString id) -> QCoro::Task<void> {
    std::vector<Json> rows;
    try {
      auto read = erp.resultsByStudent(id);
      rows = co_await std::move(read);
    } catch (const std::exception &) {
      rows.clear();
    }
    if (!self) co_return;
    self->results_ = std::move(rows);
    self->redraw();
  };
  // Both tasks are created before either is awaited, so the reads overlap and the slower one
  // doesn't hold back the other's section.
  auto a = attendance(self, session->api.erp, start, end);
  auto b = results(self, session->api.erp, id_);
  co_await std::move(a);
  co_await std::move(b);
}

void TeacherStudentProfileScreen::redraw() {
  // True until all three parts have arrived, or until an error ends the load early.
  setProperty("loading", !error_ && (!student_ || !attendance_ || !results_));
  QString name = student_ ? QString(textAt(*student_, "first_name") + u' ' + textAt(*student_, "last_name")).trimmed() : QString();
  if (name.isEmpty()) name = u"Student"_s;
  // The title changes once the name is known, so a new bar is built on every redraw and swapped
  // into the old one's place; the first goes in at index 0, above the scroll area.
  auto *bar = new KvAppBar({.title = name}, this);
  if (bar_) {
    delete root_->replaceWidget(bar_, bar); // the old item is ours to free
    bar_->deleteLater();
  } else {
    root_->insertWidget(0, bar);
  }
  bar_ = bar;
  clearColumn(column_);
  QWidget *host = column_->parentWidget();
  // The error is checked before the missing student, because after a failed read both hold and the
  // spinner would otherwise stay.
  if (error_) {
    column_->addWidget(new PlatformRow({.icon = KvIcon::warning, .title = *error_,
                                        .subtitle = u"They may have left the school, or they may not be in one of your classes."_s}));
    column_->addStretch(1);
    return;
  }
  if (!student_) {
    column_->addWidget(deskSpinner(host));
    column_->addStretch(1);
    return;
  }
  const Json &s = *student_;
  auto *card = new QWidget;
  auto *cv = new QVBoxLayout(card);
  cv->setContentsMargins(0, 0, 0, 0);
  cv->addWidget(deskText(name, 17, 700, Kv::ink));
  const QString roll = textAt(s, "roll_no").trimmed();
  const QString adm = textAt(s, "admission_no");
  cv->addWidget(deskText((label_.isEmpty() ? u"—"_s : u"Class "_s + label_) + u" · Roll "_s + (roll.isEmpty() ? u"—"_s : roll) +
                             u" · Admission "_s + (adm.isEmpty() ? u"—"_s : adm),
                         12.5, 400, Kv::secondary));
  auto *facts = new QWidget;
  auto *fh = new QHBoxLayout(facts);
  fh->setContentsMargins(0, 8, 0, 0);
  // Each caption is paired with the key of its value; spelling out std::pair in the first entry
  // gives the whole list its type.
  for (const auto &[cap, key] : {std::pair{u"GENDER", "gender"}, {u"DATE OF BIRTH", "date_of_birth"}, {u"STATUS", "status"}}) {
    auto *f = new QWidget;
    auto *fv = new QVBoxLayout(f);
    fv->setContentsMargins(0, 0, 0, 0);
    fv->addWidget(deskText(QString::fromUtf16(cap), 10.5, 600, Kv::secondary));
    fv->addWidget(deskText(factText(s, key), 13, 600, Kv::ink));
    fh->addWidget(f, 1);
  }
  cv->addWidget(facts);
  column_->addWidget(new KvCard(card, {}, {14, 14, 14, 14}, host));

  column_->addWidget(deskHeading(u"Attendance this year"_s, host));
  if (!attendance_) {
    column_->addWidget(deskSpinner(host));
  } else if (const AttendanceTally t = attendanceTally(*attendance_, id_); t.marked > 0) {
    column_->addWidget(deskText(QString::number(t.percent.value_or(0)) + u"% present"_s, 22, 700, Kv::ink, host));
    auto *chips = new QWidget(host);
    auto *ch = new QHBoxLayout(chips);
    ch->setContentsMargins(0, 0, 0, 0);
    ch->addWidget(new KvChip(u"Present "_s + QString::number(t.present), KvTone::ok));
    ch->addWidget(new KvChip(u"Absent "_s + QString::number(t.absent), KvTone::danger));
    ch->addWidget(new KvChip(u"Late "_s + QString::number(t.late), KvTone::warn));
    ch->addStretch(1);
    column_->addWidget(chips);
    column_->addWidget(deskText(u"Across "_s + QString::number(t.marked) + u" marked day"_s + (t.marked == 1 ? QString() : u"s"_s) +
                                    u" in your classes."_s,
                                12, 400, Kv::secondary, host));
  } else {
    column_->addWidget(deskText(u"No attendance has been recorded for this student yet."_s, 12.5, 400, Kv::secondary, host));
  }

  column_->addWidget(deskHeading(u"Results"_s, host));
  if (!results_) {
    column_->addWidget(deskSpinner(host));
  } else if (results_->empty()) {
    column_->addWidget(new PlatformRow({.icon = KvIcon::document, .title = u"No marks recorded yet"_s}));
  } else {
    for (const Json &r : *results_) {
      QString marks;
      // A recorded mark wins over the absence flag, and a zero is still a mark since only null is
      // passed over: 18 with a maximum of 25 shows as "18/25". Without a mark the row says
      // "Absent" if flagged, and otherwise shows a dash.
      if (!member(r, "marks_obtained").is_null()) marks = numText(member(r, "marks_obtained")) + u"/"_s + numText(member(r, "max_marks"));
      else marks = academic::isTrueAt(r, "is_absent") ? u"Absent"_s : u"—"_s;
      auto *right = new QWidget;
      auto *rv = new QVBoxLayout(right);
      rv->setContentsMargins(0, 0, 0, 0);
      rv->addWidget(platformFigure(marks), 0, Qt::AlignRight);
      if (const QString g = textAt(r, "grade_letter"); !g.isEmpty()) rv->addWidget(deskText(g, 11.5, 600, Kv::secondary), 0, Qt::AlignRight);
      auto *row = new PlatformRow({.icon = KvIcon::award,
                                   .title = member(r, "exam").is_null() ? u"Exam"_s : textAt(r, "exam"),
                                   .subtitle = member(r, "subject").is_null() ? u"—"_s : textAt(r, "subject"),
                                   .trailing = right});
      row->setObjectName(u"resultRow"_s);
      column_->addWidget(row);
    }
  }
  column_->addWidget(deskText(u"Read-only. Contact details and enrolment are held by the school office."_s, 11.5, 400, Kv::secondary, host));
  column_->addStretch(1);
}

} // namespace kavrel::teacher
