/*
 * Turns the server's completeness reply into a flat list of steps and draws it as a progress card
 * with numbered tiles. fetch() reports a failed read inside its result instead of throwing, so
 * present() can keep the last good steps while redraw() puts an error line above them. Tapping a
 * tile goes through open(), which checks access, builds the module's page and pushes it. When that
 * page is destroyed, the steps are read again.
 */
#include "features/setup/setup_checklist_screen.h"

#include "core/access/module_access.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/registry/module_registry.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/tap_frame.h"
#include "features/setup/setup_kit.h"
#include "features/shell/module_builder.h"
#include "features/shell/route_table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::setup {

namespace {

// An unknown or empty area key gets the plain check mark, so a new area still has an icon.
QString iconOfArea(const QString &key) {
  if (key == u"school"_s) return u"building"_s;
  if (key == u"academics"_s) return u"graduation-cap"_s;
  if (key == u"people"_s) return u"users"_s;
  if (key == u"fees"_s) return u"fees"_s;
  if (key == u"operations"_s) return u"configuration"_s;
  return u"check-circle"_s;
}

// Accepts only a JSON true. A missing key, the number 1 or the text "true" counts as false.
bool isTrue(const Json &o, const char *key) {
  auto it = o.find(key);
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

// A missing key and a null both give an empty string, which the callers use as the sign for their
// fallbacks.
QString textIn(const Json &o, const char *key) {
  auto it = o.find(key);
  return it == o.end() || it->is_null() ? QString() : textOf(*it);
}

} // namespace

// Parts of an unexpected shape are skipped one by one, and a reply without an "areas" array gives
// an empty list. Two areas with the checks A (optional), B (required) and C (required) come out as
// B, C, A.
std::vector<ChecklistItem> checklistFromCompleteness(const Json &reply) {
  std::vector<ChecklistItem> required, optional;
  if (!reply.is_object() || !reply.contains("areas") || !reply["areas"].is_array()) return {};
  for (const Json &area : reply["areas"]) {
    if (!area.is_object()) continue;
    const QString icon = iconOfArea(textIn(area, "key"));
    auto checks = area.find("checks");
    if (checks == area.end() || !checks->is_array()) continue;
    for (const Json &check : *checks) {
      if (!check.is_object()) continue;
      const bool needed = isTrue(check, "required"), done = isTrue(check, "done");
      ChecklistItem item;
      // The suffix is more than display text: ChecklistItem::required() recognises an optional
      // step by this exact ending, so the two must change together.
      item.label = textIn(check, "label") + (needed ? u""_s : u" (optional)"_s);
      const QString href = textIn(check, "href");
      // A check that names no screen leads to the general settings.
      item.href = href.isEmpty() ? u"/setup/general"_s : href;
      // An open step without a hint has an empty subtitle, and redraw() then leaves out the second
      // line.
      item.subtitle = done ? u"Done"_s : textIn(check, "hint");
      item.icon = icon;
      item.done = done;
      (needed ? required : optional).push_back(item);
    }
  }
  required.insert(required.end(), optional.begin(), optional.end());
  return required;
}

SetupChecklistScreen::SetupChecklistScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"setupChecklistScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Setup Checklist"_s, .actions = {refreshButton()}}, this));
  auto *page = new QWidget;
  QVBoxLayout *col = pageColumn(page, 12);
  col->addWidget(textLine(u"The steps that get a new school running, ticked from what has actually been saved. Tap a "
                          "step to open the screen where it is done."_s,
                          page));
  // The list box must exist before the first redraw, which clears and fills it.
  list_ = addListBox(col, 0);
  setContent(readableScroll(page, 560));
  redraw();
}

QCoro::Task<Json> SetupChecklistScreen::fetch() {
  AppScope *scope = AppScope::of(this);
  // Being signed out still throws, unlike a failed read, which is turned into a result below.
  if (!scope || !scope->session) throw ApiError(0, u"Not signed in."_s);
  ApiClient &client = loadedOnce_ ? scope->session->client.fresh() : scope->session->client;
  // Set before the wait, so a retry after a failed first read also uses fresh().
  loadedOnce_ = true;
  Json out = Json::object();
  // a failed read keeps the steps of the last good one under the red line
  try {
    out["reply"] = co_await client.get(u"/api/erp/setup/completeness"_s);
  } catch (const std::exception &) {
    out["failed"] = true;
  }
  co_return out;
}

void SetupChecklistScreen::present(const Json &data) {
  // The presence of the key is the signal; its value is not read.
  failed_ = data.contains("failed");
  // After a failure items_ and answered_ stay untouched, so steps that were read earlier remain on
  // screen.
  if (!failed_) {
    items_ = checklistFromCompleteness(data["reply"]);
    answered_ = true;
  }
  redraw();
}

