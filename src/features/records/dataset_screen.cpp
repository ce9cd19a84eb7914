/*
 * Shows a configured dataset as a page of cards with figures, filters, search, ticking, export and
 * row actions. A read passes through fetch, which gathers the reply without touching the screen's
 * members, and present, which stores it and redraws filters, figures and list. Class, section,
 * child and query filters are sent to the server and start a new first page; facets, school and
 * search narrow the rows already held. Further pages are appended by a single reader, and tickets
 * keep a late page out of a newer list. Actions that write end in a reload, so the cards show the
 * server's state.
 */
#include "features/records/dataset_screen.h"

#include "core/values/rupee_text.h"
#include "core/api/kavrel_api.h"
#include "core/forms/entity_form.h"
#include "core/forms/form_problem.h"
#include "core/net/api_error.h"
#include "core/records/dataset_view.h"
#include "core/records/options.h"
#include "core/session/active_child.h"
#include "core/values/platform_format.h"
#include "core/values/status_words.h"
#include "features/common/card_list.h"
#include "features/common/confirm_dialog.h"
#include "features/common/cp_kit.h"
#include "features/common/floating_button.h"
#include "features/common/flow_layout.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
#include "features/common/once_text_dialog.h"
#include "features/common/once_writes.h"
#include "features/common/page_wait.h"
#include "features/common/plain_text.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/print/pdf_print.h"
#include "features/records/dataset_detail.h"
#include "features/records/record_actions.h"
#include "features/shell/engine_form_screen.h"

#include <algorithm>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::records {

namespace {

constexpr int kReadable = 960;

// Rethrows the stored exception to sort it by type. The specific handlers stand before
// std::exception, which would take any type derived from it. For an action labelled "Archive", an
// API error reads "Could not archive — " followed by its message.
QString failureOf(std::exception_ptr e, const QString &label) {
  try {
    std::rethrow_exception(e);
  } catch (const FormProblem &p) {
    return p.message; // a sentence the action raised, as raised
  } catch (const ApiError &a) {
    return u"Could not "_s + label.toLower() + u" — "_s + a.message;
  } catch (const std::exception &x) {
    return u"Could not "_s + label.toLower() + u" — "_s + QString::fromUtf8(x.what());
  } catch (...) {
    return u"Could not "_s + label.toLower();
  }
}

QComboBox *dropDown(const QString &name, const QString &caption, QWidget *parent) {
  auto *box = new KvComboBox(parent);
  box->setObjectName(name);
  box->setAccessibleName(caption);
  box->setToolTip(plainToolTip(caption));
  box->setMinimumWidth(150);
  box->setMaximumWidth(220);
  // The size follows a fixed number of characters and not the longest entry, so a long name in the
  // data cannot stretch the filter row.
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  box->setMinimumContentsLength(10);
  return box;
}

// A caption over its drop-down.
QWidget *captioned(const QString &caption, QComboBox *box, QWidget *parent) {
  auto *w = new QWidget(parent);
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(2);
  col->addWidget(plainLine(caption, w, Kv::secondary, 12));
  col->addWidget(box);
  return w;
}

// A Run action needs its own function; the other kinds need a screen callback that somebody
// answers. The detail sheet gets this test and leaves out actions that would do nothing.
bool rowActionOffered(const DatasetRowAction &a) {
  if (a.kind == DatasetRowAction::Kind::Run) return bool(a.run);
  return screenCallbackAnswered(a.callback);
}

} // namespace

