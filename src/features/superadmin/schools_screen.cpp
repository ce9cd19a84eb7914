/*
 * Runs the console's school list in two modes: tenants, with adding, CSV import and bulk
 * suspension, and subscriptions, with plan figures and archived schools. A load goes through the
 * panel to fetch and present, which refill the schools and draw the rows, while the panel's
 * signals redraw the toolbar. Each draw method empties its own layout and builds it again from the
 * members, so state is changed first and drawn afterwards. The selection is kept by slug and
 * survives those redraws. Suspending, adding and importing end in a fresh load, and guarded
 * pointers are tested after waits before the screen is touched.
 */
#include "features/superadmin/schools_screen.h"
#include "features/superadmin/platform_kit.h"

#include "core/api/tenancy_api.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/session/school_logos.h"
#include "core/session/session.h"
#include "core/tenancy/school_rules.h"
#include "core/values/field_read.h"
#include "core/values/platform_format.h"
#include "features/common/app_scope.h"
#include "features/common/confirm_dialog.h"
#include "features/common/cp_kit.h"
#include "features/common/kv_icons.h"
#include "features/common/list_page.h"
#include "features/common/once_text_dialog.h"
#include "features/common/platform_glue.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_panel.h"
#include "features/common/once_writes.h"
#include "features/common/photo_field.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/superadmin/new_school_sheet.h"
#include "features/superadmin/school_detail_screen.h"
#include "platform/dialog_wait.h"

#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::superadmin {

using namespace Qt::StringLiterals;

namespace {

constexpr Argb kBlue = opaque(0x0A55EB), kGreen = opaque(0x047857), kRed = opaque(0xE11D48),
               kCyan = opaque(0x0891B2), kAmberSchools = opaque(0xB45309), kGrey = opaque(0x6B7690);

// A dash keeps a failed read from looking like a true count of zero.
QString figure(int n, bool failed) { return failed ? u"—"_s : QString::number(n); }

// An empty or unfamiliar plan falls through to grey, so a new plan still gets a bar.
Argb planColour(const QString &plan) {
  if (plan == u"enterprise") return kBlue;
  if (plan == u"premium") return kCyan;
  if (plan == u"basic") return opaque(0xF59E0B);
  return kGrey;
}

// Gives each redrawn part of the toolbar its own nested layout, so clearing one leaves its
// neighbours alone.
QVBoxLayout *box(QVBoxLayout *into) {
  auto *l = new QVBoxLayout;
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(8);
  into->addLayout(l);
  return l;
}

// Held this long, a press on a row selects it rather than opening it.
constexpr qint64 kLongPressMs = 500;

} // namespace

