/*
 * Fills an empty store with the demo school, either by seeding it row by row or by copying a
 * recent template file. seedDemoFrom decides between the two: it takes the template when its age,
 * the program's build and its passwords all fit, and otherwise runs seedDemo and saves the result
 * as the next template. seedDemo writes the school row, then the sign-in accounts, then hands one
 * seeding::School to the parts in turn, which share its ids, its sections and its random
 * generator. Their order therefore matters, both for the rows a part reads and for the numbers it
 * draws.
 */
#include "service/seed.h"

#include "auth/passwords.h"
#include "college/college_desk.h"
#include "college/college_store.h"
#include "finance_ledger/ledger_bank.h"
#include "finance_ledger/ledger_store.h"
#include "service/seed_parts.h"
#include "service/routes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>
#include <unistd.h>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

struct DemoUser {
  const char *role;
  const char *name;
  const char *loginId; // ID number for sign-in by school code; none for the platform account
};

// The role word does three jobs: it makes the account's email, is stored as the membership's role
// and is the key in userOfRole that later parts look up.
const DemoUser demoUsers[] = {
    {"principal", "Priya Sharma", "P001"},  {"teacher", "Arjun Mehta", "T001"},
    {"student", "Aarav Kumar", "S001"},     {"parent", "Meera Kumar", "G001"},
    {"superadmin", "Platform Admin", nullptr}, {"accountant", "Ravi Iyer", "A001"},
};

// The place in the order picks the password, and a role outside the order or past the end of the
// list gets the first one. With "a,b" the teacher gets b, the student (place 2 of a list of 2)
// gets a, and so does the accountant (place -1).
QString passwordOf(const QString &role, const QStringList &passwords) {
  static const QStringList order{u"principal"_s, u"teacher"_s, u"student"_s, u"parent"_s};
  const qsizetype at = order.indexOf(role);
  return at >= 0 && at < passwords.size() ? passwords[at] : passwords.value(0);
}

// seededWith finds the accounts by this same address, so both sides must build it here.
QString emailOf(const char *role) { return QString::fromLatin1(role) + u"@demo.kavrel.example"_s; }

// Needs the school's id, and must run before any part that reads userOfRole or the family digest,
// since both are filled here.
void seedAccounts(seeding::School &s, const QStringList &passwords) {
  for (const DemoUser &u : demoUsers) {
    const QString id = newId();
    const QString role = QString::fromLatin1(u.role);
    const auto digest = digestPassword(passwordOf(role, passwords));
    s.db.run(u"INSERT INTO users (id, email, full_name, password_salt, password_hash, is_superadmin) VALUES (?, ?, ?, ?, ?, ?)"_s,
             {id, emailOf(u.role), QString::fromUtf8(u.name), QString::fromLatin1(digest.salt),
              QString::fromLatin1(digest.hash), role == u"superadmin"_s});
    // An account without an ID number gets its users row but no membership, so it belongs to no
    // school.
    if (u.loginId)
      s.db.run(u"INSERT INTO memberships (id, user_id, school_id, role, status, login_id) VALUES (?, ?, ?, ?, 'active', ?)"_s,
               {newId(), id, s.id, role, QString::fromLatin1(u.loginId)});
    s.userOfRole.insert(role, id);
  }
  // The school's other families sign in with the parent demo password. Deriving a key per
  // account would cost seconds for hundreds of them, so they share one digest.
  const auto family = digestPassword(passwordOf(u"parent"_s, passwords));
  s.familyDigestSalt = QString::fromLatin1(family.salt);
  s.familyDigestHash = QString::fromLatin1(family.hash);
}

// A Class 10 student who signs in as well: the class-ten pages (the web-only maths page) are
// offered to that class alone. The first on the roll of the first Class 10 section; no draws.
void seedClassTenAccount(seeding::School &s, const QStringList &passwords) {
  // Sections are kept in class order, so the first match is the first section of the class. With
  // no such section, or no free student in it, the account is simply not made.
  const auto section = std::find_if(s.sections.cbegin(), s.sections.cend(), [](const seeding::School::Section &x) { return x.grade == 10; });
  if (section == s.sections.cend()) return;
  // Students who already have an account are passed over, so the demo student keeps its own. The
  // cast sorts roll numbers as numbers: as text, "10" would come before "2".
  QSqlQuery q = s.db.run(u"SELECT id, first_name, last_name FROM students WHERE school_id = ? AND section_id = ? AND user_id IS NULL "
                         "ORDER BY CAST(roll_no AS INTEGER) LIMIT 1"_s,
                         {s.id, section->id});
  if (!q.next()) return;
  const QString student = q.value(0).toString();
  const QString name = q.value(1).toString() + u" "_s + q.value(2).toString();
  const QString id = newId();
  const auto digest = digestPassword(passwordOf(u"student"_s, passwords));
  s.db.run(u"INSERT INTO users (id, email, full_name, password_salt, password_hash, is_superadmin) VALUES (?, ?, ?, ?, ?, 0)"_s,
           {id, emailOf("student10"), name, QString::fromLatin1(digest.salt), QString::fromLatin1(digest.hash)});
  s.db.run(u"INSERT INTO memberships (id, user_id, school_id, role, status, login_id) VALUES (?, ?, ?, 'student', 'active', 'S010')"_s,
           {newId(), id, s.id});
  s.db.run(u"UPDATE students SET user_id = ? WHERE id = ?"_s, {id, student});
}

