/*
 * Builds the fee structure screen, its tabs and the form frame that adds rows to it. A load runs
 * through fetch(), which gathers six lists into one object, and present(), which turns that object
 * into data_ and rebuilds the first three tabs from it. Each change goes out through write() or a
 * form's save(), and a success ends in reload(), so the tabs show what the server now holds and
 * not a local guess. The coroutines hold QPointers to their widgets, because a widget can be
 * destroyed while a request is waiting.
 */
#include "features/fee_administration/fee_structure_screen.h"

#include "core/api/erp_api.h"
#include "core/net/api_client.h"
#include "core/net/try_load.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/sheet_page.h"
#include "features/common/snack.h"
#include "features/fee_administration/fee_run_tabs.h"
#include "features/fee_administration/fx_common.h"
#include "features/fee_administration/fx_layout.h"
#include "platform/dialog_wait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::fees_extra {

namespace {

// Plain text format matters here: names and amounts come from the server, and a name such as
// "<b>Lab</b>" must show as typed instead of being read as markup.
QLabel *text(const QString &t, Argb colour = Kv::ink, bool bold = false, double size = 14) {
  auto *l = new QLabel(t);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setFont(kvFont(size, bold ? 700 : 400));
  l->setStyleSheet(u"color: %1;"_s.arg(kvCss(colour)));
  return l;
}

QPushButton *addButton(const QString &label, const QString &name) {
  auto *b = new QPushButton(kvIcon(KvIcon::plus, Kv::white, 18), label);
  b->setObjectName(name);
  fxFilled(b);
  return b;
}

// A list tab: its intro line and add button above the rows.
QVBoxLayout *listTab(QWidget *w, const QString &intro, QPushButton *add) {
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->addWidget(text(intro, Kv::muted));
  col->addWidget(add);
  return col;
}

// One row on a tile: its lines at the left; the caller adds its controls after them.
struct RowTile {
  QWidget *row;
  QHBoxLayout *line;
  QVBoxLayout *lines;
};
// The lines take all the stretch, so controls that the caller adds to `line` later sit at the
// right edge at their own width.
RowTile rowTile() {
  auto *row = new QWidget;
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(14, 10, 10, 10);
  auto *lines = new QVBoxLayout;
  lines->setSpacing(2);
  line->addLayout(lines, 1);
  return {row, line, lines};
}

// Every bin carries the same object name, so a lookup by name must start from the row it belongs
// to. The tip doubles as the accessible name because the button shows only an icon.
QToolButton *binButton(const QString &tip) {
  auto *b = new QToolButton;
  b->setObjectName(u"removeRow"_s);
  b->setIcon(kvIcon(KvIcon::trash, Kv::danger, 20));
  b->setToolTip(plainToolTip(tip));
  b->setAccessibleName(tip);
  b->setAutoRaise(true);
  return b;
}

// Checks the shape of a required list and copies its rows. One entry that is not an object rejects
// the whole list, so the tab builders can read fields without testing each row again. An empty
// array is valid and gives no rows.
std::vector<Json> rowsOf(const Json &reply) {
  if (!reply.is_array()) throw std::runtime_error("Could not load the fee structure");
  std::vector<Json> out;
  for (const Json &e : reply) {
    if (!e.is_object()) throw std::runtime_error("Could not load the fee structure");
    out.push_back(e);
  }
  return out;
}

// Turns a failed read into nullopt instead of an exception, which keeps "could not be read" apart
// from "read, but empty" until fetch() merges the two. Whatever is thrown is dropped here, so this
// suits only lists the screen can do without.
QCoro::Task<std::optional<std::vector<Json>>> optionalList(QCoro::Task<std::vector<Json>> call) {
  std::optional<std::vector<Json>> out;
  try {
    auto rows = co_await std::move(call);
    out = std::move(rows);
  } catch (...) {
  }
  co_return out;
}

} // namespace

// ---- the form frame ------------------------------------------------------------------------

