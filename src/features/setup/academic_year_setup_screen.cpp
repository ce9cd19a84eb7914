/*
 * Shows academic years as cards with their terms, and lets the user add, change, delete and export
 * them. fetch() reads the rows, present() stores them, and redraw() rebuilds the visible parts
 * from the stored rows, the filters and the set of opened cards. Each change follows one path: a
 * form or a question where needed, a body, then write(), which sends it, drops cached data and
 * reloads. Because redraw() destroys the cards, handlers keep copies of what they need, and
 * controls that would be destroyed by their own click queue the redraw. Coroutines check a guarded
 * pointer after a wait before touching the screen.
 */
#include "features/setup/academic_year_setup_screen.h"

#include "core/net/api_client.h"
#include "core/net/swr.h"
#include "core/records/options.h"
#include "core/records/record_module.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "core/finance/money_values.h"
#include "features/common/app_scope.h"
#include "features/common/confirm_dialog.h"
#include "features/common/flow_layout.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_glue.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/common/once_writes.h"
#include "features/common/tap_frame.h"
#include "features/records/record_form_sheet.h"
#include "features/setup/holidays_screen.h"
#include "features/setup/setup_kit.h"
#include "platform/dialog_wait.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::setup {

namespace {

// Key, label and type are read as Latin-1 and must stay within it. The hint comes in as a QString
// because the year example contains a dash outside that range.
RecordField field(const char *key, const char *label, const char *type, bool required = false,
                  QStringList options = {}, QString hint = {}) {
  RecordField f;
  f.key = QString::fromLatin1(key);
  f.label = QString::fromLatin1(label);
  f.type = QString::fromLatin1(type);
  f.required = required;
  f.options = std::move(options);
  f.hint = std::move(hint);
  return f;
}

// The title and the add label are read as UTF-8, unlike href and kind. The year forms pass an
// empty kind, as years have their own address and are not stored as records of a kind.
RecordModuleConfig form(const char *href, const char *kind, const char *title, const char *addLabel,
                        std::vector<RecordField> fields) {
  RecordModuleConfig c;
  c.href = QString::fromLatin1(href);
  c.kind = QString::fromLatin1(kind);
  c.title = QString::fromUtf8(title);
  c.addLabel = QString::fromUtf8(addLabel);
  c.fields = std::move(fields);
  return c;
}

QString valueTextAcademicYear(const Json &values, const char *key) {
  auto it = values.find(key);
  return it == values.end() || it->is_null() ? QString() : textOf(*it);
}

// The ids placed in this screen's request paths go through here first.
QString enc(const QString &id) { return encodeComponent(id); }

} // namespace

// There is no status field, because ayYearCreateBody() sends a new year as not current whatever
// the user enters.
RecordModuleConfig AcademicYearSetupScreen::newYearForm() {
  return form("/setup/academic-year#year", "", "Academic Year", "Add Academic Year",
              {field("label", "Year Label", "text", true, {}, u"e.g. 2027 – 2028"_s), field("start_date", "Start Date", "date"),
               field("end_date", "End Date", "date")});
}

// The keys must match what editYear() fills in beforehand and what ayYearUpdateBody() reads
// afterwards.
RecordModuleConfig AcademicYearSetupScreen::yearForm() {
  return form("/setup/academic-year#year", "", "Academic Year", "Add Academic Year",
              {field("label", "Year Label", "text", true), field("start_date", "Start Date", "date"),
               field("end_date", "End Date", "date"),
               field("status", "Status", "select", false, {u"Current"_s, u"Past"_s, u"Upcoming"_s})});
}

// The date keys are "start" and "end" here, not "start_date" and "end_date" as in the year forms,
// and addTerm() reads them by these names.
RecordModuleConfig AcademicYearSetupScreen::newTermForm() {
  return form("/setup/academic-year#term", "academic-term", "Term", "Add Term",
              {field("name", "Term Name", "text", true, {}, u"e.g. Term 3"_s), field("start", "Start Date", "date"),
               field("end", "End Date", "date")});
}

// The keys are those of the stored term data, so viewTerm() can pass that data straight in as
// initial values and ayTermUpdate() can read the answer by the same names. The dates are a single
// text field because a term stores only its range.
RecordModuleConfig AcademicYearSetupScreen::termForm() {
  return form("/setup/academic-year#term", "academic-term", "Term Details", "Term Details",
              {field("name", "Term Name", "text", true),
               field("status", "Status", "select", false, {u"Upcoming"_s, u"Active"_s, u"Completed"_s}),
               field("range", "Date Range", "text"), field("weeks", "Weeks", "number"),
               field("days", "Working Days", "number"), field("exams", "Exams", "text"),
               field("results", "Results Publish", "text"), field("promotion", "Promotion Window", "text")});
}

