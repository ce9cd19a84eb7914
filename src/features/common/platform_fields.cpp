// Select, segments, search, tap fields and the action sheet.
#include "features/common/bottom_sheet.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <memory>

namespace kavrel {

namespace {
// The keys that count as a press; Key_Enter is the one on the number pad.
bool activates(QKeyEvent *e) {
  return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space;
}

// Draws the box, text and icon that the select and the tap field share. Focus shows in the
// border's colour and width.
void paintField(QPainter &p, const QWidget *w, const QString &text, KvIcon icon, Argb iconColor,
                int iconSize) {
  paintRoundedBox(p, w->rect(), Kv::fieldRadius, Kv::white, w->hasFocus() ? Kv::brand : Kv::rim,
                  w->hasFocus() ? Kv::fieldFocusWidth : 1);
  p.setFont(kvFont(14, 600));
  p.setPen(kvColor(Kv::ink));
  // The right inset keeps the text off the icon. For a field 200 wide with an icon of 20, the text
  // runs from 14 to 158 and the icon starts at 168.
  const QRect textRect = w->rect().adjusted(14, 0, -(iconSize + 22), 0);
  p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
             QFontMetrics(p.font()).elidedText(text, Qt::ElideRight, textRect.width()));
  p.drawPixmap(w->width() - iconSize - 12, (w->height() - iconSize) / 2,
               kvPixmap(icon, iconColor, iconSize, w->devicePixelRatioF()));
}
} // namespace

PlatformSelect::PlatformSelect(QString shown, QStringList labels, int selected,
                               std::function<void(int)> onSelected, QWidget *parent)
    : QWidget(parent), shown_(std::move(shown)), labels_(std::move(labels)), selected_(selected),
      onSelected_(std::move(onSelected)) {
  setObjectName(u"platformSelect"_s);
  setAccessibleName(shown_);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(48);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize PlatformSelect::sizeHint() const { return {200, 48}; }

// Builds a new menu each time from labels_, with the selected entry in bold; a selected_ outside
// the list marks none. Choosing an entry only calls onSelected_ with its index; shown_ and
// selected_ are not changed here.
void PlatformSelect::openMenu() {
  auto *menu = new QMenu(this);
  menu->setObjectName(u"platformSelectMenu"_s);
  // popup() returns at once, so the menu has to delete itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setMinimumWidth(width());
  for (int i = 0; i < labels_.size(); ++i) {
    QAction *a = menu->addAction(labels_[i]);
    a->setFont(kvFont(14, i == selected_ ? 700 : 400));
    connect(a, &QAction::triggered, this, [this, i] {
      if (onSelected_) onSelected_(i);
    });
  }
  menu->popup(mapToGlobal(QPoint(0, height())));
}

void PlatformSelect::paintEvent(QPaintEvent *) {
  QPainter p(this);
  paintField(p, this, shown_, KvIcon::dropDown, Kv::secondary, 20);
}

void PlatformSelect::mouseReleaseEvent(QMouseEvent *e) {
  // Letting go outside the field opens nothing, so a press can be called off by dragging away.
  if (rect().contains(e->position().toPoint())) openMenu();
}

void PlatformSelect::keyPressEvent(QKeyEvent *e) {
  // Other keys go to QWidget, which ignores them so that a parent can use them.
  if (activates(e) || e->key() == Qt::Key_Down)
    openMenu();
  else
    QWidget::keyPressEvent(e);
}

// selected_ is the chosen index, while shown_ is where the pill is drawn. They differ only during
// a slide, when the animation moves shown_ and repaints.
PlatformSegments::PlatformSegments(QStringList labels, int selected, std::function<void(int)> onSelect,
                                   QWidget *parent)
    : QWidget(parent), labels_(std::move(labels)), selected_(selected), shown_(selected),
      onSelect_(std::move(onSelect)) {
  setObjectName(u"segments"_s);
  setFocusPolicy(Qt::StrongFocus);
  // 38 for a segment and a rim of 4 above and below, matching segmentRect.
  setFixedHeight(38 + 8);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAccessibleName(labels_.value(selected_));
  slide_ = new QVariantAnimation(this);
  slide_->setDuration(160);
  slide_->setEasingCurve(QEasingCurve::OutCubic);
  connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
    shown_ = v.toDouble();
    update();
  });
}

