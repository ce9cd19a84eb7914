/*
 * Lets the user choose a report from a catalogue, fill in its filters, run it, and export or print
 * the result. fetch gets the catalogue, present opens a category, openCategory chooses a report,
 * and select sets up the filter values and calls generate, which stores either a reply or an
 * error. redraw then builds the main column again from the members, so anything that must outlast
 * a redraw belongs in a member, not in a widget. The table on screen, the exported files and the
 * printout share headers and rows. Coroutines that use the screen after a wait first check a
 * QPointer to it.
 */
#include "features/reports/analytics_screen.h"

#include "core/api/reports_api.h"
#include "core/files/file_save.h"
#include "core/net/api_error.h"
#include "core/reports/report_catalog.h"
#include "core/values/clock.h"
#include "core/values/json.h"
#include "features/charts/report_chart_card.h"
#include "features/common/date_pick.h"
#include "features/common/flow_layout.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_table.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/print/pdf_print.h"
#include "core/values/field_read.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel {

using namespace Qt::StringLiterals;
using reports::CatalogFilterKind;

namespace {


// Returns the objects of an array and skips entries of other types. A missing key or a value that
// is no array gives an empty list, so callers can loop without checks. The contains test has to
// precede the lookup, because a const object cannot add a missing key.
std::vector<Json> mapsIn(const Json &map, const char *key) {
  std::vector<Json> out;
  if (!map.is_object() || !map.contains(key) || !map[key].is_array()) return out;
  for (const Json &e : map[key])
    if (e.is_object()) out.push_back(e);
  return out;
}

// The button has no parent yet and gets one from the layout it is added to. Auto-default is off,
// so in a dialog Enter does not press it; filterPanel turns it back on for Generate.
QPushButton *actionButton(const QString &text, const QString &name, bool filled = false) {
  auto *b = new QPushButton(text);
  b->setObjectName(name);
  b->setProperty("kind", filled ? u"filled"_s : u"outlined"_s);
  b->setAutoDefault(false);
  return b;
}

// The range of 0 to 0 gives a moving bar without a percentage. With no text on it, the accessible
// name is what tells a screen reader what is going on.
QProgressBar *busyRing(QWidget *parent, const QString &name) {
  auto *bar = new QProgressBar(parent);
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setMaximumHeight(4);
  bar->setAccessibleName(name);
  return bar;
}

} // namespace

AnalyticsScreen::AnalyticsScreen(QString category, QString title, bool platformView, QWidget *parent)
    : LoadingScreen(parent), category_(std::move(category)), title_(std::move(title)), platformView_(platformView) {
  setObjectName(u"analyticsScreen"_s);
  // pull-to-refresh runs the report again and the side lists, not the catalogue
  setRefreshable(false);
  setRetry(QString(), RetryShape::none);
  setLoadingText(u"Loading the report catalogue…"_s);
  QToolButton *refresh = kvRefreshButton(this, u"analyticsRefresh"_s, [this] { refreshAll(); });
  bar_ = new KvAppBar({.title = title_, .actions = {refresh}}, this);
  setHeader(bar_);
  page_ = new QWidget;
  auto *outer = new QVBoxLayout(page_);
  outer->setContentsMargins(16, 12, 16, 32);
  outer->setSpacing(12);
  // Two separate layouts: redraw empties column_ each time, while sideBox_ lies outside it and
  // keeps its widgets through a change of report or filter.
  column_ = new QVBoxLayout;
  column_->setSpacing(12);
  outer->addLayout(column_);
  sideBox_ = new QVBoxLayout;
  sideBox_->setSpacing(0);
  outer->addLayout(sideBox_);
  outer->addStretch(1);
  setContent(readableScroll(page_, 1000));
}

ApiClient *AnalyticsScreen::client() const { return sessionClientOf(this); }

// Null without a session, like client(), so callers test it before they write.
ApiClient *AnalyticsScreen::writes() {
  ApiClient *c = client();
  return c ? &once(this, *c) : nullptr;
}

QString AnalyticsScreen::failureText(const QString &message) const { return message; }

