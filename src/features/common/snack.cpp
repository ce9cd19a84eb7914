#include "features/common/snack.h"

#include "core/values/kv.h"
#include "features/common/bottom_sheet.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/tap_frame.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <utility>

namespace kavrel {

namespace {

QString last;
constexpr int shownMs = 4000;

} // namespace

bool isPressable(const QWidget *w) {
  if (qobject_cast<const QLineEdit *>(w))
    return !qobject_cast<const QComboBox *>(w->parentWidget()) &&
           !qobject_cast<const QAbstractSpinBox *>(w->parentWidget());
  if (const auto *edit = qobject_cast<const QPlainTextEdit *>(w)) return !edit->isReadOnly();
  if (const auto *edit = qobject_cast<const QTextEdit *>(w)) return !edit->isReadOnly();
  return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QComboBox *>(w) ||
         qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const TapFrame *>(w) ||
         (qobject_cast<const QAbstractSlider *>(w) && !qobject_cast<const QScrollBar *>(w));
}

bool onScrollingPage(const QWidget *w, const QWidget *within) {
  for (const QWidget *p = w->parentWidget(); p && p != within; p = p->parentWidget())
    if (const auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget());
        area && area->viewport() == p)
      return true;
  return false;
}

namespace {

// The part of `w` shown in `window`: what its parents do not cut off.
QRect shownPart(const QWidget *w, const QWidget *window) {
  QRect r(w->mapTo(window, QPoint()), w->size());
  for (const QWidget *p = w->parentWidget(); p && p != window && !r.isEmpty(); p = p->parentWidget())
    r &= QRect(p->mapTo(window, QPoint()), p->size());
  return r;
}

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
    watchControls(true);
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
    // a control of the window that comes to be enabled, shown or moved after the message was
    // placed (the save button a finished save gives back), or a page scrolled under it, may now
    // lie under it
    // (the event's type first: the application's filter also sees the posted events of objects
    // being torn down, which must not be touched)
    if ((e->type() == QEvent::EnabledChange || e->type() == QEvent::Show || e->type() == QEvent::Move ||
         e->type() == QEvent::Resize) &&
        watchingControls_ && isVisible() && !placeDue_ && watched->isWidgetType()) {
      const auto *c = static_cast<const QWidget *>(watched);
      const auto scrolled = [c] {
        const QWidget *view = c->parentWidget();
        const auto *area = view ? qobject_cast<const QAbstractScrollArea *>(view->parentWidget()) : nullptr;
        return area && area->viewport() == view;
      };
      if (c != this && !isAncestorOf(c) && c->window() == parentWidget() && (isPressable(c) || scrolled())) {
        placeDue_ = true;
        QTimer::singleShot(0, this, [self = QPointer(this)] {
          if (!self) return;
          self->placeDue_ = false;
          if (self->isVisible()) self->place();
        });
      }
    }
    // a modal sheet or dialog opened over the window afterwards would hide the message under
    // it: the user has moved on, and the message goes
    if (e->type() == QEvent::Show && isVisible() && watchingControls_ && watched->isWidgetType()) {
      const auto *w = static_cast<const QWidget *>(watched);
      // once the show is through, not inside the application's filters
      if (w->isWindow() && w != over_ && w->isModal() && w->parentWidget() && w->parentWidget()->window() == parentWidget())
        QTimer::singleShot(0, this, [this] { hide(); });
    }
    // the control spoken of may be laid out after the message is raised, or move later
    if (watched == spokenOf_ && isVisible() &&
        (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::Show))
      place();
    // the dialog it shows above moved, grew or closed
    if (watched == over_ && isVisible() &&
        (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::Hide))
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
  void giveRoomBack() {
    if (auto *sheet = qobject_cast<BottomSheet *>(over_.data())) sheet->keepRoomAbove(0);
  }
  void mousePressEvent(QMouseEvent *e) override {
    if (stays) hide();
    else e->ignore();
  }
  void hideEvent(QHideEvent *) override {
    giveRoomBack();
    watchControls(false);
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
  // The controls are watched through the application only while a message shows.
  void watchControls(bool on) {
    if (on == watchingControls_ || !qApp) return;
    watchingControls_ = on;
    if (on) qApp->installEventFilter(this);
    else qApp->removeEventFilter(this);
  }
  bool watchingControls_ = false;
  bool placeDue_ = false;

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

  // The dialog or sheet the message was raised in, when it shows above it on this window.
  QPointer<QWidget> over_;
  // Whether the message found room above the dialog it was raised in.
  bool fitsAbove = true;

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
    // raised in a dialog or sheet: above it, on the window it covers, clear of all its buttons
    if (over_ && over_->isVisible()) {
      const auto topOver = [&] { return w->mapFromGlobal(over_->frameGeometry().topLeft()).y(); };
      // a sheet that fills the window makes way for its message
      if (auto *sheet = qobject_cast<BottomSheet *>(over_.data()); sheet && topOver() < height + 16)
        sheet->keepRoomAbove(height + 16);
      at.moveTop(topOver() - height - 8);
      fitsAbove = at.top() >= 0;
      setGeometry(at);
      return;
    }
    fitsAbove = true;
    // the lowest place where no control lies under it, nor the line it speaks of; failing that,
    // clear of the controls that stay where they are (a bar of buttons, not a page that scrolls)
    QList<QRect> fixed, all;
    for (const QWidget *c : w->findChildren<QWidget *>()) {
      if (c == this || isAncestorOf(c) || c->window() != w || !c->isVisibleTo(w) || !c->isEnabled() ||
          !isPressable(c))
        continue;
      const QRect r = shownPart(c, w);
      if (r.isEmpty()) continue;
      all << r;
      if (!onScrollingPage(c, w)) fixed << r;
    }
    if (spokenOf_ && spokenOf_->isVisible()) {
      const QRect spoken = shownPart(spokenOf_, w);
      // a whole page or panel given as the speaker is no control to keep clear of
      if (spoken.height() < w->height() / 2) all << spoken, fixed << spoken;
    }
    for (const QList<QRect> *clear : {&all, &fixed}) {
      for (int top = w->height() - height - 16; top >= 0; top -= 4) {
        at.moveTop(top);
        if (std::none_of(clear->cbegin(), clear->cend(), [&](const QRect &r) { return r.intersects(at); })) {
          setGeometry(at);
          return;
        }
      }
    }
    at.moveTop(w->height() - height - 16);
    setGeometry(at);
  }

