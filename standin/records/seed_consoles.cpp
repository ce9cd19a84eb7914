// The office's day-to-day registers: departments, duties, the syllabus and its progress, the
// front desk, facilities, purchases, events and the devices at the gate. Names come from the
// school's own staff, classes and accounts; dates sit around today inside the academic year.
// Nothing here takes a number from the shared draw.
#include "service/seed_parts.h"

#include <QLocale>
#include <QSet>
#include <algorithm>

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

namespace {

// Writes rows to the records table for one school and answers the date and staff questions that
// the seeding functions below share. One instance has to serve the whole run, because order_ keeps
// counting from one register to the next and decides created_at. It holds the School by reference,
// so the School must outlive it. Staff names are read from the database at each call, not cached,
// so the staff rows have to be in place first.
class Registers {
public:
  Registers(School &s, const QDate &today) : s_(s), today_(today) {}

  // Stores one record of the given kind, its fields as JSON text in the data column. Nothing here
  // looks for a row already present, so a second run over the same school would try to write a
  // second set.
  void add(const char *kind, const Json &data) {
    // created_at keeps the order the office entered them in
    const QString stamp = yearStart().startOfDay(Qt::UTC).addSecs(20000 + order_++).toString(Qt::ISODateWithMs);
    // The first record is stamped 20000 seconds into the first day of the academic year, 05:33:20
    // UTC, and each later one falls a second after it. created_at and updated_at take the same
    // stamp, so a seeded row reads as unedited.
    s_.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
              {newId(), s_.id, QString::fromLatin1(kind), jsonText(data), stamp, stamp});
  }

  // A day `offset` days from today, kept inside the academic year.
  QDate day(int offset) const { return std::clamp(today_.addDays(offset), yearStart(), yearEnd()); }
  // Gives the day as YYYY-MM-DD. Offsets that pass the edge of the year fold onto its first or
  // last day: ten days before yearEnd(), iso(20) and iso(21) both give the last day, so two rows
  // with different offsets can share a date.
  std::string iso(int offset) const { return str(day(offset).toString(Qt::ISODate)); }
  // How a "created" stamp of the record forms reads: "07 Dec, 2026 10:15".
  std::string stamp(int offset, const char *time) const {
    // The locale is fixed to English so that the month reads "Dec" whatever language the system
    // runs in. The time is appended as it was passed, so the caller has to give it in the "10:15"
    // form.
    return str(QLocale(QLocale::English).toString(day(offset), u"dd MMM, yyyy"_s) + u' ' + QString::fromLatin1(time));
  }

  // The staff of one designation (or department) in employee order, as "First Last".
  QStringList staff(const QString &where, const QString &value) const {
    QStringList out;
    // The column name is pasted into the statement because a placeholder can stand for a value but
    // not for a column; it must therefore be a fixed word from the code, here "designation" or
    // "department". In SQL, joining text with NULL gives NULL, so COALESCE keeps the first name of
    // someone without a last name, and trimmed() removes the space that is then left at the end.
    QSqlQuery q = s_.db.run(u"SELECT first_name || ' ' || COALESCE(last_name, '') FROM staff WHERE school_id = ? AND "_s + where +
                                u" = ? ORDER BY employee_no"_s,
                            {s_.id, value});
    while (q.next()) out << q.value(0).toString().trimmed();
    return out;
  }
  // Picks the n-th match, counted from 0 and wrapping round, so that a small staff still yields a
  // name: with one match, n = 1 returns the same person as n = 0. With no match the result is a
  // null string, and the callers below then write their row with an empty name. n must not be
  // negative, as it ends up as a list index.
  QString person(const QString &where, const QString &value, int n = 0) const {
    const QStringList all = staff(where, value);
    return all.isEmpty() ? QString() : all[n % all.size()];
  }

  School &s_;
  QDate today_;
  // Number of records added so far, raised by add() alone; it is what spaces the created_at
  // stamps.
  int order_ = 0;
};

std::string txt(const QString &t) { return str(t); }

