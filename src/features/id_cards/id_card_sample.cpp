/*
 * Supplies made-up card data for a school and paints it as a scaled preview. idCardSample() builds
 * the record for a student or an employee, taking the few school-specific texts from the slug, and
 * IdCardPreview keeps its own copy of template, data and side until the next show(). Painting goes
 * through paintIdCard() in the card's own units, with the painter moved and scaled beforehand.
 */
#include "features/id_cards/id_card_sample.h"

#include "features/common/kv_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace kavrel::school_config {

using namespace Qt::StringLiterals;

namespace {
// The constructor, sizeHint() and the scale in paintEvent() share this height, so the card's fit
// follows when it changes.
constexpr int boxHeight = 380;
}

QString schoolInitials(const QString &slug) {
  QString out;
  // Empty parts are skipped, so doubled or outer hyphens add nothing; a part that starts with a
  // digit gives that digit, as "north-2" gives "N2".
  for (const QString &part : slug.split(u'-', Qt::SkipEmptyParts)) out += part.left(1).toUpper();
  return out.isEmpty() ? u"KS"_s : out;
}

QString schoolDomainWord(const QString &slug) {
  QString out;
  // Compared by ASCII range, so accented and non-Latin letters are dropped too: "green-valley-2"
  // becomes "greenvalley2".
  for (QChar c : slug)
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) out += c.toLower();
  return out.isEmpty() ? u"school"_s : out;
}

IdCardData idCardSample(bool staff, const QString &schoolName, const QString &slug) {
  const QString initials = schoolInitials(slug), word = schoolDomainWord(slug);
  IdCardData d;
  d.school = schoolName.isEmpty() ? u"School"_s : schoolName;
  d.isStaff = staff;
  d.brand = u"Kavrel AI"_s;
  d.tagline = u"Learn · Lead · Serve"_s;
  d.website = u"www."_s + word + u".edu.in"_s;
  d.schoolAddress = u"12 Lake View Road, Sector 4, Pune 411014"_s;
  if (staff) {
    d.name = u"Meera Iyer"_s;
    // The expiry date stands here and again in the `validTill` field, and for a student also in
    // the back lines; a change has to reach each of them.
    d.validTill = u"31 Mar 2027"_s;
    d.fields = {{u"classDesig"_s, u"Sr. Mathematics Teacher"_s}, {u"idNo"_s, u"EMP/2025/0042"_s},
                {u"blood"_s, u"B+"_s}, {u"address"_s, u"7 Rose Apartments, Baner, Pune"_s},
                {u"phone"_s, u"+91 98220 41873"_s}, {u"validTill"_s, u"31 Mar 2027"_s}};
    d.emergencyName = u"Suresh Iyer"_s;
    d.emergencyRelation = u"Spouse"_s;
    d.emergencyPhone = u"+91 98220 55310"_s;
    d.email = u"staff."_s + initials.toLower() + u"@"_s + word + u".edu.in"_s;
    d.backLines = {{u"Join Date"_s, u"14 May 2020"_s}, {u"Department"_s, u"Sr. Mathematics Teacher"_s}};
  } else {
    d.name = u"Aarav Sharma"_s;
    d.validTill = u"31 Mar 2026"_s;
    // The student's number follows the school: "green-valley-high" gives GVH/2025/0001, and an
    // empty slug KS/2025/0001.
    d.fields = {{u"classDesig"_s, u"Class 10 - A"_s}, {u"idNo"_s, initials + u"/2025/0001"_s},
                {u"blood"_s, u"O+"_s}, {u"address"_s, u"22 Green Park, Kothrud, Pune"_s},
                {u"phone"_s, u"+91 98765 43210"_s}, {u"validTill"_s, u"31 Mar 2026"_s}};
    d.emergencyName = u"Rajesh Sharma"_s;
    d.emergencyRelation = u"Father"_s;
    d.emergencyPhone = u"+91 98765 01234"_s;
    d.email = u"parent."_s + initials.toLower() + u"@gmail.com"_s;
    d.backLines = {{u"Valid Till"_s, u"31 Mar 2026"_s},
               {u"Transport / Bus"_s, u"Route 12 · Karve Nagar"_s},
               {u"Parent / Guardian"_s, u"Rajesh Sharma (Father)"_s}};
  }
  return d;
}

IdCardPreview::IdCardPreview(QWidget *parent) : QWidget(parent) {
  setObjectName(u"idCardPreview"_s);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(boxHeight);
}

void IdCardPreview::show(IdCardTemplate tmpl, IdCardData data, IdCardSide side) {
  tmpl_ = std::move(tmpl);
  data_ = std::move(data);
  side_ = side;
  setAccessibleName((side_ == IdCardSide::front ? u"Card preview, front"_s : u"Card preview, back"_s));
  update();
}

QSize IdCardPreview::sizeHint() const { return {300, boxHeight}; }

void IdCardPreview::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QSize card = IdCardView::cardSize;
  // The smaller ratio wins, so the whole card fits with at least 8 pixels free on each side: 364
  // of the 380 are there for its height, unless the width is the tighter limit.
  const double k = std::min((boxHeight - 16.0) / card.height(), (width() - 16.0) / card.width());
  const QSizeF shown(card.width() * k, card.height() * k);
  const QPointF at((width() - shown.width()) / 2, (height() - shown.height()) / 2);
  // a soft shadow under the card
  for (int i = 1; i <= 6; ++i) {
    // Six faint outlines, each a pixel larger than the last, overlap most near the card, so the
    // shadow fades outwards. They are drawn before the painter is scaled, which keeps their spread
    // the same at any card size.
    QPainterPath halo;
    halo.addRoundedRect(QRectF(at + QPointF(0, 3), shown).adjusted(-i, -i + 2, i, i + 2), 14 + i, 14 + i);
    p.fillPath(halo, QColor(11, 18, 32, 9));
  }
  // The move comes before the scaling because `at` is in widget pixels; the other way round it
  // would be scaled as well.
  p.translate(at);
  p.scale(k, k);
  paintIdCard(p, tmpl_, data_, side_);
}

} // namespace kavrel::school_config