// How old a template may be: the class seeded as running now runs for 25 minutes more.
constexpr qint64 templateMaxAgeSecs = 15 * 60;

// A fresh template of this very program (not of a build before it), from today.
bool freshTemplate(const QString &path) {
  const QFileInfo file(path);
  if (!file.isFile()) return false;
  const QDateTime written = file.lastModified(), now = QDateTime::currentDateTime();
  const QFileInfo program(QCoreApplication::applicationFilePath());
  // A file written at 10:00 is taken at 10:14 (840 seconds) and refused at 10:16 (960). One from
  // 23:55 is refused at 00:05 despite its age, because much of the seed is laid out around today's
  // date. A program rebuilt since the file was written refuses it too.
  return written.date() == now.date() && written.secsTo(now) <= templateMaxAgeSecs && written >= program.lastModified();
}

// Whether the template's demo accounts take these passwords: read from the file, not copied yet.
bool seededWith(const QString &path, const QStringList &passwords) {
  // Qt keeps connections by name for the whole process, so a new id keeps this one from replacing
  // another.
  const QString name = u"standin-template-"_s + newId();
  bool same = true;
  {
    // The inner block ends the connection object and its queries before removeDatabase, which Qt
    // requires to be called with none of them left.
    QSqlDatabase file = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
    // Read-only, so looking neither changes the template nor creates an empty file where there is
    // none.
    file.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
    file.setDatabaseName(path);
    same = file.open();
    // These four cover the other accounts as well: those take the first password, which is the
    // principal's, and the Class 10 student takes the student's.
    for (const char *role : {"principal", "teacher", "student", "parent"}) {
      if (!same) break;
      QSqlQuery q(file);
      same = q.prepare(u"SELECT password_salt, password_hash FROM users WHERE email = ?"_s);
      q.addBindValue(emailOf(role));
      // A failed query or a missing account counts as a mismatch, which leads to a fresh seed
      // rather than an error.
      same = same && q.exec() && q.next() &&
             passwordMatches(passwordOf(QString::fromLatin1(role), passwords), q.value(0).toByteArray(), q.value(1).toByteArray());
    }
    file.close();
  }
  QSqlDatabase::removeDatabase(name);
  return same;
}

} // namespace

void seedDemoFrom(Db &db, const QString &demoPassword, const QString &templatePath) {
  if (db.scalar(u"SELECT 1 FROM schools WHERE slug = 'kavreldemo'"_s).isValid()) return;
  // The file's dates are checked first because they cost little, while each password check derives
  // a key.
  if (freshTemplate(templatePath) && seededWith(templatePath, demoPassword.split(u','))) {
    db.loadFrom(templatePath);
    // The copy counts only if the school is really in the store afterwards; otherwise the seeding
    // below still runs.
    if (db.scalar(u"SELECT 1 FROM schools WHERE slug = 'kavreldemo'"_s).isValid()) return;
  }
  seedDemo(db, demoPassword);
  // each process writes a file of its own, and the rename puts it in place whole
  const QString part = templatePath + u".part-"_s + QString::number(::getpid());
  try {
    db.saveTo(part);
    // The part file lies beside the template, so the rename stays within one directory and
    // replaces an older template in one step.
    if (std::rename(part.toLocal8Bit().constData(), templatePath.toLocal8Bit().constData()) != 0) throw DbError("cannot rename");
  } catch (const DbError &e) {
    // The store is already seeded by now, so a failed save costs only the template: the leftover
    // is removed, a line is printed and the start goes on.
    std::remove(part.toLocal8Bit().constData());
    std::fprintf(stderr, "kavrel-standin: no template written to %s: %s\n", templatePath.toLocal8Bit().constData(), e.what());
  }
}

