/*
 * Shows lists kept inside settings documents, one tab per list, and writes each change back into
 * its document. fetch() reads every distinct document once, present() stores them in documents_,
 * and redraw() derives a tab's rows, filters, page and buttons from that store and the tab's own
 * search, picks and page. Adding, editing, toggling, removing, importing and the tools all pass a
 * DocChange to write(), which stores the document it gets back and redraws all tabs. saving_ is
 * set for the length of a write and keeps a second one from being started in the meantime.
 */
#include "features/records/doc_list_screen.h"

#include "core/forms/form_problem.h"
#include "core/net/api_error.h"
#include "core/records/settings_document.h"
#include "core/records/settings_forms.h"
#include "core/session/role_key.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/choice_dialog.h"
#include "features/common/flow_layout.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/more_button.h"
#include "features/common/plain_text.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/records/doc_csv_import.h"
#include "features/records/record_actions.h"
#include "core/api/kavrel_api.h"
#include "features/records/record_form_sheet.h"
#include "features/records/record_row_delegate.h"
#include "features/records/record_rows.h"
#include "features/shell/engine_form_screen.h"

#include <QComboBox>
#include <QHash>
#include <QMenu>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::records {

namespace {

// Null when the widget has no scope or the scope has no session; callers treat that as signed out.
ApiClient *clientOf(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  return scope && scope->session ? &scope->session->client : nullptr;
}

// The id as text for the list model. Here the key is a plain key, not a ">" path, and a missing or
// null id gives an empty text.
QString idText(const Json &row, const QString &idKey) {
  const Json v = row.is_object() ? row.value(ss(idKey), Json()) : Json();
  return v.is_null() ? QString() : textOf(v);
}

// Follows a path of keys parted by ">": "fee>amount" on {"fee":{"amount":5}} gives 5. Nothing
// comes back when a step is missing or is not an object, while a null that is present comes back
// as a null value.
std::optional<Json> valueAt(const Json &row, const QString &path) {
  const Json *at = &row;
  for (const QString &part : path.split(u'>')) {
    if (!at->is_object()) return std::nullopt;
    const auto it = at->find(ss(part));
    if (it == at->end()) return std::nullopt;
    at = &*it;
  }
  return *at;
}

QString shown(const Json &row, const QString &key) { return docShownValue(valueAt(row, key)); }

// Empties a layout, nested layouts included, and leaves the layout itself in place for refilling.
void clear(QLayout *box) {
  while (QLayoutItem *item = box->takeAt(0)) {
    if (QWidget *w = item->widget()) {
      // out of the tree at once, so nothing finds the old copy before it is deleted
      w->hide();
      w->setParent(nullptr);
      // Deletion has to wait for the event loop: redraw() often runs inside a signal of one of
      // these very widgets, such as a chip or the Reset button, and deleting the sender there
      // would crash.
      w->deleteLater();
    }
    if (item->layout()) clear(item->layout());
    // For a nested layout the item is the layout itself, so this frees it too, once the recursion
    // has emptied it.
    delete item;
  }
}

// Turns any caught exception into a sentence to show. It takes an exception_ptr so that callers
// can use it from a plain catch (...) and need not repeat the list of types.
QString failureOf(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const ApiError &a) {
    return a.message;
  } catch (const std::exception &x) {
    return QString::fromUtf8(x.what());
  } catch (...) {
    return u"Something went wrong."_s;
  }
}

// Translates a tab into the module config that RecordFormSheet takes, so document lists use the
// same form as other records. Limits are set only where the field has them.
RecordModuleConfig formConfigOf(const DocListConsole &console, const DocListTab &tab) {
  RecordModuleConfig c;
  c.href = console.href;
  c.title = tab.title;
  c.addLabel = tab.addLabel;
  for (const DocField &d : tab.fields) {
    RecordField f;
    f.key = d.key;
    f.label = d.label;
    f.type = d.type;
    f.options = d.options;
    f.source = d.source;
    f.required = d.required;
    f.initial = d.initial;
    f.hint = d.hint;
    if (d.min) f.min = int(*d.min);
    if (d.max) f.max = int(*d.max);
    c.fields.push_back(std::move(f));
  }
  return c;
}

} // namespace

namespace {
// The table is a local static, built on first use, so a tool may be registered during static
// initialisation whatever the order in which source files are initialised.
QHash<QString, DocListTool> &docListTools() {
  static QHash<QString, DocListTool> tools;
  return tools;
}
} // namespace

// A second tool under the same name replaces the first. Registration has to come before a screen
// is built, since the constructor decides which menu entries exist.
void provideDocListTool(const QString &name, DocListTool tool) { docListTools().insert(name, std::move(tool)); }
bool docListToolProvided(const QString &name) { return docListTools().contains(name); }

