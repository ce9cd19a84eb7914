#pragma once
// An identity card's data, its template and one side of it drawn, as the print pages of cards
// and the student's own card share them.
#include "core/values/json.h"
#include "core/values/kv.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <QWidget>
#include <optional>

namespace kavrel {

struct IdCardData {
  QString holderName;
  QString schoolName;
  QString brandLine;
  QString tagline;
  QString validTill;
  QString website;
  bool staffCard = false;
  QString addressLine;
  QString contactName;
  QString contactRelation;
  QString contactPhone;
  QString email;
  QList<QPair<QString, QString>> lines; // label, value
  QMap<QString, QString> fields;        // "classDesig", "idNo", "blood", "address", "phone"
};

enum class IdCardSide { front, back };

// The accent colours a template names, as the card draws them.
struct IdCardAccent {
  QString id;
  Argb main, light, dark;
};
// brand, blue, green, amber, red, teal, in this order.
const QList<IdCardAccent> &idCardPalette();
// "#" removed everywhere; exactly six hex digits must remain. Nothing otherwise.
std::optional<Argb> parseHex(const QString &text);

struct IdCardTemplate {
  QString theme = QStringLiteral("default");
  Argb accent = Kv::brand;
  Argb accentDeep = opaque(0x0637A8);
  Argb accentLight = opaque(0x3D7BF2);
  // The fields shown, in order, each on or off.
  QList<QPair<QString, bool>> fields;

  // Without settings: the default theme, the brand accent and the default field list (photo,
  // name, classDesig, idNo, blood, phone and validTill on; address off).
  static IdCardTemplate resolve(std::optional<QString> accent = std::nullopt, std::optional<QString> customHex = std::nullopt,
                                std::optional<QList<QPair<QString, bool>>> fields = std::nullopt,
                                std::optional<QString> theme = std::nullopt);
  // From a stored template's design: the theme id (modern when none of the seven), the accent
  // of the palette (brand when unknown) or, for "custom", the colour `customHex` gives (#6C4BFF
  // when it gives none) with a lighter and a darker shade; the fields from the stored list's
  // objects that have a key (on only for true), else all eight known keys on except address.
  static IdCardTemplate resolve(const QString &theme, const QString &accent, const QString &customHex,
                                const Json &fields);
  bool shows(const QString &field) const;
};

// One side of a card at its own layout size (204 × 324, upright).
class IdCardView : public QWidget {
  Q_OBJECT
public:
  IdCardView(IdCardTemplate tmpl, IdCardData data, IdCardSide side, QWidget *parent = nullptr);
  static constexpr QSize cardSize{204, 324};
  QSize sizeHint() const override { return cardSize; }
  IdCardSide side() const { return side_; }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  IdCardTemplate tmpl_;
  IdCardData data_;
  IdCardSide side_;
};

} // namespace kavrel
