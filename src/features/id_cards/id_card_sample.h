#pragma once
// The sample card of the template screen's preview, and the preview itself: the card scaled
// into its box with rounded corners and a soft shadow.
#include "features/id_cards/id_card_view.h"

#include <QWidget>

namespace kavrel::school_config {

// The school's initials from its slug ("green-valley-high" → "GVH"), "KS" when it has none.
QString schoolInitials(const QString &slug);
// The slug with only letters and digits, in lower case; "school" when nothing is left.
QString schoolDomainWord(const QString &slug);
IdCardData idCardSample(bool staff, const QString &schoolName, const QString &slug);

class IdCardPreview : public QWidget {
  Q_OBJECT
public:
  explicit IdCardPreview(QWidget *parent = nullptr);
  void show(IdCardTemplate tmpl, IdCardData data, IdCardSide side);
  QSize sizeHint() const override;
  const IdCardTemplate &shownTemplate() const { return tmpl_; }
  const IdCardData &shownData() const { return data_; }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  IdCardTemplate tmpl_;
  IdCardData data_;
  IdCardSide side_ = IdCardSide::front;
};

} // namespace kavrel::school_config
