/*
 * Shows one section's week and lets the user switch section, edit a cell, lay out the week, export
 * it and print it. A load runs fetch(), whose reply present() copies into slots_ before redraw()
 * rebuilds everything in the column from slots_ and state_. Choosing a section or closing a sheet
 * that reports a change goes back through reload(), so the grid shows what was read again and is
 * not patched in place. Export and print make no read of the week themselves: they use slots_ as
 * last presented.
 */
#include "features/timetable/timetable_screen.h"

#include "core/api/erp_api.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/reads_together.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/print/pdf_print.h"
#include "features/print/print_button.h"
#include "features/timetable/generate_week_sheet.h"
#include "features/timetable/sheet_parts.h"
#include "features/timetable/slot_sheet.h"
#include "features/timetable/timetable_export.h"
#include "features/timetable/week_grid.h"
#include "platform/dialog_wait.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::timetable {

namespace {
// A missing key and a null both give an empty string, so callers test for emptiness and cannot
// tell the two apart.
QString field(const Json &row, const char *key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  return textOf(*it);
}

// Null when the widget has no AppScope around it; fetch() and printWeek() both check for that
// before using the session.
Session *sessionOf(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  return scope ? scope->session : nullptr;
}

// The button shows an icon alone, so the tip also serves as its accessible name.
QToolButton *barAction(const QString &icon, const QString &name, const QString &tip, QWidget *parent) {
  auto *b = new QToolButton(parent);
  b->setObjectName(name);
  b->setIcon(kvKeyIcon(icon, kvColor(Kv::ink)));
  b->setIconSize({22, 22});
  b->setToolTip(plainToolTip(tip));
  b->setAccessibleName(tip);
  b->setAutoRaise(true);
  return b;
}
} // namespace

// The class list is used only for lookups: it gives sections their order and the first half of
// their labels. Classes without sections leave no trace in the result.
TimetableRefs timetableRefs(const std::vector<Json> &classes, const std::vector<Json> &sections,
                            const std::vector<Json> &subjects, std::vector<StaffRecord> staff) {
  TimetableRefs r;
  QHash<QString, QString> className;
  QHash<QString, int> position;
  for (int i = 0; i < int(classes.size()); ++i) {
    const QString id = field(classes[size_t(i)], "id");
    className.insert(id, field(classes[size_t(i)], "name"));
    // When a class id comes twice, the first one sets the position while the last one sets the
    // name, as insert() overwrites.
    if (!position.contains(id)) position.insert(id, i);
  }
  for (const Json &s : sections)
    if (s.is_object()) r.sections.push_back(s);
  // Names compare as text, so "10" comes before "9". Being stable, the sort keeps sections equal
  // in class and name in the order of the reply.
  std::stable_sort(r.sections.begin(), r.sections.end(), [&](const Json &a, const Json &b) {
    // The 999 puts sections of an unknown class last as long as there are fewer than 1000 classes;
    // index 999 would tie with it.
    const int pa = position.value(field(a, "class_id"), 999), pb = position.value(field(b, "class_id"), 999);
    if (pa != pb) return pa < pb;
    return field(a, "name") < field(b, "name");
  });
  // Class "5" and section "B" give "5 B". With an unknown class the text starts as " B", and
  // trimming leaves "B".
  for (const Json &s : r.sections)
    r.sectionLabels.insert(field(s, "id"),
                           QString(className.value(field(s, "class_id")) + u' ' + field(s, "name")).trimmed());
  for (const Json &s : subjects) {
    if (!s.is_object()) continue;
    r.subjects.push_back(s);
    // A name that is not a string is stored as empty, which makes weekOf() fall back to "Subject".
    r.subjectNames.insert(field(s, "id"), s.contains("name") && s["name"].is_string() ? field(s, "name") : QString());
  }
  // The names must be taken before the next line moves the staff list away.
  for (const StaffRecord &s : staff) r.teacherNames.insert(s.id, s.name());
  r.staff = std::move(staff);
  return r;
}

