/*
 * Shows provider keys, feature routing and models on one page and lets the user change them.
 * fetch() reads the three lists and an optional status, present() stores them in fields, and
 * draw() rebuilds the whole page from those fields. The action coroutines mark themselves in
 * savingRoute_, testing_ or the two removal sets, redraw so the affected controls are disabled,
 * send the call, and reload after a successful write. Because a screen can be destroyed during any
 * wait, they check a guarded pointer before touching members again.
 */
#include "features/superadmin/ai_models_screen.h"

#include "features/superadmin/platform_kit.h"

#include "core/api/control_plane_api.h"
#include "core/net/api_client.h"
#include "core/net/try_load.h"
#include "core/values/field_read.h"
#include "features/common/confirm_dialog.h"
#include "features/common/cp_kit.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_panel.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/superadmin/ai_model_sheets.h"
#include "platform/dialog_wait.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::superadmin {

using namespace Qt::StringLiterals;

namespace {

QPushButton *textButtonAiModels(const QString &text, const QString &name) {
  auto *b = new QPushButton(text);
  b->setObjectName(name);
  b->setProperty("kind", u"text"_s);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

QToolButton *roseIcon(const QString &tip, const QString &name) {
  auto *b = new QToolButton;
  b->setObjectName(name);
  b->setIcon(kvKeyIcon(u"trash"_s, kvColor(Kv::danger)));
  b->setIconSize({20, 20});
  b->setAutoRaise(true);
  b->setToolTip(plainToolTip(tip));
  b->setAccessibleName(tip);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

QProgressBar *smallSpinner() {
  auto *bar = new QProgressBar;
  bar->setObjectName(u"routeSaving"_s);
  // An equal minimum and maximum make the bar a busy indicator with no percentage.
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setFixedSize(28, 6);
  bar->setAccessibleName(u"Saving"_s);
  return bar;
}

QFrame *divider() {
  auto *line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::rim)));
  return line;
}

// The three lists go out together; the first failure fails the load once all have answered.
template <typename T> QCoro::Task<void> gather(QCoro::Task<T> read, Json &into, std::exception_ptr &failure) {
  // Nothing is thrown from here: the exception is kept in `failure`, so the caller goes on to
  // await the other reads. Only the first one is kept, and `into` is left as it was when its read
  // fails.
  try {
    T value = co_await std::move(read);
    into = Json(std::move(value));
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
}

// A missing key or a value that is not an array gives an empty list, and rows that are not objects
// are dropped. The result holds a list even then, so after present() an empty list can be told
// from the unset state before the first load.
std::optional<std::vector<Json>> listOf(const Json &data, const char *key) {
  std::vector<Json> out;
  const Json list = data.value(key, Json::array());
  if (list.is_array())
    for (const Json &row : list)
      if (row.is_object()) out.push_back(row);
  return out;
}

} // namespace

// ---- the route select ----

