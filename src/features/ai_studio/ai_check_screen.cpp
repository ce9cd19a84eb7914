/*
 * Draws the teacher's tasks as cards that open into their hand-ins, and keeps both levels in step
 * with the server. fetch() passes rows to present(), which stores them and calls redraw(); that
 * reuses cards by task id and hands them the new row through TaskCard::update(). Opening a card
 * loads its hand-ins, and a timer repeats the load while one of them is pending. After a write the
 * card re-reads its hand-ins first, then the task list, so the header counts follow. Coroutines
 * here that go on using their widget after a wait test a QPointer first, as it may be gone by
 * then.
 */
#include "features/ai_studio/ai_check_screen.h"

#include "core/api/kavrel_api.h"
#include "core/values/count_text.h"
#include "core/values/field_read.h"
#include "features/ai_studio/draft_form.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/platform_glue.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/clamp_text.h"
#include "features/common/flow_layout.h"
#include "features/common/tap_frame.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::ai_studio {

namespace {

} // namespace

KvChip *checkChip(const QString &label, CheckTone tone, QWidget *parent) {
  if (tone == CheckTone::good) return studioChip(label, KvTone::ok, parent);
  if (tone == CheckTone::middling) return studioChip(label, KvTone::warn, parent);
  // poor has no test of its own: it falls through to danger, as would a tone added later without a
  // branch here.
  return studioChip(label, KvTone::danger, parent);
}

QProgressBar *checkSpinner(QWidget *parent) {
  auto *bar = new QProgressBar(parent);
  // A range of 0 to 0 makes Qt draw a busy bar without a percentage, for waits of unknown length.
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setFixedHeight(4);
  return bar;
}

QString checkDate(const Json &value) { return dayMonth(studioDate(value), true); }

// ---- screen -----------------------------------------------------------------------------

AiCheckScreen::AiCheckScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"aiCheckScreen"_s);
  setHeader(new KvAppBar({.title = u"AI Assignment Check"_s, .actions = {refreshButton()}}, this));
  // studioColumn() fills column_ through its argument, so it has to run before column_ is read
  // below.
  QWidget *page = studioColumn(column_);
  QWidget *inner = column_->parentWidget();
  column_->addWidget(plainLine(u"The AI reads every hand-in — typed answers, photos and PDFs — and suggests a mark with "
                               "feedback, against your marking guide when the assignment has one. You accept, change or "
                               "re-check each mark."_s,
                               inner, Kv::secondary, 13));
  segmentsHost_ = new QWidget(inner);
  auto *seg = new QVBoxLayout(segmentsHost_);
  seg->setContentsMargins(0, 0, 0, 0);
  column_->addWidget(segmentsHost_);
  auto *listHost = new QWidget(inner);
  list_ = new QVBoxLayout(listHost);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(0);
  column_->addWidget(listHost);
  column_->addStretch(1);
  setContent(page);
  // Nothing is loaded yet: tasks_ and error_ are both unset, so this first pass draws the segments
  // and a spinner.
  redraw();
}

void AiCheckScreen::showEvent(QShowEvent *e) {
  if (!scopeAsked_) {
    // A widget can be shown many times. The flag is set before the call, so the scope is asked for
    // once, and a failed load is not repeated on later shows.
    scopeAsked_ = true;
    loadScope();
  }
  LoadingScreen::showEvent(e);
}

// The scope only adds a line of text to the cards, so a failure is swallowed and they go without
// it. On success redraw() fills the line into cards that were drawn before the scope arrived.
QCoro::Task<void> AiCheckScreen::loadScope() {
  QPointer self(this);
  try {
    StudioScope scope = co_await StudioScope::load(this);
    if (!self) co_return;
    scope_ = std::make_shared<const StudioScope>(std::move(scope));
    redraw();
  } catch (...) {
  }
}

QCoro::Task<Json> AiCheckScreen::fetch() {
  KavrelApi *api = studioApiOf(this);
  // Without an API the result is a marker object, not an exception, so present() still runs and
  // settles what is shown.
  if (!api) co_return Json{{"failed", true}};
  AiStudioApi studio(freshRead() ? api->client.fresh() : api->client);
  Json rows = co_await studioRows(studio.homeworkTasks());
  co_return rows;
}