// Writes the entries of the fixed table whose department occurs in the staff rows. A table entry
// without staff is left out, and a staff department missing from the table gets no record, so a
// new department has to be added in both places, spelled the same.
void departments(Registers &r) {
  // the master list the staff are filed under, one row per department the staff records name
  const std::pair<const char *, const char *> about[] = {
      {"Administration", "Principal's office, admissions and the front desk."},
      {"Accounts", "Fees, payroll and the school's books."},
      {"Mathematics", "Mathematics from Class 1 to Class 12."},
      {"English", "English language and literature."},
      {"Hindi", "Hindi as second language."},
      {"Science", "General science and the science laboratories."},
      {"Physics", "Senior secondary physics."},
      {"Chemistry", "Senior secondary chemistry."},
      {"Biology", "Senior secondary biology."},
      {"Social Science", "History, geography, civics and economics."},
      {"Computer Science", "Computer lab and informatics practices."},
      {"Commerce", "Accountancy and business studies."},
      {"Sanskrit", "Sanskrit as third language."},
      {"Primary", "Class teachers of Classes 1 to 5."},
      {"Sports", "Physical education, the playground and the sports room."},
      {"Arts", "Art, craft and music."},
      {"Student Welfare", "Counselling and the medical room."},
      {"Library", "The library and reading room."},
      {"Transport", "School buses, routes and drivers."},
      {"Facilities", "Housekeeping, repairs and the campus."}};
  // Rows without a department are skipped, since NULL names nothing that could be filed.
  QSqlQuery q = r.s_.db.run(u"SELECT DISTINCT department FROM staff WHERE school_id = ? AND department IS NOT NULL"_s, {r.s_.id});
  // A set, because the query promises no order and the loop below asks nothing but whether a name
  // is in use.
  QSet<QString> used;
  while (q.next()) used.insert(q.value(0).toString());
  // Walking the table and not the query result keeps the records in the table's order.
  for (const auto &[name, description] : about)
    if (used.contains(QString::fromLatin1(name)))
      r.add("departments", Json{{"name", name}, {"address", "Main campus"}, {"description", description}, {"enabled", "Enabled"}});
}

// Fills two registers, tasks given to staff and duties kept or due. The people are looked up by
// designation, while the tasks and offsets are fixed. The offsets and statuses have to be changed
// together: a completed task and the duties already marked lie before today, the scheduled duties
// after it.
void duties(Registers &r) {
  // Matches the designation "Teacher" exactly, so art, music and physical education teachers are
  // not in this list.
  const QStringList teachers = r.staff(u"designation"_s, u"Teacher"_s);
  // Picks a teacher by position without a query for each row. The remainder keeps the index in
  // range: with the 23 teachers that seedStaff creates, t(8) is the ninth, while with five it
  // would be index 3, the same person as t(3). The test for an empty list comes first because a
  // remainder by zero is undefined.
  const auto t = [&](int n) { return txt(teachers.isEmpty() ? QString() : teachers[n % teachers.size()]); };
  const QString caretaker = r.person(u"designation"_s, u"Caretaker"_s);
  const QString clerk = r.person(u"designation"_s, u"Clerk"_s);
  const QString pe = r.person(u"designation"_s, u"Physical Education Teacher"_s);
  const QString lab = r.person(u"designation"_s, u"Lab Assistant"_s);
  // An open task, due five days from now; near the end of the year the clamp in day() may bring
  // the deadline closer.
  r.add("work-allocation", Json{{"staff", txt(clerk)}, {"task", "Prepare the Term 2 fee demand slips"}, {"deadline", r.iso(5)}, {"status", "In Progress"}});
  r.add("work-allocation", Json{{"staff", txt(caretaker)}, {"task", "Repaint the Class 3 corridor"}, {"deadline", r.iso(12)}, {"status", "Assigned"}});
  r.add("work-allocation", Json{{"staff", txt(lab)}, {"task", "Stock-check of the chemistry lab"}, {"deadline", r.iso(-4)}, {"status", "Completed"}});
  r.add("work-allocation", Json{{"staff", txt(pe)}, {"task", "Mark the track for the annual sports meet"}, {"deadline", r.iso(20)}, {"status", "Assigned"}});
  r.add("work-allocation", Json{{"staff", t(3)}, {"task", "Compile the Class 10 pre-board question papers"}, {"deadline", r.iso(9)}, {"status", "In Progress"}});

  // The duty dates run from two days ago to three weeks ahead. On the first day of the academic
  // year the past ones fold onto today.
  r.add("duty-monitoring", Json{{"staff", t(1)}, {"duty", "Morning gate duty"}, {"date", r.iso(-1)}, {"status", "Present"}});
  r.add("duty-monitoring", Json{{"staff", t(4)}, {"duty", "Lunch-break corridor duty"}, {"date", r.iso(-1)}, {"status", "Present"}});
  r.add("duty-monitoring", Json{{"staff", t(6)}, {"duty", "Bus bay dispersal"}, {"date", r.iso(-2)}, {"status", "Swapped"}});
  r.add("duty-monitoring", Json{{"staff", t(8)}, {"duty", "Morning gate duty"}, {"date", r.iso(-2)}, {"status", "Absent"}});
  r.add("duty-monitoring", Json{{"staff", t(2)}, {"duty", "Pre-board invigilation, Hall A"}, {"date", r.iso(6)}, {"status", "Scheduled"}});
  // Day 21 is the date events() gives the sports meet, so the two offsets have to move together.
  r.add("duty-monitoring", Json{{"staff", txt(pe)}, {"duty", "Sports meet marshal"}, {"date", r.iso(21)}, {"status", "Scheduled"}});
}