AiRouteSelect::AiRouteSelect(QString label, std::optional<QString> value, std::vector<AiChoice> choices, QString shown,
                             std::function<void(QString)> onSelect, QWidget *parent)
    : QWidget(parent), label_(std::move(label)), value_(std::move(value)), choices_(std::move(choices)),
      shown_(std::move(shown)), onSelect_(std::move(onSelect)) {
  // An empty callback is how the owner disables the select; there is no separate flag. The value
  // is fixed at construction, so a new choice shows only once the owner builds a new select.
  setEnabled(bool(onSelect_));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(onSelect_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setAccessibleName(label_ + u": "_s + shown_);
  setToolTip(plainToolTip(shown_));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(54);
}

QSize AiRouteSelect::sizeHint() const { return {200, 54}; }
QSize AiRouteSelect::minimumSizeHint() const { return {120, 54}; }

// Only reports the id to the owner. value_ and shown_ stay as they are, since the choice counts
// once it has been saved and the page redrawn.
void AiRouteSelect::pick(const QString &id) {
  if (isEnabled() && onSelect_) onSelect_(id);
}

// popup() returns at once, so the choice arrives later through the action's signal, and the menu
// deletes itself on closing. The guarded pointer covers a select that was replaced in the
// meantime. With no value, `current` is empty and an entry with an empty id is the bold one.
void AiRouteSelect::openMenu() {
  if (!isEnabled()) return;
  auto *menu = new QMenu(this);
  menu->setObjectName(u"routeMenu"_s);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setMinimumWidth(width());
  menu->setToolTip(plainToolTip(label_));
  menu->setAccessibleName(label_);
  const QString current = value_.value_or(QString());
  QPointer<AiRouteSelect> self(this);
  for (const AiChoice &c : choices_) {
    QAction *a = menu->addAction(c.label);
    a->setFont(kvFont(14, c.id == current ? 700 : 400));
    const QString id = c.id;
    connect(a, &QAction::triggered, this, [self, id] {
      if (self) self->pick(id);
    });
  }
  menu->popup(mapToGlobal(QPoint(0, height())));
}

void AiRouteSelect::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  paintRoundedBox(p, box, 12, isEnabled() ? Kv::white : Kv::neutralFill, hasFocus() ? Kv::brand : Kv::rim);
  // The right margin of 34 keeps text clear of the arrow. At a width of 200 the box runs from 0.5
  // to 199.5, the text from 12.5 to 165.5 and the arrow from 169.5 to 189.5. Longer text is elided
  // to the 153 that remain; the full value is in the tooltip.
  const QRectF text = box.adjusted(12, 6, -34, -6);
  p.setFont(kvFont(11));
  p.setPen(kvColor(Kv::muted));
  const int top = p.fontMetrics().height();
  p.drawText(QRectF(text.left(), text.top(), text.width(), top), Qt::AlignLeft | Qt::AlignVCenter,
             p.fontMetrics().elidedText(label_, Qt::ElideRight, int(text.width())));
  p.setFont(kvFont(13.5, 600));
  p.setPen(kvColor(isEnabled() ? Kv::ink : Kv::muted));
  p.drawText(QRectF(text.left(), text.top() + top, text.width(), text.height() - top), Qt::AlignLeft | Qt::AlignVCenter,
             p.fontMetrics().elidedText(shown_, Qt::ElideRight, int(text.width())));
  kvPaintIcon(p, kvIconKey(KvIcon::dropDown), QRectF(box.right() - 30, box.center().y() - 10, 20, 20), kvColor(Kv::secondary));
}

void AiRouteSelect::mouseReleaseEvent(QMouseEvent *e) {
  // Letting go outside the select opens nothing, so a press can be called off by dragging away.
  if (rect().contains(e->position().toPoint())) openMenu();
}

void AiRouteSelect::keyPressEvent(QKeyEvent *e) {
  // The focused select opens from the keyboard as well; other keys go to the base class so that it
  // can handle them.
  if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Down)
    openMenu();
  else
    QWidget::keyPressEvent(e);
}

// ---- the screen ----

AiModelsScreen::AiModelsScreen(QWidget *parent) : ConsoleScreen(parent) {
  setObjectName(u"aiModelsScreen"_s);
  makePanel(u"Loading the AI settings"_s);
  sayFailure(u"Couldn't load the AI settings."_s);
  panel_->setToolbar(consoleIntro(u"Provider keys, the models on offer, and which model answers each AI feature — for every school."_s));
  auto *page = new QWidget;
  column_ = new QVBoxLayout(page);
  column_->setContentsMargins(16, 8, 16, 88);
  column_->setSpacing(6);
  panel_->setContent(readableScroll(page, 880));
  QPointer<AiModelsScreen> self(this);
  scaffold_ = new PlatformScaffold(u"AI Models & Keys"_s, panel_, [self] {
    if (self) self->editModel(std::nullopt);
  }, u"Add model"_s);
  // Hidden until present() has run once, so a model cannot be added before the lists are there.
  if (scaffold_->addButton()) scaffold_->addButton()->hide();
  placeScaffold(this, scaffold_);
}

QCoro::Task<Json> AiModelsScreen::fetch() {
  // The three reads are started before the first await, so they overlap instead of running one
  // after another. All are awaited even if one fails, and only then is the first failure thrown
  // on.
  ApiClient *client = sessionClientOf(this);
  if (!client) throw std::runtime_error("Not signed in.");
  // fresh_ is cleared as it is read, so it affects a single load. The exchange stands first so
  // that it runs regardless of the panel's answer. Without a client the function has already
  // thrown, which leaves the flag set for the next try.
  const bool fresh = std::exchange(fresh_, false) || panel_->freshRead();
  ControlPlaneApi cp(fresh ? client->fresh() : *client);
  auto keysRead = cp.aiKeys();
  auto routesRead = cp.aiRoutes();
  auto modelsRead = cp.aiModels();
  Json out = Json::object();
  std::exception_ptr failure;
  // gather() holds a reference to a member of `out` while it waits. Each one is awaited before the
  // next member is added, so `out` does not grow while such a reference is in use.
  auto keysTaken = gather(std::move(keysRead), out["keys"], failure);
  co_await std::move(keysTaken);
  auto routesTaken = gather(std::move(routesRead), out["routes"], failure);
  co_await std::move(routesTaken);
  auto modelsTaken = gather(std::move(modelsRead), out["models"], failure);
  co_await std::move(modelsTaken);
  if (failure) std::rethrow_exception(failure);
  // the banner is extra: a failed status read shows none and fails nothing
  auto statusRead = tryLoad<Json>([&cp] { return cp.aiStatus(); });
  const std::optional<Json> status = co_await std::move(statusRead);
  out["status"] = status ? *status : Json();
  co_return out;
}

