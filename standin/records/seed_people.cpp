// The demo school's people: 40 staff, about 500 students and their families, each family with
// a parent account.
#include "service/seed_parts.h"

#include <algorithm>
#include <tuple>

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

namespace {

// First names for the students, with separate pools for boys and girls. A draw picks an entry from
// the array, so adding, removing or moving names changes who a given draw produces.
const char *const boys[] = {"Aarav", "Vivaan", "Aditya", "Vihaan", "Arjun", "Sai", "Reyansh", "Ayaan", "Krishna",
                            "Ishaan", "Shaurya", "Atharv", "Advik", "Pranav", "Rudra", "Kabir", "Dhruv", "Aryan",
                            "Rohan", "Karthik", "Siddharth", "Harsh", "Yash", "Om", "Dev", "Nikhil", "Tanish",
                            "Laksh", "Parth", "Rahul", "Varun", "Manav", "Tejas", "Aniket", "Kunal", "Mohit"};
const char *const girls[] = {"Saanvi", "Aadhya", "Ananya", "Diya", "Pari", "Myra", "Anika", "Navya", "Ira",
                             "Kiara", "Riya", "Aarohi", "Meher", "Avni", "Kavya", "Ishita", "Sneha", "Tanvi",
                             "Pooja", "Nandini", "Shreya", "Aditi", "Janvi", "Khushi", "Lavanya", "Mitali",
                             "Nisha", "Prisha", "Sara", "Trisha", "Vanya", "Zoya", "Radhika", "Sanya", "Gauri"};
const char *const fathers[] = {"Rajesh", "Suresh", "Amit", "Sanjay", "Vikram", "Anil", "Manoj", "Deepak", "Rakesh",
                               "Ashok", "Vinod", "Pradeep", "Sunil", "Ramesh", "Naveen", "Girish", "Harish",
                               "Mahesh", "Ajay", "Vijay", "Prakash", "Srinivas", "Mukesh", "Alok", "Kiran"};
const char *const mothers[] = {"Sunita", "Anjali", "Kavita", "Rekha", "Neha", "Priyanka", "Pooja", "Swati",
                               "Deepa", "Shalini", "Lakshmi", "Geeta", "Sarita", "Meena", "Asha", "Nirmala",
                               "Usha", "Rashmi", "Jyoti", "Padma", "Vandana", "Smita", "Archana", "Bhavna"};
const char *const surnames[] = {"Sharma", "Verma", "Gupta", "Singh", "Patel", "Reddy", "Nair", "Iyer", "Rao",
                                "Joshi", "Mehta", "Shah", "Desai", "Kulkarni", "Pillai", "Menon", "Chopra",
                                "Malhotra", "Kapoor", "Agarwal", "Bansal", "Mishra", "Pandey", "Tiwari", "Yadav",
                                "Chauhan", "Bhat", "Naidu", "Das", "Banerjee", "Mukherjee", "Ghosh", "Sinha",
                                "Saxena", "Khanna", "Jain", "Thakur", "Hegde", "Gill"};
// The position matters here as well as the text: address() uses it to find the pincode, so an
// entry added or moved here needs the same change in localityPins.
const char *const localities[] = {"Koramangala", "Indiranagar", "Jayanagar", "HSR Layout", "Whitefield",
                                  "Malleshwaram", "BTM Layout", "Banashankari", "Rajajinagar", "Hebbal"};
// each locality's pincode, in the order above
const char *const localityPins[] = {"560034", "560038", "560041", "560102", "560066",
                                    "560003", "560076", "560050", "560010", "560024"};
const char *const bloodGroups[] = {"A+", "A-", "B+", "B-", "AB+", "AB-", "O+", "O-"};

QString latin(const char *text) { return QString::fromLatin1(text); }
// A null variant of string type, used where a column has no value; an empty string would be a
// value.
QVariant none() { return QVariant(QMetaType::fromType<QString>()); }
// Fills up with zeros but does not cut: padded(7, 3) is "007" and padded(1000, 3) is "1000".
QString padded(int n, int width) { return QString::number(n).rightJustified(width, u'0'); }

// Each draw is its own statement: the operands of + are not evaluated in a fixed order.
QString mobile(Draw &d) {
  // With the leading 9 this makes ten digits. Draws of 42 and 317 give "+91 90042 00317"; without
  // the padding the number would come out short.
  const int first = d.below(10000);
  return u"+91 9"_s + padded(first, 4) + u" "_s + padded(d.below(100000), 5);
}

// A house in one of the localities, its pincode last (the draws stay as they were).
QString address(Draw &d) {
  const int house = 1 + d.below(240), cross = 1 + d.below(20);
  // The pointer itself is kept, not just its text, because the pincode lookup below compares
  // pointers.
  const char *const picked = d.pick(localities);
  const QString locality = QString::fromLatin1(picked);
  // Gives 1st, 2nd, 3rd and then th; 11, 12 and 13 are taken out because they end in 1, 2 and 3
  // but read 11th, 12th and 13th. cross runs from 1 to 20, so no larger exceptions arise.
  const char *suffix = cross % 10 == 1 && cross != 11 ? "st" : cross % 10 == 2 && cross != 12 ? "nd" : cross % 10 == 3 && cross != 13 ? "rd" : "th";
  // The result is thrown away on purpose. The draw still moves the shared sequence on, and without
  // it the values drawn after this address would change.
  d.below(100);
  // Finds the position by pointer identity, which works because picked was taken from this same
  // array. The position then selects the pincode.
  const auto at = std::find_if(std::begin(localities), std::end(localities), [&](const char *l) { return l == picked; });
  return QString::number(house) + u", "_s + QString::number(cross) + QString::fromLatin1(suffix) + u" Cross, "_s + locality + u", Bengaluru "_s +
         QString::fromLatin1(localityPins[at - std::begin(localities)]);
}

struct StaffRow {
  const char *role; // the demo account it belongs to, or none
  const char *first, *last, *designation, *department;
};

// The demo accounts' staff records come first, with the numbers they always had.
const StaffRow namedStaff[] = {
    {"principal", "Priya", "Sharma", "Principal", "Administration"},
    {"teacher", "Arjun", "Mehta", "Teacher", "Mathematics"},
    {"accountant", "Ravi", "Iyer", "Accountant", "Accounts"},
    {nullptr, "Anita", "Rao", "Librarian", "Library"},
    {nullptr, "Suresh", "Patel", "Teacher", "Science"},
};

// The rest of the 40, by designation and department.
const std::pair<const char *, const char *> otherPosts[] = {
    {"Vice Principal", "Administration"}, {"Teacher", "Mathematics"},     {"Teacher", "Mathematics"},
    {"Teacher", "English"},               {"Teacher", "English"},         {"Teacher", "English"},
    {"Teacher", "Hindi"},                 {"Teacher", "Hindi"},           {"Teacher", "Science"},
    {"Teacher", "Science"},               {"Teacher", "Physics"},         {"Teacher", "Chemistry"},
    {"Teacher", "Biology"},               {"Teacher", "Social Science"},  {"Teacher", "Social Science"},
    {"Teacher", "Computer Science"},      {"Teacher", "Commerce"},        {"Teacher", "Sanskrit"},
    {"Teacher", "Primary"},               {"Teacher", "Primary"},         {"Teacher", "Primary"},
    {"Teacher", "Primary"},               {"Physical Education Teacher", "Sports"},
    {"Art Teacher", "Arts"},              {"Music Teacher", "Arts"},      {"Counsellor", "Student Welfare"},
    {"School Nurse", "Student Welfare"},  {"Lab Assistant", "Science"},   {"Office Administrator", "Administration"},
    {"Clerk", "Administration"},          {"Receptionist", "Administration"}, {"Accounts Assistant", "Accounts"},
    {"Transport Coordinator", "Transport"}, {"Driver", "Transport"},      {"Caretaker", "Facilities"},
};

// The role the Staff form would have chosen for a designation, in its own words ("Teacher",
// "Admin", "Librarian", "Accountant", "HR", "Support Staff"): the staff list counts these words
// exactly, and counts as teachers whom the staff summary counts as teaching (the principals too).
const char *formRole(const QString &designation) {
  // The tests run in order and look for parts of words, so "Art Teacher" and "Vice Principal" both
  // end here.
  if (designation.contains(u"Teacher"_s) || designation.contains(u"Principal"_s)) return "Teacher";
  if (designation == u"Librarian"_s) return "Librarian";
  // Takes in both "Accountant" and "Accounts Assistant".
  if (designation.startsWith(u"Account"_s)) return "Accountant";
  if (designation == u"Office Administrator"_s || designation == u"Clerk"_s || designation == u"Receptionist"_s) return "Admin";
  return "Support Staff";
}

// What the seeding remembers of a family while students are being made. children and grade are
// kept to choose siblings and are not stored; the rest ends up in the guardian rows and student
// profiles.
struct Family {
  QString surname, father, mother, phone, address;
  QStringList guardianIds; // father, mother
  int children = 0;
  int grade = 0; // of the first child
};

} // namespace

