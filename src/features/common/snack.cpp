#include "features/common/snack.h"

#include "core/values/kv.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

namespace kavrel {

namespace {

QString last;
constexpr int shownMs = 4000;

class SnackBar : public QWidget {
public:
  explicit SnackBar(QWidget *window) : QWidget(window) {
    setObjectName(u"snack"_s);
    setAttribute(Qt::WA_StyledBackground, false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    label = plainLabel({}, this);
    label->setObjectName(u"snackText"_s);
    label->setWordWrap(true);
    label->setFont(kvFont(14, 500));
    setTextColor(label, Kv::white);
    row->addWidget(label, 1);
    action = new QPushButton(this);
    action->setObjectName(u"snackAction"_s);
    action->setProperty("kind", u"text"_s);
    action->setStyleSheet(u"QPushButton { color: %1; font-weight: 700; background: transparent; border: none; }"_s.arg(kvCss(Kv::outlineBorder)));
    action->hide();
    row->addWidget(action);
    QObject::connect(action, &QPushButton::clicked, this, [this] {
      hide();
      if (auto run = std::exchange(onAction, nullptr)) run();
    });
    timer = new QTimer(this);
    timer->setObjectName(u"snackTimer"_s);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, this, [this] { hide(); });
    window->installEventFilter(this);
  }

  void say(QWidget *near, const QString &text, const QString &actionLabel = {}, std::function<void()> run = nullptr, int ms = 0) {
    follow(screenOf(near));
    spoken(near);
    onAction = std::move(run);
    action->setText(actionLabel);
    action->setAccessibleName(actionLabel);
    action->setVisible(!actionLabel.isEmpty());
    label->setText(text);
    label->setAccessibleName(text);
    place();
    show();
    raise();
    // a snack with an action stays long enough to reach it; one that stays waits for its action,
    // a tap on it, or the next message
    stays = ms < 0;
    if (stays) timer->stop();
    else timer->start(ms > 0 ? ms : actionLabel.isEmpty() ? shownMs : 3 * shownMs);
  }

  QLabel *label;
  QPushButton *action;
  std::function<void()> onAction;
  QTimer *timer;
  bool stays = false;

protected:
  bool eventFilter(QObject *watched, QEvent *e) override {
    if (watched == parent() && e->type() == QEvent::Resize && isVisible()) place();
    // the control spoken of may be laid out after the message is raised, or move later
    if (watched == spokenOf_ && isVisible() &&
        (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::Show))
      place();
    // once the events of the change are through: a screen taken off its stack (gone back from)
    // hands the message to the screen now shown; one covered by another takes it away
    if (watched == screen_ && e->type() == QEvent::Hide && isVisible())
      QTimer::singleShot(0, this, [this] {
        if (!screen_ || !stack_ || stack_->indexOf(screen_) < 0) follow(stack_ ? stack_->currentWidget() : nullptr);
        else if (!screen_->isVisible()) hide();
      });
    return false;
  }
  void mousePressEvent(QMouseEvent *e) override {
    if (stays) hide();
    else e->ignore();
  }
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    paintRoundedBox(p, rect(), 10, Kv::ink, Kv::ink, 0);
  }

private:
  // The page of the window's outermost stack that holds `w`: the screen that raised the message.
  static QWidget *screenOf(QWidget *w) {
    QWidget *screen = nullptr;
    for (QWidget *at = w; at && !at->isWindow(); at = at->parentWidget())
      if (qobject_cast<QStackedWidget *>(at->parentWidget())) screen = at;
    return screen;
  }
  // A message raised by a control or text of a screen (not the screen itself) keeps clear of it.
  void spoken(QWidget *near) {
    if (spokenOf_) spokenOf_->removeEventFilter(this);
    spokenOf_ = near && !near->isWindow() && near != screen_ ? near : nullptr;
    if (spokenOf_) spokenOf_->installEventFilter(this);
  }
  void follow(QWidget *screen) {
    if (screen_) screen_->removeEventFilter(this);
    screen_ = screen;
    stack_ = screen ? qobject_cast<QStackedWidget *>(screen->parentWidget()) : nullptr;
    if (screen) screen->installEventFilter(this);
  }

public:
  QPointer<QWidget> screen_;
  QPointer<QStackedWidget> stack_;
  QPointer<QWidget> spokenOf_;

  void place() {
    const QWidget *w = parentWidget();
    const int width = std::min(w->width() - 32, 560);
    // asked before the bar is shown, isVisible() is false for its action too: the action's own
    // flag says whether it takes room beside the sentence
    const int actionRoom = action->isHidden() ? 0 : action->sizeHint().width() + layout()->spacing();
    label->setFixedWidth(std::max(0, width - 32 - actionRoom));
    const int height =
        layout()->heightForWidth(width) > 0 ? layout()->heightForWidth(width) : sizeHint().height();
    QRect at((w->width() - width) / 2, w->height() - height - 16, width, height);
    if (spokenOf_ && spokenOf_->isVisible()) {
      const QRect spoken(spokenOf_->mapTo(w, QPoint()), spokenOf_->size());
      // a whole page or panel given as the speaker is no control to keep clear of
      if (spoken.height() < w->height() / 2 && at.intersects(spoken)) {
        // above what it speaks of when there is room, else below it
        const int above = spoken.top() - height - 8;
        at.moveTop(above >= 0 ? above : std::min(spoken.bottom() + 8, w->height() - height));
      }
    }
    setGeometry(at);
  }
};

SnackBar *barOf(QWidget *near, bool create) {
  if (!near) return nullptr;
  QWidget *window = near->window();
  auto *bar = window->findChild<SnackBar *>(u"snack"_s, Qt::FindDirectChildrenOnly);
  if (!bar && create) bar = new SnackBar(window);
  return bar;
}

} // namespace

void showSnack(QWidget *near, const QString &text) {
  last = text;
  if (SnackBar *bar = barOf(near, true)) bar->say(near, text);
}

void showSnackFor(QWidget *near, const QString &text, int shownMs) {
  last = text;
  if (SnackBar *bar = barOf(near, true)) bar->say(near, text, {}, nullptr, shownMs);
}

void showSnack(QWidget *near, const QString &text, const QString &actionLabel, std::function<void()> action) {
  last = text;
  if (SnackBar *bar = barOf(near, true)) bar->say(near, text, actionLabel, std::move(action));
}

void showStickySnack(QWidget *near, const QString &text, const QString &actionLabel, std::function<void()> action) {
  last = text;
  if (SnackBar *bar = barOf(near, true)) bar->say(near, text, actionLabel, std::move(action), -1);
}

void hideSnack(QWidget *near) {
  if (SnackBar *bar = barOf(near, false)) bar->hide();
}

QWidget *snackRaisedOn(const QWidget *window) {
  auto *bar = window ? window->findChild<SnackBar *>(u"snack"_s, Qt::FindDirectChildrenOnly) : nullptr;
  if (!bar || !bar->isVisible()) return nullptr;
  return bar->screen_ ? bar->screen_.data() : bar->parentWidget();
}

QString lastSnack() { return last; }
void clearLastSnack() { last.clear(); }

} // namespace kavrel