// Builds the whole page before any rows exist. Parts that depend on data start hidden and are
// switched on by refreshList, which present calls after each successful read.
DatasetScreen::DatasetScreen(DatasetConfig config, QWidget *parent) : LoadingScreen(parent), config_(std::move(config)) {
  setObjectName(u"datasetScreen"_s);
  setRetry(u"Try again"_s);
  setLoadingText(u"Loading "_s + config_.title.toLower());
  // Must come before listPageContent below, because it creates the toolbar_ that is handed over
  // there.
  buildHeader();

  auto *content = new QWidget;
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(16, 8, 16, 8);
  column->setSpacing(8);
  if (!config_.selectionActions.empty()) {
    selectionBar_ = new QWidget(content);
    selectionBar_->setObjectName(u"selectionBar"_s);
    auto *flow = new FlowLayout(selectionBar_, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    tickAll_ = new QCheckBox(selectionBar_);
    tickAll_->setObjectName(u"dataset-select-all"_s);
    tickAll_->setAccessibleName(u"Select all shown"_s);
    tickAll_->setTristate(true);
    // clicked fires for the user only, whereas refreshSelection sets the state from code and must
    // not start another toggle. The state Qt moves the box to on a click does not matter:
    // toggleAll decides from the ticked ids, and the redraw sets the box again.
    connect(tickAll_, &QCheckBox::clicked, this, [this] { toggleAll(); });
    flow->addWidget(tickAll_);
    selectionLabel_ = plainLine(u"Select all"_s, selectionBar_, Kv::ink, 13, 600);
    selectionLabel_->setWordWrap(false);
    flow->addWidget(selectionLabel_);
    clearTicks_ = new QPushButton(u"Clear"_s, selectionBar_);
    clearTicks_->setObjectName(u"clearSelection"_s);
    clearTicks_->setProperty("kind", u"text"_s);
    connect(clearTicks_, &QPushButton::clicked, this, [this] { clearTicked(); });
    flow->addWidget(clearTicks_);
    for (size_t i = 0; i < config_.selectionActions.size(); ++i) {
      auto *b = new QPushButton(config_.selectionActions[i].label, selectionBar_);
      b->setObjectName(u"selection:"_s + config_.selectionActions[i].callback);
      b->setProperty("kind", u"tonal"_s);
      connect(b, &QPushButton::clicked, this, [this, i] { runSelection(int(i)); });
      flow->addWidget(b);
      selectionButtons_ << b;
    }
    column->addWidget(selectionBar_);
  }
  model_ = new CardModel(this);
  list_ = new FittedCardList(content); // the page scrolls the figures, filters and cards as one
  list_->setObjectName(u"datasetList"_s);
  list_->setAccessibleName(config_.title);
  list_->setModel(model_);
  connect(list_, &CardListView::action, this, [this](int row, const QString &key) {
    // Card numbers are positions in shown_, the narrowed list, not in rows_. The range test covers
    // an action that arrives after the list has shrunk.
    if (row < 0 || row >= int(shown_.size())) return;
    if (key == u"tick"_s) {
      const QString id = datasetRowId(shown_[size_t(row)]);
      setTicked(id, !ticked_.contains(id));
    } else if (key == u"open"_s) {
      openDetail(row);
    }
  });
  column->addWidget(list_);
  noMatch_ = new QWidget(content);
  noMatch_->setObjectName(u"noMatch"_s);
  auto *nm = new QVBoxLayout(noMatch_);
  noMatchTitle_ = plainLine({}, noMatch_, Kv::ink, 18, 700);
  noMatchTitle_->setAlignment(Qt::AlignCenter);
  nm->addStretch(1);
  nm->addWidget(noMatchTitle_);
  auto *shorter = plainLine(u"Try a shorter search."_s, noMatch_);
  shorter->setAlignment(Qt::AlignCenter);
  nm->addWidget(shorter);
  nm->addStretch(2);
  noMatch_->hide();
  column->addWidget(noMatch_, 1);
  moreTile_ = new QWidget(content);
  moreTile_->setObjectName(u"moreTile"_s);
  auto *mt = new QHBoxLayout(moreTile_);
  mt->setContentsMargins(0, 0, 0, 0);
  moreLine_ = plainLine({}, moreTile_, Kv::secondary, 12);
  mt->addWidget(moreLine_, 1);
  auto *more = new QPushButton(u"Load more"_s, moreTile_);
  more->setObjectName(u"loadMore"_s);
  more->setProperty("kind", u"text"_s);
  connect(more, &QPushButton::clicked, this, [this] { loadMore(); });
  mt->addWidget(more);
  moreTile_->hide();
  column->addWidget(moreTile_);
  column->addSpacing(72); // room for the floating button under the last card
  column->addStretch(1);
  setContent(listPageContent(this, toolbar_, content, kReadable));
  // reaching the end of the page reads the next one
  QScrollBar *bar = listPageScroll(this)->verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this, [this, bar](int v) {
    // Searching looks only at loaded rows, and a short result would put the page's end in view at
    // once, so scrolling reads nothing while there is search text. Repeated signals at the bottom
    // do no harm, as loadMore refuses to start twice.
    if (v >= bar->maximum() && hasMore_ && search_->text().isEmpty()) loadMore();
  });

  if (canCreate()) {
    fab_ = addFloatingButton(this, u"plus"_s, createLabel(), u"createFab"_s);
    connect(fab_, &QPushButton::clicked, this, [this] { create(); });
    // Stays hidden until refreshList finds rows; an empty list offers the same action inside its
    // empty state.
    fab_->hide();
  }
  // These lists load beside the rows and in no fixed order. Each loader rebuilds the filters
  // itself if the rows came first; otherwise present does it.
  if (!config_.perChild) {
    if (config_.classFilter) loadSections();
    if (!config_.queryFilters.empty()) loadQueryChoices();
    if (config_.allSchools) loadSchools();
  }
}

void DatasetScreen::buildHeader() {
  QList<QWidget *> actions;
  auto *exportButton = kvBarButton(KvIcon::document, u"export"_s, u"Export"_s, this);
  exportButton->setIcon(kvKeyIcon(u"download"_s, kvColor(Kv::ink)));
  exportButton->setPopupMode(QToolButton::InstantPopup);
  exportMenu_ = new QMenu(exportButton);
  exportMenu_->setObjectName(u"exportMenu"_s);
  for (const auto &[label, choice] : {std::pair{u"Export CSV"_s, u"csv"_s}, std::pair{u"Export Excel"_s, u"excel"_s},
                                      std::pair{u"Print / PDF"_s, u"print"_s}}) {
    QAction *a = exportMenu_->addAction(label);
    a->setObjectName(u"export:"_s + choice);
    // The choice is copied into the handler, because the loop's pair is gone by the time the menu
    // is used.
    connect(a, &QAction::triggered, this, [this, c = choice] { exportRows(c); });
  }
  exportButton->setMenu(exportMenu_);
  actions << exportButton;
  // Holds positions in config_.tools, so runTool finds the right entry even when tools before it
  // were left out. If none can run, the menu button is not made at all.
  QList<int> runnable;
  for (size_t i = 0; i < config_.tools.size(); ++i)
    if (recordCallbackRuns(config_.tools[i].callback)) runnable << int(i);
  if (!runnable.isEmpty()) {
    auto *more = kvBarButton(KvIcon::menu, u"more"_s, u"More"_s, this);
    more->setIcon(kvKeyIcon(u"more"_s, kvColor(Kv::ink)));
    more->setPopupMode(QToolButton::InstantPopup);
    moreMenu_ = new QMenu(more);
    moreMenu_->setObjectName(u"moreMenu"_s);
    for (int i : runnable) {
      const ToolAction &t = config_.tools[size_t(i)];
      QAction *a = kvIconExists(t.icon) ? moreMenu_->addAction(kvKeyIcon(t.icon, kvColor(Kv::ink)), t.label)
                                        : moreMenu_->addAction(t.label);
      a->setObjectName(u"tool:"_s + t.callback);
      connect(a, &QAction::triggered, this, [this, i] { runTool(i); });
    }
    more->setMenu(moreMenu_);
    actions << more;
  }
  refreshButton()->show();
  actions << refreshButton();
  setHeader(new KvAppBar({.title = config_.title, .actions = actions}, this));

  toolbar_ = new QWidget;
  auto *outer = new QVBoxLayout(toolbar_);
  outer->setContentsMargins(16, 8, 16, 4);
  outer->setSpacing(8);
  auto *head = new QWidget(toolbar_);
  auto *col = new QVBoxLayout(head);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  outer->addWidget(head);
  if (!config_.subtitle.isEmpty()) col->addWidget(plainLine(config_.subtitle, head, Kv::secondary, 12));
  kpis_ = new QWidget(head);
  kpis_->setObjectName(u"kpis"_s);
  auto *kb = new QVBoxLayout(kpis_);
  kb->setContentsMargins(0, 0, 0, 0);
  kpis_->setVisible(!config_.kpis.empty());
  col->addWidget(kpis_);
  filters_ = new QWidget(head);
  filters_->setObjectName(u"filters"_s);
  new FlowLayout(filters_, 8);
  filters_->layout()->setContentsMargins(0, 0, 0, 0);
  col->addWidget(filters_);
  head->setVisible(col->count() > 0);
  search_ = new QLineEdit(toolbar_);
  search_->setObjectName(u"search"_s);
  search_->setClearButtonEnabled(true);
  search_->addAction(kvIcon(KvIcon::search, Kv::secondary), QLineEdit::LeadingPosition);
  search_->setPlaceholderText(datasetSearchHint(config_.title, 0, 0));
  search_->setAccessibleName(u"Search "_s + config_.title.toLower());
  connect(search_, &QLineEdit::textChanged, this, [this] {
    // Before the first read rows_ is empty, and a redraw would claim that there is nothing here
    // while the page is still loading.
    if (loaded_) refreshList();
  });
  outer->addWidget(search_);
}