void SetupChecklistScreen::redraw() {
  clearBox(list_);
  auto *box = static_cast<QVBoxLayout *>(list_->layout());
  if (failed_) {
    auto *red = textLine(u"Could not read the setup state. Pull down to try again."_s, list_, Kv::danger, 13, 600);
    red->setObjectName(u"checklistFailed"_s);
    box->addWidget(red);
  }
  // Before the first reply there is nothing to count, so the box stays empty instead of showing a
  // card of zeros.
  if (!answered_ && !failed_) return;
  // Optional steps get tiles below but do not count towards the heading or the bar.
  int done = 0, total = 0;
  for (const ChecklistItem &i : items_)
    if (i.required()) {
      ++total;
      if (i.done) ++done;
    }
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  auto *heading = textLine(QString::number(done) + u" of "_s + QString::number(total) + u" required steps done"_s, inner,
                           Kv::ink, 15, 700);
  heading->setObjectName(u"checklistHeading"_s);
  col->addWidget(heading);
  auto *bar = new QProgressBar(inner);
  bar->setObjectName(u"checklistProgress"_s);
  bar->setTextVisible(false);
  bar->setFixedHeight(8);
  bar->setRange(0, 1000);
  // The bar runs to 1000 for finer steps than whole percents: 3 of 7 gives 3000 / 7 = 428. The
  // test keeps an empty list from dividing by zero.
  bar->setValue(total > 0 ? done * 1000 / total : 0);
  bar->setAccessibleName(heading->text());
  const bool complete = done == total;
  bar->setProperty("complete", complete);
  bar->setStyleSheet(u"QProgressBar { background: #E3EAF8; border: none; border-radius: 4px; } QProgressBar::chunk { "
                     "background: %1; border-radius: 4px; }"_s.arg(complete ? u"#10B981"_s : u"#0A55EB"_s));
  col->addWidget(bar);
  box->addWidget(new KvCard(inner));
  // The numbering runs on from the required steps into the optional ones.
  int n = 0;
  for (const ChecklistItem &item : items_) {
    ++n;
    // The tile keeps its own copy of the item, because a reload replaces items_ while a tapped
    // tile may still be alive.
    auto *tile = new TapFrame([this, item] { open(item); });
    tile->setObjectName(u"checklistTile"_s);
    tile->setAccessibleName(QString::number(n) + u". "_s + item.label + (item.done ? u", done"_s : u""_s));
    auto *line = new QHBoxLayout(tile);
    line->setContentsMargins(12, 10, 12, 10);
    auto *mark = new QLabel(tile);
    mark->setPixmap(item.done ? kvKeyPixmap(u"check-circle"_s, kvColor(opaque(0x10B981)), 22)
                              : kvKeyPixmap(u"check-disc"_s, kvColor(Kv::rim), 22));
    line->addWidget(mark);
    auto *texts = new QVBoxLayout;
    texts->addWidget(textLine(QString::number(n) + u". "_s + item.label, tile, Kv::ink, 14, 600));
    if (!item.subtitle.isEmpty()) texts->addWidget(textLine(item.subtitle, tile, item.done ? Kv::okText : Kv::muted, 12));
    line->addLayout(texts, 1);
    auto *icon = new QLabel(tile);
    icon->setPixmap(kvKeyPixmap(item.icon, kvColor(Kv::brand), 20));
    line->addWidget(icon);
    box->addWidget(new KvTile(tile));
  }
}

// The step's href is first resolved to a module entry of the principal, and the entry's own href
// is used from there on.
void SetupChecklistScreen::open(const ChecklistItem &item) {
  AppScope *scope = AppScope::of(this);
  const auto entry = moduleEntryFor(u"principal"_s, item.href);
  // A missing scope or access object counts as not allowed here, so the user gets the message and
  // no page.
  const bool allowed = entry && scope && scope->access && scope->access->allowed(entry->treeId, entry->href);
  if (!allowed) {
    // The module's title is used if the href is known, otherwise the step's label.
    showSnack(this, (entry ? entry->title : item.label) + u" is not available to you."_s);
    return;
  }
  const auto builder = moduleBuilderFor(u"principal"_s, entry->href, entry->title, nativeBuildersFor(u"principal"_s));
  if (!builder || !scope->navigator) return;
  QWidget *page = (*builder)(this);
  if (!page) return;
  // The shell deletes a page after popping it, so destroyed marks the way back, when the visited
  // step may have been completed. The guard covers this screen being gone by then.
  QPointer self(this);
  connect(page, &QObject::destroyed, this, [self] {
    if (self) self->reload();
  });
  scope->navigator->push(page);
}

} // namespace kavrel::setup