// Writes the graded non-subject areas, the syllabus with its progress, recent lecture topics and
// the clubs. The teachers looked up for the lecture topics are used again for two of the clubs, so
// a change of pick shows in both registers.
void academics(Registers &r) {
  const std::tuple<const char *, const char *, const char *> areas[] = {
      {"Discipline", "Discipline", "Punctuality, uniform and conduct in class."},
      {"Games & Sports", "Sports", "Participation and sportsmanship in games periods."},
      {"Work Education", "Co-Curricular", "Gardening, craft and community work."},
      {"Art Education", "Co-Curricular", "Drawing, painting and music."},
      {"Health & Physical Education", "Sports", "Fitness, yoga and health habits."},
      {"Attitude towards teachers and peers", "Conduct", "Courtesy, co-operation and respect."}};
  for (const auto &[name, category, description] : areas)
    r.add("non-subjects", Json{{"name", name}, {"category", category}, {"max_grade", "A to E"}, {"description", description}});

  // One row here yields two records, a syllabus unit and its progress.
  const std::tuple<const char *, const char *, const char *, const char *> units[] = {
      {"Class 8", "Mathematics", "Rational Numbers", "Properties of rational numbers, representation on the number line."},
      {"Class 8", "Mathematics", "Linear Equations in One Variable", "Solving equations, word problems."},
      {"Class 8", "Mathematics", "Understanding Quadrilaterals", "Polygons, angle sum, kinds of quadrilaterals."},
      {"Class 8", "Science", "Crop Production and Management", "Agricultural practices, storage of grains."},
      {"Class 8", "Science", "Microorganisms: Friend and Foe", "Useful and harmful microbes, food preservation."},
      {"Class 8", "English", "The Best Christmas Present in the World", "Reading, vocabulary and letter writing."},
      {"Class 10", "Mathematics", "Real Numbers", "Euclid's division lemma, fundamental theorem of arithmetic."},
      {"Class 10", "Mathematics", "Polynomials", "Zeroes and coefficients, division algorithm."},
      {"Class 10", "Science", "Chemical Reactions and Equations", "Balancing equations, types of reactions."},
      {"Class 10", "Social Science", "The Rise of Nationalism in Europe", "The French Revolution and the making of nations."}};
  // Position in the units table, counted across classes and subjects; both the status and the
  // completion date come from it.
  int n = 0;
  for (const auto &[klass, subject, unit, topics] : units) {
    // The progress record below repeats class_name, subject and unit word for word. Those three
    // fields are what ties the two records together, as neither holds the other's id.
    r.add("syllabus", Json{{"class_name", klass}, {"subject", subject}, {"unit", unit}, {"description", topics}});
    // the progress of the first term's units: the earlier ones done, the latest under way
    const char *status = n % 3 == 2 ? "In Progress" : "Completed";
    // Starts with empty remarks and no completed_on. One of the two is then filled in, so a unit
    // under way has no completion date at all, not an empty one.
    Json row{{"class_name", klass}, {"subject", subject}, {"unit", unit}, {"status", status}, {"remarks", ""}};
    // The view compares the text; == on two plain char pointers would compare addresses. The dates
    // climb eight days a unit: n = 0 gives 90 days ago, n = 1 gives 82 and the last row, n = 9,
    // gives 18. The table has room to grow up to n = 11; at n = 12 a completed unit would be dated
    // six days after today.
    if (QByteArrayView(status) == "Completed") row["completed_on"] = r.iso(-90 + 8 * n);
    else row["remarks"] = "Worksheet and revision left.";
    r.add("syllabus-progress", row);
    // Has to come after both uses of n above, or the first unit would be treated as the second.
    ++n;
  }

  // Index 1 asks for the second person of the Science department in employee order; the other two
  // lookups take the first of theirs. Where Science has one member, the wrap in person() returns
  // that one.
  const QString maths = r.person(u"department"_s, u"Mathematics"_s), science = r.person(u"department"_s, u"Science"_s, 1),
                english = r.person(u"department"_s, u"English"_s);
  // The teacher is a QString and not a literal because the name is known only once the staff have
  // been read. The first column is the offset in days that iso() turns into a date.
  const std::tuple<int, const char *, const char *, const char *, QString> topics[] = {
      {-1, "Class 8 A", "Mathematics", "Linear equations: word problems on ages", maths},
      {-1, "Class 8 A", "Science", "Harmful microorganisms and diseases", science},
      {-1, "Class 8 A", "English", "Letter to the editor: format and practice", english},
      {-2, "Class 8 A", "Mathematics", "Linear equations: transposing terms", maths},
      {-2, "Class 8 B", "Science", "Food preservation methods", science},
      {-3, "Class 8 B", "Mathematics", "Linear equations: introduction", maths}};
  for (const auto &[offset, klass, subject, topic, teacher] : topics)
    r.add("lecture-topics", Json{{"date", r.iso(offset)}, {"klass", klass}, {"subject", subject}, {"topic", topic}, {"teacher", txt(teacher)}});

  // These designations have their own names in the staff table, so each is matched in full. If a
  // school has no such post, the club is still written, with an empty incharge.
  const QString pe = r.person(u"designation"_s, u"Physical Education Teacher"_s), art = r.person(u"designation"_s, u"Art Teacher"_s),
                music = r.person(u"designation"_s, u"Music Teacher"_s);
  // The schedule is free text for display; nothing here works out dates from it. One music teacher
  // takes both the choir and the dance class.
  const std::tuple<const char *, const char *, const char *, QString> clubs[] = {
      {"Eco Club", "Club", "Wednesdays, 14:30 – 15:30", science},
      {"Football", "Sports", "Mon, Wed, Fri after school", pe},
      {"School Choir", "Music", "Tuesdays and Thursdays, 14:30", music},
      {"Bharatanatyam", "Dance", "Saturdays, 09:00 – 10:30", music},
      {"Art & Craft Club", "Art", "Fridays, 14:30 – 15:30", art},
      {"Debating Society", "Debate", "Alternate Thursdays, 14:30", english}};
  for (const auto &[name, category, schedule, incharge] : clubs)
    r.add("activities", Json{{"name", name}, {"category", category}, {"schedule", schedule}, {"incharge", txt(incharge)}});
}