// Uses the same order as create: an answered screen callback first, then a known entity form. Keep
// the two in step, or the button may appear and do nothing.
bool DatasetScreen::canCreate() const {
  if (!config_.createScreen.isEmpty() && screenCallbackAnswered(config_.createScreen)) return true;
  return !config_.createForm.isEmpty() && entityFormFor(config_.createForm);
}

// The configured label wins, then the form's own submit label, then "Add". A button that opens a
// screen callback can thus still take its label from the form.
QString DatasetScreen::createLabel() const {
  if (!config_.createLabel.isEmpty()) return config_.createLabel;
  if (const EntityForm *form = config_.createForm.isEmpty() ? nullptr : entityFormFor(config_.createForm))
    if (!form->submitLabel.isEmpty()) return form->submitLabel;
  return u"Add"_s;
}

QString DatasetScreen::listPath() const {
  DatasetQuery q;
  q.childId = childId_;
  q.childSection = childSections_.count(childId_) ? childSections_.at(childId_) : QString();
  q.sectionId = sectionId_;
  q.filters = queryValues_;
  return datasetListPath(config_, q);
}

// Narrows the loaded rows only and asks the server for nothing. Callers that need the whole
// dataset, such as export and tools, run loadAll first.
std::vector<Json> DatasetScreen::visibleRows() const {
  DatasetNarrowing n;
  n.facets = facets_;
  n.schoolId = schoolId_;
  n.search = search_->text();
  return datasetVisible(rows_, n);
}

// Adds "school_name" to rows that lack one, so that the card texts, the search and the export can
// use it like any other field. An unknown school gets an empty name.
std::vector<Json> DatasetScreen::named(std::vector<Json> rows) const {
  // While no school names are known the rows must stay unmarked. An empty "school_name" written
  // now would count as present, and the later pass from loadSchools would skip the row.
  if (!config_.allSchools || schoolNames_.empty()) return rows;
  for (Json &row : rows) {
    if (!row.is_object() || row.contains("school_name")) continue;
    const Json sid = row.value("school_id", Json());
    const QString id = sid.is_null() ? QString() : textOf(sid);
    const auto it = schoolNames_.find(id);
    row["school_name"] = ss(it == schoolNames_.end() ? QString() : it->second);
  }
  return rows;
}

// Returns one object for present: "children" and "active" for a guardian's list, "path" and
// "reply" for the rows, and "kept" when a refresh failed over rows still on screen. Without a
// signed-in client it throws, which is the only message the user gets in that case.
QCoro::Task<Json> DatasetScreen::fetch() {
  QPointer self(this);
  ApiClient *client = sessionClientOf(this);
  if (!client) throw FormProblem(u"Sign in to see this list."_s);
  // Taken before any waiting. refilter empties rows_ first, so a failed read after a filter change
  // is thrown as an error and cannot pass off the old filter's rows as the new result.
  const bool hadRows = !rows_.empty();
  Json out = Json::object();
  QString childId = childId_;
  QString childSection;
  if (config_.perChild) {
    KavrelApi api(*client);
    const std::vector<StudentRecord> kids = co_await api.erp.myChildren();
    Json children = Json::array();
    QStringList ids;
    for (const StudentRecord &k : kids) {
      children.push_back(Json{{"id", ss(k.id)}, {"name", ss(k.name())}, {"section", ss(k.sectionId.value_or(QString()))}});
      ids << k.id;
    }
    out["children"] = children;
    // The child comes from ActiveChild and not from childId_, so a choice has to be recorded there
    // before a reload. With no child there is no list to ask for, and the missing "reply" makes
    // present clear the rows.
    childId = co_await ActiveChild::choose(ids);
    out["active"] = ss(childId);
    if (childId.isEmpty()) co_return out;
    for (const StudentRecord &k : kids)
      if (k.id == childId) childSection = k.sectionId.value_or(QString());
  }
  // The section, the query values and loaded_ are read below, after the waits above, so the screen
  // must be known to exist still.
  if (!self) co_return out;
  DatasetQuery q;
  q.childId = childId;
  q.childSection = childSection;
  q.sectionId = sectionId_;
  q.filters = queryValues_;
  const QString path = datasetListPath(config_, q);
  out["path"] = ss(path);
  // the first read may come from the GET cache; every later one (a refresh, a filter, after a write) asks the server
  ApiClient &from = loaded_ ? client->fresh() : *client;
  try {
    out["reply"] = co_await from.get(path);
  } catch (...) {
    // a refresh that fails keeps the rows on screen and says nothing
    if (!hadRows) throw;
    out["kept"] = true;
  }
  co_return out;
}