// Sets all three lists together, which is why draw() can test models_ alone before reading the
// others. Test results are not touched, so they stay visible after a reload.
void AiModelsScreen::present(const Json &data) {
  keys_ = listOf(data, "keys");
  routes_ = listOf(data, "routes");
  models_ = listOf(data, "models");
  const Json status = data.value("status", Json());
  status_ = status.is_object() ? std::optional<Json>(status) : std::nullopt;
  if (scaffold_->addButton()) scaffold_->addButton()->show();
  draw();
}

// Does nothing before the first successful load. Afterwards it replaces every tile, and since
// tiles read the pending state only while they are built, each change to savingRoute_, testing_,
// tests_ or the removal sets needs a call here to become visible.
void AiModelsScreen::draw() {
  if (!models_) return;
  clearLayout(column_);
  if (status_) {
    const AiStatusWords words = aiStatusWords(*status_);
    auto *banner = new CpBanner(words.ok, words.title, words.message);
    banner->setObjectName(u"aiStatus"_s);
    column_->addWidget(banner);
  }
  column_->addWidget(new PlatformSection(u"Provider keys"_s));
  for (const Json &row : *keys_) column_->addWidget(keyTile(row));
  column_->addWidget(new PlatformSection(u"Which model answers what"_s));
  column_->addWidget(routesCard());
  column_->addWidget(new PlatformSection(u"Models"_s));
  // A single model without a price is enough for the warning, which appears once above the tiles
  // and not on each of them.
  if (std::any_of(models_->begin(), models_->end(), [](const Json &m) { return aiModelUnpriced(m); })) {
    auto *unpriced = new CpBanner(false, u"Some models have no price"_s,
                                  u"Their cost shows as $0 in AI Usage. Enter each provider's current rate (USD per million "
                                  "tokens) — it is never guessed."_s);
    unpriced->setObjectName(u"unpriced"_s);
    column_->addWidget(unpriced);
  }
  if (models_->empty()) column_->addWidget(new Note(u"No models yet. Add one with +."_s, KvIcon::layers));
  for (const Json &m : *models_) column_->addWidget(modelTile(m));
  column_->addStretch(1);
}

QWidget *AiModelsScreen::keyTile(const Json &row) {
  const bool configured = isTrue(row, "configured");
  const QString provider = fieldText(row, "provider");
  const QString name = aiProviderName(provider);
  auto *w = new QWidget;
  auto *line = new QHBoxLayout(w);
  line->setContentsMargins(14, 10, 8, 10);
  line->setSpacing(10);
  auto *icon = new QLabel;
  icon->setPixmap(kvKeyPixmap(u"key"_s, kvColor(configured ? Kv::okText : Kv::muted), 24, devicePixelRatioF()));
  icon->setAccessibleName(configured ? u"Key set"_s : u"No key"_s);
  line->addWidget(icon, 0, Qt::AlignTop);
  auto *text = new QVBoxLayout;
  text->setSpacing(2);
  text->addWidget(plainLine(name, nullptr, Kv::ink, 14, 700));
  auto *state = plainLine(aiKeyLine(row), nullptr, Kv::muted, 12.5);
  state->setObjectName(u"keyLine"_s);
  text->addWidget(state);
  line->addLayout(text, 1);
  auto *edit = textButtonAiModels(configured ? u"Replace"_s : u"Add key"_s, u"editKey"_s);
  edit->setAccessibleName((configured ? u"Replace "_s : u"Add key for "_s) + name);
  QPointer<AiModelsScreen> self(this);
  // The row is captured by copy: the reference passed in points into keys_, which the next
  // present() replaces.
  connect(edit, &QPushButton::clicked, this, [self, row] {
    if (self) self->editKey(row);
  });
  line->addWidget(edit, 0, Qt::AlignVCenter);
  // Only a key whose source is "console" can be removed here. A provider configured in another way
  // still gets "Replace" but no bin.
  if (fieldText(row, "source") == u"console") {
    auto *remove = roseIcon(u"Remove key"_s, u"removeKey"_s);
    remove->setAccessibleName(u"Remove key of "_s + name);
    // The set is keyed by provider, so a removal in progress blocks this tile's button and leaves
    // the other providers usable.
    remove->setEnabled(!removingKeys_.contains(provider));
    connect(remove, &QToolButton::clicked, this, [self, row] {
      if (self) self->clearKey(row);
    });
    line->addWidget(remove, 0, Qt::AlignVCenter);
  }
  auto *tile = new KvTile(w);
  tile->setObjectName(u"keyTile"_s);
  tile->setAccessibleName(name + u", "_s + aiKeyLine(row));
  return tile;
}

