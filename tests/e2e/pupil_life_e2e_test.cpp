// A pupil is one person through every change, read back through the routes the screens send, as
// the roles that use them: a pupil who leaves keeps the exams she sat and lets go of her bed, a
// transfer certificate names what she owes, a moved pupil keeps her released cards, handed-in
// homework and period marks, a corrected name reaches every page that names her, and one pupil's
// life (enrolled, a bed, bills and a payment, marks, a name correction, a move, a promotion,
// Delete student, Mark active) reads right on those pages after each step.
#include "core/values/field_read.h"
#include "e2e/sign_ins.h"
#include "features/certificates/certificate_register.h"
#include "support/qstring_print.h"

#include <QDate>
#include <array>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class PupilLifeE2e : public SignInsTest {
protected:
  void SetUp() override {
    SignInsTest::SetUp();
    office = signInAs(demoEmail("principal"), demoPassword()).school;
  }
  Json get(const QString &path, const QString &token = {}) { return read(token.isEmpty() ? office : token, path); }
  std::vector<Json> list(const QString &path, const QString &token = {}) { return ApiClient::items(get(path, token)); }
  Json post(const QString &path, Json body, const QString &token = {}) {
    return test::run(client->postAs(path, std::move(body), token.isEmpty() ? office : token));
  }
  Json patch(const QString &path, Json body) {
    client->setToken(office);
    return test::run(client->patch(path, std::move(body)));
  }
  Json put(const QString &path, Json body) {
    client->setToken(office);
    return test::run(client->put(path, std::move(body)));
  }
  static QString today(int days = 0) { return QDate::currentDate().addDays(days).toString(Qt::ISODate); }

  // The school's sections: id -> "Class 8 A", in the order the office lists them.
  std::vector<std::pair<QString, QString>> sections() {
    QHash<QString, QString> classNames;
    for (const Json &c : list(u"/api/erp/classes"_s)) classNames.insert(qs(c["id"]), qs(c["name"]));
    std::vector<std::pair<QString, QString>> out;
    for (const Json &s : list(u"/api/erp/sections?limit=200"_s))
      out.push_back({qs(s["id"]), classNames.value(qs(s["class_id"])) + u' ' + qs(s["name"])});
    return out;
  }
  QString sectionNamed(const QString &label) {
    for (const auto &[id, name] : sections())
      if (name == label) return id;
    ADD_FAILURE() << "no section " << label.toStdString();
    return {};
  }
  // The section's exam of that name.
  Json examOf(const QString &section, const char *name) {
    for (const Json &e : list(u"/api/erp/exams?limit=100&section_id="_s + section))
      if (e["name"] == name) return e;
    ADD_FAILURE() << "no exam " << name;
    return Json();
  }
  // The ids on an exam's results, its merit list and its analysis, as the office reads them.
  struct ExamPages {
    QStringList results, merit;
    Json analysis;
    friend bool operator==(const ExamPages &, const ExamPages &) = default;
  };
  ExamPages examPages(const QString &examId) {
    ExamPages out;
    for (const Json &row : list(u"/api/erp/exams/"_s + examId + u"/results"_s)) out.results << qs(row["student_id"]);
    const Json merit = get(u"/api/erp/exams/merit-list?exam_id="_s + examId);
    for (const Json &row : merit["rows"]) out.merit << qs(row["admission_no"]);
    out.analysis = get(u"/api/erp/exams/analysis?exam_id="_s + examId);
    return out;
  }
  // The bed the board shows a pupil in, with its room's gender; null when she has none.
  Json residentOf(const QString &student) {
    const Json board = get(u"/api/erp/hostel/rooms"_s);
    for (const Json &room : board["rooms"])
      for (const Json &bed : room["bed_list"])
        if (bed["resident"].is_object() && qs(bed["resident"]["student_id"]) == student) return bed["resident"];
    return Json();
  }
  qint64 residents(const QString &day) { return get(u"/api/erp/hostel/mess?on="_s + day)["residents"].get<qint64>(); }
  bool billedNextMonth(const QString &admission) {
    const QString month = QDate::currentDate().addMonths(1).toString(u"yyyy-MM"_s);
    const Json preview = get(u"/api/payments/hostel-billing?month="_s + month);
    for (const Json &row : preview["rows"])
      if (qs(row["admission_no"]) == admission) return true;
    return false;
  }
  Json fieldOf(const std::vector<Json> &rows, const char *key, const QString &value) {
    for (const Json &row : rows)
      if (qs(row.value(key, Json(""))) == value) return row;
    return Json();
  }

  QString office;
};