void DatasetScreen::present(const Json &data) {
  if (data.contains("children")) {
    children_.clear();
    childSections_.clear();
    for (const Json &c : data["children"]) {
      children_.push_back({textOf(c["id"]), textOf(c["name"])});
      childSections_[textOf(c["id"])] = textOf(c["section"]);
    }
    childId_ = textOf(data.value("active", Json("")));
  }
  // A kept refresh leaves rows, total, path and tickets alone, so paging can go on from where it
  // stood. A reply without page details counts its own rows as the total and has no next page.
  if (!data.value("kept", false)) {
    if (data.contains("reply")) {
      const Json &reply = data["reply"];
      rows_ = named(ApiClient::items(reply));
      const std::optional<PageMeta> meta = ApiClient::meta(reply);
      total_ = meta ? qsizetype(meta->total) : qsizetype(rows_.size());
      hasMore_ = meta && meta->hasNext;
    } else {
      rows_.clear();
      total_ = 0;
      hasMore_ = false;
    }
    firstPath_ = textOf(data.value("path", Json("")));
    // A page still on its way belongs to the former list. Its ticket is now stale, so loadMore
    // will drop it without touching fetchingMore_, and the flag has to be cleared here or paging
    // would stop for good.
    pages_.invalidate();
    fetchingMore_ = false;
  }
  loaded_ = true;
  rebuildFilters();
  refreshKpis();
  refreshList();
  // Not awaited: the first page shows at once and the rest fills in behind it. Figures need every
  // row, and a list over all schools is filled too, within 30 pages so that a very long one does
  // not read on without end.
  if (data.contains("reply") && !data.value("kept", false)) {
    if (config_.allSchools) loadAll(30);
    else if (!config_.kpis.empty()) loadAll(100);
  }
}

// Rebuilds every control from the stored choices, so it may run at any time and after each page,
// when new facet values can turn up. The members hold the truth, and the drop-downs only mirror
// them.
void DatasetScreen::rebuildFilters() {
  auto *flow = filters_->layout();
  clearLayout(flow);
  // child chips, when the guardian has two children or more
  if (config_.perChild && children_.size() >= 2) {
    for (const auto &[id, name] : children_) {
      auto *chip = new QPushButton(name, filters_);
      chip->setObjectName(u"child:"_s + id);
      chip->setProperty("kind", u"chip"_s);
      chip->setCheckable(true);
      chip->setChecked(id == childId_);
      connect(chip, &QPushButton::clicked, this, [this, id] { chooseChild(id); });
      flow->addWidget(chip);
    }
  }
  for (const DatasetField &f : config_.facets) {
    auto *box = dropDown(u"facet:"_s + f.path, f.label, filters_);
    box->addItem(u"All"_s, QString());
    QStringList values = datasetFacetValues(rows_, f.path);
    const QString chosen = facets_.count(f.path) ? facets_.at(f.path) : QString();
    // The chosen value stays on offer even when no loaded row carries it any more, for instance
    // after a refresh. Otherwise the box would show "All" while the facet still narrowed the list.
    if (!chosen.isEmpty() && !values.contains(chosen)) values << chosen;
    for (const QString &v : values) box->addItem(v, v);
    // findData gives -1 for a value that is not listed, and max turns that into entry 0, the "All"
    // entry.
    box->setCurrentIndex(std::max(0, box->findData(chosen)));
    // activated reports the user's choice only, so setting the index while building does not start
    // another load. The same holds for the other drop-downs here.
    connect(box, &QComboBox::activated, this, [this, box, path = f.path] { chooseFacet(path, box->currentData().toString()); });
    flow->addWidget(captioned(f.label, box, filters_));
  }
  if (config_.allSchools && !schoolNames_.empty()) {
    auto *box = dropDown(u"school"_s, u"School"_s, filters_);
    box->addItem(u"All schools"_s, QString());
    // schoolOrder_ keeps the order in which the schools were received; the map alone would list
    // them by id.
    for (const QString &id : schoolOrder_) box->addItem(schoolNames_.at(id), id);
    box->setCurrentIndex(std::max(0, box->findData(schoolId_)));
    connect(box, &QComboBox::activated, this, [this, box] { chooseSchool(box->currentData().toString()); });
    flow->addWidget(captioned(u"School"_s, box, filters_));
  }
  if (config_.classFilter && !sections_.empty()) {
    auto *classes = dropDown(u"class"_s, u"Class"_s, filters_);
    classes->addItem(u"All classes"_s, QString());
    for (const Json &c : classes_) classes->addItem(strOf(c, "name"), textOf(c.value("id", Json(""))));
    classes->setCurrentIndex(std::max(0, classes->findData(classId_)));
    connect(classes, &QComboBox::activated, this, [this, classes] { chooseClass(classes->currentData().toString()); });
    flow->addWidget(captioned(u"Class"_s, classes, filters_));
    auto *sections = dropDown(u"section"_s, u"Section"_s, filters_);
    sections->addItem(u"All"_s, QString());
    for (const Json &s : sections_)
      if (classId_.isEmpty() || textOf(s.value("class_id", Json(""))) == classId_)
        sections->addItem(strOf(s, "name"), textOf(s.value("id", Json(""))));
    sections->setCurrentIndex(std::max(0, sections->findData(sectionId_)));
    connect(sections, &QComboBox::activated, this, [this, sections] { chooseSection(sections->currentData().toString()); });
    flow->addWidget(captioned(u"Section"_s, sections, filters_));
  }
  for (const QueryFilter &f : config_.queryFilters) {
    const auto it = queryChoices_.find(f.key);
    // A filter whose choices have not arrived, failed to load or came back empty is left out.
    if (it == queryChoices_.end() || it->second.empty()) continue;
    auto *box = dropDown(u"query:"_s + f.key, f.label, filters_);
    box->addItem(f.allLabel, QString());
    for (const DatasetChoice &c : it->second) box->addItem(c.label, c.id);
    QString chosen;
    for (const auto &[k, v] : queryValues_)
      if (k == f.key) chosen = v;
    box->setCurrentIndex(std::max(0, box->findData(chosen)));
    connect(box, &QComboBox::activated, this, [this, box, key = f.key] { chooseQueryFilter(key, box->currentData().toString()); });
    flow->addWidget(captioned(f.label, box, filters_));
  }
  filters_->setVisible(flow->count() > 0);
}

