/*
 * Draws the greeting banner and composes its text for a session. sessionHero gathers the name,
 * school and role, heroSubtitle joins the last two, and HomeHero puts the results in labels over a
 * card it paints itself. The labels hold the current text, so the getters read it back from them
 * and no second copy is kept. The paint order matters: shadow first, then the card, then a clipped
 * icon.
 */
#include "features/home/home_hero.h"

#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kavrel::home {

using namespace Qt::StringLiterals;

namespace {
// Makes a wrapping white label whose opacity sits in the palette's text colour, so only the text
// is faded and no graphics effect is needed.
QLabel *line(const QString &text, double size, int weight, double opacity, QWidget *parent) {
  QLabel *l = plainLabel(text, parent);
  QFont f = kvFont(size, weight);
  l->setFont(f);
  l->setWordWrap(true);
  QPalette pal = l->palette();
  QColor c(Qt::white);
  c.setAlphaF(opacity);
  pal.setColor(QPalette::WindowText, c);
  l->setPalette(pal);
  return l;
}
} // namespace

QString HomeHero::tagline() { return u"YOUR SCHOOL, AT A GLANCE"_s; }

HomeHero::HomeHero(const QString &title, const QString &subtitle, QWidget *parent) : QWidget(parent) {
  setObjectName(u"homeHero"_s);
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(22, 20, 22, 22);
  box->setSpacing(4);
  title_ = line(title, 23, 800, 1.0, this);
  title_->setObjectName(u"heroTitle"_s);
  subtitle_ = line(subtitle, 13, 400, 0.82, this);
  subtitle_->setObjectName(u"heroSubtitle"_s);
  // Reserves one line even when the subtitle is empty, so the banner does not lose that line's
  // height.
  subtitle_->setMinimumHeight(subtitle_->fontMetrics().height());
  QLabel *tag = tag_ = line(tagline(), 10.5, 600, 0.62, this);
  tag->setObjectName(u"heroTagline"_s);
  // font() returns a copy, so the letter spacing takes effect only once the font is set again.
  QFont f = tag->font();
  f.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
  tag->setFont(f);
  box->addWidget(title_);
  box->addWidget(subtitle_);
  box->addSpacing(6);
  box->addWidget(tag);
  // The comma is added only when there is a subtitle. The name is fixed here, so a later
  // setTagline does not change it.
  setAccessibleName(title + (subtitle.isEmpty() ? QString() : u", "_s + subtitle));
}

void HomeHero::setTagline(const QString &text) { tag_->setText(text); }

QString HomeHero::title() const { return title_->text(); }
QString HomeHero::subtitle() const { return subtitle_->text(); }

void HomeHero::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Leaves 5 points free at the bottom, because the lowest shadow layer is shifted down by 4 and
  // would otherwise be cut off by the widget's edge.
  const QRectF r = QRectF(rect()).adjusted(2, 1, -2, -5);
  // a soft blue shadow under the card
  for (int i = 4; i >= 1; --i) {
    // The alpha runs from 10 at the lowest layer to 40 at the one nearest the card. The layers
    // overlap, so the shadow darkens towards the card.
    QColor shade(0x0A, 0x47, 0xC9, 10 * (5 - i));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawRoundedRect(r.translated(0, i), 22, 22);
  }
  QPainterPath card;
  card.addRoundedRect(r, 22, 22);
  QLinearGradient g(r.topLeft(), r.bottomRight());
  g.setColorAt(0, QColor(0x2D, 0x74, 0xF5));
  g.setColorAt(1, QColor(0x0A, 0x47, 0xC9));
  p.fillPath(card, g);
  // the faint mark at the top right, partly cut off by the card's edge
  p.setClipPath(card);
  p.setOpacity(0.16);
  // The icon is 92 wide but starts 78 from the right edge, so 14 points stick out there and 14
  // more at the top. The clip trims both; it is set after the shadow, which lies partly outside
  // the card.
  kvPaintIcon(p, u"school"_s, QRectF(r.right() - 78, r.top() - 14, 92, 92), Qt::white);
}

// Gives "Hill School · teacher" with both parts, one part without a separator, or an empty text
// with neither.
QString heroSubtitle(const QString &school, const QString &role) {
  QStringList parts;
  if (!school.isEmpty()) parts << school;
  if (!role.isEmpty()) parts << role; // the role key itself: "principal", "teacher"
  return parts.join(u" · "_s);
}

} // namespace kavrel::home

#include "core/session/session.h"
#include "core/values/models.h"

namespace kavrel::home {

// Works without a session: the greeting gets no name and the subtitle is empty. A user without a
// full name also leaves the name unset, while one made of spaces is passed on as an empty text.
HomeHero *sessionHero(const Session *session, QWidget *parent) {
  std::optional<QString> name;
  QString school, role;
  if (session) {
    if (session->user() && session->user()->fullName) name = session->user()->fullName->trimmed();
    if (session->membership()) school = session->membership()->schoolName;
    role = session->role().value_or(QString());
  }
  return new HomeHero(greetingFor(name), heroSubtitle(school, role), parent);
}

} // namespace kavrel::home