QSize PlatformSegments::sizeHint() const {
  return {120 * std::max<int>(1, static_cast<int>(labels_.size())), 46};
}

// The position may lie between two segments, as it does for the sliding pill. With a width of 308
// and three labels each segment is 100 wide: position 1 starts at 104, position 0.5 at 54. An
// empty list counts as one segment, which avoids a division by zero.
QRectF PlatformSegments::segmentRect(double position) const {
  const double w = (width() - 8.0) / std::max<qsizetype>(1, labels_.size());
  return {4 + position * w, 4, w, 38};
}

// Moves the selection without calling onSelect_, so an owner can set it from code without hearing
// its own change back.
void PlatformSegments::setSelected(int index) {
  if (index == selected_) return;
  slide_->stop();
  // Starts from where the pill is now: turned back at 1.3 on its way to 2, it slides from 1.3
  // without a jump.
  slide_->setStartValue(shown_);
  // Passed as a double because QVariantAnimation needs both ends to be of one type, and the pill
  // needs the fractions.
  slide_->setEndValue(static_cast<double>(index));
  selected_ = index;
  // value() gives an empty string for an index outside the list, where operator[] would not be
  // allowed.
  setAccessibleName(labels_.value(selected_));
  slide_->start();
  update();
}

// The user's way to select: the slide is set up first, then the owner is told. An index outside
// the labels is ignored.
void PlatformSegments::tap(int index) {
  if (index < 0 || index >= labels_.size()) return;
  setSelected(index);
  if (onSelect_) onSelect_(index); // also when it was already selected
}

void PlatformSegments::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintRoundedBox(p, rect(), 16, Kv::brandTint, Kv::brandTint, 0);
  // A negative index means no selection, so no pill is drawn.
  if (selected_ >= 0) {
    const QRectF pill = segmentRect(shown_).adjusted(0, 0, 0, 0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0B, 0x12, 0x20, 0x14));
    // A faint dark copy one pixel lower, drawn first so that it shows as the pill's shadow.
    p.drawRoundedRect(pill.translated(0, 1), 12, 12);
    paintRoundedBox(p, pill, 12, Kv::white, Kv::white, 0);
  }
  for (int i = 0; i < labels_.size(); ++i) {
    const bool on = i == selected_;
    // a narrow window takes a smaller type first, then "…", so labels never run into each other
    const QRectF box = segmentRect(i).adjusted(4, 0, -4, 0);
    QFont font = kvFont(13.5, on ? 700 : 500);
    // Each step measures with the font chosen so far. In a box of 92, a label 110 wide at 13.5
    // takes about 98 at 12 and so goes on to 10.5, where about 86 fits.
    for (const double size : {12.0, 10.5})
      if (QFontMetricsF(font).horizontalAdvance(labels_[i]) > box.width()) font = kvFont(size, on ? 700 : 500);
    p.setFont(font);
    p.setPen(kvColor(on ? Kv::brand : Kv::secondary));
    p.drawText(box, Qt::AlignCenter, QFontMetricsF(font).elidedText(labels_[i], Qt::ElideRight, box.width()));
  }
}

void PlatformSegments::mouseReleaseEvent(QMouseEvent *e) {
  // A release on the rim around the segments hits none of them and does nothing.
  for (int i = 0; i < labels_.size(); ++i) {
    if (segmentRect(i).contains(e->position())) tap(i);
  }
}

PlatformSearch::PlatformSearch(const QString &hint, std::function<void(QString)> onChanged, QWidget *parent)
    : QLineEdit(parent) {
  setObjectName(u"search"_s);
  setPlaceholderText(hint);
  setAccessibleName(hint);
  setFont(kvFont(15));
  addAction(kvIcon(KvIcon::search, Kv::muted, 20), QLineEdit::LeadingPosition);
  setClearButtonEnabled(false);
  // textChanged also fires when code sets the text, so onChanged hears of that as well as of
  // typing.
  connect(this, &QLineEdit::textChanged, this, [onChanged](const QString &text) {
    if (onChanged) onChanged(text);
  });
}