// Delete student keeps what she did and lets go of what she held; Mark active brings it back.
TEST_F(PupilLifeE2e, APupilWhoLeftKeepsHerExamsLetsGoOfHerBedAndIsToldWhatSheOwes) {
  const QString section = sectionNamed(u"Class 8 A"_s);
  const std::vector<Json> roll = list(u"/api/erp/students?limit=100&section_id="_s + section);
  ASSERT_GE(roll.size(), 3u);
  const QString leaver = qs(roll[1]["id"]), stayer = qs(roll[2]["id"]);
  const Json published = examOf(section, "Unit Test 1"), upcoming = examOf(section, "Unit Test 3");
  ASSERT_EQ(published["result_status"], "published");
  const ExamPages before = examPages(qs(published["id"]));
  ASSERT_TRUE(before.results.contains(leaver));
  const auto upcomingRoll = [&] {
    QStringList ids;
    for (const Json &row : list(u"/api/erp/exams/"_s + qs(upcoming["id"]) + u"/results"_s)) ids << qs(row["student_id"]);
    return ids;
  };
  ASSERT_TRUE(upcomingRoll().contains(leaver));

  // a boarder, counted by the mess and the billing run
  Json resident;
  const Json board = get(u"/api/erp/hostel/rooms"_s);
  for (const Json &room : board["rooms"])
    for (const Json &bed : room["bed_list"])
      if (!resident.is_object() && bed["resident"].is_object()) resident = bed["resident"];
  ASSERT_TRUE(resident.is_object());
  const QString boarder = qs(resident["student_id"]), boarderNo = qs(resident["admission_no"]);
  const qint64 housed = residents(today());
  ASSERT_TRUE(billedNextMonth(boarderNo));

  for (const QString &id : {leaver, boarder}) client->setToken(office), test::run(client->del(u"/api/erp/students/"_s + id));

  // her published exam reads as it did; the one she holds no mark on leaves her off
  EXPECT_EQ(examPages(qs(published["id"])), before) << "a published exam moved when a pupil left";
  EXPECT_FALSE(upcomingRoll().contains(leaver));
  EXPECT_TRUE(upcomingRoll().contains(stayer));
  // her bed is held by a pupil who left; the mess and the billing run leave her out, the stay is kept
  const Json held = residentOf(boarder);
  ASSERT_TRUE(held.is_object()) << "the stay was dropped";
  EXPECT_EQ(held["left_school"], true);
  EXPECT_EQ(residents(today()), housed - 1);
  EXPECT_FALSE(billedNextMonth(boarderNo));

  for (const QString &id : {leaver, boarder}) patch(u"/api/erp/students/"_s + id, Json{{"status", "active"}});
  EXPECT_EQ(examPages(qs(published["id"])), before);
  EXPECT_TRUE(upcomingRoll().contains(leaver));
  EXPECT_EQ(residentOf(boarder)["left_school"], false);
  EXPECT_EQ(residents(today()), housed);
  EXPECT_TRUE(billedNextMonth(boarderNo));

  // a transfer certificate names what her bills still owe; one with nothing owed reads as before
  const auto issue = [&](const QString &student, const char *kind, std::optional<double> typed) {
    const Json st = get(u"/api/erp/students/"_s + student);
    Json body{{"student_id", ss(student)}, {"student_name", st["first_name"]}, {"adm_no", st["admission_no"]},
              {"class_section", "8 - A"}, {"cert_type", kind}, {"status", "issued"}};
    if (typed) body["due_amount"] = *typed;
    return post(u"/api/erp/certificates"_s, body);
  };
  const QString owing = qs(post(u"/api/erp/students"_s, Json{{"admission_no", "TC-OWES-1"}, {"first_name", "Owes"},
                                                           {"section_id", ss(section)}})["id"]);
  post(u"/api/payments/invoices"_s, Json{{"student_id", ss(owing)}, {"title", "Term fee"}, {"amount", 7000}});
  const Json dropped = post(u"/api/payments/invoices"_s, Json{{"student_id", ss(owing)}, {"title", "Bus fee"}, {"amount", 1500}});
  client->setToken(office);
  test::run(client->patch(u"/api/payments/invoices/"_s + qs(dropped["id"]) + u"/cancel"_s, Json{{"reason", "Raised twice"}}));
  const Json tc = issue(owing, "transfer", std::nullopt);
  EXPECT_FALSE(tc["certificate_no"].is_null()) << "still issued";
  EXPECT_EQ(tc["due_amount"], 7000);
  EXPECT_TRUE(certificateBody(tc, u"2026–27"_s).endsWith(u"satisfactory and dues of ₹7,000 are pending."_s))
      << certificateBody(tc, u"2026–27"_s).toStdString();
  const Json fee = issue(owing, "fee", 9000.0); // the form's figure, larger than the bills'
  EXPECT_EQ(fee["due_amount"], 9000);
  EXPECT_TRUE(certificateBody(fee, u"2026–27"_s).contains(u"has fee dues of ₹9,000 pending"_s)) << certificateBody(fee, u"2026–27"_s).toStdString();
  const Json fresh = post(u"/api/erp/students"_s, Json{{"admission_no", "TC-CLEAR-1"}, {"first_name", "Clear"}, {"section_id", ss(section)}});
  const Json clear = issue(qs(fresh["id"]), "transfer", std::nullopt);
  EXPECT_EQ(clear["due_amount"], 0);
  EXPECT_TRUE(certificateBody(clear, u"2026–27"_s).endsWith(u"satisfactory and no dues are pending."_s));
}

