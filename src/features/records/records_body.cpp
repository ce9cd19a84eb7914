/*
 * Runs one record console: it loads the rows, shows them with search, filters and figures, and
 * carries out adding, editing, deleting and the configured actions. fetch gathers items, derived
 * and enriched values, and present hands them to the model and rebuilds what depends on them.
 * Clicks, keys and menus come together in activate, which picks the coroutine by button code; most
 * successful writes end in reloadAfterWrite. The widget may be destroyed while a coroutine waits,
 * so after each co_await a QPointer is tested before the body is used again, and values needed
 * later are copied first.
 */
#include "features/records/records_body.h"

#include "core/api/kavrel_api.h"
#include "core/api/paging.h"
#include "core/forms/form_problem.h"
#include "core/net/api_error.h"
#include "core/net/outbox.h"
#include "core/net/swr.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/choice_dialog.h"
#include "features/common/kpi.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/more_button.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/records/record_actions.h"
#include "features/records/record_form_sheet.h"
#include "features/records/record_row_delegate.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::records {

const QString RecordsBody::queuedText = u"No signal — queued, it will send itself."_s;

namespace {

// Null when the widget has no scope or the scope has no session; callers then stop, or in fetch
// report it as not signed in.
ApiClient *clientOfRecordsBody(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  return scope && scope->session ? &scope->session->client : nullptr;
}

// Must be given a current exception. The two types with their own message field are caught before
// std::exception, so their text is used and not what().
QString errorText(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const ApiError &a) {
    return a.message;
  } catch (const FormProblem &p) {
    return p.message;
  } catch (const std::exception &x) {
    return QString::fromUtf8(x.what());
  } catch (...) {
    return u"Something went wrong."_s;
  }
}

std::vector<RowButton> rowButtons(const RecordModuleConfig &c) {
  std::vector<RowButton> out;
  if (c.quickAction) out.push_back({RecordRowDelegate::quickCode, kvIconKey(KvIcon::checkCircle), u"Fulfill"_s});
  // The code is the action's index in the config, not its place among the buttons. If the second
  // of three actions cannot run, the others still have codes 0 and 2, and runRowAction finds the
  // right one.
  for (size_t i = 0; i < c.rowActions.size(); ++i)
    if (recordCallbackRuns(c.rowActions[i].callback)) {
      const QString icon = kvIconExists(c.rowActions[i].icon) ? c.rowActions[i].icon : kvIconKey(KvIcon::openInNew);
      out.push_back({int(i), icon, c.rowActions[i].label});
    }
  if (c.editable) out.push_back({RecordRowDelegate::editCode, u"edit"_s, u"Edit"_s});
  if (c.deletable) out.push_back({RecordRowDelegate::deleteCode, kvIconKey(KvIcon::trash), u"Delete"_s});
  return out;
}

// Runs when the form sheet saves a new entry. Everything comes in by value because the body may be
// gone before the request ends. Problems leave as exceptions for the sheet; true means saved or
// queued.
QCoro::Task<bool> addSave(QPointer<RecordsBody> self, RecordModuleConfig config, RecordRows rows, ApiClient *client,
                          Outbox *outbox, Json values) {
  KavrelApi api(*client);
  // a validate hook that fails (its fresh read failed) reaches the sheet: "Could not save: …"
  const RecordSave save = co_await recordAddValues(config, api, values, rows);
  if (!save.sent()) throw FormProblem(save.problem);
  const Json body{{"data", *save.values}};
  // Stays true for a direct post, which either succeeds or throws. Only the outbox can set it to
  // false, meaning the entry was kept for later sending.
  bool reached = true;
  try {
    // a queued add carries its idempotency key on every attempt, so a replay after a timeout
    // that did reach the server stores it once
    const QString label = config.title + u" · new entry"_s;
    if (outbox) reached = co_await outbox->send(config.recordPath(), body, label);
    else co_await once(client, *client).post(config.recordPath(), body);
  } catch (const ApiError &e) {
    // The server answered and refused, so the message is worded as not saved. Status 0, used for
    // instance when nobody is signed in, and 500 and above pass on unchanged.
    if (e.status >= 1 && e.status <= 499) throw FormProblem(u"Not saved: "_s + e.message);
    throw;
  }
  if (self) {
    showSnack(self, reached ? u"Saved"_s : RecordsBody::queuedText);
    // A queued entry is not on the server yet, so a reload would not show it. The reload is not
    // awaited, so the save finishes without waiting for the list.
    if (reached) self->reloadAfterWrite();
  }
  co_return true;
}

