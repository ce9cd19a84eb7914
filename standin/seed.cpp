/*
 * Fills a store with the demo school in one pass: the school row, then the accounts, classes,
 * subjects, academic year, staff and school hours. The two tables at the top hold the people, and
 * the role text joins them: seedDemo notes the user id made for each role, then uses it to link
 * staff rows to accounts. Accounts must therefore be inserted before staff. The school's id is
 * made first because the memberships and reference rows carry it.
 */
#include "seed.h"

#include "passwords.h"

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// The role does three jobs: it picks the password, forms the email address and is the key staff
// rows are linked by. Two entries with one role would share an address and overwrite each other in
// that lookup.
struct DemoUser {
  const char *role;
  const char *name;
  const char *loginId; // ID number for sign-in by school code; none for the platform account
};

const DemoUser demoUsers[] = {
    {"principal", "Priya Sharma", "P001"},  {"teacher", "Arjun Mehta", "T001"},
    {"student", "Aarav Kumar", "S001"},     {"parent", "Meera Kumar", "G001"},
    {"superadmin", "Platform Admin", nullptr}, {"accountant", "Ravi Iyer", "A001"},
};

// A non-null role must match a role in demoUsers, or the lookup yields an empty user id instead of
// a link.
struct DemoStaff {
  const char *role; // the demo account it belongs to, or none
  const char *employeeNo, *first, *last, *designation, *department;
};

const DemoStaff demoStaff[] = {
    {"principal", "E001", "Priya", "Sharma", "Principal", "Administration"},
    {"teacher", "E002", "Arjun", "Mehta", "Teacher", "Mathematics"},
    {"accountant", "E003", "Ravi", "Iyer", "Accountant", "Accounts"},
    {nullptr, "E004", "Anita", "Rao", "Librarian", "Library"},
    {nullptr, "E005", "Suresh", "Patel", "Teacher", "Science"},
};

// With "a,b" the principal gets a and the teacher b; the student's position, 2, is past the end,
// so the student gets a. A role outside the list has position -1 and also gets a. Since the text
// is split at commas, no password can contain one.
QString passwordOf(const QString &role, const QStringList &passwords) {
  static const QStringList order{u"principal"_s, u"teacher"_s, u"student"_s, u"parent"_s};
  const qsizetype at = order.indexOf(role);
  return at >= 0 && at < passwords.size() ? passwords[at] : passwords.value(0);
}

// Used for accounts and for staff alike, so a linked staff row carries the address its account
// has.
QString emailOf(const char *role) { return QString::fromLatin1(role) + u"@demo.kavrel.example"_s; }

} // namespace

void seedDemo(Db &db, const QString &demoPassword) {
  // Tests the same slug the insert below writes; change one and the other must follow, or the
  // check no longer finds the school.
  if (db.scalar(u"SELECT 1 FROM schools WHERE slug = 'demo'"_s).isValid()) return;
  // The check above looks at the school row alone, so a run that stopped halfway and kept that row
  // would never be completed later. That is why the inserts go in as one unit.
  db.atomically([&] {
    const QString school = newId();
    db.run(u"INSERT INTO schools (id, name, slug, code, institution_type, status, timezone) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
           {school, u"Kavrel Demo School"_s, u"demo"_s, QString::fromLatin1(demoSchoolCode), u"school"_s, u"active"_s,
            u"Asia/Kolkata"_s});

    const QStringList passwords = demoPassword.split(u',');
    QHash<QString, QString> userOfRole;
    for (const DemoUser &u : demoUsers) {
      const QString id = newId();
      const QString role = QString::fromLatin1(u.role);
      const auto digest = digestPassword(passwordOf(role, passwords));
      db.run(u"INSERT INTO users (id, email, full_name, password_salt, password_hash, is_superadmin) VALUES (?, ?, ?, ?, ?, ?)"_s,
             {id, emailOf(u.role), QString::fromUtf8(u.name), QString::fromLatin1(digest.salt),
              QString::fromLatin1(digest.hash), role == u"superadmin"_s});
      // An account without a login ID, the superadmin's, gets no membership and so belongs to no
      // school.
      if (u.loginId)
        db.run(u"INSERT INTO memberships (id, user_id, school_id, role, status, login_id) VALUES (?, ?, ?, ?, 'active', ?)"_s,
               {newId(), id, school, role, QString::fromLatin1(u.loginId)});
      userOfRole.insert(role, id);
    }

    // Five classes with two sections each make ten sections; the grade is also the sort order, so
    // classes sort by number and not by name.
    for (int grade = 1; grade <= 5; ++grade) {
      const QString classId = newId();
      db.run(u"INSERT INTO classes (id, school_id, name, sort_order) VALUES (?, ?, ?, ?)"_s,
             {classId, school, QString(u"Class "_s + QString::number(grade)), grade});
      for (const char *section : {"A", "B"})
        db.run(u"INSERT INTO sections (id, school_id, class_id, name) VALUES (?, ?, ?, ?)"_s,
               {newId(), school, classId, QString::fromLatin1(section)});
    }
    const std::pair<const char *, const char *> subjects[] = {
        {"English", "ENG"}, {"Hindi", "HIN"}, {"Mathematics", "MATH"}, {"Environmental Studies", "EVS"}, {"Computer Science", "CS"}};
    for (const auto &[name, code] : subjects)
      db.run(u"INSERT INTO subjects (id, school_id, class_id, name, code) VALUES (?, ?, NULL, ?, ?)"_s,
             {newId(), school, QString::fromLatin1(name), QString::fromLatin1(code)});

    db.run(u"INSERT INTO academic_years (id, school_id, name, start_date, end_date, is_current) VALUES (?, ?, ?, ?, ?, 1)"_s,
           {newId(), school, u"2026-27"_s, u"2026-04-01"_s, u"2027-03-31"_s});

    for (const DemoStaff &st : demoStaff) {
      // A null of string type is bound for staff without an account, so the librarian's user_id
      // and email are stored as NULL, not as empty text.
      const QVariant user = st.role ? QVariant(userOfRole.value(QString::fromLatin1(st.role))) : QVariant(QMetaType::fromType<QString>());
      const QVariant email = st.role ? QVariant(emailOf(st.role)) : QVariant(QMetaType::fromType<QString>());
      db.run(u"INSERT INTO staff (id, school_id, user_id, employee_no, first_name, last_name, email, designation, department, profile) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
             {newId(), school, user, QString::fromLatin1(st.employeeNo), QString::fromLatin1(st.first),
              QString::fromLatin1(st.last), email, QString::fromLatin1(st.designation), QString::fromLatin1(st.department),
              jsonText(Json{{"role", str(QString::fromLatin1(st.designation).toLower())}, {"department", st.department}})});
    }

    db.run(u"INSERT INTO school_hours (school_id, start, end) VALUES (?, ?, ?)"_s, {school, u"08:30"_s, u"14:30"_s});
  });
}

} // namespace kavrel::standin