// A pupil moved mid-term keeps her released card, the homework she handed in and her period
// marks, on her own pages, her parent's and the office's; a corrected name reaches her bills and
// her leave requests on the parent's and the class teacher's lists.
TEST_F(PupilLifeE2e, AMovedPupilKeepsWhatSheDidBeforeTheMove) {
  const Held student = signInAs(demoEmail("student"), demoPassword());
  const Held parent = signInAs(demoEmail("parent"), demoPassword());
  const Held teacher = signInAs(demoEmail("teacher"), demoPassword());
  const Json me = get(u"/api/erp/students/me/profile"_s, student.school)["student"];
  const QString pupil = qs(me["id"]);
  const QString from = qs(get(u"/api/erp/students/"_s + pupil)["section_id"]);
  const QString to = sectionNamed(u"Class 8 B"_s);
  ASSERT_NE(from, to);
  const std::vector<Json> classmates = list(u"/api/erp/students?limit=100&section_id="_s + from);
  QString classmate;
  for (const Json &c : classmates)
    if (qs(c["id"]) != pupil && !c["user_id"].is_string()) classmate = qs(c["id"]);
  put(u"/api/erp/report-cards/"_s + from, Json{{"term", "Term 1"}, {"published", true}});

  // homework of her section: one she hands in (graded), one she does not
  const auto homework = [&](const char *title) {
    return qs(post(u"/api/erp/homework"_s, Json{{"section_id", ss(from)}, {"title", title}, {"due_date", ss(today(3))}})["id"]);
  };
  const QString done = homework("Fractions worksheet"), skipped = homework("Map of rivers");
  const Json sub = post(u"/api/erp/homework/"_s + done + u"/submissions"_s, Json{{"content", "My answers"}}, student.school);
  post(u"/api/erp/homework/submissions/"_s + qs(sub["id"]) + u"/review"_s, Json{{"grade", "A"}, {"feedback", "Well done"}});
  const auto homeworkIds = [&](const QString &path, const QString &token) {
    QHash<QString, Json> out;
    for (const Json &h : list(path, token)) out.insert(qs(h["id"]), h);
    return out;
  };
  const QString mine = u"/api/erp/homework/mine"_s, childs = u"/api/erp/guardians/me/children/"_s + pupil + u"/homework"_s;
  ASSERT_TRUE(homeworkIds(mine, student.school).contains(skipped));

  const auto cards = [&](const QString &token, const QString &list, const QString &card) {
    QStringList terms;
    for (const Json &t : ApiClient::items(read(token, list))) terms << qs(t["term"]);
    // her marks and their sums; the card names her as she is now
    Json subjects;
    const Json opened = terms.contains(u"Term 1"_s) ? read(token, card) : Json::object();
    if (opened.contains("cards"))
      for (Json c : opened["cards"]) {
        c.erase("student_name");
        subjects.push_back(c);
      }
    return std::pair{terms, subjects};
  };
  const auto ownCards = [&] {
    return cards(student.school, u"/api/erp/report-cards/mine"_s, u"/api/erp/report-cards/mine/card?term=Term%201"_s);
  };
  const auto childCards = [&] {
    return cards(parent.school, u"/api/erp/report-cards/child/"_s + pupil,
                 u"/api/erp/report-cards/child/"_s + pupil + u"/card?term=Term%201"_s);
  };
  const auto before = ownCards();
  ASSERT_TRUE(before.first.contains(u"Term 1"_s));
  ASSERT_EQ(before.second.size(), 1u);
  ASSERT_FALSE(before.second[0]["subjects"].empty());
  EXPECT_EQ(childCards(), before);
  const Json periods = get(u"/api/erp/period-attendance/students/"_s + pupil)["subjects"];
  ASSERT_FALSE(periods.empty()) << "the demo pupil has period marks";
  const Json familyPeriods = get(u"/api/erp/period-attendance/child/"_s + pupil, parent.school)["subjects"];
  // the family's month grid, each month beside the office's subject attendance over the same days
  struct MonthPeriods {
    Json held, attended, days;
    bool operator==(const MonthPeriods &) const = default;
  };
  const auto monthGrid = [&](const QDate &first) {
    const Json m = get(u"/api/erp/guardians/me/children/"_s + pupil + u"/attendance/days?month="_s + first.toString(u"yyyy-MM"_s),
                       parent.school);
    Json days = Json::object();
    for (const Json &d : m["days"])
      if (!d["periods"].empty()) days[d["date"].get<std::string>()] = d["periods"];
    return MonthPeriods{m["periods_held"], m["periods_attended"], days};
  };
  const auto officeHeld = [&](const QDate &first) {
    const QDate last = std::min(first.addMonths(1).addDays(-1), QDate::currentDate());
    qint64 held = 0;
    const Json report = get(u"/api/erp/period-attendance/students/"_s + pupil + u"?from="_s + first.toString(Qt::ISODate) +
                            u"&to="_s + last.toString(Qt::ISODate));
    for (const Json &sub : report["subjects"]) held += sub["held"].get<qint64>();
    return held;
  };
  const QDate thisMonth(QDate::currentDate().year(), QDate::currentDate().month(), 1);
  const std::array<QDate, 2> months{thisMonth.addMonths(-1), thisMonth};
  std::vector<MonthPeriods> gridBefore;
  qint64 heldBefore = 0;
  for (const QDate &m : months) {
    gridBefore.push_back(monthGrid(m));
    EXPECT_EQ(gridBefore.back().held, officeHeld(m)) << m.toString(u"yyyy-MM"_s).toStdString();
    heldBefore += gridBefore.back().held.get<qint64>();
  }
  ASSERT_GT(heldBefore, 0) << "the demo pupil has period marks in these months";

  // the parent asks for a day of leave; the office corrects her name and moves her
  post(u"/api/erp/student-leave/mine"_s, Json{{"student_id", ss(pupil)}, {"leave_type", "sick"}, {"from_date", ss(today(2))},
                                             {"to_date", ss(today(2))}, {"reason", "Fever"}},
       parent.school);
  patch(u"/api/erp/students/"_s + pupil, Json{{"first_name", "Aaron"}, {"section_id", ss(to)}});
  const QString renamed = u"Aaron "_s + qs(me["last_name"]);

  EXPECT_EQ(ownCards(), before) << "her released card left her list or changed";
  EXPECT_EQ(childCards(), before);
  // the office's cards of her old section are worked out over the same roll: hers is there, with
  // the rank and class size her own card reads, and it prints from the office
  {
    const Json section = get(u"/api/erp/report-cards/section/"_s + from + u"?term=Term%201"_s);
    Json hers;
    for (Json c : section["cards"])
      if (qs(c["student_id"]) == pupil) {
        c.erase("student_name");
        hers = c;
      }
    ASSERT_TRUE(hers.is_object()) << "her card is not on the office's list of her old section";
    EXPECT_EQ(hers, before.second[0]);
    EXPECT_EQ(hers["class_size"], qint64(section["cards"].size()));
    const Json issued = post(u"/api/erp/report-cards/issue"_s, Json{{"section_id", ss(from)}, {"term", "Term 1"},
                                                                   {"student_ids", Json::array({ss(pupil)})},
                                                                   {"verify_base_url", "https://portal.example/verify"}});
    ASSERT_EQ(issued["documents"].size(), 1u);
    EXPECT_EQ(qs(issued["documents"][0]["student_id"]), pupil);
  }
  const auto own = homeworkIds(mine, student.school), family = homeworkIds(childs, parent.school);
  ASSERT_TRUE(own.contains(done));
  EXPECT_EQ(own[done]["my_submission"]["grade"], "A");
  EXPECT_EQ(own[done]["my_submission"]["feedback"], "Well done");
  ASSERT_TRUE(family.contains(done));
  EXPECT_EQ(family[done]["grade"], "A");
  EXPECT_EQ(family[done]["feedback"], "Well done");
  EXPECT_FALSE(own.contains(skipped)) << "homework she did not hand in there is not hers";
  EXPECT_FALSE(family.contains(skipped));
  EXPECT_EQ(get(u"/api/erp/period-attendance/students/"_s + pupil)["subjects"], periods);
  EXPECT_EQ(get(u"/api/erp/period-attendance/child/"_s + pupil, parent.school)["subjects"], familyPeriods);
  for (size_t i = 0; i < months.size(); ++i) {
    const MonthPeriods after = monthGrid(months[i]);
    EXPECT_EQ(after.held, gridBefore[i].held) << "the month grid lost her periods before the move";
    EXPECT_TRUE(after == gridBefore[i]) << months[i].toString(u"yyyy-MM"_s).toStdString();
    EXPECT_EQ(after.held, officeHeld(months[i]));
  }
  // a classmate who stayed keeps the section's homework and card as before
  if (!classmate.isEmpty()) {
    bool cardOfClassmate = false;
    const Json section = get(u"/api/erp/report-cards/section/"_s + from + u"?term=Term%201"_s);
    for (const Json &c : section["cards"])
      cardOfClassmate = cardOfClassmate || qs(c["student_id"]) == classmate;
    EXPECT_TRUE(cardOfClassmate);
  }

  // the corrected name on her bills, the parent's leave requests and the class teacher's list
  for (const Json &inv : list(u"/api/payments/invoices?limit=500&student_id="_s + pupil))
    EXPECT_EQ(qs(inv["student_name"]), renamed) << inv.dump();
  for (const Json &inv : list(u"/api/payments/invoices/me?limit=500"_s, parent.school)) {
    if (qs(inv["student_id"]) != pupil) continue;
    EXPECT_EQ(qs(inv["student_name"]), renamed);
  }
  for (const Json &p : list(u"/api/payments/payments?limit=500&student_id="_s + pupil)) EXPECT_EQ(qs(p["student_name"]), renamed);
  const Json asked = fieldOf(list(u"/api/erp/student-leave/mine?limit=100"_s, parent.school), "reason", u"Fever"_s);
  EXPECT_EQ(qs(asked["student_name"]), renamed);
  EXPECT_EQ(qs(asked["section_id"]), to) << "a request still waiting goes to her class teacher now";
  const Json listed = fieldOf(list(u"/api/erp/student-leave?limit=500"_s, teacher.school), "reason", u"Fever"_s);
  EXPECT_EQ(qs(listed["student_name"]), renamed);
}