// Counterpart of addSave for an existing row. Edits do not go through the outbox: a failed request
// throws out of here instead of being queued.
QCoro::Task<bool> editSave(QPointer<RecordsBody> self, RecordModuleConfig config, RecordRows rows, ApiClient *client,
                           Json row, Json values) {
  KavrelApi api(*client);
  const RecordSave save = co_await recordEditValues(config, api, values, rows, row);
  if (!save.sent()) {
    // Two kinds of refusal: a "Could not save: " problem is thrown to the sheet, while any other
    // is shown as a snack and the save returns false.
    if (save.problem.startsWith(u"Could not save: "_s)) throw FormProblem(save.problem);
    if (self) showSnack(self, save.problem);
    co_return false;
  }
  const QString id = textOf(row.value("id", Json("")));
  // The id is encoded so that a slash or question mark in it cannot change the path.
  const QString path = config.recordPath() + u'/' + encodeComponent(id);
  const Json patchBody{{"data", *save.values}};
  co_await once(client, *client).patch(path, patchBody);
  if (self) self->reloadAfterWrite();
  co_return true;
}

// Made outside the coroutines: GCC 12 loses members of a coroutine's locals copied into a lambda.
RecordFormSheet::SaveAction addSaveAction(QPointer<RecordsBody> self, RecordModuleConfig config, RecordRows rows,
                                      ApiClient *client, Outbox *outbox) {
  return [=](Json values) { return addSave(self, config, rows, client, outbox, std::move(values)); };
}

RecordFormSheet::SaveAction editSaveAction(QPointer<RecordsBody> self, RecordModuleConfig config, RecordRows rows,
                                       ApiClient *client, Json row) {
  // The lambda owns copies and hands fresh ones to each call, so saving can be tried again after a
  // failure.
  return [=](Json values) { return editSave(self, config, rows, client, row, std::move(values)); };
}

} // namespace

RecordsBody::RecordsBody(RecordModuleConfig config, QWidget *parent) : RecordsBody(std::move(config), {}, parent) {}

