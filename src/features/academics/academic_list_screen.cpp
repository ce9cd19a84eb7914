/*
 * Shows one configured academic list as searchable cards, with scope pickers, optional figures and
 * tools, and forms to add, edit and delete. A read packs rows, option lists and figures into one
 * JSON value, which is then unpacked into members; from there the search picks the visible rows
 * and the cards are drawn. Two kinds of index are in use: positions among the visible cards and
 * positions among all loaded rows, joined by shown_. Network work runs in coroutines that may
 * outlive the screen, so they check a guarded pointer after waiting. Successful changes lead to a
 * new read rather than a local edit.
 */
#include "features/academics/academic_list_screen.h"

#include "core/net/api_error.h"
#include "core/net/outbox.h"
#include "core/session/session.h"
#include "features/academics/academic_list_sheet.h"
#include "features/academics/academics_kit.h"
#include "features/common/app_scope.h"
#include "features/common/card_list.h"
#include "features/common/confirm_dialog.h"
#include "features/common/floating_button.h"
#include "features/common/flow_layout.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/more_button.h"
#include "features/common/paste_dialog.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/common/once_writes.h"
#include "platform/dialog_wait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::academics {

namespace {

// An ApiError carries its message in a field of its own; other exceptions offer only what().
QString errorText(const std::exception &e) {
  if (const auto *api = dynamic_cast<const ApiError *>(&e)) return api->message;
  return QString::fromUtf8(e.what());
}

// The sources that can be read without further input. Class years are absent because their read
// needs a chosen class; pickScope() fetches them.
const OptionSource readSources[] = {OptionSource::academicYears, OptionSource::classes, OptionSource::sections,
                                    OptionSource::staff};

// JSON object keys must be text, so the enum's number serves as the key. fetch() writes it and
// present() looks it up, so both must use this function.
QString sourceKey(OptionSource s) { return QString::number(int(s)); }

// Packs options for the single JSON value fetch() returns; optionsOf() is its inverse and relies
// on the same two keys.
Json optionsJson(const AcademicOptions &options) {
  Json out = Json::array();
  for (const AcademicOption &o : options) out.push_back(Json{{"id", ss(o.id)}, {"label", ss(o.label)}});
  return out;
}

AcademicOptions optionsOf(const Json &list) {
  AcademicOptions out;
  for (const Json &o : list) out.push_back({qs(o.value("id", "")), qs(o.value("label", ""))});
  return out;
}

} // namespace

