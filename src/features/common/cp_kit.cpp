/*
 * Builds a titled sheet with scrolling content and wrapping action buttons, and the fields,
 * banners, pills and facts that can fill it. showCpSheet() puts a content widget into a
 * BottomSheet, waits for it to close and hands back the value the host then holds. Widgets passed
 * in are reparented on the way, so they die with the widget that took them. The error helpers turn
 * an exception into a sentence to show, and cpSay() puts a message on screen.
 */
#include "features/common/cp_kit.h"

#include "core/net/api_error.h"
#include "features/common/text_label.h"
#include "features/common/bottom_sheet.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/snack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel {

namespace {

// Right-aligned items that wrap onto further lines, 8 points apart.
class WrapLayout : public QLayout {
public:
  explicit WrapLayout(QWidget *parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
  // A QLayout owns its items but not their widgets, so only the items are deleted here.
  ~WrapLayout() override {
    while (!items_.isEmpty())
      delete items_.takeFirst();
  }
  void addItem(QLayoutItem *item) override { items_.append(item); }
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem *itemAt(int i) const override { return items_.value(i); }
  // Returns null past the end, which is how Qt's loops that empty a layout know when to stop.
  QLayoutItem *takeAt(int i) override { return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr; }
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  // A dry run of the same code that places the items, so the height asked for matches the lines
  // drawn at that width.
  int heightForWidth(int w) const override { return arrange(QRect(0, 0, w, 0), false); }
  // The wish is one unbroken line; each item adds its gap, the last one too.
  QSize sizeHint() const override {
    int w = 0, h = 0;
    for (QLayoutItem *i : items_) {
      w += i->sizeHint().width() + 8;
      h = std::max(h, i->sizeHint().height());
    }
    return {w, h};
  }
  // The widest single item is enough, since everything else can wrap below it.
  QSize minimumSize() const override {
    QSize s;
    for (QLayoutItem *i : items_)
      s = s.expandedTo(i->minimumSize());
    return s;
  }
  void setGeometry(const QRect &r) override {
    QLayout::setGeometry(r);
    arrange(r, true);
  }

private:
  // Breaks the items into lines first, then places each line from the right edge. In a width of
  // 200, items of 90, 90 and 60 give 90 + 8 + 90 = 188 on the first line; the third would make
  // 256, so it starts a second. An item wider than the whole row still gets a line to itself, as
  // an empty line never breaks.
  int arrange(const QRect &r, bool apply) const {
    QList<QList<QLayoutItem *>> lines(1);
    int used = 0;
    for (QLayoutItem *i : items_) {
      const int w = i->sizeHint().width();
      if (!lines.last().isEmpty() && used + 8 + w > r.width()) {
        lines.append(QList<QLayoutItem *>());
        used = 0;
      }
      used += (lines.last().isEmpty() ? 0 : 8) + w;
      lines.last().append(i);
    }
    int y = r.y();
    for (const auto &line : lines) {
      int width = 0, height = 0;
      for (QLayoutItem *i : line) {
        width += i->sizeHint().width() + (width ? 8 : 0);
        height = std::max(height, i->sizeHint().height());
      }
      int x = r.right() + 1 - width;
      for (QLayoutItem *i : line) {
        if (apply) i->setGeometry(QRect(QPoint(x, y), QSize(i->sizeHint().width(), height)));
        x += i->sizeHint().width() + 8;
      }
      y += height + 8;
    }
    // Takes off the gap added after the last line. With no items, the single empty line adds 8 and
    // this brings the height back to 0.
    return y - r.y() - 8;
  }
  QList<QLayoutItem *> items_;
};
} // namespace

CpSheet::CpSheet(const QString &title, const QString &subtitle, const QList<QWidget *> &children,
                 const QList<QWidget *> &actions, QWidget *parent)
    : QWidget(parent) {
  setObjectName(u"cpSheet"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(20, 8, 20, 16);
  column->setSpacing(0);
  auto *heading = new QLabel(title, this);
  heading->setObjectName(u"cpTitle"_s);
  heading->setTextFormat(Qt::PlainText);
  applyHead(heading, Kv::head(17));
  column->addWidget(heading);
  if (!subtitle.isEmpty()) {
    QLabel *sub = textLabel(subtitle, 12.5, 400, Kv::muted, this);
    sub->setObjectName(u"cpSubtitle"_s);
    sub->setWordWrap(true);
    column->addWidget(sub);
  }
  column->addSpacing(12);
  // the children scroll; title and actions stay in place
  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  auto *inner = new QWidget(scroll_);
  auto *list = new QVBoxLayout(inner);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(0);
  for (QWidget *child : children)
    list->addWidget(child);
  // Keeps short content at the top, where it would otherwise spread over the height of the scroll
  // area.
  list->addStretch(1);
  scroll_->setWidget(inner);
  // The only stretch in the column, so extra height goes to the scrolling part and the actions
  // stay at the bottom edge.
  column->addWidget(scroll_, 1);
  auto *divider = new QFrame(this);
  divider->setProperty("kvDivider", true);
  divider->setFixedHeight(1);
  divider->setStyleSheet(u"background: %1;"_s.arg(kvCss(Kv::rim)));
  column->addSpacing(8);
  column->addWidget(divider);
  column->addSpacing(12);
  auto *bar = new QWidget(this);
  auto *wrap = new WrapLayout(bar);
  for (QWidget *a : actions)
    wrap->addWidget(a);
  column->addWidget(bar);
}

CpField::CpField(CpFieldArgs args, QWidget *parent) : QWidget(parent) {
  setObjectName(u"cpField"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 12);
  column->setSpacing(4);
  QLabel *label = textLabel(args.label, 12.5, 600, Kv::secondary, this);
  column->addWidget(label);
  edit_ = args.controller ? args.controller : new QLineEdit(this);
  // A line edit passed in becomes this field's child and is destroyed with it, so a caller must
  // not use it past the field's life.
  edit_->setParent(this);
  edit_->setPlaceholderText(args.hint);
  edit_->setAccessibleName(args.label);
  edit_->setEnabled(args.enabled);
  if (args.obscure) {
    edit_->setEchoMode(QLineEdit::Password);
    // no predictive input, autocorrection or smart punctuation on secrets
    edit_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                               Qt::ImhNoAutoUppercase);
  }
  // textChanged also fires when code sets the text, so the callback hears more than typing.
  if (args.onChanged) connect(edit_, &QLineEdit::textChanged, this, args.onChanged);
  label->setBuddy(edit_);
  column->addWidget(edit_);
  if (!args.helperText.isEmpty()) {
    QLabel *helper = textLabel(args.helperText, 12, 400, Kv::muted, this);
    helper->setObjectName(u"cpHelper"_s);
    helper->setWordWrap(true);
    helper->setMaximumHeight(helper->fontMetrics().lineSpacing() * 3 + 2); // at most three lines
    column->addWidget(helper);
  }
}

CpBanner::CpBanner(bool success, const QString &title, const QString &message, QWidget *parent)
    : QWidget(parent), success_(success) {
  setObjectName(u"cpBanner"_s);
  const Argb fg = success ? Kv::okText : Kv::warnText;
  auto *line = new QHBoxLayout(this);
  // The bottom margin is 12 of padding inside the box and 12 of empty space below it; paintEvent()
  // leaves the same 12 unpainted. Change both together.
  line->setContentsMargins(14, 12, 14, 12 + 12);
  line->setSpacing(10);
  auto *glyph = new QLabel(this);
  glyph->setPixmap(kvPixmap(success ? KvIcon::checkCircle : KvIcon::warning, fg, 20, devicePixelRatioF()));
  line->addWidget(glyph, 0, Qt::AlignTop);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  QLabel *head = textLabel(title, 13.5, 700, fg, this);
  head->setObjectName(u"bannerTitle"_s);
  head->setWordWrap(true);
  texts->addWidget(head);
  if (!message.isEmpty()) {
    QLabel *body = textLabel(message, 12.5, 400, fg, this);
    body->setObjectName(u"bannerMessage"_s);
    body->setWordWrap(true);
    texts->addWidget(body);
  }
  line->addLayout(texts, 1);
  setAccessibleName(message.isEmpty() ? title : title + u". "_s + message);
}

void CpBanner::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const Argb fill = success_ ? Kv::okFill : Kv::warnFill;
  paintRoundedBox(p, QRectF(rect()).adjusted(0, 0, 0, -12), 16, fill, fill, 0);
}