// Builds the fixed frame: the buttons, and three empty holders for the figures, the filters and
// the cards. What goes into the holders is left to redraw().
AcademicYearSetupScreen::AcademicYearSetupScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"academicYearSetupScreen"_s);
  auto *exportBar = kvBarButton(KvIcon::upload, u"exportCalendarBar"_s, u"Export Calendar"_s, this);
  connect(exportBar, &QToolButton::clicked, this, [this] { exportCalendar(); });
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Academic Year & Terms"_s, .actions = {exportBar, refreshButton()}}, this));

  auto *page = new QWidget;
  box_ = new QVBoxLayout(page);
  box_->setContentsMargins(16, 12, 16, 24);
  box_->setSpacing(12);
  box_->addWidget(textLine(u"Manage academic years, terms, holidays and academic calendar settings."_s, page));

  auto *buttons = new QWidget(page);
  auto *row = new FlowLayout(buttons);
  auto *add = kitButton(u"addYear"_s, u"Add Academic Year"_s, u"filled"_s, u"plus"_s, buttons);
  addTermButton_ = kitButton(u"addTerm"_s, u"Add Term"_s, u"tonal"_s, u"plus"_s, buttons);
  auto *holidays = kitButton(u"configureHolidays"_s, u"Configure Holidays"_s, u"outlined"_s, u"holiday"_s, buttons);
  exportButton_ = kitButton(u"exportCalendar"_s, u"Export Calendar"_s, u"outlined"_s, u"upload"_s, buttons);
  for (QPushButton *b : {add, addTermButton_, holidays, exportButton_}) row->addWidget(b);
  box_->addWidget(buttons);
  connect(add, &QPushButton::clicked, this, [this] { addYear(); });
  // The year is looked up at the moment of the click and not when the button is made, since a
  // reload may have changed which one is current.
  connect(addTermButton_, &QPushButton::clicked, this, [this] {
    if (const auto y = currentYear()) addTerm(y->id);
  });
  connect(holidays, &QPushButton::clicked, this, &AcademicYearSetupScreen::openHolidays);
  connect(exportButton_, &QPushButton::clicked, this, [this] { exportCalendar(); });

  kpiHolder_ = new QWidget(page);
  // A layout constructed with a widget installs itself on it, so the pointer need not be kept;
  // redraw() reaches it through layout().
  new QVBoxLayout(kpiHolder_);
  kpiHolder_->layout()->setContentsMargins(0, 0, 0, 0);
  box_->addWidget(kpiHolder_);
  filterHolder_ = new QWidget(page);
  new QVBoxLayout(filterHolder_);
  filterHolder_->layout()->setContentsMargins(0, 0, 0, 0);
  box_->addWidget(filterHolder_);
  dynamic_ = new QWidget(page);
  auto *dyn = new QVBoxLayout(dynamic_);
  dyn->setContentsMargins(0, 0, 0, 0);
  dyn->setSpacing(12);
  box_->addWidget(dynamic_);
  box_->addStretch(1);
  setContent(readableScroll(page, 960));
  // Must come last, since it uses the buttons and holders made above. It draws the page before any
  // rows are there, and present() draws it again.
  redraw();
}

// Worked out anew from the raw rows on each call, so a year's status follows the clock even
// without a reload.
std::vector<AyYear> AcademicYearSetupScreen::years() const {
  return ayBuildYears(yearRows_, termRows_, Clock::now());
}

std::vector<AyYear> AcademicYearSetupScreen::shownYears() const {
  return ayFilterYears(years(), period_, query_, status_);
}

// Looks through all years and not just the shown ones, so a filter cannot disable Add Term or
// empty the current year tile. If several are marked, the first in row order is taken.
std::optional<AyYear> AcademicYearSetupScreen::currentYear() const {
  for (const AyYear &y : years())
    if (y.status == u"Current"_s) return y;
  return std::nullopt;
}

QCoro::Task<Json> AcademicYearSetupScreen::fetch() {
  ApiClient *base = sessionClient(this);
  if (!base) throw ApiError(0, u"Not signed in."_s);
  // The first load uses the session's ordinary client and later ones use fresh(). The flag is set
  // before anything is sent, so a retry after a failed first load counts as a later one.
  ApiClient &client = loadedOnce_ ? base->fresh() : *base;
  loadedOnce_ = true;
  // All three requests are started before the first is awaited, so they overlap. If one fails the
  // exception leaves fetch(), and since the members are set only in present(), the old rows stay
  // as a matching set.
  auto years = client.get(u"/api/erp/academic-years?limit=100"_s);
  auto terms = finance::moduleRows(client, u"academic-term"_s);
  auto holidays = finance::moduleRows(client, u"academic-holiday"_s);
  Json out = Json::object();
  const Json y = co_await std::move(years);
  out["years"] = ApiClient::items(y);
  out["terms"] = co_await std::move(terms);
  out["holidays"] = co_await std::move(holidays);
  co_return out;
}