// Builds all widgets once, from top to bottom. Later reads change only the figures, the scope
// pickers and the cards, so the search text and its focus survive a reload.
AcademicListScreen::AcademicListScreen(AcademicListConfig config, QWidget *parent)
    : LoadingScreen(parent), config_(std::move(config)) {
  setObjectName(u"academicListScreen"_s);
  refreshButton()->show();
  QList<QWidget *> actions{refreshButton()};
  if (!config_.tools.isEmpty()) {
    QToolButton *more = kvMoreButton(u"more"_s, this);
    more->setIconSize({22, 22});
    more->setAutoRaise(true);
    auto *menu = new QMenu(more);
    // The index is captured by value, because i is gone by the time an entry is chosen.
    for (int i = 0; i < config_.tools.size(); ++i)
      menu->addAction(config_.tools[i].label, this, [this, i] { runTool(i); });
    more->setMenu(menu);
    actions << more;
  }
  setHeader(new KvAppBar({.title = config_.title, .actions = actions}, this));

  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 0);
  col->setSpacing(10);
  if (!config_.note.isEmpty()) {
    auto *note = new QWidget(page);
    note->setObjectName(u"noteBox"_s);
    note->setAttribute(Qt::WA_StyledBackground);
    note->setStyleSheet(u"#noteBox { background: %1; border-radius: 12px; }"_s.arg(kvCss(Kv::warnFill)));
    auto *row = new QHBoxLayout(note);
    row->setContentsMargins(12, 10, 12, 10);
    auto *glyph = new QLabel(note);
    glyph->setPixmap(kvPixmap(KvIcon::warning, Kv::warnText, 18, devicePixelRatioF()));
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto *text = new QLabel(config_.note, note);
    text->setObjectName(u"note"_s);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    setTextColor(text, Kv::warnText);
    row->addWidget(text, 1);
    col->addWidget(note);
  }
  // Only an empty holder for now; present() fills it and shows it when there are figures.
  kpis_ = new QWidget(page);
  new QVBoxLayout(kpis_);
  kpis_->layout()->setContentsMargins(0, 0, 0, 0);
  kpis_->hide();
  col->addWidget(kpis_);
  scopes_ = new QWidget(page);
  new FlowLayout(scopes_, 8);
  scopes_->setVisible(!config_.scopes.isEmpty());
  col->addWidget(scopes_);
  search_ = new QLineEdit(page);
  search_->setObjectName(u"search"_s);
  search_->setPlaceholderText(u"Search "_s + config_.title.toLower());
  search_->setAccessibleName(u"Search "_s + config_.title.toLower());
  search_->setClearButtonEnabled(true);
  // Searching filters the rows already loaded and sends nothing to the server.
  connect(search_, &QLineEdit::textChanged, this, [this] { redraw(); });
  col->addWidget(search_);

  list_ = new CardListView(page);
  list_->setObjectName(u"rows"_s);
  list_->setAccessibleName(config_.title);
  list_->setCardMargins(0, 0, 0, 72); // room for the add button under the last card
  list_->setSpacing(4);
  model_ = new CardModel(list_);
  list_->setModel(model_);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The card reports its visible position. openForm() wants a position in rows_, hence the step
  // through shown_, whereas rowMenu() makes that step itself.
  connect(list_, &CardListView::action, this, [this](int row, const QString &key) {
    if (row < 0 || row >= int(shown_.size())) return;
    if (key == u"open") openForm(shown_[size_t(row)]);
    else if (key == u"menu") rowMenu(row)->popup(QCursor::pos());
  });
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
    // A menu asked for from the keyboard may not point at a card, so the current card is used
    // then.
    const QModelIndex i = list_->indexAt(at).isValid() ? list_->indexAt(at) : list_->currentIndex();
    if (i.isValid()) rowMenu(i.row())->popup(list_->viewport()->mapToGlobal(at));
  });
  col->addWidget(list_, 1);

  empty_ = new QWidget(page);
  empty_->setObjectName(u"emptyView"_s);
  auto *ev = new QVBoxLayout(empty_);
  ev->setContentsMargins(16, 32, 16, 32);
  ev->setSpacing(6);
  auto *inbox = new QLabel(empty_);
  inbox->setPixmap(kvKeyPixmap(u"inbox"_s, kvColor(Kv::muted), 36, devicePixelRatioF()));
  inbox->setAlignment(Qt::AlignCenter);
  ev->addWidget(inbox);
  emptyTitle_ = new QLabel(empty_);
  emptyTitle_->setObjectName(u"emptyTitle"_s);
  emptyTitle_->setTextFormat(Qt::PlainText);
  emptyTitle_->setAlignment(Qt::AlignCenter);
  emptyTitle_->setFont(kvFont(15, 700));
  ev->addWidget(emptyTitle_);
  emptyText_ = new QLabel(empty_);
  emptyText_->setObjectName(u"emptyText"_s);
  emptyText_->setTextFormat(Qt::PlainText);
  emptyText_->setAlignment(Qt::AlignCenter);
  emptyText_->setWordWrap(true);
  setTextColor(emptyText_, Kv::muted);
  ev->addWidget(emptyText_);
  ev->addStretch(1);
  col->addWidget(empty_, 1);
  empty_->hide();

  setContent(new KvReadable(page, 960));
  add_ = addFloatingButton(this, u"plus"_s, config_.addLabel, u"add"_s);
  connect(add_, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });
  // The pickers appear before the first read, offering just "All" until present() brings the
  // choices.
  rebuildScopes();
}

// Should an id occur twice, the later label wins.
QMap<QString, QString> AcademicListScreen::yearLabels() const {
  QMap<QString, QString> out;
  for (const AcademicOption &o : options_.value(OptionSource::academicYears)) out.insert(o.id, o.label);
  return out;
}

// Returns positions in rows_, not copies, so that a card's actions reach the full row. A blank
// search keeps all rows in their loaded order.
std::vector<int> AcademicListScreen::visibleRows() const {
  std::vector<int> out;
  for (int i = 0; i < int(rows_.size()); ++i)
    if (rowMatchesSearch(rows_[size_t(i)], search_->text())) out.push_back(i);
  return out;
}

