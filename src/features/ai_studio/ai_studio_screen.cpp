/*
 * Builds the tool list from three reads and opens the page of the tapped tool. fetch() packs the
 * AI policy, the provider's state and the notes into one Json, present() copies them into members,
 * and redraw() rebuilds the whole column from those members alone. A change of state therefore
 * means setting a member and drawing again, not editing a widget. A tap runs open(), which gets
 * the page from screenFor() and pushes it; the end of that page leads back to a reload.
 */
#include "features/ai_studio/ai_studio_screen.h"

#include "core/access/module_access.h"
#include "core/api/kavrel_api.h"
#include "core/content/ai_studio.h"
#include "features/ai_assist/ai_chat_screen.h"
#include "features/ai_studio/ai_assignments_screen.h"
#include "features/ai_studio/ai_check_screen.h"
#include "features/ai_studio/ai_quiz_builder_screen.h"
#include "features/ai_studio/my_notes_screen.h"
#include "features/ai_studio/draft_form.h"
#include "features/ai_studio/studio_kit.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/tap_frame.h"
#include "features/shell/route_table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::ai_studio {

using ai_assist::AiChatScreen;
using ai_assist::ChatArgs;
using ai_assist::AiMode;

namespace {

// The icon pointer is not owned: lookOf() fills it with string literals, which live as long as the
// program, so a look can be copied freely.
struct ToolLook {
  const char *icon;
  Argb ink;
  Argb tile;
};

// An id without a row of its own falls through to the last look. "assistant" gets its icon that
// way, and so would a newly added tool until it has a row here.
ToolLook lookOf(const QString &id) {
  if (id == u"quiz"_s) return {"exam", opaque(0x047857), opaque(0xECFDF5)};
  if (id == u"assignments"_s) return {"edit", opaque(0xB45309), opaque(0xFFFBEB)};
  if (id == u"check"_s) return {"check-circle", opaque(0x7C3AED), opaque(0xF3EEFF)};
  if (id == u"lab"_s) return {"activities", opaque(0x0891B2), opaque(0xE0F2FE)};
  return {"communication", opaque(0x0A55EB), opaque(0xE7EEFE)};
}

// Turns a failed read into nullopt, so that one failure does not cost the page the other two
// answers. The task is awaited inside the try; awaited outside, its exception would pass this
// handler by.
template <typename T> QCoro::Task<std::optional<Json>> orNone(QCoro::Task<T> task) {
  try {
    co_return Json(co_await std::move(task));
  } catch (...) {
    co_return std::nullopt;
  }
}

QWidget *iconSquare(const char *icon, Argb ink, Argb tile, QWidget *parent) {
  auto *box = new QLabel(parent);
  box->setFixedSize(44, 44);
  box->setAlignment(Qt::AlignCenter);
  // The pixmap is made for the parent's pixel ratio, so it stays sharp on a scaled display.
  box->setPixmap(kvKeyPixmap(QString::fromLatin1(icon), kvColor(ink), 22, parent->devicePixelRatioF()));
  box->setStyleSheet(u"background: %1; border-radius: 14px;"_s.arg(kvCss(tile)));
  return box;
}

ChatArgs assistantArgs() {
  ChatArgs a;
  a.mode = AiMode::assistant;
  a.title = u"AI Assistant"_s;
  a.blurb = u"Answers from your timetable, classes and assignments — and helps you plan, explain and draft."_s;
  a.showHistory = true;
  a.suggestions = {u"Which of my classes has the most overdue assignments?"_s,
                   u"Plan a 40-minute lesson on the topic I'm teaching next."_s,
                   u"Explain photosynthesis for Class 7 with an everyday analogy."_s,
                   u"Write three exit-ticket questions on fractions."_s,
                   u"Which students in my classes were absent most this month?"_s,
                   u"Draft a note to parents about the upcoming unit test."_s};
  return a;
}

} // namespace

