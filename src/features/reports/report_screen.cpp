/*
 * Drives one report from its spec: the inputs are drawn from values_ and options_, Search checks
 * the values, and the results panel loads a table through produce and draws it through
 * presentTable. That table is then kept in table_, and the headings, row count, exports and
 * printout are read from there, so it has to be set before any of them is asked for. Choice lists
 * load on their own, beside the run, and each arrival queues a redraw of the inputs. Work that
 * waits on the network or a dialog checks a QPointer afterwards, because the screen may have been
 * closed in the meantime.
 */
#include "features/reports/report_screen.h"

#include "core/api/kavrel_api.h"
#include "core/files/file_save.h"
#include "core/files/xlsx.h"
#include "core/records/options.h"
#include "core/reports/report_specs.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "features/common/app_scope.h"
#include "features/common/date_pick.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_table.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_panel.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/print/pdf_print.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel {

using namespace Qt::StringLiterals;
using reports::FilterValues;
using reports::ReportFilter;
using reports::ReportTable;
using reports::Rows;

namespace {

// Shown in the results area until the first run starts.
const QString kChoose = u"Choose what to report on, then Search."_s;
const QString kStale = u"The filters changed while the report ran. Search again to see the report for them."_s;

// True where there is no list to fetch by source name: typed text, a day, a month, a tick box, or
// a filter whose options are fixed in the spec. loadOptions deals with filters that have their own
// loader before it asks this.
bool loadsNothing(const ReportFilter &f) {
  static const QStringList plain{u"text"_s, u"date"_s, u"month"_s, u"check"_s};
  return plain.contains(f.source) || !f.options.isEmpty();
}

// A "text" filter counts as a picker when it has a loader, since the loader supplies choices;
// without one it is a plain text field. Any source other than the four tested here is a picker.
bool isPicker(const ReportFilter &f) {
  if (f.source == u"check"_s || f.source == u"date"_s || f.source == u"month"_s) return false;
  return f.source != u"text"_s || bool(f.loader);
}

Json textsJson(const QStringList &texts) {
  Json out = Json::array();
  for (const QString &t : texts) out.push_back(ss(t));
  return out;
}

// An entry that is not a string becomes an empty text instead of being skipped, so the cells after
// it stay under their own columns. Anything but an array gives an empty list.
QStringList textsOf(const Json &list) {
  QStringList out;
  if (list.is_array())
    for (const Json &t : list) out << (t.is_string() ? qs(t.get<std::string>()) : QString());
  return out;
}

// The table travels from the load to the panel as a value.
Json tableJson(const ReportTable &t) {
  Json rows = Json::array();
  for (const QStringList &r : t.rows) rows.push_back(textsJson(r));
  Json facts = Json::array();
  for (const auto &[label, value] : t.facts) facts.push_back(Json::array({ss(label), ss(value)}));
  // totalRow is written as null when the table has none, which keeps "no total" apart from a total
  // row without cells.
  return Json{{"columns", textsJson(t.columns)},
              {"rows", rows},
              {"totalRow", t.totalRow ? textsJson(*t.totalRow) : Json(nullptr)},
              {"title", ss(t.title)},
              {"note", ss(t.note)},
              {"facts", facts}};
}

// Reverses tableJson. A missing member turns into an empty list or text, and a null totalRow
// leaves the optional unset. The "stale" mark that produce may add is not read here; presentTable
// tests it before calling this.
ReportTable tableOf(const Json &j) {
  ReportTable t;
  t.columns = textsOf(j.value("columns", Json::array()));
  for (const Json &r : j.value("rows", Json::array())) t.rows << textsOf(r);
  if (j.contains("totalRow") && j["totalRow"].is_array()) t.totalRow = textsOf(j["totalRow"]);
  t.title = qs(j.value("title", std::string()));
  t.note = qs(j.value("note", std::string()));
  for (const Json &f : j.value("facts", Json::array())) {
    // value(0) and value(1) give an empty text when the pair is short, where indexing would go out
    // of range.
    const QStringList pair = textsOf(f);
    t.facts << qMakePair(pair.value(0), pair.value(1));
  }
  return t;
}

QLabel *boldLine(const QString &text) {
  auto *l = plainLine(text, nullptr, Kv::ink, 15, 700);
  l->setObjectName(u"resultTitle"_s);
  return l;
}

} // namespace