void DatasetScreen::refreshKpis() {
  if (config_.kpis.empty()) return;
  clearLayout(kpis_->layout());
  QList<QWidget *> tiles;
  for (const DatasetKpi &k : config_.kpis) {
    // A sum or count over part of the rows would look final and be wrong, so the tiles show an
    // ellipsis until the last page is in.
    const QString value = hasMore_ ? u"…"_s : k.text(rows_);
    auto *tile = new KpiTile(k.label, value);
    tile->setAccessibleName(k.label + u": "_s + value);
    tiles << tile;
  }
  kpis_->layout()->addWidget(new KpiRow(tiles, kpis_));
}

// Draws the list from the current rows, search, facets, school and ticks, and must run after any
// of them changes. No rows at all gives the empty page; rows that are all narrowed away keep the
// page and its filters, with a message in place of the cards.
void DatasetScreen::refreshList() {
  shown_ = visibleRows();
  const qsizetype loaded = qsizetype(rows_.size());
  search_->setPlaceholderText(datasetSearchHint(config_.title, loaded, total_));
  if (rows_.empty()) {
    // Creating is offered only when no search text is entered. The button in the empty state then
    // stands in for the floating one, which is hidden below.
    const bool offer = canCreate() && search_->text().isEmpty();
    showEmpty({.text = config_.emptyHint,
               .title = config_.emptyTitle.isEmpty() ? u"Nothing here yet."_s : config_.emptyTitle,
               .icon = KvIcon::document,
               .actionLabel = offer ? createLabel() : QString(),
               .action = offer ? std::function<void()>([this] { create(); }) : std::function<void()>()});
    if (fab_) fab_->hide();
    refreshSelection();
    return;
  }
  showContent();
  const bool searching = !search_->text().trimmed().isEmpty();
  if (shown_.empty() && !search_->text().isEmpty())
    noMatchTitle_->setText(u"Nothing matches “"_s + search_->text() + u"”."_s);
  else if (shown_.empty())
    noMatchTitle_->setText(config_.emptyTitle.isEmpty() ? u"Nothing here yet."_s : config_.emptyTitle);
  noMatch_->setVisible(shown_.empty());
  list_->setVisible(!shown_.empty());
  const bool ticks = !config_.selectionActions.empty();
  const DatasetConfig *c = &config_;
  // The card builder works on copies of the rows and ticks, so a card drawn later matches its
  // position even if the members have changed since. A changed tick therefore shows only after
  // another reset.
  const std::vector<Json> rows = shown_;
  const QSet<QString> ticked = ticked_;
  model_->reset(int(rows.size()), [c, rows, ticks, ticked](int i) {
    const Json &row = rows[size_t(i)];
    CardData d;
    const QString name = datasetRecordName(*c, row);
    d.title = name.isEmpty() ? u"Untitled"_s : name;
    const QStringList sub = datasetSubtitleTexts(*c, row);
    if (!sub.isEmpty()) d.mutedLines << sub.join(u" · "_s);
    if (c->trailing) {
      const Json v = readField(row, c->trailing->path);
      // A null value gives no pill at all. The other kinds are worded as in the detail sheet, so a
      // card and its sheet agree.
      if (!v.is_null()) {
        const QString text = textOf(v);
        const QString &kind = c->trailing->kind;
        if (kind == u"badge"_s) {
          d.pill = platformTitleCase(text);
          d.pillTone = datasetStatusTone(text);
        } else if (kind == u"bool"_s) {
          d.pill = datasetYes(v) ? u"Yes"_s : u"No"_s;
          d.pillTone = datasetYes(v) ? KvTone::ok : KvTone::neutral;
        } else if (kind == u"money"_s) {
          d.pill = inrFigure(datasetThousands(text));
          d.pillTone = KvTone::neutral;
        } else if (kind == u"date"_s) {
          d.pill = datasetDate(text);
          d.pillTone = KvTone::neutral;
        } else if (!text.trimmed().isEmpty()) {
          d.pill = text;
          d.pillTone = KvTone::neutral;
        }
      }
    }
    if (ticks) {
      const bool on = ticked.contains(datasetRowId(row));
      d.buttons << CardButton{u"tick"_s, on ? u"✓ Selected"_s : u"Select"_s, on ? CardButton::filled : CardButton::outlined};
    }
    return d;
  });
  // The tile follows the same rule as scrolling and disappears during a search. With 50 rows
  // loaded out of 120 it reads "50 of 120".
  const bool more = hasMore_ && search_->text().isEmpty();
  moreTile_->setVisible(more);
  if (more) moreLine_->setText(QString::number(loaded) + u" of "_s + QString::number(total_));
  if (fab_) {
    fab_->show();
    fab_->raise();
  }
  (void)searching;
  refreshSelection();
}

