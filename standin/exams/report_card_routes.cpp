// Report cards of a section for a term: worked out from the term's published exams on the
// school's default grading scheme, released to families per section and term, and issued as
// numbered documents that are kept, reprinted on a second issue and revoked on a reissue.
#include "admissions/number_series.h"
#include "college/college_desk.h"
#include "exams/exam_roll.h"
#include "exams/grading.h"
#include "service/routes.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Needs an account that belongs to a school: the optional is read without a test, so a handler
// using this must sit behind a route that such accounts reach.
QString schoolReportCard(const Request &r) { return *r.who().schoolId; }
// UTC in ISO form, such as 2024-05-01T10:00:00Z. Release, issue and revocation times all come from
// here, so their stored texts sort in time order.
QString nowReportCard() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODate); }

QString textOfReportCard(const Json &v) { return valueText(v); }
std::optional<double> numberOfReportCard(const Json &v) { return valueNumber(v); }

// Two decimals, halves away from zero: 200 / 3 becomes 66.67. Subject, overall and attendance
// percentages all pass through here, so equal results compare equal when ranks are worked out.
double round2(double v) { return std::round(v * 100.0) / 100.0; }

// What a card's heading needs. classTeacher stays empty when there is no teacher to name, and the
// reply then carries null.
struct SectionInfo {
  QString id, classLabel;
  std::optional<QString> classTeacher;
};

// Serves as the existence check too: it ends in a 404 when the school has no such section, and
// setRelease calls it for that alone. With no class teacher the LEFT JOIN gives a NULL first name,
// which makes the whole joined name NULL.
SectionInfo sectionInfo(Service &s, const QString &schoolId, const QString &sectionId) {
  QSqlQuery q = s.db.run(u"SELECT c.name, se.name, TRIM(st.first_name || ' ' || COALESCE(st.last_name, '')) FROM sections se "
                         "JOIN classes c ON c.id = se.class_id LEFT JOIN staff st ON st.id = se.class_teacher_id "
                         "WHERE se.school_id = ? AND se.id = ?"_s,
                         {schoolId, sectionId});
  if (!q.next()) {
    // a college's batch: its own name, under no class and no class teacher
    const auto batch = college::sectionNames(s.db, schoolId, sectionId);
    // A section that does have a class should have been found by the query above, so only a batch
    // without a class id is accepted here.
    if (!batch || !batch->classId.isEmpty()) fail(404, u"Section not found."_s);
    return SectionInfo{sectionId, batch->name, std::nullopt};
  }
  SectionInfo info{sectionId, q.value(0).toString() + u" · Section "_s + q.value(1).toString(), std::nullopt};
  if (!q.value(2).isNull() && !q.value(2).toString().isEmpty()) info.classTeacher = q.value(2).toString();
  return info;
}

// The match is exact, so callers trim first and pass an empty string for a term left out, which is
// refused with the same 422. The spelling matters beyond this check, as the term is compared with
// exam data and is part of the release, document and settings keys.
QString requiredTerm(const QString &term) {
  static const QStringList terms{u"Term 1"_s, u"Term 2"_s, u"Term 3"_s, u"Annual"_s};
  if (!terms.contains(term))
    invalid(422, u"Pick a term: Term 1, Term 2, Term 3 or Annual."_s, u"invalid_field"_s, Json{{"field", "term"}});
  return term;
}

// The outcome of workOut. The cards are held twice: issueCards walks the cards vector, while
// ownCard cuts down the copy inside reply.
struct SectionCards {
  Json reply;
  std::vector<Json> cards;
  std::map<QString, QStringList> earlier; // a pupil's exams of the term sat in an earlier section, by name
};

// The subject name is what groups papers, not an id: two papers both called Maths add up to one
// line on the card.
struct CardPaper {
  QString id, subject;
  double max;
};

// Appends to both lists and never clears them, so calls for several exams build one set. A subject
// keeps the place where it was first met: Maths, English followed by Maths, Science gives Maths,
// English, Science. A paper without a name falls under Subject.
void addPapersOf(Service &s, const QString &schoolId, const QString &examId, std::vector<CardPaper> &papers,
                 QStringList &subjectOrder) {
  QSqlQuery pq = s.db.run(u"SELECT id, data FROM exam_papers WHERE school_id = ? AND exam_id = ? ORDER BY position, id"_s,
                          {schoolId, examId});
  while (pq.next()) {
    const Json p = jsonColumn(pq.value(1));
    const QString subject = textOfReportCard(p.value("subject_name", Json())).trimmed();
    papers.push_back({pq.value(0).toString(), subject.isEmpty() ? u"Subject"_s : subject,
                      numberOfReportCard(p.value("max_marks", Json())).value_or(100.0)});
    if (!subjectOrder.contains(papers.back().subject)) subjectOrder << papers.back().subject;
  }
}