TimetableScreen::TimetableScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"timetableScreen"_s);
  QPointer self(this);
  // This callback has no receiver object as a connect() has, so it checks the screen through a
  // QPointer before calling it.
  print_ = new PrintButton(u"Print"_s, [self] {
    if (self) self->printWeek();
  }, this);
  print_->setObjectName(u"printWeek"_s);
  export_ = barAction(u"download"_s, u"exportWeek"_s, u"Export CSV"_s, this);
  connect(export_, &QToolButton::clicked, this, [this] { exportWeek(); });
  layOut_ = barAction(u"grid"_s, u"layOutWeek"_s, u"Lay out the week"_s, this);
  // slots_ is looked at when the button is clicked, so replacing is offered only if the week then
  // on show has slots.
  connect(layOut_, &QToolButton::clicked, this, [this] { layOutWeek(!slots_.empty()); });
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Timetable"_s, .actions = {print_, export_, layOut_, refreshButton()}}, this));

  auto *scroll = new QScrollArea;
  scroll->setObjectName(u"timetableBody"_s);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto *page = new QWidget(scroll);
  column_ = new QVBoxLayout(page);
  column_->setContentsMargins(16, 16, 16, 24);
  column_->setSpacing(12);
  scroll->setWidget(page);
  setContent(scroll);
  // a failed read of the week keeps the section's actions; a failed boot has none
  connect(this, &LoadingScreen::failed, this, [this] { syncActions(); });
  // Nothing is chosen before the first read, so this hides the three actions at the start.
  syncActions();
}

QString TimetableScreen::chosenLabel() const {
  return state_->chosen ? state_->refs.sectionLabels.value(*state_->chosen) : QString();
}

// Section "5 B" gives "5 B.csv"; with no label the name is "timetable.csv".
QString TimetableScreen::csvFileName() const {
  const QString label = chosenLabel();
  return (label.isEmpty() ? u"timetable"_s : label) + u".csv"_s;
}

QString TimetableScreen::printTitle() const { return timetablePrintTitle(chosenLabel()); }

// The message passed in is ignored; the text depends only on which of the two stages of fetch()
// failed.
QString TimetableScreen::failureText(const QString &) const {
  return state_->bootFailed ? u"Could not load classes and sections."_s : u"Could not load the timetable."_s;
}

// Works in two stages: the reference lists, read until they have once succeeded, then the slots of
// the chosen section. A later refresh reads only the slots again. Without a session it returns an
// empty object, which present() takes as a week without slots.
QCoro::Task<Json> TimetableScreen::fetch() {
  Session *session = sessionOf(this);
  if (!session) co_return Json::object();
  // This copy keeps the state alive across the waits even if the screen is destroyed meanwhile;
  // nothing after the first co_await touches the screen itself.
  auto state = state_;
  ApiClient &client = freshRead() ? session->client.fresh() : session->client;
  ErpApi erp(client);
  state->bootFailed = false;
  if (!state->refsLoaded) {
    // All four reads are created before the first wait, so they can run side by side.
    auto classesRead = erp.classes();
    auto sectionsRead = erp.sections();
    auto subjectsRead = erp.subjects();
    auto staffRead = erp.allStaff();
    std::exception_ptr failure;
    // all four are waited for, so none is left running when one fails
    const std::vector<Json> classes = co_await settle(std::move(classesRead), failure);
    const std::vector<Json> sections = co_await settle(std::move(sectionsRead), failure);
    const std::vector<Json> subjects = co_await settle(std::move(subjectsRead), failure);
    std::vector<StaffRecord> staff = co_await settle(std::move(staffRead), failure);
    // refsLoaded is still false here, so the next load tries all four lists again.
    if (failure) {
      state->bootFailed = true;
      std::rethrow_exception(failure);
    }
    state->refs = timetableRefs(classes, sections, subjects, std::move(staff));
    state->refsLoaded = true;
    // The first section in display order is chosen. With no sections the choice stays empty, and
    // the read ends below with an empty slot list.
    state->chosen.reset();
    if (!state->refs.sections.empty()) state->chosen = field(state->refs.sections.front(), "id");
  }
  Json out = Json::object();
  out["slots"] = Json::array();
  if (!state->chosen) co_return out;
  const QString section = *state->chosen;
  auto read = erp.timetable(std::nullopt, section);
  std::vector<Json> slots = co_await std::move(read);
  for (Json &s : slots) out["slots"].push_back(std::move(s));
  co_return out;
}

