// Online papers of the demo school: the demo student's section has a quiz open now, a test
// already handed in, one coming up and a draft, set by the demo teacher; another section has
// papers the office set, one with attempts.
// Times are kept in UTC, as the service sends them.
#include "service/seed_parts.h"

#include <QDateTime>
#include <QSqlQuery>
#include <algorithm>

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

namespace {

// correct counts from 0 into options. A question with three choices fills the fourth place with
// nullptr, which is left out when the paper is built.
struct Question {
  const char *text;
  const char *options[4];
  int correct;
  int marks;
};

// Papers take the first n questions from a list, so n must not exceed its length, and reordering
// the list changes the shorter draft that uses three of these five.
const Question maths[] = {
    {"What is 3/4 + 1/8?", {"7/8", "4/12", "1", "5/8"}, 0, 1},
    {"Which fraction equals 0.25?", {"1/2", "1/4", "2/5", nullptr}, 1, 1},
    {"Simplify 12/18.", {"3/4", "6/9", "2/3", "4/6"}, 2, 2},
    {"What is half of 7/8?", {"7/16", "7/4", "14/8", nullptr}, 0, 1},
    {"Which is the largest?", {"2/3", "3/5", "5/8", "7/12"}, 0, 1},
};
const Question science[] = {
    {"Which gas do plants take in for photosynthesis?", {"Oxygen", "Carbon dioxide", "Nitrogen", nullptr}, 1, 1},
    {"What part of the plant makes food?", {"Root", "Stem", "Leaf", "Flower"}, 2, 1},
    {"Water boils at sea level at", {"90 °C", "100 °C", "110 °C", nullptr}, 1, 1},
    {"The Sun is a", {"Planet", "Star", "Moon", nullptr}, 1, 1},
};
const Question english[] = {
    {"Choose the noun: 'The dog barked.'", {"The", "dog", "barked", nullptr}, 1, 1},
    {"Past tense of 'go'", {"goed", "went", "gone", nullptr}, 1, 1},
    {"Pick the adjective: 'a bright star'", {"a", "bright", "star", nullptr}, 1, 1},
};

QString iso(const QDateTime &t) { return t.toUTC().toString(Qt::ISODateWithMs); }

} // namespace