PlatformTapField::PlatformTapField(const QString &text, std::function<void()> onTap, KvIcon icon,
                                   QWidget *parent)
    : QWidget(parent), text_(text), onTap_(std::move(onTap)), icon_(icon) {
  setObjectName(u"tapField"_s);
  setAccessibleName(text);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(48);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The accessible name follows the text, so a screen reader gets the value that is drawn.
void PlatformTapField::setText(const QString &text) {
  text_ = text;
  setAccessibleName(text);
  update();
}

void PlatformTapField::paintEvent(QPaintEvent *) {
  QPainter p(this);
  paintField(p, this, text_, icon_, Kv::secondary, 20);
}

void PlatformTapField::mouseReleaseEvent(QMouseEvent *e) {
  if (rect().contains(e->position().toPoint()) && onTap_) onTap_();
}

void PlatformTapField::keyPressEvent(QKeyEvent *e) {
  // Without onTap_ even Return and Space are passed on.
  if (activates(e) && onTap_)
    onTap_();
  else
    QWidget::keyPressEvent(e);
}

// Shows the actions as rows of a bottom sheet and finishes after the chosen one has been called.
// Closing the sheet without a choice leaves `chosen` empty, and nothing runs.
QCoro::Task<void> showPlatformActions(QWidget *context, QList<PlatformAction> actions, QString title,
                                      QString subtitle) {
  auto *sheet = new BottomSheet(context);
  sheet->setObjectName(u"platformActions"_s);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  auto *box = new QVBoxLayout(sheet->body());
  box->setContentsMargins(20, 14, 20, 18);
  box->setSpacing(4);
  auto *heading = new QLabel(title, sheet->body());
  heading->setObjectName(u"actionsTitle"_s);
  heading->setTextFormat(Qt::PlainText);
  heading->setWordWrap(true); // at most two lines
  applyHead(heading, Kv::head(17));
  // Word wrap alone sets no limit; this cuts the heading after two lines, at 42 pixels for a line
  // spacing of 20.
  heading->setMaximumHeight(heading->fontMetrics().lineSpacing() * 2 + 2);
  box->addWidget(heading);
  if (!subtitle.isEmpty()) {
    auto *sub = new QLabel(subtitle, sheet->body());
    sub->setTextFormat(Qt::PlainText);
    sub->setFont(kvFont(13));
    setTextColor(sub, Kv::secondary);
    box->addWidget(sub);
  }
  box->addSpacing(8);
  // the chosen action runs after the sheet has closed
  auto chosen = std::make_shared<std::function<void()>>();
  for (const PlatformAction &action : actions) {
    auto *line = new QPushButton(action.label, sheet->body());
    line->setObjectName(u"action"_s);
    line->setIcon(kvIcon(action.icon, action.danger ? Kv::danger : Kv::brand, 22));
    line->setIconSize({22, 22});
    line->setFont(kvFont(15, 600));
    line->setMinimumHeight(48);
    line->setStyleSheet(u"QPushButton { text-align: left; color: %1; padding-left: 4px; }"_s.arg(
        kvCss(action.danger ? Kv::danger : Kv::ink)));
    auto onTap = action.onTap;
    // The handler and the coroutine share `chosen`, so the choice outlasts the sheet and its
    // buttons.
    QObject::connect(line, &QPushButton::clicked, sheet, [sheet, chosen, onTap] {
      *chosen = onTap;
      // Comes after the choice is stored, because accepting ends the wait below.
      sheet->accept();
    });
    box->addWidget(line);
  }
  co_await openAndWait(sheet);
  // The sheet deletes itself on closing, so nothing from here on may touch it.
  if (*chosen) (*chosen)();
}

} // namespace kavrel