AiStudioScreen::AiStudioScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"aiStudioScreen"_s);
  setAutoFillBackground(true);
  setHeader(new KvAppBar({.title = u"AI Studio"_s, .actions = {refreshButton()}}, this));
  // studioColumn() sets column_ through its reference parameter, so nothing may use column_ before
  // this line.
  setContent(studioColumn(column_));
  column_->setSpacing(8);
  // The first drawing, before any data: loaded_ is still false and notes_ unset, which gives the
  // progress bar and "Checking your notes…".
  redraw();
}

// The pages made here have no parent, so whoever calls this must hand them on. The result is null
// when the teacher's routes hold no "/ai/lab", and a caller has to test for that. The context is
// passed on to the lab's builder and not used for the other pages.
QWidget *AiStudioScreen::screenFor(const QString &toolId, QWidget *context) {
  if (toolId == u"assistant"_s) return new AiChatScreen(assistantArgs());
  if (toolId == u"quiz"_s) return new AiQuizBuilderScreen;
  if (toolId == u"assignments"_s) return new AiAssignmentsScreen;
  if (toolId == u"check"_s) return new AiCheckScreen;
  if (toolId == u"lab"_s) {
    // the lab lives in the admissions records group, which loads on its first opening
    const RouteTable routes = nativeBuildersFor(u"teacher"_s);
    if (auto it = routes.find(u"/ai/lab"_s); it != routes.end()) return it->second(context);
    return nullptr;
  }
  return new MyNotesScreen;
}

// Without an app scope or an access object the answer is yes, so entries are shown, not hidden,
// while there is nothing to ask.
bool AiStudioScreen::allows(const QString &module, const QString &href) const {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->access) return true;
  return scope->access->allowed(module, href);
}

// A missing api throws and fails the whole load, unlike a failed single read, which orNone()
// absorbs.
QCoro::Task<Json> AiStudioScreen::fetch() {
  KavrelApi *api = studioApiOf(this);
  if (!api) throw ApiError(0, ApiError::noAnswer);
  ApiClient &client = freshRead() ? api->client.fresh() : api->client;
  AiStudioApi studio(client);
  AiApi ai(client);
  // A QCoro task starts when it is created, so all three reads are under way before the first
  // co_await and the wait is about as long as the slowest. The studio and ai objects are locals of
  // this coroutine and so outlive the reads that use them.
  auto policyRead = orNone(studio.aiPolicy());
  auto providerRead = orNone(ai.provider());
  auto notesRead = orNone(studio.myNotes());
  const std::optional<Json> policy = co_await std::move(policyRead);
  const std::optional<Json> provider = co_await std::move(providerRead);
  const std::optional<Json> notes = co_await std::move(notesRead);
  // All three keys are written even after failures, because present() indexes them directly. A
  // failed notes read becomes an empty array and counts as no notes; a failed policy or provider
  // read becomes null.
  co_return Json{{"policy", policy.value_or(Json())}, {"provider", provider.value_or(Json())}, {"notes", notes.value_or(Json::array())}};
}

void AiStudioScreen::present(const Json &data) {
  loaded_ = true;
  // Emptied first, so that a reload whose policy read failed does not keep the policy of the load
  // before.
  policy_.reset();
  if (data["policy"].is_object()) policy_ = data["policy"];
  const Json &provider = data["provider"];
  // The banner needs an explicit boolean: {"live": false} turns it on, while null, a missing key
  // or a text value leaves it off. A provider read that failed therefore does not announce that AI
  // is off.
  aiOff_ = provider.is_object() && provider.contains("live") && provider["live"].is_boolean() && !provider["live"].get<bool>();
  notes_ = std::vector<Json>{};
  if (data["notes"].is_array())
    for (const Json &n : data["notes"])
      if (n.is_object()) notes_->push_back(n);
  // This runs after each load, and the unique connection keeps repeated loads from stacking up
  // redraws. Qt supports that flag for member functions but not for lambdas, so the slot has to
  // stay a method.
  if (AppScope *scope = AppScope::of(this); scope && scope->access)
    connect(scope->access, &ModuleAccess::changed, this, &AiStudioScreen::redraw, Qt::UniqueConnection);
  redraw();
}

