// What stays as it is once results are out or marks are in. A published exam's date sheet
// changes for nobody, the principal included; a marked paper's maximum and pass marks are the
// principal's alone and never below the best mark; an unmarked exam's maxima still move. The
// health pages file and open only medical documents; a settings document is an object.
#include "core/academic/datesheet_rows.h"
#include "e2e/fixed_papers.h"

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

using test::run;

class FixedResultsE2e : public FixedPapersTest {};

TEST_F(FixedResultsE2e, ADateSheetMovesNoPublishedResultAndNoMarkedMaximumButThePrincipals) {
  const QString publishedExam = publishedWithMarks();
  const QString markedDraft = draftWithMarks();
  const QString unmarked = examWhere([](const Json &e, const auto &p) { return !published(e) && !marked(p); });
  ASSERT_FALSE(publishedExam.isEmpty());
  ASSERT_FALSE(markedDraft.isEmpty());
  ASSERT_FALSE(unmarked.isEmpty());
  const QString staffMember = addedMemberToken(*client, u"staff"_s);
  ASSERT_FALSE(staffMember.isEmpty());
  const QString office = accountantWith(u"exam::/exams"_s);
  const std::string cardsBefore = releasedCards();
  ASSERT_NE(cardsBefore.find("\"subjects\""), std::string::npos) << "the pupil has a released card";

  const struct {
    const char *who;
    QString token;
    bool principal;
  } members[] = {{"the class teacher on its own class", teacher, false},
                 {"a member with no staff record", staffMember, false},
                 {"office staff given the exam page", office, false},
                 {"the principal", principal, true}};
  for (const auto &m : members) {
    SCOPED_TRACE(m.who);
    expectSheetsHold(m.token, m.principal ? 0 : 409, publishedExam, markedDraft);
  }
  // the principal's raise of the draft's maxima stands
  for (const Json &p : papersOf(markedDraft)) EXPECT_EQ(p["max_marks"], Json(200)) << p.dump();
  EXPECT_EQ(releasedCards(), cardsBefore);

  // The principal leaves "Pass" empty on the section's editor, which sends no pass marks; the
  // class teacher's editor reads that as 33 and sends 33 back with a new room, which moves no
  // mark. A pass mark of its own on a marked paper is still refused to the teacher.
  Json noPass = Json::array();
  for (Json p : papersOf(markedDraft)) {
    p.erase("pass_marks");
    noPass.push_back(std::move(p));
  }
  ASSERT_EQ(put(principal, sheet(markedDraft), noPass).first, 200);
  const auto asTheEditorSends = [&](const std::function<void(Json &row)> &edit) {
    std::vector<Json> rows;
    for (const Json &p : papersOf(markedDraft)) {
      rows.push_back(academic::datesheetRowFrom(p));
      edit(rows.back());
    }
    return academic::datesheetBody(rows);
  };
  const auto [moved, movedSentence] = put(teacher, sheet(markedDraft), asTheEditorSends([](Json &row) { row["room"] = "Hall 3"; }));
  EXPECT_EQ(moved, 200) << movedSentence.toStdString();
  for (const Json &p : papersOf(markedDraft)) {
    EXPECT_EQ(p.value("room", Json()), Json("Hall 3")) << p.dump();
    EXPECT_EQ(p.value("pass_marks", Json()).is_null() ? 33.0 : p["pass_marks"].get<double>(), 33.0) << p.dump();
  }
  const auto [raised, raisedSentence] = put(teacher, sheet(markedDraft), asTheEditorSends([](Json &row) {
    if (!row.value("subject_id", Json()).is_null()) row["pass_marks"] = 40;
  }));
  EXPECT_EQ(raised, 409);
  EXPECT_TRUE(raisedSentence.contains(u"holds marks already"_s)) << raisedSentence.toStdString();
  EXPECT_EQ(releasedCards(), cardsBefore);

  // an exam without marks: the principal, and the class teacher on its own class, set its maxima
  for (const auto &[token, max] : {std::pair{principal, 40.0}, std::pair{teacher, 60.0}}) {
    EXPECT_EQ(put(token, sheet(unmarked), withMaxima(unmarked, max, 20)).first, 200);
    for (const Json &p : papersOf(unmarked)) EXPECT_EQ(p["max_marks"], Json(max)) << p.dump();
  }
}