void AiCheckScreen::present(const Json &data) {
  // Success must clear error_ too: redraw() looks at error_ before tasks_, so a leftover message
  // would hide the rows just loaded.
  if (takeStudioRows(data, tasks_)) error_.reset();
  else error_ = u"Couldn't load your assignments. Please refresh."_s;
  redraw();
}

// openId_ holds a single id, so one task is open at a time. With A open, a tap on B stores B, and
// the redraw updates A with open = false, which stops its timer; a second tap on B closes it.
void AiCheckScreen::toggle(const QString &taskId) {
  if (openId_ == taskId) openId_.reset();
  else openId_ = taskId;
  redraw();
}

void AiCheckScreen::redraw() {
  auto *seg = static_cast<QVBoxLayout *>(segmentsHost_->layout());
  clearLayout(seg);
  const std::vector<Json> all = tasks_.value_or(std::vector<Json>{});
  QPointer self(this);
  // The segments are built anew on each pass because the first label carries the count. Index 0
  // means "To mark", index 1 the full list.
  auto *segments = new PlatformSegments({u"To mark ("_s + QString::number(toMarkTotal(all)) + u')', u"All assignments"_s},
                                        toMarkOnly_ ? 0 : 1,
                                        [self](int i) {
                                          if (!self) return;
                                          self->toMarkOnly_ = i == 0;
                                          // redraw() clears the layout that holds this control, so
                                          // it waits for the next turn of the event loop instead
                                          // of running inside the control's own callback.
                                          QTimer::singleShot(0, self, [self] {
                                            if (self) self->redraw();
                                          });
                                        },
                                        segmentsHost_);
  segments->setObjectName(u"checkSegments"_s);
  seg->addWidget(segments);

  // cards stay (with what was typed into them) while their task is shown
  for (int i = list_->count() - 1; i >= 0; --i) {
    // Going from the end keeps the lower indexes valid while items are taken out. takeAt() gives
    // up the layout item but leaves its widget alive under the same parent, which is how task
    // cards survive; the item itself is then ours to delete.
    QLayoutItem *item = list_->takeAt(i);
    if (QWidget *w = item->widget(); w && !qobject_cast<TaskCard *>(w)) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  QWidget *host = list_->parentWidget();
  QSet<QString> shown;
  // An error comes first, then "not loaded yet", then the list. In the first two branches shown
  // stays empty, so the sweep at the end drops the cached cards as well.
  if (error_) {
    auto *note = new Note(*error_, KvIcon::cloudOff, host);
    note->setObjectName(u"checkError"_s);
    list_->addWidget(note);
  } else if (!tasks_) {
    list_->addWidget(checkSpinner(host));
  } else {
    const std::vector<Json> visible = checkTasks(*tasks_, toMarkOnly_);
    if (visible.empty()) {
      auto *note = new Note(toMarkOnly_ ? u"Nothing waiting to be marked. Hand-ins appear here as students submit."_s
                                        : u"No published assignments. Send one from AI Assignments or Assignments."_s,
                            KvIcon::checkCircle, host);
      note->setObjectName(u"checkEmpty"_s);
      list_->addWidget(note);
    }
    for (const Json &task : visible) {
      const QString id = fieldText(task, "id");
      shown.insert(id);
      // value() gives null for an id not seen before, and a card is then made and remembered under
      // it.
      TaskCard *card = cards_.value(id);
      if (!card) {
        card = new TaskCard(task, this, host);
        cards_.insert(id, card);
      }
      // The card's constructor leaves head and body empty; this call draws a new card for the
      // first time and refreshes a kept one.
      card->update(task, scope_ ? scope_->scopeLine(task) : QString(), openId_ == id);
      card->show();
      list_->addWidget(card);
    }
  }
  for (auto it = cards_.begin(); it != cards_.end();) {
    if (!shown.contains(it.key())) {
      it.value()->hide();
      // deleteLater() and not delete, because a redraw can start inside the tap handler of one of
      // these cards. erase() returns the next entry, so the iterator is advanced by hand only when
      // the card is kept.
      it.value()->deleteLater();
      it = cards_.erase(it);
    } else {
      ++it;
    }
  }
}

// ---- task card --------------------------------------------------------------------------

TaskCard::TaskCard(Json task, AiCheckScreen *screen, QWidget *parent) : QWidget(parent), task_(std::move(task)), screen_(screen) {
  setObjectName(u"taskCard"_s);
  poll_ = new QTimer(this);
  poll_->setObjectName(u"subsPoll"_s);
  // Single-shot, and started again by loadSubs() after a reply: the four seconds count from the
  // end of a read, so a slow server does not get a queue of timed reads.
  poll_->setSingleShot(true);
  poll_->setInterval(4000);
  QPointer self(this);
  connect(poll_, &QTimer::timeout, this, [self] {
    if (self) self->loadSubs();
  });
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  auto *headHost = new QWidget(inner);
  head_ = new QVBoxLayout(headHost);
  head_->setContentsMargins(0, 0, 0, 0);
  // the header is the card's own face, not a tile of its own
  auto *tap = new TapFrame([self] {
    if (self && self->screen_) self->screen_->toggle(self->id());
  });
  tap->setObjectName(u"taskHeader"_s);
  auto *tapBox = new QVBoxLayout(tap);
  tapBox->setContentsMargins(0, 0, 0, 0);
  tapBox->addWidget(headHost);
  col->addWidget(tap);
  auto *bodyHost = new QWidget(inner);
  body_ = new QVBoxLayout(bodyHost);
  body_->setContentsMargins(0, 0, 0, 0);
  body_->setSpacing(8);
  col->addWidget(bodyHost);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new KvCard(inner));
}

