#pragma once
// The hostel set-up as the forms offer it: active blocks and room types from the school's
// Hostel Setup records, a room's free-text room type matched back to one, a block's floors and
// the check of the room form, whose sentences send the user to Hostel Setup.
#include "core/values/json.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kavrel::hostel {

struct SetupBlock {
  QString name;
  QString hostel;
  int floors = 0;
};

struct SetupRoomType {
  QString label;
  QString name;
  QString ac;
  int beds = 0;
  double fee = 0;
};

// Texts trimmed and lower-cased are equal.
bool hostelSameName(const Json &a, const Json &b);
std::vector<SetupBlock> setupBlocks(const std::vector<Json> &records);
std::vector<SetupRoomType> roomTypeChoices(const std::vector<Json> &records);
// "Double · Non-AC · 2 beds · ₹4,500/month".
QString roomTypeOption(const SetupRoomType &type);
std::optional<SetupRoomType> findRoomType(const std::vector<SetupRoomType> &types, const QString &roomType, int beds);
QStringList floorChoices(int floors);
std::optional<QString> floorInList(const QStringList &floors, const QString &typed);
QStringList choicesKeeping(const QStringList &names, const std::optional<QString> &current);

struct RoomFormValues {
  QString block, roomNo, floor, roomType;
  int beds = 0;
  QString notes;
};
QString roomFormProblem(const std::vector<SetupBlock> &blocks, const RoomFormValues &form,
                        const std::optional<RoomFormValues> &before, const std::vector<SetupRoomType> &types);

} // namespace kavrel::hostel