// Does nothing for datasets without selection actions, whose bar is never built. The box reflects
// the visible rows, while the number counts every ticked id, including rows a search has hidden:
// with two visible rows unticked and three hidden ones ticked, it is unticked beside "3 selected".
void DatasetScreen::refreshSelection() {
  if (!selectionBar_) return;
  selectionBar_->setVisible(!rows_.empty());
  const std::vector<Json> visible = visibleRows();
  const TickAll state = datasetTickAll(visible, ticked_);
  tickAll_->setCheckState(state == TickAll::all       ? Qt::Checked
                          : state == TickAll::partial ? Qt::PartiallyChecked
                                                      : Qt::Unchecked);
  tickAll_->setEnabled(!visible.empty());
  const qsizetype n = ticked_.size();
  selectionLabel_->setText(n > 0 ? QString::number(n) + u" selected"_s : u"Select all"_s);
  clearTicks_->setVisible(n > 0);
  for (int i = 0; i < selectionButtons_.size(); ++i) {
    const QString label = config_.selectionActions[size_t(i)].label;
    selectionButtons_[i]->setText(n > 0 ? label + u" ("_s + QString::number(n) + u')' : label);
    selectionButtons_[i]->setEnabled(n > 0);
  }
}

void DatasetScreen::setTicked(const QString &id, bool on) {
  if (on) ticked_.insert(id);
  else ticked_.remove(id);
  // The whole list is redrawn because the cards hold a copy of the ticks; this also brings the bar
  // up to date.
  refreshList();
}

// Works on the visible rows only. If all of them are ticked they are unticked, otherwise the
// missing ones are added, so a partial selection becomes full first. Ticks on rows hidden by a
// search are left as they are.
void DatasetScreen::toggleAll() {
  const std::vector<Json> visible = visibleRows();
  const bool all = datasetTickAll(visible, ticked_) == TickAll::all;
  for (const Json &row : visible) {
    if (all) ticked_.remove(datasetRowId(row));
    else ticked_.insert(datasetRowId(row));
  }
  refreshList();
}

void DatasetScreen::clearTicked() {
  ticked_.clear();
  refreshList();
}

// Starts over for a filter that the server applies. The rows go first, so that fetch treats a
// failure as an error; clearing hasMore_ stops scrolling from asking for a page of the old list;
// and invalidating the tickets drops a page already on its way.
void DatasetScreen::refilter() {
  rows_.clear();
  total_ = 0;
  hasMore_ = false;
  pages_.invalidate();
  fetchingMore_ = false;
  reload();
}

void DatasetScreen::chooseClass(const QString &classId) {
  classId_ = classId;
  // A section of the former class would no longer be in the drop-down, yet would go on filtering
  // the list.
  sectionId_.clear();
  refilter();
}

void DatasetScreen::chooseSection(const QString &sectionId) {
  sectionId_ = sectionId;
  refilter();
}

void DatasetScreen::chooseQueryFilter(const QString &key, const QString &value) {
  // Removing the old entry first keeps at most one value per key. An empty value means the "all"
  // entry and adds nothing, so the filter drops out of the query.
  std::erase_if(queryValues_, [&](const auto &kv) { return kv.first == key; });
  if (!value.isEmpty()) queryValues_.push_back({key, value});
  refilter();
}

// Facets are matched against loaded rows, so the remaining pages are read before one is applied;
// otherwise matches further down would be missed. Going back to "All" needs no reading. Both
// arguments are copies, since the drop-down that supplied them may be replaced by a rebuild during
// the wait.
QCoro::Task<void> DatasetScreen::chooseFacet(QString path, QString value) {
  if (value.isEmpty()) {
    facets_.erase(path);
    rebuildFilters();
    refreshList();
    co_return;
  }
  QPointer<DatasetScreen> self(this);
  co_await loadAll(100);
  if (!self) co_return;
  facets_[path] = value;
  rebuildFilters();
  refreshList();
}

// Schools are narrowed on the loaded rows, so a redraw is enough and the server is not asked.
void DatasetScreen::chooseSchool(const QString &schoolId) {
  schoolId_ = schoolId;
  refreshList();
}

void DatasetScreen::chooseChild(const QString &childId) {
  // Clicking the checked chip unchecks it, as chips are checkable. The rebuild checks it again
  // without a reload.
  if (childId == childId_) {
    rebuildFilters();
    return;
  }
  // Has to come before the reload, because fetch asks ActiveChild for the child and present then
  // overwrites childId_ with its answer.
  ActiveChild::set(childId);
  childId_ = childId;
  refilter();
}

// Reads one page and appends it. Returns at once when a page is under way, when there is no more,
// or before a first page has set firstPath_. It never throws: a failure shows only in that the
// rows do not grow, which loadAll relies on.
QCoro::Task<void> DatasetScreen::loadMore() {
  if (fetchingMore_ || !hasMore_ || firstPath_.isEmpty()) co_return;
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  fetchingMore_ = true;
  // Names this request. refilter and present invalidate it when they replace the list, and the
  // reply is then dropped after the wait.
  const auto ticket = pages_.next();
  const QString path = datasetPagePath(firstPath_, qsizetype(rows_.size()));
  QPointer<DatasetScreen> self(this);
  Json reply;
  try {
    reply = co_await client->fresh().get(path);
  } catch (...) {
    // Only the current request may clear the flag; for a stale one it already belongs to the newer
    // list.
    if (self && pages_.isCurrent(ticket)) fetchingMore_ = false;
    co_return; // a failed page shows nothing; the next attempt asks for the same offset
  }
  if (!self || !pages_.isCurrent(ticket)) co_return; // a newer first page owns the list
  fetchingMore_ = false;
  const std::vector<Json> items = named(ApiClient::items(reply));
  // Rows added or removed on the server between two reads shift the offsets, so a page can repeat
  // rows already held. If 50 are held and the next 50 contain 2 of them, 48 are added and the list
  // has 98. The set is built once, from the rows held before this page.
  QSet<QString> held;
  for (const Json &r : rows_) held.insert(datasetRowId(r));
  for (const Json &item : items)
    if (!held.contains(datasetRowId(item))) rows_.push_back(item);
  const std::optional<PageMeta> meta = ApiClient::meta(reply);
  // A total of zero does not replace the known one, so the line "50 of 120" keeps its meaning.
  if (meta && meta->total > 0) total_ = qsizetype(meta->total);
  // An empty page ends the paging even if its details promise another, or the same offset would be
  // asked for again and again.
  hasMore_ = !items.empty() && meta && meta->hasNext;
  rebuildFilters();
  refreshKpis();
  refreshList();
}