// Needs no staff, dates or database reads: the rows go in as the table gives them, with the status
// Active.
void admissions(Registers &r) {
  // the sources the enquiry register files each lead under
  const std::tuple<const char *, const char *> sources[] = {
      {"Website", "The enquiry form on the school website."},
      {"Walk-in", "Families who came to the front office."},
      {"Referral", "Recommended by a parent or staff member."},
      {"Campaign", "Newspaper, hoarding and social media campaigns."},
      {"Other", "School fairs and anything else."}};
  for (const auto &[name, description] : sources)
    r.add("enquiry-sources", Json{{"name", name}, {"description", description}, {"status", "Active"}});
}

// Writes the SMS templates and the printable notices. The notices have the school's name joined
// into their text at seeding, so they keep the name as it stood then, whereas the SMS bodies keep
// their {#var#} marks unfilled.
void messages(Registers &r, const QString &schoolName) {
  const std::string school = txt(schoolName);
  const std::tuple<const char *, const char *, const char *> sms[] = {
      {"New Admission", "1107161234567890101", "Dear Parent, the admission of {#var#} to {#var#} is confirmed. Welcome to {#var#}."},
      {"Fee Payment", "1107161234567890102", "Dear Parent, we received Rs {#var#} towards the fees of {#var#}. Receipt {#var#}. - {#var#}"},
      {"Attendance In", "1107161234567890103", "Dear Parent, {#var#} reached school at {#var#} today. - {#var#}"},
      {"Attendance Out", "1107161234567890104", "Dear Parent, {#var#} left school at {#var#} today. - {#var#}"},
      {"Result Publish", "1107161234567890105", "Dear Parent, the {#var#} results of {#var#} are out. Log in to view. - {#var#}"}};
  // Sets the templates' dates one day apart, from 200 days ago to 196 days ago. Early in the
  // academic year those days lie before its start, and the clamp gives the templates the same
  // first day.
  int n = 0;
  for (const auto &[name, dlt, body] : sms) {
    // The dlt value stays text: nineteen digits are more than a double can hold exactly, and many
    // JSON readers turn numbers into doubles. The sample starts out equal to the body, marks
    // included.
    r.add("cfg-system-sms-template", Json{{"name", name}, {"dlt", dlt}, {"smsBody", body}, {"sample", body},
                                          {"createDate", r.stamp(-200 + n, "10:00")}, {"enabled", true}});
    ++n;
  }
  // perPage is stored as text, not as a number. The three notices are added with dates 10, 40 and
  // 5 days back, so sorting them by created_at and by date gives different orders.
  r.add("comm-notice-print", Json{{"name", "Winter break"}, {"perPage", "2"},
                                  {"body", "Dear Parents, the school stays closed for the winter break. Classes resume on the "
                                           "date given in the school calendar. - " + school},
                                  {"date", r.stamp(-10, "11:30")}, {"enabled", true}});
  r.add("comm-notice-print", Json{{"name", "Parent-teacher meeting"}, {"perPage", "4"},
                                  {"body", "Dear Parents, you are invited to the parent-teacher meeting on Saturday from 9:00 to "
                                           "12:00 in your ward's classroom. - " + school},
                                  {"date", r.stamp(-40, "09:15")}, {"enabled", true}});
  r.add("comm-notice-print", Json{{"name", "Annual sports meet"}, {"perPage", "1"},
                                  {"body", "The annual sports meet is held on the school ground. Students report in house "
                                           "colours by 8:00. - " + school},
                                  {"date", r.stamp(-5, "12:00")}, {"enabled", true}});
}