QCoro::Task<Json> AnalyticsScreen::fetch() {
  ApiClient *c = client();
  if (!c) throw ApiError(0, u"Could not load the report catalogue."_s);
  ReportsApi api(*c);
  try {
    co_return co_await api.catalog();
  } catch (const ApiError &) {
    throw;
  } catch (...) {
    throw ApiError(0, u"Could not load the report catalogue."_s);
  }
}

// categories_ has to be filled before openCategory, which searches it. Neither the report run nor
// the side lists are waited for, so the page appears while both are still loading.
void AnalyticsScreen::present(const Json &data) {
  categories_ = mapsIn(data, "categories");
  openCategory(category_);
  loadSide();
}

// Switches to a category and runs one of its reports. With no runKey the first report is taken; a
// given key is used as it is, without a check that the category lists it. An empty key, as in a
// category without reports, ends with nothing selected.
void AnalyticsScreen::openCategory(const QString &categoryKey, std::optional<QString> runKey,
                                   const ReportFilterValues &filters) {
  const Json *chosen = nullptr;
  for (const Json &c : categories_)
    if (fieldText(c, "key") == categoryKey) {
      chosen = &c;
      break;
    }
  // An unknown category key opens the first category, so a key the catalogue does not list still
  // leads to a usable page.
  if (!chosen && !categories_.empty()) chosen = &categories_.front();
  // Label, description and reports are cleared first, so a category lacking one of them does not
  // show that of the category before it.
  label_.reset();
  description_.reset();
  reports_.clear();
  if (chosen) {
    // A missing or null label leaves label_ unset, and the bar then falls back to the title given
    // to the constructor.
    if (chosen->contains("label") && !(*chosen)["label"].is_null()) label_ = fieldText(*chosen, "label");
    if (chosen->contains("description") && !(*chosen)["description"].is_null()) description_ = fieldText(*chosen, "description");
    reports_ = mapsIn(*chosen, "reports");
  }
  if (bar_->titleLabel()) bar_->titleLabel()->setText(label_.value_or(title_));
  if (!runKey) runKey = reports_.empty() ? QString() : fieldText(reports_.front(), "key");
  if (!runKey->isEmpty()) {
    // select leads to generate, which redraws, so this path returns without a redraw of its own.
    select(*runKey, filters);
    return;
  }
  selected_.reset();
  result_.reset();
  redraw();
}

// Gives the filter keys in catalogue order, which is also the order of the inputs on the panel. An
// unknown report gives an empty list.
QStringList AnalyticsScreen::filterKeysOf(const QString &reportKey) const {
  QStringList out;
  for (const Json &r : reports_) {
    if (fieldText(r, "key") != reportKey) continue;
    if (r.contains("filters") && r["filters"].is_array())
      for (const Json &f : r["filters"]) out << (f.is_string() ? qs(f.get<std::string>()) : textOf(f));
    break;
  }
  return out;
}

// Points into reports_, so the result must not be kept across openCategory, which replaces that
// list.
const Json *AnalyticsScreen::reportEntry() const {
  if (!selected_) return nullptr;
  for (const Json &r : reports_)
    if (fieldText(r, "key") == *selected_) return &r;
  return nullptr;
}

// Prefers the title sent with the result, then the catalogue's title, then the report key, and
// last the word "Report". Export uses this for the file name as well, so there is some text to
// work with even before a result exists.
QString AnalyticsScreen::reportTitle() const {
  if (result_ && result_->contains("title") && !(*result_)["title"].is_null()) return fieldText(*result_, "title");
  if (const Json *r = reportEntry()) {
    const QString t = fieldText(*r, "title");
    return t.isEmpty() ? fieldText(*r, "key") : t;
  }
  return u"Report"_s;
}

// Starts a report with a clean slate: the old result is dropped, so it cannot appear under the new
// report's name.
void AnalyticsScreen::select(const QString &reportKey, const ReportFilterValues &filters) {
  selected_ = reportKey;
  result_.reset();
  values_.clear();
  // values_ ends up with exactly the keys this report declares. If the report has only "class" and
  // the caller passes class 5 and term 1, the term is left out; a declared key the caller did not
  // pass starts empty.
  for (const QString &key : filterKeysOf(reportKey)) values_.insert(key, filters.value(key));
  generate();
}

