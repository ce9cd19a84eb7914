// The hostel's rooms, beds and stays. Rooms are the Hostel Setup's room records; each stay (a
// student in a bed from a day, with a meal plan and the monthly charges) and each hostel
// registration is a desk row. The demo school's rooms are filled, without draws, with as many
// students of the room's gender as the room register says are in it.
#include "college/college_desk.h"
#include "records/desk_rows.h"
#include "service/list_query.h"
#include "home/audit_trail.h"
#include "service/routes.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <QSet>
#include <QSqlQuery>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {


// Runs the hostel's office work: beds, registrations, the mess, complaints, gate passes and
// monthly bills. Handlers read the school's rows, refuse a bad request through fail(), which must
// not return, and save JSON back. A bed is held by a stay whose status is active, and occupancy is
// counted from those stays. allocate, shiftStay, endStay and saveRoom copy the bed into the
// student's open registration and profile, so a change to one record has to reach the others. The
// mess count and the bills read the same stays by date. addHostelRoutes seeds the demo school,
// then registers the handlers.
QString text(const Json &row, const char *key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  return it->is_string() ? qstr(it->get<std::string>()).trimmed() : qstr(it->dump());
}

// The order is shared: kMealHour and the seeded menu are indexed by the same position, so a meal
// added or moved here must be added or moved there too. saveMenu accepts these names and no
// others.
const char *const kMeals[] = {"breakfast", "lunch", "snacks", "dinner"};

struct Room {
  // The key of the records row. addRoom stores the JSON without it and adds it to the reply
  // afterwards, so read the id from here and not from data.
  QString id;
  Json data;
};

// Handlers find a room by walking this list, which holds one school's rooms, so another school's
// room id counts as no such room. rowid settles rooms created at the same moment and keeps the
// board's order steady.
std::vector<Room> rooms(Db &db, const QString &schoolId) {
  QSqlQuery q = db.run(u"SELECT id, data FROM records WHERE school_id = ? AND kind = 'hostel-room' ORDER BY created_at, rowid"_s,
                       {schoolId});
  std::vector<Room> out;
  while (q.next()) out.push_back({q.value(0).toString(), jsonColumn(q.value(1))});
  return out;
}

// Used while seeding, for rooms that do not say whom they are for. The prefix is matched with its
// capital letter: "Girls Block B" gives girls, and a block named otherwise is open to anyone.
QString genderOfBlock(const QString &block) {
  if (block.startsWith(u"Boys"_s)) return u"boys"_s;
  if (block.startsWith(u"Girls"_s)) return u"girls"_s;
  return u"any"_s;
}

// Refuses a student only when the gender starts with the other group's letter: "Female" does not
// fit a boys' room, "male" does. An empty or different gender fits everywhere, so missing data
// does not block a bed.
bool fits(const QString &studentGender, const QString &forGender) {
  const QString g = studentGender.trimmed().toLower();
  if (forGender == u"boys") return !g.startsWith(u'f');
  if (forGender == u"girls") return !g.startsWith(u'm');
  return true;
}

// One shape for a school's student and a college's, so the handlers need not know which table the
// student came from. Missing values are empty text.
struct Student {
  QString id, name, admissionNo, className, gender, status;
};

// Finds the student whatever the status is, because leftResidents needs those who have gone.
// Callers that give something to the student check for "active" themselves.
std::optional<Student> studentById(Db &db, const QString &schoolId, const QString &id) {
  // a college's student is on its roll, in its batch, whether or not it signs in
  if (college::isCollegeSchool(db, schoolId)) {
    const auto st = college::deskStudent(db, schoolId, id);
    if (!st) return std::nullopt;
    // Gives empty text when the key is missing or holds something other than a string; asking
    // value() for a string there would throw on a null or a number.
    const auto field = [&](const char *key) { return st->value(key, Json()).is_string() ? qstr(st->value(key, std::string())) : QString(); };
    return Student{id, QString(field("first_name") + u' ' + field("last_name")).trimmed(), field("admission_no"),
                   field("class_name"), field("gender"), field("status")};
  }
  // The left joins keep a student who has no section. The class name joins both parts, "5" and "B"
  // giving "5 B", and falls back to empty text when either part is null.
  QSqlQuery q = db.run(u"SELECT st.id, st.first_name || COALESCE(' ' || st.last_name, ''), st.admission_no, "
                       "COALESCE(c.name || ' ' || se.name, ''), COALESCE(st.gender, ''), st.status "
                       "FROM students st LEFT JOIN sections se ON se.id = st.section_id "
                       "LEFT JOIN classes c ON c.id = se.class_id WHERE st.school_id = ? AND st.id = ?"_s,
                       {schoolId, id});
  if (!q.next()) return std::nullopt;
  // The values are taken by position, so the SELECT's columns and the fields of Student must stay
  // in the same order.
  return Student{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                 q.value(3).toString(), q.value(4).toString(), q.value(5).toString()};
}

// Builds the stay but does not store it; the caller inserts it. Student and room details are
// copied as they are now, so a later correction has to be written into the stay, as saveRoom does.
// monthly_fee is the sum billing reads: 4500 for the room and 3400 for the mess make 7900.
Json stayOf(const Student &st, const Room &room, int bed, const QString &from, const Json &meal, double roomFee,
            double messFee) {
  return Json{{"id", str(newId())},          {"student_id", str(st.id)},           {"name", str(st.name)},
              {"admission_no", str(st.admissionNo)}, {"class_name", str(st.className)}, {"room_id", str(room.id)},
              {"block", room.data.value("block", Json(""))}, {"room_no", room.data.value("room_no", Json(""))},
              {"bed_no", bed},                {"from_date", str(from)},             {"meal_plan", meal},
              {"room_fee", roomFee},          {"mess_fee", messFee},                {"monthly_fee", roomFee + messFee},
              {"status", "active"}};
}

// "Room 12, bed 2" of a stay, as the trail names a bed.
QString bedText(const Json &stay) {
  const QString block = text(stay, "block");
  // Without a block the text starts at "room 12". A bed number that cannot be read shows as 0
  // rather than failing the action being recorded.
  return (block.isEmpty() ? QString() : block + u", "_s) + u"room "_s + text(stay, "room_no") + u", bed "_s +
         QString::number(int(valueNumber(stay.value("bed_no", Json())).value_or(0)));
}

// The bed and charges a registration's card shows, from the stay that holds the bed.
Json registrationBed(const Json &stay) {
  // This is a copy and does not follow the stay. Whoever changes a stay's room, bed or charges
  // must build it again and save the registration, as shiftStay and saveRoom do.
  return Json{{"block", stay.value("block", Json(""))},       {"room_no", stay.value("room_no", Json(""))},
              {"bed_no", stay.value("bed_no", Json(nullptr))}, {"room_fee", stay.value("room_fee", Json(nullptr))},
              {"mess_fee", stay.value("mess_fee", Json(nullptr))}, {"monthly_fee", stay.value("monthly_fee", Json(nullptr))}};
}

// The student's profile copy of her bed, which her profile page and the hostel report read: the
// block and room of the stay she holds, none once she holds none.
Json withHostelBed(Json profile, const Json *stay) {
  // A null or otherwise unusable profile becomes an empty object first, since erase and assignment
  // by key need one.
  if (!profile.is_object()) profile = Json::object();
  // The same facts may be stored under this second spelling. Both keys go in either case, so that
  // an old room cannot outlive the one written below.
  for (const char *key : {"hostel_name", "hostel_room"}) profile.erase(key);
  if (stay) {
    profile["hostelName"] = stay->value("block", Json(""));
    profile["hostelRoom"] = stay->value("room_no", Json(""));
  } else {
    profile.erase("hostelName");
    profile.erase("hostelRoom");
  }
  return profile;
}

// Called after a stay is given, moved, renamed or ended; a null stay clears the bed from the
// profile. An unknown student is passed over without an error. The profile is written back only if
// it changed.
void keepHostelBed(Db &db, const QString &schoolId, const QString &studentId, const Json *stay) {
  // a college student's profile is on the college's roll
  if (college::isCollegeSchool(db, schoolId)) {
    if (const std::optional<Json> row = college::deskStudent(db, schoolId, studentId)) {
      const Json before = row->value("profile", Json::object());
      // withHostelBed works on a copy, so before and after can be compared, and a profile that
      // already names this bed costs no write.
      if (const Json after = withHostelBed(before, stay); after != before)
        college::deskUpdateStudent(db, schoolId, studentId, Json{{"profile", after}});
    }
    return;
  }
  QSqlQuery q = db.run(u"SELECT profile FROM students WHERE school_id = ? AND id = ?"_s, {schoolId, studentId});
  if (!q.next()) return;
  // The whole profile column is read and written back, so its other keys survive the update.
  const Json before = jsonColumn(q.value(0));
  if (const Json after = withHostelBed(before, stay); after != before)
    db.run(u"UPDATE students SET profile = ? WHERE school_id = ? AND id = ?"_s, {jsonText(after), schoolId, studentId});
}

struct Year {
  QString id, name;
};

// Takes the session marked current, or the one that started last if none is marked. A school
// without sessions gets an empty id and name, not an error, and callers store those as they are.
Year currentYear(Db &db, const QString &schoolId) {
  QSqlQuery q = db.run(u"SELECT id, name FROM academic_years WHERE school_id = ? ORDER BY is_current DESC, start_date DESC LIMIT 1"_s,
                       {schoolId});
  if (!q.next()) return {};
  return {q.value(0).toString(), q.value(1).toString()};
}

// Unlike currentYear this tells "not found" apart, so registerStudent can refuse a session id the
// school does not have.
std::optional<Year> yearById(Db &db, const QString &schoolId, const QString &id) {
  QSqlQuery q = db.run(u"SELECT id, name FROM academic_years WHERE school_id = ? AND id = ?"_s, {schoolId, id});
  if (!q.next()) return std::nullopt;
  return Year{q.value(0).toString(), q.value(1).toString()};
}