// Builds the whole console before any data is there. Filters, figures and list start empty and are
// filled by present, which may already run at the end of this constructor from a kept copy.
RecordsBody::RecordsBody(RecordModuleConfig config, std::vector<RecordBodyTool> ownTools, QWidget *parent)
    : LoadingScreen(parent), config_(std::move(config)), ownTools_(std::move(ownTools)) {
  setObjectName(u"recordsBody"_s);
  model_ = new RecordListModel(this);
  content_ = new QWidget;
  auto *column = new QVBoxLayout(content_);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(10);
  if (!config_.subtitle.isEmpty()) {
    auto *sub = plainLabel(config_.subtitle, content_);
    sub->setObjectName(u"subtitle"_s);
    sub->setWordWrap(true);
    setTextColor(sub, Kv::muted);
    column->addWidget(sub);
  }
  auto *top = new QHBoxLayout;
  top->setSpacing(8);
  search_ = new QLineEdit(content_);
  search_->setObjectName(u"search"_s);
  search_->setPlaceholderText(u"Search"_s);
  search_->setAccessibleName(u"Search "_s + config_.title);
  search_->setClearButtonEnabled(true);
  search_->addAction(kvIcon(KvIcon::search, Kv::muted), QLineEdit::LeadingPosition);
  top->addWidget(search_, 1);
  // Holds indices into config_.tools, so tools that cannot run are left out without shifting the
  // numbers of the rest.
  std::vector<int> tools;
  for (size_t i = 0; i < config_.tools.size(); ++i)
    if (recordCallbackRuns(config_.tools[i].callback)) tools.push_back(int(i));
  if (!tools.empty() || !ownTools_.empty()) {
    QToolButton *more = kvMoreButton(u"more"_s, content_);
    auto *menu = new QMenu(more);
    menu->setObjectName(u"moreMenu"_s);
    for (int i : tools) {
      const RecordTool &t = config_.tools[size_t(i)];
      QAction *a = kvIconExists(t.icon) ? menu->addAction(kvKeyIcon(t.icon, kvColor(Kv::ink)), t.label) : menu->addAction(t.label);
      a->setObjectName(u"tool:"_s + t.callback);
      connect(a, &QAction::triggered, this, [this, i] { runTool(i); });
    }
    for (size_t j = 0; j < ownTools_.size(); ++j) {
      const RecordBodyTool &t = ownTools_[j];
      QAction *a = kvIconExists(t.icon) ? menu->addAction(kvKeyIcon(t.icon, kvColor(Kv::ink)), t.label) : menu->addAction(t.label);
      a->setObjectName(u"tool:"_s + t.name);
      // Own tools are numbered after all configured ones, hidden ones included: with 3 configured
      // tools the first own tool is 3. runTool splits the range at the same point.
      const int at = int(config_.tools.size() + j);
      connect(a, &QAction::triggered, this, [this, at] { runTool(at); });
    }
    more->setMenu(menu);
    top->addWidget(more);
  }
  auto *add = new QPushButton(content_);
  add->setObjectName(u"add"_s);
  add->setProperty("kind", u"filled"_s);
  add->setIcon(kvIcon(KvIcon::plus, Kv::white));
  add->setToolTip(plainToolTip(config_.addLabel));
  add->setAccessibleName(config_.addLabel.isEmpty() ? u"Add"_s : config_.addLabel);
  connect(add, &QPushButton::clicked, this, [this] { this->add(); });
  top->addWidget(add);
  column->addLayout(top);

  filters_ = new QWidget(content_);
  filters_->setObjectName(u"filters"_s);
  new QHBoxLayout(filters_);
  filters_->layout()->setContentsMargins(0, 0, 0, 0);
  filters_->setVisible(!config_.filterFields.isEmpty());
  column->addWidget(filters_);
  kpis_ = new QWidget(content_);
  kpis_->setObjectName(u"kpis"_s);
  new QVBoxLayout(kpis_);
  kpis_->layout()->setContentsMargins(0, 0, 0, 0);
  kpis_->setVisible(!config_.kpis.empty());
  column->addWidget(kpis_);

  listStack_ = new QStackedWidget(content_);
  list_ = new QListView(listStack_);
  list_->setObjectName(u"records"_s);
  list_->setAccessibleName(config_.title);
  list_->setModel(model_);
  list_->setFrameShape(QFrame::NoFrame);
  // Rows with and without a subtitle can differ in height, so the view must ask for each size.
  list_->setUniformItemSizes(false);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setMouseTracking(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->viewport()->setAutoFillBackground(false);
  auto *delegate = new RecordRowDelegate(rowButtons(config_), list_);
  list_->setItemDelegate(delegate);
  connect(delegate, &RecordRowDelegate::pressed, this, [this](const QModelIndex &i, int code) { activate(i, code); });
  connect(list_, &QListView::activated, this, [this](const QModelIndex &i) {
    // Opening a row by keyboard or mouse means editing it, and does nothing in a console that is
    // not editable.
    if (config_.editable) activate(i, RecordRowDelegate::editCode);
  });
  auto *del = new QShortcut(QKeySequence::Delete, list_);
  // Limited to the list's own focus, so the Delete key still removes text in the search field.
  del->setContext(Qt::WidgetShortcut);
  connect(del, &QShortcut::activated, this, [this] {
    if (config_.deletable && list_->currentIndex().isValid()) activate(list_->currentIndex(), RecordRowDelegate::deleteCode);
  });
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list_, &QListView::customContextMenuRequested, this, [this, delegate](const QPoint &at) {
    const QModelIndex i = list_->indexAt(at);
    if (!i.isValid()) return;
    QMenu menu(list_); // its window keeps it inside
    // Built from the delegate's buttons, so the menu offers the same actions with the same codes
    // as the row itself.
    for (const RowButton &b : delegate->buttons()) {
      QAction *a = menu.addAction(b.tip);
      const int code = b.code;
      connect(a, &QAction::triggered, this, [this, i, code] { activate(i, code); });
    }
    menu.exec(list_->viewport()->mapToGlobal(at));
  });
  listStack_->addWidget(list_);
  empty_ = new QWidget(listStack_);
  empty_->setObjectName(u"emptyState"_s);
  auto *emptyBox = new QVBoxLayout(empty_);
  emptyBox->addStretch(1);
  auto *icon = new QLabel(empty_);
  icon->setPixmap(kvKeyPixmap(u"inbox"_s, kvColor(Kv::muted), 32, devicePixelRatioF()));
  icon->setAlignment(Qt::AlignCenter);
  emptyBox->addWidget(icon);
  emptyTitle_ = plainLabel({}, empty_);
  emptyTitle_->setObjectName(u"emptyTitle"_s);
  emptyTitle_->setAlignment(Qt::AlignCenter);
  emptyTitle_->setFont(kvFont(15, 700));
  emptyBox->addWidget(emptyTitle_);
  emptyText_ = plainLabel({}, empty_);
  emptyText_->setObjectName(u"emptyText"_s);
  emptyText_->setAlignment(Qt::AlignCenter);
  emptyText_->setWordWrap(true);
  setTextColor(emptyText_, Kv::muted);
  emptyBox->addWidget(emptyText_);
  emptyBox->addStretch(2);
  listStack_->addWidget(empty_);
  column->addWidget(listStack_, 1);
  connect(search_, &QLineEdit::textChanged, this, [this](const QString &t) {
    model_->setSearch(t);
    // The search can empty or refill the list but does not change the scope, so the figures need
    // no update here.
    refreshEmpty();
  });
  setContent(content_);
  // what was loaded in the last ten minutes shows at once; the load below refreshes it
  if (std::optional<Json> kept = Swr::peek(config_.listPath())) {
    // The kept copy has items only. Until the load ends, derived values are empty and columns that
    // depend on them show nothing.
    present(Json{{"items", kept->value("items", Json::array())}});
    showingKept();
  }
  refreshEmpty();
}