// The three lists are replaced together before drawing, so terms are never joined to years from an
// earlier read. Each member has to be an array for the conversion to succeed.
void AcademicYearSetupScreen::present(const Json &data) {
  yearRows_ = data["years"].get<std::vector<Json>>();
  termRows_ = data["terms"].get<std::vector<Json>>();
  holidayRows_ = data["holidays"].get<std::vector<Json>>();
  redraw();
}

void AcademicYearSetupScreen::setFilters(const QString &status, const QString &period, const QString &query) {
  status_ = status;
  period_ = period;
  query_ = query;
  // query_ is already updated at this point, so if the field reports the new text its callback
  // finds nothing changed and does not draw a second time.
  if (search_ && search_->text() != query) search_->setText(query);
  redraw();
}

// Makes the filter card from the present choices and points search_ at its new search field.
// redraw() is the one to call it, after clearing the old card.
QWidget *AcademicYearSetupScreen::filters() {
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  auto *line = new QHBoxLayout;
  QPointer self(this);
  const std::vector<QString> statuses{u"all"_s, u"Current"_s, u"Past"_s, u"Upcoming"_s};
  auto *status = platformSelect<QString>(
      status_, statuses, [](const QString &s) { return s == u"all"_s ? u"All Status"_s : s; },
      [self](const QString &s) {
        // The call is queued because setFilters() leads to redraw(), which destroys this very
        // select when the status changes. The pointer is tested again when the queued call runs.
        if (self) QMetaObject::invokeMethod(self, [self, s] { if (self) self->setFilters(s, self->period_, self->query_); }, Qt::QueuedConnection);
      });
  status->setObjectName(u"statusFilter"_s);
  const std::vector<QString> periods{u"All Time"_s, u"This Year"_s, u"Last Year"_s};
  auto *period = platformSelect<QString>(
      period_, periods, [](const QString &s) { return s; },
      [self](const QString &p) {
        // Queued for the same reason as the status choice: a new period also rebuilds the card
        // that holds this select.
        if (self) QMetaObject::invokeMethod(self, [self, p] { if (self) self->setFilters(self->status_, p, self->query_); }, Qt::QueuedConnection);
      });
  period->setObjectName(u"periodFilter"_s);
  line->addWidget(new FieldLabel(u"Status"_s, status), 1);
  line->addWidget(new FieldLabel(u"Date Range"_s, period), 1);
  col->addLayout(line);
  auto *searchLine = new QHBoxLayout;
  search_ = new PlatformSearch(u"Search by year or term name..."_s, [self](const QString &q) {
    // The comparison stops a loop: redraw() may call filters(), which puts query_ back into a new
    // field, and a report of that same text must not start another redraw. Typing can redraw at
    // once, without queueing, because a new query alone does not rebuild the filter card.
    if (self && self->query_ != q) {
      self->query_ = q;
      self->redraw();
    }
  });
  search_->setObjectName(u"yearSearch"_s);
  // Carries the typed text over into the new field; otherwise changing the status would show an
  // empty search while query_ still filtered.
  search_->setText(query_);
  searchLine->addWidget(search_, 1);
  auto *reset = kitButton(u"resetFilters"_s, u"Reset"_s, u"text"_s, u"refresh"_s);
  connect(reset, &QPushButton::clicked, this, [this] { setFilters(u"all"_s, u"All Time"_s, {}); });
  searchLine->addWidget(reset);
  col->addLayout(searchLine);
  return new KvCard(inner);
}