// One pupil's life, with every page that names her read after each step.
TEST_F(PupilLifeE2e, OnePupilsLifeReadsRightOnEveryPageAfterEachStep) {
  const QString a = sectionNamed(u"Class 7 A"_s), b = sectionNamed(u"Class 7 B"_s), c = sectionNamed(u"Class 8 A"_s);
  const Json made = post(u"/api/erp/students"_s, Json{{"admission_no", "LIFE-1"}, {"first_name", "Ishita"}, {"last_name", "Rao"},
                                                       {"gender", "Female"}, {"section_id", ss(a)}});
  const QString id = qs(made["id"]);
  QString name = u"Ishita Rao"_s, klass = u"Class 7 A"_s;

  // a bed
  Json room;
  int bedNo = 0;
  const Json rooms = get(u"/api/erp/hostel/rooms"_s);
  for (const Json &r : rooms["rooms"])
    if (!bedNo && r["status"] == "active" && r["for_gender"] != "boys")
      for (const Json &bed : r["bed_list"])
        if (!bedNo && bed["resident"].is_null()) room = r, bedNo = bed["bed_no"].get<int>();
  ASSERT_GT(bedNo, 0);
  post(u"/api/erp/hostel/allocations"_s, Json{{"student_id", ss(id)}, {"room_id", room["id"]}, {"bed_no", bedNo},
                                             {"from_date", ss(today())}, {"room_fee", 3000}, {"mess_fee", 2000}});
  post(u"/api/erp/hostel/passes"_s, Json{{"student_id", ss(id)}, {"kind", "outing"}, {"reason", "Dentist"},
                                         {"leave_from", ss(today(1) + u"T10:00"_s)}, {"return_by", ss(today(1) + u"T12:00"_s)}});
  // bills and a payment
  const Json bill = post(u"/api/payments/invoices"_s, Json{{"student_id", ss(id)}, {"title", "Tuition"}, {"amount", 5000}});
  post(u"/api/payments/invoices/"_s + qs(bill["id"]) + u"/pay"_s, Json{{"amount", 2000}, {"method", "cash"}});
  // marks on her section's coming exam
  const Json exam = examOf(a, "Unit Test 3");
  const std::vector<Json> papers = list(u"/api/erp/exams/"_s + qs(exam["id"]) + u"/papers"_s);
  ASSERT_FALSE(papers.empty());
  put(u"/api/erp/exams/papers/"_s + qs(papers[0]["id"]) + u"/marks"_s,
      Json{{"marks", Json::array({Json{{"student_id", ss(id)}, {"marks_obtained", 21}}})}});

  const auto pages = [&](const char *step, bool active) {
    SCOPED_TRACE(step);
    const Json record = get(u"/api/erp/students/"_s + id);
    EXPECT_EQ(qs(record["status"]), active ? u"active"_s : u"inactive"_s);
    EXPECT_EQ(QString(qs(record["first_name"]) + u' ' + qs(record["last_name"])), name);
    for (const Json &inv : list(u"/api/payments/invoices?limit=500&student_id="_s + id)) EXPECT_EQ(qs(inv["student_name"]), name);
    const std::vector<Json> paid = list(u"/api/payments/payments?limit=500&student_id="_s + id);
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(qs(paid[0]["student_name"]), name);
    const Json bed = residentOf(id);
    ASSERT_TRUE(bed.is_object()) << "her stay is kept";
    EXPECT_EQ(qs(bed["name"]), name);
    EXPECT_EQ(qs(bed["class_name"]), klass);
    EXPECT_EQ(bed["left_school"], !active);
    const Json reg = fieldOf(ApiClient::items(get(u"/api/erp/hostel/registrations?view=all"_s)), "student_id", id);
    EXPECT_EQ(qs(reg["name"]), name);
    EXPECT_EQ(qs(reg["class_name"]), klass);
    EXPECT_EQ(billedNextMonth(u"LIFE-1"_s), active);
    const Json pass = fieldOf(ApiClient::items(get(u"/api/erp/hostel/passes?view=all"_s)), "student_id", id);
    EXPECT_EQ(qs(pass["name"]), name);
    const Json row = fieldOf(list(u"/api/erp/exams/"_s + qs(exam["id"]) + u"/results"_s), "student_id", id);
    EXPECT_EQ(qs(row["student_name"]), name) << "the exam she holds a mark on keeps her";
    EXPECT_EQ(row["subjects"][0]["marks_obtained"], 21);
  };
  pages("enrolled with a bed, bills and marks", true);
  patch(u"/api/erp/students/"_s + id, Json{{"first_name", "Ishitaa"}});
  name = u"Ishitaa Rao"_s;
  pages("a name correction", true);
  patch(u"/api/erp/students/"_s + id, Json{{"section_id", ss(b)}});
  klass = u"Class 7 B"_s;
  pages("a move", true);
  patch(u"/api/erp/students/"_s + id, Json{{"section_id", ss(c)}});
  klass = u"Class 8 A"_s;
  pages("a promotion", true);
  client->setToken(office);
  test::run(client->del(u"/api/erp/students/"_s + id));
  pages("Delete student", false);
  patch(u"/api/erp/students/"_s + id, Json{{"status", "active"}});
  pages("Mark active", true);
}

} // namespace
