/*
 * Lets the platform administrator work inside one school through a wrapping page, a picker sheet
 * and the session they share. The page finds the session on its first show, then rebuilds whenever
 * the session signals a change. Tapping the strip or the placeholder's button opens the picker,
 * whose tapped row ends the sheet with an id and name pair. That pair makes the session enter or
 * leave a school, and the session's signal brings the new school back to the page. Coroutines and
 * tap handlers hold guarded pointers, because a page or sheet can close while a request or dialog
 * is pending.
 */
#include "features/superadmin/school_scope.h"

#include "core/api/tenancy_api.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "features/common/app_scope.h"
#include "features/common/bottom_sheet.h"
#include "features/common/cp_kit.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/tap_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::superadmin {

using namespace Qt::StringLiterals;

std::vector<Json> pickableSchools(const std::vector<Json> &schools, const QString &search) {
  // The search is trimmed and lowercased once, and each school's text is lowercased to match. A
  // blank search gives an empty needle, which lets every unarchived school through.
  const QString needle = search.trimmed().toLower();
  std::vector<Json> out;
  for (const Json &s : schools) {
    if (!s.is_object() || fieldText(s, "status") == u"archived") continue;
    // Joining with a space lets a search run across both fields: " HILL G " becomes "hill g",
    // which is found in "green hill green-hill".
    if (!needle.isEmpty() && !(fieldText(s, "name") + u' ' + fieldText(s, "slug")).toLower().contains(needle)) continue;
    out.push_back(s);
  }
  return out;
}

namespace {

// Gives null when the widget has no app scope above it, so callers must test the result.
Session *sessionOf(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  return scope ? scope->session : nullptr;
}

QLabel *tick() {
  auto *t = new QLabel;
  t->setPixmap(kvKeyPixmap(u"check-circle"_s, kvColor(Kv::brand), 20, 2));
  t->setAccessibleName(u"Chosen"_s);
  return t;
}

} // namespace

// An absent id means no school is entered, which puts the tick on the platform row. The sheet is
// only pointed to, so each redraw wraps it in a guarded pointer for the tap handlers.
SchoolPicker::SchoolPicker(std::optional<QString> enteredId, BottomSheet *sheet)
    : entered_(std::move(enteredId)), sheet_(sheet) {
  setObjectName(u"schoolPicker"_s);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(16, 8, 16, 16);
  col->setSpacing(8);
  col->addWidget(plainLine(u"Act in a school"_s, nullptr, Kv::ink, 17, 700));
  QPointer<SchoolPicker> self(this);
  auto *search = new PlatformSearch(u"Search schools"_s, [self](QString text) {
    if (!self) return;
    self->search_ = std::move(text);
    self->drawRows();
  });
  search->setObjectName(u"pickerSearch"_s);
  search->setAccessibleName(u"Search schools"_s);
  col->addWidget(search);
  auto *bar = new QProgressBar;
  // Equal minimum and maximum make the bar run without a percentage, as the length of the read is
  // unknown.
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setFixedHeight(3);
  bar->setAccessibleName(u"Loading the schools"_s);
  progress_ = bar;
  col->addWidget(progress_);
  auto *list = new QWidget;
  rows_ = new QVBoxLayout(list);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
  // This stretch stays the last item for the picker's whole life and keeps a short list at the
  // top. drawRows counts on it being there.
  rows_->addStretch(1);
  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(list);
  col->addWidget(scroll, 1);
  // The first draw happens before any school is loaded, so the platform row can be picked at once
  // under the running bar.
  drawRows();
}

// Fills the list in one read. Without a session, or when the read fails, the loaded list stays
// empty and loading still ends, so the bar doesn't run on.
QCoro::Task<void> SchoolPicker::load(Session *session) {
  QPointer<SchoolPicker> self(this);
  std::vector<Json> loaded;
  try {
    // without the archived filter, so the list below leaves archived ones out itself
    if (session) loaded = co_await TenancyApi(session->client).schools();
  } catch (const std::exception &) {
    // a failed list leaves only the platform row to pick
  }
  // The sheet may have closed during the request and taken the picker with it, so no member is
  // touched before this test.
  if (!self) co_return;
  schools_.clear();
  for (const Json &s : loaded)
    if (s.is_object() && fieldText(s, "status") != u"archived") schools_.push_back(s);
  loading_ = false;
  drawRows();
}