// Rebuilds everything that depends on the rows, the filters or the opened cards. The figures
// describe all years and only the cards follow the filters. Widgets inside the holders do not
// outlive this call, so nothing should keep plain pointers to them.
void AcademicYearSetupScreen::redraw() {
  const std::vector<AyYear> all = years();
  const auto current = currentYear();
  const std::vector<AyHoliday> hols = holidays();
  addTermButton_->setEnabled(current.has_value());
  exportButton_->setEnabled(!busy());

  // the filter card is rebuilt only when a choice changed, so typing keeps the search focus
  const QString filterKey = status_ + u'|' + period_;
  // The key of the last built card is kept as a property on the holder. With status "all" and
  // period "All Time" it is "all|All Time"; the query is not part of it.
  if (filterHolder_->property("key").toString() != filterKey || !search_) {
    clearBox(filterHolder_);
    // The old field went with the cleared card, so the pointer is reset before filters() sets it
    // again.
    search_ = nullptr;
    filterHolder_->layout()->addWidget(filters());
    filterHolder_->setProperty("key", filterKey);
  }

  clearBox(kpiHolder_);
  clearBox(dynamic_);
  // The cast relies on the constructor having given dynamic_ a QVBoxLayout.
  auto *dyn = static_cast<QVBoxLayout *>(dynamic_->layout());
  int termsInCurrent = current ? int(current->terms.size()) : 0;
  auto *kpis = new KpiRow({new KpiTile(u"Current Year"_s, current ? current->label : u"—"_s),
                           new KpiTile(u"Total Years"_s, QString::number(all.size())),
                           new KpiTile(u"Terms in Current Year"_s, QString::number(termsInCurrent)),
                           new KpiTile(u"Total Holidays"_s, QString::number(holidayRows_.size()))});
  kpis->setObjectName(u"yearKpis"_s);
  kpiHolder_->layout()->addWidget(kpis);
  const std::vector<AyYear> shown = shownYears();
  for (const AyYear &y : shown) dyn->addWidget(yearCard(y));
  // While a load is running an empty list does not yet mean that no year matches, so the note is
  // held back.
  if (!busy() && shown.empty()) {
    auto *none = new KvCard(new Note(u"No academic years match your filters."_s, KvIcon::search));
    none->setObjectName(u"noYears"_s);
    dyn->addWidget(none);
  }
  dyn->addWidget(holidaySummary());
  auto *infoInner = new QWidget;
  auto *info = new QHBoxLayout(infoInner);
  info->setContentsMargins(0, 0, 0, 0);
  auto *icon = new QLabel;
  icon->setPixmap(kvKeyPixmap(u"school"_s, kvColor(Kv::brand), 22));
  info->addWidget(icon, 0, Qt::AlignTop);
  info->addWidget(textLine(u"Academic years and terms drive your entire academic operations — timetable, attendance, "
                           "exams, fee cycles, report cards, and promotion workflows."_s),
                  1);
  auto *learn = kitButton(u"learnMore"_s, u"Learn More"_s, u"text"_s);
  connect(learn, &QPushButton::clicked, this, &AcademicYearSetupScreen::learnMore);
  info->addWidget(learn, 0, Qt::AlignVCenter);
  dyn->addWidget(new KvCard(infoInner));
}

