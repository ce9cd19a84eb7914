/*
 * Shows where the session stands with its school lock: the locked school, a lock error, a check in
 * progress, or a link that offers to enter a code. Each change signal of the session makes sync()
 * replace the shown widget, so the banner keeps no copy of the lock state. The user's actions go
 * the other way, through ask() and clear() into the session. When there is nothing to show, the
 * banner hides itself.
 */
#include "school_lock_banner.h"

#include "ask_text_dialog.h"
#include "auth_icons.h"
#include "login_parts.h"
#include "core/session/session.h"
#include "features/common/kv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::auth {

using namespace Qt::StringLiterals;

namespace {

// A rounded strip: icon, message and a text button, 14 of space below.
class Strip : public QWidget {
public:
  // The message is read as rich text, so callers must escape whatever they insert. The action must
  // hold a function, since calling an empty std::function throws.
  Strip(AuthIcon icon, QColor color, QColor background, const QString &html, const QString &action,
        std::function<void()> onAction)
      : color_(color), background_(background) {
    auto *row = new QHBoxLayout(this);
    // The extra 14 at the bottom is the gap below the strip; paintEvent() leaves out the same 14,
    // plus half a pixel for the border line.
    row->setContentsMargins(12, 8, 6, 8 + 14);
    row->setSpacing(10);
    auto *iconLabel = new QLabel;
    iconLabel->setPixmap(authPixmap(icon, color, 18, devicePixelRatioF()));
    iconLabel->setFixedSize(18, 18);
    auto *message = new QLabel(html);
    message->setObjectName(u"bannerMessage"_s);
    message->setTextFormat(Qt::RichText);
    message->setWordWrap(true);
    message->setFont(kvFont(13.5));
    message->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::ink)));
    auto *button = new QPushButton(action);
    button->setObjectName(u"bannerAction"_s);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(u"QPushButton { color: %1; font-weight: 700; border: none; padding: 4px 8px; background: transparent; }"_s
                              .arg(color.name()));
    QObject::connect(button, &QPushButton::clicked, this, [onAction] { onAction(); });
    row->addWidget(iconLabel, 0, Qt::AlignVCenter);
    row->addWidget(message, 1);
    row->addWidget(button, 0, Qt::AlignVCenter);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor border = color_;
    border.setAlphaF(0.2f);
    p.setPen(QPen(border, 1));
    p.setBrush(background_);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -14.5), 12, 12);
  }

private:
  QColor color_, background_;
};

} // namespace

SchoolLockBanner::SchoolLockBanner(Session &session, bool offerLink, std::function<void()> onCleared, QWidget *parent)
    : QWidget(parent), session_(&session), offerLink_(offerLink), onCleared_(std::move(onCleared)),
      layout_(new QVBoxLayout(this)) {
  setObjectName(u"schoolLockBanner"_s);
  layout_->setContentsMargins(0, 0, 0, 0);
  connect(&session, &Session::changed, this, &SchoolLockBanner::sync);
  // The session may already have a lock or an error by now, and no signal would announce it again.
  sync();
}

// Called on each render of the screen, so an unchanged value must not rebuild the banner.
void SchoolLockBanner::setOfferLink(bool offer) {
  if (offer == offerLink_) return;
  offerLink_ = offer;
  sync();
}

// The first condition that holds wins, so a locked school hides an error, and an error hides the
// progress line.
void SchoolLockBanner::sync() {
  if (!session_) return;
  if (shown_) {
    // Hidden at once, because the old widget stays in the layout until it is deleted and would
    // show beside the new one. The deletion has to wait: a click on the strip's button can lead
    // here through clear(), and that button is still emitting its signal.
    shown_->hide();
    shown_->deleteLater();
    shown_ = nullptr;
  }
  const Session &s = *session_;
  QWidget *next = nullptr;
  // Stays empty for the strips and the progress line, which then fill the width; only the link is
  // centred.
  Qt::Alignment align;
  if (s.lockedSchool()) {
    // Escaped because the strip parses markup: a less-than sign in a school's name would otherwise
    // start a tag and swallow the text after it.
    next = new Strip(AuthIcon::building, QColor(0x0A, 0x55, 0xEB), QColor(0xE7, 0xEE, 0xFE),
                     u"Signing in to <b>%1</b>"_s.arg(s.lockedSchool()->name.toHtmlEscaped()), u"Change"_s,
                     [this] { clear(); });
    next->setObjectName(u"login-school-banner"_s);
  } else if (s.lockError()) {
    next = new Strip(AuthIcon::error, QColor(0xE1, 0x1D, 0x48), QColor(0xFF, 0xF1, 0xF2), s.lockError()->toHtmlEscaped(),
                     u"Clear"_s, [this] { clear(); });
    next->setObjectName(u"login-school-error"_s);
  } else if (s.lockChecking()) {
    auto *line = new QLabel(u"Finding your school…"_s);
    line->setObjectName(u"login-school-finding"_s);
    line->setAlignment(Qt::AlignCenter);
    line->setFont(kvFont(13));
    line->setStyleSheet(u"color: %1; padding-bottom: 14px;"_s.arg(kvCss(Kv::muted)));
    next = line;
  } else if (offerLink_) {
    auto *link = new WrapLink(u"Signing in to one school? Add its school code"_s, Qt::AlignHCenter, QMargins(0, 0, 0, 14));
    link->setObjectName(u"login-school-code-link"_s);
    connect(link, &QPushButton::clicked, this, [this] { ask(); });
    next = link;
    align = Qt::AlignHCenter;
  }
  shown_ = next;
  // Adding the widget to the layout also makes the banner its parent and owner; it was created
  // without one.
  if (next) layout_->addWidget(next, 0, align);
  setVisible(next != nullptr);
}

QCoro::Task<void> SchoolLockBanner::ask() {
  // The banner may be destroyed while the dialog is open, and this pointer turns null then.
  QPointer<SchoolLockBanner> self(this);
  AskText question{u"Sign in to one school"_s,
                   u"Enter your school code — it is on your ID card, and it is the name in your school's portal address."_s,
                   u"School code"_s,
                   u"e.g. my-school"_s,
                   session_ && session_->lockSlug() ? *session_->lockSlug() : QString(),
                   u"Use this school"_s,
                   u"school-code-dialog-field"_s};
  const std::optional<QString> answer = co_await askText(this, question);
  // self comes first, because session_ is a member and cannot be read once the banner is gone. A
  // dismissed dialog gives no answer, and one of spaces alone counts as empty; both leave the lock
  // as it was.
  if (!self || !session_ || !answer || answer->trimmed().isEmpty()) co_return;
  // Nothing after this wait touches the banner, so no second check of self is needed.
  co_await session_->lockToSchool(answer->trimmed());
}

void SchoolLockBanner::clear() {
  if (!session_) return;
  // keep the callback: the session's change signal rebuilds this banner before it runs
  auto after = onCleared_;
  session_->unlockSchool();
  // Runs after the unlock, so the callback finds the session already without its school.
  if (after) after();
}

} // namespace kavrel::auth
