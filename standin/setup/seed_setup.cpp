// The demo school's structural set-up: section capacities and class teachers, four houses
// with their members and points, and the hostel and inventory masters.
#include "service/seed_parts.h"

#include <QHash>
#include <algorithm>

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

namespace {

// Finishes the demo school's structure from rows that already exist, then writes its master lists
// as JSON records. Staff, students and s.sections must be filled beforehand, because teachers are
// assigned and house counters added up from them. The records go through one insert helper that
// stamps them 1000 seconds plus their order number after the start of the school year: order 0
// falls at 00:16:40 UTC, order 1 a second later. One counter runs through all the lists, so
// sorting by creation time returns the seeding order. Ids are new on each run, so running it twice
// for a school adds a second set.
void addRecord(School &s, const char *kind, const Json &data, int order) {
  const QString stamp = yearStart().startOfDay(Qt::UTC).addSecs(1000 + order).toString(Qt::ISODateWithMs);
  s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {newId(), s.id, QString::fromLatin1(kind), jsonText(data), stamp, stamp});
}

} // namespace

void seedSetup(School &s) {
  // the lower classes take 40 a section, the senior ones 45; teachers take a section each in turn
  QStringList teachers;
  // Ordering by employee number makes the assignment below repeatable. The pattern takes every
  // designation that contains "Teacher", whatever stands before or after it.
  QSqlQuery q = s.db.run(u"SELECT id FROM staff WHERE school_id = ? AND designation LIKE '%Teacher%' ORDER BY employee_no"_s, {s.id});
  while (q.next()) teachers << q.value(0).toString();
  QList<QVariantList> sections;
  // Filled while the sections are walked and needed again further down, where a student's row
  // gives only the section id.
  QHash<QString, int> gradeOf;
  int next = 0;
  for (const School::Section &section : s.sections) {
    gradeOf.insert(section.id, section.grade);
    // A teacher gets at most one section. With 10 teachers and 12 sections the last two receive a
    // null of text type, which is stored as NULL.
    const QVariant teacher = next < teachers.size() ? QVariant(teachers[next++]) : QVariant(QMetaType::fromType<QString>());
    // The values stand in the order of the placeholders in the UPDATE below: capacity, teacher,
    // section id.
    sections.push_back({section.grade <= 8 ? 40 : 45, teacher, section.id});
  }
  s.db.runMany(u"UPDATE sections SET capacity = ?, class_teacher_id = ? WHERE id = ?"_s, sections);

  struct House {
    const char *name, *color, *master;
    int points;
    // Each counter starts at 0 so that a house without students still has all of them, and because
    // the loop below reads each as an int, which would throw on a missing value.
    Json counts = Json{{"members", 0}, {"senior", 0}, {"middle", 0}, {"junior", 0}, {"male", 0}, {"female", 0}};
  };
  House houses[] = {{"Satpura", "blue", "Mr. Rakesh Verma", 450},
                    {"Aravali", "green", "Mrs. Kavita Nair", 520},
                    {"Nilgiri", "amber", "Mr. Sanjay Rao", 380},
                    {"Shivalik", "rose", "Ms. Anita Desai", 410}};
  QSqlQuery st = s.db.run(u"SELECT section_id, gender FROM students WHERE school_id = ? ORDER BY admission_no"_s, {s.id});
  int i = 0;
  while (st.next()) {
    // Students are dealt out in turn by admission number, so house sizes differ by at most one: 10
    // students give 3, 3, 2 and 2. Students of every status are counted.
    House &h = houses[i++ % 4];
    // A section id that is not in the map yields grade 0, which counts as junior.
    const int grade = gradeOf.value(st.value(0).toString());
    h.counts["members"] = h.counts["members"].get<int>() + 1;
    // Grade 6 and above is senior, 3 to 5 is middle, and below 3 is junior. The chosen word is
    // also the counter's key, so it must match the keys set up in House.
    const char *level = grade >= 6 ? "senior" : grade >= 3 ? "middle" : "junior";
    h.counts[level] = h.counts[level].get<int>() + 1;
    // Only a text that starts with f or F counts as female; any other value, an empty one
    // included, counts as male.
    const char *gender = st.value(1).toString().startsWith(u'f', Qt::CaseInsensitive) ? "female" : "male";
    h.counts[gender] = h.counts[gender].get<int>() + 1;
  }
  int order = 0;
  for (const House &h : houses) {
    Json data{{"name", h.name}, {"color", h.color}, {"master", h.master}, {"points", h.points}};
    // Merges the counters into the same flat object, next to name and points, which is where the
    // house routes look for them.
    data.update(h.counts);
    addRecord(s, "house", data, order++);
  }

  // The capacity is rooms times beds, 24 × 3 = 72 here and 16 × 3 = 48 for the next block. Rooms
  // and occupied repeat the figures of the room register below, so change them in both places.
  addRecord(s, "hostel-block",
            Json{{"name", "Boys Block A"}, {"type", "Boys"}, {"floors", 3}, {"rooms", 24}, {"capacity", 72}, {"occupied", 58},
                 {"warden", "Mr. Mohan Lal"}, {"status", "Active"}},
            order++);
  addRecord(s, "hostel-block",
            Json{{"name", "Girls Block B"}, {"type", "Girls"}, {"floors", 2}, {"rooms", 16}, {"capacity", 48}, {"occupied", 41},
                 {"warden", "Mrs. Sunita Joshi"}, {"status", "Active"}},
            order++);
  // A warden is linked to a block by the block's name as text, so renaming a block means changing
  // it here too.
  addRecord(s, "hostel-warden",
            Json{{"name", "Mr. Mohan Lal"}, {"phone", "9876501234"}, {"block", "Boys Block A"}, {"role", "Chief Warden"},
                 {"status", "Active"}},
            order++);
  addRecord(s, "hostel-warden",
            Json{{"name", "Mrs. Sunita Joshi"}, {"phone", "9876505678"}, {"block", "Girls Block B"}, {"role", "Chief Warden"},
                 {"status", "Active"}},
            order++);
  // the room register: three beds a room in the boys' block, three in the girls', two in the annexe
  const struct {
    const char *block;
    int rooms, beds, occupied;
  } registers[] = {{"Boys Block A", 24, 3, 58}, {"Girls Block B", 16, 3, 41}, {"Annexe", 4, 2, 5}};
  for (const auto &reg : registers) {
    // Rooms are filled from the first one until nobody is left. The 58 boys at three a room fill
    // rooms 101 to 119, one goes to room 120, and 121 to 124 stay empty.
    int left = reg.occupied;
    for (int room = 1; room <= reg.rooms; ++room) {
      const int taken = std::min(left, reg.beds);
      left -= taken;
      addRecord(s, "hostel-room",
                Json{{"block", reg.block}, {"room_no", str(QString::number(100 + room))}, {"beds", reg.beds}, {"occupied", taken}},
                order++);
    }
  }
  // the residents' register ("/hostel"): a row per room of the first floor of each block
  for (const auto &reg : registers) {
    // Starts again from the full total, so these rooms show the same occupancy as in the room
    // register. Only the first six are written, or all four of the annexe, so the rows do not add
    // up to the block's total.
    int left = reg.occupied;
    // Chosen by the start of the block's name, so the annexe falls to the boys' warden.
    const QString warden = QString::fromLatin1(reg.block).startsWith(u"Girls"_s) ? u"Mrs. Sunita Joshi"_s : u"Mr. Mohan Lal"_s;
    for (int room = 1; room <= std::min(reg.rooms, 6); ++room) {
      const int taken = std::min(left, reg.beds);
      left -= taken;
      addRecord(s, "hostel",
                Json{{"block", reg.block}, {"room", str(QString::number(100 + room))}, {"capacity", reg.beds},
                     {"occupied", taken}, {"warden", str(warden)}},
                order++);
    }
  }
  // Only the first entry names its tuple type and the others are converted to it, so every entry
  // needs the same number and kinds of values. The room counts add up to 44, as do those of the
  // registers: 24 + 16 + 4.
  for (const auto &[type, ac, beds, fee, deposit, rooms] :
       {std::tuple{"Triple", "Non-AC", 3, 4500, 5000, 36}, {"Double", "Non-AC", 2, 6000, 5000, 4}, {"Double", "AC", 2, 8500, 10000, 4}})
    addRecord(s, "hostel-room-type",
              Json{{"type", type}, {"ac", ac}, {"beds", beds}, {"fee", fee}, {"deposit", deposit}, {"rooms", rooms}, {"status", "Active"}},
              order++);
  for (const auto &[name, timing, veg, fee] : {std::tuple{"Regular Plan", "Breakfast, Lunch, Evening Snack, Dinner", "Veg & Non-Veg", 3800},
                                               {"Veg Plan", "Breakfast, Lunch, Evening Snack, Dinner", "Veg Only", 3400}})
    addRecord(s, "hostel-meal",
              Json{{"name", name}, {"timing", timing}, {"veg", veg}, {"fee", fee}, {"inCharge", "Mr. Ramesh Gowda"}, {"status", "Active"}},
              order++);
  for (const auto &[label, value] : {std::pair{"Gate closing time", "21:00"}, {"Study hours", "18:30 – 20:30"},
                                     {"Lights out", "22:00"}, {"Visiting hours (Sunday)", "10:00 – 13:00"}})
    addRecord(s, "hostel-policy", Json{{"label", label}, {"value", value}}, order++);
  // the inventory's one set of categories, each kept in its store; its items are the product
  // inventory's, seeded with their stock
  for (const auto &[name, code, store, description] :
       {std::tuple{"Classroom", "cls", "Main Store", "Boards, markers and chalk for the classrooms"},
        {"Office", "off", "Main Store", "Paper and printing for the office"},
        {"Sports", "spt", "Sports Room", "Games and sports equipment"},
        {"Laboratory", "lab", "Science Store", "Glassware and apparatus for the labs"},
        {"Health", "hlt", "Main Store", "The sick room's first aid"}})
    addRecord(s, "inv-category",
              Json{{"name", name}, {"code", code}, {"parent", "School Stores"}, {"description", description}, {"store", store},
                   {"enabled", true}},
              order++);
  // Categories name their store as text, so these names must be the ones used in the category list
  // above.
  for (const auto &[name, location] : {std::pair{"Main Store", "Ground floor, admin block"}, {"Sports Room", "Near the playground"},
                                       {"Science Store", "First floor, science wing"}})
    addRecord(s, "inv-store", Json{{"name", name}, {"location", location}}, order++);
  // The category is likewise the category's name, not its code.
  for (const auto &[name, contact, category] : {std::tuple{"Sharma Stationers", "9811001100", "Office"},
                                                {"Goyal Sports", "9822002200", "Sports"}})
    addRecord(s, "inv-supplier", Json{{"name", name}, {"contact", contact}, {"category", category}}, order++);
  for (const auto &[name, code] : {std::pair{"Piece", "pc"}, {"Box", "box"}, {"Set", "set"}})
    addRecord(s, "inv-unit", Json{{"name", name}, {"code", code}}, order++);
}

} // namespace kavrel::standin::seeding