// Builds one card: a header that opens and closes it, an actions menu and, when open, the terms.
// The year refers to an element of a list local to redraw(), so every handler below captures
// copies.
QWidget *AcademicYearSetupScreen::yearCard(const AyYear &year) {
  auto *inner = new QWidget;
  inner->setObjectName(u"yearCard"_s);
  inner->setProperty("yearId", year.id);
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  // The open state is kept by year id and not in the card, because cards are thrown away on each
  // redraw and would forget it.
  const bool open = expanded_.contains(year.id);
  QPointer self(this);
  const QString id = year.id;
  // Shared by the header and the arrow button. It only changes the set; the card itself changes
  // when the redraw builds a new one.
  const auto toggle = [self, id] {
    if (!self) return;
    if (self->expanded_.contains(id)) self->expanded_.remove(id);
    else self->expanded_.insert(id);
    // The redraw deletes the frame or button whose click is being handled, so it has to wait until
    // that handler has returned.
    QMetaObject::invokeMethod(self, [self] { if (self) self->redraw(); }, Qt::QueuedConnection);
  };
  auto *header = new TapFrame(toggle);
  auto *line = new QHBoxLayout(header);
  line->setContentsMargins(0, 0, 0, 0);
  auto *icon = new QLabel;
  icon->setPixmap(kvKeyPixmap(u"time-table"_s, kvColor(Kv::brand), 22));
  line->addWidget(icon, 0, Qt::AlignTop);
  auto *texts = new QVBoxLayout;
  auto *titleLine = new QHBoxLayout;
  auto *title = textLine(year.label, header, Kv::ink, 15, 700);
  title->setWordWrap(false);
  title->setObjectName(u"yearLabel"_s);
  titleLine->addWidget(title);
  titleLine->addWidget(statusBadge(year.status));
  titleLine->addStretch(1);
  texts->addLayout(titleLine);
  if (!year.range.isEmpty()) texts->addWidget(textLine(year.range, header));
  texts->addWidget(textLine(QString::number(year.terms.size()) + u" Terms · "_s + QString::number(year.workingDays) +
                            u" Working Days"_s, header, Kv::muted, 12));
  line->addLayout(texts, 1);
  auto *menuButton = new QToolButton(header);
  menuButton->setObjectName(u"yearActions"_s);
  menuButton->setText(u"⋮"_s);
  menuButton->setToolTip(u"Actions"_s);
  menuButton->setAccessibleName(u"Actions for "_s + year.label);
  menuButton->setPopupMode(QToolButton::InstantPopup);
  menuButton->setAutoRaise(true);
  // As a child of the button the menu is deleted together with the card.
  auto *menu = new QMenu(menuButton);
  const AyYear y = year;
  // The action is left out for the year that already is current, where it would change nothing.
  if (year.status != u"Current"_s) {
    QAction *a = menu->addAction(u"Set as Current"_s);
    a->setObjectName(u"current"_s);
    connect(a, &QAction::triggered, this, [this, y] { setCurrent(y); });
  }
  QAction *edit = menu->addAction(u"Edit"_s);
  edit->setObjectName(u"edit"_s);
  connect(edit, &QAction::triggered, this, [this, y] { editYear(y); });
  QAction *dup = menu->addAction(u"Duplicate"_s);
  dup->setObjectName(u"duplicate"_s);
  connect(dup, &QAction::triggered, this, [this, y] { duplicate(y); });
  QAction *del = menu->addAction(u"Delete"_s);
  del->setObjectName(u"delete"_s);
  del->setIcon(kvKeyIcon(u"trash"_s, kvColor(Kv::danger)));
  connect(del, &QAction::triggered, this, [this, y] { deleteYear(y); });
  menuButton->setMenu(menu);
  line->addWidget(menuButton, 0, Qt::AlignTop);
  auto *arrow = new QToolButton(header);
  arrow->setObjectName(u"toggleYear"_s);
  arrow->setText(open ? u"▲"_s : u"▼"_s);
  arrow->setAutoRaise(true);
  arrow->setAccessibleName((open ? u"Hide terms of "_s : u"Show terms of "_s) + year.label);
  connect(arrow, &QToolButton::clicked, this, toggle);
  line->addWidget(arrow, 0, Qt::AlignTop);
  col->addWidget(header);
  // Terms get widgets only while the card is open, so a closed card costs no more than its header.
  if (open) {
    col->addWidget(hairline(inner));
    if (year.terms.empty()) col->addWidget(textLine(u"No terms yet for this year."_s, inner, Kv::muted));
    for (const AyTerm &t : year.terms) col->addWidget(termTile(year, t));
    auto *add = kitButton(u"addTermHere"_s, u"Add Term"_s, u"text"_s, u"plus"_s);
    // Passes this card's own year, so a term can be added here to a past or upcoming year, while
    // the button at the top works on the current one.
    connect(add, &QPushButton::clicked, this, [this, id] { addTerm(id); });
    col->addWidget(add, 0, Qt::AlignLeft);
  }
  return new KvCard(inner);
}

// Shows one term within an open card. As with the year card, the remove and view handlers keep
// copies, because the references end with the redraw that built the tile.
QWidget *AcademicYearSetupScreen::termTile(const AyYear &year, const AyTerm &term) {
  auto *inner = new QWidget;
  inner->setObjectName(u"termTile"_s);
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(12, 10, 12, 10);
  col->setSpacing(4);
  auto *top = new QHBoxLayout;
  top->addWidget(textLine(term.name(), inner, Kv::ink, 14, 700));
  if (!term.status().isEmpty()) top->addWidget(statusBadge(term.status()));
  top->addStretch(1);
  auto *bin = new QToolButton(inner);
  bin->setObjectName(u"removeTerm"_s);
  bin->setIcon(kvKeyIcon(u"trash"_s, kvColor(Kv::danger)));
  bin->setToolTip(u"Remove term"_s);
  bin->setAccessibleName(u"Remove term "_s + term.name());
  bin->setAutoRaise(true);
  const AyYear y = year;
  const AyTerm t = term;
  connect(bin, &QToolButton::clicked, this, [this, y, t] { deleteTerm(y, t); });
  top->addWidget(bin);
  col->addLayout(top);
  if (!term.range().isEmpty()) col->addWidget(textLine(term.range(), inner));
  // Weeks and days are doubles, and ayNumberText() shows 26.0 as "26" while 12.5 stays "12.5".
  col->addWidget(textLine(ayNumberText(term.weeks()) + u" Weeks · "_s + ayNumberText(term.days()) + u" Working Days"_s,
                          inner, Kv::muted, 12));
  auto *cells = new QHBoxLayout;
  // New terms carry "TBD" in these three members and show it as it is. The dash below appears only
  // when a member is missing, null or empty.
  const std::pair<const char *, QString> parts[] = {
      {"EXAMS", term.s("exams")}, {"RESULTS PUBLISH", term.s("results")}, {"PROMOTION WINDOW", term.s("promotion")}};
  for (const auto &[caption, value] : parts) {
    auto *cell = new QVBoxLayout;
    cell->addWidget(textLine(QString::fromLatin1(caption), inner, Kv::muted, 10, 700));
    cell->addWidget(textLine(value.isEmpty() ? u"—"_s : value, inner, Kv::ink, 12, 600));
    cells->addLayout(cell, 1);
  }
  col->addLayout(cells);
  auto *view = kitButton(u"viewTerm"_s, u"View Details ›"_s, u"text"_s);
  view->setAccessibleName(u"View details of "_s + term.name());
  connect(view, &QPushButton::clicked, this, [this, t] { viewTerm(t); });
  col->addWidget(view, 0, Qt::AlignRight);
  return new KvTile(inner, {0, 0, 0, 4});
}