SchoolsScreen::SchoolsScreen(SchoolsMode mode, QWidget *parent) : ConsoleScreen(parent), mode_(mode) {
  const bool tenants = mode_ == SchoolsMode::tenants;
  setObjectName(tenants ? u"schoolsScreen"_s : u"subscriptionsScreen"_s);
  makePanel(u"Loading the schools"_s);
  panel_->setFailureText([](const QString &message) -> QString {
    return u"Couldn't load the tenant list — this is not the same as having no tenants.\n"_s + message;
  });
  // The failure text is a fixed first line, a line break and the message. Taking everything after
  // the first break leaves the message: "Couldn't load…\nTimed out" is stored as "Timed out".
  // Having an error at all is what turns the figures into dashes.
  connect(panel_, &LoadingScreen::failed, this, [this](const QString &text) {
    error_ = text.section(u'\n', 1);
    drawToolbar();
  });
  connect(panel_, &LoadingScreen::loaded, this, [this] { drawToolbar(); });

  toolbar_ = new QWidget;
  auto *outer = new QVBoxLayout(toolbar_);
  outer->setContentsMargins(16, 10, 16, 4);
  outer->setSpacing(8);
  auto *top = new QHBoxLayout;
  top->addWidget(plainLine(tenants ? u"Create, monitor, and control every school tenant on the platform."_s
                                   : u"Each school's plan and standing — archived tenants included."_s,
                           nullptr, Kv::muted, 12.5, 400),
                 1);
  // The panel's own refresh button is moved into this toolbar, and a click asks for a fresh read
  // instead of a plain reload.
  QToolButton *refresh = panel_->refreshButton();
  refresh->show();
  connect(refresh, &QToolButton::clicked, this, [this] { load(true); });
  top->addWidget(refresh, 0, Qt::AlignTop);
  outer->addLayout(top);
  // The figures, filters and selection bar each get a layout of their own. The search field
  // between them sits directly in the outer layout, so it keeps its text and focus when those
  // parts are rebuilt.
  bar_ = box(outer);
  QPointer<SchoolsScreen> me(this);
  auto *search = new PlatformSearch(tenants ? u"Search name, slug or admin email"_s : u"Search schools"_s,
                                    [me](QString text) {
                                      if (!me) return;
                                      me->search_ = std::move(text);
                                      // Typing changes which rows are shown and whether the
                                      // long-press hint applies, but not the figures or filters,
                                      // so the rest of the toolbar is left standing.
                                      me->drawRows();
                                      me->drawSelection();
                                    });
  search->setObjectName(u"schoolSearch"_s);
  search->setAccessibleName(u"Search schools"_s);
  outer->addWidget(search);
  filters_ = box(outer);
  selectBar_ = box(outer);

  QWidget *page = consoleRowsPage(rows_, {16, 4, 16, 90});
  panel_->setContent(listPageContent(panel_, toolbar_, page, 880));

  QPointer<SchoolsScreen> self(this);
  // Stays empty in subscriptions mode, where schools can't be added.
  std::function<void()> onAdd;
  if (tenants)
    onAdd = [self] {
      if (self) self->addSchool();
    };
  scaffold_ = new PlatformScaffold(tenants ? u"Schools / Tenants"_s : u"Subscriptions"_s, panel_, onAdd,
                                   u"Add school"_s);
  placeScaffold(this, scaffold_);
  // A logo that arrives or changes redraws the rows, which read logos from the cache. Before any
  // school is loaded this is skipped, since drawing then would put up the "No schools yet" text.
  connect(&SchoolLogos::changes(), &LogoChanges::changed, this, [this] {
    if (!schools_.empty()) drawRows();
  });
  drawToolbar();
}

// Every reload of the list that this class starts itself comes through here. The old error is
// dropped first, so the figures don't stay as dashes after a retry.
QCoro::Task<void> SchoolsScreen::load(bool fresh) {
  // Must be set before the reload starts, because fetch reads the flag and clears it.
  fresh_ = fresh;
  error_.reset();
  QPointer<SchoolsScreen> self(this);
  // The reload is already running when the toolbar is drawn, as a QCoro task starts when called.
  // Awaiting it first would put off that redraw until the read was over.
  auto reload = panel_->reload();
  if (self) drawToolbar();
  co_await std::move(reload);
}

QCoro::Task<Json> SchoolsScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  // Thrown rather than answered with an empty list, which would read as a platform without
  // schools.
  if (!client) throw std::runtime_error("Not signed in.");
  // Taken and reset in one step, so one fresh load doesn't make later reloads fresh as well.
  const bool fresh = std::exchange(fresh_, false);
  TenancyApi tenancy(fresh ? client->fresh() : *client);
  // Tenants mode asks for unarchived schools only. Subscriptions mode leaves the filter unset, as
  // it also counts the archived ones.
  std::optional<bool> archived;
  if (mode_ == SchoolsMode::tenants) archived = false;
  co_return Json(co_await tenancy.schools(archived));
}

// Replaces the whole list, keeping only entries that are objects, so the code below can read
// fields without testing each entry again.
void SchoolsScreen::present(const Json &data) {
  schools_.clear();
  for (const Json &s : data)
    if (s.is_object()) schools_.push_back(s);
  error_.reset();
  drawRows();
}