QString TaskCard::id() const { return fieldText(task_, "id"); }

void TaskCard::update(Json task, const QString &scopeText, bool open) {
  task_ = std::move(task);
  scopeText_ = scopeText;
  // Hand-ins are loaded on the step from closed to open, not on each update of an open card. On
  // closing, the timer stops, and a read still under way finds open_ false and does not start it
  // again.
  const bool opening = open && !open_;
  open_ = open;
  if (!open) poll_->stop();
  if (opening) loadSubs();
  redraw();
}

QCoro::Task<void> TaskCard::loadSubs() {
  KavrelApi *api = studioApiOf(this);
  if (!api) co_return;
  QPointer self(this);
  // Stays empty when the read throws, which tells a failed read from a successful one with no
  // hand-ins.
  std::optional<std::vector<Json>> got;
  try {
    const QString taskId = id();
    // past the cache: a watch for the AI's marks must see what the server holds now
    ErpApi fresh(api->client.fresh());
    got = co_await fresh.homeworkSubmissions(taskId);
  } catch (...) {
  }
  if (!self) co_return;
  const auto anyPending = [this] {
    return subs_ && std::any_of(subs_->begin(), subs_->end(), [](const Json &s) { return fieldText(s, "ai_status") == u"pending"_s; });
  };
  if (!got) {
    // one failed read while the AI still works must not end the watch for its marks
    if (open_ && anyPending()) poll_->start();
    if (!subs_) subs_ = std::vector<Json>{};
    redraw();
    co_return;
  }
  subs_ = std::move(*got);
  // A load started by refresh() can finish while the timer is still counting. Stopping it first
  // gives the next read a full wait, and ends the watch once nothing is pending.
  poll_->stop();
  if (open_ && anyPending()) poll_->start();
  redraw();
}

// Hand-in cards get this as their change callback, so one changed mark also reloads the task row
// behind the "to mark" chip. The screen is held by a QPointer and tested after the wait.
QCoro::Task<void> TaskCard::refresh() {
  QPointer self(this);
  co_await loadSubs();
  if (!self || !screen_) co_return;
  co_await screen_->loadTasks();
}

