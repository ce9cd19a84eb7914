/*
 * Draws a bus's status and route, and builds the small controls that transport screens share. A
 * status picks a colour pair for its chip, while RouteDrawing turns each stop into one grid row: a
 * RailMark that paints its piece of the rail, the stop's name, and a passed chip or a time.
 * WrapButton measures and paints through the same textRect, so the height it asks for fits the
 * text it draws. The stop picker and the active pill are made without a parent, so the caller must
 * place them.
 */
#include "features/transport/transport_kit.h"

#include "core/forms/entity_form.h"
#include "features/common/app_scope.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/screen_kit.h"
#include "features/shell/engine_form_screen.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace kavrel::transport {

using namespace Qt::StringLiterals;

namespace {

struct ChipColours {
  Argb text, fill;
};
// The match is exact and case-sensitive; an empty or unknown status falls through to muted text on
// the page colour, so a chip can still be drawn.
ChipColours chipColours(const QString &status) {
  if (status == u"moving"_s) return {Kv::okText, Kv::okFill};
  if (status == u"idle"_s) return {Kv::warnText, Kv::warnFill};
  if (status == u"offline"_s) return {Kv::danger, Kv::dangerFill};
  return {Kv::muted, Kv::page};
}

// The rail beside one stop: the line in from the stop before and out to the next, the stop's
// dot, and the bus at the stop or on the way out of it.
class RailMark : public QWidget {
public:
  enum class Bus { none, at, after };
  RailMark(bool first, bool last, bool mine, Bus bus) : first_(first), last_(last), mine_(mine), bus_(bus) {
    setFixedWidth(26);
    // The taller mark makes room for a bus below the dot: at 44 high the picture starts at 24,
    // clear of the dot that ends at 18, while at 30 it would start at 10 and cover it.
    setMinimumHeight(bus == Bus::after ? 44 : 30);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double x = width() / 2.0, dotY = 12;
    p.setPen(QPen(kvColor(Kv::rim), 2));
    if (!first_) p.drawLine(QPointF(x, 0), QPointF(x, dotY));
    if (!last_) p.drawLine(QPointF(x, dotY), QPointF(x, height()));
    const QPixmap bus = kvKeyPixmap(u"transport"_s, kvColor(Kv::brand), 18, devicePixelRatioF());
    if (bus_ == Bus::at) {
      p.drawPixmap(QPointF(x - 9, dotY - 9), bus);
      return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kvColor(mine_ ? Kv::brand : Kv::muted));
    p.drawEllipse(QPointF(x, dotY), 6, 6);
    if (bus_ == Bus::after) p.drawPixmap(QPointF(x - 9, height() - 20), bus);
  }

private:
  bool first_, last_, mine_;
  Bus bus_;
};

} // namespace

KvChip *busStatusChip(const Json &status, const Json &minutes, QWidget *parent) {
  const ChipColours c = chipColours(txt(status));
  auto *chip = new KvChip(busStatusLabel(status, minutes), KvToneColors{c.fill, c.text}, parent);
  chip->setObjectName(u"busStatus"_s);
  return chip;
}

RouteDrawing::RouteDrawing(RouteDrawingArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
  setObjectName(u"routeDrawing"_s);
  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  // Rows must touch, or the line leaving one mark could not meet the line entering the next.
  grid->setVerticalSpacing(0);
  grid->setColumnStretch(1, 1);
  const int n = int(args_.stops.size());
  for (int i = 0; i < n; ++i) {
    const RouteStop &s = args_.stops[i];
    // Without the empty check, a stop with no name would be marked as the child's when no boarding
    // stop is given.
    const bool mine = !args_.boarding.isEmpty() && s.name == args_.boarding;
    RailMark::Bus bus = RailMark::Bus::none;
    // The last stop has no next one to head for: with 4 stops, busAt 3 and moving set, the bus is
    // drawn at the stop. A busAt of -1 matches no row, so no bus appears.
    if (i == args_.busAt) bus = args_.moving && i + 1 < n ? RailMark::Bus::after : RailMark::Bus::at;
    grid->addWidget(new RailMark(i == 0, i == n - 1, mine, bus), i, 0, Qt::AlignTop);
    QLabel *name = plainLine(mine ? s.name + u" · your stop"_s : s.name, nullptr, mine ? Kv::brand : Kv::ink, 13, mine ? 700 : 500);
    name->setObjectName(u"stopName"_s);
    grid->addWidget(name, i, 1, Qt::AlignTop);
    // A passed stop shows the chip instead of its time; passedUpTo 1 marks rows 0 and 1, and -1
    // marks none.
    if (i <= args_.passedUpTo) {
      auto *chip = new KvChip(u"Passed"_s, KvTone::ok);
      chip->setObjectName(u"passed"_s);
      grid->addWidget(chip, i, 2, Qt::AlignTop | Qt::AlignRight);
    } else if (s.time) {
      grid->addWidget(plainLine(*s.time, nullptr, Kv::muted, 12.5, 500), i, 2, Qt::AlignTop | Qt::AlignRight);
    }
  }
  QStringList said;
  for (const RouteStop &s : args_.stops) said << s.name;
  setAccessibleName(u"Route stops: "_s + said.join(u", "_s));
}