// The summary ignores the year filters and counts the holidays as last loaded.
QWidget *AcademicYearSetupScreen::holidaySummary() {
  auto *inner = new QWidget;
  inner->setObjectName(u"holidaySummary"_s);
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  // Paired with ayHolidayCounts() by position, so the order and the number of entries must match
  // there; a type added to one needs a line in the other.
  const std::pair<const char *, Argb> looks[] = {
      {"National Holidays", opaque(0x047857)}, {"School Holidays", opaque(0xB45309)}, {"Exam Breaks", opaque(0x0A55EB)}};
  const auto counts = ayHolidayCounts(holidays());
  for (std::size_t i = 0; i < counts.size(); ++i) {
    auto *line = new QHBoxLayout;
    line->addWidget(textLine(QString::fromLatin1(looks[i].first), inner, Kv::ink, 13));
    auto *n = textLine(QString::number(counts[i].second), inner, looks[i].second, 13, 700);
    n->setAlignment(Qt::AlignRight);
    line->addWidget(n);
    col->addLayout(line);
  }
  col->addWidget(hairline(inner));
  auto *total = new QHBoxLayout;
  total->addWidget(textLine(u"Total Holidays"_s, inner, Kv::ink, 13, 700));
  // This is the number of rows, not the sum of the lines above. With 5, 2 and 1 holidays of the
  // three types and one of another type it shows 9, not 8.
  auto *n = textLine(QString::number(holidayRows_.size()), inner, Kv::ink, 13, 700);
  n->setAlignment(Qt::AlignRight);
  total->addWidget(n);
  col->addLayout(total);
  auto *configure = kitButton(u"configureHolidaysCard"_s, u"Configure Holidays"_s, u"outlined"_s, u"holiday"_s);
  connect(configure, &QPushButton::clicked, this, &AcademicYearSetupScreen::openHolidays);
  col->addWidget(configure);
  return new KvCard(inner, u"Holiday Summary"_s);
}

// The one path for changes made on this screen. It returns true when the request went through,
// even if the screen was closed meanwhile, and false when there is no client or the request
// failed. The parameters are taken by value so that they live in the coroutine through the waits.
QCoro::Task<bool> AcademicYearSetupScreen::write(ClientWrite request, QString success, bool yearsFlag) {
  ApiClient *client = sessionClient(this);
  if (!client) co_return false;
  QPointer self(this);
  std::optional<QString> failure;
  try {
    co_await request(once(this, *client));
  } catch (const std::exception &e) {
    failure = setup::failureText(e);
  }
  if (failure) {
    // A failure after the screen was closed is not shown, as there is nowhere left to show it.
    if (self) showSnack(self, *failure);
    co_return false;
  }
  // Stale data is dropped before the reload below and also when the screen is gone, since other
  // screens share these caches.
  Swr::invalidate(u"/api/erp/records/academic-"_s);
  // Adding, editing, duplicating, deleting or switching a year passes true, so option lists that
  // may have been filled from years are resolved again. Term changes pass false and keep them.
  if (yearsFlag) Options::instance().clear();
  if (!self) co_return true;
  showSnack(self, success);
  // Awaited, so a caller continues only after the new rows were asked for; addTerm() relies on
  // this order.
  co_await self->reload();
  co_return true;
}