KvChip *cpPill(const QString &text, KvTone tone, QWidget *parent) {
  // Neutral gets explicit colours here, so it differs from a plain KvChip of that tone.
  auto *chip = tone == KvTone::neutral ? new KvChip(text, KvToneColors{Kv::page, Kv::secondary}, parent)
                                       : new KvChip(text, tone, parent);
  chip->setObjectName(u"cpPill"_s);
  return chip;
}

KvChip *cpPill(const QString &text, const QString &tone, QWidget *parent) {
  // Names match exactly and by case, so "OK" ends up grey.
  if (tone == u"ok") return cpPill(text, KvTone::ok, parent);
  if (tone == u"warn") return cpPill(text, KvTone::warn, parent);
  if (tone == u"danger") return cpPill(text, KvTone::danger, parent);
  if (tone == u"brand") return cpPill(text, KvTone::brand, parent);
  return cpPill(text, KvTone::neutral, parent);
}

CpFact::CpFact(const QString &label, const QString &value, QWidget *icon, QWidget *parent) : QWidget(parent) {
  setObjectName(u"cpFact"_s);
  auto *line = new QHBoxLayout(this);
  line->setContentsMargins(0, 3, 0, 3);
  line->setSpacing(0);
  QLabel *name = textLabel(label, 12.5, 400, Kv::muted, this);
  // A fixed width lines up the values of facts stacked under each other.
  name->setFixedWidth(112);
  line->addWidget(name, 0, Qt::AlignTop);
  if (icon) {
    // The fact takes over the icon, which then dies with it.
    icon->setParent(this);
    line->addWidget(icon, 0, Qt::AlignTop);
    line->addSpacing(4);
  }
  QLabel *text = textLabel(value, 13, 500, Kv::ink, this);
  text->setObjectName(u"factValue"_s);
  text->setWordWrap(true);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  line->addWidget(text, 1);
  setAccessibleName(label + u": "_s + value);
}

