/*
 * Reads the form's flat values into a LetterheadLook, putting a default where a value is missing,
 * and then lays out labels and painted lines from that look alone. The widgets are made once, in
 * the constructor, and there is no way to hand in new values, so showing a change takes a new
 * preview. Alignment comes from stretches around the header and from the labels' own text
 * alignment.
 */
#include "features/settings/letterhead_preview.h"

#include "features/common/share_track.h"
#include "features/common/kv_theme.h"
#include "features/common/photo_field.h"
#include "features/common/plain_text.h"
#include "features/settings/setting_input.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kavrel::settings {

using namespace Qt::StringLiterals;

namespace {

// Looks up the whole joined key, such as "header>logoPos", as one name and not as a path. The
// result refers into the given values, or to a shared null when the key is missing or the values
// are no object, so it must not outlive them.
const Json &at(const Json &values, const char *key) {
  static const Json none;
  if (!values.is_object()) return none;
  auto it = values.find(key);
  return it == values.end() ? none : *it;
}

// A missing key, a null and an empty text all take the fallback, so clearing the school's name
// brings "School name" back on the page. A text of spaces counts as filled.
QString s(const Json &values, const char *key, const QString &fallback = {}) {
  const Json &v = at(values, key);
  const QString text = v.is_null() ? QString() : textOf(v);
  return text.isEmpty() ? fallback : text;
}

// Only a real boolean counts: the text "false" under a key gives the fallback, which is true
// unless the caller says otherwise.
bool on(const Json &values, const char *key, bool fallback = true) {
  const Json &v = at(values, key);
  return v.is_boolean() ? v.get<bool>() : fallback;
}

// The match is exact, so "center" in lower case, like any unknown word, falls to the left.
Qt::Alignment alignOf(const QString &text) {
  if (text == u"Center") return Qt::AlignHCenter;
  if (text == u"Right") return Qt::AlignRight;
  return Qt::AlignLeft;
}

QLabel *line(const QString &text, double size, int weight, Argb color, Qt::Alignment align, QWidget *parent) {
  QLabel *l = plainLabel(text, parent);
  l->setFont(kvFont(size, weight));
  setTextColor(l, color);
  l->setWordWrap(true);
  l->setAlignment(align | Qt::AlignVCenter);
  return l;
}

// The separator under the header: one line, two thin ones or a row of dashes.
class Separator : public QWidget {
public:
  Separator(QString style, QColor color, QWidget *parent) : QWidget(parent), style_(std::move(style)), color_(color) {
    // The double style needs 5 pixels: its second line starts at 3.2 and is 1.2 thick, so it ends
    // at 4.4.
    setFixedHeight(style_ == u"Double" ? 5 : 2);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    if (style_ == u"Double") {
      p.drawRect(QRectF(0, 0, width(), 1.2));
      p.drawRect(QRectF(0, 3.2, width(), 1.2));
    } else if (style_ == u"Dashed") {
      // Thirty equal slots, each with a dash 4 narrower than itself: a width of 300 gives slots of
      // 10 and dashes of 6. Below a width of 120 a slot is under 4, and the max() keeps the dash
      // from getting a negative width.
      const double slot = width() / 30.0;
      for (int i = 0; i < 30; ++i) p.drawRect(QRectF(i * slot + 2, 0, std::max(0.0, slot - 4), 2));
    } else {
      p.drawRect(QRectF(0, 0, width(), 2));
    }
  }

private:
  QString style_;
  QColor color_;
};

class Page : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kvColor(Kv::rim), 1));
    p.setBrush(Qt::white);
    // The half-pixel inset centres the 1-pixel pen on whole pixels, so the border stays sharp and
    // isn't cut off at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  }
};

} // namespace

// "Page X of Y" becomes "Page 1 of 1". Only capitals count and later ones stay, so "X of Y, X"
// becomes "1 of 1, X"; a format with neither letter comes back unchanged.
QString letterheadPageLabel(QString format) {
  if (const qsizetype x = format.indexOf(u'X'); x >= 0) format.replace(x, 1, u"1"_s);
  if (const qsizetype y = format.indexOf(u'Y'); y >= 0) format.replace(y, 1, u"1"_s);
  return format;
}

QColor letterheadLineColor(const QString &text) { return swatchColour(text).value_or(QColor(0x0A, 0x55, 0xEB)); }

LetterheadLook letterheadLook(const Json &v) {
  LetterheadLook l;
  // This one setting places the whole header: the logo, the name and the lines below it.
  l.headerAlign = alignOf(s(v, "header>logoPos", u"Left"_s));
  l.footerAlign = alignOf(s(v, "footer>footerAlign", u"Center"_s));
  l.lineColor = letterheadLineColor(s(v, "header>lineColor", u"#0054F8"_s));
  l.lineStyle = s(v, "header>lineStyle", u"Solid"_s);
  l.separator = on(v, "header>separator");
  l.showLogo = on(v, "header>showLogo");
  l.logoUrl = s(v, "header>logoUrl");
  l.logoLabel = s(v, "header>logoLabel", u"SN"_s);
  l.showName = on(v, "header>showName");
  l.schoolName = s(v, "header>schoolName", u"School name"_s);
  l.tagline = s(v, "header>tagline");
  l.addressLine = s(v, "header>addressLine");
  l.contactLine = s(v, "header>contactLine");
  l.showSignatory = on(v, "footer>showSignatory");
  l.signatoryLabel = s(v, "footer>signatoryLabel", u"Authorised Signatory"_s);
  l.footerText = s(v, "footer>footerText");
  // The only switch here that is off when its value is missing; the others start on.
  l.contactRepeat = on(v, "footer>contactRepeat", false);
  l.showPageNumber = on(v, "footer>showPageNumber");
  l.pageLabel = letterheadPageLabel(s(v, "footer>pageFormat", u"Page X of Y"_s));
  // ["Receipts", "Reports"] gives "Applies to Receipts, Reports". A value that is no list is
  // treated like an empty one and gives "no documents".
  QStringList docs;
  if (const Json &d = at(v, "header>docs"); d.is_array())
    for (const Json &e : d) docs << (e.is_null() ? QString() : textOf(e));
  l.appliesTo = u"Applies to "_s + (docs.isEmpty() ? u"no documents"_s : docs.join(u", "_s));
  return l;
}