// An empty answer from the sheet ends the action without a message. The input is checked before a
// body is built, so an invalid year is never sent.
QCoro::Task<void> AcademicYearSetupScreen::addYear() {
  QPointer self(this);
  const auto values = co_await records::RecordFormSheet::ask(this, newYearForm(), std::nullopt);
  if (!self || !values) co_return;
  const QString label = valueTextAcademicYear(*values, "label"), start = valueTextAcademicYear(*values, "start_date"),
                end = valueTextAcademicYear(*values, "end_date");
  if (const auto problem = ayValidateYear(label, start, end)) {
    showSnack(this, *problem);
    co_return;
  }
  const Json body = ayYearCreateBody(label, start, end);
  ClientWrite call = [body](ApiClient &c) { return c.post(u"/api/erp/academic-years"_s, body); };
  const QString note = u"Session added ✓"_s;
  co_await write(std::move(call), note, true);
}

// The year comes by value because the card it was taken from may be replaced while the sheet is
// open.
QCoro::Task<void> AcademicYearSetupScreen::editYear(AyYear year) {
  QPointer self(this);
  Json initial = Json::object();
  initial["label"] = ss(year.label);
  // The dates come from the raw row, since year.range holds them formatted for display and joined
  // into one text.
  initial["start_date"] = ss(ayText(year.row, "start_date"));
  initial["end_date"] = ss(ayText(year.row, "end_date"));
  // This is the status worked out by ayYearStatus(), so the form opens with the same word the card
  // shows.
  initial["status"] = ss(year.status);
  const auto values = co_await records::RecordFormSheet::ask(this, yearForm(), initial);
  if (!self || !values) co_return;
  if (const auto problem = ayValidateYear(valueTextAcademicYear(*values, "label"), valueTextAcademicYear(*values, "start_date"),
                                          valueTextAcademicYear(*values, "end_date"))) {
    showSnack(this, *problem);
    co_return;
  }
  const Json body = ayYearUpdateBody(*values);
  const QString path = u"/api/erp/academic-years/"_s + enc(year.id);
  ClientWrite call = [path, body](ApiClient &c) { return c.patch(path, body); };
  const QString note = u"Academic year updated"_s;
  co_await write(std::move(call), note, true);
}

// Takes effect without a form or a question. The body has just the new name and a false
// is_current, so neither dates nor terms are copied.
QCoro::Task<void> AcademicYearSetupScreen::duplicate(AyYear year) {
  const Json body = ayDuplicateYearBody(year.label);
  ClientWrite call = [body](ApiClient &c) { return c.post(u"/api/erp/academic-years"_s, body); };
  const QString note = u"Session duplicated ✓"_s;
  co_await write(std::move(call), note, true);
}

// The number of terms in the question is the one known when the card was drawn.
QCoro::Task<void> AcademicYearSetupScreen::deleteYear(AyYear year) {
  QPointer self(this);
  const ConfirmArgs ask{u"Delete academic year"_s,
                        u"Delete "_s + year.label + u" and its "_s + QString::number(year.terms.size()) +
                            u" term(s)? This cannot be undone."_s,
                        u"Delete Year"_s, true};
  const bool yes = co_await confirmDialog(this, ask);
  // A closed screen and a refused question both end here, before any request is made.
  if (!self || !yes) co_return;
  const QString path = u"/api/erp/academic-years/"_s + enc(year.id);
  ClientWrite call = [path](ApiClient &c) { return c.del(path); };
  const QString note = u"Academic year deleted"_s;
  co_await write(std::move(call), note, true);
}

// The body holds only the flag, so the name and dates of the year are not sent along.
QCoro::Task<void> AcademicYearSetupScreen::setCurrent(AyYear year) {
  const QString path = u"/api/erp/academic-years/"_s + enc(year.id);
  ClientWrite call = [path](ApiClient &c) { return c.patch(path, Json{{"is_current", true}}); };
  const QString note = u"Current session updated ✓"_s;
  co_await write(std::move(call), note, true);
}

// The year id is taken by value: the button at the top passes it from a local variable that is
// gone once the handler returns, while this coroutine still waits for the sheet.
QCoro::Task<void> AcademicYearSetupScreen::addTerm(QString yearId) {
  QPointer self(this);
  const auto values = co_await records::RecordFormSheet::ask(this, newTermForm(), std::nullopt);
  if (!self || !values) co_return;
  Json body = Json::object();
  // The term goes under "data", the member from which dataOf() reads it back when the rows are
  // loaded.
  body["data"] = ayNewTerm(yearId, valueTextAcademicYear(*values, "name"), valueTextAcademicYear(*values, "start"), valueTextAcademicYear(*values, "end"));
  ClientWrite call = [body](ApiClient &c) { return c.post(u"/api/erp/records/academic-term"_s, body); };
  const QString note = u"Term added ✓"_s;
  co_await write(std::move(call), note, false);
  // Tested once more because write() can also return after the screen was closed.
  if (!self) co_return;
  // Opens the card so that the new term can be seen. write() has already reloaded with the card as
  // it was, hence the extra redraw.
  expanded_.insert(yearId);
  redraw();
}