FxFormSheet::FxFormSheet(QWidget *parent, const QString &title, const QString &action, QString path, QString success,
                         std::function<FormResult()> build)
    : BottomSheet(parent, 0.95), path_(std::move(path)), success_(std::move(success)), build_(std::move(build)), action_(action) {
  setObjectName(u"fxFormSheet"_s);
  setAccessibleName(title);
  QWidget *inner = body();
  QVBoxLayout *col = scrollingSheetPage(inner, sheetMargins(16, 16), 10);
  auto *head = text(title, Kv::ink, true, 18);
  col->addWidget(head);
  // Controls added later land in this layout, which keeps them between the title and the error box
  // no matter when addControl() is called.
  controls_ = new QVBoxLayout;
  controls_->setSpacing(10);
  col->addLayout(controls_);
  errorBox_ = new QVBoxLayout;
  col->addLayout(errorBox_);
  button_ = new QPushButton(action, inner);
  button_->setObjectName(u"formSave"_s);
  button_->setDefault(true);
  fxFilled(button_);
  col->addWidget(button_);
  connect(button_, &QPushButton::clicked, this, [this] { save(); });
}

void FxFormSheet::addControl(QWidget *w) { controls_->addWidget(w); }

// Old banners are cleared first, so repeated failures replace each other rather than pile up.
// Passing nullopt just removes the banner.
void FxFormSheet::setError(std::optional<QString> e) {
  error_ = std::move(e);
  clearLayout(errorBox_);
  if (error_) {
    auto *b = new FxBanner(*error_, FxTone::danger);
    b->setObjectName(u"formError"_s);
    errorBox_->addWidget(b);
    keepInSight(b, button_);
  }
}

// Checks the form, posts its body and closes the sheet on success. A problem found by build_ is
// shown without any request, and a failed post leaves the sheet open with the user's input intact
// for another try.
QCoro::Task<void> FxFormSheet::save() {
  // The button is disabled while a post runs, but save() is public and can be called directly, so
  // the flag is what keeps a second post from starting.
  if (busy_) co_return;
  // build_ runs again on each save, so the body reflects the controls as they are now and not as
  // they were when the sheet opened.
  const FormResult r = build_();
  if (r.problem) {
    setError(r.problem);
    co_return;
  }
  busy_ = true;
  setError(std::nullopt);
  button_->setEnabled(false);
  button_->setText(u"Saving…"_s);
  // Taken before the first wait; after it, `this` may be gone and only `self` can tell.
  QPointer<FxFormSheet> self(this);
  ApiClient *client = nullptr;
  try {
    // fxClient() throws when nobody is signed in. Catching that here leaves `client` null, and the
    // user gets the same banner as for a failed post.
    client = &fxClient(this);
  } catch (...) {
  }
  FxOutcome out;
  if (client) {
    auto call = fxTry(once(this, *client).post(path_, r.body), u"Could not save that."_s);
    out = co_await std::move(call);
  } else {
    out.error = u"Could not save that."_s;
  }
  // No member may be touched before this test, since the sheet can be destroyed while the post is
  // under way.
  if (!self) co_return;
  busy_ = false;
  button_->setEnabled(true);
  button_->setText(action_);
  if (!out.ok()) {
    setError(out.error);
    co_return;
  }
  // The text becomes the sheet's value, which FeeStructureScreen::sheet() reads to tell a save
  // from a dismissal.
  finishWith(success_);
}

// ---- the screen ----------------------------------------------------------------------------

FeeStructureScreen::FeeStructureScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"feeStructureScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Fee Structure"_s, .actions = {refreshButton()}}, this));
  tabs_ = new QTabWidget;
  tabs_->setObjectName(u"feeStructureTabs"_s);
  tabs_->tabBar()->setExpanding(false);
  tabs_->tabBar()->setUsesScrollButtons(true);
  tabs_->setDocumentMode(true);
  // Empty placeholders that hold positions 0, 1 and 2 until the first load. present() replaces
  // them by index, so their order here must match its fill() calls. The three tabs added
  // afterwards are kept for the life of the screen, which is how their choices survive a reload.
  for (const char *name : {"Components", "Structures", "Concessions"}) tabs_->addTab(new QWidget, QString::fromLatin1(name));
  awards_ = new AwardsTab;
  generate_ = new GenerateTab;
  lateFees_ = new LateFeesTab;
  tabs_->addTab(awards_, u"Awards"_s);
  tabs_->addTab(generate_, u"Generate"_s);
  tabs_->addTab(lateFees_, u"Late fees"_s);
  setContent(tabs_);
}

