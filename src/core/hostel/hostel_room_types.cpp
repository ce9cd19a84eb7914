/*
 * Turns Hostel Setup records into the block, floor and room type choices of a room form, and
 * judges the filled form against them. Records pass through setupBlocks and roomTypeChoices, which
 * drop inactive and nameless ones; the structs they return then feed findRoomType and
 * roomFormProblem. Names are compared without regard to case or outer blanks. No state is kept
 * between calls, so edited records must be converted again before the form is judged.
 */
#include "core/hostel/hostel_room_types.h"

#include "core/hostel/ht_values.h"

#include <QRegularExpression>
#include <map>

namespace kavrel::hostel {

using namespace Qt::StringLiterals;

namespace {
// Null, which htAt also returns for a missing key, becomes an empty text, so one isEmpty() test
// covers both.
QString textForm(const Json &v) { return v.is_null() ? QString() : textOf(v); }
QString squash(const Json &v) { return textForm(v).simplified(); }
// Also collapses inner runs of blanks, unlike hostelSameName, which only trims the ends.
QString key(const QString &t) { return t.simplified().toLower(); }
// Accepts a record that wraps its fields in "data" as well as a flat one. The reference points
// into the record and must not outlive it.
const Json &fieldsOf(const Json &record) {
  const Json &data = htAt(record, "data");
  return data.is_object() ? data : record;
}
// Only the exact text "Inactive" drops a record; a missing status or another spelling counts as
// active.
bool inactive(const Json &fields) {
  const Json &st = htAt(fields, "status");
  return st.is_string() && st.get<std::string>() == "Inactive";
}
// The bound is tested before the cast because converting a double outside int's range is
// undefined. Fractions are cut: 2.9 gives 2.
int wholeOf(const Json &v) {
  const double n = htNum(v);
  return std::isfinite(n) && std::abs(n) < 1e9 ? int(n) : 0;
}
} // namespace

bool hostelSameName(const Json &a, const Json &b) {
  return textForm(a).trimmed().toLower() == textForm(b).trimmed().toLower();
}

// Keeps the record order, which matters when two blocks share a name: roomFormProblem takes the
// floors of the first.
std::vector<SetupBlock> setupBlocks(const std::vector<Json> &records) {
  std::vector<SetupBlock> out;
  for (const Json &r : records) {
    const Json &f = fieldsOf(r);
    if (inactive(f)) continue;
    const QString name = textForm(htAt(f, "name")).trimmed();
    if (name.isEmpty()) continue;
    out.push_back({name, textForm(htAt(f, "hostel")).trimmed(), wholeOf(htAt(f, "floors"))});
  }
  return out;
}

// Works in two passes, because a label depends on how many kept types share the name. Double with
// AC and Double with Non-AC become "Double (AC)" and "Double (Non-AC)", while a lone Double stays
// "Double" even if its ac text is set.
std::vector<SetupRoomType> roomTypeChoices(const std::vector<Json> &records) {
  std::vector<SetupRoomType> kept;
  for (const Json &r : records) {
    const Json &f = fieldsOf(r);
    if (inactive(f)) continue;
    const QString name = squash(htAt(f, "type"));
    if (name.isEmpty()) continue;
    const Json &ac = htAt(f, "ac");
    kept.push_back({QString(), name, ac.is_string() ? squash(ac) : QString(), wholeOf(htAt(f, "beds")), htNum(htAt(f, "fee"))});
  }
  std::map<QString, int> count;
  for (const SetupRoomType &t : kept) ++count[key(t.name)];
  for (SetupRoomType &t : kept)
    t.label = !t.ac.isEmpty() && count[key(t.name)] >= 2 ? t.name + u" ("_s + t.ac + u")"_s : t.name;
  return kept;
}

QString roomTypeOption(const SetupRoomType &t) {
  QString out = t.label;
  // The ac text is added only when the label does not already carry it in brackets.
  if (!t.ac.isEmpty() && t.label == t.name) out += u" · "_s + t.ac;
  out += u" · "_s + QString::number(t.beds) + (t.beds == 1 ? u" bed"_s : u" beds"_s);
  return out + u" · "_s + htMoney(Json(t.fee)) + u"/month"_s;
}

// Tries the label first, then a name that only one type has, then name and beds together. With
// "Double (AC)" of 2 beds and "Double (Non-AC)" of 3, the text "Double" and 3 beds finds the
// second; 0 beds finds none, since a tie is never guessed.
std::optional<SetupRoomType> findRoomType(const std::vector<SetupRoomType> &types, const QString &roomType, int beds) {
  const QString k = key(roomType);
  if (k.isEmpty()) return std::nullopt;
  for (const SetupRoomType &t : types)
    if (key(t.label) == k) return t;
  std::vector<SetupRoomType> named;
  for (const SetupRoomType &t : types)
    if (key(t.name) == k) named.push_back(t);
  if (named.size() == 1) return named.front();
  if (beds >= 1) {
    std::vector<SetupRoomType> fit;
    for (const SetupRoomType &t : named)
      if (t.beds == beds) fit.push_back(t);
    if (fit.size() == 1) return fit.front();
  }
  return std::nullopt;
}

// The count includes the ground floor, so 3 gives G, 1, 2.
QStringList floorChoices(int floors) {
  QStringList out;
  if (floors < 1) return out;
  out << u"G"_s;
  for (int i = 1; i < floors; ++i) out << QString::number(i);
  return out;
}

// Returns the list's own spelling, so "0" or "ground" typed by the user comes back as "G".
std::optional<QString> floorInList(const QStringList &floors, const QString &typed) {
  const QString t = typed.trimmed().toLower();
  for (const QString &f : floors) {
    if (f.trimmed().toLower() == t) return f;
    if (f == u"G" && (t == u"0" || t == u"ground")) return f;
  }
  return std::nullopt;
}

// Drops repeated names, keeping the first spelling, and appends the current value when the names
// lack it, so a stored value that is no longer offered can still be shown.
QStringList choicesKeeping(const QStringList &names, const std::optional<QString> &current) {
  QStringList kept;
  const auto has = [&kept](const QString &n) {
    for (const QString &k : kept)
      if (hostelSameName(Json(ss(k)), Json(ss(n)))) return true;
    return false;
  };
  for (const QString &n : names)
    if (!has(n)) kept << n;
  if (current && !current->trimmed().isEmpty() && !has(*current)) kept << *current;
  return kept;
}

// Returns the first problem found, or an empty text when there is none. Patterns and lists are
// applied only to changed fields, so an old room with an unusual number can still be saved;
// without `before`, every field counts as changed.
QString roomFormProblem(const std::vector<SetupBlock> &blocks, const RoomFormValues &form,
                        const std::optional<RoomFormValues> &before, const std::vector<SetupRoomType> &types) {
  const QString block = form.block.trimmed(), roomNo = form.roomNo.trimmed(), floor = form.floor.trimmed(),
                type = form.roomType.trimmed();
  const auto changed = [&before](const QString &now, QString RoomFormValues::*field) {
    return !before || now.trimmed().toLower() != ((*before).*field).trimmed().toLower();
  };
  if (block.isEmpty()) return u"Choose the block."_s;
  if (roomNo.isEmpty()) return u"Enter the room number."_s;
  // One to 20 characters, the first a letter or digit.
  static const QRegularExpression roomRe(u"^[A-Za-z0-9][A-Za-z0-9 /-]{0,19}$"_s);
  if (changed(roomNo, &RoomFormValues::roomNo) && !roomRe.match(roomNo).hasMatch())
    return u"A room number is letters and digits, like 101 or A-12."_s;
  const bool floorChanged = changed(floor, &RoomFormValues::floor);
  static const QRegularExpression floorRe(u"^(-?\\d{1,3}|G|LG|UG|B\\d?|ground|basement)$"_s,
                                          QRegularExpression::CaseInsensitiveOption);
  if (floorChanged && !floor.isEmpty()) {
    bool isInt = false;
    const int n = floor.toInt(&isInt);
    // The pattern lets up to three digits through, so the range is tested apart: "-7" matches but
    // is refused. "LG" is no integer and skips the range.
    if (!floorRe.match(floor).hasMatch() || (isInt && (n < -5 || n > 200)))
      return u"A floor is a number, like 0 or 2, or G for ground."_s;
  }
  QStringList floors;
  for (const SetupBlock &b : blocks)
    if (hostelSameName(Json(ss(b.name)), Json(ss(block)))) {
      floors = floorChoices(b.floors);
      break;
    }
  // Moving the room to another block checks the floor again even if its text is unchanged. A block
  // with no floor count gives an empty list and skips this test.
  if (!floors.isEmpty() && (floorChanged || changed(block, &RoomFormValues::block)) && !floorInList(floors, floor)) {
    const int n = int(floors.size());
    return u"Choose the floor: "_s + block + u" has "_s + QString::number(n) + u" floor"_s + (n == 1 ? u""_s : u"s"_s) +
           u" ("_s + floors.join(u", "_s) + u")."_s;
  }
  if (changed(type, &RoomFormValues::roomType)) {
    if (types.empty()) return u"Add the hostel's room types in Hostel Setup first, then pick one here."_s;
    if (type.isEmpty()) return u"Choose the room type, from Hostel Setup."_s;
    bool known = false;
    // Compares with labels only, so the bare name "Double" is refused when the choices are "Double
    // (AC)" and "Double (Non-AC)".
    for (const SetupRoomType &t : types) known = known || hostelSameName(Json(ss(t.label)), Json(ss(type)));
    if (!known) return type + u" is not a room type in Hostel Setup."_s;
  }
  if (form.beds < 1 || form.beds > 40) return u"A room has 1 to 40 beds."_s;
  return {};
}

} // namespace kavrel::hostel