// Rebuilds the figures and filters from the current schools and ends by redrawing the selection
// bar. The figures are left out while a read is running, but the filters are always drawn.
void SchoolsScreen::drawToolbar() {
  clearLayout(bar_);
  const bool tenants = mode_ == SchoolsMode::tenants;
  QPointer<SchoolsScreen> self(this);
  if (!busy()) {
    const SchoolKpis k = schoolKpis(schools_);
    const bool failed = error_.has_value();
    QList<StripItem> items;
    if (tenants) {
      items = {{kBlue, u"Total"_s, figure(k.total, failed)},
               {kGreen, u"Active"_s, figure(k.active, failed)},
               {kRed, u"Suspended"_s, figure(k.suspended, failed)}};
      // The fourth figure depends on the data: with no unrecognised status it shows the plans in
      // use, and with even one it gives way to the amber count, so such schools are not
      // overlooked.
      if (k.unrecognised == 0) items.append({kCyan, u"Plans in use"_s, figure(k.plans, failed)});
      else items.append({kAmberSchools, u"Unknown status"_s, figure(k.unrecognised, failed)});
    } else {
      items = {{kBlue, u"Tenants"_s, figure(k.total, failed)},
               {kGreen, u"Active"_s, figure(k.active, failed)},
               {kAmberSchools, u"Suspended"_s, figure(k.suspended, failed)},
               {kGrey, u"Archived"_s, figure(k.archived, failed)}};
    }
    auto *strip = new PlatformStatStrip(items);
    strip->setObjectName(u"schoolFigures"_s);
    bar_->addWidget(strip);
    if (tenants) {
      auto *line = new QHBoxLayout;
      line->addStretch(1);
      auto *import = new QPushButton(importing_ ? u"Importing…"_s : u"Import CSV"_s);
      import->setObjectName(u"importCsv"_s);
      import->setProperty("kind", u"text"_s);
      import->setIcon(kvKeyIcon(u"upload"_s, kvColor(Kv::brand)));
      import->setEnabled(!importing_);
      connect(import, &QPushButton::clicked, this, [self] {
        if (self) self->importCsv();
      });
      line->addWidget(import);
      bar_->addLayout(line);
    }
    // The mix is worked out for subscriptions mode only. An empty mix, as in tenants mode, adds no
    // card.
    const std::vector<PlanShare> mix = tenants ? std::vector<PlanShare>{} : platformPlanMix(Json(schools_));
    if (!mix.empty()) {
      auto *bars = new QWidget;
      auto *l = new QVBoxLayout(bars);
      l->setContentsMargins(0, 0, 0, 0);
      for (const PlanShare &share : mix)
        l->addWidget(new PlatformShareBar(platformTitleCase(share.plan) + u" · "_s + QString::number(share.count),
                                          share.pct, planColour(share.plan)));
      auto *card = new KvCard(bars, u"Plan mix"_s);
      card->setObjectName(u"planMix"_s);
      bar_->addWidget(card);
    }
  }


  clearLayout(filters_);
  auto *filters = new QHBoxLayout;
  filters->setSpacing(8);
  // One helper serves both filters through a pointer to the member it edits. Its choices come from
  // the values found in the loaded schools, after a leading empty string that stands for no filter
  // and is shown as "All plans" or "All statuses".
  const auto filterSelect = [&](const char *key, const QString &all, QString SchoolsScreen::*field) {
    std::vector<QString> options{QString()};
    for (const QString &v : schoolValuesOf(schools_, key)) options.push_back(v);
    const QString current = this->*field;
    const bool known = std::find(options.begin(), options.end(), current) != options.end();
    auto *select = platformSelect<QString>(
        known ? current : QString(), options,
        [all](const QString &v) -> QString { return v.isEmpty() ? all : platformTitleCase(v); },
        [self, field](const QString &v) {
          if (!self) return;
          self->*field = v;
          self->drawToolbar();
          self->drawRows();
        });
    select->setAccessibleName(all);
    return select;
  };
  auto *planSelect = filterSelect("plan", u"All plans"_s, &SchoolsScreen::plan_);
  planSelect->setObjectName(u"planFilter"_s);
  auto *statusSelect = filterSelect("status", u"All statuses"_s, &SchoolsScreen::status_);
  statusSelect->setObjectName(u"statusFilter"_s);
  filters->addWidget(planSelect, 1);
  filters->addWidget(statusSelect, 1);
  filters_->addLayout(filters);
  const std::vector<QString> sorts{u"name"_s, u"plan"_s, u"status"_s};
  auto *sort = platformSelect<QString>(
      sort_, sorts, [](const QString &v) -> QString { return u"Sort by "_s + v; },
      [self](const QString &v) {
        if (!self) return;
        self->sort_ = v;
        self->drawToolbar();
        self->drawRows();
      });
  sort->setObjectName(u"schoolSort"_s);
  sort->setAccessibleName(u"Sort"_s);
  filters_->addWidget(sort);
  drawSelection();
}