// Loads all rows and then the two optional layers. A failure to read the rows fails the load,
// while a failure in derive or enrich only costs that layer.
QCoro::Task<Json> RecordsBody::fetch() {
  ApiClient *client = clientOfRecordsBody(this);
  if (!client) throw ApiError(0, u"Not signed in."_s);
  // the first load may come from the GET cache; every later one (refresh, after a write) reads the server
  ApiClient &from = loadedOnce_ ? client->fresh() : *client;
  // Set before the first wait, so a load started meanwhile, or after this one failed, already
  // reads the server.
  loadedOnce_ = true;
  // A copy in the coroutine's own frame, so the steps after each wait do not read the body's
  // member.
  const RecordModuleConfig config = config_;
  const PagedList pages{limitOffsetAfter(config.recordPath()), PageEnd::announced, 100};
  std::vector<Json> rows = co_await readWholeList(from, pages);
  Json items = Json::array();
  for (const Json &r : rows) items.push_back(r);
  // Kept before the hooks run, so a later console can start from these rows even if a hook fails
  // or is slow.
  Swr::put(config.listPath(), Json{{"items", items}});
  Json derived = Json::object();
  if (config.derive) {
    try {
      KavrelApi api(from);
      derived = co_await config.derive(api, rows);
      // The merge expects an object, so any other result counts as no derived values.
      if (!derived.is_object()) derived = Json::object();
    } catch (...) {
      derived = Json::object();
    }
  }
  // the load ends after the enriched values too, so a list is never drawn and then redrawn
  Json enriched;
  if (config.enrich) {
    try {
      KavrelApi api(from);
      enriched = co_await config.enrich(api, rows);
      if (!enriched.is_object()) enriched = nullptr;
    } catch (...) {
      enriched = nullptr; // the previous enriched values stay
    }
  }
  co_return Json{{"items", std::move(items)}, {"derived", std::move(derived)}, {"enriched", std::move(enriched)}};
}

// The order matters: the filters are built from the model's new rows, and building them can drop
// choices that the scope must then no longer apply.
void RecordsBody::present(const Json &data) {
  rows_.clear();
  for (const Json &r : data.value("items", Json::array())) rows_.push_back(r);
  derived_ = data.value("derived", Json::object());
  // Replaced only by a real object. Null from a failed or absent enrich, or a kept copy without
  // the key, leaves the earlier values in place, whereas derived_ is replaced every time.
  if (const Json e = data.value("enriched", Json()); e.is_object()) enriched_ = e;
  model_->setRows(recordRowViews(config_, rows_, derived_, enriched_));
  buildFilters();
  refreshScope();
}