// Viewing and editing are the same form. The answer is merged into the term's present data, so
// members without a field in the form are sent back unchanged.
QCoro::Task<void> AcademicYearSetupScreen::viewTerm(AyTerm term) {
  QPointer self(this);
  const auto values = co_await records::RecordFormSheet::ask(this, termForm(), term.data);
  if (!self || !values) co_return;
  Json body = Json::object();
  body["data"] = ayTermUpdate(term.data, *values);
  const QString path = u"/api/erp/records/academic-term/"_s + enc(term.id);
  ClientWrite call = [path, body](ApiClient &c) { return c.patch(path, body); };
  const QString note = u"Term updated"_s;
  co_await write(std::move(call), note, false);
}

// The year serves only to name it in the question; the request needs just the term's id.
QCoro::Task<void> AcademicYearSetupScreen::deleteTerm(AyYear year, AyTerm term) {
  QPointer self(this);
  const ConfirmArgs ask{u"Delete term"_s, u"Remove "_s + term.name() + u" from "_s + year.label + u"?"_s,
                        u"Delete Term"_s, true};
  const bool yes = co_await confirmDialog(this, ask);
  if (!self || !yes) co_return;
  const QString path = u"/api/erp/records/academic-term/"_s + enc(term.id);
  ClientWrite call = [path](ApiClient &c) { return c.del(path); };
  const QString note = u"Term deleted"_s;
  co_await write(std::move(call), note, false);
}

QCoro::Task<void> AcademicYearSetupScreen::exportCalendar() {
  // During a load the rows may be missing or about to be replaced, so nothing is exported then.
  // The button is disabled in redraw() on the same condition, but the one in the app bar depends
  // on this test.
  if (busy()) co_return;
  QPointer self(this);
  // Uses years() and not shownYears(), so the file holds the whole calendar whatever the filters
  // show. The text is complete before the wait, and a later reload does not alter it.
  const QString text = ayCsv(ayCalendarRows(holidays(), years()));
  const SavedFile saved = co_await saveCsv(u"academic-calendar.csv"_s, text);
  if (self) tellSaved(self, saved);
}

// The holidays page can change the holidays, and the counts here would then be out of date.
void AcademicYearSetupScreen::openHolidays() {
  AppScope *scope = AppScope::of(this);
  auto *page = new HolidaysScreen;
  QPointer self(this);
  // The page's destruction is the signal that the user has left it. The guard covers the case
  // where this screen is being taken down too.
  connect(page, &QObject::destroyed, this, [self] {
    if (self) self->reload();
  });
  if (scope && scope->navigator) scope->navigator->push(page);
  else delete page;
}

// Opens the help text without waiting for it to close.
void AcademicYearSetupScreen::learnMore() {
  auto *dialog = new QDialog(window());
  dialog->setObjectName(u"learnMoreDialog"_s);
  // No pointer to the dialog is kept, so it has to delete itself when closed.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(u"About Academic Years & Terms"_s);
  dialog->setMaximumWidth(480);
  auto *col = new QVBoxLayout(dialog);
  col->setContentsMargins(20, 18, 20, 16);
  col->addWidget(textLine(u"About Academic Years & Terms"_s, dialog, Kv::ink, 17, 700));
  auto *body = textLine(
      u"An academic year is the top-level session (e.g. 2025 – 2026) that all records are grouped under. Exactly one "
      "year is marked Current at a time.\n\nTerms divide a year into teaching periods, each with its own exam window, "
      "results publication date and promotion window.\n\n• Timetable & attendance are scoped to the current year and "
      "active term.\n• Exam schedules, report cards and grading periods follow the term dates set here.\n• Fee cycles "
      "and promotion workflows are triggered by term boundaries.\n• Holidays and exam breaks are excluded from "
      "working-day counts."_s,
      dialog, Kv::secondary, 14);
  auto *scroll = new QScrollArea(dialog);
  // Lets the text take the width of the scroll area, so it wraps and only scrolls downwards.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(body);
  col->addWidget(scroll, 1);
  auto *close = kitButton(u"close"_s, u"Close"_s, u"text"_s, {}, dialog);
  connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
  col->addWidget(close, 0, Qt::AlignRight);
  dialog->resize(440, 420);
  // open() returns at once and the dialog lives on, which is why it is allocated with new and not
  // placed on the stack.
  dialog->open();
}

} // namespace kavrel::setup