// Collects the staff rows in memory and writes them in one batch. The demo accounts' rows come
// first, since the employee number is the position in the list. userOfRole has to be filled before
// this runs.
void seedStaff(School &s) {
  QList<QVariantList> rows;
  // Adds one row and draws its phone, joining year and joining month, in that order, because a
  // braced list is evaluated from left to right. The number comes from the rows so far, E001 for
  // the first. Someone with a role is linked to that role's account and gets the matching demo
  // address; others have no account.
  const auto add = [&](const char *role, const QString &first, const QString &last, const char *designation,
                       const char *department) {
    const QString number = u"E"_s + padded(int(rows.size()) + 1, 3);
    const QVariant user = role ? QVariant(s.userOfRole.value(latin(role))) : none();
    const QString email = role ? QString(latin(role) + u"@demo.kavrel.example"_s)
                               : QString(first.toLower() + u"."_s + last.toLower() + u"@staff.demo.kavrel.example"_s);
    rows.push_back(QVariantList{newId(), s.id, user, number, first, last, email, mobile(s.draw), latin(designation), latin(department),
                 jsonText(Json{{"role", formRole(latin(designation))}, {"department", department},
                               {"joined_on", str(QDate{2008 + s.draw.below(18), 1 + s.draw.below(12), 1}.toString(Qt::ISODate))}})});
  };
  for (const StaffRow &st : namedStaff) add(st.role, latin(st.first), latin(st.last), st.designation, st.department);
  for (const auto &[designation, department] : otherPosts) {
    // The sex decides which pool the first name comes from and is not stored. The parents' names
    // serve here because the staff are adults.
    const bool woman = s.draw.chance(55);
    const QString first = latin(woman ? s.draw.pick(mothers) : s.draw.pick(fathers));
    add(nullptr, first, latin(s.draw.pick(surnames)), designation, department);
  }
  s.db.runMany(u"INSERT INTO staff (id, school_id, user_id, employee_no, first_name, last_name, email, phone, designation, "
               "department, profile) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
               rows);
}