// Neither redraws nor runs the report; the value counts from the next generate on.
void AnalyticsScreen::setValue(const QString &key, const QString &value) { values_.insert(key, value); }

// Runs the selected report with the current filters. Calls may overlap, for instance when a second
// chip is pressed before the first reply, and the ticket decides which reply counts.
QCoro::Task<void> AnalyticsScreen::generate() {
  if (!selected_) co_return;
  ApiClient *c = client();
  if (!c) co_return;
  QPointer self(this);
  // Each run takes a new ticket, which makes the earlier ones stale. If run 1 is waiting when run
  // 2 starts, the reply to run 1 fails the isCurrent test, whichever of the two arrives first.
  const auto ticket = generation_.next();
  generating_ = true;
  error_.reset();
  redraw();
  ReportsApi api(*c);
  // Built before the wait, so filters edited while the report runs do not affect this request.
  const Json filters = reports::filtersJson(reports::cleanReportFilters(values_));
  std::optional<Json> reply;
  std::optional<QString> problem;
  try {
    auto running = api.run(*selected_, filters);
    reply = co_await std::move(running);
  } catch (const ApiError &e) {
    problem = e.message;
  } catch (...) {
    problem = u"Could not run this report."_s;
  }
  // a reply for a report since replaced by another choice is dropped
  if (!self || !generation_.isCurrent(ticket)) co_return;
  generating_ = false;
  // A failed run keeps the previous result_, but redraw puts the error first and does not show it.
  // On success problem is empty, so error_ is cleared with it.
  if (reply) result_ = std::move(*reply);
  error_ = problem;
  redraw();
  if (reply) loadSide();
}

// The side lists are loaded here even if no report is selected or the run failed; generate asks
// for them only after a reply.
QCoro::Task<void> AnalyticsScreen::refreshAll() {
  QPointer self(this);
  co_await generate();
  if (!self) co_return;
  co_await loadSide();
}

// ---- drawing ----------------------------------------------------------------------------

void AnalyticsScreen::redraw() {
  // The widgets are about to be replaced, so the focus is remembered by object name and given to
  // the new widget of that name. An input without a name loses the focus at every redraw.
  QWidget *focused = focusWidget();
  const QString focusName = focused && page_->isAncestorOf(focused) ? focused->objectName() : QString();
  clearLayout(column_);
  if (platformView_ && categories_.size() >= 2) column_->addWidget(categoryPicker());
  if (description_) column_->addWidget(plainLine(*description_, page_, Kv::muted, 13));
  if (reports_.empty()) {
    column_->addWidget(new Note(u"No reports in this category yet."_s, KvIcon::document, page_));
  } else {
    column_->addWidget(chips());
    column_->addWidget(filterPanel());
    // One of three is shown: the running bar, else the error, else the result. The order matters,
    // as an older result may still be stored behind an error.
    if (generating_) {
      column_->addWidget(busyRing(page_, u"Generating the report"_s));
    } else if (error_) {
      auto *note = new Note(*error_, KvIcon::warning, page_);
      note->setObjectName(u"generationError"_s);
      column_->addWidget(note);
    } else if (result_) {
      column_->addWidget(resultView());
    }
  }
  if (!focusName.isEmpty())
    for (QWidget *w : page_->findChildren<QWidget *>(focusName))
      if (w->isVisibleTo(page_)) {
        w->setFocus();
        break;
      }
}

// Expects at least one category, as it reads choices.front(); redraw calls it only when there are
// two or more.
QWidget *AnalyticsScreen::categoryPicker() {
  std::vector<Choice> choices;
  std::optional<QString> shown;
  for (const Json &c : categories_) {
    const QString key = fieldText(c, "key");
    const QString label = fieldText(c, "label");
    choices.push_back({key, label.isEmpty() ? key : label});
    // The open category is recognised by its label, because openCategory stores the label and not
    // the key. Without a match the first choice is shown.
    if (!shown && label_ && label == *label_) shown = key;
  }
  if (!shown) shown = choices.front().id;
  auto *picker = new KvPicker({.label = u"Report category"_s,
                               .value = shown,
                               .choices = choices,
                               .onChanged = [this](QString key) {
                                 // after the pick is done: the picker is drawn again
                                 QMetaObject::invokeMethod(this, [this, key] { openCategory(key); }, Qt::QueuedConnection);
                               },
                               .labelAbove = true});
  picker->setObjectName(u"reportCategory"_s);
  return picker;
}