// Callable at any time, since it reads only members and tolerates those not loaded yet. The click
// handlers hold a QPointer because a tap may arrive when the screen is already gone.
void AiStudioScreen::redraw() {
  clearLayout(column_);
  QWidget *host = column_->parentWidget();
  column_->addWidget(plainLine(u"AI that works from your own classes and notes. Everything it writes is a draft until you send it."_s,
                               host, Kv::secondary, 13));
  if (aiOff_)
    column_->addWidget(studioBanner(u"AI is not switched on for this school yet, so drafts and marking will not run. Your "
                                    "administrator can enable it."_s,
                                    host));
  QPointer self(this);
  if (!loaded_) {
    auto *wait = new QProgressBar(host);
    wait->setRange(0, 0);
    wait->setTextVisible(false);
    wait->setFixedHeight(4);
    column_->addWidget(wait);
  } else {
    const auto tools = studioToolsFor(policy_, [self](const QString &m, const QString &h) { return !self || self->allows(m, h); });
    for (const StudioTool &tool : tools) {
      const ToolLook look = lookOf(tool.id);
      auto *inner = new QWidget(host);
      auto *row = new QHBoxLayout(inner);
      row->setContentsMargins(14, 12, 14, 12);
      row->setSpacing(12);
      row->addWidget(iconSquare(look.icon, look.ink, look.tile, inner), 0, Qt::AlignTop);
      auto *texts = new QVBoxLayout;
      texts->setSpacing(2);
      texts->addWidget(plainLine(tool.title, inner, Kv::ink, 15, 700));
      texts->addWidget(plainLine(tool.blurb, inner, Kv::secondary, 12.5));
      row->addLayout(texts, 1);
      auto *arrow = new QLabel(inner);
      arrow->setPixmap(kvKeyPixmap(u"open-in-new"_s, kvColor(Kv::muted), 18, devicePixelRatioF()));
      row->addWidget(arrow);
      // Copied for the click handler: tool refers into a vector that ends with this call.
      const QString id = tool.id;
      auto *tile = new TapFrame(inner, [self, id] {
        if (self) self->open(id);
      });
      tile->setObjectName(u"tool_"_s + id);
      tile->setAccessibleName(tool.title);
      tile->setAccessibleDescription(tool.blurb);
      column_->addWidget(tile);
    }
    if (tools.empty()) {
      auto *note = new Note(u"Your school's plan includes no AI tools."_s, KvIcon::warning, host);
      note->setObjectName(u"noTools"_s);
      column_->addWidget(note);
    }
  }
  // Drawn outside the loaded_ test, so the way to the notes is there while the tools are still
  // being read.
  if (allows(u"class"_s, u"/notes"_s)) {
    auto *inner = new QWidget(host);
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(14, 12, 14, 12);
    const QString line = notes_ ? notesReadyLine(*notes_) : u"Checking your notes…"_s;
    auto *text = plainLine(line, inner, Kv::secondary, 13);
    text->setObjectName(u"notesLine"_s);
    row->addWidget(text, 1);
    row->addWidget(plainLine(u"My Notes"_s, inner, Kv::brand, 13, 700));
    auto *tile = new TapFrame(inner, [self] {
      if (self) self->open(u"notes"_s);
    });
    tile->setObjectName(u"notesRow"_s);
    tile->setAccessibleName(u"My Notes"_s);
    tile->setAccessibleDescription(line);
    column_->addWidget(tile);
  }
  column_->addStretch(1);
}

// Does nothing without a navigator or a page. The destroyed connection has this screen as its
// context, so Qt drops it if the screen goes first.
void AiStudioScreen::open(const QString &toolId) {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->navigator) return;
  QWidget *page = screenFor(toolId, this);
  if (!page) return;
  QPointer self(this);
  // back on the home screen, the tool list and the notes line are read again
  connect(page, &QObject::destroyed, this, [self] {
    if (self) self->reload();
  });
  scope->navigator->push(page);
}

} // namespace kavrel::ai_studio