// Reads pages one after another until none is left or `times` is used up: with pages of 50, a
// limit of 30 adds at most 1500 rows. The condition tests `self` before hasMore_, because no
// member may be read once the screen is gone.
QCoro::Task<void> DatasetScreen::loadAll(int times) {
  QPointer<DatasetScreen> self(this);
  for (int i = 0; i < times && self && hasMore_; ++i) {
    if (fetchingMore_) co_return; // a page on its way: its own reader goes on
    const qsizetype before = qsizetype(self->rows_.size());
    co_await loadMore();
    if (!self) co_return;
    // No growth while more is promised means the page failed or brought only known rows. Going on
    // would repeat the same request.
    if (qsizetype(rows_.size()) == before && hasMore_) co_return; // a failed page: try again later
  }
}

// Both lists are stored together or not at all, so the section filter never appears without the
// classes that narrow it. A failure is silent, as the list works without the filter.
QCoro::Task<void> DatasetScreen::loadSections() {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer<DatasetScreen> self(this);
  KavrelApi api(*client);
  try {
    auto classes = api.erp.classes();
    auto sections = api.erp.sections();
    std::vector<Json> c = co_await classes;
    std::vector<Json> s = co_await sections;
    if (!self) co_return;
    classes_ = std::move(c);
    sections_ = std::move(s);
  } catch (...) {
    co_return; // the filter stays hidden
  }
  if (loaded_) rebuildFilters();
}

QCoro::Task<void> DatasetScreen::loadQueryChoices() {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer<DatasetScreen> self(this);
  KavrelApi api(*client);
  // The filters are copied because the loop walks them across waits, during which the screen and
  // its config_ may be deleted.
  const std::vector<QueryFilter> filters = config_.queryFilters;
  std::map<QString, std::vector<DatasetChoice>> got;
  for (const QueryFilter &f : filters) {
    if (!f.choices) continue;
    try {
      got[f.key] = co_await f.choices(api);
    } catch (...) {
      // a loader that fails leaves its filter out
    }
    if (!self) co_return;
  }
  // The choices are put in place together, after the last loader, so the drop-downs do not appear
  // one by one.
  queryChoices_ = std::move(got);
  if (loaded_) rebuildFilters();
}

// Fills the school names for the filter and the rows. Without them the school filter stays out,
// and the rows keep whatever name they came with.
QCoro::Task<void> DatasetScreen::loadSchools() {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer<DatasetScreen> self(this);
  KavrelApi api(*client);
  std::vector<Json> schools;
  try {
    schools = co_await api.tenancy.schools();
  } catch (...) {
    co_return;
  }
  if (!self) co_return;
  schoolNames_.clear();
  schoolOrder_.clear();
  for (const Json &s : schools) {
    const QString id = textOf(s.value("id", Json("")));
    // The first entry for an id wins; a repeated one would list the school twice.
    if (schoolNames_.count(id)) continue;
    schoolNames_[id] = strOf(s, "name");
    schoolOrder_.push_back(id);
  }
  // Rows that arrived before the names were left unmarked by named, and get theirs now.
  rows_ = named(std::move(rows_));
  if (loaded_) {
    rebuildFilters();
    refreshList();
  }
}

// Takes a copy of the row, because shown_ can be replaced by a reload or a late page while the
// sheet is open. Later steps work on that copy and not on the position.
void DatasetScreen::openDetail(int index) {
  if (index < 0 || index >= int(shown_.size())) return;
  const Json row = shown_[size_t(index)];
  const bool canEdit = !config_.editForm.isEmpty() && entityFormFor(config_.editForm);
  auto *sheet = new DatasetDetailSheet(config_, row, canEdit, rowActionOffered, this);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<DatasetScreen> self(this);
  connect(sheet, &QDialog::finished, this, [self, sheet, row] {
    // A sheet closed without a choice has no value, and nothing happens. Otherwise the number is
    // editChoice or an index into config_.rowActions, which the sheet's own copy of the config
    // shares with this one.
    if (!self || !sheet->value()) return;
    const int choice = sheet->value()->toInt();
    if (choice == DatasetDetailSheet::editChoice) self->editRow(row);
    else self->runRowAction(row, choice);
  });
  sheet->open();
}

QCoro::Task<void> DatasetScreen::afterWrite() {
  co_await reload();
}

// Has two ways to run: kinds other than Run go to the shared record callback, while Run calls the
// action's own function and shows its text. Both report a failure in a snack bar and then skip the
// reload. The action is copied so that it stays valid if the screen closes during a wait.
QCoro::Task<void> DatasetScreen::runRowAction(Json row, int index) {
  if (index < 0 || index >= int(config_.rowActions.size())) co_return;
  const DatasetRowAction action = config_.rowActions[size_t(index)];
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer<DatasetScreen> self(this);
  if (action.kind != DatasetRowAction::Kind::Run) {
    KavrelApi api(once(this, *client));
    try {
      co_await runRecordCallback(this, api, action.callback, row);
    } catch (...) {
      if (self) showSnack(self, failureOf(std::current_exception(), action.label));
      co_return;
    }
    if (self) co_await self->afterWrite();
    co_return;
  }
  if (!action.run) co_return;
  QString text;
  try {
    // every write an action makes goes out once, even when pressed again after a lost reply
    KavrelApi api(once(this, *client));
    text = co_await action.run(api, row);
  } catch (...) {
    if (self) showSnack(self, failureOf(std::current_exception(), action.label));
    co_return;
  }
  if (!self) co_return;
  // The write may have changed what drop-downs elsewhere offer, so the held options are dropped
  // before anything else is shown.
  Options::instance().clear();
  if (action.clipboard) QGuiApplication::clipboard()->setText(action.clipboard(row));
  if (action.showsResult) {
    // The reload waits until the result has been dismissed, so the page does not change beneath
    // it. Plain results go to the snack bar and do not hold it up.
    co_await showOnceText(this, action.label, text);
    if (!self) co_return;
  } else {
    showSnack(this, text);
  }
  co_await afterWrite();
}

