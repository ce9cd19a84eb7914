#pragma once
// The sheet of one resident: the stay's facts, then moving the resident to another free bed
// from a day with new charges, or checking them out with a reason.
#include "core/values/kv_rules.h"
#include "features/hostel/hostel_rooms_screen.h"

namespace kavrel::hostel {

// The free beds of the rooms in use, keyed "room id:bed no", in the board's order.
std::vector<Choice> freeBedChoices(const std::vector<Json> &rooms);

class ResidentForm : public QWidget {
  Q_OBJECT
public:
  enum class Mode { view, shift, vacate };
  ResidentForm(Json resident, std::vector<Json> rooms, std::vector<SetupRoomType> types, QWidget *parent = nullptr);

  void setMode(Mode mode);
  void setTarget(const QString &bedKey);
  bool canSend() const;
  QString errorShown() const { return error_.value_or(QString()); }
  ChargesBox *charges() const { return charges_; }
  QLineEdit *reason() const { return reason_; }
  HtFormButtons *buttons() const { return buttons_; }
  QCoro::Task<void> go();

private:
  std::optional<Json> targetRoom() const;
  std::optional<SetupRoomType> targetType() const;
  void sync();
  void draw();
  void refresh();

  Json resident_;
  std::vector<Json> rooms_;
  std::vector<SetupRoomType> types_;
  Mode mode_ = Mode::view;
  QString target_;
  QDate date_;
  bool roomTyped_ = false;
  std::optional<QString> error_;
  bool saving_ = false;
  QVBoxLayout *box_;
  QLineEdit *reason_;
  ChargesBox *charges_;
  HtFormError *errorLine_ = nullptr;
  HtFormButtons *buttons_ = nullptr;
};

} // namespace kavrel::hostel