QWidget *AnalyticsScreen::chips() {
  auto *holder = new QWidget(page_);
  holder->setObjectName(u"reportChips"_s);
  auto *flow = new FlowLayout(holder, 8);
  for (const Json &r : reports_) {
    const QString key = fieldText(r, "key");
    const QString title = fieldText(r, "title").isEmpty() ? key : fieldText(r, "title");
    auto *chip = new QPushButton(title, holder);
    // The name contains the report key, so after the redraw that follows a click the focus returns
    // to the same chip.
    chip->setObjectName(u"report:"_s + key);
    chip->setProperty("kind", u"chip"_s);
    chip->setCheckable(true);
    // The checked state comes from selected_. A checkable button toggles itself when clicked, and
    // the redraw puts it back in line with the real choice.
    chip->setChecked(selected_ && *selected_ == key);
    chip->setAccessibleName(title);
    chip->setAutoDefault(false);
    // Queued because select redraws at once, which would replace this chip while its own click is
    // still being handled.
    connect(chip, &QPushButton::clicked, this, [this, key] {
      QMetaObject::invokeMethod(this, [this, key] { select(key); }, Qt::QueuedConnection);
    });
    flow->addWidget(chip);
  }
  return holder;
}

// Draws one input for each filter the selected report declares, then the button. Generate is
// offered for a report without filters too, as a way to run it again.
QWidget *AnalyticsScreen::filterPanel() {
  auto *inner = new QWidget;
  auto *box = new QVBoxLayout(inner);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(10);
  const QStringList keys = filterKeysOf(selected_.value_or(QString()));
  if (keys.isEmpty()) box->addWidget(plainLine(u"No filters for this report."_s, inner, Kv::muted, 13));
  for (const QString &key : keys) box->addWidget(filterInput(key));
  auto *run = actionButton(u"Generate"_s, u"reportGenerate"_s, true);
  // Disabled during a run; the redraw at the end of generate builds it enabled again.
  run->setEnabled(!generating_);
  run->setAutoDefault(true);
  connect(run, &QPushButton::clicked, this, [this] { generate(); });
  box->addWidget(run);
  auto *card = new KvCard(inner);
  card->setObjectName(u"reportFilters"_s);
  return card;
}