// Runs each time the routes are added, and does nothing unless the demo school exists and has not
// been filled before.
void seedHostel(Db &db) {
  QSqlQuery q = db.run(u"SELECT id FROM schools WHERE slug = 'kavreldemo'"_s);
  if (!q.next()) return;
  const QString schoolId = q.value(0).toString();
  // The marker row is what stops a second filling. It is inserted at the very end of the block
  // below, after everything it vouches for.
  if (!deskRows(db, schoolId, "hostel_seeded").empty()) return;
  db.atomically([&] {
    // the room records gain what the board shows: floor, room type, gender and status
    std::vector<Room> all = rooms(db, schoolId);
    // Only fields that are missing are filled in, so a value already stored in a room stays as it
    // is.
    for (Room &room : all) {
      const QString block = text(room.data, "block");
      const int no = text(room.data, "room_no").toInt();
      const int beds = int(valueNumber(room.data.value("beds", Json())).value_or(0));
      // The last two digits of the room number give the floor, eight rooms to a floor. Room 104
      // has 4 and is on "G"; 109 has 9, and (9 - 1) / 8 gives "1"; 117 has 17, and 16 / 8 gives
      // "2". A number that is not numeric reads as 0 and lands on "G".
      if (!room.data.contains("floor")) room.data["floor"] = no % 100 <= 8 ? "G" : str(QString::number((no % 100 - 1) / 8));
      if (!room.data.contains("room_type")) room.data["room_type"] = beds == 3 ? "Triple" : "Double (Non-AC)";
      if (!room.data.contains("for_gender")) room.data["for_gender"] = str(genderOfBlock(block));
      if (!room.data.contains("status")) room.data["status"] = "active";
      if (!room.data.contains("notes")) room.data["notes"] = "";
      db.run(u"UPDATE records SET data = ? WHERE id = ?"_s, {jsonText(room.data), room.id});
    }
    // boys and girls in admission order, the demo family's children left at home
    QSqlQuery kids = db.run(u"SELECT st.id FROM students st WHERE st.school_id = ? AND st.status = 'active' "
                            "AND st.user_id IS NULL AND NOT EXISTS (SELECT 1 FROM student_guardians sg "
                            "JOIN guardians g ON g.id = sg.guardian_id JOIN users u ON u.id = g.user_id "
                            "WHERE sg.student_id = st.id AND u.email LIKE 'parent@demo.%') ORDER BY st.admission_no"_s,
                            {schoolId});
    std::vector<Student> boys, girls;
    while (kids.next())
      if (auto st = studentById(db, schoolId, kids.value(0).toString()))
        (st->gender.startsWith(u'f') ? girls : boys).push_back(*st);
    // The next unused index in each list. Both only move forward, so no student gets two beds, and
    // the places after them supply the applicants further down.
    size_t b = 0, g = 0;
    // Stays start on 10 April of the running session: in June that is this year's April, in
    // February last year's.
    const QString from = QDate(QDate::currentDate().month() >= 4 ? QDate::currentDate().year() : QDate::currentDate().year() - 1, 4, 10)
                             .toString(Qt::ISODate);
    const Year year = currentYear(db, schoolId);
    // Adds one registration. With a bed object the wanted day is the day applied; with a null bed
    // the student is still waiting and wants to come a week from today.
    const auto reg = [&](const Student &st, const char *status, const char *type, const char *meal, const Json &bed,
                         const QString &appliedOn) {
      insertDeskRow(db, schoolId, "hostel_registration", QString(),
                    Json{{"id", str(newId())}, {"student_id", str(st.id)}, {"name", str(st.name)},
                         {"admission_no", str(st.admissionNo)}, {"class_name", str(st.className)},
                         {"room_type", type}, {"meal_plan", meal}, {"status", status},
                         {"academic_year_id", str(year.id)}, {"session", str(year.name)},
                         {"wanted_from", str(bed.is_object() ? appliedOn : QDate::currentDate().addDays(7).toString(Qt::ISODate))},
                         {"guardian_name", Json(nullptr)}, {"guardian_phone", Json(nullptr)}, {"notes", Json(nullptr)},
                         {"bed", bed}, {"applied_on", str(appliedOn)},
                         {"created_at", str(QDate::fromString(appliedOn, Qt::ISODate).startOfDay(Qt::UTC).toString(Qt::ISODate))}});
    };
    int n = 0;
    for (const Room &room : all) {
      // The stored count says how many beds to fill here. Once the stays exist, the board counts
      // those instead and ignores this field.
      const int taken = int(valueNumber(room.data.value("occupied", Json())).value_or(0));
      const QString forGender = text(room.data, "for_gender");
      const double roomFee = text(room.data, "room_type") == u"Triple" ? 4500 : 6000;
      for (int bed = 1; bed <= taken; ++bed) {
        // A room open to anyone takes from the boys while n is even and from the girls while it is
        // odd. n counts residents placed so far, over all rooms.
        std::vector<Student> &pool = forGender == u"girls" ? girls : forGender == u"boys" ? boys : (n % 2 ? girls : boys);
        // Comparing addresses tells which list was picked, so that the matching counter moves with
        // it.
        size_t &at = &pool == &girls ? g : b;
        // When a list runs out the bed stays empty, so fewer residents than the stored count is a
        // normal result.
        if (at >= pool.size()) continue;
        // Residents 0, 3, 6 and so on eat the Veg Plan at 3400, the others pay 3800. In a Triple
        // that makes 4500 + 3400 = 7900 or 4500 + 3800 = 8300 a month.
        const bool veg = n % 3 == 0;
        const Student &resident = pool[at++];
        const char *meal = veg ? "Veg Plan" : "Regular Plan";
        const Json stay = stayOf(resident, room, bed, from, Json(meal), roomFee, veg ? 3400 : 3800);
        insertDeskRow(db, schoolId, "hostel_stay", QString(), stay);
        // each resident came in through a registration, now given its bed
        const std::string type = room.data.value("room_type", Json("")).is_string() ? room.data.value("room_type", std::string()) : "";
        // type has to be a named string: its c_str() must stay valid until reg has copied the text
        // into the row.
        reg(resident, "allotted", type.c_str(), meal, registrationBed(stay), from);
        // the student's profile names the block and room the hostel gave them
        QSqlQuery pq = db.run(u"SELECT profile FROM students WHERE id = ?"_s, {resident.id});
        // hostelRequired is set too, so the profile agrees with the bed. candidates() still leaves
        // these students out, because they are registered and housed.
        Json profile = withHostelBed(pq.next() ? jsonColumn(pq.value(0)) : Json::object(), &stay);
        profile["hostelRequired"] = "Yes";
        db.run(u"UPDATE students SET profile = ? WHERE id = ?"_s, {jsonText(profile), resident.id});
        ++n;
      }
    }
    // two applications waiting for a bed
    const QString applied = QDate::currentDate().addDays(-3).toString(Qt::ISODate);
    // b already points at the first boy without a bed. Index b + 1 is used here and b + 3 and b +
    // 4 below, so the applicants and the students not yet registered are different children.
    if (b + 1 < boys.size()) reg(boys[b + 1], "applied", "Triple", "Regular Plan", Json(nullptr), applied);
    if (g + 1 < girls.size()) reg(girls[g + 1], "applied", "Double (AC)", "Veg Plan", Json(nullptr), applied);
    // three more whose admission form asked for the hostel, not registered yet
    for (const Student *st : {b + 3 < boys.size() ? &boys[b + 3] : nullptr, g + 3 < girls.size() ? &girls[g + 3] : nullptr,
                              b + 4 < boys.size() ? &boys[b + 4] : nullptr})
      if (st) {
        // This one flag puts a student on the list candidates() returns. No registration is
        // written, since an open one would take the student off it again.
        QSqlQuery pq = db.run(u"SELECT profile FROM students WHERE id = ?"_s, {st->id});
        Json profile = pq.next() ? jsonColumn(pq.value(0)) : Json::object();
        if (!profile.is_object()) profile = Json::object();
        profile["hostelRequired"] = "Yes";
        db.run(u"UPDATE students SET profile = ? WHERE id = ?"_s, {jsonText(profile), st->id});
      }
    // gate passes: two waiting, one out now, one overdue, one back
    {
      // Read back after the stays above were inserted, because the passes are given to students
      // who really hold a bed.
      const std::vector<DeskRow> stays = deskRows(db, schoolId, "hostel_stay");
      const QDateTime now = QDateTime::currentDateTime();
      const auto at = [](const QDateTime &t) { return str(t.toString(u"yyyy-MM-ddTHH:mm"_s)); };
      // The two numbers are hours from now, negative for the past. The leave with -72 and -3 left
      // three days ago and was due back three hours ago, so passOut shows it as overdue.
      const struct {
        const char *kind, *status, *reason, *goingTo, *escort;
        int leaveHours, backHours;
      } passes[] = {{"outing", "requested", "Dentist appointment", "City dental clinic", "", 2, 5},
                    {"leave", "requested", "Sister's wedding", "Home, Mysuru", "Mr. R. Rao", 24, 96},
                    {"outing", "out", "Buying stationery", "Gandhi Bazaar", "", -2, 2},
                    {"leave", "out", "Festival at home", "Home, Tumakuru", "Mrs. S. Gowda", -72, -3},
                    {"outing", "returned", "Haircut", "Market", "", -30, -27}};
      int n = 0;
      for (const auto &p : passes) {
        // Takes every seventh stay so that the passes spread over the rooms. With 15 stays,
        // indexes 0, 7 and 14 get a pass and the loop stops at 21.
        if (size_t(n * 7) >= stays.size()) break;
        const Json &stay = stays[size_t(n * 7)].data;
        ++n;
        // The planned times are stored as local time without seconds, while the gate's own times
        // are stored in UTC. A returned pass came in 600 seconds, ten minutes, before it was due.
        const QDateTime from = now.addSecs(p.leaveHours * 3600), back = now.addSecs(p.backHours * 3600);
        const QString status = QString::fromLatin1(p.status);
        insertDeskRow(db, schoolId, "hostel_pass", QString(),
                      Json{{"id", str(newId())}, {"pass_no", str(u"GP-"_s + QString::number(n).rightJustified(4, u'0'))},
                           {"kind", p.kind}, {"status", p.status}, {"student_id", stay["student_id"]}, {"name", stay["name"]},
                           {"admission_no", stay["admission_no"]},
                           {"room", str(text(stay, "block") + u" "_s + text(stay, "room_no"))}, {"reason", p.reason},
                           {"going_to", p.goingTo}, {"escort_name", *p.escort ? Json(p.escort) : Json(nullptr)},
                           {"escort_relation", *p.escort ? Json("Parent") : Json(nullptr)},
                           {"escort_phone", *p.escort ? Json("9845011122") : Json(nullptr)}, {"leave_from", at(from)},
                           {"return_by", at(back)},
                           {"out_at", status == u"out" || status == u"returned" ? Json(str(from.toUTC().toString(Qt::ISODate))) : Json(nullptr)},
                           {"in_at", status == u"returned" ? Json(str(back.addSecs(-600).toUTC().toString(Qt::ISODate))) : Json(nullptr)},
                           {"refusal_reason", nullptr}});
      }
    }
    // complaints of the last weeks: two open, one being fixed, two put right
    const QDate today = QDate::currentDate();
    // ago is how many days back the complaint was raised and fixedAfter how many days the repair
    // took. 12 and 2 give a resolved day ten days ago; 0 means not resolved and stores null.
    const struct {
      const char *kind, *priority, *status, *description, *room, *to, *resolution;
      int ago, fixedAfter;
    } logged[] = {{"plumbing", "high", "open", "Tap in the second-floor washroom keeps dripping", "Boys Block A · Room 109", "", "", 2, 0},
                  {"electrical", "urgent", "in_progress", "Tube light and fan not working", "Girls Block B · Room 104", "Electrician", "", 1, 0},
                  {"food", "normal", "open", "Dal too salty at dinner twice this week", "", "Mess in-charge", "", 3, 0},
                  {"furniture", "low", "resolved", "Cupboard door hinge broken", "Boys Block A · Room 102", "Carpenter",
                   "Hinge replaced", 12, 2},
                  {"cleanliness", "normal", "resolved", "Corridor not swept on Sunday", "", "Housekeeping", "Sweeping roster fixed", 9, 1}};
    for (const auto &c : logged)
      insertDeskRow(db, schoolId, "hostel_complaint", QString(),
                    Json{{"id", str(newId())}, {"category", c.kind}, {"priority", c.priority}, {"status", c.status},
                         {"description", c.description}, {"resolution", *c.resolution ? Json(c.resolution) : Json(nullptr)},
                         {"room", c.room}, {"student", ""}, {"assigned_to", *c.to ? Json(c.to) : Json(nullptr)},
                         {"raised_on", str(today.addDays(-c.ago).toString(Qt::ISODate))},
                         {"resolved_on", c.fixedAfter ? Json(str(today.addDays(-c.ago + c.fixedAfter).toString(Qt::ISODate))) : Json(nullptr)}});
    // a weekly menu, Sunday's snacks left for the office to fill
    const char *const breakfast[] = {"Idli, sambar, chutney", "Poha, banana", "Upma, boiled eggs", "Aloo paratha, curd",
                                     "Dosa, chutney", "Puri bhaji", "Bread, omelette, fruit"};
    const char *const lunch[] = {"Rice, dal, mixed veg, curd", "Rajma chawal, salad", "Rice, sambar, beans poriyal",
                                 "Chapati, chole, rice", "Veg biryani, raita", "Rice, dal fry, aloo gobi", "Chicken curry or paneer, rice"};
    const char *const snacks[] = {"Tea, biscuits", "Milk, sprouts", "Tea, samosa", "Milk, banana", "Tea, pakora", "Juice, cake", ""};
    const char *const dinner[] = {"Chapati, dal, sabzi", "Rice, rasam, egg curry", "Chapati, paneer, rice", "Khichdi, papad",
                                  "Chapati, veg kurma", "Fried rice, manchurian", "Chapati, dal makhani, kheer"};
    // Day 0 is Monday, as saveMenu's message says and as headcount works it out from the date.
    for (int day = 0; day < 7; ++day) {
      // Listed in the order of kMeals, since m indexes both. An empty text gets no row at all,
      // which leaves that meal open in the menu.
      const char *const menu[] = {breakfast[day], lunch[day], snacks[day], dinner[day]};
      for (int m = 0; m < 4; ++m)
        if (*menu[m])
          insertDeskRow(db, schoolId, "hostel_menu", QString(),
                        Json{{"id", str(newId())}, {"weekday", day}, {"meal", kMeals[m]}, {"items", menu[m]}});
    }
    // Must stay last: if it were written earlier, a filling that stopped halfway could look
    // complete to the check at the top.
    insertDeskRow(db, schoolId, "hostel_seeded", QString(), Json{{"id", str(newId())}});
  });
}