// The main read and the enrich step must succeed, and their exceptions leave this function. Option
// lists and figures are extras: when one of them fails it is left empty and the rows still appear.
QCoro::Task<Json> AcademicListScreen::fetch() {
  ApiClient *base = sessionClientOf(this);
  if (!base) throw ApiError(0, u"Not signed in."_s);
  // One client is chosen for the whole read, so a fresh read covers the option lists and figures
  // as well as the rows.
  ApiClient &client = freshRead() ? base->fresh() : *base;
  // Configuration and path are taken before the first wait, so the rest of the read works from
  // local copies.
  const AcademicListConfig c = config_;
  const QString path = listPath();
  const Json reply = co_await client.get(path);
  std::vector<Json> rows = ApiClient::items(reply);
  if (c.enrich) rows = co_await c.enrich(client, std::move(rows));
  Json out = Json::object();
  out["rows"] = rows;
  Json options = Json::object();
  // A source that neither a field nor a scope uses costs no request. The reads run one after
  // another.
  for (OptionSource s : readSources) {
    if (!usesSource(c, s)) continue;
    AcademicOptions list;
    try {
      const Json r = co_await client.get(optionPath(s));
      list = optionsFrom(s, r);
    } catch (...) {
      list.clear(); // a list that cannot be read offers no choices
    }
    options[ss(sourceKey(s))] = optionsJson(list);
  }
  out["options"] = options;
  Json figures = Json::array();
  if (c.kpis) {
    // Figures are worked out from the enriched rows, which is why this comes after the enrich
    // step.
    try {
      const AcademicFigures f = co_await c.kpis(client, rows);
      for (const auto &p : f) figures.push_back(Json::array({ss(p.first), ss(p.second)}));
    } catch (...) {
      figures = Json::array();
    }
  }
  out["figures"] = figures;
  co_return out;
}

// Takes the value fetch() built, with its keys "rows", "options" and "figures". Members are filled
// first, since the pickers and cards drawn at the end read from them.
void AcademicListScreen::present(const Json &data) {
  rows_ = data["rows"].get<std::vector<Json>>();
  for (OptionSource s : readSources) {
    const std::string k = ss(sourceKey(s));
    // A source without an entry gets an empty list, so choices from an earlier read do not linger.
    options_[s] = data["options"].contains(k) ? optionsOf(data["options"][k]) : AcademicOptions{};
  }
  figures_.clear();
  for (const Json &f : data["figures"]) figures_.append({qs(f[0].get<std::string>()), qs(f[1].get<std::string>())});
  // the figures row is rebuilt only when there are figures to show
  delete kpis_->layout()->takeAt(0);
  // Taking the layout item away does not delete the widget, which stays a child of the holder. The
  // old children must be marked for deletion before the new row is added, or the loop would catch
  // that one too.
  for (QWidget *w : kpis_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) w->deleteLater();
  if (!figures_.isEmpty()) {
    QList<QWidget *> tiles;
    for (const auto &f : figures_) tiles << new KpiTile(f.first, f.second, std::nullopt, Kv::accent);
    auto *row = new KpiRow(tiles, kpis_);
    row->setObjectName(u"figures"_s);
    kpis_->layout()->addWidget(row);
  }
  kpis_->setVisible(!figures_.isEmpty());
  rebuildScopes();
  redraw();
}