ReportScreen::ReportScreen(reports::ReportSpec spec, QWidget *parent) : QWidget(parent), spec_(std::move(spec)) {
  setObjectName(u"reportScreen"_s);
  // The spec's starting values go in before the first redraw and before run(), so the inputs show
  // them and a report that runs on opening already uses them.
  for (const ReportFilter &f : spec_.filters)
    if (f.initial) values_.insert(f.key, *f.initial);

  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  export_ = kvBarButton(KvIcon::uploadFile, u"reportExport"_s, u"Export"_s, this);
  export_->setIcon(kvKeyIcon(u"download"_s, kvColor(Kv::brand)));
  export_->setPopupMode(QToolButton::InstantPopup);
  auto *menu = new QMenu(export_);
  menu->setObjectName(u"reportExportMenu"_s);
  connect(menu->addAction(u"Export CSV"_s), &QAction::triggered, this, [this] { exportAs(u"csv"_s); });
  connect(menu->addAction(u"Export Excel (.xlsx)"_s), &QAction::triggered, this, [this] { exportAs(u"xlsx"_s); });
  connect(menu->addAction(u"Print / PDF"_s), &QAction::triggered, this, [this] { exportAs(u"pdf"_s); });
  export_->setMenu(menu);
  // Stays off until presentTable has a table with at least one row.
  export_->setEnabled(false);
  column->addWidget(new KvAppBar({.title = spec_.title, .actions = {export_}}, this));

  auto *page = new QWidget;
  auto *box = new QVBoxLayout(page);
  box->setContentsMargins(16, 12, 16, 32);
  box->setSpacing(12);
  if (!spec_.blurb.isEmpty()) box->addWidget(plainLine(spec_.blurb, page, Kv::muted, 13));
  // A spec without filters gets no card and no Search button; filterBox_ then stays null, which
  // redrawFilters tests for.
  if (!spec_.filters.isEmpty()) {
    auto *inner = new QWidget;
    filterBox_ = new QVBoxLayout(inner);
    filterBox_->setContentsMargins(0, 0, 0, 0);
    filterBox_->setSpacing(10);
    filterCard_ = new KvCard(inner);
    filterCard_->setObjectName(u"reportFilters"_s);
    box->addWidget(filterCard_);
  }
  // run() only asks the panel to reload; the panel then calls produce for the data and
  // presentTable to draw it.
  panel_ = new LoadingPanel([this] { return produce(); }, [this](LoadingPanel &p, const Json &d) { presentTable(p, d); }, page);
  panel_->setObjectName(u"reportResults"_s);
  // the service's own message, or the failure's text
  panel_->setFailureText([](const QString &message) { return message; });
  panel_->setRetry(u"Try again"_s);
  panel_->setRefreshable(false);
  panel_->setLoadingText(u"Running the report…"_s);
  auto *holder = new QWidget;
  resultBox_ = new QVBoxLayout(holder);
  resultBox_->setContentsMargins(0, 0, 0, 0);
  resultBox_->setSpacing(10);
  panel_->setContent(holder);
  panel_->showEmpty({.text = kChoose, .icon = KvIcon::search});
  // A failed run leaves table_ as it was, so the button is switched off here to keep the earlier
  // result from being exported as the new one.
  connect(panel_, &LoadingScreen::failed, this, [this] { export_->setEnabled(false); });
  box->addWidget(panel_);
  box->addStretch(1);
  column->addWidget(readableScroll(page, 960), 1);
  redrawFilters();
}

// Loading starts on the first show; started_ keeps later shows, such as coming back to the screen,
// from loading or running again. loadOptions is not awaited, so an automatic run may start before
// the choices arrive. That works because run() reads the values and not the choice lists.
void ReportScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  if (started_) return;
  started_ = true;
  loadOptions();
  if (spec_.runOnOpen) run();
}

ApiClient *ReportScreen::client() const { return sessionClientOf(this); }

// The pointer refers into spec_.filters and is valid as long as the spec is; an unknown key gives
// null.
const ReportFilter *ReportScreen::filterOf(const QString &key) const {
  for (const ReportFilter &f : spec_.filters)
    if (f.key == key) return &f;
  return nullptr;
}

// Gives an empty text both for a filter without a parent and for a parent that has no value yet,
// so a loader can be called with an empty parent.
QString ReportScreen::parentOf(const ReportFilter &filter) const {
  return filter.dependsOn ? values_.value(*filter.dependsOn) : QString();
}

// A missing key and an empty text both count as no value. run() makes the same test but also tells
// the user which filter is missing.
bool ReportScreen::ready() const {
  for (const ReportFilter &f : spec_.filters)
    if (f.required && values_.value(f.key).isEmpty()) return false;
  return true;
}