// Shows the count and its actions while something is selected, otherwise the long-press hint if
// there are rows to press. Subscriptions mode has no selection, so its bar stays empty.
void SchoolsScreen::drawSelection() {
  clearLayout(selectBar_);
  const bool tenants = mode_ == SchoolsMode::tenants;
  QPointer<SchoolsScreen> self(this);
  if (tenants) {
    if (!selection_.isEmpty()) {
      auto *line = new QHBoxLayout;
      auto *count = plainLine(QString::number(selection_.size()) + u" selected"_s, nullptr, Kv::ink, 13.5, 700);
      count->setObjectName(u"selectionCount"_s);
      line->addWidget(count, 1);
      auto *clear = new QPushButton(u"Clear"_s);
      clear->setObjectName(u"clearSelection"_s);
      clear->setProperty("kind", u"text"_s);
      connect(clear, &QPushButton::clicked, this, [self] {
        if (!self) return;
        self->selection_.clear();
        self->drawToolbar();
        self->drawRows();
      });
      line->addWidget(clear);
      auto *suspend = new QPushButton(suspending_ ? u"Suspending…"_s : u"Suspend selected"_s);
      suspend->setObjectName(u"suspendSelected"_s);
      suspend->setProperty("kind", u"filled"_s);
      suspend->setStyleSheet(u"QPushButton { background: %1; }"_s.arg(kvCss(Kv::danger)));
      // The label and this state both follow suspending_, so each change of that flag has to be
      // followed by a redraw.
      suspend->setEnabled(!suspending_);
      connect(suspend, &QPushButton::clicked, this, [self] {
        if (self) self->suspendSelected();
      });
      line->addWidget(suspend);
      selectBar_->addLayout(line);
    } else if (!busy() &&
               !schoolsFiltered(schools_, plan_, search_, sort_, status_).empty()) {
      auto *hint = plainLine(u"Long-press a school to select several."_s, nullptr, Kv::muted, 12, 400);
      hint->setObjectName(u"selectHint"_s);
      selectBar_->addWidget(hint);
    }
    // The add button gives way while schools are selected and returns when the selection is empty.
    if (PlatformAddButton *add = scaffold_ ? scaffold_->addButton() : nullptr) add->setVisible(selection_.isEmpty());
  }
}

// Filters and sorts a copy of the schools on each call. The empty text tells a platform without
// schools from a search or filter that matches none.
void SchoolsScreen::drawRows() {
  clearLayout(rows_);
  const std::vector<Json> shown = schoolsFiltered(schools_, plan_, search_, sort_, status_);
  if (shown.empty()) {
    panel_->showEmpty({.text = schools_.empty() ? u"No schools yet — add one to get started."_s
                                                : u"No school matches that."_s,
                       .icon = KvIcon::school});
    return;
  }
  // Needed after an earlier empty result, since showEmpty may have replaced the content and the
  // new rows must be seen again.
  panel_->showContent();
  for (const Json &school : shown) rows_->addWidget(row(school));
}