QWidget *AiModelsScreen::routesCard() {
  auto *body = new QWidget;
  auto *col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  if (routes_->empty()) col->addWidget(new Note(u"No features to route."_s));
  for (std::size_t i = 0; i < routes_->size(); ++i) {
    if (i) col->addWidget(divider());
    col->addWidget(routeBlock((*routes_)[i]));
  }
  auto *card = new KvCard(body);
  card->setObjectName(u"routesCard"_s);
  return card;
}

QWidget *AiModelsScreen::routeBlock(const Json &row) {
  const QString feature = fieldText(row, "feature");
  QString label = fieldText(row, "label");
  // A route without a label shows its feature key in both lines.
  if (label.isEmpty()) label = feature;
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  auto *head = new QHBoxLayout;
  head->addWidget(plainLine(label, nullptr, Kv::ink, 14, 700), 1);
  if (savingRoute_ == feature) head->addWidget(smallSpinner(), 0, Qt::AlignVCenter);
  col->addLayout(head);
  col->addWidget(plainLine(feature, nullptr, Kv::muted, 11.5));

  const std::optional<QString> primary = aiRouteId(row, "primary_model_id");
  const std::optional<QString> fallback = aiRouteId(row, "fallback_model_id");
  // One save blocks the selects of every route, not only its own, while the spinner marks just the
  // feature being saved.
  const bool free = !savingRoute_;
  QPointer<AiModelsScreen> self(this);
  std::function<void(QString)> onPrimary, onFallback;
  if (free)
    onPrimary = [self, feature, row](QString id) {
      if (self) self->setRoute(feature, aiPickPrimary(row, id));
    };
  // A fallback needs a primary model first. With no primary the callback stays empty, and the
  // select is therefore shown disabled.
  if (free && primary)
    onFallback = [self, feature, row](QString id) {
      if (self) self->setRoute(feature, aiPickFallback(row, id));
    };
  // An unset route reads "Same as default", except on the default route itself, which has nothing
  // to fall back on and asks for a model.
  const QString primaryPlaceholder = feature == u"default" ? u"Pick a model"_s : u"Same as default"_s;
  auto *first = new AiRouteSelect(u"Model"_s, primary, aiPrimaryChoices(*models_, feature),
                                  aiRouteShown(primary, aiOfferedLabel(*models_, primary.value_or(QString())), primaryPlaceholder),
                                  onPrimary);
  first->setObjectName(u"route-primary-"_s + feature);
  auto *second = new AiRouteSelect(u"If it fails"_s, fallback, aiFallbackChoices(*models_, primary),
                                   aiRouteShown(fallback, aiOfferedLabel(*models_, fallback.value_or(QString())), u"No fallback"_s),
                                   onFallback);
  second->setObjectName(u"route-fallback-"_s + feature);
  auto *pair = new QHBoxLayout;
  pair->setSpacing(8);
  pair->addWidget(first, 1);
  pair->addWidget(second, 1);
  col->addLayout(pair);
  w->setObjectName(u"routeBlock"_s);
  return w;
}