// An exam switched off is hidden from families, and so from the cards they are given.
bool switchedOff(const Json &exam) { return exam.value("is_enabled", Json(true)) == Json(false); }

// What the school typed for a section's term beside the marks: each pupil's remark (the remarks
// roster's `byTerm`) and co-scholastic grades (`byGroup`), both under "<section>::<term>".
// A remark written without a term (`byStudent`) belongs to no term's card and is not printed.
struct TermNotes {
  Json remarks = Json::object(); // student id -> remark
  Json grades = Json::object();  // student id -> area -> grade
};

// Each step down, from setting to member to group, falls back when the value is missing or not an
// object. The caller always gets an object and can look pupils up in it without testing its type.
Json settingsGroup(Service &s, const QString &schoolId, const QString &key, const char *member, const std::string &group) {
  const QVariant stored = s.db.scalar(u"SELECT value FROM settings WHERE school_id = ? AND key = ?"_s, {schoolId, key});
  const Json doc = stored.isValid() ? jsonColumn(stored) : Json();
  const Json groups = doc.is_object() ? doc.value(member, Json()) : Json();
  const Json out = groups.is_object() ? groups.value(group, Json()) : Json();
  return out.is_object() ? out : Json::object();
}

TermNotes termNotes(Service &s, const QString &schoolId, const QString &sectionId, const QString &term) {
  // For section s1 and Term 1 the key is s1::Term 1. Whatever writes these settings has to build
  // the key the same way, or the notes are silently absent from the card.
  const std::string group = QString(sectionId + u"::"_s + term).toStdString();
  return {settingsGroup(s, schoolId, u"report_card_remarks"_s, "byTerm", group),
          settingsGroup(s, schoolId, u"nonsubject_results"_s, "byGroup", group)};
}

// A blank remark becomes null rather than an empty string, because cardHtml prints the remark
// paragraph whenever it finds a string.
Json remarkOf(const TermNotes &notes, const QString &studentId) {
  const QString remark = textOfReportCard(notes.remarks.value(studentId.toStdString(), Json())).trimmed();
  return remark.isEmpty() ? Json() : Json(str(remark));
}

// The pupil's co-scholastic lines in the document's area order; an area without a grade is left out.
Json coScholasticOf(const TermNotes &notes, const QString &studentId) {
  Json out = Json::array();
  // A pupil with no grades gives null here, which is not an object, so she gets an empty list and
  // the printed card leaves the table out.
  const Json mine = notes.grades.value(studentId.toStdString(), Json());
  if (!mine.is_object()) return out;
  for (auto it = mine.begin(); it != mine.end(); ++it) {
    const QString area = qstr(it.key()).trimmed(), grade = textOfReportCard(it.value()).trimmed();
    if (!area.isEmpty() && !grade.isEmpty()) out.push_back(Json{{"area", str(area)}, {"grade", str(grade)}});
  }
  return out;
}

// Every pupil holding a mark (or an absence) on the section's exams of the term, in the order
// their marks were first kept: with the section's own pupils they are the term's one roll.
QStringList termMarkHolders(Service &s, const QString &schoolId, const QString &sectionId, const QString &term) {
  QStringList out;
  // Neither the exam's release nor its on/off switch is tested, so a pupil whose marks are all on
  // held-back exams is on the roll too, with a card that has no results. Grouping by student gives
  // one row however many papers she sat.
  QSqlQuery q = s.db.run(u"SELECT m.student_id FROM exams e JOIN exam_papers p ON p.school_id = e.school_id AND p.exam_id = e.id "
                         "JOIN paper_marks m ON m.school_id = p.school_id AND m.paper_id = p.id "
                         "WHERE e.school_id = ? AND e.section_id = ? AND TRIM(COALESCE(json_extract(e.data, '$.exam_term'), '')) = ? "
                         "GROUP BY m.student_id ORDER BY MIN(m.rowid)"_s,
                         {schoolId, sectionId, term});
  while (q.next()) out << q.value(0).toString();
  return out;
}