QComboBox *stopPicker(const QString &name, const std::vector<RouteStop> &stops, const QString &current,
                      const QString &emptyLabel, bool withTimes) {
  auto *box = new QComboBox;
  box->setObjectName(name);
  box->addItem(emptyLabel, QString());
  QStringList seen;
  for (const RouteStop &s : stops) {
    if (seen.contains(s.name)) continue;
    seen << s.name;
    box->addItem(withTimes && s.time ? s.name + u" · "_s + *s.time : s.name, s.name);
  }
  if (!current.isEmpty() && !seen.contains(current)) box->addItem(current, current);
  // findData gives -1 when nothing matches, which max turns into row 0, the empty choice.
  box->setCurrentIndex(std::max(0, box->findData(current)));
  return box;
}

namespace {
constexpr int padX = 18, padY = 10, iconRoom = 26;
}

WrapButton::WrapButton(const QString &text, QWidget *parent) : QPushButton(text, parent) {
  QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
  p.setHeightForWidth(true);
  setSizePolicy(p);
}

QRect WrapButton::textRect(int width) const {
  // Text gets the width less both side paddings and, with an icon, iconRoom: 120 leaves 84, or 58
  // beside an icon. The floor of 40 keeps the room positive in a very narrow button.
  const int room = std::max(40, width - 2 * padX - (icon().isNull() ? 0 : iconRoom));
  return fontMetrics().boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap | Qt::AlignCenter, text());
}

QSize WrapButton::sizeHint() const {
  const int w = fontMetrics().horizontalAdvance(text()) + 2 * padX + (icon().isNull() ? 0 : iconRoom) + 4;
  return {w, heightForWidth(w)};
}

QSize WrapButton::minimumSizeHint() const { return {120, heightForWidth(120)}; }

int WrapButton::heightForWidth(int width) const { return std::max(Kv::outlinedButtonHeight, textRect(width).height() + 2 * padY); }

void WrapButton::paintEvent(QPaintEvent *) {
  QStylePainter p(this);
  QStyleOptionButton opt;
  initStyleOption(&opt);
  // The style is to draw only the button's frame; left in, its own text and icon would be painted
  // as well as the wrapped ones.
  opt.text.clear();
  opt.icon = QIcon();
  p.drawControl(QStyle::CE_PushButton, opt);
  const QRect inner = rect().adjusted(padX, padY, -padX, -padY);
  const QRect t = textRect(width());
  // Icon and text are centred as one group. In a button 200 wide with text 100 wide, inner starts
  // at 18 and is 164 wide, so the icon sits at 18 + (164 - 100 - 26) / 2 = 37 and the text at 63.
  int x = inner.left() + (inner.width() - t.width() - (icon().isNull() ? 0 : iconRoom)) / 2;
  if (!icon().isNull()) {
    icon().paint(&p, QRect(x, rect().center().y() - 9, 18, 18), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    x += iconRoom;
  }
  p.setPen(opt.palette.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  p.drawText(QRect(x, inner.top(), t.width() + 1, inner.height()), Qt::TextWordWrap | Qt::AlignCenter, text());
}

QWidget *activePill(bool active, std::function<void()> onTap) {
  const QString text = active ? u"Active"_s : u"Inactive"_s;
  const QString css = u"color: %1; background: %2; border: none; border-radius: 10px; padding: 2px 9px;"_s.arg(
      kvCss(active ? Kv::okText : Kv::muted), kvCss(active ? Kv::okFill : Kv::neutralFill));
  if (!onTap) {
    auto *pill = new KvChip(text, active ? KvTone::ok : KvTone::neutral);
    pill->setObjectName(u"activePill"_s);
    return pill;
  }
  auto *pill = new QPushButton(text);
  pill->setObjectName(u"activePill"_s);
  pill->setFont(kvFont(11.5, 700));
  pill->setCursor(Qt::PointingHandCursor);
  pill->setAccessibleName(active ? u"Active — mark inactive"_s : u"Inactive — mark active"_s);
  pill->setStyleSheet(u"QPushButton { "_s + css + u" }"_s);
  QObject::connect(pill, &QPushButton::clicked, pill, [onTap = std::move(onTap)] { onTap(); });
  return pill;
}

QWidget *pushTransportForm(QWidget *context, const QString &href, const Json &initial) {
  // An address with no entity form also gives null, and nothing is pushed when the builder returns
  // no page.
  const EntityForm *form = entityFormFor(href);
  AppScope *scope = AppScope::of(context);
  if (!form || !scope || !scope->navigator) return nullptr;
  QWidget *page = entityFormBuilder(*form, initial)(context);
  if (page) scope->navigator->push(page);
  return page;
}

} // namespace kavrel::transport
