#pragma once
// The live letterhead of the print header and footer form: a small mock page drawn from the
// values being edited (the flat map from ">"-joined field key to value), before they are saved.
#include "core/values/json.h"

#include <QColor>
#include <QWidget>

namespace kavrel::settings {

struct LetterheadLook {
  Qt::Alignment headerAlign, footerAlign;
  QColor lineColor;
  QString lineStyle;
  bool separator, showLogo, showName, showSignatory, contactRepeat, showPageNumber;
  QString logoUrl, logoLabel, schoolName, tagline, addressLine, contactLine, signatoryLabel, footerText, pageLabel;
  QString appliesTo; // the line under the card
};

LetterheadLook letterheadLook(const Json &values);
// The format with its first "X", then its first "Y", read as 1.
QString letterheadPageLabel(QString format);
// "#0054F8" as an opaque colour from its low 24 bits; the brand blue for a text that is no hex number.
QColor letterheadLineColor(const QString &text);

class LetterheadPreview : public QWidget {
  Q_OBJECT
public:
  explicit LetterheadPreview(const Json &values, QWidget *parent = nullptr);
  const LetterheadLook &look() const { return look_; }

private:
  LetterheadLook look_;
};

} // namespace kavrel::settings