std::vector<Choice> ReportScreen::choicesOf(const QString &key) const {
  std::vector<Choice> out;
  const ReportFilter *f = filterOf(key);
  if (!f) return out;
  // Fixed options win over loaded ones. While a list is still loading, options_ has no entry and
  // the result is empty.
  const QStringList texts = f->options.isEmpty() ? options_.value(key) : f->options;
  bool emptyId = false;
  for (const QString &t : texts) {
    out.push_back({t, t});
    if (t.isEmpty()) emptyId = true;
  }
  // The entry with the empty id means "no restriction". It is added only for an optional filter
  // that has choices and no empty text among them. With the texts "5" and "6" and no hint, the
  // picker offers "All", "5", "6"; with an empty list it offers nothing, not a lone "All".
  if (!f->required && !out.empty() && !emptyId) out.insert(out.begin(), Choice{QString(), f->hint.isEmpty() ? u"All"_s : f->hint});
  return out;
}

QCoro::Task<void> ReportScreen::loadOptions() {
  QPointer self(this);
  ApiClient *c = client();
  if (!c) co_return;
  KavrelApi api(*c);
  // The loop holds references into this list across each wait. The copy lives in the coroutine's
  // frame, so the references hold even if the screen is deleted midway.
  const QList<ReportFilter> filters = spec_.filters;
  for (const ReportFilter &f : filters) {
    if (!self) co_return;
    if (f.loader) {
      // A filter with a parent is left out here; set() loads it when its parent is given a value.
      if (!f.dependsOn) co_await loadDependent(f);
      continue;
    }
    if (loadsNothing(f)) continue;
    auto resolving = Options::instance().resolve(api, f.source);
    const QStringList texts = co_await std::move(resolving);
    if (!self) co_return;
    options_.insert(f.key, texts);
    redrawLater();
  }
}

// Takes the filter by value because the coroutine goes on after the caller's loop has ended, when
// a reference into the spec might no longer hold.
QCoro::Task<void> ReportScreen::loadDependent(ReportFilter filter) {
  QPointer self(this);
  ApiClient *c = client();
  if (!c || !filter.loader) co_return;
  // Remembered before the wait so it can be compared afterwards. If the parent goes from "5" to
  // "6" while the list for "5" loads, the comparison finds "6" and the list is discarded.
  const QString parent = parentOf(filter);
  // The old choices go at once, so the picker doesn't offer entries of the former parent while the
  // new list loads.
  options_.remove(filter.key);
  redrawLater();
  KavrelApi api(*c);
  QStringList texts;
  try {
    auto loading = filter.loader(api, parent);
    texts = co_await std::move(loading);
  } catch (...) {
    // A loader that fails counts as one that found nothing: the picker is left without choices and
    // the rest of the screen carries on.
    texts.clear();
  }
  // a list for an earlier choice of the parent is dropped
  if (!self || parentOf(filter) != parent) co_return;
  options_.insert(filter.key, texts);
  redrawLater();
}

void ReportScreen::set(const QString &key, const QString &value) {
  values_.insert(key, value);
  for (const ReportFilter &f : spec_.filters)
    if (f.dependsOn == key) {
      // Removing the key, instead of storing an empty text, makes the picker show that nothing is
      // chosen; an empty text would stand for the "All" choice.
      values_.remove(f.key);
      if (f.loader) loadDependent(f);
    }
  // Queued instead of drawn directly, since set() is usually called from the signal of an input
  // that the redraw replaces.
  redrawLater();
}

// The checks run in order and stop at the first problem, with one message each time. The spec's
// own check comes after the required filters, so it can count on those having values.
QCoro::Task<void> ReportScreen::run() {
  // Disabling Search is not enough to stop a second run, because Return in a text field calls this
  // too.
  if (running_) co_return;
  for (const ReportFilter &f : spec_.filters)
    if (f.required && values_.value(f.key).isEmpty()) {
      showSnack(this, f.label + u" is required."_s);
      co_return;
    }
  if (spec_.check)
    if (const std::optional<QString> problem = spec_.check(values_)) {
      showSnack(this, *problem);
      co_return;
    }
  QPointer self(this);
  running_ = true;
  // Drawn once with running_ set, so Search is disabled and reads "Searching…", and again after
  // the reload to restore it.
  redrawFilters();
  co_await panel_->reload();
  if (!self) co_return;
  running_ = false;
  redrawFilters();
}