// Works out every paper, question and attempt in memory first and writes them together at the end.
// Times are set relative to one reading of the clock, so the open quiz is open whenever the seed
// runs.
void seedOnlineExams(School &s) {
  const QDateTime now = QDateTime::currentDateTimeUtc();
  // the demo student and their classmates
  QString demoSection;
  {
    QSqlQuery q = s.db.run(u"SELECT section_id FROM students WHERE school_id = ? AND user_id = ?"_s,
                           {s.id, s.userOfRole.value(u"student"_s)});
    if (q.next()) demoSection = q.value(0).toString();
  }
  // A demo student without a section falls back to the first one.
  if (demoSection.isEmpty() && !s.sections.isEmpty()) demoSection = s.sections.first().id;
  // Sorting by admission number fixes each student's place, and with it the score and times worked
  // out from that place. A student without a login gets an empty user.
  const auto classmates = [&](const QString &section) {
    QList<QPair<QString, QString>> out; // id, user
    QSqlQuery q = s.db.run(u"SELECT id, COALESCE(user_id, '') FROM students WHERE school_id = ? AND section_id = ? AND status = 'active' "
                           "ORDER BY admission_no"_s,
                           {s.id, section});
    while (q.next()) out.push_back({q.value(0).toString(), q.value(1).toString()});
    return out;
  };
  // Matches by the start of the name, so "Math" finds Maths as well as Mathematics, among the
  // subjects of the section's class and the school-wide ones. The lowest code wins, and no match
  // gives null.
  const auto subjectOf = [&](const QString &section, const QString &name) -> Json {
    QSqlQuery q = s.db.run(u"SELECT sj.id FROM subjects sj JOIN sections se ON se.id = ? WHERE sj.school_id = ? "
                           "AND (sj.class_id = se.class_id OR sj.class_id IS NULL) AND sj.name LIKE ? ORDER BY sj.code LIMIT 1"_s,
                           {section, s.id, QString(name + u'%')});
    return q.next() ? Json(str(q.value(0).toString())) : Json();
  };
  qint64 seq = s.db.scalar(u"SELECT COALESCE(MAX(seq), 0) FROM desk_rows WHERE school_id = ?"_s, {s.id}).toLongLong();
  QList<QVariantList> rows;
  // Rows are only collected here; seq is raised as they are added, so it follows the order of the
  // calls.
  const auto add = [&](const char *kind, const QString &owner, const Json &data) {
    rows.push_back({qstr(data["id"].get<std::string>()), s.id, QString::fromLatin1(kind), owner, jsonText(data), ++seq});
  };
  int paperNo = 0;
  // a paper with its questions, set by `creator`; `sat` of the section's students (not the demo student) hand in
  const auto paper = [&](const QString &creator, const QString &section, const char *title, const char *type, const char *subject, const char *status,
                         const QDateTime &opens, int minutes, std::optional<int> pass, const Question *qs, int n, int sat,
                         std::optional<int> demoScoreRight) {
    const QString id = newId();
    // The paper's number feeds the spread of right answers, so adding a paper before others
    // changes the scores of those after it.
    ++paperNo;
    Json ids = Json::array();
    qint64 total = 0;
    for (int i = 0; i < n; ++i) {
      Json options = Json::array();
      for (const char *o : qs[i].options)
        if (o) options.push_back(o);
      const QString qid = newId();
      // Keeps the answer key beside the new ids, in question order, so the attempts below can be
      // answered and scored without reading anything back.
      ids.push_back(Json{{"id", str(qid)}, {"correct", qs[i].correct}, {"marks", qs[i].marks}});
      total += qs[i].marks;
      add("online_question", id,
          Json{{"id", str(qid)}, {"exam_id", str(id)}, {"text", qs[i].text}, {"options", options},
               {"correct_index", qs[i].correct}, {"marks", qs[i].marks}, {"position", i}});
    }
    // Built after the questions because it needs their total: the five maths questions carry 1, 1,
    // 2, 1 and 1, which makes 6.
    Json exam{{"id", str(id)}, {"title", title}, {"status", status}, {"exam_type", type}, {"section_id", str(section)},
              {"subject_id", subjectOf(section, QString::fromLatin1(subject))}, {"scheduled_at", str(iso(opens))},
              {"duration_mins", minutes}, {"pass_marks", pass ? Json(*pass) : Json()}, {"total_marks", total},
              {"num_questions", n}, {"created_at", str(iso(opens.addDays(-2)))}, {"created_by", str(creator)}};
    // a paper already out told its section when it came out
    if (std::string(status) != "draft") exam["section_told_at"] = exam["created_at"];
    add("online_exam", section, exam);
    const QString demoUser = s.userOfRole.value(u"student"_s);
    int k = 0;
    for (const auto &[student, user] : classmates(section)) {
      // Without the check for an empty demoUser, a missing demo login would match the students who
      // have no login themselves.
      const bool demo = !demoUser.isEmpty() && user == demoUser;
      if (demo && !demoScoreRight) continue;
      // Goes on instead of stopping, because the demo student may come later in the list than the
      // last classmate who sits the paper.
      if (!demo && k >= sat) continue;
      if (!demo) ++k;
      // a steady spread of right answers by place in the register
      const int right = demo ? *demoScoreRight : (k * 7 + paperNo * 3) % (n + 1);
      // For the first classmate on the first paper, k is 1, paperNo 1 and n 5, so right is (7 + 3)
      // % 6 = 4. The first four questions are answered correctly and bring 1 + 1 + 2 + 1 = 5
      // marks.
      Json answers = Json::object();
      qint64 score = 0;
      for (int i = 0; i < n; ++i) {
        const int correct = ids[i]["correct"].get<int>();
        const bool ok = i < right;
        // The wrong choice is 0 or 1, which exists in every question here, and differs from the
        // right one: 0 gives 1, 1 gives 0 and 2 gives 1.
        answers[ids[i]["id"].get<std::string>()] = ok ? correct : (correct + 1) % 2;
        if (ok) score += ids[i]["marks"].get<qint64>();
      }
      // the last classmate is still answering
      const bool open = !demo && k == sat && sat > 2;
      // Starts fall one to five minutes after opening. The live quiz opened ten minutes ago, so
      // the cap at now below cannot put a hand-in before its start.
      const QDateTime started = opens.addSecs(60 * (1 + k % 5));
      Json a{{"id", str(newId())}, {"exam_id", str(id)}, {"student_id", str(student)}, {"started_at", str(iso(started))},
             {"answers", answers}, {"status", open ? "in_progress" : "submitted"}};
      if (!open) {
        // on the paper open now, whoever handed in did so by now
        a["submitted_at"] = str(iso(std::min(started.addSecs(60 * (8 + k % 9)), now)));
        a["score"] = score;
        a["max_score"] = total;
        // A paper without a pass mark counts as passed. Reaching the mark exactly is enough.
        a["passed"] = !pass || score >= *pass;
      }
      add("online_attempt", id, a);
    }
  };
  // the demo teacher sets the demo student's papers; the office set the other section's
  const QString teacher = s.userOfRole.value(u"teacher"_s), office = s.userOfRole.value(u"principal"_s);
  // With no score given for the demo student, no attempt is stored for them.
  paper(teacher, demoSection, "Fractions quick quiz", "quiz", "Math", "live", now.addSecs(-600), 60, 4, maths, 5, 9, std::nullopt);
  // Three right answers at one mark each bring the demo student exactly to the pass mark of 3.
  paper(teacher, demoSection, "Science chapter test", "exam", "Sci", "completed", now.addDays(-6), 30, 3, science, 4, 14, 3);
  paper(teacher, demoSection, "English grammar quiz", "quiz", "Eng", "scheduled", now.addDays(1).addSecs(3600), 20, std::nullopt, english, 3, 0,
        std::nullopt);
  paper(teacher, demoSection, "Fractions revision (draft)", "quiz", "Math", "draft", now.addDays(3), 25, 3, maths, 3, 0, std::nullopt);
  // Index 3 is read below, so four sections are needed. If the fourth is the demo student's own,
  // the third is used instead.
  if (s.sections.size() > 3) {
    const QString other = s.sections[3].id == demoSection ? s.sections[2].id : s.sections[3].id;
    paper(office, other, "Plants and their parts", "quiz", "Sci", "completed", now.addDays(-3), 15, 2, science, 4, 18, std::nullopt);
    paper(office, other, "Weekly English check", "quiz", "Eng", "cancelled", now.addDays(-1), 10, std::nullopt, english, 3, 0, std::nullopt);
  }
  // Nothing has reached desk_rows until here, so an early return added above would lose all the
  // papers.
  s.db.runMany(u"INSERT INTO desk_rows (id, school_id, kind, owner, data, seq) VALUES (?, ?, ?, ?, ?, ?)"_s, rows);
}

} // namespace kavrel::standin::seeding