// Gives each section a class teacher and an assistant, in turn by employee number. Both the staff
// and the sections must be stored already.
void seedClassTeachers(School &s) {
  QStringList teachers;
  QSqlQuery q = s.db.run(u"SELECT id FROM staff WHERE school_id = ? AND designation = 'Teacher' ORDER BY employee_no"_s, {s.id});
  while (q.next()) teachers << q.value(0).toString();
  // With one teacher, others below would be 0 and the remainders undefined, so the sections are
  // left as they are.
  if (teachers.size() < 2) return;
  // the demo teacher (the first teacher) leads the first section of Class 5 and no other
  qsizetype start = 0;
  while (start < s.sections.size() && s.sections[start].grade != 5) ++start;
  QList<QVariantList> rows;
  for (qsizetype i = 0; i < s.sections.size(); ++i) {
    // Counts sections from the start section, wrapping at the end; adding the size keeps the
    // number from going negative. If no section is in Class 5, start equals the size and the first
    // section gets turn 0.
    const qsizetype turn = (i - start + s.sections.size()) % s.sections.size();
    const qsizetype others = teachers.size() - 1;
    // The first teacher leads at turn 0 and is skipped elsewhere by the 1 +. The assistant stands
    // seven places further on: with 22 others, turn 1 has teachers 1 and 8, and turn 17 has 17
    // and, wrapped, 2. At turn 23 the leads begin again at 1.
    const QString lead = turn == 0 ? teachers[0] : teachers[1 + (turn - 1) % others];
    rows.push_back(QVariantList{lead, teachers[1 + (turn + 6) % others], s.sections[i].id});
  }
  s.db.runMany(u"UPDATE sections SET class_teacher_id = ?, assistant_teacher_id = ? WHERE id = ?"_s, rows);
}