// The residents who have left the school (Delete student): their stays are kept, their beds
// shown held by a pupil who left for the office to check out, and neither the mess nor the
// billing run counts them; marked active again, they count as before.
QSet<QString> leftResidents(Service &s, const QString &schoolId) {
  // seen spares a second lookup for students with several stays. Ended stays are read as well,
  // because headcount and billRows look at past days too.
  QSet<QString> seen, out;
  for (const DeskRow &stay : deskRows(s.db, schoolId, "hostel_stay")) {
    const QString id = text(stay.data, "student_id");
    if (seen.contains(id)) continue;
    seen.insert(id);
    const std::optional<Student> st = studentById(s.db, schoolId, id);
    // A student who cannot be found is not counted as left, so such a stay goes on counting for
    // the mess and the bills.
    if (st && (st->status.toLower() == u"inactive" || st->status.toLower() == u"left")) out.insert(id);
  }
  return out;
}

// Stays are ended, not deleted, so the desk rows hold the whole history. Anything that asks who
// holds a bed now has to go through this filter.
std::vector<DeskRow> activeStays(Service &s, const QString &schoolId) {
  std::vector<DeskRow> out;
  for (DeskRow &row : deskRows(s.db, schoolId, "hostel_stay"))
    if (text(row.data, "status") == u"active") out.push_back(std::move(row));
  return out;
}

// The first match is enough, because allocate refuses a student who already has an active stay and
// shiftStay ends the old stay before adding the new one.
std::optional<DeskRow> stayOfStudent(Service &s, const QString &schoolId, const QString &studentId) {
  for (DeskRow &row : activeStays(s, schoolId))
    if (text(row.data, "student_id") == studentId) return std::move(row);
  return std::nullopt;
}

// Builds the board in two passes: active stays are first filed by room and bed, then the rooms are
// walked and each bed is looked up. Blocks are added up on the way.
Reply board(Service &s, const Request &r) {
  const QString schoolId = r.school();
  QHash<QString, QHash<int, Json>> byRoom; // room id → bed → resident
  const QSet<QString> left = leftResidents(s, schoolId);
  for (const DeskRow &stay : activeStays(s, schoolId)) {
    Json resident = stay.data;
    // The stay's id is sent under this name too; it is the id the shift and end routes expect in
    // their path.
    resident["allocation_id"] = stay.data.value("id", Json(""));
    resident.erase("status");
    // Such a resident still fills the bed here until the office checks them out, although the mess
    // and the billing run leave them aside.
    resident["left_school"] = left.contains(text(stay.data, "student_id"));
    byRoom[text(stay.data, "room_id")][int(valueNumber(stay.data.value("bed_no", Json())).value_or(0))] = resident;
  }
  Json out = Json::array();
  QStringList order;
  QHash<QString, Json> tallies;
  qint64 beds = 0, occupied = 0;
  for (const Room &room : rooms(s.db, schoolId)) {
    Json r2 = room.data;
    // The stored number is dropped so that it cannot contradict the count made from the stays just
    // below.
    r2.erase("occupied");
    r2["id"] = str(room.id);
    const int n = int(valueNumber(room.data.value("beds", Json())).value_or(0));
    Json list = Json::array();
    int taken = 0;
    for (int bed = 1; bed <= n; ++bed) {
      // A bed nobody holds comes back as null, so the list has one entry for each bed from 1 to n
      // whether it is taken or not.
      const Json resident = byRoom.value(room.id).value(bed, Json());
      if (resident.is_object()) ++taken;
      list.push_back(Json{{"bed_no", bed}, {"resident", resident}});
    }
    r2["beds"] = n;
    r2["occupied"] = taken;
    // A room under maintenance or closed offers no free bed even when empty. With 3 beds and 1
    // resident an active room shows 2 free, a closed one 0.
    r2["free"] = text(room.data, "status") == u"active" ? n - taken : 0;
    r2["bed_list"] = list;
    out.push_back(r2);
    const QString block = text(room.data, "block");
    // The hash has no order of its own, so the order list remembers blocks as they first appear
    // and the reply follows the rooms.
    if (!tallies.contains(block)) {
      order << block;
      tallies.insert(block, Json{{"block", str(block)}, {"rooms", 0}, {"beds", 0}, {"occupied", 0}, {"free", 0}});
    }
    Json &t = tallies[block];
    t["rooms"] = t["rooms"].get<qint64>() + 1;
    t["beds"] = t["beds"].get<qint64>() + n;
    t["occupied"] = t["occupied"].get<qint64>() + taken;
    t["free"] = t["free"].get<qint64>() + r2["free"].get<qint64>();
    beds += n;
    occupied += taken;
  }
  Json blocks = Json::array();
  for (const QString &b : order) blocks.push_back(tallies.value(b));
  return {200, Json{{"totals", {{"rooms", qint64(out.size())}, {"beds", beds}, {"occupied", occupied}, {"free", beds - occupied}}},
                    {"blocks", blocks},
                    {"rooms", out},
                    {"ended_by_session", Json::array()}}};
}

Reply registrations(Service &s, const Request &r) {
  const QString view = r.arg(u"view"_s).value_or(u"open"_s);
  // A view that is not one of the three names is compared with the status itself, so view=applied
  // lists just those waiting for a bed. An unknown word gives an empty list, not an error.
  const auto inView = [](const QString &status, const QString &v) {
    if (v == u"all") return true;
    if (v == u"open") return status == u"applied" || status == u"allotted";
    if (v == u"closed") return status == u"cancelled" || status == u"left";
    return status == v;
  };
  Json items = Json::array();
  Json counts{{"applied", 0}, {"allotted", 0}, {"left", 0}, {"cancelled", 0}};
  for (const DeskRow &row : deskRows(s.db, r.school(), "hostel_registration")) {
    const QString status = text(row.data, "status");
    // The counts cover the school's registrations whatever the view is, so switching views does
    // not change them. The check keeps an unexpected status from adding a new key to the reply.
    if (counts.contains(str(status))) counts[str(status)] = counts[str(status)].get<qint64>() + 1;
    if (inView(status, view)) items.push_back(row.data);
  }
  return {200, Json{{"counts", counts}, {"items", items}}};
}

// The student's registration still waiting for a bed or holding one; one who left or was
// cancelled has none and may register again.
std::optional<DeskRow> openRegistration(Service &s, const QString &schoolId, const QString &studentId) {
  // One open registration at a time is the rule this leans on; registerStudent refuses a second,
  // so the first match is the one to update.
  for (DeskRow &row : deskRows(s.db, schoolId, "hostel_registration")) {
    const QString status = text(row.data, "status");
    if (text(row.data, "student_id") == studentId && (status == u"applied" || status == u"allotted")) return std::move(row);
  }
  return std::nullopt;
}

// Both records are asked because either one alone must block a new registration: an applicant has
// no stay yet, and a resident may hold a bed without an open registration.
bool registeredOrHoused(Service &s, const QString &schoolId, const QString &studentId) {
  return openRegistration(s, schoolId, studentId) || stayOfStudent(s, schoolId, studentId);
}

// The students whose admission form says Hostel Required: Yes and who are neither registered nor in a bed.
Reply candidates(Service &s, const Request &r) {
  const QString schoolId = r.school();
  // Read once, outside the loop, since the same session is offered for each candidate.
  const Year year = currentYear(s.db, schoolId);
  QSqlQuery q = s.db.run(u"SELECT st.id, st.profile FROM students st WHERE st.school_id = ? AND st.status = 'active' "
                         "ORDER BY st.admission_no"_s,
                         {schoolId});
  Json out = Json::array();
  while (q.next()) {
    const Json profile = jsonColumn(q.value(1));
    // The form's answer has to be exactly "Yes"; any other text, or a profile that is not an
    // object, leaves the student out.
    if (!profile.is_object() || text(profile, "hostelRequired") != u"Yes") continue;
    const QString id = q.value(0).toString();
    if (registeredOrHoused(s, schoolId, id)) continue;
    const std::optional<Student> st = studentById(s.db, schoolId, id);
    if (!st) continue;
    // LIMIT 1 takes the first guardian in the order guardianOrder() gives, so the sort has to stay
    // in the query.
    QSqlQuery g = s.db.run(u"SELECT g.first_name || COALESCE(' ' || g.last_name, ''), COALESCE(g.phone, '') FROM guardians g "
                           "JOIN student_guardians sg ON sg.guardian_id = g.id WHERE sg.student_id = ? ORDER BY "_s + guardianOrder() + u" LIMIT 1"_s,
                           {id});
    // next() is called once and its answer kept: the values may only be read when there is a row,
    // and a student without a guardian gets null for both.
    const bool hasGuardian = g.next();
    out.push_back(Json{{"student_id", str(st->id)},
                       {"name", str(st->name)},
                       {"class_name", str(st->className)},
                       {"admission_no", str(st->admissionNo)},
                       {"academic_year_id", str(year.id)},
                       {"guardian_name", hasGuardian ? Json(str(g.value(0).toString())) : Json(nullptr)},
                       {"guardian_phone", hasGuardian ? Json(str(g.value(1).toString())) : Json(nullptr)}});
  }
  return {200, out};
}

