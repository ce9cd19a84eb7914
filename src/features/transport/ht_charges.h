#pragma once
// The two monthly charges of a stay, room and mess, with their sum: the box the allocation and
// resident forms share. It lives as long as its form, so typing keeps its focus when the form
// around it is drawn again; the form sets the head, captions and note on each redraw.
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace kavrel::hostel {

// A charge for its field: whole rupees without a decimal part (1500), paise kept (3400.5).
QString chargeText(double v);

class ChargesBox : public QWidget {
  Q_OBJECT
public:
  explicit ChargesBox(QWidget *parent = nullptr);
  QLineEdit *room() const { return room_; }
  QLineEdit *mess() const { return mess_; }
  // `head` replaces the one shown (which is deleted); null for none.
  void setHead(QWidget *head);
  void setCaptions(const std::optional<QString> &room, const std::optional<QString> &mess);
  void setMessEnabled(bool on);
  void setNote(std::function<QString(double room, double mess)> note);
  // Each charge as typed: a number, 0 when blank or not one.
  double roomCharge() const;
  double messCharge() const;
  // The sentence of a charge typed that is no amount of money (blank is none), else empty.
  QString problem() const;
  void refresh();

Q_SIGNALS:
  void roomTyped();
  void messTyped();

private:
  QVBoxLayout *headBox_;
  QWidget *head_ = nullptr;
  QLineEdit *room_, *mess_;
  QLabel *roomCaption_, *messCaption_, *total_, *note_;
  std::function<QString(double, double)> noteOf_;
};

} // namespace kavrel::hostel