// `also`: the pupil whose own card is asked for, put on the roll should she hold no place on it.
SectionCards workOut(Service &s, const QString &schoolId, const QString &sectionId, const QString &term,
                     const std::optional<college::SectionPupil> &also = std::nullopt) {
  // Comes first so that an unknown section ends in a 404 before other work is done.
  const SectionInfo info = sectionInfo(s, schoolId, sectionId);
  // For the section's own exams: exams takes the term's published ones, heldBack the term's
  // unpublished ones, and noTerm the published ones that name no term and so count on no card.
  // Exams of another term, or with neither term nor release, are listed nowhere.
  Json exams = Json::array(), heldBack = Json::array(), noTerm = Json::array();
  QStringList used;
  QSqlQuery eq = s.db.run(u"SELECT id, data FROM exams WHERE school_id = ? AND section_id = ? ORDER BY created_at, id"_s,
                          {schoolId, sectionId});
  while (eq.next()) {
    const Json exam = jsonColumn(eq.value(1));
    // Skipped before the sorting below, so a switched-off exam is not even named among those held
    // back.
    if (switchedOff(exam)) continue;
    const QString name = textOfReportCard(exam.value("name", Json()));
    const QString examTerm = textOfReportCard(exam.value("exam_term", Json())).trimmed();
    const bool released = exam.value("result_status", Json()) == Json("published");
    if (examTerm == term) {
      if (released) {
        exams.push_back(str(name));
        used << eq.value(0).toString();
      } else {
        heldBack.push_back(str(name));
      }
    } else if (examTerm.isEmpty() && released) {
      noTerm.push_back(str(name));
    }
  }
  const grading::Scale scheme = grading::schoolScale(s.db, schoolId);

  // Read once for the whole section. Each pupil then works on a copy, since papers from her
  // earlier section must not reach her classmates' cards.
  std::vector<CardPaper> sectionPapers;
  QStringList sectionSubjects;
  for (const QString &examId : used) addPapersOf(s, schoolId, examId, sectionPapers, sectionSubjects);

  std::vector<Json> cards;
  std::map<QString, QStringList> earlierNames;
  // one roll for the office's cards and each pupil's own: the section's pupils, then those who
  // sat the term's exams here and have moved on or left
  std::vector<college::SectionPupil> pupils = college::sectionPupils(s.db, schoolId, sectionId);
  // Holds the pupils vector by reference, so it also sees those added by the loop below and nobody
  // is put on the roll twice.
  const auto onRoll = [&pupils](const QString &id) {
    return std::any_of(pupils.begin(), pupils.end(), [&](const college::SectionPupil &p) { return p.id == id; });
  };
  for (const QString &id : termMarkHolders(s, schoolId, sectionId, term))
    if (!onRoll(id))
      if (const auto pupil = college::pupilOf(s.db, schoolId, id)) pupils.push_back(*pupil);
  if (also && !onRoll(also->id)) pupils.push_back(*also);
  const TermNotes notes = termNotes(s, schoolId, sectionId, term);
  for (const college::SectionPupil &pupil : pupils) {
    const QString studentId = pupil.id;
    // the term's released exams she sat before she moved here count on her card too
    std::vector<CardPaper> papers = sectionPapers;
    QStringList subjectOrder = sectionSubjects;
    for (const QString &examId : examsSatElsewhere(s.db, schoolId, studentId, sectionId)) {
      // An exam from another section passes the same three tests as the section's own: switched
      // on, published and of this term. Failing one of them drops it without a mention in
      // held_back.
      const Json exam = jsonColumn(s.db.scalar(u"SELECT data FROM exams WHERE school_id = ? AND id = ?"_s, {schoolId, examId}));
      if (switchedOff(exam) || exam.value("result_status", Json()) != Json("published") ||
          textOfReportCard(exam.value("exam_term", Json())).trimmed() != term)
        continue;
      // Papers whose subject has the same name as one of this section's add to that line; new
      // subjects follow after the section's own.
      addPapersOf(s, schoolId, examId, papers, subjectOrder);
      const QString name = textOfReportCard(exam.value("name", Json()));
      // Kept per pupil and apart from the shared exams list, because the name concerns her card
      // alone. ownCard merges it in when a single card is sent.
      if (!earlierNames[studentId].contains(name)) earlierNames[studentId] << name;
    }
    QHash<QString, std::pair<double, double>> bySubject; // obtained, max
    bool marked = false;
    for (const CardPaper &p : papers) {
      QSqlQuery mq = s.db.run(u"SELECT marks_obtained, is_absent FROM paper_marks WHERE paper_id = ? AND student_id = ?"_s,
                              {p.id, studentId});
      // A paper with no row for her adds nothing, not even its maximum, so it cannot pull her
      // percentage down. This differs from a row without marks, handled below.
      if (!mq.next()) continue;
      marked = true;
      auto &sum = bySubject[p.subject];
      // A row with NULL marks counts as zero while the paper's maximum still counts: 40 of 50 on
      // one paper and NULL on another of 50 give 40 of 100.
      sum.first += mq.value(0).isNull() ? 0.0 : mq.value(0).toDouble();
      sum.second += p.max;
    }
    Json subjects = Json::array();
    double obtained = 0, max = 0;
    bool passedAll = true;
    if (marked)
      for (const QString &subject : subjectOrder) {
        // Leaves out subjects in which she has no row, so they are neither printed nor failed.
        if (!bySubject.contains(subject)) continue;
        const auto [got, out] = bySubject.value(subject);
        // A subject whose maximum adds up to zero gets 0 percent instead of a division by zero,
        // and so does not pass.
        const double pct = out > 0 ? round2(got * 100.0 / out) : 0.0;
        // Tests the rounded figure, and 33 itself passes: 98.99 of 300 is 32.9967 before rounding,
        // becomes 33.0 and passes.
        const bool passed = pct >= 33.0;
        passedAll = passedAll && passed;
        // The overall percentage comes from summed marks, not from the mean of the subject
        // percentages: 45 of 50 and 60 of 100 give 105 of 150, which is 70, where the mean would
        // be 75.
        obtained += got;
        max += out;
        subjects.push_back(Json{{"subject", str(subject)}, {"obtained", got}, {"max", out}, {"pct", pct},
                                {"grade", str(scheme.letterFor(pct))}, {"passed", passed}});
      }
    qint64 total = 0, present = 0;
    // a college counts the hours its classes were held
    if (const auto hours = college::studentClassHours(s.db, schoolId, studentId)) {
      // Either class hours or the attendance table is used, never both added together. An engaged
      // but empty list of hours still takes this branch and leaves the total at zero.
      total = qint64(hours->size());
      present = std::count_if(hours->begin(), hours->end(), [](const Json &h) { return h.value("status", Json()) == Json("present"); });
    } else {
      total = s.db
                  .scalar(u"SELECT COUNT(*) FROM attendance WHERE school_id = ? AND person_type = 'student' "
                          "AND person_id = ?"_s,
                          {schoolId, studentId})
                  .toLongLong();
      // A late arrival counts as attended here, while the class-hour count above takes the status
      // present alone.
      present = s.db
                    .scalar(u"SELECT COUNT(*) FROM attendance WHERE school_id = ? AND person_type = 'student' "
                            "AND person_id = ? AND status IN ('present', 'late')"_s,
                            {schoolId, studentId})
                    .toLongLong();
    }
    Json card{{"student_id", str(studentId)},
              {"student_name", str(pupil.name())},
              {"roll_no", pupil.roll.isEmpty() ? Json() : Json(str(pupil.roll))},
              {"admission_no", str(pupil.admission)},
              {"subjects", subjects},
              {"co_scholastic", coScholasticOf(notes, studentId)},
              {"remark", remarkOf(notes, studentId)}};
    // No subject line means no result at all, which is different from a result of zero.
    if (!subjects.empty()) {
      const double pct = max > 0 ? round2(obtained * 100.0 / max) : 0.0;
      card["total_obtained"] = obtained;
      card["total_max"] = max;
      card["percentage"] = pct;
      card["grade"] = str(scheme.letterFor(pct));
      // One failed subject fails the card whatever the total: 90 and 30 of 100 each make 60
      // percent overall, and still Fail.
      card["result"] = passedAll ? "Pass" : "Fail";
    } else {
      // The keys are set to null rather than left out, because the ranking below and cardHtml read
      // cards through const access, which needs the key to be there.
      card["total_obtained"] = nullptr;
      card["total_max"] = nullptr;
      card["percentage"] = nullptr;
      card["grade"] = nullptr;
      card["result"] = nullptr;
    }
    // Without attendance these three keys are left out altogether, unlike the results, and the
    // division by zero is avoided.
    if (total > 0) {
      card["attendance_present"] = present;
      card["attendance_total"] = total;
      card["attendance_pct"] = round2(double(present) * 100.0 / double(total));
    }
    cards.push_back(std::move(card));
  }
  // ranks among the cards with results, equal percentages sharing a rank
  std::vector<double> pcts;
  // Collected in full before the first rank is given, since each rank depends on all the other
  // percentages.
  for (const Json &c : cards)
    if (c["percentage"].is_number()) pcts.push_back(c["percentage"].get<double>());
  for (Json &c : cards) {
    if (!c["percentage"].is_number()) {
      c["rank"] = nullptr;
      continue;
    }
    const double mine = c["percentage"].get<double>();
    // One more than the number of strictly better cards: 90, 85, 85, 70 rank 1, 2, 2, 4.
    c["rank"] = qint64(1 + std::count_if(pcts.begin(), pcts.end(), [mine](double p) { return p > mine; }));
    // Counts all the cards, including those without results, so it can be larger than the number
    // of pupils ranked.
    c["class_size"] = qint64(cards.size());
  }

  // Only reported here, not enforced: cards are worked out whether or not the term is released.
  // Keeping families to released terms is the task of pupilTerms and pupilCard.
  const QVariant published =
      s.db.scalar(u"SELECT published_at FROM report_card_releases WHERE school_id = ? AND section_id = ? AND term = ?"_s,
                  {schoolId, sectionId, term});
  Json reply{{"section_id", str(sectionId)},
             {"class_label", str(info.classLabel)},
             {"term", str(term)},
             {"class_teacher", info.classTeacher ? Json(str(*info.classTeacher)) : Json()},
             {"scheme", scheme.name ? Json(str(*scheme.name)) : Json()},
             {"published_at", published.isValid() ? Json(str(published.toString())) : Json()},
             {"exams", exams},
             {"held_back", heldBack},
             {"no_term", noTerm},
             {"cards", cards}};
  return {reply, cards, earlierNames};
}

