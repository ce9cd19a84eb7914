#pragma once
// The sheet in which the office adds a hostel room or edits one: block, number, floor (from the
// block's floors in Hostel Setup), room type, beds, who it is for, its status and notes. The
// room is checked before anything is sent; a refusal keeps everything typed.
#include "features/hostel/hostel_rooms_screen.h"

class QLineEdit;

namespace kavrel::hostel {

// The request body of the room form: texts trimmed (missing ones empty), beds an integer.
Json roomRequestBody(const Json &values);

class RoomForm : public QWidget {
  Q_OBJECT
public:
  // `room` is the board's room object, or nothing for a new room.
  RoomForm(std::optional<Json> room, HostelSetup setup, QWidget *parent = nullptr);

  const Json &values() const { return values_; }
  QString problem() const;
  QString errorShown() const;
  void setBlock(const QString &block);
  void setFloor(const QString &floor);
  void setRoomType(const QString &type);
  void setChoice(const char *key, const QString &value);
  QLineEdit *roomNoField() const { return roomNo_; }
  QLineEdit *bedsField() const { return beds_; }
  QLineEdit *floorField() const { return floor_; }
  HtFormButtons *buttons() const { return buttons_; }
  QCoro::Task<void> save();

private:
  void copyFields();
  QStringList floorsOfBlock() const;
  QString floorShown() const;
  void draw();
  void refreshHints();
  std::optional<RoomFormValues> stored() const;

  std::optional<Json> room_;
  HostelSetup setup_;
  Json values_;
  std::optional<Json> stored_;
  bool bedsFromType_;
  std::optional<QString> error_;
  bool busy_ = false;
  QVBoxLayout *box_;
  QLineEdit *roomNo_, *floor_, *beds_, *notes_;
  QLabel *hint_ = nullptr;
  HtFormError *errorLine_ = nullptr;
  HtFormButtons *buttons_ = nullptr;
};

} // namespace kavrel::hostel