// An edit of a published exam that would put its results elsewhere (another section or term,
// other days) is refused to everyone; its name still changes. Switching it off moves no result
// and is not refused (ExamsE2e).
TEST_F(FixedResultsE2e, APublishedExamKeepsWhatPlacesItsResultsWhileADraftMoves) {
  const QString publishedExam = publishedWithMarks();
  const QString draft = examWhere([](const Json &e, const auto &) { return !published(e); });
  ASSERT_FALSE(publishedExam.isEmpty());
  ASSERT_FALSE(draft.isEmpty());
  QString otherSection;
  for (const Json &sec : listAs(principal, u"/api/erp/sections?limit=200"_s))
    if (qs(sec["id"]) != ownSection && otherSection.isEmpty()) otherSection = qs(sec["id"]);
  const auto patch = [&](const QString &exam, const Json &body) -> std::pair<int, QString> {
    client->setToken(principal);
    try {
      run(client->fresh().patch(u"/api/erp/exams/"_s + exam, body));
      return {200, {}};
    } catch (const ApiError &e) {
      return {e.status, e.message};
    }
  };
  const auto examOf = [&](const QString &id) {
    for (const Json &e : listAs(principal, u"/api/erp/exams?limit=500"_s))
      if (qs(e["id"]) == id) return e;
    return Json();
  };
  const std::string cardsBefore = releasedCards();
  const Json before = examOf(publishedExam);
  const Json moves[] = {Json{{"section_id", ss(otherSection)}}, Json{{"exam_term", "Term 2"}},
                        Json{{"start_date", "2026-12-01"}},      Json{{"grading_scheme_id", nullptr}},
                        Json{{"exam_type", "half_yearly"}}};
  for (const Json &move : moves) {
    SCOPED_TRACE(move.dump());
    const auto [status, sentence] = patch(publishedExam, move);
    EXPECT_EQ(status, 409) << sentence.toStdString();
    EXPECT_TRUE(sentence.contains(u"Publish Results"_s)) << sentence.toStdString();
  }
  const Json after = examOf(publishedExam);
  for (const char *key : {"section_id", "exam_term", "start_date", "grading_scheme_id", "exam_type"})
    EXPECT_EQ(after.value(key, Json()), before.value(key, Json())) << key;
  EXPECT_EQ(releasedCards(), cardsBefore);
  // the edit form sends every field back: with only the name new, the rest as it stands, it saves
  Json renamed = Json::object();
  for (const char *key : {"exam_term", "exam_type", "subject_scope", "start_date", "end_date"}) renamed[key] = before.value(key, Json());
  renamed["name"] = "Unit Test 1 (first week)";
  EXPECT_EQ(patch(publishedExam, renamed).first, 200);
  EXPECT_EQ(examOf(publishedExam).value("name", Json()), Json("Unit Test 1 (first week)"));
  // a draft still moves
  EXPECT_EQ(patch(draft, Json{{"exam_term", "Term 2"}}).first, 200);
  EXPECT_EQ(examOf(draft).value("exam_term", Json()), Json("Term 2"));
}