// Staff see the cards before release, with published_at null until then.
Reply sectionCards(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString term = requiredTerm(r.arg(u"term"_s).value_or(QString()).trimmed());
  return {200, workOut(s, schoolReportCard(r), r.params[0], term).reply};
}

Reply setRelease(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString term = requiredTerm(textOfReportCard(body.value("term", Json())).trimmed());
  const Json published = body.value("published", Json());
  // Only a JSON boolean will do: a missing value, 1 or the string true is refused, so a malformed
  // request can neither release nor withdraw a term.
  if (!published.is_boolean())
    invalid(422, u"published must be true or false."_s, u"invalid_field"_s, Json{{"field", "published"}});
  const QString schoolId = schoolReportCard(r), sectionId = r.params[0];
  // The result is dropped; the call is here for its 404, so that no release is stored for a
  // section the school does not have.
  sectionInfo(s, schoolId, sectionId);
  Json at;
  if (published.get<bool>()) {
    const QVariant held =
        s.db.scalar(u"SELECT published_at FROM report_card_releases WHERE school_id = ? AND section_id = ? AND term = ?"_s,
                    {schoolId, sectionId, term});
    // Releasing a term again keeps its first date. Withdrawing deletes the row, so a release after
    // that gets a new one.
    const QString when = held.isValid() ? held.toString() : nowReportCard();
    s.db.run(u"INSERT OR REPLACE INTO report_card_releases (school_id, section_id, term, published_at) VALUES (?, ?, ?, ?)"_s,
             {schoolId, sectionId, term, when});
    at = str(when);
  } else {
    // Withdrawing a term that was not released deletes nothing and still answers 200, with
    // published_at null.
    s.db.run(u"DELETE FROM report_card_releases WHERE school_id = ? AND section_id = ? AND term = ?"_s,
             {schoolId, sectionId, term});
  }
  return {200, Json{{"section_id", str(sectionId)}, {"term", str(term)}, {"published", published}, {"published_at", at}}};
}