// Opens a registration with status "applied" and no bed; allocate fills the bed in later. The
// checks run from the student to the details, and nothing is stored until the last one has passed.
Reply registerStudent(Service &s, const Request &r) {
  const QString schoolId = r.school();
  const Json &b = r.body;
  if (!b.is_object()) fail(422, u"Send the registration as an object."_s);
  const std::optional<Student> st = studentById(s.db, schoolId, text(b, "student_id"));
  if (!st) fail(404, u"No such student."_s);
  if (st->status != u"active") fail(422, st->name + u" is not a current student."_s);
  // Someone who left or was cancelled passes this check and may register again, because neither
  // status counts as open.
  if (registeredOrHoused(s, schoolId, st->id)) fail(409, st->name + u" is already registered for the hostel."_s);
  const QString yearId = text(b, "academic_year_id");
  // An empty id means the current session. An id that was sent but is not found stays empty here
  // and is refused on the next line, so a wrong id does not quietly become the current session.
  const std::optional<Year> year = yearId.isEmpty() ? std::optional(currentYear(s.db, schoolId)) : yearById(s.db, schoolId, yearId);
  if (!year) fail(422, u"No such session."_s);
  const QString from = text(b, "wanted_from");
  // The day is optional. If it is given it must be a real date, so 2025-02-30 is refused as well
  // as plain text.
  if (!from.isEmpty() && !QDate::fromString(from, Qt::ISODate).isValid()) fail(422, u"Give the day as yyyy-MM-dd."_s);
  const QString phone = text(b, "guardian_phone");
  // toLongLong gives 0 for text it cannot read, so "98450abcde" is refused although it has ten
  // characters. Ten zeros fail for the same reason.
  if (!phone.isEmpty() && (phone.size() != 10 || phone.toLongLong() == 0)) fail(422, u"Enter a 10-digit mobile number."_s);
  // Turns a missing or blank field into null and cuts longer text at 1000 characters, so the row
  // has each key in either case.
  const auto orNull = [&b](const char *key) { return text(b, key).isEmpty() ? Json(nullptr) : Json(str(text(b, key).left(1000))); };
  Json row{{"id", str(newId())},
           {"student_id", str(st->id)},
           {"name", str(st->name)},
           {"admission_no", str(st->admissionNo)},
           {"class_name", str(st->className)},
           {"academic_year_id", str(year->id)},
           {"session", str(year->name)},
           {"wanted_from", orNull("wanted_from")},
           {"room_type", orNull("room_type")},
           {"meal_plan", orNull("meal_plan")},
           {"guardian_name", orNull("guardian_name")},
           {"guardian_phone", orNull("guardian_phone")},
           {"notes", orNull("notes")},
           {"status", "applied"},
           {"bed", Json(nullptr)},
           {"applied_on", str(QDate::currentDate().toString(Qt::ISODate))},
           {"created_at", str(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))}};
  insertDeskRow(s.db, schoolId, "hostel_registration", QString(), row);
  return {201, row};
}

// Works only while the student is waiting. Once a bed is allotted the way out is endStay, which
// also ends the stay and clears the profile.
Reply cancelRegistration(Service &s, const Request &r) {
  const QString schoolId = r.school();
  auto row = deskRowById(s.db, schoolId, "hostel_registration", r.params[0]);
  if (!row) fail(404, u"No such registration."_s);
  if (text(row->data, "status") != u"applied") fail(409, u"Only a registration waiting for a bed can be cancelled."_s);
  const QString reason = text(r.body, "reason");
  // text() has trimmed the reason, so two spaces do not count as two characters.
  if (reason.size() < 2) fail(422, u"Give the reason for cancelling."_s);
  row->data["status"] = "cancelled";
  // The reason is kept on the row, cut at 200 characters. The row itself stays and is counted as
  // cancelled, and the student may register afresh.
  row->data["closed_reason"] = str(reason.left(200));
  saveDeskRow(s.db, schoolId, row->id, row->data);
  return {200, row->data};
}

// Gives a student a bed. The checks come first, then four things are written: the stay, the
// profile's copy, the registration and the audit trail. A new check belongs above the first
// insert, or a refusal would leave a stay behind.
Reply allocate(Service &s, const Request &r) {
  const QString schoolId = r.school();
  const Json &b = r.body;
  if (!b.is_object()) fail(422, u"Send the allocation as an object."_s);
  const std::optional<Student> st = studentById(s.db, schoolId, text(b, "student_id"));
  if (!st) fail(404, u"No such student."_s);
  if (st->status != u"active") fail(422, st->name + u" is not a current student."_s);
  std::optional<Room> room;
  for (Room &rm : rooms(s.db, schoolId))
    if (rm.id == text(b, "room_id")) room = rm;
  if (!room) fail(404, u"No such room."_s);
  if (text(room->data, "status") != u"active") fail(422, u"This room is not in use."_s);
  const auto bedNo = valueNumber(b.value("bed_no", Json()));
  const int beds = int(valueNumber(room->data.value("beds", Json())).value_or(0));
  // The bed must be a whole number from 1 to the room's beds. 2.5 differs from its floor 2 and is
  // refused, and in a room with 3 beds so is 4. A room whose bed count cannot be read has 0 and
  // takes nobody.
  if (!bedNo || *bedNo != std::floor(*bedNo) || *bedNo < 1 || *bedNo > beds) fail(422, u"No such bed in this room."_s);
  const QString from = text(b, "from_date");
  if (!QDate::fromString(from, Qt::ISODate).isValid()) fail(422, u"Give the first day as yyyy-MM-dd."_s);
  if (!fits(st->gender, text(room->data, "for_gender"))) fail(422, st->name + u" cannot stay in this room."_s);
  // One walk answers both questions: whether the student already has a bed, and whether this bed
  // is taken. It reads the stays afresh, since the board the request was made from may be out of
  // date.
  for (const DeskRow &stay : activeStays(s, schoolId)) {
    if (text(stay.data, "student_id") == st->id) fail(409, st->name + u" already has a bed in the hostel."_s);
    // Two optional numbers are compared here. bedNo is known to be set, so a stay whose bed number
    // cannot be read does not match.
    if (text(stay.data, "room_id") == room->id && valueNumber(stay.data.value("bed_no", Json())) == bedNo)
      fail(409, u"That bed was given to someone else meanwhile."_s);
  }
  // A charge that is missing or unreadable counts as 0. The check below refuses negative amounts
  // and any above 1e7, ten million.
  const double roomFee = valueNumber(b.value("room_fee", Json())).value_or(0);
  const double messFee = valueNumber(b.value("mess_fee", Json())).value_or(0);
  if (roomFee < 0 || messFee < 0 || roomFee > 1e7 || messFee > 1e7) fail(422, u"The charges are out of range."_s);
  const Json meal = b.value("meal_plan", Json()).is_string() ? b["meal_plan"] : Json(nullptr);
  const Json stay = stayOf(*st, *room, int(*bedNo), from, meal, roomFee, messFee);
  insertDeskRow(s.db, schoolId, "hostel_stay", QString(), stay);
  // The stay is stored first, then its copy in the profile; the registration is brought into line
  // right after.
  keepHostelBed(s.db, schoolId, st->id, &stay);
  // the student's application now has its bed; a bed given without one is registered here, so
  // the registrations count every resident the board shows
  if (std::optional<DeskRow> reg = openRegistration(s, schoolId, st->id)) {
    reg->data["status"] = "allotted";
    reg->data["bed"] = registrationBed(stay);
    saveDeskRow(s.db, schoolId, reg->id, reg->data);
  } else {
    // There was no application, so the wanted day is the first day of the stay and the row starts
    // out as allotted, skipping "applied".
    const Year year = currentYear(s.db, schoolId);
    insertDeskRow(s.db, schoolId, "hostel_registration", QString(),
                  Json{{"id", str(newId())}, {"student_id", str(st->id)}, {"name", str(st->name)},
                       {"admission_no", str(st->admissionNo)}, {"class_name", str(st->className)},
                       {"academic_year_id", str(year.id)}, {"session", str(year.name)}, {"wanted_from", str(from)},
                       {"room_type", room->data.value("room_type", Json(nullptr))}, {"meal_plan", meal},
                       {"guardian_name", Json(nullptr)}, {"guardian_phone", Json(nullptr)}, {"notes", Json(nullptr)},
                       {"status", "allotted"}, {"bed", registrationBed(stay)},
                       {"applied_on", str(QDate::currentDate().toString(Qt::ISODate))},
                       {"created_at", str(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))}});
  }
  audit::record(s.db, schoolId, r.who(), {u"hostel.allocate"_s, st->name + u" given "_s + bedText(stay), u"hostel_stay"_s, text(stay, "id")});
  // The stored stay keeps its status; only the reply goes without it, just as board() leaves it
  // out for a resident.
  Json reply = stay;
  reply.erase("status");
  return {201, reply};
}

// A room's fields as the room form sends them, checked as the office's own rules would.
Json roomData(const Request &r, Json data) {
  // Starts from the data it is given and lays the form's fields over it. addRoom passes an empty
  // object, while saveRoom passes the stored room, so keys the form does not know survive a save.
  const Json &b = r.body;
  if (!b.is_object()) fail(422, u"Send the room as an object."_s);
  const QString block = text(b, "block"), no = text(b, "room_no");
  if (block.isEmpty() || no.isEmpty()) fail(422, u"A room needs its block and number."_s);
  const auto beds = valueNumber(b.value("beds", Json()));
  if (!beds || *beds < 1 || *beds > 40 || *beds != std::floor(*beds)) fail(422, u"A room has 1 to 40 beds."_s);
  const QString gender = text(b, "for_gender"), status = text(b, "status");
  // Neither field has a default: a missing one reads as empty text, which is not in the list, and
  // is refused.
  if (!QStringList{u"any"_s, u"boys"_s, u"girls"_s}.contains(gender)) fail(422, u"A room is for anyone, boys or girls."_s);
  if (!QStringList{u"active"_s, u"maintenance"_s, u"closed"_s}.contains(status)) fail(422, u"Unknown room status."_s);
  // All seven keys are overwritten, so a field left out of the request becomes empty text and does
  // not keep its former value. The form has to send the whole room.
  for (const char *key : {"block", "room_no", "floor", "room_type", "for_gender", "status", "notes"}) data[key] = str(text(b, key));
  data["beds"] = int(*beds);
  return data;
}

// Block and number together must be unique, whatever the capitals: "boys block a" with 109 clashes
// with "Boys Block A" and 109. self is the room being saved, which must not clash with itself; a
// new room passes an empty id.
void noTwin(Service &s, const Request &r, const Json &data, const QString &self) {
  for (const Room &room : rooms(s.db, r.school()))
    if (room.id != self && text(room.data, "block").compare(text(data, "block"), Qt::CaseInsensitive) == 0 &&
        text(room.data, "room_no").compare(text(data, "room_no"), Qt::CaseInsensitive) == 0)
      fail(409, u"Room "_s + text(data, "room_no") + u" is already in "_s + text(data, "block") + u"."_s);
}