TEST_F(FixedResultsE2e, AHealthPageFilesAndOpensOnlyMedicalDocumentsWhileTheAdmissionOfficeKeepsEveryKind) {
  // a pupil's paper of another kind, as the admission office filed it
  QString pupil, otherPaper;
  for (const Json &s : listAs(principal, u"/api/erp/students?limit=100"_s)) {
    for (const Json &d : listAs(principal, u"/api/erp/students/"_s + qs(s["id"]) + u"/documents"_s))
      if (qs(d["doc_type"]) != u"medical"_s) {
        pupil = qs(s["id"]);
        otherPaper = qs(d["id"]);
        break;
      }
    if (!otherPaper.isEmpty()) break;
  }
  ASSERT_FALSE(otherPaper.isEmpty()) << "a pupil with a document that is not medical";
  const auto upload = [](const char *kind) {
    return Json{{"doc_type", kind},
                {"title", "Scan"},
                {"file_name", "scan.pdf"},
                {"content_type", "application/pdf"},
                {"file_data", "data:application/pdf;base64,JVBERg=="}};
  };
  const QString documents = u"/api/erp/students/"_s + pupil + u"/documents"_s;
  const auto listed = [&] { return listAs(principal, documents).size(); };
  const struct {
    const char *page;
    int otherKind; // filing an Aadhaar scan, and opening the pupil's other paper
  } pages[] = {{"health::/medical-room", 403}, {"health::/healthcare", 403}, {"admission::/students", 200}};
  for (const auto &p : pages) {
    SCOPED_TRACE(p.page);
    const QString clerk = accountantWith(QString::fromLatin1(p.page));
    const size_t before = listed();
    client->setToken(clerk);
    const Json medical = run(client->post(documents, upload("medical")));
    EXPECT_NO_THROW(run(client->fresh().get(u"/api/erp/student-documents/"_s + qs(medical["id"]) + u"/file"_s)));
    int filed = 200, opened = 200;
    try {
      run(client->post(documents, upload("aadhaar")));
    } catch (const ApiError &e) {
      filed = e.status;
    }
    try {
      run(client->fresh().get(u"/api/erp/student-documents/"_s + otherPaper + u"/file"_s));
    } catch (const ApiError &e) {
      opened = e.status;
    }
    EXPECT_EQ(filed, p.otherKind);
    EXPECT_EQ(opened, p.otherKind);
    EXPECT_EQ(listed(), before + (p.otherKind == 200 ? 2 : 1));
  }
}

TEST_F(FixedResultsE2e, ASettingsDocumentIsAnObjectOrNothingIsStored) {
  client->setToken(principal);
  const Json general = run(client->fresh().get(u"/api/erp/settings/general"_s));
  ASSERT_TRUE(general["value"].is_object());
  client->setToken(qs(login(u"superadmin@demo.kavrel.example"_s, demoPassword())["access_token"]));
  const QString platform = *client->token();
  const QString maintenance = u"/api/tenancy/platform-settings/maintenance"_s;
  const Json maintenanceBefore = run(client->fresh().get(maintenance));
  const struct {
    QString path;
    QString token;
  } documents[] = {{u"/api/erp/settings/general"_s, principal},
                   {u"/api/erp/settings/print_header_footer"_s, principal},
                   {u"/api/erp/settings/any_new_key"_s, principal},
                   {u"/api/erp/library/library_settings"_s, principal},
                   {maintenance, platform}};
  for (const auto &d : documents) {
    SCOPED_TRACE(d.path.toStdString());
    client->setToken(d.token);
    std::string before;
    try {
      before = run(client->fresh().get(d.path)).dump();
    } catch (const ApiError &e) {
      before = "error " + std::to_string(e.status);
    }
    for (const Json &value : {Json(5), Json("Green Valley"), Json::array({1, 2}), Json(nullptr), Json(true)}) {
      const ApiError e = failureOf(client->put(d.path, Json{{"value", value}}));
      EXPECT_EQ(e.status, 422) << value.dump();
      EXPECT_FALSE(e.message.isEmpty());
    }
    std::string after;
    try {
      after = run(client->fresh().get(d.path)).dump();
    } catch (const ApiError &e) {
      after = "error " + std::to_string(e.status);
    }
    EXPECT_EQ(after, before);
  }
  // the object the client writes still goes in
  client->setToken(principal);
  EXPECT_NO_THROW(run(client->put(u"/api/erp/settings/general"_s, Json{{"value", general["value"]}})));
  client->setToken(platform);
  EXPECT_NO_THROW(run(client->put(maintenance, Json{{"value", maintenanceBefore["value"]}})));
}

} // namespace
