// The demo school's college sibling: two programmes with a running batch each, their students
// with what their forms recorded, courses and registrations, the classes held these weeks, marks
// of the semesters so far, the results worked out from them with one course failed and set for a
// supplementary sitting, the semester fee plan and its invoices. Its principal signs in as
// college@demo.kavrel.example with the principal's demo password.
#include "auth/passwords.h"
#include "college/college_store.h"
#include "finance_ledger/ledger_store.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>

namespace kavrel::standin::college {

using namespace Qt::StringLiterals;

namespace {

struct Rng {
  quint32 state;
  int below(int n) {
    state = state * 1664525u + 1013904223u;
    return int((state >> 8) % quint32(n));
  }
};

// Odd semesters start in July and even ones in January.
QDate semesterStart(int intake, int k) { return QDate(intake, 7, 1).addMonths(6 * (k - 1)); }

int currentSemester(int intake, const QDate &today, int total) {
  int k = 1;
  while (k < total && semesterStart(intake, k + 1) <= today) ++k;
  return k;
}

const char *firstNames[] = {"Aditi", "Rohan", "Sneha", "Kabir", "Ishita", "Vikram", "Ananya", "Dev",
                            "Meher", "Arnav", "Tara", "Yash", "Nisha", "Farhan", "Pooja", "Siddharth"};
const char *lastNames[] = {"Rao", "Iyer", "Menon", "Gupta", "Das", "Nair", "Bose", "Khan", "Patil", "Joshi"};

// What each batch student's admission form recorded, in the order they are seeded; the two newest
// of each batch filled in less of it, the last of them nothing at all.
struct Recorded {
  const char *gender, *category, *religion, *nationality;
};
const Recorded recorded[] = {
    {"Female", "General", "Hindu", "Indian"},    // Aditi Rao
    {"Male", "OBC", "Muslim", "Indian"},         // Rohan Khan
    {"Female", "SC", "Christian", "Indian"},     // Sneha Das
    {"Male", "General", "Hindu", "Indian"},      // Kabir Iyer
    {"Female", "OBC", "Hindu", "Indian"},        // Ishita Patil
    {"Male", "OBC", "Hindu", "Indian"},          // Vikram Nair
    {"Female", "General", "Hindu", "Indian"},    // Ananya Menon
    {"Male", "EWS", "Hindu", "Indian"},          // Dev Joshi
    {"Female", "General", "Parsi", "Indian"},    // Meher Bose
    {"Male", "General", "Jain", "Indian"},       // Arnav Gupta
    {"Female", nullptr, "Hindu", "Indian"},      // Tara Rao
    {nullptr, nullptr, nullptr, nullptr},        // Yash Khan
    {"Female", "SC", "Hindu", "Indian"},         // Nisha Das
    {"Male", "OBC", "Muslim", "Indian"},         // Farhan Iyer
    {"Female", "OBC", "Hindu", "Indian"},        // Pooja Patil
    {"Male", "ST", "Hindu", "Indian"},           // Siddharth Nair
    {"Female", "General", "Hindu", "Indian"},    // Aditi Menon
    {"Male", "General", "Hindu", "Indian"},      // Rohan Joshi
    {"Female", "General", "Buddhist", "Indian"}, // Sneha Bose
    {"Male", "OBC", "Hindu", "Nepali"},          // Kabir Gupta
    {"Female", "ST", "Christian", "Indian"},     // Ishita Rao
    {"Male", "OBC", "Muslim", "Indian"},         // Vikram Khan
    {"Female", nullptr, "Christian", "Indian"},  // Ananya Das
    {nullptr, nullptr, nullptr, nullptr},        // Dev Iyer
};
// The genders of the students admitted but not yet in a batch.
const char *unplacedGenders[] = {"Male", "Female", "Male"};

const char *commerceTitles[] = {"Financial Accounting", "Business Economics", "Business Communication", "Corporate Accounting",
                                "Business Law", "Cost Accounting", "Income Tax", "Auditing", "Banking and Insurance",
                                "Management Accounting", "Company Law", "Financial Management", "Goods and Services Tax",
                                "Entrepreneurship", "Marketing", "Investment Analysis", "International Business", "Project Work"};
const char *computingTitles[] = {"Programming in C", "Digital Logic", "Mathematics I", "Data Structures", "Operating Systems",
                                 "Mathematics II", "Database Systems", "Computer Networks", "Java Programming",
                                 "Web Technologies", "Software Engineering", "Python Programming", "Cloud Computing",
                                 "Machine Learning", "Mobile Applications", "Information Security", "Data Analytics",
                                 "Major Project"};

} // namespace

void seedCollegeSibling(Db &db, const QString &principalPassword, const QDate &today) {
  ensureTable(db);
  if (db.scalar(u"SELECT 1 FROM schools WHERE slug = 'kavrelcollege'"_s).isValid()) return;
  const QString schoolId = newId();
  db.run(u"INSERT INTO schools (id, name, slug, code, institution_type, status, timezone) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
         {schoolId, u"Kavrel Demo College"_s, u"kavrelcollege"_s, u"kavrelcollege"_s, u"college"_s, u"active"_s, u"Asia/Kolkata"_s});
  const QString userId = newId();
  const auto digest = digestPassword(principalPassword);
  db.run(u"INSERT INTO users (id, email, full_name, password_salt, password_hash, is_superadmin) VALUES (?, ?, ?, ?, ?, 0)"_s,
         {userId, u"college@demo.kavrel.example"_s, u"Kavita Rao"_s, QString::fromLatin1(digest.salt), QString::fromLatin1(digest.hash)});
  db.run(u"INSERT INTO memberships (id, user_id, school_id, role, status, login_id) VALUES (?, ?, ?, 'principal', 'active', 'C001')"_s,
         {newId(), userId, schoolId});

  Json doc = load(db, schoolId);
  doc["seq"] = 5000;
  doc["progression_rule"] = Json{{"max_backlogs", 1}, {"check", "year"}};
  Rng rng{20240701u};
  doc["departments"] = Json::array({Json{{"id", "dep-com"}, {"name", "Commerce"}, {"code", "COM"}, {"active", true}},
                                    Json{{"id", "dep-cs"}, {"name", "Computer Science"}, {"code", "CS"}, {"active", true}},
                                    Json{{"id", "dep-mgt"}, {"name", "Management"}, {"code", "MGT"}, {"active", true}}});
  struct Prog {
    const char *id, *name, *code, *dept, *prefix;
    const char **titles;
    int intake;
  };
  const int thisYear = today.month() >= 7 ? today.year() : today.year() - 1;
  const Prog progs[] = {{"prg-bcom", "Bachelor of Commerce", "BCOM", "dep-com", "BC", commerceTitles, thisYear - 2},
                        {"prg-bca", "Bachelor of Computer Applications", "BCA", "dep-cs", "CA", computingTitles, thisYear - 1}};
  int studentNo = 0;
  for (const Prog &p : progs) {
    doc["programmes"].push_back(Json{{"id", p.id},       {"name", p.name},      {"code", p.code},  {"department_id", p.dept},
                                     {"level", "ug"},    {"degree", p.code},    {"duration_years", 3}, {"total_semesters", 6},
                                     {"intake", 60},     {"active", true},      {"branches", Json::array()},
                                     {"regulation", "CBCS 2023"}});
    if (p.prefix[0] == 'C')
      doc["programmes"].back()["branches"] =
          Json::array({Json{{"id", "brn-ds"}, {"name", "Data Science"}, {"code", "DS"}, {"intake", 30}, {"active", true}},
                       Json{{"id", "brn-cy"}, {"name", "Cyber Security"}, {"code", "CY"}, {"intake", 30}, {"active", true}}});
    const QString batchId = u"bat-"_s + QString::fromLatin1(p.code).toLower() + QString::number(p.intake);
    const int current = currentSemester(p.intake, today, 6);
    Json sems = Json::array();
    for (int k = 1; k <= 6; ++k) {
      const QDate start = semesterStart(p.intake, k);
      sems.push_back(Json{{"id", str(batchId + u"-s"_s + QString::number(k))},
                          {"number", k},
                          {"term", k % 2 ? "odd" : "even"},
                          {"status", k < current ? "completed" : k == current ? "current" : "upcoming"},
                          {"start_date", str(start.toString(Qt::ISODate))},
                          {"end_date", str(start.addMonths(5).addDays(-1).toString(Qt::ISODate))}});
    }
    const QString batchName = QString::fromLatin1(p.code) + u" "_s + QString::number(p.intake) + u"–"_s +
                              QString::number((p.intake + 3) % 100);
    doc["batches"].push_back(Json{{"id", str(batchId)},     {"name", str(batchName)},      {"programme", p.name},
                                  {"programme_id", p.id},   {"start_year", p.intake},      {"end_year", p.intake + 3},
                                  {"status", "active"},     {"current_semester", current}, {"total_semesters", 6},
                                  {"semesters", sems}});
    // courses of every semester, two components each
    for (int k = 1; k <= 6; ++k)
      for (int c = 0; c < 3; ++c) {
        const QString code = QString::fromLatin1(p.prefix) + QString::number(k) + u"0"_s + QString::number(c + 1);
        const QString id = u"crs-"_s + code.toLower();
        doc["courses"].push_back(Json{{"id", str(id)},
                                      {"programme_id", p.id},
                                      {"semester_no", k},
                                      {"code", str(code)},
                                      {"title", p.titles[(k - 1) * 3 + c]},
                                      {"credits", c == 2 ? 3 : 4},
                                      {"components", Json::array({Json{{"id", str(id + u"-int"_s)}, {"name", "Internal"}, {"part", "internal"}, {"max_marks", 40}},
                                                                  Json{{"id", str(id + u"-ext"_s)}, {"name", "End semester"}, {"part", "external"}, {"max_marks", 60}}})}});
        doc["fee_plan"][str(QString::fromLatin1(p.id) + u"|"_s + QString::number(k))] =
              Json::array({Json{{"component", "Tuition"}, {"amount", p.prefix[0] == 'B' ? 42000 : 48000}, {"source", "programme"}},
                           Json{{"component", "Examination"}, {"amount", 2500}, {"source", "programme"}},
                           Json{{"component", "Library"}, {"amount", 1500}, {"source", "programme"}}});
      }
    // this semester's open elective: each student still has to choose one of the two
    for (int e = 0; e < 2; ++e) {
      const QString code = u"OE"_s + QString::fromLatin1(p.prefix) + QString::number(current) + QString::number(e + 1);
      const QString id = u"crs-"_s + code.toLower();
      doc["courses"].push_back(Json{{"id", str(id)}, {"programme_id", p.id}, {"semester_no", current}, {"code", str(code)},
                                    {"title", e == 0 ? "Environmental Studies" : "Indian Constitution"}, {"credits", 2},
                                    {"kind", "elective"}, {"elective_group", "Open Elective I"}, {"lecture_hours", 2},
                                    {"tutorial_hours", 0}, {"internal_max", 50}, {"external_max", 50}, {"external_pass", 20},
                                    {"components", Json::array({Json{{"id", str(id + u"-int"_s)}, {"name", "Internal"}, {"part", "internal"}, {"max_marks", 50}, {"weightage", 50}},
                                                                Json{{"id", str(id + u"-ext"_s)}, {"name", "End semester"}, {"part", "external"}, {"max_marks", 50}, {"weightage", 50}}})}});
    }
    for (int n = 0; n < 12; ++n, ++studentNo) {
      const QString sid = u"stu-"_s + QString::number(1001 + studentNo);
      const QString adm = u"ADM"_s + QString::number(p.intake) + QString::number(100 + n);
      const Recorded &r = recorded[studentNo % std::size(recorded)];
      Json profile = Json::object();
      const std::pair<const char *, const char *> held[] = {{"category", r.category}, {"religion", r.religion}, {"nationality", r.nationality}};
      for (const auto &[key, value] : held)
        if (value) profile[key] = value;
      doc["students"].push_back(Json{{"id", str(sid)},
                                     {"name", str(QString::fromLatin1(firstNames[studentNo % 16]) + u" "_s +
                                                  QString::fromLatin1(lastNames[(studentNo * 7) % 10]))},
                                     {"admission_no", str(adm)},
                                     // the newest students wait for their university number
                                     {"university_reg_no", n >= 10 ? "" : str(u"UNI"_s + QString::number(p.intake % 100) +
                                                                             QString::fromLatin1(p.code) + QString::number(101 + n))},
                                     {"batch_id", str(batchId)},
                                     {"status", "studying"},
                                     {"profile", profile},
                                     {"concession_percent", n % 5 == 0 ? 10 : 0}});
      if (r.gender) doc["students"].back()["gender"] = r.gender;
      for (int k = 1; k <= current; ++k)
        for (int c = 0; c < 3; ++c) {
          const QString code = QString::fromLatin1(p.prefix) + QString::number(k) + u"0"_s + QString::number(c + 1);
          const QString rid = u"reg-"_s + sid + u"-"_s + code.toLower();
          const QString cid = u"crs-"_s + code.toLower();
          doc["registrations"].push_back(Json{{"id", str(rid)}, {"student_id", str(sid)}, {"course_id", str(cid)},
                                              {"batch_id", str(batchId)}, {"semester_no", k}, {"attempt", 1}});
          // marks of the semesters so far; this semester's are still coming in
          const bool internal = k < current || c <= 1;
          const bool external = k < current || c == 0;
          Json cells = Json::object();
          const int strength = 45 + ((n * 13 + c * 7 + k * 3) % 50);
          // Siddharth Nair failed the first semester's mathematics and has it still to clear
          const bool failed = p.prefix[0] == 'C' && n == 3 && k == 1 && c == 2;
          if (internal) {
            const int got = std::min(40, 40 * strength / 100 + rng.below(6));
            cells[str(cid + u"-int"_s)] = Json{{"marks", failed ? 13 : got}, {"absent", false}};
          }
          if (external) {
            const int got = std::min(60, 60 * strength / 100 + rng.below(8));
            cells[str(cid + u"-ext"_s)] = Json{{"marks", failed ? 17 : got}, {"absent", false}};
          }
          if (!cells.empty()) doc["marks"][str(rid)] = cells;
        }
    }
    // the classes of this semester's courses over the last five weeks
    for (int c = 0; c < 3; ++c) {
      const QString code = QString::fromLatin1(p.prefix) + QString::number(current) + u"0"_s + QString::number(c + 1);
      const QString cid = u"crs-"_s + code.toLower();
      int held = 0;
      for (QDate d = today.addDays(-35); d < today && held < 12; d = d.addDays(1)) {
        if (d.dayOfWeek() > 5 || (d.dayOfWeek() + c) % 2 != 0) continue;
        Json marks = Json::object();
        for (int n = 0; n < 12; ++n) {
          const QString sid = u"stu-"_s + QString::number(1001 + studentNo - 12 + n);
          const QString rid = u"reg-"_s + sid + u"-"_s + code.toLower();
          // one student is often away, another now and then
          const bool away = (n == 3 && held % 2 == 0) || (n == 7 && held % 4 == 1) || rng.below(20) == 0;
          marks[str(rid)] = away ? "absent" : (n == 5 && held == 2) ? "duty" : "present";
        }
        doc["classes"].push_back(Json{{"id", str(u"cls-"_s + QString::number(int(doc["seq"]) + 1))},
                                      {"course_id", str(cid)}, {"batch_id", str(batchId)},
                                      {"held_on", str(d.toString(Qt::ISODate))}, {"slot", 1}, {"hours", c == 2 ? 2 : 1},
                                      {"topic", str(u"Unit "_s + QString::number(held / 3 + 1))}, {"marks", marks}});
        doc["seq"] = int(doc["seq"]) + 1;
        ++held;
      }
    }
    // results of the finished semesters are out; this one's are worked out but not published
    for (int k = 1; k <= current; ++k) {
      processResults(doc, batchId, k);
      if (k < current)
        for (Json &row : doc["results"][str(batchId + u"|"_s + QString::number(k))]["rows"]) row["published"] = true;
    }
    // invoices of the semesters so far; this semester's for half the batch
    for (int k = 1; k <= current; ++k)
      for (int n = 0; n < 12; ++n) {
        if (k == current && n % 2 == 1) continue;
        const QString sid = u"stu-"_s + QString::number(1001 + studentNo - 12 + n);
        const SemesterBill bill = semesterBill(*findById(doc["students"], sid), semesterPlan(doc, doc["batches"].back(), k));
        const double amount = bill.net();
        const double paid = k < current ? (n == 4 && k == current - 1 ? amount / 2 : amount) : (n % 4 == 0 ? amount : 0);
        const QString no = u"CF-"_s + QString::number(int(doc["seq"]) + 1);
        doc["seq"] = int(doc["seq"]) + 1;
        doc["invoices"].push_back(Json{{"id", str(no)}, {"invoice_no", str(no)}, {"student_id", str(sid)}, {"batch_id", str(batchId)},
                                       {"semester_no", k}, {"amount", amount}, {"discount", bill.concession}, {"paid", paid},
                                       {"due_date", str(semesterStart(p.intake, k).addDays(15).toString(Qt::ISODate))},
                                       // raised as its semester opened; the due date may still be ahead, the raising is not
                                       {"created_at", str(QDateTime(std::min(semesterStart(p.intake, k), today), QTime(9, 0), Qt::UTC)
                                                              .toString(Qt::ISODateWithMs))}});
      }
  }
  // students admitted but not yet placed in a batch
  for (int n = 0; n < 3; ++n, ++studentNo)
    doc["students"].push_back(
        Json{{"id", str(u"stu-"_s + QString::number(1001 + studentNo))},
             {"name", str(QString::fromLatin1(firstNames[(studentNo + 3) % 16]) + u" Sen"_s)},
             {"admission_no", str(u"ADM"_s + QString::number(thisYear) + QString::number(900 + n))},
             {"university_reg_no", ""},
             {"batch_id", ""},
             {"status", "studying"},
             {"gender", unplacedGenders[n]},
             {"profile",
              Json{{"orig_admission_date",
                    str(std::min(today, QDate(thisYear, 7, 1).addDays(7 * n)).toString(Qt::ISODate))}}}});
  // the failed course is set for a supplementary sitting
  seedSupplementarySitting(doc, today);
  // what was paid on each invoice came in as one payment, a few days before it fell due
  const char *methods[] = {"upi", "bank", "card", "cash"};
  int receipt = 0;
  doc["payments"] = Json::array();
  for (const Json &inv : doc["invoices"]) {
    const double paid = number(inv, "paid");
    if (paid <= 0) continue;
    const QString method = QString::fromLatin1(methods[receipt % 4]);
    const QDate due = QDate::fromString(text(inv, "due_date"), Qt::ISODate);
    // one paid ahead of a due date still to come was paid by yesterday, not on a day not yet here
    const QString on =
        QDateTime(std::min(due.addDays(-(receipt % 6)), today.addDays(-1)), QTime(11, 30), Qt::UTC)
            .toString(Qt::ISODateWithMs);
    ++receipt;
    doc["payments"].push_back(Json{{"id", str(u"CP-"_s + QString::number(receipt))},
                                   {"invoice_id", inv["id"]},
                                   {"student_id", inv["student_id"]},
                                   {"receipt_no", str(u"CRC/2026/"_s + QString::number(receipt).rightJustified(5, u'0'))},
                                   {"amount", paid},
                                   {"method", str(method)},
                                   {"reference", method == u"cash" ? Json() : Json(str(u"TXN"_s + QString::number(880000 + receipt * 7)))},
                                   {"status", "success"},
                                   {"created_at", str(on)}});
  }
  save(db, schoolId, doc);
  // its own books, with no money brought forward: the fee counter's receipts are all they hold
  ledger::seedChart(db, schoolId, today, false);
  ledger::postFeePayments(db, schoolId);
}

} // namespace kavrel::standin::college