// Returns one section element, not a whole page; issueCards adds the frame. It needs a card with
// results, as the marks are read as numbers. Text from the school's data is escaped before it goes
// in, while rows and the block beside it are finished markup and must not be escaped again.
QString cardHtml(const Json &card, const QString &classLabel, const QString &term, const QString &number,
                 const QString &verifyUrl) {
  QString rows;
  for (const Json &sub : card["subjects"])
    rows += u"<tr><td>%1</td><td>%2 / %3</td><td>%4</td></tr>"_s.arg(textOfReportCard(sub["subject"]).toHtmlEscaped(),
                                                                    QString::number(sub["obtained"].get<double>()),
                                                                    QString::number(sub["max"].get<double>()),
                                                                    textOfReportCard(sub["grade"]).toHtmlEscaped());
  QString beside;
  if (!card["co_scholastic"].empty()) {
    QString lines;
    for (const Json &line : card["co_scholastic"])
      lines += u"<tr><td>%1</td><td>%2</td></tr>"_s.arg(textOfReportCard(line["area"]).toHtmlEscaped(),
                                                       textOfReportCard(line["grade"]).toHtmlEscaped());
    beside += u"<table class=\"co-scholastic\"><tr><th>Co-scholastic area</th><th>Grade</th></tr>"_s + lines + u"</table>"_s;
  }
  if (card["remark"].is_string())
    beside += u"<p class=\"remark\">Remark: "_s + textOfReportCard(card["remark"]).toHtmlEscaped() + u"</p>"_s;
  // All nine values go into a single arg call, which replaces them in one pass. With chained
  // calls, a name containing %5 would be taken for a placeholder.
  return u"<section class=\"card\"><h2>Report card · %1</h2><p>%2 · %3</p><p>Document %4</p>"
         u"<table><tr><th>Subject</th><th>Marks</th><th>Grade</th></tr>%5</table>"
         u"<p>Result: %6 · Grade %7</p>%8<p class=\"verify\">Check this card at %9</p></section>"_s
      .arg(term.toHtmlEscaped(), textOfReportCard(card["student_name"]).toHtmlEscaped(), classLabel.toHtmlEscaped(),
           number.toHtmlEscaped(), rows, textOfReportCard(card["result"]).toHtmlEscaped(), textOfReportCard(card["grade"]).toHtmlEscaped(),
           beside, QString(verifyUrl + u"?doc="_s + number).toHtmlEscaped());
}