void seedDemo(Db &db, const QString &demoPassword) {
  if (db.scalar(u"SELECT 1 FROM schools WHERE slug = 'kavreldemo'"_s).isValid()) return;
  db.atomically([&] {
    // The values follow the order of School's fields. The empty braces for the generator still
    // start it from its fixed seed.
    seeding::School s{db, newId(), {}, {}, {}, {}, {}, {}, {}};
    // The slug written here must stay equal to the 'kavreldemo' spelled out in the checks above,
    // or a second start would not recognise the school.
    db.run(u"INSERT INTO schools (id, name, slug, code, institution_type, status, timezone) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
           {s.id, u"Kavrel Demo School"_s, QString::fromLatin1(demoSchoolCode), QString::fromLatin1(demoSchoolCode), u"school"_s, u"active"_s,
            u"Asia/Kolkata"_s});
    seedAccounts(s, demoPassword.split(u','));
    // Parts that draw take their numbers from the one generator in s, so adding, moving or
    // dropping a draw changes what every later drawing part seeds. New parts that draw disturb
    // least at the end.
    seeding::seedClasses(s);
    seeding::seedCalendar(s);
    seeding::seedStaff(s);
    seeding::seedClassTeachers(s);
    seeding::seedFamilies(s);
    // Reads the sections and the student rows, so it comes after the parts that write them; any
    // earlier it would find nobody and return without a word.
    seedClassTenAccount(s, demoPassword.split(u','));
    seeding::seedSetup(s);
    seeding::seedTransport(s);
    seeding::seedFees(s);
    seeding::seedFeeAdmin(s);
    seeding::seedAttendance(s, QDate::currentDate());
    seeding::seedRecentPayments(s, QDate::currentDate());
    seeding::seedStore(s);
    seeding::seedStudentLogs(s);
    seeding::seedTeacherDesk(s, QDate::currentDate());
    seeding::seedExams(s);
    seeding::seedExamHalls(s);
    seeding::seedFamilyReleases(s);
    seeding::seedHomework(s, QDate::currentDate());
    seeding::seedAttendanceExtras(s, QDate::currentDate());
    seeding::seedClassTests(s);
    seeding::seedAcademics(s);
    seeding::seedProfiles(s);
    seeding::seedCoScholastic(s);
    seeding::seedClassYearExams(s);
    seeding::seedOnlineExams(s);
    seeding::seedOnlineClasses(s);
    seeding::seedAdmissionOffice(s, QDate::currentDate());
    seeding::seedTutors(s);
    seeding::seedMaterials(s);
    seeding::seedMessages(s, QDateTime::currentDateTime());
    seeding::seedTeacherFeedback(s, QDateTime::currentDateTime());
    seeding::seedSchoolConfig(s);
    seeding::seedOfficeGrants(s);
    ledger::seedLedger(db, s.id, QDate::currentDate());
    seeding::seedLedgerPlan(s, QDate::currentDate());
    ledger::seedBankClearing(db, s.id, QDate::currentDate());
    seeding::seedImportsAndReports(s, QDate::currentDate());
    seeding::seedOfficeRegisters(s, QDate::currentDate());
    db.run(u"INSERT INTO school_hours (school_id, start, end) VALUES (?, ?, ?)"_s, {s.id, u"08:30"_s, u"14:30"_s});
    // the college sibling
    college::seedCollegeSibling(db, passwordOf(u"principal"_s, demoPassword.split(u',')), QDate::currentDate());
    // The college takes its passwords by role from the same string, so one setting serves both
    // institutions.
    college::seedCollegeExtras(db, passwordOf(u"teacher"_s, demoPassword.split(u',')),
                               passwordOf(u"student"_s, demoPassword.split(u',')),
                               passwordOf(u"parent"_s, demoPassword.split(u',')), QDate::currentDate());
    college::seedCollegeGrievances(db, QDate::currentDate());
    college::seedCollegeTimetable(db);
    college::seedCollegeLessons(db, QDate::currentDate());
    // platform console
    seeding::seedPlatformSchools(s, emailOf("principal"));
    seeding::seedPlatformAi(s, QDateTime::currentDateTimeUtc());
    // members console
    seedMemberDetails(db, s.id);
    seedLoginHomes(db);
    // student data migration
    seedMigrationBatches(db, s.id,
                         db.scalar(u"SELECT COALESCE(full_name, email) FROM users WHERE id = ?"_s, {s.userOfRole.value(u"principal"_s)}).toString(),
                         QDateTime::currentDateTimeUtc());
    // every seeded pupil's first guardian is its primary one, at the school and the college alike
    db.run(u"UPDATE guardians SET is_primary = 1 WHERE id IN (SELECT (SELECT sg.guardian_id FROM student_guardians sg "
           "WHERE sg.student_id = st.id ORDER BY sg.rowid LIMIT 1) FROM students st WHERE NOT EXISTS (SELECT 1 FROM "
           "student_guardians x JOIN guardians g ON g.id = x.guardian_id WHERE x.student_id = st.id AND g.is_primary = 1))"_s);
  });
}

} // namespace kavrel::standin