// Works on copies of the spec and the values, since the user can go on editing while the report is
// fetched. The values are compared at the end, not tracked: changing a filter from "5" to "6"
// marks the result stale, but changing it back to "5" before the reply does not.
QCoro::Task<Json> ReportScreen::produce() {
  QPointer self(this);
  ApiClient *c = client();
  // Thrown and not returned, because presentTable would draw a returned value as a table.
  if (!c) throw std::runtime_error("Sign in again to run this report.");
  const reports::ReportSpec spec = spec_;
  const FilterValues values = values_;
  KavrelApi api(*c);
  auto producing = spec.produce(api, values);
  const ReportTable table = co_await std::move(producing);
  Json out = tableJson(table);
  // a table for filters the user has since changed is not shown under the new ones
  if (!self || self->values_ != values) out["stale"] = true;
  co_return out;
}

void ReportScreen::presentTable(LoadingPanel &panel, const Json &data) {
  clearLayout(resultBox_);
  if (data.value("stale", false)) {
    // Dropping the table as well as hiding it leaves exportAs and print nothing to work on.
    table_.reset();
    export_->setEnabled(false);
    panel.showEmpty({.text = kStale, .icon = KvIcon::search});
    return;
  }
  // Has to be stored before the rest is built: resultTitle, rowLine, headers and fileRows all read
  // table_.
  table_ = tableOf(data);
  const ReportTable &t = *table_;
  // Counts the data rows only, so a table that has just a total row cannot be exported.
  export_->setEnabled(!t.rows.isEmpty());
  // The line appears only if the table brings a title or a note of its own, as the app bar already
  // shows the spec's title. With a note "Term 1" and no table title it reads as the spec's title,
  // then " · Term 1".
  if (!t.title.isEmpty() || !t.note.isEmpty())
    resultBox_->addWidget(boldLine(resultTitle() + (t.note.isEmpty() ? QString() : u" · "_s + t.note)));
  if (!t.facts.isEmpty()) {
    QList<QWidget *> tiles;
    for (const auto &[label, value] : t.facts) tiles << new KpiTile(label, value, std::nullopt, Kv::brand);
    resultBox_->addWidget(new KpiRow(tiles));
  }
  auto *line = new QHBoxLayout;
  auto *count = plainLine(rowLine(), nullptr, Kv::secondary, 13, 600);
  count->setObjectName(u"rowLine"_s);
  line->addWidget(count, 1);
  if (!t.rows.isEmpty()) {
    auto *print = new QPushButton(QIcon(kvKeyPixmap(u"download"_s, kvColor(Kv::brand), 18, 2.0)), u"Print / PDF"_s);
    print->setObjectName(u"reportPrint"_s);
    print->setProperty("kind", u"outlined"_s);
    connect(print, &QPushButton::clicked, this, [this] { this->print(); });
    line->addWidget(print);
  }
  resultBox_->addLayout(line);
  // With no data rows the total row is withheld too, so the table is empty and is given a text to
  // say so.
  auto *table = new KvTable(headers(), t.rows.isEmpty() ? Rows() : fileRows(), spec_.emptyText.isEmpty() ? u"No data available in table"_s : spec_.emptyText);
  table->setObjectName(u"reportTable"_s);
  resultBox_->addWidget(table);
}

void ReportScreen::redrawLater() {
  // pickers are drawn again once the choice in hand is done
  if (redrawQueued_) return;
  // The flag merges requests made before the event loop runs. Setting a parent with two loading
  // dependents asks three times, once for each dependent and once for the parent, and the inputs
  // are drawn once.
  redrawQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        redrawQueued_ = false;
        redrawFilters();
      },
      Qt::QueuedConnection);
}

// Rebuilds every input from values_, options_ and running_, so anything that must survive a redraw
// has to be kept there and not in a widget.
void ReportScreen::redrawFilters() {
  if (!filterBox_) return;
  // The focused input is about to be replaced, so its object name is noted and the new widget with
  // that name takes the focus. Focus outside the filter card is left alone.
  QWidget *focused = focusWidget();
  const QString focusName = focused && filterCard_->isAncestorOf(focused) ? focused->objectName() : QString();
  clearLayout(filterBox_);
  for (const ReportFilter &f : spec_.filters) filterBox_->addWidget(filterWidget(f));
  auto *search = new QPushButton(running_ ? u"Searching…"_s : u"Search"_s);
  search->setObjectName(u"reportSearch"_s);
  search->setProperty("kind", u"filled"_s);
  search->setIcon(kvIcon(KvIcon::search, Kv::white, 20));
  search->setEnabled(!running_);
  search->setAutoDefault(true);
  connect(search, &QPushButton::clicked, this, [this] { run(); });
  filterBox_->addWidget(search);
  if (!focusName.isEmpty())
    if (auto *again = filterCard_->findChild<QWidget *>(focusName)) again->setFocus();
}