void RecordsBody::buildFilters() {
  if (config_.filterFields.isEmpty()) return;
  QLayout *row = filters_->layout();
  clearLayout(row);
  for (const QString &key : config_.filterFields) {
    const RecordField *f = config_.fieldOf(key);
    const QString label = f ? f->label : key;
    auto *combo = new QComboBox(filters_);
    combo->setObjectName(u"filter:"_s + key);
    combo->setAccessibleName(label);
    combo->setToolTip(plainToolTip(label));
    // The invalid QVariant marks "All"; the handler below recognises it and removes the choice
    // instead of storing one.
    combo->addItem(u"All"_s, QVariant());
    for (const QString &option : recordFilterOptions(model_->all(), key)) combo->addItem(option, option);
    // The combo boxes are new after each load, so the earlier choice is selected again. If its
    // value no longer occurs it is dropped; otherwise the box would show "All" while the scope
    // still filtered by it.
    if (auto it = choices_.find(key); it != choices_.end()) {
      const int at = combo->findData(it->second);
      if (at >= 0) combo->setCurrentIndex(at);
      else choices_.erase(it);
    }
    combo->setMinimumContentsLength(6);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // activated fires only when the user picks, so setting the index above does not start a
    // refresh in the middle of building.
    connect(combo, &QComboBox::activated, this, [this, key, combo](int i) {
      const QVariant v = combo->itemData(i);
      if (v.isValid()) choices_[key] = v.toString();
      else choices_.erase(key);
      refreshScope();
    });
    static_cast<QHBoxLayout *>(row)->addWidget(new FieldLabel(label, combo, filters_), 1);
  }
}

// The scope comes first, since both the figures and the empty state read the model's result.
void RecordsBody::refreshScope() {
  model_->setScope(config_.rowFilter, choices_);
  refreshKpis();
  refreshEmpty();
}

void RecordsBody::refreshKpis() {
  if (config_.kpis.empty()) return;
  QLayout *box = kpis_->layout();
  clearLayout(box);
  std::vector<Json> scoped;
  // Figures are computed from the merged data of the rows in scope, including rows that the search
  // hides.
  for (const RecordRowView *r : model_->scoped()) scoped.push_back(r->merged);
  QList<QWidget *> tiles;
  for (const finance::KpiTile &k : config_.kpis) tiles << new KpiTile(k.label, k.value ? k.value(scoped) : QString());
  box->addWidget(new KpiRow(tiles, kpis_));
}

void RecordsBody::refreshEmpty() {
  // During a load the list stays in front even when it has no rows, so the empty message does not
  // appear before the answer is known.
  if (model_->rowCount() > 0 || busy()) {
    listStack_->setCurrentWidget(list_);
    return;
  }
  const QString typed = search_->text();
  if (!typed.isEmpty()) {
    emptyTitle_->setText(u"No match"_s);
    emptyText_->setText(u"Nothing matches \""_s + typed + u"\"."_s);
  } else {
    emptyTitle_->setText(u"Nothing here yet"_s);
    emptyText_->setText(u"Tap + to add the first entry."_s);
  }
  listStack_->setCurrentWidget(empty_);
}

// Searches all rows, not just the visible ones, and returns the first match. The pointer ends with
// the next setRows, so callers copy what they need before they wait.
const RecordRowView *RecordsBody::rowById(const QString &id) const {
  for (const RecordRowView &r : model_->all())
    if (r.id == id) return &r;
  return nullptr;
}

RecordRows RecordsBody::storedRows() const { return rows_; }

// Gives the configuration for the form sheet, with fields fetched by extraFields added at the end.
// Without a hook or a client it is a plain copy.
QCoro::Task<RecordModuleConfig> RecordsBody::formConfig() {
  // copies, never `co_return config_`: GCC 12 moves a member named there out of the object
  RecordModuleConfig out = config_;
  ApiClient *client = clientOfRecordsBody(this);
  if (!config_.extraFields || !client) co_return out;
  // Copied out of config_, because the hook must outlive a body that is destroyed while it runs.
  const RecordExtraFields hook = config_.extraFields;
  // The number of configured fields, taken before any are added, so the handler can cut off
  // exactly the extra ones.
  const auto configured = std::ptrdiff_t(out.fields.size());
  try {
    KavrelApi api(*client);
    std::vector<RecordField> extra = co_await hook(api);
    for (RecordField &f : extra) out.fields.push_back(std::move(f));
  } catch (...) {
    // the form opens with the configured fields only (the body may be gone: nothing of it is read)
    out.fields.erase(out.fields.begin() + configured, out.fields.end());
    co_return out;
  }
  co_return out;
}