// Builds one row for the state at this moment. Whether a tap opens or ticks the school is fixed
// here, so starting or ending a selection needs every row redrawn.
QWidget *SchoolsScreen::row(const Json &school) {
  const bool tenants = mode_ == SchoolsMode::tenants;
  const bool selecting = tenants && !selection_.isEmpty();
  const QString id = fieldText(school, "id");
  QWidget *leading = nullptr;
  // Only the cache is asked, so drawing never waits for a logo. A missing or empty one gets the
  // building icon until the logo signal redraws the rows.
  const std::optional<QString> logo = id.isEmpty() ? std::nullopt : SchoolLogos::cached(id);
  if (logo && !logo->isEmpty()) leading = new LogoImage(*logo, 44);
  else leading = new PlatformIconBox(u"building"_s, 44);

  QStringList parts;
  if (tenants) {
    const QString owner = fieldText(school, "owner_email");
    // The placeholder text is for an absent or null owner. An owner that is present but empty adds
    // an empty part, which is removed below.
    parts << (school.contains("owner_email") && !school["owner_email"].is_null() ? owner : u"No owner yet"_s);
  } else {
    parts << fieldText(school, "slug");
  }
  const QString plan = fieldText(school, "plan");
  if (!plan.isEmpty()) parts << platformTitleCase(plan);
  // An absent or null status counts as active, and active is not written out. A premium school
  // without an owner that is suspended reads "No owner yet · Premium · Suspended".
  const bool hasStatus = school.contains("status") && !school["status"].is_null();
  const QString status = hasStatus ? fieldText(school, "status") : u"active"_s;
  if (status != u"active") parts << platformTitleCase(status);
  parts.removeAll(QString());

  // The end of the row holds the tick while selecting and the member count otherwise. A school
  // without a count gets nothing there.
  QWidget *trailing = nullptr;
  if (selecting) {
    const bool ticked = selection_.contains(fieldText(school, "slug"));
    auto *tick = new QLabel;
    tick->setPixmap(kvKeyPixmap(ticked ? u"check-circle"_s : u"check-disc"_s,
                                kvColor(ticked ? Kv::brand : Kv::muted), 22, devicePixelRatioF()));
    tick->setAccessibleName(ticked ? u"Selected"_s : u"Not selected"_s);
    trailing = tick;
  } else if (school.contains("members") && !school["members"].is_null()) {
    trailing = platformFigure(textOf(school["members"]));
  }

  QPointer<SchoolsScreen> self(this);
  // Both handlers copy the school, because a reload empties the list while a row made from it may
  // still be on screen.
  std::function<void()> tap;
  if (selecting)
    tap = [self, school] {
      if (self) self->toggle(school);
    };
  else
    tap = [self, school] {
      if (self) self->open(school);
    };
  auto *r = new PlatformRow({.title = fieldText(school, "name"),
                             .subtitle = parts.join(u" · "_s),
                             .trailing = trailing,
                             .onTap = tap,
                             .leading = leading});
  r->setObjectName(u"schoolRow"_s);
  r->setProperty("slug", fieldText(school, "slug"));
  r->setProperty("schoolIndex", -1);
  r->setAccessibleName(fieldText(school, "name") + u", "_s + parts.join(u", "_s));
  if (tenants) {
    r->setFocusPolicy(Qt::StrongFocus);
    // The school travels on the widget as JSON text, so the event filter can get it back from the
    // row alone, without an index that a sort or reload would shift.
    r->setProperty("school", QString::fromStdString(school.dump()));
    r->installEventFilter(this);
  }
  return r;
}

// Adds long press and context menu to the tenants rows. Other events go on to the row, so an
// ordinary click still reaches its tap handler.
bool SchoolsScreen::eventFilter(QObject *watched, QEvent *event) {
  auto *w = qobject_cast<QWidget *>(watched);
  if (!w || w->objectName() != u"schoolRow") return QWidget::eventFilter(watched, event);
  // One timer serves all rows: each press restarts it and each release ends it.
  static QElapsedTimer held;
  // Parsing without exceptions gives a discarded value for bad text, which toggle turns away
  // because it is not an object.
  const auto schoolOf = [w] { return Json::parse(w->property("school").toString().toStdString(), nullptr, false); };
  switch (event->type()) {
  case QEvent::ContextMenu: // a right click or the menu key: the desktop's long press
    toggle(schoolOf());
    return true;
  case QEvent::MouseButtonPress:
    held.start();
    break;
  case QEvent::MouseButtonRelease:
    // With nothing selected, a press of 620 ms passes the 500 ms mark, selects the school and is
    // swallowed, so the row doesn't open as well. A press of 200 ms goes on to the row. Once a
    // selection exists a long press also goes on, and the row's own tap does the ticking.
    if (held.isValid() && held.elapsed() >= kLongPressMs) {
      held.invalidate();
      if (selection_.isEmpty()) {
        toggle(schoolOf());
        return true;
      }
    }
    held.invalidate();
    break;
  default:
    break;
  }
  return QWidget::eventFilter(watched, event);
}

// Schools without an id are refused, since suspending addresses them by id. The key stored is the
// slug, the same one the row's tick and suspendSelected look up.
void SchoolsScreen::toggle(const Json &school) {
  if (!school.is_object() || !school.contains("id") || school["id"].is_null()) return;
  const QString key = fieldText(school, "slug");
  if (selection_.contains(key)) selection_.remove(key);
  else selection_.insert(key);
  // the row that was pressed goes with this redraw: leave its event first
  QPointer<SchoolsScreen> self(this);
  QMetaObject::invokeMethod(this, [self] {
    if (!self) return;
    self->drawToolbar();
    self->drawRows();
  }, Qt::QueuedConnection);
}