// Input is checked in full before the cards are worked out, and documents are written only once at
// least one card is known to be issuable.
Reply issueCards(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString schoolId = schoolReportCard(r);
  const QString sectionId = textOfReportCard(body.value("section_id", Json()));
  if (sectionId.isEmpty()) invalid(422, u"Pick a class & section."_s, u"invalid_field"_s, Json{{"field", "section_id"}});
  const QString term = requiredTerm(textOfReportCard(body.value("term", Json())).trimmed());
  // Only JSON true asks for a reissue; another value means a normal issue, which reprints what is
  // already held.
  const bool reissue = body.value("reissue", Json(false)) == Json(true);
  const QString reason = textOfReportCard(body.value("reason", Json())).trimmed();
  if (reissue && reason.isEmpty())
    invalid(422, u"Give a reason for the reissue."_s, u"invalid_field"_s, Json{{"field", "reason"}});
  const QString verify = textOfReportCard(body.value("verify_base_url", Json())).trimmed();
  if (!verify.startsWith(u"https://"_s) && !verify.startsWith(u"http://"_s))
    invalid(422, u"The verification address must be a web address."_s, u"invalid_field"_s,
            Json{{"field", "verify_base_url"}});
  // Null or left out means the whole section, whereas an empty list chooses nobody and ends in the
  // nothing_to_issue refusal.
  const Json wanted = body.value("student_ids", Json());
  if (!wanted.is_null() && !wanted.is_array())
    invalid(422, u"student_ids must be a list or null."_s, u"invalid_field"_s, Json{{"field", "student_ids"}});

  const SectionCards worked = workOut(s, schoolId, sectionId, term);
  QSet<QString> only;
  if (wanted.is_array())
    for (const Json &id : wanted) only.insert(textOfReportCard(id));
  std::vector<Json> chosen;
  for (const Json &card : worked.cards) {
    if (wanted.is_array() && !only.contains(textOfReportCard(card["student_id"]))) continue;
    // A card without results is passed over even when its pupil was asked for by id, so no number
    // is spent on it.
    if (!card["subjects"].empty()) chosen.push_back(card);
  }
  if (chosen.empty()) invalid(422, u"No released results on these cards yet."_s, u"nothing_to_issue"_s);

  const QString classLabel = textOfReportCard(worked.reply["class_label"]);
  Json documents = Json::array();
  qint64 reprinted = 0;
  QString html = u"<!doctype html><html><head><meta charset=\"utf-8\"><title>Report cards</title></head><body>"_s;
  s.db.atomically([&] {
    for (const Json &card : chosen) {
      const QString student = textOfReportCard(card["student_id"]);
      // The row not yet revoked is the document in force for this pupil, section and term.
      const QVariant held = s.db.scalar(u"SELECT document_no FROM report_card_documents WHERE school_id = ? AND section_id = ? "
                                        "AND term = ? AND student_id = ? AND revoked_at IS NULL"_s,
                                        {schoolId, sectionId, term, student});
      QString number;
      bool again = false;
      // A reprint keeps its number and adds no row. The card printed under it is still built from
      // the marks as they stand now, since the document row stores no marks.
      if (held.isValid() && !reissue) {
        number = held.toString();
        again = true;
        ++reprinted;
      } else {
        // The old document is revoked before its successor is inserted, so the lookup above finds
        // one in force. If none was held, a reissue is simply a first issue and the reason is not
        // stored.
        if (held.isValid())
          s.db.run(u"UPDATE report_card_documents SET revoked_at = ?, reason = ? WHERE document_no = ?"_s,
                   {nowReportCard(), reason, held.toString()});
        // One sequence per school, running on across sections, terms and sessions. Revoked rows
        // stay in the table and count towards the maximum, so a reissue takes a fresh number. Each
        // insert must come before the next card's lookup, or two cards would get the same one.
        const qint64 seq =
            s.db.scalar(u"SELECT COALESCE(MAX(seq), 0) + 1 FROM report_card_documents WHERE school_id = ?"_s, {schoolId})
                .toLongLong();
        const int session = series::cardSession(s.db, schoolId, sectionId, term);
        // With a session of 2024 and sequence 42 this gives RC-2425-00042; 1999 would give 9900
        // for the years. A sequence beyond five digits is written in full, not cut.
        number = u"RC-%1%2-"_s.arg(session % 100, 2, 10, QChar(u'0')).arg((session + 1) % 100, 2, 10, QChar(u'0')) +
                 QString::number(seq).rightJustified(5, u'0');
        s.db.run(u"INSERT INTO report_card_documents (document_no, school_id, section_id, term, student_id, issued_at, seq) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                 {number, schoolId, sectionId, term, student, nowReportCard(), seq});
      }
      documents.push_back(Json{{"document_no", str(number)}, {"student_id", str(student)},
                               {"student_name", card["student_name"]}, {"reprinted", again}});
      html += cardHtml(card, classLabel, term, number, verify);
    }
  });
  html += u"</body></html>"_s;
  return {200, Json{{"documents", documents}, {"html", str(html)}, {"reprinted", reprinted}}};
}

// One pupil's card of the section's, with the exams it counts: the section's and those she sat
// in an earlier section.
Json ownCard(SectionCards all, const QString &studentId) {
  // Works on its own copy of the result, taken by value, and replaces the cards in the reply so
  // that classmates' cards are not sent. Her rank and class_size were set earlier against the full
  // roll and stay as they are.
  Json mine = Json::array();
  for (const Json &c : all.cards)
    if (textOfReportCard(c.value("student_id", Json())) == studentId) mine.push_back(c);
  all.reply["cards"] = mine;
  for (const QString &name : all.earlier[studentId])
    if (std::find(all.reply["exams"].begin(), all.reply["exams"].end(), Json(str(name))) == all.reply["exams"].end())
      all.reply["exams"].push_back(str(name));
  return all.reply;
}

// The signed-in student's record, or 404.
QString ownCardPupil(Service &s, const Request &r) {
  QSqlQuery q = s.db.run(u"SELECT id FROM students WHERE school_id = ? AND user_id = ? LIMIT 1"_s, {schoolReportCard(r), r.who().userId});
  const QString id = q.next() ? q.value(0).toString() : QString();
  // A student record without a current section gets the same 404 as an account with no record.
  if (id.isEmpty() || college::pupilSection(s.db, schoolReportCard(r), id).isEmpty()) fail(404, u"No student record for this account."_s);
  return id;
}

// A released term of a pupil, and the section whose release it is.
struct PupilTerm {
  // The section travels with the term because pupilCard has to work the card out in the section
  // whose release made it visible.
  QString term, section, publishedAt;
};

// The terms released to a pupil: every term released for her section now, then each term
// released for a section she was in that term, known by the marks she holds on its exams of the
// term; each term once, her section now first.
std::vector<PupilTerm> pupilTerms(Service &s, const QString &schoolId, const QString &studentId) {
  const QString current = college::pupilSection(s.db, schoolId, studentId);
  std::vector<PupilTerm> out;
  const auto has = [&](const QString &term) {
    return std::any_of(out.begin(), out.end(), [&](const PupilTerm &t) { return t.term == term; });
  };
  // These go in first, so has() lets her present section win: if Term 1 is released both here and
  // in her earlier section, this section's release is used.
  QSqlQuery q = s.db.run(u"SELECT term, published_at FROM report_card_releases WHERE school_id = ? AND section_id = ? ORDER BY term"_s,
                         {schoolId, current});
  while (q.next()) out.push_back({q.value(0).toString(), current, q.value(1).toString()});
  QSqlQuery earlier = s.db.run(
      u"SELECT DISTINCT e.section_id, TRIM(COALESCE(json_extract(e.data, '$.exam_term'), '')) FROM exams e "
      "JOIN exam_papers p ON p.school_id = e.school_id AND p.exam_id = e.id "
      "JOIN paper_marks m ON m.school_id = p.school_id AND m.paper_id = p.id "
      "WHERE e.school_id = ? AND m.student_id = ? AND COALESCE(e.section_id, '') <> ? ORDER BY e.created_at, e.id"_s,
      {schoolId, studentId, current});
  while (earlier.next()) {
    const QString section = earlier.value(0).toString(), term = earlier.value(1).toString();
    // An exam that names no term cannot lead to a release.
    if (term.isEmpty() || has(term)) continue;
    const QVariant at = s.db.scalar(u"SELECT published_at FROM report_card_releases WHERE school_id = ? AND section_id = ? AND term = ?"_s,
                                    {schoolId, section, term});
    // An earlier section with no release is passed over without claiming the term, so another
    // earlier section's release may still supply it.
    if (at.isValid()) out.push_back({term, section, at.toString()});
  }
  // Sorted by the term's text, which puts Annual before Term 1.
  std::stable_sort(out.begin(), out.end(), [](const PupilTerm &a, const PupilTerm &b) { return a.term < b.term; });
  return out;
}

// The section behind each release is not included in what is sent.
Json termItems(const std::vector<PupilTerm> &terms) {
  Json items = Json::array();
  for (const PupilTerm &t : terms) items.push_back(Json{{"term", str(t.term)}, {"published_at", str(t.publishedAt)}});
  return Json{{"items", items}};
}

// The pupil's card of a term released to her (pupilTerms), worked out in the section whose
// release it is, with her marks; 404 with `notReleased` for a term not released to her.
Json pupilCard(Service &s, const QString &schoolId, const QString &studentId, const QString &term, const QString &notReleased) {
  // The release check for families: workOut does not test for release, so a family's request must
  // come through this lookup. The whole section is worked out even for one card, since the rank
  // needs everybody's percentage.
  for (const PupilTerm &t : pupilTerms(s, schoolId, studentId))
    if (t.term == term) return ownCard(workOut(s, schoolId, t.section, term, college::pupilOf(s.db, schoolId, studentId)), studentId);
  // Has to leave by throwing, as nothing is returned after it.
  fail(404, notReleased);
}

Reply myCards(Service &s, const Request &r) { return {200, termItems(pupilTerms(s, schoolReportCard(r), ownCardPupil(s, r)))}; }

// A family reads the terms released to a child, and one released card.
Reply childTerms(Service &s, const Request &r) {
  return {200, termItems(pupilTerms(s, schoolReportCard(r), ownChild(s, r, r.params[0])))};
}

// The student's own card of a released term; nothing of classmates is sent.
Reply myCard(Service &s, const Request &r) {
  // The account is matched to a pupil before the term is checked, so one without a record gets its
  // 404 even when the term is wrong too.
  const QString me = ownCardPupil(s, r);
  const QString term = requiredTerm(r.arg(u"term"_s).value_or(QString()).trimmed());
  return {200, pupilCard(s, schoolReportCard(r), me, term, u"This report card is not released yet."_s)};
}

Reply childCard(Service &s, const Request &r) {
  // The id in the path goes through ownChild first, and what that returns is used from here on
  // rather than the raw parameter.
  const QString child = ownChild(s, r, r.params[0]);
  const QString term = requiredTerm(r.arg(u"term"_s).value_or(QString()).trimmed());
  return {200, pupilCard(s, schoolReportCard(r), child, term, u"This term's report card has not been released yet."_s)};
}

} // namespace