QString cpErrorText(const std::exception &error, const QString &fallback) {
  QString text;
  if (const auto *api = dynamic_cast<const ApiError *>(&error))
    text = api->message;
  else
    text = QString::fromUtf8(error.what());
  // Trimming serves only the test for blank text; the message itself goes out with its spaces.
  return text.trimmed().isEmpty() ? fallback : text;
}

// An exception can be looked into only by throwing it again. A null pointer is answered first,
// because rethrowing one is undefined, and something thrown that isn't a std::exception has no
// text to show.
QString cpErrorText(std::exception_ptr error, const QString &fallback) {
  if (!error) return fallback;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception &e) {
    return cpErrorText(e, fallback);
  } catch (...) {
    return fallback;
  }
}

QCoro::Task<std::optional<QVariant>> showCpSheet(QWidget *context, QWidget *sheet) {
  auto *host = new BottomSheet(context, 0.88, true);
  host->setObjectName(u"cpSheetHost"_s);
  auto *box = new QVBoxLayout(host->body());
  box->setContentsMargins(0, 0, 0, 0);
  // The sheet moves into the host's body and is deleted along with the host.
  box->addWidget(sheet);
  QPointer<BottomSheet> guard(host);
  const int result = co_await openAndWait(host);
  std::optional<QVariant> value;
  if (guard) {
    // The value is read before the host is let go. A sheet accepted with an empty QVariant still
    // gives an engaged optional, so callers can tell it from a dismissal.
    if (result == QDialog::Accepted) value = host->value();
    host->deleteLater();
  }
  co_return value;
}

void cpSay(QWidget *context, const QString &message) {
  // Hides first, so a message still showing gives way to the new one.
  hideSnack(context);
  showSnack(context, message);
}

} // namespace kavrel