// Builds the lasting frame once: app bar, tab bar, and for each tab a page with its search field,
// list and delegate. What depends on data goes into the empty holders top, bottom and pager, which
// redraw() refills.
DocListScreen::DocListScreen(DocListConsole console, QWidget *parent) : LoadingScreen(parent), console_(std::move(console)) {
  setObjectName(u"docListScreen"_s);
  QToolButton *refresh = refreshButton();
  refresh->show();
  QList<QWidget *> actions{refresh};
  if (console_.settingsHref) {
    // shown only once the signed-in role has that settings form (checked when pressed, too)
    auto *settings = new QPushButton(kvIcon(KvIcon::settings, Kv::brand), console_.settingsLabel, this);
    settings->setObjectName(u"settings"_s);
    settings->setProperty("kind", u"text"_s);
    connect(settings, &QPushButton::clicked, this, [this] { openSettings(); });
    // Each later button is put in front, so the bar reads More, settings, refresh when all three
    // exist.
    actions.prepend(settings);
    settings_ = settings;
  }
  QMenu *menu = nullptr;
  for (const DocTool &t : console_.tools) {
    // Tools nobody has registered get no entry, and the More button is made only with the first
    // one that is, so an empty menu cannot appear.
    if (!docListTools().contains(t.run)) continue;
    if (!menu) {
      QToolButton *more = kvMoreButton(u"more"_s, this);
      menu = new QMenu(more);
      menu->setObjectName(u"moreMenu"_s);
      more->setMenu(menu);
      actions.prepend(more);
    }
    QAction *a = kvIconExists(t.icon) ? menu->addAction(kvKeyIcon(t.icon, kvColor(Kv::ink)), t.label) : menu->addAction(t.label);
    a->setObjectName(u"tool:"_s + t.run);
    connect(a, &QAction::triggered, this, [this, run = t.run] { runTool(run); });
  }
  setHeader(new KvAppBar({.title = console_.title, .actions = actions}, this));
  auto *content = new QWidget;
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  pages_ = new QStackedWidget(content);
  // The tab bar exists only for two or more tabs; up to three share the width, more than three
  // scroll. Tab index, stack index and the index into tabs_ are the same number throughout.
  if (console_.tabs.size() > 1) {
    auto *bar = new QTabBar(content);
    bar->setObjectName(u"docTabs"_s);
    bar->setAccessibleName(console_.title);
    const bool scrolls = console_.tabs.size() > 3;
    bar->setExpanding(!scrolls);
    bar->setUsesScrollButtons(scrolls);
    for (const DocListTab &t : console_.tabs) bar->addTab(t.title);
    connect(bar, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
    column->addWidget(bar);
  }
  // Sized once before the loop, because the loop holds references into the vector and growing it
  // would leave them dangling.
  tabs_.resize(console_.tabs.size());
  for (size_t i = 0; i < console_.tabs.size(); ++i) {
    const int tab = int(i);
    TabState &st = tabs_[i];
    auto *page = new QWidget;
    auto *box = new QVBoxLayout(page);
    box->setContentsMargins(16, 12, 16, 12);
    box->setSpacing(10);
    st.top = new QWidget(page);
    new QVBoxLayout(st.top);
    st.top->layout()->setContentsMargins(0, 0, 0, 0);
    box->addWidget(st.top);
    // The search field stands outside the rebuilt holders on purpose: each typed letter triggers
    // redraw(), and a field inside them would be replaced, losing focus and cursor.
    st.searchField = new QLineEdit(page);
    st.searchField->setObjectName(u"search"_s);
    st.searchField->setPlaceholderText(console_.tabs[i].searchHint);
    st.searchField->setAccessibleName(u"Search "_s + console_.tabs[i].title);
    st.searchField->setClearButtonEnabled(true);
    st.searchField->addAction(kvIcon(KvIcon::search, Kv::muted), QLineEdit::LeadingPosition);
    connect(st.searchField, &QLineEdit::textChanged, this, [this, tab](const QString &t) {
      tabs_[size_t(tab)].search = t;
      // A new search starts on the first page, as the old page number belongs to another set of
      // rows.
      tabs_[size_t(tab)].page = 0;
      redraw(tab);
    });
    box->addWidget(st.searchField);
    st.bottom = new QWidget(page);
    new QVBoxLayout(st.bottom);
    st.bottom->layout()->setContentsMargins(0, 0, 0, 0);
    box->addWidget(st.bottom);
    st.model = new QStandardItemModel(this);
    st.list = new QListView(page);
    st.list->setObjectName(u"rows"_s);
    st.list->setAccessibleName(console_.tabs[i].title);
    st.list->setModel(st.model);
    st.list->setFrameShape(QFrame::NoFrame);
    st.list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    st.list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    st.list->viewport()->setAutoFillBackground(false);
    // The delegate's buttons from left to right as listed: toggle, item actions, edit, remove. A
    // fixed tab has no remove button.
    std::vector<RowButton> buttons;
    if (console_.tabs[i].toggleKey) buttons.push_back({RecordRowDelegate::toggleCode, QString(), u"Active"_s});
    // row actions of other areas (previews, samples), when this build provides them
    const std::vector<DocItemAction> &actions = console_.tabs[i].itemActions;
    // The code is the action's index in the full itemActions list, not its place among the
    // buttons. If action 0 cannot run and action 1 can, the only button carries code 1 and
    // runItemAction() still finds the right entry.
    for (size_t k = 0; k < actions.size(); ++k)
      if (recordCallbackRuns(actions[k].run))
        buttons.push_back({int(k), kvIconExists(actions[k].icon) ? actions[k].icon : kvIconKey(KvIcon::eye), actions[k].label});
    buttons.push_back({RecordRowDelegate::editCode, u"edit"_s, u"Edit"_s});
    if (!console_.tabs[i].fixed) buttons.push_back({RecordRowDelegate::deleteCode, kvIconKey(KvIcon::trash), u"Remove"_s});
    st.delegate = new RecordRowDelegate(buttons, st.list);
    st.list->setItemDelegate(st.delegate);
    // Special codes are compared first; what is left from 0 up to editCode is an item action.
    // Handlers get the row's id and not its index, since the model is refilled on each redraw.
    connect(st.delegate, &RecordRowDelegate::pressed, this, [this, tab](const QModelIndex &index, int code) {
      const QString id = index.data(RecordListModel::IdRole).toString();
      if (code == RecordRowDelegate::editCode) edit(tab, id);
      else if (code == RecordRowDelegate::deleteCode) remove(tab, id);
      else if (code == RecordRowDelegate::toggleCode) toggle(tab, id);
      else if (code >= 0 && code < RecordRowDelegate::editCode) runItemAction(tab, id, code);
    });
    // the row's buttons from the keyboard (menu key, Shift+F10) too
    st.list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(st.list, &QListView::customContextMenuRequested, this, [this, tab, list = st.list, delegate = st.delegate](const QPoint &at) {
      // A request from the keyboard may point at no row, so the current row is used instead.
      const QModelIndex index = list->indexAt(at).isValid() ? list->indexAt(at) : list->currentIndex();
      if (!index.isValid()) return;
      QMenu menu(list); // its window keeps it inside
      for (const RowButton &b : delegate->buttons()) {
        QAction *a = menu.addAction(b.tip);
        a->setEnabled(delegate->enabled);
        // The menu sends the delegate's own signal, so a menu entry and a pressed button take the
        // same path above.
        connect(a, &QAction::triggered, delegate, [delegate, index, code = b.code] { Q_EMIT delegate->pressed(index, code); });
      }
      menu.exec(list->viewport()->mapToGlobal(at));
    });
    connect(st.list, &QListView::activated, this, [this, tab](const QModelIndex &index) {
      // Activating a row, by Enter for instance, means editing it. This path does not go through
      // the delegate, so it checks saving_ itself.
      if (!saving_) edit(tab, index.data(RecordListModel::IdRole).toString());
    });
    box->addWidget(st.list, 1);
    st.pager = new QWidget(page);
    new QVBoxLayout(st.pager);
    st.pager->layout()->setContentsMargins(0, 0, 0, 0);
    box->addWidget(st.pager);
    pages_->addWidget(new KvReadable(page, 960));
  }
  column->addWidget(pages_, 1);
  setContent(content);
  // Draws once before any document has arrived; documentOf() answers with an empty object until
  // then.
  redrawAll();
}

// Gives a reference into documents_, or to a shared empty object when the path has not been read.
// The reference holds only until documents_ is changed, so code that awaits must copy what it
// needs first. Tabs with the same path share one document.
const Json &DocListScreen::documentOf(const DocListTab &tab) const {
  static const Json empty = Json::object();
  auto it = documents_.find(console_.pathOf(tab));
  return it == documents_.end() ? empty : it->second;
}

DocRows DocListScreen::itemsOf(int tab) const {
  const DocListTab &t = console_.tabs[size_t(tab)];
  return docListItems(documentOf(t), t.listPath, t.seed);
}

// The stored picks hold only what the user chose; filters without a choice get their initial value
// here. Clearing the stored map is therefore all that Reset needs to do for the filters.
std::map<int, QString> DocListScreen::picksOf(int tab) const {
  const DocListTab &t = console_.tabs[size_t(tab)];
  const std::vector<DocListFilter> filters = docListFilters(t, itemsOf(tab));
  std::map<int, QString> picks = tabs_[size_t(tab)].picks;
  for (size_t i = 0; i < filters.size(); ++i)
    if (!picks.count(int(i))) picks[int(i)] = docFilterInitial(filters[i]);
  return picks;
}

// All rows that match search and filters, over every page; exportTab() uses it, so an export is
// not cut to the page on view.
DocRows DocListScreen::filteredOf(int tab) const {
  const DocListTab &t = console_.tabs[size_t(tab)];
  const DocRows rows = itemsOf(tab);
  return docListFiltered(t, rows, tabs_[size_t(tab)].search, picksOf(tab), docListFilters(t, rows));
}

QListView *DocListScreen::listOf(int tab) const { return tabs_[size_t(tab)].list; }
QLineEdit *DocListScreen::searchOf(int tab) const { return tabs_[size_t(tab)].searchField; }

QCoro::Task<Json> DocListScreen::fetch() {
  ApiClient *client = clientOf(this);
  if (!client) throw ApiError(0, u"Not signed in."_s);
  // The first read may use the plain client, while every later one, such as a refresh, goes
  // through client->fresh().
  ApiClient &from = fetched_ ? client->fresh() : *client;
  fetched_ = true;
  QStringList paths;
  for (const DocListTab &t : console_.tabs)
    if (!paths.contains(console_.pathOf(t))) paths << console_.pathOf(t);
  Json out = Json::object();
  for (const QString &path : paths) out[ss(path)] = co_await readSettingsDocument(from, path);
  co_return out;
}

void DocListScreen::present(const Json &data) {
  documents_.clear();
  // Anything that is not an object is stored as an empty one, so the drawing code can count on an
  // object.
  for (const auto &[path, doc] : data.items()) documents_[qs(path)] = doc.is_object() ? doc : Json::object();
  redrawAll();
}

void DocListScreen::redrawAll() {
  for (size_t i = 0; i < tabs_.size(); ++i) redraw(int(i));
}

void DocListScreen::setPick(int tab, int filter, const QString &value) {
  tabs_[size_t(tab)].picks[filter] = value;
  tabs_[size_t(tab)].page = 0;
  redraw(tab);
}

void DocListScreen::setPage(int tab, int page) {
  tabs_[size_t(tab)].page = page;
  redraw(tab);
}

// Rebuilds one tab from the stored documents and its TabState. Search and filters apply to the
// rows first, then the page is cut from the result, and the widgets in the holders are made anew.
// It makes no request, so it may be called after any change of state.
void DocListScreen::redraw(int tab) {
  const DocListTab &t = console_.tabs[size_t(tab)];
  TabState &st = tabs_[size_t(tab)];
  const DocRows rows = itemsOf(tab);
  const std::vector<DocListFilter> filters = docListFilters(t, rows);
  const std::map<int, QString> picks = picksOf(tab);
  const DocRows filtered = docListFiltered(t, rows, st.search, picks, filters);
  const int size = t.pageSize;
  // Rounds up: 23 rows at 10 a page give 22 / 10 + 1 = 3 pages. No rows give 1 page, except at
  // page size 1, where -1 / 1 + 1 = 0; the max() below keeps clamp's upper bound from falling
  // under 0. A size of 0 or less means no paging.
  const int pages = size <= 0 ? 1 : int((qsizetype(filtered.size()) - 1) / size) + 1;
  // The stored page is pulled back into range, for instance after the last row of the last page
  // was removed.
  st.page = std::clamp(st.page, 0, std::max(pages - 1, 0));
  const size_t first = size <= 0 ? 0 : size_t(st.page * size);
  // The end is cut to the rows there are: page index 2 of 23 rows at 10 a page runs from 20 to 23,
  // not to 30.
  const size_t last = size <= 0 ? filtered.size() : std::min(filtered.size(), first + size_t(size));
  const QString lower = t.title.toLower();

  QLayout *top = st.top->layout();
  clear(top);
  if (docListIsSeeded(documentOf(t), t.listPath, t.seed)) {
    auto *banner = plainLabel(u"These "_s + lower + u" are examples to start from — your school has not saved any yet. "
                                                    "Add or edit one and this list becomes yours."_s);
    banner->setObjectName(u"seedBanner"_s);
    banner->setWordWrap(true);
    banner->setStyleSheet(u"QLabel { background: #FFFBEB; color: #B45309; border-radius: 10px; padding: 8px 10px; }"_s);
    top->addWidget(banner);
  }
  // Tiles and bars get the unfiltered rows of every tab, so search and picks leave them alone and
  // a redraw of one tab is enough for those. A changed document can alter them on all tabs, which
  // is why write() and present() redraw everything.
  std::vector<DocRows> all;
  for (size_t i = 0; i < console_.tabs.size(); ++i) all.push_back(itemsOf(int(i)));
  if (console_.kpis) {
    QList<QWidget *> tiles;
    for (const DocKpi &k : console_.kpis(all)) tiles << new KpiTile(k.label, k.value);
    if (!tiles.isEmpty()) top->addWidget(new KpiRow(tiles));
  }
  if (console_.bars) {
    const std::vector<DocBar> bars = console_.bars(all);
    if (!bars.empty()) {
      qint64 total = 0;
      for (const DocBar &b : bars) total += b.count;
      auto *lines = new QWidget;
      auto *grid = new QVBoxLayout(lines);
      grid->setContentsMargins(0, 0, 0, 0);
      for (const DocBar &b : bars) {
        auto *row = new QWidget(lines);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *dot = new QLabel(u"●"_s, row);
        dot->setStyleSheet(u"color: "_s + kvColor(b.color ? *b.color : Kv::brand).name() + u";"_s);
        line->addWidget(dot);
        line->addWidget(plainLabel(b.label, row), 1);
        auto *bar = new QProgressBar(row);
        bar->setRange(0, 1000);
        // The bar runs to 1000 to show tenths of a percent: 3 of 8 gives 375, beside the text "3
        // (37.5%)". A total of 0 gives an empty bar and a bare count instead of a division by
        // zero.
        bar->setValue(total > 0 ? int(b.count * 1000 / total) : 0);
        bar->setTextVisible(false);
        bar->setMaximumHeight(6);
        bar->setAccessibleName(b.label);
        line->addWidget(bar, 1);
        const QString pct = total > 0 ? QString::number(roundTo(double(b.count) * 100 / double(total), 1), 'f', 1) : QString();
        line->addWidget(plainLabel(total > 0 ? QString::number(b.count) + u" ("_s + pct + u"%)"_s : QString::number(b.count), row));
        grid->addWidget(row);
      }
      top->addWidget(new KvCard(lines, console_.barsTitle));
    }
  }
  if (!t.figures.empty()) {
    QList<QWidget *> tiles;
    // Figures also count the unfiltered rows, of this tab alone. One without a function shows an
    // empty value.
    for (const DocFigure &f : t.figures) tiles << new KpiTile(f.first, f.second ? f.second(rows, documentOf(t)) : QString());
    top->addWidget(new KpiRow(tiles));
  }
  // chip filters, in filter order
  for (size_t i = 0; i < filters.size(); ++i) {
    if (!filters[i].chips) continue;
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(chips, 6);
    const QString pick = picks.count(int(i)) ? picks.at(int(i)) : QString();
    for (const QString &option : docFilterOptions(filters[i], rows)) {
      auto *chip = new QPushButton(option, chips);
      chip->setObjectName(u"chip"_s);
      chip->setProperty("kind", u"chip"_s);
    chip->setProperty("kind", u"chip"_s);
      chip->setCheckable(true);
      chip->setChecked(option == pick);
      // The filter keeps its index in the whole filter list, chips and drop-downs together,
      // because picks are stored under that index.
      const int filter = int(i);
      connect(chip, &QPushButton::clicked, this, [this, tab, filter, option] { setPick(tab, filter, option); });
      flow->addWidget(chip);
    }
    top->addWidget(chips);
  }
  const bool controls = !t.searchKeys.isEmpty() || !rows.empty() || !filters.empty() || t.csvExport || t.csvImport;
  // The field stays while there are rows or search keys, so a search that matches nothing can
  // still be changed.
  st.searchField->setVisible(!t.searchKeys.isEmpty() || !rows.empty());
  // TabState holds the search that counts. Setting a differing text fires textChanged and so a
  // nested redraw, hence the comparison first.
  if (st.searchField->text() != st.search) st.searchField->setText(st.search);

  QLayout *bottom = st.bottom->layout();
  clear(bottom);
  clear(st.pager->layout());
  if (controls) {
    auto *drops = new QWidget;
    auto *flow = new FlowLayout(drops, 8);
    // Reset is offered once there is a search text or a drop-down differs from its initial value;
    // a chip pick alone does not bring it up.
    bool narrowed = !st.search.isEmpty();
    for (size_t i = 0; i < filters.size(); ++i) {
      if (filters[i].chips) continue;
      const QStringList options = docFilterOptions(filters[i], rows);
      auto *combo = new QComboBox(drops);
      combo->setObjectName(u"filter:"_s + QString::number(i));
      combo->setAccessibleName(filters[i].label);
      combo->setToolTip(plainToolTip(filters[i].label));
      combo->setPlaceholderText(filters[i].label);
      combo->setFixedWidth(160);
      combo->addItems(options);
      const QString pick = picks.count(int(i)) ? picks.at(int(i)) : QString();
      // A pick that is no longer among the options gives index -1, and the combo then shows the
      // filter's label as its placeholder.
      combo->setCurrentIndex(int(options.indexOf(pick)));
      if (pick != docFilterInitial(filters[i])) narrowed = true;
      const int filter = int(i);
      // The activated signal comes only from the user's choice, so setting the index from code
      // cannot start another redraw. The text is read before setPick() takes the combo out of the
      // layout.
      connect(combo, &QComboBox::activated, this, [this, tab, filter, combo](int at) { setPick(tab, filter, combo->itemText(at)); });
      flow->addWidget(combo);
    }
    if (narrowed) {
      auto *reset = new QPushButton(u"Reset"_s, drops);
      reset->setObjectName(u"reset"_s);
      connect(reset, &QPushButton::clicked, this, [this, tab] {
        TabState &s = tabs_[size_t(tab)];
        s.picks.clear();
        s.page = 0;
        s.search.clear();
        // Clearing a filled field already redraws through textChanged, but an empty field sends no
        // signal, so the explicit redraw below is needed when only filters were set.
        s.searchField->clear();
        redraw(tab);
      });
      flow->addWidget(reset);
    }
    if (t.csvImport) {
      auto *b = new QPushButton(kvIcon(KvIcon::upload, Kv::brand), u"Import"_s, drops);
      b->setObjectName(u"import"_s);
      // Enabled states are fixed when the button is made; write() redraws when saving begins and
      // again when it ends to bring them up to date.
      b->setEnabled(!saving_ && !busy());
      connect(b, &QPushButton::clicked, this, [this, tab] { importTab(tab); });
      flow->addWidget(b);
    }
    if (t.csvExport || !rows.empty()) {
      auto *b = new QPushButton(u"Export"_s, drops);
      b->setObjectName(u"export"_s);
      b->setEnabled(!busy());
      connect(b, &QPushButton::clicked, this, [this, tab] { exportTab(tab); });
      flow->addWidget(b);
    }
    bottom->addWidget(drops);
  }
  auto *countRow = new QWidget;
  auto *countLine = new QHBoxLayout(countRow);
  countLine->setContentsMargins(0, 0, 0, 0);
  // With a title of "Rooms", 12 rows read "12 rooms" and a search that leaves 3 of them reads "3
  // of 12 rooms". The figures cover all pages.
  const QString count = filtered.size() == rows.size()
                            ? QString(QString::number(rows.size()) + u' ' + lower)
                            : QString(QString::number(filtered.size()) + u" of "_s + QString::number(rows.size()) + u' ' + lower);
  auto *countLabel = plainLabel(count, countRow);
  countLabel->setObjectName(u"count"_s);
  countLabel->setFont(kvFont(13, 600));
  countLine->addWidget(countLabel, 1);
  if (!t.fixed) {
    auto *add = new QPushButton(kvIcon(KvIcon::plus, Kv::white), t.addLabel, countRow);
    add->setObjectName(u"add"_s);
    add->setProperty("kind", u"filled"_s);
    add->setEnabled(!saving_ && !busy());
    connect(add, &QPushButton::clicked, this, [this, tab] { this->add(tab); });
    countLine->addWidget(add);
  }
  bottom->addWidget(countRow);

  // Only the current page's rows go into the model. Each item carries texts and the id, not the
  // row itself, so handlers look the row up again with rowById().
  st.model->clear();
  for (size_t i = first; i < last; ++i) {
    const Json &r = filtered[i];
    auto *item = new QStandardItem;
    const QString title = shown(r, t.titleKey);
    QStringList parts;
    for (const DocColumn &c : t.columns)
      if (c.key != t.titleKey) parts << c.label + u": "_s + shown(r, c.key);
    item->setData(title, RecordListModel::TitleRole);
    item->setData(parts.join(u"  ·  "_s), RecordListModel::SubtitleRole);
    item->setData(idText(r, t.idKey), RecordListModel::IdRole);
    item->setData(QString(title + (parts.isEmpty() ? QString() : u", "_s + parts.join(u", "_s))), Qt::AccessibleTextRole);
    // Only an explicit false counts as off; a row without the key is shown as on. toggle() uses
    // the same test, so the first press on such a row writes false.
    if (t.toggleKey) item->setData(!(valueAt(r, *t.toggleKey) == std::optional<Json>(Json(false))), RecordRowDelegate::ToggleRole);
    item->setEditable(false);
    st.model->appendRow(item);
  }
  // Also greys the entries of the context menu, which reads the same flag.
  st.delegate->enabled = !saving_;
  st.list->setVisible(first < last);
  if (first >= last) {
    // Tells a list without rows from one whose rows are all filtered away.
    auto *none = plainLabel(rows.empty() ? u"Nothing here yet."_s : u"Nothing matches."_s);
    none->setObjectName(u"emptyText"_s);
    none->setAlignment(Qt::AlignCenter);
    setTextColor(none, Kv::muted);
    bottom->addWidget(none);
  }
  if (size > 0 && size_t(size) < filtered.size()) {
    auto *pager = new QWidget;
    auto *line = new QHBoxLayout(pager);
    line->setContentsMargins(0, 0, 0, 0);
    // Rows are counted from 1 for the reader: first 20 and last 23 read "Showing 21 to 23 of 23".
    auto *showing = plainLabel(u"Showing "_s + QString::number(first + 1) + u" to "_s + QString::number(last) + u" of "_s +
                                   QString::number(filtered.size()),
                               pager);
    showing->setObjectName(u"showing"_s);
    line->addWidget(showing, 1);
    auto *prev = new QPushButton(u"Previous page"_s, pager);
    prev->setObjectName(u"previousPage"_s);
    prev->setEnabled(st.page > 0);
    auto *at = plainLabel(QString::number(st.page + 1) + u" / "_s + QString::number(pages), pager);
    at->setObjectName(u"pageOf"_s);
    auto *next = new QPushButton(u"Next page"_s, pager);
    next->setObjectName(u"nextPage"_s);
    next->setEnabled(st.page < pages - 1);
    // The page is read when the button is pressed, and redraw() clamps the result.
    connect(prev, &QPushButton::clicked, this, [this, tab] { setPage(tab, tabs_[size_t(tab)].page - 1); });
    connect(next, &QPushButton::clicked, this, [this, tab] { setPage(tab, tabs_[size_t(tab)].page + 1); });
    line->addWidget(prev);
    line->addWidget(at);
    line->addWidget(next);
    st.pager->layout()->addWidget(pager);
  }
}

// Null when the console has no settings link, nobody is signed in, or the role has no such form.
// It is worked out on each call, so the button follows the current role.
const SettingsForm *DocListScreen::settingsForm() const {
  AppScope *scope = AppScope::of(this);
  if (!console_.settingsHref || !scope || !scope->session) return nullptr;
  return settingsFormFor(roleKey(scope->session->role()), *console_.settingsHref);
}

void DocListScreen::showEvent(QShowEvent *e) {
  if (settings_) settings_->setVisible(settingsForm() != nullptr);
  LoadingScreen::showEvent(e);
}

void DocListScreen::openSettings() {
  AppScope *scope = AppScope::of(this);
  const SettingsForm *form = settingsForm();
  if (!form || !scope || !scope->navigator) return;
  QWidget *page = settingsFormBuilder(*form)(this);
  if (!page) return;
  // the settings may change what the lists show: read them again once that page is gone
  connect(page, &QObject::destroyed, this, [this] { reload(); });
  scope->navigator->push(page);
}

// Searches all rows of the tab, not just those shown, and returns a copy that stays valid while a
// form or question is open. With equal ids the first row wins.
std::optional<Json> DocListScreen::rowById(int tab, const QString &id) const {
  const DocListTab &t = console_.tabs[size_t(tab)];
  for (const Json &r : itemsOf(tab))
    if (idText(r, t.idKey) == id) return r;
  return std::nullopt;
}

// Made outside the coroutine: g++ 12 mishandles lambdas inside coroutines.
DocToolApply DocListScreen::applierOf(QPointer<DocListScreen> self) {
  // The change goes to tab 0, matching runTool(), which hands the tool the first tab's document.
  // The tool may call this after the screen has closed; then nothing is written.
  return [self](DocChange c, QString message) -> QCoro::Task<void> {
    if (self) co_await self->change(0, std::move(c), std::move(message));
  };
}

QCoro::Task<void> DocListScreen::runItemAction(int tab, QString id, int action) {
  ApiClient *client = clientOf(this);
  const std::vector<DocItemAction> &actions = console_.tabs[size_t(tab)].itemActions;
  const std::optional<Json> row = rowById(tab, id);
  if (!client || !row || saving_ || busy() || action < 0 || size_t(action) >= actions.size()) co_return;
  // The name is copied out, since the screen and its console may be gone when the callback
  // finishes.
  const QString run = actions[size_t(action)].run;
  QPointer<DocListScreen> self(this);
  KavrelApi api(*client);
  auto task = runRecordCallback(this, api, run, *row); // outside the try: g++ 12 and co_await temporaries
  try {
    co_await std::move(task);
  } catch (const ApiError &e) {
    if (self) showSnack(self, e.message);
  } catch (const std::exception &e) {
    if (self) showSnack(self, QString::fromUtf8(e.what()));
  }
}

QCoro::Task<void> DocListScreen::runTool(QString name) {
  const auto it = docListTools().constFind(name);
  if (it == docListTools().constEnd() || console_.tabs.empty() || saving_) co_return;
  // A copy of the tool, as the awaited call must not depend on an entry of the shared table
  // staying where it is.
  const DocListTool tool = *it;
  const Json document = documentOf(console_.tabs.front());
  QPointer<DocListScreen> self(this);
  DocToolApply apply = applierOf(self);
  Json held = Json::object();
  if (document.is_object()) held = document;
  co_await tool(this, std::move(held), std::move(apply));
}

// The single place that saves. It marks the screen as saving, lets rewriteSettingsDocument() apply
// the change, stores the result and redraws. Errors are passed on to the caller, which decides how
// to tell the user.
QCoro::Task<void> DocListScreen::write(int tab, DocChange apply) {
  ApiClient *client = clientOf(this);
  if (!client) throw ApiError(0, u"You are signed out."_s);
  // Copied before the wait; console_ belongs to the screen and may be gone afterwards.
  const QString path = console_.pathOf(console_.tabs[size_t(tab)]);
  QPointer<DocListScreen> self(this);
  saving_ = true;
  redrawAll();
  std::exception_ptr failure;
  Json written;
  try {
    // The change is a function and not a finished document, so it works on whatever document
    // rewriteSettingsDocument() supplies instead of the copy held here.
    std::function<Json(Json)> rewrite = [apply](Json doc) { return apply(doc); };
    written = co_await rewriteSettingsDocument(*client, path, std::move(rewrite));
  } catch (...) {
    // The error is held back so that saving_ is cleared and the buttons are redrawn first; thrown
    // straight on, it would leave the screen locked.
    failure = std::current_exception();
  }
  if (self) {
    saving_ = false;
    // The written document replaces the held one, so the lists are up to date without another
    // fetch. After a failure the old one stays.
    if (!failure) documents_[path] = written.is_object() ? written : Json::object();
    redrawAll();
  }
  // Outside the check on self, so that a caller learns of the failure even when the screen has
  // closed.
  if (failure) std::rethrow_exception(failure);
}

// A write for actions without a form of their own: toggle, remove and the tools. It reports the
// outcome in a snack and returns whether the change was saved; signed out, it returns false and
// says nothing.
QCoro::Task<bool> DocListScreen::change(int tab, DocChange apply, QString message) {
  if (!clientOf(this)) co_return false;
  QPointer<DocListScreen> self(this);
  std::optional<QString> failure;
  try {
    co_await write(tab, std::move(apply));
  } catch (...) {
    failure = failureOf(std::current_exception());
  }
  if (!self) co_return false;
  showSnack(this, failure ? QString(u"Could not save: "_s + *failure) : message);
  co_return !failure;
}

// Opens the form, empty for a new entry or filled from the row. The tab reference is used only
// before the wait, so it cannot be read after the screen has gone.
QCoro::Task<std::optional<Json>> DocListScreen::form(int tab, std::optional<Json> row, RecordFormSheet::SaveAction save) {
  const DocListTab &t = console_.tabs[size_t(tab)];
  RecordModuleConfig config = formConfigOf(console_, t);
  std::optional<Json> values;
  if (row) values = docListFormValues(*row, t.fields);
  std::optional<Json> out = co_await RecordFormSheet::ask(this, std::move(config), std::move(values), std::nullopt, std::move(save));
  co_return out;
}

namespace {
// Picks update or add by whether an id is given. The lambdas hold copies of the tab and the
// values, because they run later, inside write().
DocChange entryChange(const DocListTab &t, const std::optional<Json> &editedId, const Json &v) {
  if (editedId) return [t, id = *editedId, v](const Json &doc) { return docListUpdate(doc, t, id, v); };
  return [t, v](const Json &doc) { return docListAdd(doc, t, v); };
}

DocChange importChange(const DocListTab &t, const QString &typed) {
  return [t, typed](const Json &doc) {
    // Starts from the rows of the document being rewritten, not those on screen, and parses the
    // text against them, so the new rows are appended to what that document holds.
    DocRows rows = docListItems(doc, t.listPath, t.seed);
    for (const Json &r : t.csvImport->parse(typed, rows)) rows.push_back(r);
    return withDocList(doc, t.listPath, rows);
  };
}
} // namespace

RecordFormSheet::SaveAction DocListScreen::saverOf(QPointer<DocListScreen> self, int tab, std::optional<Json> editedId) {
  return [self, tab, editedId](Json values) -> QCoro::Task<bool> {
    // Captures live in the lambda object and not in the coroutine's frame, so they are copied into
    // locals before the first wait; the lambda may be destroyed while the write is still running.
    QPointer<DocListScreen> screen = self;
    const std::optional<Json> id = editedId;
    if (!screen) co_return false;
    co_await screen->saveEntry(tab, id, std::move(values));
    // Reached only when saveEntry() did not throw; a clash or a failed write passes through to the
    // form instead.
    co_return true;
  };
}

// Checks the new values against the rows held, passing the id of the row being edited, and only
// then writes. It returns normally only after a successful write.
QCoro::Task<void> DocListScreen::saveEntry(int tab, std::optional<Json> editedId, Json values) {
  const DocListTab t = console_.tabs[size_t(tab)];
  if (const std::optional<QString> clash = docListClash(t, itemsOf(tab), values, editedId)) {
    showSnack(this, *clash);
    throw FormProblem(*clash); // nothing is sent, and the form keeps what was typed
  }
  co_await write(tab, entryChange(t, editedId, values));
}

QCoro::Task<void> DocListScreen::add(int tab) {
  if (saving_) co_return;
  QPointer<DocListScreen> self(this);
  RecordFormSheet::SaveAction save = saverOf(self, tab, std::nullopt);
  // The write happens inside the form through the saver, so the values that come back serve only
  // as the sign that the entry was saved. The same holds in edit().
  const std::optional<Json> values = co_await form(tab, std::nullopt, std::move(save));
  if (self && values) showSnack(this, u"Added"_s);
}

QCoro::Task<void> DocListScreen::edit(int tab, QString id) {
  if (saving_) co_return;
  const std::optional<Json> row = rowById(tab, id);
  if (!row) co_return;
  QPointer<DocListScreen> self(this);
  // The id is taken from the row as JSON, not from the text in the list: a number 7 is "7" in the
  // model but has to stay a number to match in the document.
  const Json rowId = row->value(ss(console_.tabs[size_t(tab)].idKey), Json());
  RecordFormSheet::SaveAction save = saverOf(self, tab, rowId);
  const std::optional<Json> values = co_await form(tab, row, std::move(save));
  if (self && values) showSnack(this, u"Saved"_s);
}

QCoro::Task<void> DocListScreen::toggle(int tab, QString id) {
  const DocListTab t = console_.tabs[size_t(tab)];
  std::optional<Json> row = rowById(tab, id);
  if (!row || !t.toggleKey || saving_) co_return;
  const bool on = !(valueAt(*row, *t.toggleKey) == std::optional<Json>(Json(false)));
  // The whole row is sent back with this one key changed, so its other values are kept.
  Json changed = *row;
  changed[ss(*t.toggleKey)] = !on;
  const Json rowId = row->value(ss(t.idKey), Json());
  DocChange apply = [t, rowId, changed](const Json &doc) { return docListUpdate(doc, t, rowId, changed); };
  const QString message = u"Status updated"_s;
  co_await change(tab, std::move(apply), message);
}

QCoro::Task<void> DocListScreen::remove(int tab, QString id) {
  if (saving_) co_return;
  const DocListTab t = console_.tabs[size_t(tab)];
  const std::optional<Json> row = rowById(tab, id);
  if (!row) co_return;
  const std::optional<Json> title = valueAt(*row, t.titleKey);
  // A missing, null or empty title would leave a gap in the question, so a general phrase takes
  // its place.
  const QString name = title && !title->is_null() && !textOf(*title).isEmpty() ? textOf(*title) : u"this entry"_s;
  QPointer<DocListScreen> self(this);
  ChoiceArgs args{u"Remove "_s + name + u"?"_s, u"It is removed on the phone and on the web."_s, u"Cancel"_s, u"Remove"_s, true};
  // Anything but a clear confirmation ends it here, as does a screen that closed while the
  // question was open.
  if (co_await askChoice(this, args) != ChoiceAnswer::confirmed || !self) co_return;
  const Json rowId = row->value(ss(t.idKey), Json());
  DocChange apply = [t, rowId](const Json &doc) { return docListDelete(doc, t, rowId); };
  const QString message = u"Removed"_s;
  co_await change(tab, std::move(apply), message);
}

// Exports the matching rows of all pages. A tab with its own csvExport decides header, cells and
// file name; any other exports the columns it shows.
QCoro::Task<void> DocListScreen::exportTab(int tab) {
  const DocListTab t = console_.tabs[size_t(tab)];
  const DocRows rows = filteredOf(tab);
  ExportRows out;
  QPointer<DocListScreen> self(this);
  if (t.csvExport) {
    for (const Json &r : rows) out << (t.csvExport->row ? t.csvExport->row(r) : QStringList());
    QString name = t.csvExport->fileName;
    // "rooms" becomes "rooms.csv", while "rooms.csv" stays as it is.
    if (!name.endsWith(u".csv"_s)) name += u".csv"_s;
    const QStringList header = t.csvExport->header;
    std::optional<QString> failure;
    try {
      co_await exportCsv(this, name, header, out);
    } catch (...) {
      failure = failureOf(std::current_exception());
    }
    if (self)
      showSnack(self, failure ? QString(u"Could not export: "_s + *failure)
                              : QString(u"Exported "_s + QString::number(rows.size()) + (rows.size() == 1 ? u" row"_s : u" rows"_s)));
    co_return;
  }
  QStringList header;
  for (const DocColumn &c : t.columns) header << c.label;
  for (const Json &r : rows) {
    QStringList cells;
    for (const DocColumn &c : t.columns) {
      const QString v = shown(r, c.key);
      // The dash stands for a missing value on screen; in the file the cell is left empty.
      cells << (v == u"—" ? QString() : v);
    }
    out << cells;
  }
  // The last part of the link and the title make the name: "/school/transport" with "Bus Stops"
  // gives "transport-bus-stops.csv".
  const QString slug = console_.href.section(u'/', -1);
  const QString name = slug + u'-' + t.title.toLower().replace(u' ', u'-') + u".csv"_s;
  std::optional<QString> failure;
  try {
    co_await exportCsv(this, name, header, out);
  } catch (...) {
    failure = failureOf(std::current_exception());
  }
  // This branch speaks up only on failure, unlike the one above, which also confirms the number of
  // rows.
  if (self && failure) showSnack(self, u"Could not export: "_s + *failure);
}

QCoro::Task<void> DocListScreen::importTab(int tab) {
  const DocListTab t = console_.tabs[size_t(tab)];
  if (!t.csvImport || saving_) co_return;
  QPointer<DocListScreen> self(this);
  DocCsvImportAction importer = importerOf(self, tab);
  // The text that comes back is not needed, as the importer has already written the rows by the
  // time the dialog closes.
  co_await showDocCsvImport(this, *t.csvImport, std::move(importer));
}

DocCsvImportAction DocListScreen::importerOf(QPointer<DocListScreen> self, int tab) {
  return [self, tab](QString text) -> QCoro::Task<std::optional<QString>> {
    QPointer<DocListScreen> screen = self;
    // With the screen gone there is nothing to import into; no problem is reported, so the dialog
    // closes.
    if (!screen) co_return std::nullopt;
    co_return co_await screen->importText(tab, std::move(text));
  };
}

// The dialog stays open with the pasted text until the rows are written.
QCoro::Task<std::optional<QString>> DocListScreen::importText(int tab, QString text) {
  const DocListTab t = console_.tabs[size_t(tab)];
  if (!t.csvImport->parse) co_return std::nullopt;
  // This first parse only decides whether there is anything to write and gives the number for the
  // message; the rows written come from the parse in importChange().
  const DocRows parsed = t.csvImport->parse(text, itemsOf(tab));
  if (parsed.empty()) co_return std::nullopt; // nothing to write, and nothing is said
  QPointer<DocListScreen> self(this);
  std::optional<QString> failure;
  try {
    co_await write(tab, importChange(t, text));
  } catch (...) {
    // The returned sentence appears in the dialog, so no snack is shown for a failure.
    failure = u"Could not save: "_s + failureOf(std::current_exception());
  }
  if (self && !failure) showSnack(this, u"Imported "_s + QString::number(parsed.size()) + u' ' + t.title.toLower());
  co_return failure;
}

} // namespace kavrel::records