// All six reads are started before the first co_await, so they overlap and the load takes about as
// long as the slowest one. The first three are required and make the load fail; the other three
// may be missing.
QCoro::Task<Json> FeeStructureScreen::fetch() {
  ApiClient &base = fxClient(this);
  ApiClient &c = freshRead() ? base.fresh() : base;
  ErpApi erp(c);
  // The fallback text is left empty on purpose of the check below: an empty error there means the
  // failure carried no message of its own.
  auto components = fxTry(c.get(u"/api/payments/fee-components?include_inactive=true"_s), {});
  auto structures = fxTry(c.get(u"/api/payments/fee-structures"_s), {});
  auto concessions = fxTry(c.get(u"/api/payments/fee-concessions?include_inactive=true"_s), {});
  auto years = optionalList(erp.academicYears());
  auto classes = optionalList(erp.classes());
  auto sections = optionalList(erp.sections());
  const FxOutcome a = co_await std::move(components);
  const FxOutcome b = co_await std::move(structures);
  const FxOutcome k = co_await std::move(concessions);
  const auto y = co_await std::move(years);
  const auto cl = co_await std::move(classes);
  const auto se = co_await std::move(sections);
  // the reference lists are side data: a failed read leaves them empty
  Json out = Json::object();
  out["years"] = y ? Json(*y) : Json::array();
  out["classes"] = cl ? Json(*cl) : Json::array();
  out["sections"] = se ? Json(*se) : Json::array();
  // Looked at only after all six reads have ended. If several failed, the first in the order
  // components, structures, concessions supplies the message; an empty one is replaced by the
  // general text.
  for (const auto *o : {&a, &b, &k})
    if (!o->ok()) {
      if (o->error.isEmpty()) throw std::runtime_error("Could not load the fee structure");
      throw ApiError(0, o->error);
    }
  out["components"] = rowsOf(*a.reply);
  out["structures"] = rowsOf(*b.reply);
  out["concessions"] = rowsOf(*k.reply);
  co_return out;
}

// The order counts: the sections are built from the classes, and the tab builders read data_, so
// it must be complete before the first fill(). The Late fees tab takes nothing from this load.
void FeeStructureScreen::present(const Json &d) {
  data_.components = d["components"].get<std::vector<Json>>();
  data_.structures = d["structures"].get<std::vector<Json>>();
  data_.concessions = d["concessions"].get<std::vector<Json>>();
  data_.years = yearEntries(d["years"].get<std::vector<Json>>());
  data_.classes = classEntries(d["classes"].get<std::vector<Json>>());
  data_.sections = sectionEntries(d["sections"].get<std::vector<Json>>(), data_.classes);
  fill(0, componentsTab());
  fill(1, structuresTab());
  fill(2, concessionsTab());
  awards_->setInputs(data_.concessions, data_.years);
  generate_->setInputs(data_.years, data_.classes, data_.sections, !data_.components.empty());
}

// Swaps one tab's page while keeping its label, position and selection. Removing the selected tab
// makes QTabWidget select another, so the selection is noted first and restored afterwards;
// without that, a reload would move the user to a different tab.
void FeeStructureScreen::fill(int index, QWidget *content) {
  QWidget *old = tabs_->widget(index);
  const QString label = tabs_->tabText(index);
  const bool current = tabs_->currentIndex() == index;
  QWidget *fresh = page(content);
  tabs_->removeTab(index);
  tabs_->insertTab(index, fresh, label);
  if (current) tabs_->setCurrentIndex(index);
  // removeTab() only takes the page out of the tab widget and does not delete it, so each reload
  // would otherwise leave an old page behind.
  old->deleteLater();
}

// The stretch below the content keeps a short list at the top instead of spreading its rows over
// the height.
QWidget *FeeStructureScreen::page(QWidget *content) {
  auto *holder = new QWidget;
  auto *col = new QVBoxLayout(holder);
  col->setContentsMargins(16, 14, 16, 24);
  col->addWidget(content);
  col->addStretch(1);
  return readableScroll(holder, 960);
}

