#include "features/school_config/config_tiles.h"

#include "core/net/api_client.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/setup/setup_kit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace kavrel::school_config {

ChoiceTile::ChoiceTile(ChoiceTileArgs args, QWidget *parent) : QAbstractButton(parent), args_(std::move(args)) {
  setCheckable(true);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  setAccessibleName(args_.title);
  if (!args_.subtitle.isEmpty()) setAccessibleDescription(args_.subtitle);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(10);
  if (!args_.leadingIcon.isEmpty()) {
    lead_ = new QLabel(this);
    lead_->setFixedSize(22, 22);
    row->addWidget(lead_, 0, Qt::AlignTop);
  }
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  title_ = setup::textLine(args_.title, this, Kv::ink, 13.5, 700);
  title_->setObjectName(u"tileTitle"_s);
  texts->addWidget(title_);
  if (!args_.subtitle.isEmpty()) {
    subtitle_ = setup::textLine(args_.subtitle, this, Kv::muted, 12);
    subtitle_->setObjectName(u"tileLine"_s);
    texts->addWidget(subtitle_);
  }
  row->addLayout(texts, 1);
  trail_ = new QLabel(this);
  trail_->setFixedSize(22, 22);
  row->addWidget(trail_, 0, Qt::AlignVCenter);
  for (QLabel *l : findChildren<QLabel *>()) l->setAttribute(Qt::WA_TransparentForMouseEvents);
  restyle();
}

void ChoiceTile::setSelected(bool on) {
  if (isChecked() == on) return;
  setChecked(on);
  restyle();
}

void ChoiceTile::restyle() {
  const bool on = isChecked();
  const qreal dpr = devicePixelRatioF();
  if (lead_) lead_->setPixmap(kvKeyPixmap(args_.leadingIcon, kvColor(on ? Kv::brand : Kv::muted), 22, dpr));
  // colours by style sheet: a button's palette reaches the labels inside it
  title_->setStyleSheet(u"color: %1;"_s.arg(kvCss(on ? Kv::brand : Kv::ink)));
  if (subtitle_) subtitle_->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::muted)));
  const QString end = on ? args_.selectedIcon : args_.idleIcon;
  trail_->setPixmap(end.isEmpty() ? QPixmap() : kvKeyPixmap(end, kvColor(on ? Kv::brand : Kv::muted), 22, dpr));
  update();
}

QSize ChoiceTile::sizeHint() const { return {320, heightForWidth(320)}; }
QSize ChoiceTile::minimumSizeHint() const { return {160, layout()->minimumSize().height()}; }
int ChoiceTile::heightForWidth(int width) const { return layout()->totalHeightForWidth(width); }

void ChoiceTile::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const bool on = isChecked();
  paintRoundedBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, on ? Kv::brandTint : Kv::white,
                  on || hasFocus() ? Kv::brand : Kv::rim, on ? 1.5 : 1);
}

void ChoiceTile::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(e);
}

SwitchRow::SwitchRow(const QString &name, const QString &title, const QString &subtitle, bool on,
                     const QString &icon, QWidget *parent)
    : QWidget(parent) {
  setObjectName(name + u"Row"_s);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 6, 0, 6);
  row->setSpacing(10);
  if (!icon.isEmpty()) {
    auto *glyph = new QLabel(this);
    glyph->setPixmap(kvKeyPixmap(icon, kvColor(Kv::brand), 20, devicePixelRatioF()));
    glyph->setFixedSize(22, 22);
    row->addWidget(glyph, 0, Qt::AlignVCenter);
  }
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(setup::textLine(title, this, Kv::ink, 13, subtitle.isEmpty() ? 600 : 700));
  if (!subtitle.isEmpty()) texts->addWidget(setup::textLine(subtitle, this, Kv::muted, 12));
  row->addLayout(texts, 1);
  toggle_ = new QCheckBox(this);
  toggle_->setObjectName(name);
  toggle_->setChecked(on);
  toggle_->setAccessibleName(title);
  if (!subtitle.isEmpty()) toggle_->setAccessibleDescription(subtitle);
  row->addWidget(toggle_, 0, Qt::AlignVCenter);
  connect(toggle_, &QCheckBox::toggled, this, &SwitchRow::toggled);
}

void SwitchRow::mouseReleaseEvent(QMouseEvent *e) {
  if (rect().contains(e->position().toPoint()) && toggle_->isEnabled()) toggle_->toggle();
  QWidget::mouseReleaseEvent(e);
}

ActionBar::ActionBar(const QList<QWidget *> &items, int maxWidth, QWidget *parent) : QWidget(parent) {
  setObjectName(u"actionBar"_s);
  auto *outer = new QHBoxLayout(this);
  outer->setContentsMargins(16, 8, 16, 12);
  auto *inner = new QWidget(this);
  inner->setMaximumWidth(maxWidth);
  line_ = new QBoxLayout(QBoxLayout::LeftToRight, inner);
  line_->setContentsMargins(0, 0, 0, 0);
  line_->setSpacing(10);
  int wanted = 32;
  for (QWidget *w : items) {
    w->setParent(inner);
    line_->addWidget(w, 1);
    wanted += w->sizeHint().width() + 10;
  }
  narrowBelow_ = wanted;
  outer->addWidget(inner);
}

void ActionBar::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  const auto direction = width() < narrowBelow_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
  if (line_->direction() != direction) line_->setDirection(direction);
}

QCoro::Task<Json> readStoredDocument(ApiClient &client, QString path) {
  Json reply;
  try {
    reply = co_await client.get(path);
  } catch (const ApiError &e) {
    if (e.status != 404) throw;
  }
  const Json value = reply.is_object() ? reply.value("value", Json()) : Json();
  co_return value.is_object() ? value : Json();
}

} // namespace kavrel::school_config