// Writes the visitor book and the feedback from the parent-teacher meeting. Hosts and teachers are
// looked up among the staff, and the demo parent's name comes from the users table, so both tables
// have to be filled before this runs.
void frontDesk(Registers &r) {
  // The match is exact, so "Principal" does not bring in the Vice Principal, nor "Accountant" the
  // Accounts Assistant.
  const QString principal = r.person(u"designation"_s, u"Principal"_s), accountant = r.person(u"designation"_s, u"Accountant"_s),
                counsellor = r.person(u"designation"_s, u"Counsellor"_s), teacher = r.person(u"designation"_s, u"Teacher"_s);
  // The third column is the day offset. The last two are the times in and out, and an empty time
  // out marks a visitor who has not left.
  const std::tuple<const char *, const char *, int, const char *, QString, const char *, const char *, const char *, const char *> visitors[] = {
      {"Ramesh Gowda", "9845012345", 0, "Admission enquiry for Class 6", principal, "Aadhaar", "XXXX XXXX 4521", "09:40", ""},
      {"Sunita Hegde", "9886023456", 0, "Fee receipt correction", accountant, "Aadhaar", "XXXX XXXX 7788", "10:15", "10:40"},
      {"Prakash Nayak", "9900134567", -1, "Meeting the class teacher", teacher, "Driving Licence", "KA05 20190012345", "12:05", "12:35"},
      {"Deepa Shetty", "9741045678", -1, "Counselling session", counsellor, "PAN", "ABCPS1234K", "14:00", "14:45"},
      {"Naveen Kamath", "9632056789", -2, "Stationery supplier delivery", accountant, "Employee ID", "SS-0412", "11:20", "11:50"}};
  for (const auto &[name, phone, offset, purpose, host, idType, idNo, in, out] : visitors) {
    Json row{{"name", name}, {"phone", phone}, {"visit_date", r.iso(offset)}, {"purpose", purpose}, {"host", txt(host)},
             {"id_type", idType}, {"id_number", idNo}, {"in_time", in}};
    // Tests the first character, which is the terminating zero for an empty string. The first
    // visitor, in at 09:40, therefore gets no out_time key at all, while the second gets "10:40".
    if (*out) row["out_time"] = out;
    r.add("visitors", row);
  }

  // A lambda called on the spot, so that the name can be const and the query ends with it. The
  // pattern fits the demo parent's login and leaves the domain's ending open; the family accounts
  // made by seedFamilies begin with a person's name and do not match. Without a matching account
  // the name stays empty and the feedback row is still written.
  const QString parentName = [&] {
    QSqlQuery q = r.s_.db.run(u"SELECT u.full_name FROM users u WHERE u.email LIKE 'parent@demo.%'"_s);
    return q.next() ? q.value(0).toString() : QString();
  }();
  // The first row joins the demo parent to the first teacher in employee order, who is the demo
  // teacher in the staff that seedStaff creates. The other parents are fixed names without an
  // account behind them here. The third column is the rating, stored as a number.
  const std::tuple<QString, QString, int, const char *> feedback[] = {
      {parentName, teacher, 5, "Clear picture of where my son stands in mathematics."},
      {u"Kavita Rao"_s, r.person(u"department"_s, u"English"_s), 4, "Helpful, would like more reading homework."},
      {u"Girish Kulkarni"_s, r.person(u"department"_s, u"Science"_s, 1), 4, "Good suggestions for the science project."},
      {u"Lakshmi Bhat"_s, r.person(u"department"_s, u"Primary"_s), 3, "The meeting started late; the teacher was kind."}};
  for (const auto &[parent, t, rating, comment] : feedback)
    r.add("ptm-feedback", Json{{"parent", txt(parent)}, {"teacher", txt(t)}, {"rating", rating}, {"comment", comment}});
}