// Rebuilds every row from the stored schools and search text. It runs at construction, after each
// search change and when the load ends.
void SchoolPicker::drawRows() {
  progress_->setVisible(loading_);
  // Stopping at one item leaves the trailing stretch in place. With four rows and the stretch, the
  // count goes from 5 to 1.
  while (rows_->count() > 1) {
    QLayoutItem *item = rows_->takeAt(0);
    if (QWidget *w = item->widget()) {
      // Hidden now and deleted later, so an old row doesn't show beside the new ones until the
      // event loop frees it.
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  // The handlers capture this guard and copies of the id and name, not the picker or a reference
  // into the list, which is refilled by load.
  QPointer<BottomSheet> sheet(sheet_);
  int at = 0;
  // The platform is sent as two empty strings. pickPlatformSchool reads an empty id as leaving the
  // school, so both ends must keep to that form.
  auto *platform = new PlatformRow({.icon = KvIcon::layers,
                                    .title = u"Platform (no school)"_s,
                                    .trailing = entered_ ? nullptr : tick(),
                                    .onTap = [sheet] {
                                      if (sheet) sheet->finishWith(QVariant::fromValue(QStringList{QString(), QString()}));
                                    }});
  platform->setObjectName(u"pickPlatform"_s);
  platform->setAccessibleName(u"Platform (no school)"_s);
  rows_->insertWidget(at++, platform);
  for (const Json &s : pickableSchools(schools_, search_)) {
    const QString id = fieldText(s, "id"), name = fieldText(s, "name");
    auto *row = new PlatformRow({.title = name,
                                 .subtitle = fieldText(s, "slug") + u" · "_s + fieldText(s, "status"),
                                 .trailing = entered_ && *entered_ == id ? tick() : nullptr,
                                 .onTap = [sheet, id, name] {
                                   if (sheet) sheet->finishWith(QVariant::fromValue(QStringList{id, name}));
                                 },
                                 .leading = new PlatformIconBox(u"building"_s, 36)});
    row->setObjectName(u"pickSchool"_s);
    row->setAccessibleName(name);
    rows_->insertWidget(at++, row);
  }
}

// Runs the whole switch: opens the sheet, waits for a choice, then tells the session. A dismissed
// sheet changes nothing.
QCoro::Task<void> pickPlatformSchool(QWidget *context) {
  Session *session = sessionOf(context);
  if (!session) co_return;
  QPointer<QWidget> ctx(context);
  QPointer<BottomSheet> sheet = new BottomSheet(context->window(), 0.8);
  sheet->setObjectName(u"schoolPickerSheet"_s);
  sheet->setAccessibleName(u"Act in a school"_s);
  // Remembered before the sheet opens, as it is compared with the choice after the session has
  // already switched.
  std::optional<QString> entered;
  if (session->enteredSchool()) entered = session->enteredSchool()->id;
  auto *picker = new SchoolPicker(entered, sheet);
  auto *body = new QVBoxLayout(sheet->body());
  body->setContentsMargins(0, 0, 0, 0);
  body->addWidget(picker);
  // Not awaited, so the sheet opens straight away and the schools appear in it when they arrive.
  picker->load(session);
  const int result = co_await openAndWait(sheet);
  // The value is copied out before the sheet is scheduled for deletion. The sheet itself may
  // already be gone if its window closed.
  std::optional<QVariant> value = sheet ? sheet->value() : std::nullopt;
  if (sheet) sheet->deleteLater();
  if (result != QDialog::Accepted || !value) co_return;
  const QStringList pair = value->toStringList();
  if (pair.size() != 2) co_return;
  try {
    if (!pair[0].isEmpty()) co_await session->enterSchool(pair[0], pair[1]);
    else co_await session->leaveSchool();
    // entering the same school again clears its caches, so the screen starts over too; a
    // change of school rebuilds it from the session's signal
    const bool again = !pair[0].isEmpty() && entered == pair[0];
    // Walks from the calling widget up to its window, restarting each scoped page met on the way.
    // When the school did change, or the caller is gone, the walk starts at null and does nothing.
    for (QWidget *w = again ? ctx.data() : nullptr; w; w = w->parentWidget())
      if (auto *page = qobject_cast<SchoolScopedPage *>(w)) page->restart();
  } catch (const std::exception &e) {
    if (ctx) showSnack(ctx, u"Could not switch school: "_s + cpErrorText(e));
  }
}

SchoolScopedPage::SchoolScopedPage(Builder builder, QString actionText, QString title, QWidget *parent)
    : QWidget(parent), builder_(std::move(builder)), action_(std::move(actionText)), title_(std::move(title)) {
  setObjectName(u"schoolScopedPage"_s);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
}

// The session is looked up here rather than in the constructor because the page may not yet have
// its place in the widget tree then. Once found, it is connected a single time, and later shows
// return early.
void SchoolScopedPage::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  if (session_) return;
  session_ = sessionOf(this);
  if (session_) connect(session_, &Session::changed, this, &SchoolScopedPage::rebuild);
  rebuild();
}

QWidget *SchoolScopedPage::placeholder() {
  auto *page = new QWidget;
  page->setObjectName(u"schoolScopePlaceholder"_s);
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(0, 0, 0, 0);
  col->addWidget(new KvAppBar({.title = title_}));
  col->addStretch(1);
  auto *icon = new PlatformIconBox(u"building"_s, 72);
  col->addWidget(icon, 0, Qt::AlignHCenter);
  auto *ask = plainLine(u"Pick a school to "_s + action_ + u"."_s, nullptr, Kv::ink, 16, 700);
  ask->setAlignment(Qt::AlignCenter);
  ask->setWordWrap(true);
  col->addWidget(ask);
  auto *note = plainLine(u"Whatever you do here lands in that school."_s, nullptr, Kv::muted, 13, 400);
  note->setAlignment(Qt::AlignCenter);
  note->setWordWrap(true);
  col->addWidget(note);
  auto *choose = new QPushButton(u"Choose a school"_s);
  choose->setObjectName(u"chooseSchool"_s);
  choose->setProperty("kind", u"filled"_s);
  QPointer<SchoolScopedPage> self(this);
  connect(choose, &QPushButton::clicked, this, [self] {
    if (self) pickPlatformSchool(self);
  });
  col->addSpacing(8);
  col->addWidget(choose, 0, Qt::AlignHCenter);
  col->addStretch(2);
  return page;
}

// Clearing both the remembered school and the body gets past the early return in rebuild, which
// would otherwise keep the body for an unchanged school.
void SchoolScopedPage::restart() {
  builtFor_.reset();
  if (body_) body_->deleteLater();
  body_ = nullptr;
  rebuild();
}

// Called on first show, on every session change and by restart. For the superadmin role it updates
// the strip each time, but replaces the body only when the entered school differs.
void SchoolScopedPage::rebuild() {
  const bool platform = session_ && session_->role() && *session_->role() == u"superadmin";
  if (!platform) {
    // other roles get the screen alone, built once
    if (builtOnce_) return;
    builtOnce_ = true;
    screen_ = builder_(this);
    column_->addWidget(screen_);
    return;
  }
  const std::optional<EnteredSchool> &entered = session_->enteredSchool();
  // The strip is made once and added before any body, which keeps it on top. Later calls only
  // change its text.
  if (!strip_) {
    QPointer<SchoolScopedPage> self(this);
    auto *frame = new TapFrame([self] {
      if (self) pickPlatformSchool(self);
    });
    frame->setObjectName(u"schoolStrip"_s);
    frame->setAutoFillBackground(true);
    QPalette tint = frame->palette();
    tint.setColor(QPalette::Window, QColor(0xEEF4FF));
    frame->setPalette(tint);
    frame->setFocusPolicy(Qt::StrongFocus);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(16, 8, 16, 8);
    auto *icon = new QLabel;
    icon->setPixmap(kvKeyPixmap(u"building"_s, kvColor(Kv::brand), 18, devicePixelRatioF()));
    row->addWidget(icon);
    auto *text = plainLine(QString(), nullptr, Kv::ink, 13, 600);
    text->setObjectName(u"actingIn"_s);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    auto *change = plainLine(u"Change"_s, nullptr, Kv::brand, 13, 700);
    row->addWidget(change);
    strip_ = frame;
    column_->addWidget(strip_);
  }
  const QString acting =
      entered ? u"Acting in "_s + entered->name : u"Platform — no school chosen"_s;
  strip_->findChild<QLabel *>(u"actingIn"_s)->setText(acting);
  strip_->setAccessibleName(acting + u". Change school"_s);
  const std::optional<QString> now = entered ? std::optional<QString>(entered->id) : std::nullopt;
  // A session change that leaves the school alone must not discard what the user is doing in the
  // screen. The body test matters on the first run: with no school entered both ids are absent and
  // equal, yet the placeholder still has to be built.
  if (body_ && builtFor_ == now) return;
  if (body_) body_->deleteLater();
  // Cleared so that screen() gives nothing while the placeholder is up, and never the widget being
  // deleted.
  screen_ = nullptr;
  builtFor_ = now;
  if (now) {
    screen_ = builder_(this);
    body_ = screen_;
  } else {
    body_ = placeholder();
  }
  column_->addWidget(body_, 1);
}

} // namespace kavrel::superadmin