// Makes families, guardians, accounts and students in memory, then numbers the students and writes
// everything in batches. The demo family must be created first, because newFamily recognises it by
// the empty list.
void seedFamilies(School &s) {
  // eighteen in a section, so some 500 in all
  constexpr int perSection = 18;
  QList<Family> families;
  QList<QVariantList> students, guardians, links, users, memberships;

  const auto newFamily = [&](const QString &surname, const QString &father, const QString &mother) {
    // Braces keep the draws in order, the phone before the address.
    Family f{surname, father, mother, mobile(s.draw), address(s.draw), {}, 0, 0};
    const bool demo = families.isEmpty();
    for (const auto &[first, relation] : {std::pair{father, "father"}, {mother, "mother"}}) {
      const QString id = newId();
      f.guardianIds << id;
      // Stays null for the parent without an account, who also gets no email below.
      QVariant user = none();
      // one parent account per family: the demo parent's, then the mother's or father's
      const bool holder = demo ? QByteArrayView(relation) == "mother" : (families.size() % 2 == 0) == (QByteArrayView(relation) == "mother");
      QString email = first.toLower() + u"."_s + surname.toLower() + u"."_s + padded(int(families.size()) + 1, 3) +
                      u"@families.demo.kavrel.example"_s;
      if (holder && demo) {
        user = s.userOfRole.value(u"parent"_s);
        email = u"parent@demo.kavrel.example"_s;
      } else if (holder) {
        // Creates the account and its parent membership under one new user id. The salt and hash
        // are taken ready-made from the School, so nothing is hashed here. The demo parent skips
        // this step, as that account already exists.
        const QString userId = newId();
        user = userId;
        users.push_back(QVariantList{userId, email, QString(first + u" "_s + surname), s.familyDigestSalt, s.familyDigestHash});
        memberships.push_back(QVariantList{newId(), userId, s.id, u"parent"_s, QString(u"G"_s + padded(int(families.size()) + 1, 3))});
      }
      guardians.push_back(QVariantList{id, s.id, user, first, surname, latin(relation), f.phone, holder ? QVariant(email) : none()});
    }
    families.append(f);
    return qsizetype(families.size() - 1);
  };

  int admission = 0;
  // Adds one student to a family and links the student to both guardians. The family's grade is
  // set by the first child alone.
  const auto addStudent = [&](qsizetype family, const School::Section &section, const QString &first, bool girl,
                              const QVariant &user) {
    Family &f = families[family];
    f.children += 1;
    if (f.children == 1) f.grade = section.grade;
    // A child in Class 8 is born in 2012 and one in Class 1 in 2019. Days stop at 28 so that the
    // date exists in February too.
    const int born = 2026 - 6 - section.grade;
    const QDate birthday{born, 1 + s.draw.below(12), 1 + s.draw.below(28)}; // braces: drawn in order
    const QString id = newId();
    // The section id sits at index 8 for now; the count and the sorting below depend on that. The
    // admission year is that of Class 1, so a Class 8 student gets 2019, while the four-digit
    // counter runs on across the whole school.
    students.push_back(QVariantList{id, s.id, user, QString(u"ADM"_s + QString::number(2026 - section.grade + 1) + padded(++admission, 4)), first,
                     f.surname, girl ? u"female"_s : u"male"_s, birthday.toString(Qt::ISODate), section.id,
                     jsonText(Json{{"fatherName", str(f.father + u" "_s + f.surname)},
                                   {"motherName", str(f.mother + u" "_s + f.surname)},
                                   {"parent", str(f.father + u" "_s + f.surname)},
                                   {"phone", str(f.phone)},
                                   {"contact", str(f.phone)},
                                   {"bloodGroup", s.draw.pick(bloodGroups)},
                                   {"address", str(f.address)},
                                   {"city", "Bengaluru"},
                                   {"pincode", str(f.address.right(6))},
                                   {"state", "Karnataka"}})});
    for (const QString &g : f.guardianIds) links.push_back(QVariantList{QVariant(id), QVariant(g)});
  };

  // The demo family: the student account's Aarav in Class 8 and his sister Diya in Class 4.
  const qsizetype kumar = newFamily(u"Kumar"_s, u"Rajesh"_s, u"Meera"_s);
  // The result of the search is used without a check, so s.sections must contain Classes 8 and 4.
  const auto firstSectionOf = [&](int grade) {
    return *std::find_if(s.sections.cbegin(), s.sections.cend(), [&](const School::Section &x) { return x.grade == grade; });
  };
  addStudent(kumar, firstSectionOf(8), u"Aarav"_s, false, s.userOfRole.value(u"student"_s));
  addStudent(kumar, firstSectionOf(4), u"Diya"_s, true, none());

  for (const School::Section &section : s.sections) {
    // Counts the demo children already placed, so their sections also end at eighteen.
    const int already = int(std::count_if(students.cbegin(), students.cend(),
                                          [&](const QVariantList &row) { return row[8] == section.id; }));
    for (int i = already; i < perSection; ++i) {
      const bool girl = s.draw.chance(48);
      const QString first = latin(girl ? s.draw.pick(girls) : s.draw.pick(boys));
      // about one child in eight has a brother or sister in a lower class
      qsizetype family = -1;
      // Waits for more than twenty families; until then the chance is not drawn at all. The index
      // starts at 1 to leave out the demo family.
      if (families.size() > 20 && s.draw.chance(12)) {
        const qsizetype f = 1 + s.draw.below(int(families.size()) - 1);
        // Takes a family with one child so far, at least two classes lower, which keeps the
        // birthdays more than a year apart. A Class 5 student can join a first child in Class 3
        // but not in Class 4. Otherwise a new family is made.
        if (families[f].children == 1 && families[f].grade < section.grade - 1) family = f;
      }
      if (family < 0) {
        // one draw after the other: the order of a call's arguments is not fixed
        const QString surname = latin(s.draw.pick(surnames));
        const QString father = latin(s.draw.pick(fathers));
        family = newFamily(surname, father, latin(s.draw.pick(mothers)));
      }
      addStudent(family, section, first, girl, none());
    }
  }

  // roll numbers follow the register's alphabetical order within each section
  QHash<QString, int> place;
  for (const School::Section &section : s.sections) place.insert(section.id, int(place.size()));
  // Sorts by section, then first name, then surname. Students with equal names keep their
  // admission order through the stable sort.
  const auto key = [&](const QVariantList &row) {
    return std::tuple(place.value(row[8].toString()), row[4].toString(), row[5].toString());
  };
  std::stable_sort(students.begin(), students.end(), [&](const QVariantList &a, const QVariantList &b) { return key(a) < key(b); });
  QHash<QString, int> roll;
  // Puts the roll number in at index 8 and pushes the section id to 9, which is the column order
  // of the insert below. The counter starts at 0 for each section, so the first student gets 1.
  // This has to follow the sort, which still reads the section at 8.
  for (QVariantList &row : students) row.insert(8, QString::number(++roll[row[8].toString()]));

  // Users go in before the memberships and guardians that carry their ids, and students and
  // guardians before the links between them.
  s.db.runMany(u"INSERT INTO users (id, email, full_name, password_salt, password_hash) VALUES (?, ?, ?, ?, ?)"_s, users);
  s.db.runMany(u"INSERT INTO memberships (id, user_id, school_id, role, status, login_id) VALUES (?, ?, ?, ?, 'active', ?)"_s,
               memberships);
  s.db.runMany(u"INSERT INTO guardians (id, school_id, user_id, first_name, last_name, relation, phone, email) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
               guardians);
  s.db.runMany(u"INSERT INTO students (id, school_id, user_id, admission_no, first_name, last_name, gender, date_of_birth, "
               "roll_no, section_id, profile) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
               students);
  s.db.runMany(u"INSERT INTO student_guardians (student_id, guardian_id) VALUES (?, ?)"_s, links);
}

} // namespace kavrel::standin::seeding