// `request` is taken by value because its lambda is itself a coroutine that reads its captures
// from the closure. The copy in this frame keeps that closure alive until the reply is in; a
// reference to the caller's temporary would dangle after the first suspension.
QCoro::Task<void> FeeStructureScreen::write(std::function<QCoro::Task<Json>()> request, QString success) {
  QPointer<FeeStructureScreen> self(this);
  auto call = fxTry(request(), u"Could not save that."_s);
  const FxOutcome out = co_await std::move(call);
  if (!self) co_return;
  // A failed change shows its message and skips the reload, as the rows on screen still stand.
  if (!out.ok()) {
    showSnack(this, out.error);
    co_return;
  }
  const Json &r = *out.reply;
  // The server's own wording wins, because it may have done something other than what was asked,
  // such as switching a row off instead of removing it. A reply that is not an object, or whose
  // message is not a string, falls back to `success`.
  const bool hasMessage = r.is_object() && r.contains("message") && r["message"].is_string();
  showSnack(this, hasMessage ? qs(r["message"].get<std::string>()) : success);
  co_await reload();
}

// Shows the form and waits until it closes. The value is read before the form is released, and a
// form closed without one was dismissed, so there is nothing to announce or reload.
QCoro::Task<void> FeeStructureScreen::sheet(FxFormSheet *form) {
  QPointer<FeeStructureScreen> self(this);
  QPointer<FxFormSheet> f(form);
  // A QPointer, so openSheet() turns null by itself once the form is deleted.
  open_ = form;
  co_await openAndWait(form);
  if (!self) co_return;
  std::optional<QVariant> v;
  if (f) {
    v = f->value();
    f->deleteLater();
  }
  if (!v) co_return;
  showSnack(this, v->toString());
  co_await reload();
}

// A chip that shows the row's state and flips it when clicked. A row without is_active counts as
// off.
QWidget *FeeStructureScreen::activeToggle(const Json &row, const QString &collection) {
  const bool active = row.value("is_active", false) == true;
  auto *chip = new QPushButton(active ? u"Active"_s : u"Off"_s);
  chip->setObjectName(u"activeToggle"_s);
  const FxColours c = fxColours(active ? FxTone::ok : FxTone::neutral);
  chip->setFont(kvFont(12, 700));
  chip->setCursor(Qt::PointingHandCursor);
  chip->setStyleSheet(u"QPushButton { color: %1; background: %2; border: none; border-radius: 9px; padding: 3px 10px; min-height: 0; }"_s
                          .arg(kvCss(c.text), kvCss(c.fill)));
  const QString name = fxText(row, "name");
  chip->setAccessibleName(name + (active ? u": active, switch off"_s : u": off, switch on"_s));
  const QString path = collection + u"/"_s + encodeComponent(fxText(row, "id"));
  // `active` is fixed when the chip is built, so a click sends the opposite of what the chip
  // shows: an "Active" Tuition row sends is_active false and reports "Tuition switched off." The
  // reload then builds a new chip with the new state.
  connect(chip, &QPushButton::clicked, this, [this, path, active, name] {
    QPointer<FeeStructureScreen> self(this);
    write(
        [self, path, active]() -> QCoro::Task<Json> {
          // Thrown inside a coroutine, this is kept in the task and reaches the user through
          // fxTry() in write().
          if (!self) throw ApiError(0, u"Could not save that."_s);
          return once(self, fxClient(self)).patch(path, Json{{"is_active", !active}});
        },
        name + (active ? u" switched off."_s : u" switched on."_s));
  });
  return chip;
}

// "Removed." is shown only when the reply has no message. The row goes from the list through the
// reload, not here, so a row the server kept stays visible.
QWidget *FeeStructureScreen::removeButton(const QString &path, const QString &tip) {
  auto *bin = binButton(tip);
  connect(bin, &QToolButton::clicked, this, [this, path] {
    QPointer<FeeStructureScreen> self(this);
    write(
        [self, path]() -> QCoro::Task<Json> {
          if (!self) throw ApiError(0, u"Could not save that."_s);
          return once(self, fxClient(self)).del(path);
        },
        u"Removed."_s);
  });
  return bin;
}