QWidget *ReportScreen::filterWidget(const ReportFilter &f) {
  const QString value = values_.value(f.key);
  const QString name = u"filter_"_s + f.key;
  if (f.source == u"check"_s) {
    auto *box = new QCheckBox(f.label);
    box->setObjectName(name);
    // Only the text "true" ticks the box; a missing value and "false" both leave it clear.
    box->setChecked(value == u"true"_s);
    // Connected after setChecked, so drawing a ticked box doesn't call set() and queue yet another
    // redraw.
    connect(box, &QCheckBox::toggled, this, [this, key = f.key](bool on) { set(key, on ? u"true"_s : u"false"_s); });
    return box;
  }
  if (f.source == u"date"_s || f.source == u"month"_s) {
    auto *holder = new QWidget;
    auto *col = new QVBoxLayout(holder);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addWidget(plainLine(f.label + (f.required ? u" *"_s : QString()), holder, Kv::secondary, 12, 600));
    auto *button = new QPushButton(kvKeyIcon(u"calendar"_s, kvColor(Kv::muted)), value.isEmpty() ? u"Select…"_s : value);
    button->setObjectName(name);
    button->setProperty("kind", u"outlined"_s);
    button->setAccessibleName(f.label + u": "_s + (value.isEmpty() ? u"not chosen"_s : value));
    if (value.isEmpty()) button->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::muted)));
    // The filter is captured by value, so the handler doesn't depend on the reference passed to
    // this method.
    connect(button, &QPushButton::clicked, this, [this, f] { pickDay(f); });
    col->addWidget(button);
    return holder;
  }
  if (!isPicker(f)) {
    auto *holder = new QWidget;
    auto *col = new QVBoxLayout(holder);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addWidget(plainLine(f.label + (f.required ? u" *"_s : QString()), holder, Kv::secondary, 12, 600));
    auto *edit = new QLineEdit(value);
    edit->setObjectName(name);
    edit->setPlaceholderText(f.hint);
    edit->setAccessibleName(f.label);
    // Typing writes to values_ directly and not through set(), whose redraw would replace the
    // field while the user is typing in it.
    connect(edit, &QLineEdit::textEdited, this, [this, key = f.key](const QString &text) { values_.insert(key, text); });
    connect(edit, &QLineEdit::returnPressed, this, [this] { run(); });
    col->addWidget(edit);
    return holder;
  }
  // No stored value and a stored empty text differ here: the first leaves the picker unchosen, the
  // second selects the entry with the empty id.
  auto *picker = new KvPicker({.label = f.label + (f.required ? u" *"_s : QString()),
                               .value = values_.contains(f.key) ? std::optional<QString>(value) : std::nullopt,
                               .choices = choicesOf(f.key),
                               .onChanged = [this, key = f.key](QString id) { set(key, id); },
                               .labelAbove = true});
  picker->setObjectName(name);
  return picker;
}

QCoro::Task<void> ReportScreen::pickDay(ReportFilter filter) {
  QPointer self(this);
  const bool month = filter.source == u"month"_s;
  QString stored = values_.value(filter.key);
  // A month is stored as seven characters, so "2030-05" becomes "2030-05-01" to open the calendar
  // there; the choice is cut back to year and month when stored. A text that is no valid date
  // opens the calendar on today.
  if (stored.size() == 7) stored += u"-01"_s;
  QDate initial = QDate::fromString(stored, Qt::ISODate);
  if (!initial.isValid()) initial = Clock::today();
  const DatePickArgs args = dateArgs(initial, QDate(2000, 1, 1), QDate(2100, 1, 1), filter.label);
  const std::optional<QDate> picked = co_await pickDate(this, args);
  // Leaving the calendar without a choice keeps the stored value.
  if (!self || !picked) co_return;
  set(filter.key, month ? picked->toString(u"yyyy-MM"_s) : picked->toString(Qt::ISODate));
}

// The total row goes last, as an ordinary row. Screen table, files and the plain printout share
// this, while rowLine counts table_->rows and so leaves the total out.
Rows ReportScreen::fileRows() const {
  if (!table_) return {};
  Rows rows = table_->rows;
  if (table_->totalRow) rows << *table_->totalRow;
  return rows;
}