QWidget *AiModelsScreen::modelTile(const Json &model) {
  const QString id = fieldText(model, "id");
  const bool enabled = isTrue(model, "enabled");
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(14, 12, 10, 8);
  col->setSpacing(3);
  auto *head = new QHBoxLayout;
  head->setSpacing(8);
  head->addWidget(plainLine(fieldText(model, "label"), nullptr, Kv::ink, 14.5, 700), 1);
  auto *pill = cpPill(enabled ? u"on"_s : u"off"_s, enabled ? u"ok"_s : u"neutral"_s);
  pill->setObjectName(u"modelState"_s);
  head->addWidget(pill, 0, Qt::AlignTop);
  col->addLayout(head);
  col->addWidget(plainLine(aiProviderName(fieldText(model, "provider")) + u" · "_s + fieldText(model, "model"), nullptr,
                           Kv::secondary, 12.5));
  auto *prices = plainLine(u"$/M input "_s + aiPriceShown(model.value("input_price_per_m", Json())) + u" · $/M output "_s +
                               aiPriceShown(model.value("output_price_per_m", Json())),
                           nullptr, Kv::muted, 12.5);
  prices->setObjectName(u"modelPrices"_s);
  col->addWidget(prices);
  if (tests_.contains(id)) {
    const QString result = tests_.value(id);
    // The colour is chosen from the wording: a line that begins with "Answered" is shown as a
    // success and anything else in the danger colour. Changing what aiTestLine() returns can
    // therefore change the colour here.
    auto *line = plainLine(result, nullptr, result.startsWith(u"Answered") ? Kv::okText : Kv::danger, 12.5, 600);
    line->setObjectName(u"testLine"_s);
    col->addWidget(line);
  }
  auto *actions = new QHBoxLayout;
  actions->addStretch(1);
  QPointer<AiModelsScreen> self(this);
  auto *test = textButtonAiModels(u"Test"_s, u"testModel"_s);
  const bool mine = testing_ == id;
  test->setIcon(kvKeyIcon(mine ? u"clock"_s : u"play"_s, kvColor(Kv::brand)));
  // One test runs at a time, so every Test button is disabled meanwhile; only the model under test
  // gets the clock.
  test->setEnabled(!testing_);
  test->setAccessibleName((mine ? u"Testing "_s : u"Test "_s) + fieldText(model, "label"));
  connect(test, &QPushButton::clicked, this, [self, model] {
    if (self) self->testModel(model);
  });
  actions->addWidget(test);
  auto *edit = textButtonAiModels(u"Edit"_s, u"editModel"_s);
  edit->setAccessibleName(u"Edit "_s + fieldText(model, "label"));
  connect(edit, &QPushButton::clicked, this, [self, model] {
    if (self) self->editModel(model);
  });
  actions->addWidget(edit);
  auto *remove = roseIcon(u"Remove model"_s, u"removeModel"_s);
  remove->setAccessibleName(u"Remove model "_s + fieldText(model, "label"));
  remove->setEnabled(!removingModels_.contains(id));
  connect(remove, &QToolButton::clicked, this, [self, model] {
    if (self) self->deleteModel(model);
  });
  actions->addWidget(remove);
  col->addLayout(actions);
  auto *tile = new KvTile(w);
  tile->setObjectName(u"modelTile"_s);
  tile->setAccessibleName(fieldText(model, "label"));
  return tile;
}

// ---- actions ----

QCoro::Task<void> AiModelsScreen::setRoute(QString feature, AiRoutePick pick) {
  // savingRoute_ is set and drawn before the first wait, so a second choice made during the save
  // returns at the check below. A failed write shows its error, skips the reload, and ends with
  // the old route on the page.
  ApiClient *client = sessionClientOf(this);
  if (savingRoute_ || !client) co_return;
  QPointer<AiModelsScreen> self(this);
  savingRoute_ = feature;
  draw();
  bool saved = false;
  try {
    ControlPlaneApi cp(once(this, *client));
    auto saving = cp.setAiRoute(feature, pick.fallback, pick.primary);
    co_await std::move(saving);
    saved = true;
  } catch (const std::exception &e) {
    if (self) cpSay(this, cpErrorText(e));
  }
  if (!self) co_return;
  if (saved) {
    cpSay(this, u"Routing saved."_s);
    // savingRoute_ is kept during the reload, so the selects stay disabled until the new routes
    // have arrived. A redraw by present() still shows the spinner, which is why the flag is
    // cleared and the page drawn once more at the end.
    auto reload = load();
    co_await std::move(reload);
    if (!self) co_return;
  }
  savingRoute_.reset();
  draw();
}

// Either way it ends with a line of text: the reply put into words, or the error. Both are stored
// under the model's id, and a new test of that model overwrites the line. Nothing is reloaded,
// because a test result lives only in this screen.
QCoro::Task<void> AiModelsScreen::testModel(Json model) {
  ApiClient *client = sessionClientOf(this);
  if (testing_ || !client) co_return;
  const QString id = fieldText(model, "id");
  QPointer<AiModelsScreen> self(this);
  testing_ = id;
  draw();
  QString line;
  try {
    ControlPlaneApi cp(once(this, *client));
    auto testing = cp.testAiModel(id);
    const Json reply = co_await std::move(testing);
    line = aiTestLine(reply);
  } catch (const std::exception &e) {
    line = cpErrorText(e);
  }
  // After the wait tests_ and testing_ may no longer exist, so this check has to come before them.
  if (!self) co_return;
  tests_.insert(id, line);
  testing_.reset();
  draw();
}