// Replaces the pickers completely, because the choices and their labels may have changed. The
// selection itself lives in selections_, so it outlasts the widgets.
void AcademicListScreen::rebuildScopes() {
  if (config_.scopes.isEmpty()) return;
  QLayout *flow = scopes_->layout();
  while (QLayoutItem *item = flow->takeAt(0)) {
    // deleteLater matters here: this can run from inside a picker's own signal, through
    // pickScope(), and deleting the sender at once would pull it away mid-call.
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  for (const AcademicScope &s : config_.scopes) {
    auto *combo = new KvComboBox;
    combo->setObjectName(u"scope_"_s + s.key);
    combo->setFixedWidth(170);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->addItem(u"All"_s, QString());
    // Class years depend on the chosen class and are kept apart from the lists read with the rows.
    const AcademicOptions &opts = s.source == OptionSource::classYears ? classYears_ : options_.value(s.source);
    const QString chosen = scopeValue(selections_, s.key);
    int current = 0;
    for (const AcademicOption &o : opts) {
      // The count before adding is the index the new item will get; "All" holds 0, so the first
      // option is 1. Without a match the picker stays on "All".
      if (o.id == chosen) current = combo->count();
      combo->addItem(o.label, o.id);
    }
    combo->setCurrentIndex(current);
    const QString key = s.key;
    // activated fires for a user's choice and not for setCurrentIndex, so restoring the selection
    // above does not start another reload.
    connect(combo, &QComboBox::activated, this, [this, key, combo](int i) { pickScope(key, combo->itemData(i).toString()); });
    auto *labelled = new FieldLabel(s.label, combo);
    // a long caption widens its picker rather than being cut
    const int wide = std::max(170, labelled->fontMetrics().horizontalAdvance(s.label) + 8);
    combo->setFixedWidth(wide);
    labelled->setFixedWidth(wide);
    flow->addWidget(labelled);
  }
}

// Recomputes the visible rows and the card builder without any network call. It must run whenever
// the rows, the search text or the card width class changes.
void AcademicListScreen::redraw() {
  shown_ = visibleRows();
  const QMap<QString, QString> years = yearLabels();
  const bool hasChild = bool(config_.childList);
  // Remembered so that resizeEvent() can tell when the limit is crossed: 639 is narrow, 640 is
  // not.
  narrowCards_ = width() < 640;
  // A card index passes through two steps, from i to shown_[i] to the row. The year labels are
  // captured by value because the builder may be called after this function has returned.
  model_->reset(int(shown_.size()), [this, years, hasChild](int i) {
    const RowCardText t = rowCardText(config_, rows_[size_t(shown_[size_t(i)])], years);
    CardData d;
    d.title = t.title;
    // a narrow card gives each detail its own line, so none is cut
    if (narrowCards_) d.lines = t.parts;
    else if (!t.details.isEmpty()) d.lines << t.details;
    d.buttons.append({.key = u"menu"_s, .label = hasChild ? config_.childLabel + u", Edit, Delete"_s : u"Edit, Delete"_s,
                      .kind = CardButton::icon, .iconKey = u"more"_s});
    return d;
  });
  const bool none = shown_.empty();
  // While a read runs or after it failed, an empty list does not prove there is nothing to show,
  // so the message is held back.
  const bool showEmpty = none && !busy() && !error();
  list_->setVisible(!none);
  empty_->setVisible(showEmpty);
  if (!search_->text().isEmpty()) {
    emptyTitle_->setText(u"No match"_s);
    emptyText_->setText(u"Nothing matches \""_s + search_->text() + u"\"."_s);
  } else {
    emptyTitle_->setText(u"Nothing here yet"_s);
    emptyText_->setText(u"Tap "_s + config_.addLabel + u" to create the first one."_s);
  }
}

void AcademicListScreen::resizeEvent(QResizeEvent *e) {
  LoadingScreen::resizeEvent(e);
  // Redraws only when the width crosses the limit, not at each step of a resize.
  if ((width() < 640) != narrowCards_) redraw();
}

// Takes a visible position and hands the actions the position in rows_ instead.
QMenu *AcademicListScreen::rowMenu(int visibleIndex) {
  auto *menu = new QMenu(this);
  menu->setObjectName(u"rowMenu"_s);
  // A new menu is made per request, so it has to free itself once closed.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // An index out of range gives a menu without entries, not null, so callers can open the result
  // directly.
  if (visibleIndex < 0 || visibleIndex >= int(shown_.size())) return menu;
  const int row = shown_[size_t(visibleIndex)];
  if (config_.childList) menu->addAction(config_.childLabel, this, [this, row] { openChild(row); });
  menu->addAction(u"Edit"_s, this, [this, row] { openForm(row); });
  menu->addAction(u"Delete"_s, this, [this, row] { deleteRow(row); });
  return menu;
}

// With a position in rows_ the form edits that row; without one it creates. An invalid position
// returns null and opens nothing.
AcademicFormSheet *AcademicListScreen::openForm(std::optional<int> row) {
  AcademicSheetArgs args;
  args.config = config_;
  args.options = options_;
  Json presets = Json::object();
  if (row) {
    if (*row < 0 || *row >= int(rows_.size())) return nullptr;
    args.row = rows_[size_t(*row)];
  } else {
    // Only a new entry starts from the chosen scopes: with class 3 picked, its form is given class
    // 3 as a preset.
    for (const auto &p : selections_) presets[ss(p.first)] = ss(p.second);
  }
  args.presets = presets;
  // The row is copied, so saving still addresses the same entry if a reload replaces rows_ while
  // the form is open.
  std::optional<Json> edited = args.row;
  QPointer<AcademicListScreen> self(this);
  args.save = [self, edited](Json body) -> QCoro::Task<QString> {
    // The sheet may call this after the screen is gone; throwing gives it an error to handle
    // instead of a dead pointer.
    if (!self) throw ApiError(0, u"The screen was closed."_s);
    return self->save(edited, std::move(body));
  };
  auto *sheet = new AcademicFormSheet(std::move(args), this);
  awaitForm(sheet);
  return sheet;
}

// Waits for the sheet, releases it, and reloads only after an accepted form.
QCoro::Task<void> AcademicListScreen::awaitForm(AcademicFormSheet *sheet) {
  QPointer<AcademicListScreen> self(this);
  QPointer<AcademicFormSheet> held(sheet);
  const int result = co_await openAndWait(sheet);
  // Both the sheet and the screen can vanish during the wait, so each is checked on its own. The
  // sentence is copied out before the sheet is handed over for deletion.
  if (!held) co_return;
  const QString said = held->result();
  held->deleteLater();
  if (!self || result != QDialog::Accepted) co_return;
  showSnack(this, said);
  reload();
}

// Returns the sentence to show on success and throws when nothing could be saved. Row and body
// come by value because a coroutine must own what it uses after a wait.
QCoro::Task<QString> AcademicListScreen::save(std::optional<Json> row, Json body) {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw ApiError(0, u"Not signed in."_s);
  const AcademicListConfig c = config_;
  // An edit patches the row by its id and sends no scope selections; those belong to new entries
  // only.
  if (row) {
    const QString id = row->is_object() ? textOf(row->value("id", Json(""))) : QString();
    co_await once(this, *client).patch(c.writePath + u'/' + encodeComponent(id), outgoingBody(c, body));
    co_return u"Saved"_s;
  }
  const Json created = createBody(c, body, selections_);
  // Only a create without a follow-up step may be queued, since afterCreate needs the server's
  // reply at once.
  if (!c.afterCreate) {
    AppScope *scope = AppScope::of(this);
    if (scope && scope->outbox) {
      // True means the server was reached; false means the entry waits in the outbox, and the user
      // is told so.
      const bool reached = co_await scope->outbox->send(c.writePath, created, queuedLabel(c, body));
      co_return reached ? u"Saved"_s : queuedSentence;
    }
    co_await once(this, *client).post(c.writePath, created);
    co_return u"Saved"_s;
  }
  const Json reply = co_await once(this, *client).post(c.writePath, created);
  // Without an object there is nothing to pass to the follow-up step, but the entry itself has
  // been posted.
  if (!reply.is_object()) co_return u"Saved"_s;
  // From here on the entry exists. A failing follow-up is therefore reported as a partial success,
  // because an exception would suggest that nothing was saved and invite a second create.
  try {
    const std::optional<QString> phrase = co_await c.afterCreate(*client, reply, body);
    co_return phrase ? u"Saved "_s + *phrase : u"Saved"_s;
  } catch (const std::exception &e) {
    co_return u"Saved, but not everything with it: "_s + errorText(e);
  }
}

// Key and id are taken by value: the picker that sent them is replaced during this call.
QCoro::Task<void> AcademicListScreen::pickScope(QString key, QString id) {
  setScope(selections_, key, id);
  OptionSource source = OptionSource::none;
  for (const AcademicScope &s : config_.scopes)
    if (s.key == key) source = s.source;
  // A year belongs to one class. Going from class 3 to class 4 must drop the old year choice
  // before the list is read again, or the path would combine class 4 with a year of class 3.
  if (source == OptionSource::classes) {
    for (const AcademicScope &s : config_.scopes)
      if (s.source == OptionSource::classYears) setScope(selections_, s.key, QString());
    classYears_.clear();
  }
  // Shows the cleared year picker at once; it is rebuilt again when the new years arrive.
  rebuildScopes();
  QPointer<AcademicListScreen> self(this);
  // "All" has an empty id and therefore no years to fetch.
  if (source == OptionSource::classes && !id.isEmpty()) {
    if (ApiClient *client = sessionClientOf(this)) {
      try {
        const Json reply = co_await client->get(classYearsPath(id, scopeValue(selections_, u"academic_year_id"_s)));
        if (!self) co_return;
        classYears_ = optionsFrom(OptionSource::classYears, reply);
        rebuildScopes();
      } catch (...) {
        // the year choices of a class are a convenience: without them the picker offers "All"
      }
    }
  }
  // A failed read also arrives here, possibly with the screen gone, so the check is repeated
  // before the reload.
  if (!self) co_return;
  co_await reload();
}

QCoro::Task<void> AcademicListScreen::deleteRow(int row) {
  if (row < 0 || row >= int(rows_.size())) co_return;
  // A copy, because rows_ may be replaced while the question is on screen; the entry deleted is
  // the one named in the question.
  const Json r = rows_[size_t(row)];
  const QString name = r.is_object() && r.contains("name") && !r["name"].is_null() ? textOf(r["name"]) : QString();
  QPointer<AcademicListScreen> self(this);
  ConfirmArgs ask;
  ask.title = u"Delete "_s + (name.isEmpty() ? u"this entry"_s : name) + u'?';
  ask.text = u"It is removed for everyone, on the phone and on the web."_s;
  ask.confirm = u"Delete"_s;
  ask.danger = true;
  const bool go = co_await confirmDialog(this, ask);
  // The screen is checked before the answer is acted on, as the session client and the reload both
  // need it.
  if (!self || !go) co_return;
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  const QString id = textOf(r.value("id", Json("")));
  try {
    co_await once(this, *client).del(config_.writePath + u'/' + encodeComponent(id));
  } catch (const std::exception &e) {
    // After a failure the list stays as it was, without a reload.
    if (self) showSnack(this, u"Could not delete: "_s + errorText(e));
    co_return;
  }
  if (self) co_await reload();
}

// Gives the tool the client, the loaded rows and two helpers for asking and exporting, so that a
// tool needs no access to the screen itself.
QCoro::Task<void> AcademicListScreen::runTool(int index) {
  if (index < 0 || index >= config_.tools.size()) co_return;
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer<AcademicListScreen> self(this);
  AcademicToolContext ctx{*client, rows_, {}, {}};
  // The helpers hold the guarded pointer, not the screen: once it is closed, asking returns no
  // answer and exporting does nothing.
  ctx.askText = [self](QString title, QString explanation, QString hint) -> QCoro::Task<std::optional<QString>> {
    if (!self) co_return std::nullopt;
    PasteArgs args;
    args.name = u"academicAsk"_s;
    args.title = title;
    args.help = explanation;
    args.placeholder = hint;
    args.okLabel = u"OK"_s;
    auto answer = co_await askPastedText(self, args);
    co_return answer;
  };
  ctx.saveCsv = [self](QString file, QStringList header, QList<QStringList> rows) -> QCoro::Task<void> {
    if (!self) co_return;
    co_await exportCsv(self, file, header, rows);
  };
  // The tool is copied so that its function stays alive for the whole run.
  const AcademicTool tool = config_.tools[index];
  try {
    const std::optional<QString> said = co_await tool.run(ctx);
    // A tool that returns no sentence ends silently.
    if (self && said) showSnack(this, *said);
  } catch (const std::exception &e) {
    if (self) showSnack(this, u"Could not finish: "_s + errorText(e));
  }
  // Reloads after a failure too, since a tool may have changed some entries before it stopped.
  if (self) co_await reload();
}

// Opens another screen of this same class, with the configuration childList makes for the row.
void AcademicListScreen::openChild(int row) {
  if (!config_.childList || row < 0 || row >= int(rows_.size())) return;
  auto *child = new AcademicListScreen(config_.childList(rows_[size_t(row)]));
  AppScope *scope = AppScope::of(this);
  // Pushing hands the child to the navigator. Without one nobody would own the parentless screen,
  // so it is deleted.
  if (scope && scope->navigator) scope->navigator->push(child);
  else delete child;
}

} // namespace kavrel::academics