// The table's own columns come first, since a producer may decide them at run time; the spec's
// columns serve when it names none.
QStringList ReportScreen::headers() const { return table_ && !table_->columns.isEmpty() ? table_->columns : spec_.columns; }

QString ReportScreen::resultTitle() const { return table_ && !table_->title.isEmpty() ? table_->title : spec_.title; }

QString ReportScreen::rowLine() const {
  // Without a table this is 0. One row reads "1 row", none reads "0 rows".
  const qsizetype n = table_ ? table_->rows.size() : 0;
  return QString::number(n) + u" row"_s + (n == 1 ? QString() : u"s"_s);
}

QString ReportScreen::fileStem() const {
  AppScope *scope = AppScope::of(this);
  Session *session = scope ? scope->session : nullptr;
  // Without a scope, session or membership the slug is empty, and the name is made from the spec
  // and the filter values.
  const QString slug = session && session->membership() ? session->membership()->schoolSlug : QString();
  return reports::reportFileStem(slug, spec_, values_);
}

// Any kind other than "pdf" and "csv" is written as a workbook. The "pdf" kind goes to print(),
// which accepts a table without rows, while the two file kinds quietly do nothing for one.
QCoro::Task<void> ReportScreen::exportAs(QString kind) {
  if (kind == u"pdf"_s) {
    co_await print();
    co_return;
  }
  if (!table_ || table_->rows.isEmpty()) co_return;
  QPointer self(this);
  // Headings and rows are copied before the first wait, since another run can replace table_ while
  // the file is being saved.
  const QStringList head = headers();
  const Rows rows = fileRows();
  try {
    if (kind == u"csv"_s) {
      co_await exportCsv(this, cleanFileName(fileStem() + u".csv"_s), head, rows);
    } else {
      XlsxRows sheet;
      // The headings become the sheet's first row, followed by the data and the total.
      sheet << head << rows;
      const QString name = cleanFileName(fileStem() + u".xlsx"_s);
      auto saving = saveFile(name, buildXlsx(sheet, spec_.sheetName), u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s);
      const SavedFile saved = co_await std::move(saving);
      if (self) tellSaved(this, saved);
    }
  } catch (const std::exception &e) {
    if (self) showSnack(this, u"Could not save the file: "_s + QString::fromUtf8(e.what()));
  } catch (...) {
    if (self) showSnack(this, u"Could not save the file."_s);
  }
}

// Prints in one of two shapes: a grid with headings or, when the spec has printRecord, a block of
// text lines for each row. The table is copied first, so the rows, title and count on paper belong
// to the same result.
QCoro::Task<void> ReportScreen::print() {
  if (!table_) co_return;
  const ReportTable t = *table_;
  const QString title = resultTitle();
  QStringList sub;
  if (!t.note.isEmpty()) sub << t.note;
  sub << rowLine();
  const QString subtitle = sub.join(u" · "_s);
  const Rows rows = fileRows();
  if (!spec_.printRecord) {
    std::vector<PdfValue> head;
    for (const QString &h : headers()) head.emplace_back(h);
    std::vector<std::vector<PdfValue>> body;
    for (const QStringList &r : rows) {
      std::vector<PdfValue> line;
      for (const QString &cell : r) line.emplace_back(cell);
      body.push_back(std::move(line));
    }
    co_await printTable(this, client(), std::move(head), std::move(body), title, subtitle);
    co_return;
  }
  PdfSection section{pdfTitle(title, subtitle)};
  if (t.rows.isEmpty()) section.push_back(pdfText(u"No rows match these filters."_s, false, 10));
  // Goes through t.rows and not the combined rows, because the total is no record for printRecord
  // to format; it gets its own line at the end.
  for (const QStringList &r : t.rows) {
    const QStringList lines = spec_.printRecord(r);
    for (qsizetype i = 0; i < lines.size(); ++i) {
      section.push_back(pdfText(lines[i], i == 0, 10));
      section.push_back(pdfSpace(3));
    }
    section.push_back(pdfSpace(8));
  }
  if (t.totalRow) {
    // This layout has no columns to line up with, so empty cells are dropped: "Total", "" and
    // "120" print as "Total" and "120" side by side.
    QStringList cells;
    for (const QString &c : *t.totalRow)
      if (!c.isEmpty()) cells << c;
    section.push_back(pdfText(cells.join(u"   "_s), true, 10));
  }
  std::vector<PdfSection> sections{std::move(section)};
  co_await printPages(this, client(), title, std::move(sections));
}

} // namespace kavrel