Reply addRoom(Service &s, const Request &r) {
  Json data = roomData(r, Json::object());
  noTwin(s, r, data, QString());
  const QString id = newId();
  const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
  s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, 'hostel-room', ?, ?, ?)"_s,
           {id, r.school(), jsonText(data), stamp, stamp});
  // Added after the insert on purpose: the reply needs the id, while the stored JSON goes without
  // it.
  data["id"] = str(id);
  return {201, data};
}

Reply saveRoom(Service &s, const Request &r) {
  std::optional<Room> found;
  for (Room &room : rooms(s.db, r.school()))
    if (room.id == r.params[0]) found = room;
  if (!found) fail(404, u"No such room."_s);
  // The request is checked, and clashes and residents are weighed, on this merged copy before the
  // update, so a refusal leaves the stored room untouched.
  Json data = roomData(r, found->data);
  noTwin(s, r, data, found->id);
  int taken = 0;
  for (const DeskRow &stay : activeStays(s, r.school()))
    if (text(stay.data, "room_id") == found->id) ++taken;
  // A room cannot shrink below its residents: with 3 people in it, a save with 2 beds is refused,
  // while 3 still passes.
  if (data["beds"].get<int>() < taken) fail(409, u"This room has "_s + QString::number(taken) + u" residents: move some out first."_s);
  s.db.run(u"UPDATE records SET data = ?, updated_at = ? WHERE id = ?"_s,
           {jsonText(data), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), found->id});
  // a block or number corrected is the one its residents' stays, registrations and profiles name
  for (DeskRow &stay : activeStays(s, r.school())) {
    if (text(stay.data, "room_id") != found->id) continue;
    // Stays that already carry the new names are skipped, so a save that changes just the notes
    // rewrites no resident.
    if (text(stay.data, "block") == text(data, "block") && text(stay.data, "room_no") == text(data, "room_no")) continue;
    // The names sit as copies in the stay, the open registration and the profile, and the three
    // are corrected together. Only active stays are walked, so an ended stay keeps the name the
    // room had at the time.
    stay.data["block"] = data["block"];
    stay.data["room_no"] = data["room_no"];
    saveDeskRow(s.db, r.school(), stay.id, stay.data);
    const QString studentId = text(stay.data, "student_id");
    if (std::optional<DeskRow> reg = openRegistration(s, r.school(), studentId)) {
      reg->data["bed"] = registrationBed(stay.data);
      saveDeskRow(s.db, r.school(), reg->id, reg->data);
    }
    keepHostelBed(s.db, r.school(), studentId, &stay.data);
  }
  data["id"] = str(found->id);
  return {200, data};
}

// The common entry for moving and ending a stay. An ended stay is treated like a missing one, so
// the same check-out cannot be carried out twice.
DeskRow stayRow(Service &s, const Request &r) {
  auto row = deskRowById(s.db, r.school(), "hostel_stay", r.params[0]);
  if (!row || text(row->data, "status") != u"active") fail(404, u"This stay has ended or does not exist."_s);
  return *row;
}

// A check-out leaves no pass open: one not used yet is cancelled, one out is taken as back at
// the check-out, each saying why.
void closePassesOf(Service &s, const QString &schoolId, const QString &studentId) {
  // Taken once, so that several passes closed by one check-out show the same moment.
  const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
  for (DeskRow &pass : deskRows(s.db, schoolId, "hostel_pass")) {
    if (text(pass.data, "student_id") != studentId) continue;
    const QString status = text(pass.data, "status");
    if (status == u"requested" || status == u"approved") {
      pass.data["status"] = "cancelled";
    } else if (status == u"out") {
      pass.data["status"] = "returned";
      // The pass did not come back through the gate, so the check-out stands in for its time of
      // return. passOut may then mark it late if that is past the time agreed.
      pass.data["in_at"] = str(now);
    } else {
      // Refused, returned and cancelled passes are finished: they get neither the note nor a new
      // save.
      continue;
    }
    pass.data["closed_note"] = "Closed at the check-out";
    saveDeskRow(s.db, schoolId, pass.id, pass.data);
  }
}

// Checks a resident out. The stay is kept as "ended" with its last day and reason, and that day
// still counts as lived in for the mess and for billing. After that the registration, the passes,
// the profile and the trail follow.
Reply endStay(Service &s, const Request &r) {
  DeskRow stay = stayRow(s, r);
  const QString reason = text(r.body, "reason"), to = text(r.body, "to_date");
  if (reason.size() < 2) fail(422, u"Give the reason for the check-out."_s);
  if (!QDate::fromString(to, Qt::ISODate).isValid()) fail(422, u"Give the last day as yyyy-MM-dd."_s);
  stay.data["status"] = "ended";
  stay.data["to_date"] = str(to);
  stay.data["end_reason"] = str(reason);
  saveDeskRow(s.db, r.school(), stay.id, stay.data);
  const QString studentId = text(stay.data, "student_id");
  // the registration reads "left" with the reason, its card keeping the last bed
  if (std::optional<DeskRow> reg = openRegistration(s, r.school(), studentId)) {
    // "left" is not an open status, so from here on the student has no open registration and may
    // apply again later.
    reg->data["status"] = "left";
    reg->data["closed_reason"] = str(reason.left(200));
    reg->data["bed"] = registrationBed(stay.data);
    saveDeskRow(s.db, r.school(), reg->id, reg->data);
  }
  closePassesOf(s, r.school(), studentId);
  // A null stay removes the block and room from the profile; the stay itself still records where
  // the student lived.
  keepHostelBed(s.db, r.school(), studentId, nullptr);
  audit::record(s.db, r.school(), r.who(),
                {u"hostel.checkout"_s, text(stay.data, "name") + u" checked out of "_s + bedText(stay.data) + u" on "_s + to, u"hostel_stay"_s, stay.id});
  return {200, stay.data};
}

// A move is two stays, not an edited one: the old one ends on the moving day and a new one begins
// the same day. That keeps the former room and fee for billing, and billRows counts the shared day
// in the new bed.
Reply shiftStay(Service &s, const Request &r) {
  const QString schoolId = r.school();
  DeskRow stay = stayRow(s, r);
  const std::optional<Student> st = studentById(s.db, schoolId, text(stay.data, "student_id"));
  if (!st) fail(404, u"No such student."_s);
  std::optional<Room> room;
  for (Room &rm : rooms(s.db, schoolId))
    if (rm.id == text(r.body, "room_id")) room = rm;
  if (!room) fail(404, u"No such room."_s);
  if (text(room->data, "status") != u"active") fail(422, u"This room is not in use."_s);
  const auto bedNo = valueNumber(r.body.value("bed_no", Json()));
  const int beds = int(valueNumber(room->data.value("beds", Json())).value_or(0));
  if (!bedNo || *bedNo != std::floor(*bedNo) || *bedNo < 1 || *bedNo > beds) fail(422, u"No such bed in this room."_s);
  if (!fits(st->gender, text(room->data, "for_gender"))) fail(422, st->name + u" cannot stay in this room."_s);
  // The student's own stay is still active at this point, so asking for the bed they already hold
  // is refused like any other taken bed.
  for (const DeskRow &other : activeStays(s, schoolId))
    if (text(other.data, "room_id") == room->id && valueNumber(other.data.value("bed_no", Json())) == bedNo)
      fail(409, u"That bed was given to someone else meanwhile."_s);
  const QString on = text(r.body, "on_date");
  if (!QDate::fromString(on, Qt::ISODate).isValid()) fail(422, u"Give the moving day as yyyy-MM-dd."_s);
  // The charges come from the request and are not carried over from the old stay; leaving them out
  // makes them 0. The meal plan, in contrast, is taken from the old stay.
  const double roomFee = valueNumber(r.body.value("room_fee", Json())).value_or(0);
  const double messFee = valueNumber(r.body.value("mess_fee", Json())).value_or(0);
  if (roomFee < 0 || messFee < 0 || roomFee > 1e7 || messFee > 1e7) fail(422, u"The charges are out of range."_s);
  stay.data["status"] = "ended";
  stay.data["to_date"] = str(on);
  // Ended and saved before the new stay is added, so that the student does not hold two active
  // stays.
  saveDeskRow(s.db, schoolId, stay.id, stay.data);
  const Json next = stayOf(*st, *room, int(*bedNo), on, stay.data.value("meal_plan", Json(nullptr)), roomFee, messFee);
  insertDeskRow(s.db, schoolId, "hostel_stay", QString(), next);
  keepHostelBed(s.db, schoolId, st->id, &next);
  // The registration stays allotted and just gets the new bed and charges. A resident without an
  // open registration is moved all the same.
  if (std::optional<DeskRow> reg = openRegistration(s, schoolId, st->id)) {
    reg->data["bed"] = registrationBed(next);
    saveDeskRow(s.db, schoolId, reg->id, reg->data);
  }
  audit::record(s.db, schoolId, r.who(),
                {u"hostel.move"_s, st->name + u" moved from "_s + bedText(stay.data) + u" to "_s + bedText(next) + u" on "_s + on, u"hostel_stay"_s,
                 text(next, "id")});
  Json reply = next;
  reply.erase("status");
  return {200, reply};
}

// ---- the mess ----------------------------------------------------------------------------------

Json menuRows(Service &s, const QString &schoolId) {
  // A meal whose text is empty has a row but is not listed. That is how the office clears a meal:
  // saveMenu stores the empty text and the entry disappears from here.
  Json rows = Json::array();
  for (const DeskRow &row : deskRows(s.db, schoolId, "hostel_menu"))
    if (!text(row.data, "items").isEmpty()) rows.push_back(Json{{"weekday", row.data["weekday"]}, {"meal", row.data["meal"]}, {"items", row.data["items"]}});
  return rows;
}

Reply menu(Service &s, const Request &r) { return {200, menuRows(s, r.school())}; }

// Changes the meals named in the request and leaves the others as they are; to remove a meal, send
// it with empty items. The reply is the menu read again from the database.
Reply saveMenu(Service &s, const Request &r) {
  const QString schoolId = r.school();
  // Both branches make a temporary, and binding it to this const reference keeps it alive to the
  // end of the function.
  const Json &entries = r.body.is_object() ? r.body.value("entries", Json()) : Json();
  if (!entries.is_array()) fail(422, u"Send the menu as a list of entries."_s);
  // Stored rows by day and meal, such as "0:lunch" for Monday. text() writes a stored number as
  // its digits, so these keys match the ones built from the request below.
  QHash<QString, DeskRow> byKey;
  for (DeskRow &row : deskRows(s.db, schoolId, "hostel_menu"))
    byKey.insert(text(row.data, "weekday") + u":"_s + text(row.data, "meal"), row);
  for (const Json &e : entries) {
    if (!e.is_object()) fail(422, u"Each menu entry names its weekday, meal and items."_s);
    const auto day = valueNumber(e.value("weekday", Json()));
    const QString meal = text(e, "meal");
    // Only whole numbers from 0 to 6 pass; 7 or 1.5 is refused. Converting to int further down
    // then loses nothing.
    if (!day || *day < 0 || *day > 6 || *day != std::floor(*day)) fail(422, u"A weekday is 0 (Monday) to 6 (Sunday)."_s);
    if (std::find(std::begin(kMeals), std::end(kMeals), meal.toStdString()) == std::end(kMeals)) fail(422, u"Unknown meal."_s);
    const QString items = text(e, "items");
    if (items.size() > 500) fail(422, u"A meal's menu is at most 500 characters."_s);
    const QString key = QString::number(int(*day)) + u":"_s + meal;
    if (byKey.contains(key)) {
      DeskRow row = byKey.value(key);
      row.data["items"] = str(items);
      saveDeskRow(s.db, schoolId, row.id, row.data);
    } else {
      insertDeskRow(s.db, schoolId, "hostel_menu", QString(),
                    Json{{"id", str(newId())}, {"weekday", int(*day)}, {"meal", str(meal)}, {"items", str(items)}});
    }
  }
  return {200, menuRows(s, schoolId)};
}