QCoro::Task<void> AiModelsScreen::deleteModel(Json model) {
  ConfirmArgs args{.title = u"Remove model"_s,
                   .text = u"Remove "_s + fieldText(model, "label") +
                           u"? A model a feature is routed to cannot be removed — switch it off instead."_s,
                   .confirm = u"Remove"_s,
                   .danger = true};
  // Removals are tracked by id, so questions about different models do not block each other.
  auto removing = removeAsked(Removal::model, fieldText(model, "id"), std::move(args));
  co_await std::move(removing);
}

QCoro::Task<void> AiModelsScreen::clearKey(Json row) {
  const QString provider = fieldText(row, "provider");
  ConfirmArgs args{.title = u"Remove key"_s,
                   .text = u"Remove the "_s + aiProviderName(provider) +
                           u" key saved here? It cannot be shown or brought back — to use it again, it has to be typed in again."_s,
                   .confirm = u"Remove"_s,
                   .danger = true};
  auto removing = removeAsked(Removal::key, provider, std::move(args));
  co_await std::move(removing);
}

// Asks first; a second press while the question is open or the removal is out does nothing,
// and the removal goes out once through the screen's write keys.
QCoro::Task<void> AiModelsScreen::removeAsked(Removal what, QString id, ConfirmArgs args) {
  ApiClient *client = sessionClientOf(this);
  // Keys and models share this routine and differ in the set used here, the API call and the final
  // message. The reference points to a member of the screen, so after each wait it may be used
  // only once `self` has been checked.
  QSet<QString> &pending = what == Removal::key ? removingKeys_ : removingModels_;
  if (!client || pending.contains(id)) co_return;
  QPointer<AiModelsScreen> self(this);
  // The id is entered before the question opens, which is what stops a second press from asking
  // again. Every later path with a living screen has to take it out, or the button would stay
  // disabled.
  pending.insert(id);
  draw();
  auto asking = confirmDialog(this, std::move(args));
  const bool go = co_await std::move(asking);
  if (!self) co_return;
  bool removed = false;
  if (go) {
    try {
      ControlPlaneApi cp(once(this, *client));
      auto removing = what == Removal::key ? cp.clearAiKey(id) : cp.deleteAiModel(id);
      co_await std::move(removing);
      removed = true;
    } catch (const std::exception &e) {
      if (self) cpSay(this, cpErrorText(e));
    }
    if (!self) co_return;
  }
  pending.remove(id);
  // Reached after a "no" as well as after a failed call. The rows have not changed, so a redraw
  // that enables the button again is enough and no reload is needed.
  if (!removed) {
    draw();
    co_return;
  }
  cpSay(this, what == Removal::key ? u"Key removed."_s : u"Model removed."_s);
  auto reload = load();
  co_await std::move(reload);
}

// With no model the sheet adds one, otherwise it edits the record given. The sheet does the write
// itself, so an accepted result is taken as stored and only the message and the reload remain. The
// sheet is released before the screen is checked, because that must happen on every path.
QCoro::Task<void> AiModelsScreen::editModel(std::optional<Json> model) {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer<AiModelSheet> sheet = new AiModelSheet(*client, std::move(model), this);
  QPointer<AiModelsScreen> self(this);
  const int result = co_await openAndWait(sheet);
  if (sheet) sheet->deleteLater();
  if (!self || result != QDialog::Accepted) co_return;
  cpSay(this, u"Model saved."_s);
  auto reload = load();
  co_await std::move(reload);
}

// Follows the same course as editModel(). The reload is what brings the tile up to date, since the
// typed key is not handed back to the screen.
QCoro::Task<void> AiModelsScreen::editKey(Json row) {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer<AiKeySheet> sheet = new AiKeySheet(*client, std::move(row), this);
  QPointer<AiModelsScreen> self(this);
  const int result = co_await openAndWait(sheet);
  if (sheet) sheet->deleteLater();
  if (!self || result != QDialog::Accepted) co_return;
  cpSay(this, u"Key saved."_s);
  auto reload = load();
  co_await std::move(reload);
}

} // namespace kavrel::superadmin