  void watchOver(QWidget *dialog) {
    if (over_ == dialog) return;
    giveRoomBack();
    if (over_) over_->removeEventFilter(this);
    over_ = dialog;
    if (dialog) dialog->installEventFilter(this);
  }
};

// The window a dialog or sheet that holds `near` opens over, when it has one.
QWidget *hostOf(QWidget *near) {
  QWidget *window = near ? near->window() : nullptr;
  return qobject_cast<QDialog *>(window) && window->parentWidget() ? window->parentWidget()->window()
                                                                   : nullptr;
}

SnackBar *barOf(QWidget *window, bool create) {
  if (!window) return nullptr;
  auto *bar = window->findChild<SnackBar *>(u"snack"_s, Qt::FindDirectChildrenOnly);
  if (!bar && create) bar = new SnackBar(window);
  return bar;
}

// A message raised in a dialog or sheet shows on the window it opens over, above it, where it
// covers none of its buttons; only when there is no room there does it show in the dialog.
void say(QWidget *near, const QString &text, const QString &actionLabel = {},
         std::function<void()> run = nullptr, int ms = 0) {
  last = text;
  if (!near) return;
  // a message the window raises while a sheet of its own is open over it (a reply that came after
  // the sheet opened) is the sheet's to show: under the sheet it could not be read
  if (QWidget *modal = QApplication::activeModalWidget();
      !hostOf(near) && modal && modal != near->window() && modal->parentWidget() && modal->parentWidget()->window() == near->window())
    near = modal;
  if (QWidget *host = hostOf(near)) {
    SnackBar *above = barOf(host, true);
    above->watchOver(near->window());
    above->say(near, text, actionLabel, run, ms);
    if (above->fitsAbove) {
      if (SnackBar *inside = barOf(near->window(), false)) inside->hide();
      return;
    }
    above->hide();
  }
  SnackBar *bar = barOf(near->window(), true);
  bar->watchOver(nullptr);
  bar->say(near, text, actionLabel, std::move(run), ms);
}

} // namespace

void showSnack(QWidget *near, const QString &text) { say(near, text); }

void showSnackFor(QWidget *near, const QString &text, int shownMs) { say(near, text, {}, nullptr, shownMs); }

void showSnack(QWidget *near, const QString &text, const QString &actionLabel, std::function<void()> action) {
  say(near, text, actionLabel, std::move(action));
}

void showStickySnack(QWidget *near, const QString &text, const QString &actionLabel, std::function<void()> action) {
  say(near, text, actionLabel, std::move(action), -1);
}

void hideSnack(QWidget *near) {
  if (!near) return;
  if (SnackBar *bar = barOf(near->window(), false)) bar->hide();
  if (SnackBar *above = barOf(hostOf(near), false); above && above->over_ == near->window()) above->hide();
}

QWidget *snackRaisedOn(const QWidget *window) {
  auto *bar = window ? window->findChild<SnackBar *>(u"snack"_s, Qt::FindDirectChildrenOnly) : nullptr;
  if (!bar || !bar->isVisible()) return nullptr;
  return bar->screen_ ? bar->screen_.data() : bar->parentWidget();
}

QWidget *snackSpeaksOf(const QWidget *window) {
  auto *bar = window ? window->findChild<SnackBar *>(u"snack"_s, Qt::FindDirectChildrenOnly) : nullptr;
  return bar && bar->isVisible() ? bar->spokenOf_.data() : nullptr;
}

QString lastSnack() { return last; }
void clearLastSnack() { last.clear(); }

} // namespace kavrel