// Builds a picker, a date row or a text field according to the filter's kind, with text for any
// other kind. All of them read from and write to values_ under the same key, which is what
// generate sends.
QWidget *AnalyticsScreen::filterInput(const QString &key) {
  const reports::CatalogFilter f = reports::catalogFilter(key);
  const QString value = values_.value(key);
  const QString name = u"filter:"_s + key;
  if (f.kind == CatalogFilterKind::select) {
    std::vector<Choice> choices;
    // An empty option stands for no restriction and is shown as "All", but its id stays empty, so
    // that is the value stored.
    for (const QString &o : f.options) choices.push_back({o, o.isEmpty() ? u"All"_s : o});
    // a stored value that is no option shows the first one and is sent as it is
    const QString shown = f.options.contains(value) ? value : f.options.value(0);
    auto *picker = new KvPicker({.label = f.label,
                                 .value = shown,
                                 .choices = choices,
                                 .onChanged = [this, key](QString id) { values_.insert(key, id); },
                                 .labelAbove = true});
    picker->setObjectName(name);
    return picker;
  }
  if (f.kind == CatalogFilterKind::date) {
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto *field = new QPushButton(value.isEmpty() ? u"Any"_s : value, row);
    field->setObjectName(name);
    field->setProperty("kind", u"outlined"_s);
    field->setAccessibleName(f.label + u": "_s + (value.isEmpty() ? u"Any"_s : value));
    // it reads as a field: the date (or "Any", greyed) at the left
    field->setStyleSheet(u"text-align: left; padding-left: 14px;"_s +
                         (value.isEmpty() ? u" color: %1;"_s.arg(kvCss(Kv::muted)) : QString()));
    connect(field, &QPushButton::clicked, this, [this, key] { pickDay(key); });
    line->addWidget(field, 1);
    auto *trailing = new QToolButton(row);
    trailing->setObjectName(name + u":clear"_s);
    trailing->setAutoRaise(true);
    // The small button depends on the value: with no date it opens the picker like the field
    // beside it, and with a date it clears it. Both the field and the button therefore need a
    // redraw when the value changes.
    if (value.isEmpty()) {
      trailing->setIcon(kvKeyIcon(u"calendar"_s, kvColor(Kv::muted)));
      trailing->setToolTip(u"Pick a date"_s);
      trailing->setAccessibleName(u"Pick "_s + f.label);
      connect(trailing, &QToolButton::clicked, this, [this, key] { pickDay(key); });
    } else {
      trailing->setIcon(kvIcon(KvIcon::close, Kv::muted, 18));
      trailing->setToolTip(u"Clear"_s);
      trailing->setAccessibleName(u"Clear "_s + f.label);
      connect(trailing, &QToolButton::clicked, this, [this, key] {
        values_.insert(key, QString());
        // The value is cleared at once but the redraw is queued, since it replaces the very button
        // that is being clicked.
        QMetaObject::invokeMethod(this, [this] { redraw(); }, Qt::QueuedConnection);
      });
    }
    line->addWidget(trailing);
    return new FieldLabel(f.label, row);
  }
  auto *edit = new QLineEdit(value);
  // keyed by the report, so another report's field starts afresh
  edit->setObjectName(u"filter:"_s + selected_.value_or(QString()) + u"/"_s + key);
  edit->setPlaceholderText(u"Any"_s);
  // Stores each change without a redraw, which would rebuild the field while the user is typing in
  // it.
  connect(edit, &QLineEdit::textChanged, this, [this, key](const QString &text) { values_.insert(key, text); });
  connect(edit, &QLineEdit::returnPressed, this, [this] { generate(); });
  return new FieldLabel(f.label, edit);
}

// Takes the key by value, because the coroutine outlives the click handler that passed it. Closing
// the calendar without a choice leaves the stored value as it was.
QCoro::Task<void> AnalyticsScreen::pickDay(QString key) {
  QPointer self(this);
  // The calendar opens at the stored date, or at today when the value is empty or cannot be read
  // as a date.
  const std::optional<QDate> stored = parseIsoDate(values_.value(key));
  const QDate initial = stored ? *stored : Clock::today();
  const DatePickArgs args = dateArgs(initial, QDate(2000, 1, 1), QDate(2100, 1, 1), reports::catalogFilter(key).label);
  const std::optional<QDate> picked = co_await pickDate(this, args);
  if (!self || !picked) co_return;
  // Written as an ISO date, the form parseIsoDate reads when the calendar is opened again.
  values_.insert(key, isoDate(*picked));
  redraw();
}

// Reports the filters the result was made with, not those now in the fields, which may have been
// edited since the run. Without such a record it gives an empty object.
Json AnalyticsScreen::appliedFilters() const {
  if (result_ && result_->contains("filtersApplied") && (*result_)["filtersApplied"].is_object()) return (*result_)["filtersApplied"];
  return Json::object();
}

QStringList AnalyticsScreen::headers() const {
  QStringList out;
  if (!result_) return out;
  for (const Json &c : mapsIn(*result_, "columns")) {
    // A column falls back to its key only if it has no header at all; a header sent as empty text
    // stays blank.
    const QString header = fieldText(c, "header");
    out << (header.isEmpty() && !c.contains("header") ? fieldText(c, "key") : header);
  }
  return out;
}

// Builds each row in column order and puts an empty string where a key is missing. Every row thus
// has as many cells as headers has entries, and values without a column are left out.
QList<QStringList> AnalyticsScreen::rows() const {
  QList<QStringList> out;
  if (!result_) return out;
  const std::vector<Json> columns = mapsIn(*result_, "columns");
  for (const Json &row : mapsIn(*result_, "rows")) {
    QStringList cells;
    for (const Json &c : columns) {
      const QString key = fieldText(c, "key");
      cells << (row.contains(ss(key)) ? reports::catalogCell(row[ss(key)]) : QString());
    }
    out << cells;
  }
  return out;
}