// Clearing first means a reply without a slots array shows as an empty week and not as the
// previous one. presented_ lets redraw() tell "read and empty" from "not read yet".
void TimetableScreen::present(const Json &data) {
  slots_.clear();
  if (auto it = data.find("slots"); it != data.end() && it->is_array())
    for (const Json &s : *it) slots_.push_back(s);
  presented_ = true;
  redraw();
}

void TimetableScreen::syncActions() {
  const bool on = state_->chosen.has_value();
  print_->setVisible(on);
  export_->setVisible(on);
  layOut_->setVisible(on);
}

// Ignored during a load. The choice is stored before reload() because fetch() takes the section
// from the state.
void TimetableScreen::chooseSection(const QString &id) {
  if (busy()) return;
  state_->chosen = id;
  if (picker_) picker_->combo()->setEnabled(false);
  reload();
}

void TimetableScreen::redraw() {
  syncActions();
  while (QLayoutItem *item = column_->takeAt(0)) {
    // Deletion is deferred so that a widget whose signal led here is not destroyed while still
    // handling it. Hiding it at once keeps it from showing beside its replacement until then.
    if (QWidget *w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  // Both pointed at widgets now waiting for deletion; grid() stays null when the week has no
  // slots.
  picker_ = nullptr;
  grid_ = nullptr;
  QWidget *host = column_->parentWidget();
  QPointer self(this);
  const TimetableRefs &refs = state_->refs;
  if (!refs.sections.empty()) {
    std::vector<Choice> choices;
    for (const Json &s : refs.sections) {
      const QString id = field(s, "id");
      const QString label = refs.sectionLabels.value(id);
      choices.push_back({id, label.isEmpty() ? field(s, "name") : label});
    }
    picker_ = new KvPicker({.label = u"Class & section"_s,
                            .value = state_->chosen,
                            .choices = choices,
                            .onChanged = [self](QString id) {
                              if (self) self->chooseSection(id);
                            },
                            .labelAbove = true},
                           host);
    picker_->setObjectName(u"sectionPicker"_s);
    picker_->combo()->setAccessibleName(u"Class & section"_s);
    picker_->setMaximumWidth(420);
    picker_->combo()->setEnabled(!busy());
    column_->addWidget(picker_);
  }
  if (!slots_.empty()) {
    // Created without a parent, as setWidget() below hands it to the scroll area. Its size comes
    // from setWeek(), since this area does not resize its widget.
    grid_ = new WeekGrid;
    grid_->setWeek(weekOf(slots_, refs.subjectNames, refs.teacherNames));
    connect(grid_, &WeekGrid::cellActivated, this, [this](int day, int period, std::optional<Json> slot) {
      editCell(day, period, std::move(slot));
    });
    auto *sideways = new QScrollArea(host);
    sideways->setObjectName(u"weekScroll"_s);
    sideways->setProperty("sideways", true);
    sideways->setFrameShape(QFrame::NoFrame);
    sideways->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sideways->setWidget(grid_);
    sideways->setFocusPolicy(Qt::NoFocus);
    // The area is tall enough for the whole grid plus the horizontal scroll bar, so it scrolls
    // only sideways and the page around it scrolls vertically.
    sideways->setFixedHeight(grid_->sizeHint().height() + sideways->horizontalScrollBar()->sizeHint().height() + 2);
    column_->addWidget(sideways);
  } else if (presented_) {
    column_->addWidget(new Note(u"No periods scheduled for this section yet."_s, KvIcon::warning, host));
    if (state_->chosen) {
      auto *row = new QHBoxLayout;
      row->setSpacing(10);
      row->addStretch(1);
      auto *layOut = new QPushButton(u"Lay out the week"_s, host);
      layOut->setObjectName(u"emptyLayOut"_s);
      // This button exists only for an empty week, so there is nothing to offer to replace.
      connect(layOut, &QPushButton::clicked, this, [this] { layOutWeek(false); });
      auto *single = new QPushButton(u"Add a single period"_s, host);
      single->setObjectName(u"emptyAddPeriod"_s);
      single->setProperty("kind", u"outlined"_s);
      // Starts at day 0, which is Monday, and period 1, with no slot to edit.
      connect(single, &QPushButton::clicked, this, [this] { editCell(0, 1, std::nullopt); });
      row->addWidget(layOut);
      row->addWidget(single);
      row->addStretch(1);
      auto *buttons = new QWidget(host);
      buttons->setLayout(row);
      column_->addWidget(buttons);
    }
  }
  column_->addStretch(1);
}

// The screen or the sheet, its child, may be gone once the wait ends, so both are held by QPointer
// and checked before use.
QCoro::Task<void> TimetableScreen::editCell(int day, int period, std::optional<Json> slot) {
  if (!state_->chosen) co_return;
  QPointer self(this);
  QPointer<SlotSheet> sheet =
      new SlotSheet(*state_->chosen, day, period, state_->refs.subjects, state_->refs.staff, std::move(slot), this);
  co_await openAndWait(sheet);
  // Needs a living sheet, a value and that value being true. A sheet closed without a value causes
  // no reload.
  const bool changed = sheet && sheet->value() && sheet->value()->toBool();
  if (sheet) sheet->deleteLater();
  if (self && changed) self->reload();
}

QCoro::Task<void> TimetableScreen::layOutWeek(bool offerReplace) {
  if (!state_->chosen) co_return;
  QPointer self(this);
  QPointer<GenerateWeekSheet> sheet = new GenerateWeekSheet(*state_->chosen, offerReplace, this);
  co_await openAndWait(sheet);
  const bool changed = sheet && sheet->value() && sheet->value()->toBool();
  if (sheet) sheet->deleteLater();
  // The same rule as in editCell(): only a reported change reads the week again.
  if (self && changed) self->reload();
}

QCoro::Task<void> TimetableScreen::exportWeek() {
  if (!state_->chosen) co_return;
  // The rows are built before the wait, so a reload during the export does not alter them.
  const TableRows csv = timetableCsv(slots_, state_->refs.subjectNames, state_->refs.teacherNames);
  QPointer self(this);
  std::exception_ptr failure;
  try {
    co_await kavrel::exportCsv(this, csvFileName(), csv.header, csv.rows);
  } catch (...) {
    // The error is held until after the handler and shown only if the screen still exists.
    failure = std::current_exception();
  }
  if (failure && self) showSnack(this, u"Could not export: "_s + failureMessage(failure));
}

QCoro::Task<void> TimetableScreen::printWeek() {
  Session *session = sessionOf(this);
  if (!state_->chosen || !session) co_return;
  const QString title = printTitle();
  // The page builder takes a list of weeks, so the one section goes in as a list of one.
  std::vector<PrintedWeek> weeks(1);
  weeks[0].title = title;
  weeks[0].grid = timetablePrintGrid(slots_, state_->refs.subjectNames, state_->refs.teacherNames);
  std::vector<PdfSection> pages = timetablePrintPages(weeks);
  PrintOptions options;
  options.landscape = true;
  // The title and options are locals of this coroutine and so live until the print is finished.
  auto printing = printPages(this, &session->client, title, std::move(pages), options);
  co_await std::move(printing);
}

} // namespace kavrel::timetable