// The kept copy is dropped before loading; otherwise a console opened meanwhile, or after a failed
// reload, would start from the list as it was before the write.
QCoro::Task<void> RecordsBody::reloadAfterWrite() {
  Swr::invalidate(config_.listPath());
  co_await reload();
}

QCoro::Task<void> RecordsBody::add() {
  QPointer<RecordsBody> self(this);
  // A configured editor replaces the form sheet entirely, and a reload follows only when it
  // reports true. An empty optional or false means nothing was saved.
  if (!config_.editor.isEmpty()) {
    if (const RecordEditor *editor = recordEditor(config_.editor)) {
      const std::optional<bool> saved = co_await (*editor)(this, std::nullopt);
      if (self && saved && *saved) co_await self->reloadAfterWrite();
    }
    co_return;
  }
  const RecordModuleConfig form = co_await formConfig();
  // formConfig may have waited on the network, so the body is tested before this is used again.
  if (!self) co_return;
  ApiClient *client = clientOfRecordsBody(this);
  if (!client) co_return;
  AppScope *scope = AppScope::of(this);
  Outbox *outbox = scope ? scope->outbox : nullptr;
  // The action works with the rows as they are when the sheet opens, and with config_; the extra
  // fields are in form, for the sheet alone.
  RecordFormSheet::SaveAction save = addSaveAction(self, config_, storedRows(), client, outbox);
  co_await RecordFormSheet::ask(this, form, std::nullopt, std::nullopt, std::move(save));
}

QCoro::Task<void> RecordsBody::edit(QString id) {
  const RecordRowView *found = rowById(id);
  if (!found) co_return;
  // Copied now, because a reload during the waits below would leave found dangling.
  const Json row = found->row;
  QPointer<RecordsBody> self(this);
  if (!config_.editor.isEmpty()) {
    if (const RecordEditor *editor = recordEditor(config_.editor)) {
      const std::optional<bool> saved = co_await (*editor)(this, row);
      if (self && saved && *saved) co_await self->reloadAfterWrite();
    }
    co_return;
  }
  const RecordModuleConfig form = co_await formConfig();
  if (!self) co_return;
  ApiClient *client = clientOfRecordsBody(this);
  if (!client) co_return;
  const Json stored = storedDataOf(row);
  RecordFormSheet::SaveAction save = editSaveAction(self, config_, storedRows(), client, row);
  // With extra fields configured, the stored data is unfolded first so the sheet can fill those
  // fields too; otherwise it is passed as stored.
  const std::optional<Json> data = config_.extraFields ? unfoldExtraValues(stored) : stored;
  co_await RecordFormSheet::ask(this, form, data, std::nullopt, std::move(save));
}

// Sends only the given values, without a form. The quick action and "Disable instead" both end
// here, so they share its error snack and reload.
QCoro::Task<void> RecordsBody::patch(QString id, Json data) {
  ApiClient *client = clientOfRecordsBody(this);
  if (!client) co_return;
  QPointer<RecordsBody> self(this);
  const QString path = config_.recordPath() + u'/' + encodeComponent(id);
  try {
    const Json body{{"data", std::move(data)}};
    co_await once(this, *client).patch(path, body);
  } catch (...) {
    if (self) showSnack(self, u"Could not save: "_s + errorText(std::current_exception()));
    co_return;
  }
  if (self) co_await self->reloadAfterWrite();
}