// Needs result_ to be set, which redraw checks first. From top to bottom it holds the title card
// with filters and actions, the sample notice, the summary tiles, the charts and the table.
QWidget *AnalyticsScreen::resultView() {
  const Json &r = *result_;
  auto *holder = new QWidget(page_);
  holder->setObjectName(u"reportResult"_s);
  auto *col = new QVBoxLayout(holder);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);

  auto *head = new QWidget;
  auto *headBox = new QVBoxLayout(head);
  headBox->setContentsMargins(0, 0, 0, 0);
  headBox->setSpacing(6);
  auto *title = plainLine(reportTitle(), head, Kv::ink, 16, 700);
  title->setObjectName(u"reportTitle"_s);
  headBox->addWidget(title);
  auto *meta = plainLine(fieldText(r, "categoryLabel") + u" · Generated "_s + fieldText(r, "generatedAt") + u" · by "_s +
                             fieldText(r, "generatedBy"),
                         head, Kv::muted, 12);
  meta->setObjectName(u"reportMeta"_s);
  headBox->addWidget(meta);
  // The filter chips come from the result itself, so they stay true to the figures below after the
  // inputs have been changed.
  if (r.contains("filtersApplied") && r["filtersApplied"].is_object() && !r["filtersApplied"].empty()) {
    auto *applied = new QWidget(head);
    auto *flow = new FlowLayout(applied, 6);
    for (const auto &[k, v] : r["filtersApplied"].items())
      flow->addWidget(new KvChip(qs(k) + u": "_s + (v.is_null() ? QString() : textOf(v)), KvTone::neutral, applied));
    headBox->addWidget(applied);
  }
  auto *actions = new QWidget(head);
  auto *actionFlow = new FlowLayout(actions, 8);
  // The references are captured for use inside this function only; the button's connection keeps
  // its own copy of fn, which outlives the call.
  auto add = [&](const QString &text, const QString &name, std::function<void()> fn, bool filled = false) {
    auto *b = actionButton(text, name, filled);
    connect(b, &QPushButton::clicked, this, fn);
    actionFlow->addWidget(b);
  };
  add(u"CSV"_s, u"exportCsv"_s, [this] { exportAs(u"csv"_s); });
  // The platform view offers no Excel button; the other actions are the same in both views.
  if (!platformView_) add(u"Excel"_s, u"exportExcel"_s, [this] { exportAs(u"excel"_s); });
  add(u"PDF"_s, u"exportPdf"_s, [this] { exportAs(u"pdf"_s); });
  add(u"Print"_s, u"reportPrint"_s, [this] { print(); });
  add(u"Save"_s, u"saveTemplate"_s, [this] { saveTemplate(); });
  add(u"Schedule"_s, u"scheduleReport"_s, [this] { schedule(); }, true);
  headBox->addWidget(actions);
  col->addWidget(new KvCard(head));

  // Only the value true counts as live. A report that omits the field or sends anything else gets
  // the notice, and print marks its subtitle by the same test.
  if (!r.contains("live") || r["live"] != true) {
    auto *sample = new QLabel(u"Sample figures — this report is not wired to live data yet."_s, holder);
    sample->setObjectName(u"sampleNotice"_s);
    sample->setTextFormat(Qt::PlainText);
    sample->setWordWrap(true);
    sample->setStyleSheet(u"background: #FFF4D6; color: #7A4B00; border: 1px solid #F2C94C; border-radius: 8px; padding: 8px 10px;"_s);
    col->addWidget(sample);
  }
  const std::vector<Json> summary = mapsIn(r, "summary");
  if (!summary.empty()) {
    QList<QWidget *> tiles;
    for (const Json &s : summary) tiles << new KpiTile(fieldText(s, "label"), fieldText(s, "value"), std::nullopt, Kv::brand);
    col->addWidget(new KpiRow(tiles, holder));
  }
  for (const Json &chart : mapsIn(r, "charts")) col->addWidget(new ReportChartCard(chart, holder));
  auto *table = new KvTable(headers(), rows(), u"This report returned no rows."_s);
  table->setObjectName(u"reportTable"_s);
  col->addWidget(new KvCard(table));
  return holder;
}