// Builds the inventory from records of the kinds inv-category, inv-stock-in, inv-stock-out and
// inv-product, so those have to be seeded before this runs; without products no inventory row is
// written. Services, requests, orders and extra inventory fields then follow from fixed tables.
void facilities(Registers &r) {
  // Stock Overview holds the product inventory's items as they stand at seeding (their opening
  // stock, plus what came in, less what went out), each where its category is kept; the two pages
  // are kept apart from then on
  QHash<QString, QString> storeOf;
  // Read first, because a product names its category and not its store.
  QSqlQuery cats = r.s_.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = 'inv-category'"_s, {r.s_.id});
  while (cats.next()) {
    const Json c = jsonColumn(cats.value(0));
    // Keyed by the category's name; if two categories share a name, the one read later wins.
    storeOf.insert(valueText(c.value("name", Json())), valueText(c.value("store", Json())));
  }
  // Net movement for each product name, with goods in counted up and goods out counted down.
  QHash<QString, double> moved;
  QSqlQuery moves = r.s_.db.run(u"SELECT kind, data FROM records WHERE school_id = ? AND kind IN ('inv-stock-in', 'inv-stock-out')"_s,
                                {r.s_.id});
  while (moves.next()) {
    const Json m = jsonColumn(moves.value(1));
    const double qty = valueNumber(m.value("qty", Json())).value_or(0);
    // The [] operator starts an unseen product at 0. Receipts of 50 and an issue of 20 leave +30,
    // and the order of the rows makes no difference to the sum. A quantity that is missing or not
    // a number counts as 0.
    moved[valueText(m.value("product", Json()))] += moves.value(0).toString() == u"inv-stock-in"_s ? qty : -qty;
  }
  // the page's own category words
  const QHash<QString, const char *> shownAs{{u"Classroom"_s, "Stationery"}, {u"Office"_s, "Stationery"}, {u"Sports"_s, "Sports"},
                                             {u"Laboratory"_s, "Lab"}, {u"Health"_s, "Other"}};
  // Several products may carry the same created_at, so rowid settles the ties, and the inventory
  // is written in the order of the products.
  QSqlQuery products = r.s_.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = 'inv-product' ORDER BY created_at, rowid"_s,
                                   {r.s_.id});
  while (products.next()) {
    const Json p = jsonColumn(products.value(0));
    const QString name = valueText(p.value("name", Json())), category = valueText(p.value("category", Json()));
    // An opening stock of 40 with a net movement of +30 gives 70. value() returns 0 for a product
    // that did not move, so its opening stock stands. The lookup goes by name, so the movements
    // have to spell the product exactly as its own record does.
    const double quantity = valueNumber(p.value("opening", Json())).value_or(0) + moved.value(name);
    // The cast drops any fraction: 12.5 is stored as 12. A category outside shownAs is shown as
    // "Other", and one without a known store gets an empty location.
    r.add("inventory", Json{{"item", txt(name)}, {"category", shownAs.value(category, "Other")}, {"quantity", qint64(quantity)},
                            {"unit", p.value("unit", Json(""))}, {"location", txt(storeOf.value(category))}});
  }

  // The status is written out and not worked out from the date, so the two have to agree in the
  // table: the service three days past its date is Overdue, the one twenty days past is Done, and
  // those ahead are Scheduled.
  const std::tuple<const char *, const char *, int, const char *> services[] = {
      {"Water tank cleaning", "AquaClean Services", 15, "Scheduled"},
      {"Fire extinguisher refill", "SafeGuard Fire Systems", 40, "Scheduled"},
      {"Generator servicing", "Kirloskar Service Centre", -3, "Overdue"},
      {"Pest control", "HiCare Pest Control", -20, "Done"},
      {"Lift annual maintenance", "Johnson Lifts", 60, "Scheduled"}};
  for (const auto &[service, vendor, offset, status] : services)
    r.add("scheduled-services", Json{{"service", service}, {"vendor", vendor}, {"next_date", r.iso(offset)}, {"status", status}});

  const QString caretaker = r.person(u"designation"_s, u"Caretaker"_s), clerk = r.person(u"designation"_s, u"Clerk"_s);
  // The fourth column is who asked, not who will do the work; it is looked up when the table is
  // built and may be empty.
  const std::tuple<const char *, int, const char *, QString, const char *> requests[] = {
      {"Projector in Class 9 B not turning on", -1, "IT", r.person(u"department"_s, u"Science"_s), "Open"},
      {"Leaking tap in the girls' washroom, first floor", -2, "Facilities", caretaker, "In Progress"},
      {"Wi-Fi slow in the staff room", -5, "IT", clerk, "Resolved"},
      {"Bus 4 seat cushions torn", -8, "Transport", r.person(u"designation"_s, u"Transport Coordinator"_s), "Open"},
      {"Deep cleaning of the auditorium before the sports meet", -3, "Housekeeping", r.person(u"designation"_s, u"Principal"_s), "Closed"}};
  for (const auto &[title, offset, category, by, status] : requests)
    r.add("service-requests", Json{{"title", title}, {"requested_on", r.iso(offset)}, {"category", category}, {"requested_by", txt(by)}, {"status", status}});

  // Quantity, unit cost and day offset are three integers side by side, so a swap would still
  // compile. No total is stored: the first order, 100 at 240, comes to 24000 for whoever adds it
  // up. Orders still marked Ordered have their expected date ahead of today.
  const std::tuple<const char *, const char *, int, int, int, const char *, const char *> orders[] = {
      {"Sharma Stationers", "A4 Paper Ream", 100, 240, -12, "Paid", "Term 2 office supply"},
      {"Sharma Stationers", "Whiteboard Marker", 30, 220, 4, "Ordered", ""},
      {"Goyal Sports", "Football", 20, 650, -6, "Received", "For the sports meet"},
      {"Lab Essentials Pvt Ltd", "Lab Beaker 250 ml", 120, 80, 10, "Ordered", "Chemistry lab restock"},
      {"Goyal Sports", "Cricket Kit", 2, 6200, 25, "Ordered", "For the inter-house matches"}};
  for (const auto &[vendor, item, quantity, cost, offset, status, notes] : orders)
    r.add("purchase-orders", Json{{"vendor", vendor}, {"item", item}, {"quantity", quantity}, {"unit_cost", cost},
                                  {"expected_date", r.iso(offset)}, {"status", status}, {"notes", notes}});

  const std::tuple<const char *, const char *, const char *, const char *> fields[] = {
      {"Classroom", "Room number", "Text Box", "Text"},
      {"Laboratory", "Calibration due", "Date", "Date"},
      {"Sports", "Size", "Dropdown", "Text"},
      {"Office", "Warranty (months)", "Text Box", "Number"}};
  int tab = 1;
  for (const auto &[category, label, type, dataType] : fields)
    r.add("inv-field", Json{{"category", category}, {"label", label}, {"type", type}, {"dataType", dataType},
                            {"tabIndex", str(QString::number(tab))}, {"required", tab == 1}, {"enabled", true}});
    ++tab;
}