QCoro::Task<void> SchoolsScreen::suspendSelected() {
  // Copied before the dialog opens, because the list can be replaced while it is up. They come
  // from all loaded schools, not just the rows shown, so a selected school hidden by a search is
  // included and named in the question.
  std::vector<Json> candidates;
  for (const Json &s : schools_)
    if (selection_.contains(fieldText(s, "slug")) && s.contains("id") && !s["id"].is_null()) candidates.push_back(s);
  ApiClient *client = sessionClientOf(this);
  if (candidates.empty() || suspending_ || !client) co_return;
  QStringList names;
  for (const Json &s : candidates) names << fieldText(s, "name");
  const int n = int(candidates.size());
  QPointer<SchoolsScreen> self(this);
  ConfirmArgs ask{.title = u"Suspend "_s + QString::number(n) + u" tenant"_s + (n == 1 ? u""_s : u"s"_s) + u"?"_s,
                  .text = names.join(u", "_s) +
                          u"\n\nEveryone in these schools is blocked from signing in until they are reactivated."_s,
                  .confirm = u"Suspend"_s,
                  .danger = true};
  const bool go = co_await confirmDialog(this, std::move(ask));
  if (!self || !go) co_return;
  suspending_ = true;
  drawToolbar();
  int done = 0;
  QStringList failed;
  // Schools are suspended one after another, and a refusal is noted by name without stopping the
  // rest. With five chosen and one refused, the closing message counts 4 and names the fifth.
  for (const Json &s : candidates) {
    Json body = Json::object();
    body["status"] = "suspended";
    try {
      co_await once(this, *client).patch(u"/api/tenancy/schools/"_s + encodeComponent(fieldText(s, "id")), body);
      ++done;
    } catch (const std::exception &) {
      failed << fieldText(s, "name");
    }
    // Tested after every request, as the next one uses the screen to hold its write keys. Closing
    // the screen ends the run, and the schools already done stay suspended.
    if (!self) co_return;
  }
  // Cleared before the reload, so the count and the suspend button are gone by the time the new
  // list is drawn.
  selection_.clear();
  co_await load(true);
  if (!self) co_return;
  suspending_ = false;
  drawToolbar();
  drawRows();
  if (!failed.isEmpty())
    showSnack(this, u"Suspended "_s + QString::number(done) + u"; failed for "_s + failed.join(u", "_s) + u"."_s);
  else
    showSnack(this, u"Suspended "_s + QString::number(done) + u" tenant"_s + (done == 1 ? u""_s : u"s"_s) + u"."_s);
}

void SchoolsScreen::open(const Json &school) {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->navigator) return;
  auto *page = new SchoolDetailScreen(school, mode_);
  // whatever ends the page, the list is read again
  QPointer<SchoolsScreen> self(this);
  // The page's destruction is the signal used, so the list is also read again when the user only
  // looked and went back.
  connect(page, &QObject::destroyed, this, [self] {
    if (self) self->load(true);
  });
  scope->navigator->push(page);
}

QCoro::Task<void> SchoolsScreen::addSchool() {
  // The slugs already in the list are handed to the sheet as taken.
  QSet<QString> taken;
  for (const Json &s : schools_) taken.insert(fieldText(s, "slug"));
  // The sheet is a child of this screen and can be destroyed along with it during the wait, so
  // both are guarded.
  QPointer<NewSchoolSheet> sheet = new NewSchoolSheet(taken, this);
  QPointer<SchoolsScreen> self(this);
  const int result = co_await openAndWait(sheet);
  if (sheet) sheet->deleteLater();
  // Only an accepted sheet leads to a reload. Cancelling leaves the list as it was.
  if (!self || result != QDialog::Accepted) co_return;
  co_await load(true);
}

} // namespace kavrel::superadmin