// ---- export and print -------------------------------------------------------------------

QCoro::Task<void> AnalyticsScreen::exportAs(QString format) {
  // Without a result there is nothing to do. A result with no rows is handled just below with a
  // short message, and no file is written for it.
  if (!result_) co_return;
  const QList<QStringList> body = rows();
  if (body.isEmpty()) {
    showSnack(this, u"Nothing to export yet"_s);
    co_return;
  }
  QPointer self(this);
  // CSV and Excel share this base name and differ in the ending and the writer.
  const QString base = reports::reportFileBase(reportTitle());
  try {
    if (format == u"csv"_s) {
      auto saving = exportCsv(this, base + u".csv"_s, headers(), body);
      co_await std::move(saving);
    } else if (format == u"excel"_s) {
      auto saving = exportXls(this, base + u".xls"_s, headers(), body);
      co_await std::move(saving);
    } else {
      // Any format other than csv and excel ends up here. The PDF button comes this way so that
      // the export is reported by audited; the Print button calls print directly and is not
      // reported.
      co_await print();
    }
  } catch (const std::exception &e) {
    if (self) showSnack(this, u"Could not save the file: "_s + QString::fromUtf8(e.what()));
  }
  if (self) audited(format);
}

QCoro::Task<void> AnalyticsScreen::audited(QString format) {
  // Tells the server which report was exported, with which filters and in which format. It does
  // nothing without a session or a selected report.
  ApiClient *c = writes();
  if (!c || !selected_) co_return;
  QPointer self(this);
  // Copied before the request, so a new run during the wait cannot change what is reported.
  const Json applied = appliedFilters();
  ReportsApi api(*c);
  try {
    auto telling = api.exportReport(*selected_, applied, format);
    co_await std::move(telling);
  } catch (...) {
    co_return; // the audit trail is the server's; a failure to tell it is not the user's
  }
  // The side lists are loaded again only after the server has accepted the report.
  if (self) loadSide();
}

QCoro::Task<void> AnalyticsScreen::print() {
  if (!result_) co_return;
  // Works on a copy of the result, so the document does not depend on result_ staying in place.
  const Json r = *result_;
  QString subtitle = fieldText(r, "categoryLabel");
  // A result without a category label uses that of the open category, or none if that is unset
  // too.
  if (!r.contains("categoryLabel") || r["categoryLabel"].is_null()) subtitle = label_.value_or(QString());
  subtitle += u" · Generated "_s + fieldText(r, "generatedAt");
  if (!r.contains("live") || r["live"] != true) subtitle += u" · sample figures"_s;
  const QString title = reportTitle();
  // The section is put together in print order: title, then the summary facts if there are any,
  // then the table.
  PdfSection section{pdfTitle(title, subtitle)};
  std::vector<PdfFact> facts;
  for (const Json &s : mapsIn(r, "summary")) facts.emplace_back(fieldText(s, "label"), fieldText(s, "value"));
  if (!facts.empty()) section.push_back(pdfFacts(facts, 3));
  const QStringList head = headers();
  std::vector<PdfValue> headValues;
  for (const QString &h : head) headValues.emplace_back(h);
  std::vector<std::vector<PdfValue>> body;
  // Uses the same cells as the table on screen, wrapped one by one in the type the table builder
  // takes.
  for (const QStringList &row : rows()) {
    std::vector<PdfValue> line;
    for (const QString &cell : row) line.emplace_back(cell);
    body.push_back(std::move(line));
  }
  section.push_back(pdfTable(headValues, body));
  std::vector<PdfSection> sections{std::move(section)};
  // More than six columns turn the page: six still print upright, seven print in landscape.
  const PrintOptions options{.landscape = head.size() > 6};
  auto printing = printPages(this, client(), title, std::move(sections), options);
  co_await std::move(printing);
}

} // namespace kavrel