QWidget *FeeStructureScreen::componentsTab() {
  auto *w = new QWidget;
  auto *add = addButton(u"Add component"_s, u"addComponent"_s);
  // A new form is made on each click, so nothing typed into a dismissed one comes back.
  connect(add, &QPushButton::clicked, this, [this] { sheet(componentForm()); });
  QVBoxLayout *col = listTab(
      w, u"What this school charges for. Invoices are raised from these rules, so a change here is a change to what families are billed next."_s,
      add);
  if (data_.components.empty())
    col->addWidget(new Note(u"None yet. Add the heads this school bills under — tuition, transport, examination, whatever they are called here."_s));
  for (const Json &c : data_.components) {
    const auto [row, line, lines] = rowTile();
    lines->addWidget(text(fxText(c, "name"), Kv::ink, true));
    lines->addWidget(text(componentCodeLine(c), Kv::muted, false, 12.5));
    lines->addWidget(text(componentTaxLine(c), Kv::secondary, false, 12.5));
    lines->addWidget(text(c.value("refundable", false) == true ? u"Refundable"_s : u"Not refundable"_s, Kv::secondary, false, 12.5));
    line->addWidget(activeToggle(c, u"/api/payments/fee-components"_s), 0, Qt::AlignVCenter);
    line->addWidget(removeButton(u"/api/payments/fee-components/"_s + encodeComponent(fxText(c, "id")),
                                 u"Remove (switches it off if any fee or invoice refers to it)"_s),
                    0, Qt::AlignVCenter);
    col->addWidget(new KvTile(row));
  }
  return w;
}

QWidget *FeeStructureScreen::structuresTab() {
  auto *w = new QWidget;
  // A price needs an active component to attach to. With none, the button is disabled and its
  // label tells the user what to do first.
  const bool any = !data_.activeComponents().empty();
  auto *add = addButton(any ? u"Price a component"_s : u"Add a component first"_s, u"addStructure"_s);
  add->setEnabled(any);
  connect(add, &QPushButton::clicked, this, [this] { sheet(structureForm()); });
  QVBoxLayout *col =
      listTab(w, u"What each component costs — the most specific match wins, so a class price overrides a school-wide one."_s, add);
  if (data_.structures.empty()) col->addWidget(new Note(u"Nothing is priced yet. Add a price and invoices can be generated from it."_s));
  for (const Json &s : data_.structures) {
    const auto [row, line, lines] = rowTile();
    auto *first = new QHBoxLayout;
    first->addWidget(text(structureName(s, data_), Kv::ink, true), 1);
    // A missing amount becomes a null value here, which fxInr() formats as zero.
    auto *amount = text(fxInr(s.value("amount", Json())), Kv::ink, true);
    // Without this the amount could break over two lines beside a long name; the name takes the
    // stretch and wraps instead.
    amount->setWordWrap(false);
    first->addWidget(amount);
    lines->addLayout(first);
    lines->addWidget(text(structureScopeLine(s, data_), Kv::secondary, false, 12.5));
    lines->addWidget(text(structureTermsLine(s), Kv::muted, false, 12.5));
    line->addWidget(removeButton(u"/api/payments/fee-structures/"_s + encodeComponent(fxText(s, "id")),
                                 u"Remove (switches it off if any invoice was priced from it)"_s),
                    0, Qt::AlignVCenter);
    col->addWidget(new KvTile(row));
  }
  return w;
}

// Concessions can be switched off but have no bin button, unlike the rows of the other two lists.
QWidget *FeeStructureScreen::concessionsTab() {
  auto *w = new QWidget;
  auto *add = addButton(u"Add concession"_s, u"addConcession"_s);
  connect(add, &QPushButton::clicked, this, [this] { sheet(concessionForm()); });
  QVBoxLayout *col = listTab(w, u"What this school takes off — awarded per student, and only an approved award reduces a bill."_s, add);
  if (data_.concessions.empty()) col->addWidget(new Note(u"None yet. Add the discounts, scholarships and sibling rules this school offers."_s));
  for (const Json &c : data_.concessions) {
    const auto [row, line, lines] = rowTile();
    lines->addWidget(text(fxText(c, "name"), Kv::ink, true));
    lines->addWidget(text(concessionKindLine(c), Kv::muted, false, 12.5));
    lines->addWidget(text(concessionValueLine(c), Kv::ink, false, 13));
    lines->addWidget(text(concessionScopeLine(c, data_), Kv::secondary, false, 12.5));
    line->addWidget(activeToggle(c, u"/api/payments/fee-concessions"_s), 0, Qt::AlignVCenter);
    col->addWidget(new KvTile(row));
  }
  return w;
}

} // namespace kavrel::fees_extra