// The form starts from the values config_.editValues makes of the row. The list is read again once
// the page closes, whether or not anything was saved, because this code is not told which.
QCoro::Task<void> DatasetScreen::editRow(Json row) {
  const EntityForm *form = config_.editForm.isEmpty() ? nullptr : entityFormFor(config_.editForm);
  if (!form) co_return;
  QPointer<DatasetScreen> self(this);
  const ScreenBuilder build = entityFormBuilder(*form, config_.editValues(row));
  co_await pushPageAndWait(this, build(this));
  if (self) co_await self->afterWrite();
}

// Tries the same two ways as canCreate, in the same order. A callback that fails shows its error,
// and the list is still read again afterwards, unlike after a failed row action.
QCoro::Task<void> DatasetScreen::create() {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer<DatasetScreen> self(this);
  if (!config_.createScreen.isEmpty() && screenCallbackAnswered(config_.createScreen)) {
    KavrelApi api(*client);
    try {
      co_await runRecordCallback(this, api, config_.createScreen, Json::object());
    } catch (...) {
      if (self) showSnack(self, cpErrorText(std::current_exception()));
    }
  } else if (const EntityForm *form = config_.createForm.isEmpty() ? nullptr : entityFormFor(config_.createForm)) {
    const ScreenBuilder build = entityFormBuilder(*form);
    co_await pushPageAndWait(this, build(this));
  } else {
    co_return;
  }
  if (self) co_await self->afterWrite();
}

// Goes through all loaded rows and not just the visible ones, so ticks hidden by a search still
// count. Ids whose rows are not loaded are passed over, and the result follows the list's order,
// not the order of ticking.
std::vector<Json> DatasetScreen::tickedRows() const {
  std::vector<Json> out;
  for (const Json &row : rows_)
    if (ticked_.contains(datasetRowId(row))) out.push_back(row);
  return out;
}

// A tool works on the dataset as narrowed on screen, so the remaining pages are read first and the
// search, facets and school then apply to all of them. The callback gets the rows under "rows",
// the same shape that runSelection sends.
QCoro::Task<void> DatasetScreen::runTool(int index) {
  if (index < 0 || index >= int(config_.tools.size())) co_return;
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  // Copied before the first wait, so the error message can still be worded without reading the
  // config again.
  const QString callback = config_.tools[size_t(index)].callback;
  const QString label = config_.tools[size_t(index)].label;
  QPointer<DatasetScreen> self(this);
  co_await loadAll(100);
  if (!self) co_return;
  Json rows = Json::array();
  for (const Json &r : visibleRows()) rows.push_back(r);
  Json data = Json::object();
  data["rows"] = rows;
  try {
    KavrelApi api(once(this, *client));
    co_await runRecordCallback(this, api, callback, std::move(data));
  } catch (...) {
    if (self) showSnack(self, failureOf(std::current_exception(), label));
    co_return; // a failed tool does not reload
  }
  if (self) co_await self->afterWrite();
}

// Sends the ticked rows only and reads no further pages, since a row has to be loaded before it
// can be ticked. The ticks are kept afterwards, so another action can follow on the same rows.
QCoro::Task<void> DatasetScreen::runSelection(int index) {
  if (index < 0 || index >= int(config_.selectionActions.size())) co_return;
  const std::vector<Json> picked = tickedRows();
  if (picked.empty()) co_return; // ticked rows that are no longer loaded
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  const QString callback = config_.selectionActions[size_t(index)].callback;
  const QString label = config_.selectionActions[size_t(index)].label;
  QPointer<DatasetScreen> self(this);
  Json rows = Json::array();
  for (const Json &r : picked) rows.push_back(r);
  Json data = Json::object();
  data["rows"] = rows;
  try {
    KavrelApi api(once(this, *client));
    co_await runRecordCallback(this, api, callback, std::move(data));
  } catch (...) {
    if (self) showSnack(self, failureOf(std::current_exception(), label));
    co_return;
  }
  if (self) co_await self->afterWrite();
}

// Exports what the user has narrowed the list to, but over the remaining pages too, which are read
// first. Printing turns the cells into PDF values; the two file forms share one table and differ
// in writer and file ending.
QCoro::Task<void> DatasetScreen::exportRows(QString choice) {
  QPointer<DatasetScreen> self(this);
  co_await loadAll(100);
  if (!self) co_return;
  const DatasetTable table = datasetTable(config_, visibleRows());
  // Tested after narrowing, so a search without matches also ends here and writes no file with a
  // header alone.
  if (table.rows.empty()) {
    showSnackFor(this, u"Nothing to export yet"_s, 4000);
    co_return;
  }
  if (choice == u"print"_s) {
    std::vector<PdfValue> headers;
    for (const QString &h : table.header) headers.emplace_back(h);
    std::vector<std::vector<PdfValue>> rows;
    for (const QStringList &r : table.rows) {
      std::vector<PdfValue> line;
      for (const QString &cell : r) line.emplace_back(cell);
      rows.push_back(std::move(line));
    }
    const QString subtitle = QString::number(table.rows.size()) + u" rows"_s;
    co_await printTable(this, sessionClientOf(this), std::move(headers), std::move(rows), config_.title, subtitle);
    co_return;
  }
  ExportRows rows;
  for (const QStringList &r : table.rows) rows << r;
  try {
    if (choice == u"excel"_s) co_await exportXls(this, datasetFileName(config_.title, u".xls"_s), table.header, rows);
    else co_await exportCsv(this, datasetFileName(config_.title, u".csv"_s), table.header, rows);
  } catch (...) {
    if (self) showSnack(self, cpErrorText(std::current_exception(), u"Could not save the file."_s));
  }
}

} // namespace kavrel::records
