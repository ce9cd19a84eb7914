/*
 * Shows one kind of student record as a filtered, paged list with totals, and lets the user add,
 * edit and delete entries singly or in bulk. fetch gathers the records, students and class data
 * into one Json object, present unpacks that into members, and rebuildFilters and rebuild redraw
 * the widgets from those members. Filter changes pass through refilter, which resets the page and
 * the selection before redrawing. Filtering and paging work on the records already loaded, while
 * the class and section choices are requested on demand. A confirmed delete sets deleting_, which
 * turns off the controls that change entries until the delete has ended.
 */
#include "features/students/student_records_screen.h"

#include "core/api/erp_api.h"
#include "core/net/try_load.h"
#include "core/session/session.h"
#include "core/values/class_order.h"
#include "core/values/field_read.h"
#include "core/values/json.h"
#include "core/values/month_names.h"
#include "features/common/app_scope.h"
#include "features/common/confirm_dialog.h"
#include "features/common/date_control.h"
#include "features/common/flow_layout.h"
#include "features/common/floating_button.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/readable_scroll.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_glue.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/students/record_entry_sheet.h"
#include "features/students/ui_bits.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <set>

namespace kavrel::students {

namespace {

// Also the step of the pager. With 60 matches the pages start at 0, 25 and 50; the last one holds
// 10 entries, and Next is off there because 50 + 25 is not below 60.
constexpr int pageSize = 25;

// A dense date filter: "From: 2024-04-05" or "From: Any", with a clear button while set.
QWidget *dateBox(const QString &label, const QString &value, const QString &earliest, const QString &latest,
                 std::function<void(QString)> onPick) {
  // The lower-cased label ends up in the object names, so "From" gives dateBox-from, date-from and
  // clear-from. Changing a label therefore renames the widgets too.
  const QString name = label.toLower();
  // An empty latest means today. Text that does not parse leaves an invalid date, and the range
  // check below is then skipped.
  const QDate last = parseIsoDate(latest.isEmpty() ? recordToday() : latest).value_or(QDate());
  QDate first = earliest.isEmpty() ? QDate(2000, 1, 1) : parseIsoDate(earliest).value_or(QDate(2000, 1, 1));
  // Keeps the range from turning inside out. With no earliest day and a latest of 1999-05-01, the
  // default start of 2000-01-01 would lie after the end, so both ends become 1999-05-01.
  if (last.isValid() && first > last) first = last;
  auto *box = new DateControl({.label = label + u':',
                               .value = parseIsoDate(value).value_or(QDate()),
                               .emptyText = label + u": Any"_s,
                               .writing = DayWriting::iso,
                               .caption = DateCaption::inText,
                               .first = first,
                               .last = last,
                               .opensOn = last,
                               .clearable = true,
                               .holdsPick = false,
                               .onIsoChanged = std::move(onPick),
                               .faceName = u"date-"_s + name,
                               .clearName = u"clear-"_s + name});
  box->setObjectName(u"dateBox-"_s + name);
  return box;
}

QWidget *pill(const QString &text, bool accent) {
  auto *chip = new KvChip(text, accent ? KvTone::brand : KvTone::neutral);
  chip->setAccessibleName(text);
  return chip;
}

} // namespace

// Builds the fixed frame once, with three box layouts that later redraws empty and refill. The
// body reads kind_ because the kind argument has already been moved from. The search field sits
// beside filterBox_ and not in it: every keystroke runs rebuildFilters, which would otherwise
// throw away the field being typed in.
StudentRecordsScreen::StudentRecordsScreen(RecordKind kind, QWidget *parent) : LoadingScreen(parent), kind_(std::move(kind)) {
  setObjectName(u"studentRecordsScreen"_s);
  setHeader(new KvAppBar({.title = kind_.title, .actions = {refreshButton()}}, this));
  refreshButton()->show();

  auto *page = new QWidget;
  auto *column = new QVBoxLayout(page);
  column->setContentsMargins(16, 12, 16, 88);
  column->setSpacing(10);
  kpiBox_ = new QVBoxLayout;
  column->addLayout(kpiBox_);

  auto *filters = new QWidget;
  auto *filterColumn = new QVBoxLayout(filters);
  filterColumn->setContentsMargins(0, 0, 0, 0);
  filterBox_ = new QVBoxLayout;
  filterColumn->addLayout(filterBox_);
  searchField_ = new QLineEdit;
  searchField_->setObjectName(u"search"_s);
  searchField_->setPlaceholderText(u"Search student, title or note"_s);
  searchField_->setAccessibleName(u"Search student, title or note"_s);
  searchField_->addAction(kvKeyIcon(u"search"_s, kvColor(Kv::muted)), QLineEdit::LeadingPosition);
  searchField_->setClearButtonEnabled(true);
  filterColumn->addWidget(searchField_);
  // textChanged also fires when code changes the text, which is why clearFilters blocks signals
  // around its own clear.
  connect(searchField_, &QLineEdit::textChanged, this, [this](const QString &t) { setSearch(t); });
  column->addWidget(filters);

  listBox_ = new QVBoxLayout;
  listBox_->setSpacing(8);
  column->addLayout(listBox_);
  column->addStretch(1);

  QScrollArea *scroll = readableScroll(page, 1100);
  setContent(scroll);

  add_ = addFloatingButton(this, u"plus"_s, u"Add Entry"_s, u"addEntry"_s);
  // Stays off until rebuild finds at least one loaded student and no delete in progress.
  add_->setEnabled(false);
  connect(add_, &QPushButton::clicked, this, [this] { openSheet(std::nullopt); });
  // Draws the filter row before data has arrived, so the session, class and section pickers hold
  // just their "All" choice at first.
  rebuildFilters();
}

// Gives null when there is no scope or no session, so callers test the result first. The client
// lives inside the session and is not owned here.
ApiClient *StudentRecordsScreen::client() const {
  AppScope *scope = AppScope::of(this);
  return scope && scope->session ? &scope->session->client : nullptr;
}

// Ignores the error text passed in and builds the message from the title: a kind titled "Awards"
// gives "Could not load awards."
QString StudentRecordsScreen::failureText(const QString &) const {
  return u"Could not load "_s + kind_.title.toLower() + u"."_s;
}

// A failure of the records request ends the whole load, while students and class data are optional
// extras. The result always holds "records" and "students"; "years", "classes" and "sections" are
// there together or not at all, and present relies on that by testing for "years" alone.
QCoro::Task<Json> StudentRecordsScreen::fetch() {
  ApiClient *base = client();
  if (!base) throw std::runtime_error("Not signed in.");
  ApiClient &c = freshRead() ? base->fresh() : *base;
  ErpApi api(c);
  Json out = Json::object();
  Json records = Json::array();
  for (Json &r : co_await api.studentRecordsOfKind(kind_.kind)) records.push_back(std::move(r));
  out["records"] = std::move(records);
  Json students = Json::array();
  // A failed student list becomes an empty array, dropping anything already added, so the records
  // can still be shown. With no students, rebuild keeps the add button off and the cards have no
  // class to display.
  try {
    for (const StudentRecord &s : co_await api.allStudents()) {
      students.push_back(studentJson(s));
    }
  } catch (...) {
    students = Json::array();
  }
  out["students"] = std::move(students);
  const auto years = co_await orNothing(api.academicYears());
  const auto classes = co_await orNothing(api.classes());
  const auto sections = co_await orNothing(api.sections());
  // Classes and sections are turned into one index, so a partial set is left out and present keeps
  // what it had from an earlier load.
  if (years && classes && sections) {
    out["years"] = Json(*years);
    out["classes"] = Json(*classes);
    out["sections"] = Json(*sections);
  }
  co_return out;
}

// Replaces the loaded data but leaves filters and selection as they are. bulkDelete depends on
// this to keep the entries it could not delete selected across the reload.
void StudentRecordsScreen::present(const Json &data) {
  records_.clear();
  for (const Json &r : data.at("records")) records_.push_back(r);
  students_.clear();
  sectionOf_.clear();
  for (const Json &s : data.at("students")) {
    StudentRecord r = StudentRecord::fromJson(s);
    // A student without a section is stored with an empty string, which later lookups treat the
    // same as an unknown student: no placement.
    sectionOf_.insert(r.id, r.sectionId.value_or(QString()));
    students_.push_back(std::move(r));
  }
  if (data.contains("years")) {
    years_.assign(data["years"].begin(), data["years"].end());
    index_ = sectionIndex(std::vector<Json>(data["classes"].begin(), data["classes"].end()),
                          std::vector<Json>(data["sections"].begin(), data["sections"].end()));
  }
  // The new list may be shorter than the old one, for instance after a delete on the last page.
  // This has to follow the filling of records_, sectionOf_ and index_, because filtered() reads
  // all three.
  offset_ = clampOffset(offset_, int(filtered().size()));
  rebuildFilters();
  rebuild();
  // Needed on the first load only, since later session changes request their own classes. It comes
  // after years_ is filled because the request depends on yearId().
  if (!cascadeLoaded_) loadCascadeClasses();
}

// Returns the id of the first session whose is_current is a true boolean. A missing or non-boolean
// value is passed over, and with no match the result is empty.
QString StudentRecordsScreen::currentYear() const {
  for (const Json &y : years_) {
    const auto it = y.find("is_current");
    if (it != y.end() && it->is_boolean() && it->get<bool>()) return fieldText(y, "id");
  }
  return {};
}

// chosenYear_ has three states: unset means follow the current session, an empty string means the
// user picked "All sessions", and other text is a session id. Treating unset and empty alike would
// make "All sessions" impossible to choose.
QString StudentRecordsScreen::yearId() const { return chosenYear_ ? *chosenYear_ : currentYear(); }

// Applies every filter except the category. rebuildFilters builds the category choices from this
// list, so picking one category does not remove the others from the picker.
std::vector<Json> StudentRecordsScreen::scoped() const {
  std::vector<Json> out;
  const QString year = yearId();
  for (const Json &e : records_) {
    const QString sid = fieldText(e, "student_id");
    const auto section = sectionOf_.find(sid);
    const QString studentSection = section == sectionOf_.end() ? QString() : *section;
    std::optional<Placement> placement;
    if (const auto p = index_.find(studentSection); p != index_.end() && !studentSection.isEmpty()) placement = *p;
    if (!recordInCascade(placement, studentSection, classFilter_, sectionFilter_, year)) continue;
    if (!recordMatches(e, from_, search_, to_)) continue;
    out.push_back(e);
  }
  return out;
}

// Adds the category filter to scoped(). The list is worked out afresh and copied on each call, so
// a caller that needs it more than once should keep the result.
std::vector<Json> StudentRecordsScreen::filtered() const {
  std::vector<Json> out = scoped();
  if (!category_.isEmpty())
    std::erase_if(out, [&](const Json &e) { return fieldText(e, "category") != category_; });
  return out;
}

// Feeds the number on the clear button and the choice of empty-list message. A class plus a search
// text gives 2; a search of spaces adds nothing, and a session counts only when a specific one
// other than the current is picked.
int StudentRecordsScreen::activeFilters() const {
  int n = 0;
  for (const QString *v : {&classFilter_, &sectionFilter_, &category_, &from_, &to_})
    if (!v->isEmpty()) ++n;
  if (!search_.trimmed().isEmpty()) ++n;
  if (chosenYear_ && !chosenYear_->isEmpty() && *chosenYear_ != currentYear()) ++n;
  return n;
}

// The change runs first so that both redraws see the new value. The page goes back to the start
// because the old offset may lie beyond the new list, and the selection is dropped so a bulk
// delete cannot reach entries the new filter hides.
void StudentRecordsScreen::refilter(const std::function<void()> &change) {
  change();
  offset_ = 0;
  selected_.clear();
  allMatching_ = false;
  rebuildFilters();
  rebuild();
}

void StudentRecordsScreen::setSearch(const QString &text) {
  // Without this check, a call with the same text would lose the page and the selection for
  // nothing.
  if (text == search_) return;
  refilter([&] { search_ = text; });
}
void StudentRecordsScreen::setCategory(const QString &category) {
  refilter([&] { category_ = category; });
}
void StudentRecordsScreen::setFrom(const QString &day) {
  // An empty day clears the bound and so must skip the clamp, which works from the other bound and
  // today.
  refilter([&] { from_ = day.isEmpty() ? QString() : clampRecordFrom(day, to_, recordToday()); });
}
void StudentRecordsScreen::setTo(const QString &day) {
  refilter([&] { to_ = day.isEmpty() ? QString() : clampRecordTo(day, from_, recordToday()); });
}
// Class and section choices belong to a session, so the picks and the cached lists are emptied
// together. The request comes after refilter because it reads the new session through yearId().
void StudentRecordsScreen::pickYear(const QString &id) {
  refilter([&] {
    chosenYear_ = id;
    classFilter_.clear();
    sectionFilter_.clear();
    cascadeClasses_.clear();
    cascadeSections_.clear();
  });
  loadCascadeClasses();
}
// A section belongs to a class, so it cannot outlive a change of class. An empty id means "All
// classes" and needs no request; otherwise the section picker offers only "All sections" until the
// reply arrives.
void StudentRecordsScreen::pickClass(const QString &id) {
  refilter([&] {
    classFilter_ = id;
    sectionFilter_.clear();
    cascadeSections_.clear();
  });
  if (!id.isEmpty()) loadCascadeSections(id);
}
void StudentRecordsScreen::pickSection(const QString &id) {
  refilter([&] { sectionFilter_ = id; });
}
void StudentRecordsScreen::clearFilters() {
  // Read before the reset below. The loaded classes still fit if no session had been picked, so
  // they are emptied and requested again only when one was.
  const bool hadYear = bool(chosenYear_);
  {
    // Without the blocker, clearing the field would run setSearch and redraw the screen once with
    // the other filters still in place.
    const QSignalBlocker block(searchField_);
    searchField_->clear();
  }
  refilter([&] {
    search_.clear();
    category_.clear();
    from_.clear();
    to_.clear();
    classFilter_.clear();
    sectionFilter_.clear();
    chosenYear_.reset();
    cascadeSections_.clear();
    if (hadYear) cascadeClasses_.clear();
  });
  if (hadYear) loadCascadeClasses();
}

// Moves the page without touching the selection, so entries can be ticked across several pages
// before one delete.
void StudentRecordsScreen::setOffset(int offset) {
  offset_ = std::clamp(offset, 0, std::max(0, int(filtered().size())));
  rebuild();
}

QCoro::Task<void> StudentRecordsScreen::loadCascadeClasses() {
  ApiClient *c = client();
  if (!c) co_return;
  // Set before the wait, so a present that runs meanwhile does not start a second request. It is
  // set after the client check, so a call without a client leaves present free to try again.
  cascadeLoaded_ = true;
  const QString year = yearId();
  QString path = u"/api/erp/classes?limit=100"_s;
  if (!year.isEmpty()) path += u"&academic_year_id="_s + encodeComponent(year);
  QPointer self(this);
  const auto rows = co_await orNothing(c->get(path));
  // If session A is picked and then B, a late reply for A no longer matches yearId() and is
  // dropped, so it cannot overwrite the classes of B.
  if (!self || yearId() != year) co_return;
  cascadeClasses_.clear();
  if (rows) cascadeClasses_ = classesInOrder(ApiClient::items(*rows));
  rebuildFilters();
}

// Takes the id by value because the coroutine still compares it after the wait, when the caller's
// string may be gone.
QCoro::Task<void> StudentRecordsScreen::loadCascadeSections(QString classId) {
  ApiClient *c = client();
  if (!c) co_return;
  QPointer self(this);
  ErpApi api(once(this, *c));
  const auto rows = co_await orNothing(api.sectionsOfClass(classId));
  // A reply for a class that is no longer picked is dropped, as its sections would appear under
  // the wrong class.
  if (!self || classFilter_ != classId) co_return;
  cascadeSections_.clear();
  if (rows) cascadeSections_ = inClassOrder(*rows, cascadeClasses_);
  rebuildFilters();
}

// Throws the pickers away and makes new ones from the members, so it must run after each change to
// a filter or to a list of choices. The widgets keep no state that the members lack.
void StudentRecordsScreen::rebuildFilters() {
  clearBox(filterBox_);
  auto *holder = new QWidget;
  auto *flow = new FlowLayout(holder, 8);
  const auto addPicker = [&](KvPickerArgs args, const QString &name) {
    args.labelAbove = true;
    auto *p = new KvPicker(std::move(args));
    p->setObjectName(name);
    p->setFixedWidth(250);
    flow->addWidget(p);
  };
  // The empty id of the first choice is the "no filter" value in each picker. For sessions it
  // reaches pickYear as an empty string, which differs from never having picked.
  std::vector<Choice> years{{QString(), u"All sessions"_s}};
  for (const Json &y : years_) {
    QString label = fieldText(y, "name");
    const auto cur = y.find("is_current");
    if (cur != y.end() && cur->is_boolean() && cur->get<bool>()) label += u" (current)"_s;
    years.push_back({fieldText(y, "id"), label});
  }
  addPicker({.label = u"Session"_s, .value = yearId(), .choices = years, .onChanged = [this](QString v) { pickYear(v); }},
            u"pickSession"_s);
  std::vector<Choice> classes{{QString(), u"All classes"_s}};
  for (const Json &c : cascadeClasses_) classes.push_back({fieldText(c, "id"), fieldText(c, "name")});
  addPicker({.label = u"Class"_s, .value = classFilter_, .choices = classes, .onChanged = [this](QString v) { pickClass(v); }},
            u"pickClass"_s);
  std::vector<Choice> sections{{QString(), u"All sections"_s}};
  for (const Json &s : cascadeSections_) sections.push_back({fieldText(s, "id"), fieldText(s, "name")});
  KvPickerArgs sectionArgs{.label = u"Section"_s, .value = sectionFilter_, .choices = sections,
                           .onChanged = [this](QString v) { pickSection(v); }};
  // Without a class there are no sections to offer, so the picker is turned off and carries a hint
  // in place of a value.
  if (classFilter_.isEmpty()) {
    sectionArgs.enabled = false;
    sectionArgs.hint = u"Pick a class first"_s;
    sectionArgs.value.reset();
  }
  addPicker(sectionArgs, u"pickSection"_s);
  std::vector<Choice> categories{{QString(), u"All categories"_s}};
  for (const QString &c : recordCategoryChoices(kind_.categories, scoped(), category_)) categories.push_back({c, c});
  addPicker({.label = u"Category"_s, .value = category_, .choices = categories, .onChanged = [this](QString v) { setCategory(v); }},
            u"pickCategory"_s);
  const QString today = recordToday();
  // From may not go past To. The texts compare correctly as dates because ISO order matches text
  // order: with To at 2024-03-31 and today at 2024-04-05, the range for From ends on 31 March.
  auto *from = dateBox(u"From"_s, from_, QString(), !to_.isEmpty() && to_ < today ? to_ : today,
                       [this](QString v) { setFrom(v); });
  from->setFixedWidth(250);
  flow->addWidget(from);
  auto *to = dateBox(u"To"_s, to_, from_, today, [this](QString v) { setTo(v); });
  to->setFixedWidth(250);
  flow->addWidget(to);
  filterBox_->addWidget(holder);
  const int active = activeFilters();
  if (active > 0) {
    auto *clear = textButton(u"Clear filters ("_s + QString::number(active) + u")"_s, u"clearFilters"_s);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(clear);
    filterBox_->addLayout(row);
    connect(clear, &QPushButton::clicked, this, [this] { clearFilters(); });
  }
}

// Redraws totals, heading, selection bar, cards and pager from the members. Anything that changes
// offset_, the selection or deleting_ has to call it for the change to show.
void StudentRecordsScreen::rebuild() {
  add_->setEnabled(!deleting_ && !students_.empty());
  clearBox(kpiBox_);
  std::set<QString> distinct;
  qint64 points = 0;
  // The totals run over records_ and not the filtered list, so they stay put while filters change.
  // Three entries for two students give 3 and 2.
  for (const Json &e : records_) {
    distinct.insert(fieldText(e, "student_id"));
    points += pointsOf(e);
  }
  QList<QWidget *> tiles{new KpiTile(u"Total Entries"_s, QString::number(records_.size()), KvIcon::document),
                         new KpiTile(u"Students"_s, QString::number(distinct.size()), KvIcon::users)};
  if (kind_.showPoints) tiles << new KpiTile(u"Total "_s + kind_.pointsLabel, QString::number(points), KvIcon::award, Kv::accent);
  kpiBox_->addWidget(new KpiRow(tiles));

  clearBox(listBox_);
  const std::vector<Json> list = filtered();
  const int count = int(list.size());
  auto *heading = new QHBoxLayout;
  auto *title = textLabel(kind_.title, 16, 700);
  title->setObjectName(u"listTitle"_s);
  auto *countLabel = textLabel(u" · "_s + QString::number(count), 16, 400, Kv::secondary);
  countLabel->setObjectName(u"listCount"_s);
  heading->addWidget(title);
  heading->addWidget(countLabel);
  heading->addStretch(1);
  listBox_->addLayout(heading);

  const int end = std::min(offset_ + pageSize, count);
  QStringList pageIds;
  for (int i = offset_; i < end; ++i) pageIds << fieldText(list[size_t(i)], "id");
  // The empty check matters because all_of is true for an empty range, which would mark a page
  // without entries as selected.
  const bool pageSelected =
      !pageIds.isEmpty() && std::all_of(pageIds.begin(), pageIds.end(), [&](const QString &id) { return allMatching_ || selected_.contains(id); });
  // While allMatching_ is on, the selection is the whole filtered list and selected_ is not
  // consulted, so its size would be the wrong number here.
  const int selectionCount = allMatching_ ? count : int(selected_.size());
  if (selectionCount > 0) listBox_->addWidget(selectionBar(count, pageSelected));

  // Three cases in order: nothing recorded at all, a search as the only active filter, and any
  // other mix of filters.
  if (count == 0) {
    QString text;
    if (records_.empty())
      text = u"No "_s + kind_.title.toLower() + u" yet. Tap “Add Entry” to log the first one."_s;
    else if (!search_.trimmed().isEmpty() && activeFilters() == 1)
      text = u"No matches. Try a different search."_s;
    else
      text = u"No matches. Try different filters."_s;
    listBox_->addWidget(new Note(text, KvIcon::document));
    return;
  }
  auto *pageBox = new QCheckBox(u"Select every entry on this page"_s);
  pageBox->setObjectName(u"selectPage"_s);
  pageBox->setChecked(pageSelected);
  pageBox->setEnabled(!deleting_);
  // pageIds and list are captured by copy because the click comes long after this function has
  // returned.
  connect(pageBox, &QCheckBox::clicked, this, [this, pageIds, list](bool on) {
    // Unticking part of "all matching" needs explicit ids, so the flag is first expanded into the
    // full list. With 60 matches, unticking a page of 25 leaves 35 selected.
    if (allMatching_) {
      selected_.clear();
      for (const Json &e : list) selected_ << fieldText(e, "id");
      allMatching_ = false;
    }
    for (const QString &id : pageIds) {
      if (on && !selected_.contains(id)) selected_ << id;
      if (!on) selected_.removeAll(id);
    }
    rebuild();
  });
  listBox_->addWidget(pageBox);
  for (int i = offset_; i < end; ++i) listBox_->addWidget(entryCard(list[size_t(i)]));
  if (count > pageSize) {
    auto *pager = new QHBoxLayout;
    auto *where = textLabel(pagerText(offset_, count), 13, 400, Kv::secondary);
    where->setObjectName(u"pagerText"_s);
    pager->addWidget(where);
    pager->addStretch(1);
    auto *prev = textButton(u"Previous"_s, u"previousPage"_s, u"outlined"_s);
    auto *next = textButton(u"Next"_s, u"nextPage"_s, u"outlined"_s);
    prev->setEnabled(offset_ > 0);
    next->setEnabled(offset_ + pageSize < count);
    connect(prev, &QPushButton::clicked, this, [this] { setOffset(offset_ - pageSize); });
    connect(next, &QPushButton::clicked, this, [this] { setOffset(offset_ + pageSize); });
    pager->addWidget(prev);
    pager->addWidget(next);
    listBox_->addLayout(pager);
  }
}

// Expands "all matching" in the same way as the page checkbox, so unticking one of 60 leaves 59.
// filteredNow must be the current filtered list, since it defines what the flag stood for.
void StudentRecordsScreen::toggle(const QString &id, bool on, const std::vector<Json> &filteredNow) {
  if (allMatching_) {
    selected_.clear();
    for (const Json &e : filteredNow) selected_ << fieldText(e, "id");
    allMatching_ = false;
  }
  if (on && !selected_.contains(id)) selected_ << id;
  if (!on) selected_.removeAll(id);
  rebuild();
}

QWidget *StudentRecordsScreen::selectionBar(int filteredCount, bool pageSelected) {
  auto *bar = new QWidget;
  bar->setObjectName(u"selectionBar"_s);
  bar->setAttribute(Qt::WA_StyledBackground);
  bar->setStyleSheet(u"#selectionBar { background: %1; border-radius: 12px; }"_s.arg(kvCss(Kv::brandTint)));
  auto *flow = new FlowLayout(bar, 8);
  flow->setContentsMargins(12, 8, 12, 8);
  const int count = allMatching_ ? filteredCount : int(selected_.size());
  auto *what = textLabel(allMatching_ ? QString(u"All "_s + QString::number(filteredCount) + u" matching entries selected"_s)
                                      : QString(QString::number(count) + u" selected"_s),
                         14, 600);
  what->setObjectName(u"selectionText"_s);
  flow->addWidget(what);
  // Offered only when the whole page is ticked and more entries match than are selected, such as
  // 25 of 60.
  if (!allMatching_ && pageSelected && count < filteredCount) {
    auto *all = textButton(u"Select all "_s + QString::number(filteredCount) + u" matching entries"_s, u"selectAllMatching"_s);
    connect(all, &QPushButton::clicked, this, [this] {
      // Only the flag changes; the ids are worked out when a tick is removed or the delete starts.
      allMatching_ = true;
      rebuild();
    });
    flow->addWidget(all);
  }
  auto *clear = textButton(u"Clear selection"_s, u"clearSelection"_s);
  // Both parts of the selection state have to go, as either one left behind would keep entries
  // ticked.
  connect(clear, &QPushButton::clicked, this, [this] {
    selected_.clear();
    allMatching_ = false;
    rebuild();
  });
  flow->addWidget(clear);
  auto *del = textButton(u"Delete selected"_s, u"deleteSelected"_s, u"filled"_s);
  del->setIcon(kvKeyIcon(u"trash"_s, kvColor(Kv::white)));
  del->setStyleSheet(u"QPushButton { background: %1; color: white; border-radius: 10px; padding: 6px 14px; }"_s.arg(kvCss(Kv::danger)));
  del->setEnabled(!deleting_);
  connect(del, &QPushButton::clicked, this, [this] { bulkDelete(); });
  flow->addWidget(del);
  return bar;
}

QWidget *StudentRecordsScreen::entryCard(const Json &entry) {
  const QString id = fieldText(entry, "id");
  const QString title = fieldText(entry, "title");
  auto *inner = new QWidget;
  inner->setObjectName(u"entry-"_s + id);
  auto *box = new QVBoxLayout(inner);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(6);
  auto *top = new QHBoxLayout;
  auto *tick = new QCheckBox;
  tick->setObjectName(u"select"_s);
  tick->setAccessibleName(u"Select "_s + (title.isEmpty() ? u"entry"_s : title));
  tick->setChecked(allMatching_ || selected_.contains(id));
  tick->setEnabled(!deleting_);
  // Calls filtered() at the time of the click, so a card does not carry a copy of the whole list.
  connect(tick, &QCheckBox::clicked, this, [this, id](bool on) { toggle(id, on, filtered()); });
  top->addWidget(tick, 0, Qt::AlignTop);
  auto *who = new QVBoxLayout;
  const QString name = fieldText(entry, "student_name");
  who->addWidget(textLabel(name.isEmpty() ? u"—"_s : name, 15, 700, Kv::ink, true));
  const QString sid = fieldText(entry, "student_id");
  std::optional<Placement> placement;
  // An unknown student gives an empty section, and the card then shows a dash in place of the
  // class.
  const QString section = sectionOf_.value(sid);
  if (!section.isEmpty())
    if (const auto p = index_.find(section); p != index_.end()) placement = *p;
  const QString classLabel = placementLabel(placement);
  who->addWidget(textLabel(classLabel.isEmpty() ? u"—"_s : classLabel, 12, 400, Kv::muted));
  top->addLayout(who, 1);
  top->addWidget(textLabel(fieldText(entry, "occurred_on"), 12, 400, Kv::secondary), 0, Qt::AlignTop);
  auto *edit = iconButton(u"edit"_s, u"Edit"_s, u"edit"_s);
  auto *del = iconButton(u"trash"_s, u"Delete"_s, u"delete"_s);
  edit->setEnabled(!deleting_);
  del->setEnabled(!deleting_);
  // The entry is copied into both handlers because the reference passed in does not last until a
  // click.
  connect(edit, &QToolButton::clicked, this, [this, entry] { openSheet(entry); });
  connect(del, &QToolButton::clicked, this, [this, entry] { deleteOne(entry); });
  top->addWidget(edit, 0, Qt::AlignTop);
  top->addWidget(del, 0, Qt::AlignTop);
  box->addLayout(top);
  box->addWidget(textLabel(title, 14, 600, Kv::ink, true));
  const QString note = fieldText(entry, "note");
  if (!note.isEmpty()) box->addWidget(textLabel(note, 13, 400, Kv::secondary, true));
  const std::vector<Json> files = attachmentsOf(entry);
  // showPoints alone opens this block even when the entry has no points, so the row can turn out
  // empty. It is then deleted by hand, as it has no parent widget to do so.
  if (!files.empty() || !fieldText(entry, "category").isEmpty() || kind_.showPoints) {
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(chips, 6);
    for (const Json &a : files) {
      const QString fileName = fieldText(a, "file_name").isEmpty() ? u"file"_s : fieldText(a, "file_name");
      auto *chip = textButton(fileName, u"attachment"_s, u"outlined"_s);
      chip->setIcon(kvKeyIcon(u"attach"_s, kvColor(Kv::brand)));
      chip->setAccessibleName(u"Open "_s + fileName);
      connect(chip, &QPushButton::clicked, this, [this, a] { openDocument(a); });
      flow->addWidget(chip);
    }
    if (!fieldText(entry, "category").isEmpty()) flow->addWidget(pill(fieldText(entry, "category"), false));
    const QString pts = fieldText(entry, "points");
    if (kind_.showPoints && !pts.isEmpty()) flow->addWidget(pill(pts + u' ' + kind_.pointsLabel, true));
    if (flow->count() > 0)
      box->addWidget(chips);
    else
      delete chips;
  }
  return new KvCard(inner);
}

// No record means a new entry; a record means editing that one. A cancelled sheet ends here
// without a message or a reload.
QCoro::Task<void> StudentRecordsScreen::openSheet(std::optional<Json> record) {
  ApiClient *c = client();
  if (!c || deleting_) co_return;
  // Has to be read before the record is moved into the sheet, because the message after saving
  // still needs it.
  const bool editing = bool(record);
  QPointer self(this);
  auto *sheet = new RecordEntrySheet(kind_, students_, std::move(record), *c, this);
  const bool saved = co_await sheet->run();
  if (!self) co_return;
  if (!saved) co_return;
  showSnack(this, editing ? u"Entry updated"_s : u"Entry saved"_s);
  reload();
}

// Owns its copy of the entry, so the id is still there after the dialog even if the list was
// redrawn meanwhile.
QCoro::Task<void> StudentRecordsScreen::deleteOne(Json entry) {
  ApiClient *c = client();
  if (!c || deleting_) co_return;
  QPointer self(this);
  ConfirmArgs ask{.title = u"Delete entry?"_s,
                                                 .text = u"This removes the record permanently."_s,
                                                 .confirm = u"Delete"_s,
                                                 .danger = true};
  const bool yes = co_await confirmDialog(this, ask);
  if (!yes || !self) co_return;
  // Set only after the user confirms, then drawn at once so the entry controls are off while the
  // request runs.
  deleting_ = true;
  rebuild();
  bool failed = false;
  try {
    ErpApi api(once(this, *c));
    co_await api.deleteStudentRecord(fieldText(entry, "id"));
  } catch (...) {
    failed = true;
  }
  if (!self) co_return;
  deleting_ = false;
  // After a failure no new data is coming, so rebuild is needed to turn the controls back on.
  // After success the reload brings the redraw.
  if (failed) {
    showSnack(this, u"Could not delete that entry."_s);
    rebuild();
    co_return;
  }
  reload();
}

QCoro::Task<void> StudentRecordsScreen::bulkDelete() {
  ApiClient *c = client();
  if (!c || deleting_) co_return;
  // The ids are fixed before the dialog opens, so the number the user confirms is the number the
  // loop goes through, whatever happens to the selection meanwhile.
  QStringList ids;
  if (allMatching_)
    for (const Json &e : filtered()) ids << fieldText(e, "id");
  else
    ids = selected_;
  if (ids.isEmpty()) co_return;
  const int n = int(ids.size());
  const QString word = n == 1 ? u"entry"_s : u"entries"_s;
  const QString consequence = bulkDeleteConsequence(kind_.title, kind_.pointsLabel, kind_.showPoints);
  ConfirmArgs ask{.title = u"Delete "_s + QString::number(n) + u' ' + word + u'?',
                  .text = allMatching_ ? QString(u"All "_s + QString::number(n) + u' ' + word +
                                                 u" matching the current filters, on every page. "_s + consequence)
                                       : consequence,
                  .confirm = u"Delete "_s + QString::number(n),
                  .danger = true};
  if (bulkDeleteNeedsTyping(n, allMatching_)) {
    ask.typedLabel = u"Type DELETE to confirm"_s;
    ask.typedOk = &bulkDeleteConfirmed;
  }
  QPointer self(this);
  const bool yes = co_await confirmDialog(this, ask);
  if (!yes || !self) co_return;
  deleting_ = true;
  rebuild();
  int deleted = 0;
  QStringList reasons, notDeleted;
  // One request per entry, each with its own handlers, so a refusal does not stop the rest. With
  // five ids and two refusals, deleted is 3 and both lists hold 2.
  for (const QString &id : ids) {
    try {
      co_await once(this, *c).del(u"/api/erp/student-records/"_s + encodeComponent(id));
      ++deleted;
    } catch (const ApiError &e) {
      reasons << e.message;
      notDeleted << id;
    } catch (...) {
      reasons << u"Refused"_s;
      notDeleted << id;
    }
  }
  if (!self) co_return;
  deleting_ = false;
  // The leftovers are a specific list of ids. With the flag still on, the selection would again
  // mean every matching entry.
  allMatching_ = false;
  // what stayed is still chosen, so another try needs no picking again
  selected_ = notDeleted;
  QString message = bulkDeleteMessage(deleted, reasons, int(notDeleted.size()));
  if (!notDeleted.isEmpty()) {
    QStringList names;
    // Titles are looked up in records_, which still holds the list from before the delete because
    // the reload comes last. An id not found there is left out of the names.
    for (const QString &id : notDeleted)
      for (const Json &e : records_)
        if (fieldText(e, "id") == id) {
          const QString who = fieldText(e, "student_name");
          names << (fieldText(e, "title") + (who.isEmpty() ? QString() : u" ("_s + who + u")"_s));
          break;
        }
    // Names at most three entries to keep the message short: five leftovers show three names and
    // "and 2 more".
    if (!names.isEmpty())
      message += u" · still there: "_s + QStringList(names.mid(0, 3)).join(u", "_s) +
                 (names.size() > 3 ? u" and "_s + QString::number(names.size() - 3) + u" more"_s : QString()) +
                 u" (left selected)"_s;
  }
  showSnack(this, message);
  reload();
}

QCoro::Task<void> StudentRecordsScreen::openDocument(Json attachment) {
  ApiClient *c = client();
  if (!c) co_return;
  QPointer self(this);
  // Carries the error text out of the handlers, so that the check for a closed screen comes before
  // any message is shown on it.
  std::optional<QString> problem;
  Json reply;
  try {
    reply = co_await c->get(u"/api/erp/student-documents/"_s + encodeComponent(fieldText(attachment, "document_id")) + u"/file"_s);
  } catch (const ApiError &e) {
    problem = e.message;
  } catch (...) {
    problem = u"Could not open the file"_s;
  }
  if (!self) co_return;
  if (problem) {
    showSnack(this, *problem);
    co_return;
  }
  const QString type = fieldText(reply, "file_type");
  // The name falls back from the reply to the attachment and then to a fixed word, so the opened
  // file always has one.
  QString name = fieldText(reply, "file_name");
  if (name.isEmpty()) name = fieldText(attachment, "file_name");
  if (name.isEmpty()) name = u"document"_s;
  co_await openExternal(this, documentDataUrl(fieldText(reply, "file_data"), type), name);
}

} // namespace kavrel::students