void TaskCard::redraw() {
  clearLayout(head_);
  QWidget *headHost = head_->parentWidget();
  auto *row = new QHBoxLayout;
  auto *chevron = new QLabel(headHost);
  chevron->setPixmap(kvKeyPixmap(open_ ? u"chevron-down"_s : u"chevron"_s, kvColor(Kv::muted), 18, devicePixelRatioF()));
  row->addWidget(chevron, 0, Qt::AlignTop);
  auto *texts = new QVBoxLayout;
  const QString title = fieldText(task_, "title");
  auto *name = new ClampText(title, 1, headHost);
  name->setFont(kvFont(15, 700));
  texts->addWidget(name);
  // Parts without a value are left out and the count closes the line. With scope "8A", a due date
  // of 05 Mar and 20 marks it reads "8A · due 05 Mar · out of 20 · 3 handed in"; with none of
  // them, "3 handed in".
  QStringList parts;
  if (!scopeText_.isEmpty()) parts << scopeText_;
  if (const QString due = checkDate(task_.value("due_date", Json())); !due.isEmpty()) parts << u"due "_s + due;
  if (task_.contains("max_marks") && !task_["max_marks"].is_null()) parts << u"out of "_s + fieldText(task_, "max_marks");
  QString sub = parts.join(u" · "_s);
  if (!sub.isEmpty()) sub += u" · "_s;
  // A missing or unreadable count is taken as 0, which also keeps "Check all with AI" disabled
  // below.
  const std::optional<qint64> handed = readWhole(task_.value("submissions_count", Json()));
  sub += QString::number(handed.value_or(0)) + u" handed in"_s;
  auto *subtitle = new ClampText(sub, 2, headHost);
  subtitle->setFont(kvFont(12.5));
  texts->addWidget(subtitle);
  row->addLayout(texts, 1);
  const qint64 pending = pendingOf(task_);
  row->addWidget(pending < 1 ? checkChip(u"All marked"_s, CheckTone::good, headHost) : checkChip(QString::number(pending) + u" to mark"_s, CheckTone::middling, headHost), 0,
                 Qt::AlignTop);
  head_->addLayout(row);
  // The title and subtitle are drawn as children of the frame, so their text is copied to the
  // frame, the part that takes the tap, for screen readers.
  if (auto *tap = findChild<TapFrame *>(u"taskHeader"_s)) {
    tap->setAccessibleName(title);
    tap->setAccessibleDescription(sub);
  }

  // hand-in cards are kept; everything else of the body is drawn again
  for (int i = body_->count() - 1; i >= 0; --i) {
    QLayoutItem *item = body_->takeAt(i);
    if (QWidget *w = item->widget(); w && !qobject_cast<SubmissionCard *>(w)) {
      w->hide();
      w->deleteLater();
    } else if (QLayout *l = item->layout()) {
      // The button row is a nested layout, not a widget. Its buttons are cleared first, since
      // deleting a layout leaves its widgets behind on the parent.
      clearLayout(l);
    }
    delete item;
  }
  QWidget *bodyHost = body_->parentWidget();
  bodyHost->setVisible(open_);
  QSet<QString> shown;
  if (open_) {
    auto *rule = new QFrame(bodyHost);
    rule->setFrameShape(QFrame::HLine);
    body_->addWidget(rule);
    auto *actions = new QHBoxLayout;
    auto *check = studioButton(u"Check all with AI"_s, "filled", u"checkAll"_s, bodyHost);
    check->setEnabled(!checking_ && handed.value_or(0) > 0);
    QPointer self(this);
    connect(check, &QPushButton::clicked, this, [self] {
      if (self) self->checkAll();
    });
    actions->addWidget(check);
    const std::vector<Json> acceptable = subs_ ? acceptableSubs(*subs_) : std::vector<Json>{};
    if (!acceptable.empty()) {
      const qint64 n = qint64(acceptable.size());
      auto *accept = studioButton(u"Accept "_s + countText(n, u"high-confidence mark"_s), "outlined", u"acceptAll"_s, bodyHost);
      accept->setEnabled(!accepting_);
      // The list is captured by value: the marks accepted are those the label counted, even if a
      // timed read replaces subs_ meanwhile.
      connect(accept, &QPushButton::clicked, this, [self, acceptable] {
        if (self) self->acceptAll(acceptable);
      });
      actions->addWidget(accept);
    }
    actions->addStretch(1);
    body_->addLayout(actions);
    if (!subs_) {
      body_->addWidget(checkSpinner(bodyHost));
    } else if (subs_->empty()) {
      auto *note = new Note(u"Nobody has handed this in yet."_s, KvIcon::document, bodyHost);
      note->setObjectName(u"noHandIns"_s);
      body_->addWidget(note);
    } else {
      for (const Json &s : *subs_) {
        const QString sid = fieldText(s, "id");
        shown.insert(sid);
        SubmissionCard *card = cards_.value(sid);
        if (!card) {
          card = new SubmissionCard(s, [self]() -> QCoro::Task<void> {
            if (self) co_await self->refresh();
          }, bodyHost);
          cards_.insert(sid, card);
        } else {
          // A known hand-in gets its new row in place, so the repeated reads do not swap the card
          // out while the teacher is using it.
          card->setSub(s);
        }
        card->show();
        body_->addWidget(card);
      }
    }
  }
  for (auto it = cards_.begin(); it != cards_.end();) {
    // On a closed card shown is empty, so its hand-in cards are hidden but kept for the next
    // opening. While it is open, a card whose id is no longer listed is deleted.
    if (!shown.contains(it.key()) && !open_) {
      it.value()->hide();
      ++it;
    } else if (!shown.contains(it.key())) {
      it.value()->hide();
      it.value()->deleteLater();
      it = cards_.erase(it);
    } else {
      ++it;
    }
  }
}

