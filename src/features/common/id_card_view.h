#pragma once
// An identity card's data, its template and one side of it drawn, as the print pages of cards
// and the student's own card share them.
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

struct IdCardTemplate {
  QString theme = QStringLiteral("default");
  Argb accent = Kv::brand;
  Argb accentDeep = opaque(0x0637A8);
  // The fields shown, in order, each on or off.
  QList<QPair<QString, bool>> fields;

  // Without settings: the default theme, the brand accent and the default field list (photo,
  // name, classDesig, idNo, blood, phone and validTill on; address off).
  static IdCardTemplate resolve(std::optional<QString> accent = std::nullopt, std::optional<QString> customHex = std::nullopt,
                                std::optional<QList<QPair<QString, bool>>> fields = std::nullopt,
                                std::optional<QString> theme = std::nullopt);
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