// Reads both forms of time stored in a pass. A text ending in Z is taken as UTC and one without a
// zone as local time, and comparing two QDateTime values allows for that. Missing or unreadable
// text gives an invalid time, which callers must check.
QDateTime momentOf(const Json &pass, const char *key) {
  const QString t = text(pass, key);
  QDateTime at = QDateTime::fromString(t, Qt::ISODate);
  if (!at.isValid()) at = QDateTime::fromString(t, u"yyyy-MM-ddTHH:mm"_s);
  return at;
}

// When a pass keeps its student away: from leaving (or the gate's out) to the return time,
// and while still out past it, up to now.
std::pair<QDateTime, QDateTime> awaySpan(const Json &pass) {
  const bool out = text(pass, "status") == u"out";
  // The gate's time counts when there is one: a student who was to leave at 10:00 but went out at
  // 11:15 is away from 11:15.
  QDateTime from = out && momentOf(pass, "out_at").isValid() ? momentOf(pass, "out_at") : momentOf(pass, "leave_from");
  QDateTime back = momentOf(pass, "return_by");
  // Still out at 20:30 when due back at 18:00, the student is away until 20:30, and a moment later
  // for the next call. A pass without a readable return time is treated the same way while it is
  // out.
  if (out && (!back.isValid() || back < QDateTime::currentDateTime())) back = QDateTime::currentDateTime();
  return {from, back};
}

// The hour each meal is served, against which an outing is weighed.
const int kMealHour[] = {8, 13, 17, 20};

// How many to cook for: the students living in on the day, less those on home leave that day
// and, at each meal, those out on an outing over it. Today's home leave is the leave passes out,
// as Gate passes counts them; another day's, the leave passes approved or out over that day.
Reply headcount(Service &s, const Request &r) {
  // Works in three steps: who lives in on that day, who is on home leave, and then for each meal
  // who is out on an outing. Sets are used throughout, so nobody is subtracted twice.
  const QString schoolId = r.school();
  const QDate on = QDate::fromString(r.arg(u"on"_s).value_or(QString()), Qt::ISODate);
  if (!on.isValid()) fail(422, u"Give the day as yyyy-MM-dd."_s);
  QSet<QString> residents; // a student moved that day holds two stays and counts once
  const QSet<QString> left = leftResidents(s, schoolId);
  for (const DeskRow &stay : deskRows(s.db, schoolId, "hostel_stay")) {
    if (left.contains(text(stay.data, "student_id"))) continue;
    const QDate from = QDate::fromString(text(stay.data, "from_date"), Qt::ISODate);
    const QDate to = QDate::fromString(text(stay.data, "to_date"), Qt::ISODate);
    // Goes by dates and not by status, so a past day can be counted from stays that have ended
    // since. The last day is included, and a stay without an end date runs on.
    if (from.isValid() && from <= on && (!to.isValid() || to >= on)) residents.insert(text(stay.data, "student_id"));
  }
  const QDateTime dayStart = on.startOfDay(), dayEnd = on.addDays(1).startOfDay();
  QSet<QString> onLeave;
  std::vector<std::pair<QString, std::pair<QDateTime, QDateTime>>> outings;
  for (const DeskRow &pass : deskRows(s.db, schoolId, "hostel_pass")) {
    const QString student = text(pass.data, "student_id"), status = text(pass.data, "status");
    // Passes of students who are not residents that day are dropped here. So whoever is away is
    // one of the residents, and the expected number cannot fall below zero.
    if (!residents.contains(student) || (status != u"approved" && status != u"out")) continue;
    const auto span = awaySpan(pass.data);
    if (text(pass.data, "kind") == u"leave") {
      // Today, an approved leave not yet used still counts as eating in. For another day the times
      // must overlap it: a leave from Friday 18:00 to Sunday 17:00 covers Friday, Saturday and
      // Sunday.
      if (on == QDate::currentDate() ? status == u"out" : span.first < dayEnd && span.second > dayStart) onLeave.insert(student);
    } else if (text(pass.data, "kind") == u"outing") {
      outings.push_back({student, span});
    }
  }
  // Qt numbers Monday as 1 and Sunday as 7, while the menu uses 0 to 6.
  const int weekday = on.dayOfWeek() - 1;
  QHash<QString, QString> items;
  for (const Json &row : menuRows(s, schoolId))
    if (valueNumber(row.value("weekday", Json())) == weekday) items.insert(text(row, "meal"), text(row, "items"));
  Json meals = Json::array();
  for (int m = 0; m < 4; ++m) {
    const QDateTime served(on, QTime(kMealHour[m], 0));
    QSet<QString> away = onLeave;
    // The start counts and the end does not. Lunch is at 13:00, so an outing from 12:30 to 13:30
    // misses it, while one that ends at 13:00 sharp is back in time.
    for (const auto &[student, span] : outings)
      if (span.first <= served && served < span.second) away.insert(student);
    meals.push_back(Json{{"meal", kMeals[m]},
                         {"expected", qint64(residents.size() - away.size())},
                         {"away", qint64(away.size())},
                         {"items", str(items.value(QString::fromLatin1(kMeals[m])))}});
  }
  return {200, Json{{"weekday", weekday}, {"date", str(on.toString(Qt::ISODate))}, {"residents", qint64(residents.size())},
                    {"on_leave", qint64(onLeave.size())}, {"meals", meals}}};
}

// ---- complaints ------------------------------------------------------------------------------

Json complaintOut(const Json &c) {
  Json out = c;
  const QDate raised = QDate::fromString(text(c, "raised_on"), Qt::ISODate);
  const QDate resolved = QDate::fromString(text(c, "resolved_on"), Qt::ISODate);
  // Worked out on reading and not stored, so an open complaint ages by itself. Raised twelve days
  // ago and resolved ten days ago gives 2; while unresolved it counts up to today. An unreadable
  // first day gives 0.
  out["days_open"] = raised.isValid() ? qint64(raised.daysTo(resolved.isValid() ? resolved : QDate::currentDate())) : 0;
  if (!resolved.isValid()) out["resolved_on"] = nullptr;
  return out;
}

// A family reaches only the complaints it raised or its own boarder's.
bool ownComplaint(const Request &r, const std::optional<QSet<QString>> &reached, const Json &c) {
  // An empty reached means the caller is not held to certain students and sees the complaint.
  // Otherwise having raised it or reaching its student is enough, either one.
  return !reached || text(c, "raised_by") == r.who().userId || reached->contains(text(c, "student_id"));
}

Reply complaints(Service &s, const Request &r) {
  const QString view = r.arg(u"view"_s).value_or(u"open"_s);
  Json out = Json::array();
  const std::vector<DeskRow> rows = deskRows(s.db, r.school(), "hostel_complaint");
  const std::optional<QSet<QString>> reached = familyStudents(s, r);
  // Walked backwards, so the last row deskRows gives is listed first.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if (!ownComplaint(r, reached, it->data)) continue;
    const QString status = text(it->data, "status");
    const bool open = status == u"open" || status == u"in_progress";
    // Open takes in the complaints being worked on. A view with another name matches nothing and
    // gives an empty list.
    if (view == u"all" || (view == u"open" && open) || (view == u"resolved" && status == u"resolved"))
      out.push_back(complaintOut(it->data));
  }
  return {200, out};
}

const QStringList kKinds{u"maintenance"_s, u"electrical"_s, u"plumbing"_s, u"furniture"_s, u"cleanliness"_s,
                         u"food"_s,        u"security"_s,   u"discipline"_s, u"other"_s};
const QStringList kPriorities{u"urgent"_s, u"high"_s, u"normal"_s, u"low"_s};

Reply logComplaint(Service &s, const Request &r) {
  const QString schoolId = r.school();
  const Json &b = r.body;
  if (!b.is_object()) fail(422, u"Send the complaint as an object."_s);
  const QString kind = text(b, "category"), priority = text(b, "priority"), description = text(b, "description");
  if (!kKinds.contains(kind)) fail(422, u"Unknown kind of complaint."_s);
  if (!kPriorities.contains(priority)) fail(422, u"Unknown priority."_s);
  // Counted after trimming, so blanks at either end neither help to reach 3 nor use up the 2000.
  if (description.size() < 3 || description.size() > 2000) fail(422, u"Say what is wrong in 3 to 2000 characters."_s);
  QString roomText;
  const QString roomId = text(b, "room_id");
  // A room is optional for food, security, cleanliness and other, and required for the remaining
  // kinds. If an id is sent it must exist, whatever the kind is.
  if (!roomId.isEmpty()) {
    for (const Room &room : rooms(s.db, schoolId))
      if (room.id == roomId) roomText = text(room.data, "block") + u" · Room "_s + text(room.data, "room_no");
    // A room that is found leaves at least " · Room " in the text, so empty text can only mean
    // that no room matched.
    if (roomText.isEmpty()) fail(404, u"No such room."_s);
  } else if (!QStringList{u"food"_s, u"security"_s, u"other"_s, u"cleanliness"_s}.contains(kind)) {
    fail(422, u"Name the room."_s);
  }
  // The room goes in as text, for example "Boys Block A · Room 109", and not as an id, so renaming
  // the room later does not alter the complaint. raised_by is what lets ownComplaint find it
  // again.
  Json c{{"id", str(newId())}, {"category", str(kind)}, {"priority", str(priority)}, {"status", "open"},
         {"description", str(description)}, {"resolution", nullptr}, {"room", str(roomText)}, {"student", ""},
         {"assigned_to", b.value("assigned_to", Json(nullptr))}, {"raised_on", str(QDate::currentDate().toString(Qt::ISODate))},
         {"resolved_on", nullptr}, {"raised_by", str(r.who().userId)}};
  // a boarder's own complaint names them, so it stays theirs to follow
  if (r.who().role == u"student"_s) {
    // A login with no student behind it gives an invalid value, and the complaint is then stored
    // without a student's name. The person can still follow it through raised_by.
    const QVariant own = s.db.scalar(u"SELECT id FROM students WHERE school_id = ? AND user_id = ?"_s, {schoolId, r.who().userId});
    if (own.isValid())
      if (const std::optional<Student> st = studentById(s.db, schoolId, own.toString())) {
        c["student_id"] = str(st->id);
        c["student"] = str(st->name);
      }
  }
  insertDeskRow(s.db, schoolId, "hostel_complaint", QString(), c);
  return {201, complaintOut(c)};
}

