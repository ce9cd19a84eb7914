/*
 * Supplies the shared widgets and small flows of the homework pages. The wait line is driven from
 * outside: start shows it, setText changes its words and stop hides it, while its Cancel button
 * hides it first and then signals. checkingPage sets such a line over a scrolled column and routes
 * that signal to the page. Picked files are filtered by size and number and turned into attachment
 * objects, the form addFileLines reads to draw its rows. Widgets take a Qt parent, which owns
 * them.
 */
#include "features/homework/homework_kit.h"

#include "core/session/session.h"
#include "core/values/json.h"
#include "features/common/app_scope.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/platform_glue.h"
#include "features/common/platform_widgets.h"
#include "features/common/date_pick.h"
#include "features/common/snack.h"
#include "features/teacher/desk_kit.h"
#include "features/teacher/teacher_data.h"
#include "features/homework/homework_logic.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace kavrel::homework {

KavrelApi *apiOf(const QWidget *w) {
  Session *s = teacher::sessionOf(w);
  return s ? &s->api : nullptr;
}

// ---- the AI wait line ----------------------------------------------------------------------

AiWait::AiWait(QWidget *parent) : QWidget(parent) {
  setObjectName(u"aiWait"_s);
  auto *line = new QHBoxLayout(this);
  line->setContentsMargins(0, 4, 0, 4);
  line->setSpacing(10);
  auto *bar = new QProgressBar(this);
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setFixedSize(56, 6);
  bar->setAccessibleName(u"Working"_s);
  line->addWidget(bar);
  text_ = teacher::deskText(QString(), 13, 500, Kv::secondary, this);
  text_->setObjectName(u"aiWaitText"_s);
  text_->setWordWrap(true);
  line->addWidget(text_, 1);
  cancel_ = new QPushButton(u"Cancel"_s, this);
  cancel_->setObjectName(u"aiCancel"_s);
  cancel_->setAccessibleName(u"Cancel the AI request"_s);
  // Stopping before the signal lets a handler start a new request at once: were the order
  // reversed, stop would hide the line that request had just shown. A click after the wait has
  // ended does nothing.
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (!running_) return;
    stop();
    Q_EMIT cancelled();
  });
  line->addWidget(cancel_);
  hide();
}

void AiWait::start(const QString &text) {
  running_ = true;
  text_->setText(text);
  show();
}

void AiWait::setText(const QString &text) { text_->setText(text); }

void AiWait::stop() {
  running_ = false;
  hide();
}

// ---- files ---------------------------------------------------------------------------------

void addFileLines(QVBoxLayout *column, const std::vector<Json> &files, std::function<void(int)> onRemove, QWidget *parent) {
  for (int i = 0; i < int(files.size()); ++i) {
    auto *row = new QWidget(parent);
    row->setObjectName(u"fileLine"_s);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    const QString type = textAt(files[size_t(i)], "type");
    auto *icon = new QLabel(row);
    icon->setPixmap(kvPixmap(type.contains(u"pdf"_s) ? KvIcon::document : KvIcon::image, Kv::brand, 20, row->devicePixelRatioF()));
    line->addWidget(icon);
    const QString name = textAt(files[size_t(i)], "name");
    auto *label = teacher::deskText(name, 14, 500, Kv::ink, row);
    label->setToolTip(plainToolTip(name));
    label->setMinimumWidth(60);
    line->addWidget(label, 1);
    if (onRemove) {
      auto *remove = new QPushButton(u"Remove"_s, row);
      remove->setObjectName(u"removeFile"_s);
      remove->setAccessibleName(u"Remove "_s + name);
      // The index is fixed when the row is built, so the rows must be rebuilt after each removal:
      // of three files, taking out 0 moves the last to 1 while its button would still pass 2.
      QObject::connect(remove, &QPushButton::clicked, row, [onRemove, i] { onRemove(i); });
      line->addWidget(remove);
    }
    column->addWidget(row);
  }
}

QCoro::Task<std::vector<Json>> pickAttachments(QWidget *context, QStringList extensions, qint64 limit, QString tooBig,
                                               QString (*typeOf)(const QString &), int room, QString tooMany) {
  if (room <= 0) {
    showSnack(context, tooMany);
    co_return {};
  }
  // The page can be closed while the picker is open, leaving the bare pointer dangling; this guard
  // turns null instead, so past the wait only it may be used.
  QPointer<QWidget> self(context);
  // a file past the limit comes back unread
  const std::vector<PickedFile> picked = co_await pickFiles(extensions, limit);
  std::vector<Json> out;
  bool leftOut = false;
  for (const PickedFile &f : picked) {
    // The flag is tested as well as the size, since an unread file can't be judged by its bytes. A
    // file of exactly the limit passes.
    if (f.skippedSize || f.bytes.size() > limit) {
      if (self) showSnack(self, f.name + tooBig);
      continue;
    }
    // Goes on rather than breaking off, so a later file that is too big is still named. With room
    // for 2 and four good files, the first two are kept and one message follows the loop.
    if (int(out.size()) >= room) {
      leftOut = true;
      continue;
    }
    out.push_back(attachmentOf(f.name, typeOf(f.name), f.bytes));
  }
  if (leftOut && self) showSnack(self, tooMany);
  co_return out;
}

QLabel *quotedFeedback(const QString &text, QWidget *parent) {
  auto *label = teacher::deskText(u"“"_s + text + u"”"_s, 14, 400, Kv::ink, parent);
  label->setObjectName(u"feedbackQuote"_s);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setItalic(true);
  label->setFont(font);
  return label;
}

void closePage(QWidget *page) {
  AppScope *scope = AppScope::of(page);
  // A page that can't be popped is deleted on return to the event loop, so this may be called from
  // one of its own buttons.
  if (scope && scope->navigator && scope->navigator->canPop(page)) scope->navigator->pop(page);
  else page->deleteLater();
}

// ---- the date field ------------------------------------------------------------------------

DateControl *hwDateField(const QString &label, const QString &value, std::function<QString()> firstDay,
                         std::function<void(QString)> onChanged, QWidget *parent) {
  const QDate day = parseIsoDate(value).value_or(QDate());
  auto *field = new DateControl({.label = label,
                                 .value = day,
                                 .unread = value,
                                 .emptyText = u"Select…"_s,
                                 .caption = DateCaption::line,
                                 .firstNow = [firstDay = std::move(firstDay)] {
                                   // Runs each time the control asks, so a first day that depends
                                   // on another field is current; no function or no readable day
                                   // gives an invalid date.
                                   return parseIsoDate(firstDay ? firstDay() : QString()).value_or(QDate());
                                 },
                                 .clearable = true,
                                 .onIsoChanged = std::move(onChanged),
                                 .faceName = u"hwDateField"_s},
                                parent);
  return field;
}

CheckingPage checkingPage(QWidget *parent, QVBoxLayout *&column, std::function<void()> onCancel) {
  auto *content = new QWidget(parent);
  auto *stack = new QVBoxLayout(content);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  auto *wait = new AiWait(content);
  wait->setContentsMargins(16, 0, 16, 0);
  QObject::connect(wait, &AiWait::cancelled, parent, std::move(onCancel));
  stack->addWidget(wait);
  stack->addWidget(teacher::deskScroll(column, 880), 1);
  return {content, stack, wait};
}

} // namespace kavrel::homework