QCoro::Task<void> TaskCard::checkAll() {
  KavrelApi *api = studioApiOf(this);
  if (!api || checking_) co_return;
  QPointer self(this);
  // Set before the first wait, so a second press returns at the guard above; the redraw also
  // disables the button.
  checking_ = true;
  redraw();
  std::exception_ptr failure;
  std::optional<qint64> queued;
  try {
    const QString taskId = id();
    ErpApi erp(once(this, api->client));
    const Json reply = co_await erp.aiCheckHomework(taskId);
    // A reply without "queued" counts as 0 and a number is cut to a whole one, but another type,
    // such as the text "3", is reported as a format error.
    const Json q = reply.is_object() ? reply.value("queued", Json()) : Json();
    if (q.is_null()) queued = 0;
    else if (q.is_number()) queued = qint64(q.get<double>());
    else throw ApiFormatError(200);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    studioSnack(self.data(), studioError(failure));
  } else {
    studioSnack(self.data(), u"The AI is reading "_s + countText(*queued, u"hand-in"_s) + u". Marks appear as each is done."_s);
  }
  checking_ = false;
  redraw();
  // The reload picks up the new states, and a hand-in it finds pending starts the timer.
  if (!failure) co_await refresh();
}

// The list is taken by value because the coroutine outlives the click that started it; a reference
// could dangle after the first wait.
QCoro::Task<void> TaskCard::acceptAll(std::vector<Json> subs) {
  KavrelApi *api = studioApiOf(this);
  if (!api || accepting_) co_return;
  QPointer self(this);
  accepting_ = true;
  redraw();
  std::exception_ptr failure;
  for (const Json &s : subs) {
    Json body = Json{{"grade", ss(aiMarkOf(s).value_or(QString()))}, {"feedback", ss(fieldText(s, "ai_feedback"))}};
    const QString sid = fieldText(s, "id");
    try {
      // a retry after a part-way failure replays the reviews already stored
      ErpApi erp(onceParts(this, api->client));
      co_await erp.reviewHomeworkSubmission(sid, std::move(body));
    } catch (...) {
      failure = std::current_exception();
    }
    // Reviews go one after another and stop at the first failure: if the second of three fails,
    // the first stays stored and the third is not sent. The self test also guards the next use of
    // this in the loop.
    if (!self || failure) break;
  }
  if (!self) co_return;
  // Called only after full success, so that a retry can still replay what was stored.
  if (!failure) onceDone(this);
  if (failure) studioSnack(self.data(), studioError(failure));
  else studioSnack(self.data(), u"Accepted "_s + countText(qint64(subs.size()), u"high-confidence mark"_s) + u'.');
  accepting_ = false;
  redraw();
  // Runs after a failure too, because earlier reviews in the list may already have been stored.
  co_await refresh();
}

} // namespace kavrel::ai_studio