// Changes only what is sent: a request with just a priority leaves the status alone, and the other
// way round. The row is saved once at the end, so a refused status does not leave a half-made
// change.
Reply updateComplaint(Service &s, const Request &r) {
  // resolving and triage are the warden's and the office's
  requireStaff(r.who());
  const QString schoolId = r.school();
  auto row = deskRowById(s.db, schoolId, "hostel_complaint", r.params[0]);
  if (!row) fail(404, u"No such complaint."_s);
  const Json &b = r.body;
  if (!b.is_object()) fail(422, u"Send the change as an object."_s);
  if (b.contains("priority")) {
    if (!kPriorities.contains(text(b, "priority"))) fail(422, u"Unknown priority."_s);
    row->data["priority"] = b["priority"];
  }
  if (b.contains("status")) {
    const QString status = text(b, "status");
    if (status == u"resolved") {
      // Resolving requires a word on what was done, even if the complaint holds an earlier one,
      // and dates it today.
      if (text(b, "resolution").size() < 2) fail(422, u"Say what was done."_s);
      row->data["resolution"] = str(text(b, "resolution"));
      row->data["resolved_on"] = str(QDate::currentDate().toString(Qt::ISODate));
    } else if (status == u"open" || status == u"in_progress") {
      // Opening it again clears the day, so that days_open counts up to today once more.
      row->data["resolved_on"] = nullptr;
    } else {
      fail(422, u"Unknown status."_s);
    }
    row->data["status"] = str(status);
  }
  saveDeskRow(s.db, schoolId, row->id, row->data);
  return {200, complaintOut(row->data)};
}

// ---- gate passes ---------------------------------------------------------------------------

Json passOut(Json p) {
  // Adds two marks worked out at the moment of reading. Due at 18:00 and still out at 18:20 is
  // overdue; back at 18:20 is late; back at 17:50 is neither. Without a readable return time both
  // are false. passStep saves the row without them.
  const QString status = text(p, "status");
  const QDateTime back = momentOf(p, "return_by");
  p["overdue"] = status == u"out" && back.isValid() && back < QDateTime::currentDateTime();
  p["late"] = status == u"returned" && back.isValid() && momentOf(p, "in_at").isValid() && momentOf(p, "in_at") > back;
  return p;
}

// The gate-pass register is the principal's and the hostel office's, whom their grants give its
// page; a family reaches its own boarder's passes, as it always did.
void requirePassDesk(Service &s, const Request &r) {
  // Lets a family through without looking at which student is meant. The handlers that call this
  // must therefore narrow the rows with familyStudents themselves, or a family would reach other
  // boarders.
  if (isFamily(r.who())) return;
  // The lambda lends the service to the role check, which needs it to look up the pages a person
  // has been granted.
  requireRoles(office("operations", "/hostel/passes"), r.who(),
               [&s](const Claims &who, const QString &tree, const QString &path) { return grantedTree(s, who, tree, path); });
}

Reply passes(Service &s, const Request &r) {
  requirePassDesk(s, r);
  const QString view = r.arg(u"view"_s).value_or(u"requested"_s), kind = r.arg(u"kind"_s).value_or(QString());
  const QDate today = QDate::currentDate();
  Json items = Json::array();
  // These count the passes the caller may see, whatever view and kind were asked for, so the
  // figures stay the same while the list below them changes.
  qint64 requested = 0, out = 0, overdue = 0, onLeave = 0;
  const std::vector<DeskRow> rows = deskRows(s.db, r.school(), "hostel_pass");
  // a family counts and lists only its own boarder's passes
  const std::optional<QSet<QString>> reached = familyStudents(s, r);
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if (reached && !reached->contains(text(it->data, "student_id"))) continue;
    const Json p = passOut(it->data);
    const QString status = text(p, "status");
    if (status == u"requested") ++requested;
    if (status == u"out") ++out;
    if (p["overdue"].get<bool>()) ++overdue;
    if (status == u"out" && text(p, "kind") == u"leave") ++onLeave;
    const bool open = status == u"requested" || status == u"approved" || status == u"out";
    // A pass belongs to today if it was planned to start, went out or came in today. A time not
    // set yet has an invalid date, which does not equal today.
    const bool todays = momentOf(p, "leave_from").date() == today || momentOf(p, "out_at").date() == today ||
                        momentOf(p, "in_at").date() == today;
    // History is whatever is no longer open, that is returned, refused and cancelled passes. A
    // view that is not known lists nothing.
    bool in = view == u"all" || (view == u"requested" && status == u"requested") || (view == u"out" && status == u"out") ||
              (view == u"open" && open) || (view == u"today" && todays) || (view == u"history" && !open);
    if (!kind.isEmpty() && text(p, "kind") != kind) in = false;
    if (in) items.push_back(p);
  }
  return {200, Json{{"counts", {{"requested", requested}, {"out", out}, {"overdue", overdue}, {"on_leave", onLeave}}},
                    {"items", items}}};
}

Reply raisePass(Service &s, const Request &r) {
  requirePassDesk(s, r);
  const QString schoolId = r.school();
  const Json &b = r.body;
  if (!b.is_object()) fail(422, u"Send the pass as an object."_s);
  const std::optional<Student> st = studentById(s.db, schoolId, text(b, "student_id"));
  const std::optional<QSet<QString>> reached = familyStudents(s, r);
  // A family asking for someone else's child gets the same answer as for a student who does not
  // exist, so the reply does not reveal which it was.
  if (!st || (reached && !reached->contains(st->id))) fail(404, u"No such student."_s);
  // The stay supplies the room printed on the pass; without an active one there is nothing to
  // leave from and the pass is refused.
  const std::optional<DeskRow> stay = stayOfStudent(s, schoolId, st->id);
  if (!stay) fail(422, st->name + u" does not live in the hostel."_s);
  const QString kind = text(b, "kind");
  if (kind != u"outing" && kind != u"leave") fail(422, u"A pass is an outing or home leave."_s);
  if (text(b, "reason").size() < 2) fail(422, u"Give the reason for the pass."_s);
  const QDateTime from = momentOf(b, "leave_from"), back = momentOf(b, "return_by");
  if (!from.isValid() || !back.isValid()) fail(422, u"Give when the student leaves and is back."_s);
  if (back <= from) fail(422, u"Back by must be after the time of leaving."_s);
  // The day is compared as well as the order: 10:00 to 20:00 on one day is an outing, while 20:00
  // to 08:00 the next morning has to be raised as leave.
  if (kind == u"outing" && back.date() != from.date()) fail(422, u"An outing is out and back the same day."_s);
  // Numbers follow the count of stored passes: with 12 on file the next is GP-0013. Cancelled and
  // refused passes stay on file and keep counting. Past 9999 the number simply grows a digit.
  const qint64 n = qint64(deskRows(s.db, schoolId, "hostel_pass").size()) + 1;
  Json p{{"id", str(newId())}, {"pass_no", str(u"GP-"_s + QString::number(n).rightJustified(4, u'0'))}, {"kind", str(kind)},
         {"status", "requested"}, {"student_id", str(st->id)}, {"name", str(st->name)}, {"admission_no", str(st->admissionNo)},
         {"room", str(text(stay->data, "block") + u" "_s + text(stay->data, "room_no"))}};
  // Copied as they were sent, with null for a key left out, so later readers find the same keys on
  // each pass.
  for (const char *key : {"reason", "going_to", "escort_name", "escort_relation", "escort_phone", "leave_from", "return_by"})
    p[key] = b.value(key, Json(nullptr));
  p["out_at"] = nullptr;
  p["in_at"] = nullptr;
  p["refusal_reason"] = nullptr;
  insertDeskRow(s.db, schoolId, "hostel_pass", QString(), p);
  return {201, passOut(p)};
}

// The one place where a pass changes its state after being raised, apart from a check-out. The
// path is requested, approved or refused, out, returned, and it may be cancelled until it is used.
// A step from the wrong state gets a 409, which also stops a second click from doing it twice.
Reply passStep(Service &s, const Request &r, const char *step) {
  const QString schoolId = r.school();
  auto row = deskRowById(s.db, schoolId, "hostel_pass", r.params[0]);
  const std::optional<QSet<QString>> reached = familyStudents(s, r);
  if (!row || (reached && !reached->contains(text(row->data, "student_id")))) fail(404, u"No such pass."_s);
  // A reference into the row, so the changes made through p are what the save below writes.
  Json &p = row->data;
  const QString status = text(p, "status"), what = QString::fromLatin1(step);
  // a family may withdraw its own request; deciding and the gate are the warden's
  if (what != u"cancel" && reached) fail(403, u"Only the warden and the office decide and record gate passes."_s);
  const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
  if (what == u"decide") {
    if (status != u"requested") fail(409, u"This pass was already decided."_s);
    const bool approve = requiredFlag(r.body, "approve");
    // A refusal needs its reason, which is kept as refusal_reason; an approval needs none.
    if (!approve && text(r.body, "reason").size() < 2) fail(422, u"Give the reason for refusing."_s);
    p["status"] = approve ? "approved" : "refused";
    if (!approve) p["refusal_reason"] = str(text(r.body, "reason"));
  } else if (what == u"out") {
    if (status != u"approved") fail(409, u"Only an approved pass can go out."_s);
    p["status"] = "out";
    // The real time of leaving. awaySpan prefers it to the planned one when it counts who misses a
    // meal.
    p["out_at"] = str(now);
  } else if (what == u"in") {
    if (status != u"out") fail(409, u"This student is not out."_s);
    // Coming in needs an active stay, as raising the pass did.
    if (!stayOfStudent(s, schoolId, text(p, "student_id")))
      fail(409, text(p, "name") + u" no longer lives in the hostel."_s);
    p["status"] = "returned";
    p["in_at"] = str(now);
  } else {
    // Once the student is out the pass can no longer be withdrawn; it has to be closed by coming
    // in or by a check-out.
    if (status != u"requested" && status != u"approved") fail(409, u"Only a pass not used yet can be cancelled."_s);
    p["status"] = "cancelled";
  }
  saveDeskRow(s.db, schoolId, row->id, p);
  return {200, passOut(p)};
}

Reply decidePass(Service &s, const Request &r) { return passStep(s, r, "decide"); }
Reply passGoesOut(Service &s, const Request &r) { return passStep(s, r, "out"); }
Reply passComesIn(Service &s, const Request &r) { return passStep(s, r, "in"); }
// This route is open to members, so the desk check has to be made here; the three steps above have
// it in their route's rule.
Reply cancelPass(Service &s, const Request &r) {
  requirePassDesk(s, r);
  return passStep(s, r, "cancel");
}

// ---- billing ---------------------------------------------------------------------------------

struct BillRow {
  // The line as the preview shows it. The fields below repeat what billingRaise needs, so that it
  // does not have to read JSON back.
  Json row;
  QString studentId, name;
  double amount = 0;
  // True if an invoice for this month stands; such a row is still listed, with its number, but is
  // not billed again.
  bool billed = false;
};

