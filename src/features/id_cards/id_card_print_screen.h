#pragma once
// The front and back of an ID card side by side, printed (or saved as PDF) on one A4 page.
#include "features/id_cards/id_card_view.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QPushButton;

namespace kavrel::portals {

class IdCardPrintScreen : public QWidget {
  Q_OBJECT
public:
  // Drawn in `tmpl`, the school's card template; the built-in default without one.
  explicit IdCardPrintScreen(IdCardData data, std::optional<IdCardTemplate> tmpl = std::nullopt, QWidget *parent = nullptr);
  const IdCardData &data() const { return data_; }
  const IdCardTemplate &cardTemplate() const { return tmpl_; }
  QPushButton *printButton() const { return print_; }
  bool printing() const { return printing_; }
  // One side as PNG at three pixels a point, or nothing when it is not on screen.
  std::optional<QByteArray> png(IdCardView *side) const;
  QCoro::Task<void> print();
  // The one A4 page: each side 200 points wide, 20 apart, centred within 2 cm margins.
  static QByteArray cardsPdf(const std::optional<QByteArray> &front, const std::optional<QByteArray> &back);

private:
  IdCardData data_;
  IdCardTemplate tmpl_;
  bool printing_ = false;
  QPointer<IdCardView> front_, back_;
  QPushButton *print_;
};

} // namespace kavrel::portals