// Goes from guard to question to request. A guard's refusal ends the attempt before the user is
// asked to confirm.
QCoro::Task<void> RecordsBody::remove(QString id) {
  const RecordRowView *found = rowById(id);
  ApiClient *client = clientOfRecordsBody(this);
  if (!found || !client) co_return;
  const Json row = found->row;
  const Json stored = storedDataOf(row);
  QPointer<RecordsBody> self(this);
  if (config_.deleteGuard) {
    std::optional<QString> refusal;
    try {
      KavrelApi api(*client);
      refusal = co_await config_.deleteGuard(api, stored);
    } catch (...) {
      // the guard could not look: nothing is deleted on a guess
      refusal = u"Could not check whether this entry is still in use, so it was not deleted: "_s +
                errorText(std::current_exception());
    }
    if (!self) co_return;
    if (refusal) {
      ChoiceArgs args{u"Cannot delete"_s, *refusal, u"Close"_s};
      // Offered only when the config says how to disable an entry. The choice then goes through
      // patch, and the entry itself remains.
      if (config_.disableWith) args.alternative = u"Disable instead"_s;
      const ChoiceAnswer c = co_await askChoice(this, args);
      if (self && c == ChoiceAnswer::alternative) co_await self->patch(id, disabledValues(config_, row));
      co_return;
    }
  }
  ChoiceArgs confirm{u"Delete this entry?"_s, u"It is removed for everyone, on the phone and on the web."_s, u"Cancel"_s,
                     u"Delete"_s, true};
  // Anything but an explicit confirmation leaves the entry alone, closing the dialog included. The
  // body is tested as well, since it may have gone while the dialog was open.
  if (co_await askChoice(this, confirm) != ChoiceAnswer::confirmed || !self) co_return;
  try {
    const QString path = config_.recordPath() + u'/' + encodeComponent(id);
    co_await once(this, *client).del(path);
  } catch (...) {
    if (self) showSnack(self, u"Could not delete: "_s + errorText(std::current_exception()));
    co_return;
  }
  if (self) co_await self->reloadAfterWrite();
}

QCoro::Task<void> RecordsBody::quick(QString id) {
  const RecordRowView *found = rowById(id);
  if (!found || !config_.quickAction) co_return;
  // The values are computed from the row before patch starts to wait, so found is not used after a
  // reload.
  co_await patch(id, quickActionValues(*config_.quickAction, found->row));
}

// Runs a menu tool by the number the constructor gave it: below named it is a configured callback,
// from there on an own tool. Numbers outside both ranges do nothing.
QCoro::Task<void> RecordsBody::runTool(int index) {
  ApiClient *client = clientOfRecordsBody(this);
  const size_t named = config_.tools.size();
  if (!client || index < 0 || size_t(index) >= named + ownTools_.size()) co_return;
  Json rows = Json::array();
  // A tool gets the merged rows in scope. Chosen filters limit them, but the search text does not.
  for (const RecordRowView *r : model_->scoped()) rows.push_back(r->merged);
  QPointer<RecordsBody> self(this);
  const QString name = size_t(index) < named ? config_.tools[size_t(index)].callback : QString();
  // The function is copied, so it stays valid while it runs even if the body and its ownTools_ are
  // destroyed.
  const RecordBodyTool::Run own = size_t(index) < named ? RecordBodyTool::Run() : ownTools_[size_t(index) - named].run;
  try {
    KavrelApi api(*client);
    Json data{{"rows", rows}};
    if (own) co_await own(this, api, std::move(data));
    else co_await runRecordCallback(this, api, name, std::move(data));
  } catch (...) {
    if (self) showSnack(self, u"Could not: "_s + errorText(std::current_exception()));
    co_return;
  }
  // A tool may have written records, so the list is read again after each one that ends without an
  // error.
  if (self) co_await self->reloadAfterWrite();
}

// Like runTool but for a single row, whose merged data goes to the callback. There is no reload
// afterwards; success leaves the list as it is.
QCoro::Task<void> RecordsBody::runRowAction(int index, QString id) {
  ApiClient *client = clientOfRecordsBody(this);
  const RecordRowView *found = rowById(id);
  if (!client || !found || index < 0 || size_t(index) >= config_.rowActions.size()) co_return;
  const Json merged = found->merged;
  QPointer<RecordsBody> self(this);
  try {
    KavrelApi api(*client);
    co_await runRecordCallback(this, api, config_.rowActions[size_t(index)].callback, merged);
  } catch (...) {
    if (self) showSnack(self, u"Could not: "_s + errorText(std::current_exception()));
  }
}

// Shared end point for row buttons, keys and the context menu.
QCoro::Task<void> RecordsBody::activate(QModelIndex index, int code) {
  // The id is read before anything waits, because a model reset makes the index stale while the id
  // still finds the row.
  const QString id = index.data(RecordListModel::IdRole).toString();
  if (code == RecordRowDelegate::editCode) co_await edit(id);
  else if (code == RecordRowDelegate::deleteCode) co_await remove(id);
  else if (code == RecordRowDelegate::quickCode) co_await quick(id);
  else co_await runRowAction(code, id);
}

} // namespace kavrel::records