LetterheadPreview::LetterheadPreview(const Json &values, QWidget *parent) : QWidget(parent), look_(letterheadLook(values)) {
  setObjectName(u"letterheadPreview"_s);
  const LetterheadLook &l = look_;
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(6);
  auto *page = new Page(this);
  auto *column = new QVBoxLayout(page);
  column->setContentsMargins(16, 14, 16, 12);
  column->setSpacing(0);

  auto *header = new QHBoxLayout;
  header->setSpacing(0);
  // Right and centre both push the header over with a stretch in front; centre gets a second
  // stretch behind. The names take spare width except when centred, where that would pull logo and
  // names apart from the middle.
  if (l.headerAlign != Qt::AlignLeft) header->addStretch(1);
  if (l.showLogo) {
    QLabel *initials = line(l.logoLabel, 14, 800, Kv::brand, Qt::AlignHCenter, page);
    auto *logo = new LogoImage(l.logoUrl, 46, initials, page);
    logo->setObjectName(u"letterheadLogo"_s);
    logo->setFixedSize(46, 46);
    header->addWidget(logo, 0, Qt::AlignVCenter);
    header->addSpacing(10);
  }
  auto *names = new QVBoxLayout;
  names->setSpacing(2);
  if (l.showName) {
    QLabel *name = line(l.schoolName, 14, 800, Kv::ink, l.headerAlign, page);
    name->setObjectName(u"letterheadName"_s);
    names->addWidget(name);
  }
  for (const QString &t : {l.tagline, l.addressLine, l.contactLine})
    if (!t.isEmpty()) names->addWidget(line(t, 10.5, 400, Kv::muted, l.headerAlign, page));
  header->addLayout(names, l.headerAlign == Qt::AlignHCenter ? 0 : 1);
  if (l.headerAlign == Qt::AlignHCenter) header->addStretch(1);
  column->addLayout(header);
  column->addSpacing(8);
  if (l.separator) {
    auto *sep = new Separator(l.lineStyle, l.lineColor, page);
    sep->setObjectName(u"letterheadSeparator"_s);
    column->addWidget(sep);
  }
  column->addSpacing(14);
  // The widths run 96, 82, 68 and 54 percent and then start over, so the six bars end with 96 and
  // 82.
  for (int i = 0; i < 6; ++i) {
    // a light bar, with no track, for a line of the page's body
    column->addWidget(fillBar((96 - 14 * (i % 4)) / 100.0, Kv::rim, 6, withAlpha(0, 0), page));
    column->addSpacing(7);
  }
  if (l.showSignatory) {
    column->addSpacing(10);
    auto *sign = new QVBoxLayout;
    sign->setSpacing(3);
    auto *rule = new QWidget(page);
    rule->setFixedSize(110, 1);
    rule->setStyleSheet(u"background: %1;"_s.arg(kvCss(Kv::ink)));
    sign->addWidget(rule, 0, Qt::AlignRight);
    QLabel *who = line(l.signatoryLabel, 10.5, 400, Kv::muted, Qt::AlignRight, page);
    who->setObjectName(u"letterheadSignatory"_s);
    sign->addWidget(who);
    column->addLayout(sign);
  }
  column->addSpacing(12);
  auto *divider = new QWidget(page);
  divider->setFixedHeight(1);
  divider->setStyleSheet(u"background: %1;"_s.arg(kvCss(Kv::rim)));
  column->addWidget(divider);
  column->addSpacing(6);
  QLabel *footer = line(l.footerText, 10.5, 400, Kv::muted, l.footerAlign, page);
  footer->setObjectName(u"letterheadFooter"_s);
  // Keeps one line's height for an empty footer text, so the page doesn't change size when the
  // first letter is typed.
  footer->setMinimumHeight(footer->fontMetrics().height());
  column->addWidget(footer);
  if (l.contactRepeat) column->addWidget(line(l.contactLine, 10.5, 400, Kv::muted, l.footerAlign, page));
  if (l.showPageNumber) {
    QLabel *number = line(l.pageLabel, 10.5, 400, Kv::muted, l.footerAlign, page);
    number->setObjectName(u"letterheadPage"_s);
    column->addWidget(number);
  }
  outer->addWidget(page);
  QLabel *applies = line(l.appliesTo, 11.5, 400, Kv::muted, Qt::AlignLeft, this);
  applies->setObjectName(u"letterheadApplies"_s);
  outer->addWidget(applies);
}

} // namespace kavrel::settings
