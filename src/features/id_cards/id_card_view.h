#pragma once
// An identity card: the school's template (design, colours, field switches), one person's card
// data and one side of it drawn, as the ID card printing, the template settings and the
// student's own card share them.
#include "core/values/json.h"
#include "core/values/kv.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <QWidget>
#include <optional>

class QPainter;

namespace kavrel {

// Declaration order is the order the settings screen lists them in.
enum class IdCardTheme { modern, curve, corner, classic, wave, band, minimal };
QString idCardThemeName(IdCardTheme theme);
// Exact name only: anything else (a capitalised name too) is modern.
IdCardTheme idCardThemeOf(const std::optional<QString> &name);

enum class IdCardSide { front, back };

struct IdCardData {
  QString name;
  QString school;
  QString brand;
  QString tagline;
  QString validTill; // as shown in the footers, "31 Mar 2027"
  QString website;
  bool isStaff = false;
  QString schoolAddress;
  QString emergencyName;
  QString emergencyRelation;
  QString emergencyPhone;
  QString email;
  QList<QPair<QString, QString>> backLines; // label, value
  QMap<QString, QString> fields;            // field key → value of its row; "idNo" is also the codes' text
};

struct IdCardAccent {
  QString id;
  Argb primary, light, dark;
};
// brand, blue, green, amber, red, teal, in this order.
const QList<IdCardAccent> &idCardPalette();
// "#" removed everywhere; exactly six hex digits must remain. Nothing otherwise.
std::optional<Argb> parseHex(const QString &text);
// Mixes in white (amount > 0) or black (amount < 0) by |amount|; opaque.
Argb shadeColor(Argb color, double amount);

using IdCardFields = QList<QPair<QString, bool>>; // key, on
// The eight known keys in order, address off.
const IdCardFields &idCardDefaultFields();

struct IdCardTemplate {
  IdCardTheme theme = IdCardTheme::modern;
  Argb primary = opaque(0x6C4BFF);
  Argb light = opaque(0x7C5CFF);
  Argb dark = opaque(0x5B3BE0);
  IdCardFields fields = idCardDefaultFields();

  // Every argument as stored in the "id_card_template" document; each unusable one falls back
  // (modern, the brand palette, #6C4BFF for an unreadable custom colour, the default fields).
  static IdCardTemplate resolve(std::optional<QString> theme = std::nullopt, std::optional<QString> accent = std::nullopt,
                                std::optional<QString> customHex = std::nullopt, const Json &fields = Json());
  bool on(const QString &key) const;
};

constexpr int idPrintDesignCount = 12;
// Print design number index + 1 (index clamped to 0..11) with the document's field switches.
IdCardTemplate idPrintTemplate(int index, const Json &fields);

// The keys of the field rows a side draws, in order (the back draws none).
QStringList idCardRowKeys(const IdCardTemplate &tmpl, IdCardSide side);
// Draws a card side into `p` with its top-left at the origin, at 266 × 420 units.
void paintIdCard(QPainter &p, const IdCardTemplate &tmpl, const IdCardData &data, IdCardSide side);

// One side of a card at its own size, 266 × 420, upright. Callers scale or turn it.
class IdCardView : public QWidget {
  Q_OBJECT
public:
  IdCardView(IdCardTemplate tmpl, IdCardData data, IdCardSide side, QWidget *parent = nullptr);
  static constexpr QSize cardSize{266, 420};
  QSize sizeHint() const override { return cardSize; }
  IdCardSide side() const { return side_; }
  const IdCardTemplate &cardTemplate() const { return tmpl_; }
  const IdCardData &data() const { return data_; }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  IdCardTemplate tmpl_;
  IdCardData data_;
  IdCardSide side_;
};

// A card side scaled to a width, upright or turned a quarter turn anticlockwise, for previews
// and for capturing a landscape card.
class ScaledIdCard : public QWidget {
  Q_OBJECT
public:
  ScaledIdCard(IdCardTemplate tmpl, IdCardData data, IdCardSide side, double width, bool turned, QWidget *parent = nullptr);
  QSize sizeHint() const override { return size(); }
  const IdCardTemplate &cardTemplate() const { return tmpl_; }
  const IdCardData &data() const { return data_; }
  IdCardSide side() const { return side_; }
  bool turned() const { return turned_; }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  IdCardTemplate tmpl_;
  IdCardData data_;
  IdCardSide side_;
  bool turned_;
};

} // namespace kavrel