namespace kavrel::superadmin {

// Checks the file step by step, asks once, then creates the schools one at a time and shows a
// single summary. No request is sent before the question is confirmed.
QCoro::Task<void> SchoolsScreen::importCsv() {
  if (importing_ || mode_ != SchoolsMode::tenants) co_return;
  QPointer<SchoolsScreen> self(this);
  std::optional<PickedFile> file;
  try {
    QStringList types{u"csv"_s, u"txt"_s};
    file = co_await pickFile(PickType::custom, std::move(types), 5 * 1024 * 1024);
  } catch (const std::exception &) {
    // A failed pick becomes an empty file, so it ends in the "Couldn't read" message below. A
    // cancelled pick has no file at all and ends silently.
    file = PickedFile{};
  }
  if (!self || !file) co_return;
  // The limit passed to the picker is 5 × 1024 × 1024, or 5,242,880 bytes. This is tested before
  // the empty check, so a file left unread for its size gets the right message.
  if (file->skippedSize) {
    showSnackFor(this, u"That file is over 5 MB."_s, 4000);
    co_return;
  }
  if (file->bytes.isEmpty()) {
    showSnackFor(this, u"Couldn't read that file."_s, 4000);
    co_return;
  }
  // malformed UTF-8 becomes replacement characters rather than failing the file
  const std::vector<SchoolCsvRecord> records = schoolCsvRecords(QString::fromUtf8(file->bytes));
  if (records.empty()) {
    showSnackFor(this, u"That CSV has no rows below the header."_s, 4000);
    co_return;
  }
  // Only rows with a name are counted, and that number is used in both the question and the
  // summary's title. Ten rows with two unnamed give "Create 8 school(s)". A count of zero is taken
  // to mean that the name column is missing.
  int named = 0;
  for (const SchoolCsvRecord &r : records)
    if (!r.value(u"name"_s).isEmpty()) ++named;
  if (named == 0) {
    showSnackFor(this, u"The CSV needs a \"name\" column. Columns: name, slug, plan, admin_email, admin_name."_s, 4000);
    co_return;
  }
  ConfirmArgs ask{.title = u"Import schools"_s,
                  .text = u"Create "_s + QString::number(named) + u" school(s) from \""_s + file->name + u"\"?"_s,
                  .confirm = u"Import"_s};
  const bool go = co_await confirmDialog(this, std::move(ask));
  if (!self || !go) co_return;
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  // Set only once the import is certain to start, so the early returns above never leave the
  // button disabled.
  importing_ = true;
  drawToolbar();
  // the rows go on even when the console closes; only the reload and summary need it
  QPointer<ApiClient> clientAlive(client);
  // the write keys outlive the console, so a row is sent once whether it stays open or not
  QObject keys;
  SchoolImportOutcome outcome;
  // Nothing in this loop touches the screen: it works on locals kept alive by the coroutine, which
  // is what lets it outlast the console.
  for (const SchoolCsvRecord &record : records) {
    // A temporary password is generated for each record, so no two rows are handed the same call's
    // result.
    const SchoolImportRow row = schoolImportRow(record, platformTempPassword());
    if (row.name.isEmpty()) continue;
    // A named row that yields no request is put down as lacking an email, and the import goes on
    // with the next.
    if (!row.request) {
      outcome.withoutEmail(row.name);
      continue;
    }
    // Signing out can destroy the client between two rows. The remaining rows are then recorded as
    // refused, so the summary still accounts for them.
    if (!clientAlive) {
      outcome.refused(row.name, u"Signed out."_s);
      continue;
    }
    try {
      TenancyApi tenancy(once(&keys, *client));
      Json body = schoolProvisionBody(*row.request);
      const Json reply = co_await tenancy.provisionSchool(std::move(body));
      // The reply is kept with the school's name and admin email, because the summary is put
      // together only after the last row.
      outcome.accepted(row.name, row.request->adminEmail, reply);
    } catch (const std::exception &e) {
      outcome.refused(row.name, cpErrorText(e));
    }
  }
  // From here on the screen is needed again. If it has closed, the schools stay created but no
  // summary is shown.
  if (!self) co_return;
  importing_ = false;
  drawToolbar();
  // The list is read again before the summary opens, so the new schools are already behind the
  // dialog.
  co_await load(true);
  if (!self) co_return;
  QString title = outcome.title(named);
  QString text = outcome.text();
  co_await showOnceText(this, std::move(title), std::move(text));
}

} // namespace kavrel::superadmin