// The school's events, on the Events page and every Academic Calendar alike.
void events(Registers &r) {
  // The two numbers are the first and last day as offsets, equal for an event of one day; the
  // exhibition runs over two, 35 and 36. With today on 30 December, -46 falls on 14 November and
  // 27 on 26 January; on another day they move along with today.
  const std::tuple<const char *, int, int, const char *, const char *, const char *> events[] = {
      {"Annual Sports Meet", 21, 21, "School ground", "Track and field events by house; parents are welcome.", "School Function"},
      {"Science Exhibition", 35, 36, "Auditorium", "Projects of Classes 6 to 10.", "Event"},
      {"Republic Day Celebration", 27, 27, "Assembly ground", "Flag hoisting at 8:00 followed by the cultural programme.", "Event"},
      {"Annual Day", -25, -25, "Auditorium", "The year's annual day with the prize distribution.", "School Function"},
      {"Children's Day", -46, -46, "School ground", "Games and a fair run by the teachers.", "Event"},
      {"Parent-Teacher Day", 28, 28, "Classrooms", "Class teachers meet the families from 9 AM.", "Event"}};
  for (const auto &[title, offset, last, venue, description, type] : events)
    r.add("events", Json{{"title", title}, {"date", r.iso(offset)}, {"end_date", r.iso(last)}, {"venue", venue},
                         {"description", description}, {"type", type}});
  // fixed days of the year: exam days are school days, on the calendar but not among the holidays
  const int year = yearStart().year();
  // These dates are absolute and do not pass through day(), so they are not clamped. The year is
  // the one in which the academic year begins, which puts September in that calendar year even
  // when today is already in the next.
  const std::tuple<const char *, QDate, QDate, const char *, const char *> fixed[] = {
      {"Teachers' Day", {year, 9, 5}, {year, 9, 5}, "Assembly ground", "Event"},
      {"Half-Yearly Examinations", {year, 9, 21}, {year, 9, 30}, "Examination halls", "Exam Break"}};
  for (const auto &[title, first, last, venue, type] : fixed)
    r.add("events", Json{{"title", title}, {"date", str(first.toString(Qt::ISODate))}, {"end_date", str(last.toString(Qt::ISODate))},
                         {"venue", venue}, {"description", ""}, {"type", type}});

  // The first two albums repeat the offsets of their events above, -25 and -46, so a change there
  // belongs here too. photos is a bare count; no pictures are stored with it.
  const std::tuple<const char *, int, const char *, int> albums[] = {
      {"Annual Day", -25, "Cultural", 148},
      {"Children's Day", -46, "Events", 86},
      {"Inter-house football final", -60, "Sports", 64},
      {"Field trip to the planetarium", -75, "Trips", 52},
      {"Independence Day", -137, "Events", 93}};
  for (const auto &[album, offset, category, photos] : albums)
    r.add("gallery", Json{{"album", album}, {"date", r.iso(offset)}, {"category", category}, {"photos", photos}});

  // The event is named by its title, not by an id, so the text has to match a title in the table
  // above. contact takes either a phone number or a mail address.
  const std::tuple<const char *, const char *, const char *, const char *> invitees[] = {
      {"Dr. Shalini Rao, District Sports Officer", "Annual Sports Meet", "9845098765", "Confirmed"},
      {"Mr. Venkatesh Murthy, Ward Councillor", "Republic Day Celebration", "9880087654", "Invited"},
      {"Prof. Anand Kulkarni, IISc", "Science Exhibition", "anand.kulkarni@iisc.example", "Confirmed"},
      {"Mrs. Rekha Pai, Alumni Association", "Annual Sports Meet", "9741076543", "Declined"}};
  for (const auto &[name, event, contact, rsvp] : invitees)
    r.add("invitees", Json{{"name", name}, {"event", event}, {"contact", contact}, {"rsvp", rsvp}});
}