// Preview and raise both use this, so what is shown and what is billed follow the same sums. It
// gives one row for each student with a stay in the month, however many rooms they lived in.
std::vector<BillRow> billRows(Service &s, const QString &schoolId, const QString &monthKey, bool prorate) {
  const QDate first = QDate::fromString(monthKey + u"-01"_s, Qt::ISODate);
  // The length is checked as well as the date, so the month is stored and compared in one form,
  // 2025-04.
  if (!first.isValid() || monthKey.size() != 7) fail(422, u"Give the month as yyyy-MM."_s);
  // One month on and one day back gives the month's last day, 29 February in a leap year.
  const QDate last = first.addMonths(1).addDays(-1);
  // a cancelled bill leaves its month to bill again; a paid or part-paid one still stands
  QHash<QString, QString> invoiced;
  for (const DeskRow &inv : deskRows(s.db, schoolId, "hostel_invoice")) {
    if (text(inv.data, "month") != monthKey) continue;
    // The status is asked from the invoices table, where it is kept; the desk row just links
    // student and month. If that invoice is not found the status is empty, which is not
    // "cancelled", so the student still counts as billed.
    const QString status = s.db.scalar(u"SELECT status FROM invoices WHERE school_id = ? AND id = ?"_s, {schoolId, text(inv.data, "id")}).toString();
    if (status != u"cancelled") invoiced.insert(text(inv.data, "student_id"), text(inv.data, "invoice_no"));
  }
  // each student's stays that touch the month, oldest first
  QStringList order;
  QHash<QString, std::vector<Json>> staysOf;
  const QSet<QString> left = leftResidents(s, schoolId);
  for (const DeskRow &stay : deskRows(s.db, schoolId, "hostel_stay")) {
    if (left.contains(text(stay.data, "student_id"))) continue;
    const QDate from = QDate::fromString(text(stay.data, "from_date"), Qt::ISODate);
    // A stay without an end runs to the end of the month being billed. An end date that cannot be
    // read drops the stay on the next line.
    const QDate to = text(stay.data, "to_date").isEmpty() ? last : QDate::fromString(text(stay.data, "to_date"), Qt::ISODate);
    if (!from.isValid() || !to.isValid() || from > last || to < first) continue;
    const QString student = text(stay.data, "student_id");
    if (!staysOf.contains(student)) order << student;
    staysOf[student].push_back(stay.data);
  }
  std::vector<BillRow> out;
  for (const QString &student : order) {
    std::vector<Json> &stays = staysOf[student];
    // Dates written yyyy-MM-dd sort as text in the order of time. The loop below needs that order
    // to cut a stay where the next begins, and back() relies on it to find the newest.
    std::stable_sort(stays.begin(), stays.end(), [](const Json &a, const Json &b) { return text(a, "from_date") < text(b, "from_date"); });
    // a move ends one stay on the day the next begins: that day is lived in the new bed
    int days = 0;
    double share = 0;
    for (size_t i = 0; i < stays.size(); ++i) {
      const QDate from = std::max(QDate::fromString(text(stays[i], "from_date"), Qt::ISODate), first);
      QDate to = text(stays[i], "to_date").isEmpty() ? last : std::min(QDate::fromString(text(stays[i], "to_date"), Qt::ISODate), last);
      // In April a stay from the 1st to the 11th at 9000 is followed by one from the 11th at
      // 12000. The first is cut to the 10th: 10 of 30 days, 3000. The second has 20 days, 8000.
      // Together that is 30 days and 11000.
      if (i + 1 < stays.size()) to = std::min(to, QDate::fromString(text(stays[i + 1], "from_date"), Qt::ISODate).addDays(-1));
      // A stay left again on the day it began ends up with its end before its start, and adds
      // neither days nor money.
      if (to < from) continue;
      // First and last day both count, hence the 1: the 1st to the 10th is ten days.
      const int lived = int(from.daysTo(to)) + 1;
      days += lived;
      share += valueNumber(stays[i].value("monthly_fee", Json())).value_or(0) * lived / first.daysInMonth();
    }
    // the row names the newest room; without proration its fee is the month's
    const Json &newest = stays.back();
    const double fee = valueNumber(newest.value("monthly_fee", Json())).value_or(0);
    // The shares are added up first and rounded once, to a whole amount. Without proration the
    // newest stay's full fee is charged, even for a few days.
    const double amount = prorate ? std::round(share) : fee;
    BillRow b{Json::object(), student, text(newest, "name"), amount, invoiced.contains(student)};
    b.row = Json{{"name", newest.value("name", Json(""))},
                 {"admission_no", newest.value("admission_no", Json(""))},
                 {"room", str(text(newest, "block") + u" "_s + text(newest, "room_no"))},
                 {"meal_plan", newest.value("meal_plan", Json(nullptr))},
                 {"amount", amount},
                 {"monthly_fee", fee},
                 {"days", days},
                 {"days_in_month", first.daysInMonth()}};
    if (b.billed) b.row["invoice_no"] = str(invoiced.value(student));
    out.push_back(std::move(b));
  }
  return out;
}

Reply billingPreview(Service &s, const Request &r) {
  // Anything other than the word false means prorate, and so does leaving it out. billingRaise is
  // stricter and wants a real true or false.
  const auto rows = billRows(s, r.school(), r.arg(u"month"_s).value_or(QString()), r.arg(u"prorate"_s).value_or(u"true"_s) != u"false");
  Json list = Json::array();
  qint64 toBill = 0, already = 0;
  double total = 0;
  for (const BillRow &b : rows) {
    list.push_back(b.row);
    // Students already billed are counted apart and left out of the total. A row whose amount is 0
    // appears in the list but in neither count, as no invoice would be raised for it.
    if (b.billed)
      ++already;
    else if (b.amount > 0) {
      ++toBill;
      total += b.amount;
    }
  }
  return {200, Json{{"rows", list}, {"to_bill", toBill}, {"total", total}, {"already_billed", already}}};
}

// Raises an invoice for each student not yet billed. The amounts are worked out again here and not
// taken from the request, so a preview that has gone stale does no harm.
Reply billingRaise(Service &s, const Request &r) {
  const QString schoolId = r.school();
  if (!r.body.is_object()) fail(422, u"Send the month to bill."_s);
  const QString month = text(r.body, "month");
  const Json prorateFlag = r.body.value("prorate", Json());
  if (!prorateFlag.is_boolean()) fail(400, u"Say whether to prorate: prorate must be true or false."_s);
  const bool prorate = prorateFlag.get<bool>();
  QString due = text(r.body, "due_date");
  if (!due.isEmpty() && !QDate::fromString(due, Qt::ISODate).isValid()) fail(422, u"Give the due date as yyyy-MM-dd."_s);
  const QDate first = QDate::fromString(month + u"-01"_s, Qt::ISODate);
  // By default due on the 10th of the month, or a week from today if that is later: raised on 2
  // April it is due on the 10th, raised on 8 April on the 15th. A bad month leaves this empty and
  // is refused by billRows below.
  if (due.isEmpty() && first.isValid())
    due = std::max(QDate(first.year(), first.month(), 10), QDate::currentDate().addDays(7)).toString(Qt::ISODate);
  Json invoices = Json::array();
  double total = 0;
  const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
  for (const BillRow &b : billRows(s, schoolId, month, prorate)) {
    if (b.billed || b.amount <= 0) continue;
    // Asked again for each invoice, since the insert below raises the highest seq by one; a value
    // read before the loop would give them all the same number.
    const qint64 seq = s.db.scalar(u"SELECT COALESCE(MAX(seq), 0) + 1 FROM invoices WHERE school_id = ?"_s, {schoolId}).toLongLong();
    const QString id = newId();
    // The month without its dash and the running number: 2025-04 with seq 57 gives HST-202504-57.
    const QString number = u"HST-"_s + QString(month).remove(u'-') + u"-"_s + QString::number(seq);
    // The table holds hundredths, so 7900 is stored as 790000. llround is used because a product
    // of doubles can fall just short of the whole number, and a plain cast would cut it down.
    s.db.run(u"INSERT INTO invoices (id, school_id, student_id, student_name, title, amount, status, due_date, created_at, seq) "
             "VALUES (?, ?, ?, ?, ?, ?, 'pending', ?, ?, ?)"_s,
             {id, schoolId, b.studentId, b.name, QString(u"Hostel fee — "_s + month), qint64(std::llround(b.amount * 100)), due,
              stamp, seq});
    const Json inv{{"id", str(id)}, {"invoice_no", str(number)}, {"student_id", str(b.studentId)}, {"month", str(month)},
                   {"amount", b.amount}, {"due_date", str(due)}};
    // This row ties the invoice to its student and month. billRows looks for it, so without it the
    // next run would bill the same month again.
    insertDeskRow(s.db, schoolId, "hostel_invoice", QString(), inv);
    invoices.push_back(inv);
    total += b.amount;
  }
  return {201, Json{{"invoices", invoices}, {"total", total}}};
}

} // namespace

// Seeds before registering, so the demo data is there when the first request arrives.
void addHostelRoutes(Router &router, Service &s) {
  seedHostel(s.db);
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::school) {
    // fn is copied into the handler, but the service is held by reference, so it must live as long
    // as the router does. A route that names no rule gets Access::school.
    router.add(method, QString::fromLatin1(path), rule, [&s, fn](const Request &r) { return fn(s, r); });
  };
  // the room board is opened from the residents and the registrations as from its own page
  const Rule roomBoard = officePages("operations", {"/hostel/rooms", "/hostel", "/hostel/registrations"});
  on("GET", "/api/erp/hostel/rooms", board);
  on("POST", "/api/erp/hostel/rooms", addRoom, roomBoard);
  on("PUT", "/api/erp/hostel/rooms/{}", saveRoom, roomBoard);
  on("GET", "/api/erp/hostel/registrations", registrations);
  on("GET", "/api/erp/hostel/registrations/candidates", candidates);
  on("POST", "/api/erp/hostel/registrations", registerStudent, office("operations", "/hostel/registrations"));
  on("POST", "/api/erp/hostel/registrations/{}/cancel", cancelRegistration,
     office("operations", "/hostel/registrations"));
  on("POST", "/api/erp/hostel/allocations", allocate, roomBoard);
  on("POST", "/api/erp/hostel/allocations/{}/shift", shiftStay, roomBoard);
  on("POST", "/api/erp/hostel/allocations/{}/end", endStay, roomBoard);
  on("GET", "/api/payments/hostel-billing", billingPreview, office("fees,operations::/hostel/billing,operations::/hostel/registrations"));
  on("GET", "/api/erp/hostel/menu", menu, members);
  on("PUT", "/api/erp/hostel/menu", saveMenu, office("operations", "/hostel/mess"));
  on("GET", "/api/erp/hostel/mess", headcount);
  // The pass routes that families use are open to members, and their handlers do the narrowing
  // through requirePassDesk and familyStudents. Do not drop those calls on the strength of the
  // rule here.
  on("GET", "/api/erp/hostel/passes", passes, members);
  on("POST", "/api/erp/hostel/passes", raisePass, members);
  on("POST", "/api/erp/hostel/passes/{}/decide", decidePass, office("operations", "/hostel/passes"));
  on("POST", "/api/erp/hostel/passes/{}/out", passGoesOut, office("operations", "/hostel/passes"));
  on("POST", "/api/erp/hostel/passes/{}/in", passComesIn, office("operations", "/hostel/passes"));
  on("POST", "/api/erp/hostel/passes/{}/cancel", cancelPass, members);
  on("GET", "/api/erp/hostel/complaints", complaints, members);
  on("POST", "/api/erp/hostel/complaints", logComplaint, members);
  on("PATCH", "/api/erp/hostel/complaints/{}", updateComplaint, office("operations", "/hostel/complaints"));
  on("POST", "/api/payments/hostel-billing", billingRaise, office("fees,operations::/hostel/billing,operations::/hostel/registrations"));
}

} // namespace kavrel::standin