// Staff routes are registered with Access::school and their handlers also call requireStaff. The
// members routes find the pupil through ownCardPupil or ownChild instead, so a new route for
// families needs one of these.
void addReportCardRoutes(Router &router, Service &service) {
  // The handlers hold a reference to the service itself, not to this local name, so the service
  // must outlive the router.
  Service &s = service;
  router.add("GET", u"/api/erp/report-cards/section/{}"_s, Access::school, [&s](const Request &r) { return sectionCards(s, r); });
  router.add("PUT", u"/api/erp/report-cards/{}"_s, Access::school, [&s](const Request &r) { return setRelease(s, r); });
  router.add("GET", u"/api/erp/report-cards/mine"_s, members, [&s](const Request &r) { return myCards(s, r); });
  router.add("GET", u"/api/erp/report-cards/mine/card"_s, members, [&s](const Request &r) { return myCard(s, r); });
  router.add("POST", u"/api/erp/report-cards/issue"_s, Access::school, [&s](const Request &r) { return issueCards(s, r); });
  router.add("GET", u"/api/erp/report-cards/child/{}"_s, members, [&s](const Request &r) { return childTerms(s, r); });
  router.add("GET", u"/api/erp/report-cards/child/{}/card"_s, members, [&s](const Request &r) { return childCard(s, r); });
}

} // namespace kavrel::standin