// Writes tax rules and two account transfers. The rate is a whole percentage, so 18 stands for 18%
// and would add 180 to a bill of 1000; nothing is calculated here.
void money(Registers &r) {
  // the GST on what the school bills: transport at 18%, uniform and books at 12%, tuition exempt
  const std::tuple<const char *, int, const char *, const char *> rules[] = {
      {"GST on transport", 18, "Transport", "Active"},
      {"GST on uniform & books", 12, "Other", "Active"},
      {"Tuition (exempt)", 0, "Tuition", "Active"}};
  for (const auto &[name, rate, applies, status] : rules)
    r.add("tax-rules", Json{{"name", name}, {"rate", rate}, {"appliesTo", applies}, {"status", status}});

  // Together the two transfers move 20000 into the cash box and 8500 back, a net 11500 in the box.
  // They are records only; no balance is changed here.
  r.add("fin-transfer", Json{{"from", "Main Account"}, {"to", "Cash Box"}, {"amount", 20000}, {"createDate", r.iso(-14)},
                             {"valueDate", r.iso(-14)}, {"remarks", "Petty cash for the sports meet"}});
  // The value date is a day after the creation date, unlike the transfer above, where both fall on
  // the same day.
  r.add("fin-transfer", Json{{"from", "Cash Box"}, {"to", "Main Account"}, {"amount", 8500}, {"createDate", r.iso(-3)},
                             {"valueDate", r.iso(-2)}, {"remarks", "Counter cash deposited in the bank"}});
}

// Writes the devices and then a short log of punches. A log row refers to its device by name, so
// the names in the two tables have to stay equal.
void devices(Registers &r) {
  const std::tuple<const char *, const char *, const char *, const char *> biometric[] = {
      {"Main gate scanner", "Main gate", "Face", "Active"},
      {"Staff room scanner", "Staff room", "Fingerprint", "Active"},
      {"Bus bay card reader", "Bus bay", "RFID / Card", "Active"},
      {"Library card reader", "Library", "RFID / Card", "Inactive"}};
  for (const auto &[name, location, type, status] : biometric)
    r.add("biometric", Json{{"device_name", name}, {"location", location}, {"type", type}, {"status", status}});

  // this morning's and yesterday's punches at the gate and in the staff room
  const QStringList teachers = r.staff(u"designation"_s, u"Teacher"_s);
  // The second column is a position in the teachers list and the third the day offset. Position 3
  // appears twice this morning, a failed punch at 08:21 and a successful one a minute later.
  const std::tuple<const char *, int, int, const char *, const char *> punches[] = {
      {"Main gate scanner", 0, 0, "07:52", "Success"},  {"Staff room scanner", 1, 0, "07:58", "Success"},
      {"Staff room scanner", 2, 0, "08:04", "Success"}, {"Main gate scanner", 3, 0, "08:21", "Failed"},
      {"Main gate scanner", 3, 0, "08:22", "Success"},  {"Staff room scanner", 1, -1, "14:41", "Success"},
      {"Main gate scanner", 0, -1, "14:48", "Success"}};
  for (const auto &[device, who, offset, time, result] : punches) {
    const QString person = teachers.isEmpty() ? QString() : teachers[who % teachers.size()];
    // Comparing the times as text works because they are zero-padded to HH:MM: "07:52" sorts
    // before "12:00" and "14:41" after it, but an unpadded "9:05" would sort after noon. Exactly
    // 12:00 counts as In.
    const bool out = QString::fromLatin1(time) > u"12:00"_s;
    r.add("attendance-device-logs", Json{{"device", device}, {"person", txt(person)},
                                         {"timestamp", r.iso(offset)},
                                         {"direction", out ? "Out" : "In"}, {"result", result}});
  }
}

} // namespace

// Runs the registers one after another through a single Registers object, so their created_at
// stamps follow this order; moving a call changes the stamps of those around it. The school's
// staff, accounts and product inventory must already be stored, because the functions read them
// and do not create them.
void seedOfficeRegisters(School &s, const QDate &today) {
  Registers r(s, today);
  const QString name = s.db.scalar(u"SELECT name FROM schools WHERE id = ?"_s, {s.id}).toString();
  departments(r);
  duties(r);
  academics(r);
  admissions(r);
  messages(r, name);
  frontDesk(r);
  facilities(r);
  events(r);
  money(r);
  devices(r);
}

} // namespace kavrel::standin::seeding
