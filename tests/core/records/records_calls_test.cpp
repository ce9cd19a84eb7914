/*
 * Runs the calls behind rosters, settings forms and parent preferences against a scripted
 * transport and compares the exact bodies they write. The fixture answers the student, class and
 * section reads; a test scripts further paths with on, runs the call and then reads back the
 * recorded PATCH or PUT bodies. Saves of whole documents follow one path: read the stored
 * document, merge the change into it, put everything back. For remarks and parent preferences a
 * 404 means there is no document yet, while the other failed reads tried here must stop the save
 * before its PUT.
 */
#include "core/forms/forms_fixture.h"
#include "core/records/parent_preferences.h"
#include "core/records/rosters.h"
#include "core/records/settings_forms.h"

using namespace kavrel;
using namespace kavrel::forms_test;

namespace {

struct RecordsCalls : FormsFixture {
  void SetUp() override {
    // The base set-up goes first, so the handler assigned below is the one that stays on the fake.
    FormsFixture::SetUp();
    fake->handler = [](const HttpRequest &r) {
      // Paths are matched by prefix, so a list read is answered whatever query it carries.
      const QString path = FakeTransport::pathOf(r);
      auto json = [](const Json &j) { return Scripted{200, QByteArray::fromStdString(j.dump())}; };
      // The two students sit in different classes, and the second has neither roll number nor
      // admission number.
      if (r.method == "GET" && path.startsWith(u"/api/erp/students"_s))
        return json(Json{{"items",
                          {Json{{"id", "st1"}, {"first_name", "Asha"}, {"roll_no", "4"}, {"section_id", "s1"},
                                {"status", "active"}, {"admission_no", "A1"}},
                           Json{{"id", "st2"}, {"first_name", "Ravi"}, {"section_id", "s2"}, {"status", "active"}}}}});
      if (r.method == "GET" && path.startsWith(u"/api/erp/classes"_s))
        return json(Json{{"items", {Json{{"id", "c5"}, {"name", "Class 5"}}, Json{{"id", "c6"}, {"name", "Class 6"}}}}});
      // Both sections are called A, so a section can be told apart only together with its class,
      // as in "Class 5 · A".
      if (r.method == "GET" && path.startsWith(u"/api/erp/sections"_s))
        return json(Json{{"items", {Json{{"id", "s1"}, {"name", "A"}, {"class_id", "c5"}},
                                    Json{{"id", "s2"}, {"name", "A"}, {"class_id", "c6"}}}}});
      // Whatever nothing else answers succeeds with an empty object, so the PATCH calls need no
      // script of their own. A read that should fail has to be scripted.
      return json(Json::object());
    };
  }
};

} // namespace

TEST_F(RecordsCalls, FourRostersAndTheClassRoster) {
  EXPECT_EQ(rosterSpecs().size(), 4u);
  // The class filter is a name, while a student carries only a section id. The match goes from
  // section s1 to class c5 to "Class 5" and leaves out st2.
  const auto rows = run(bulkUpdateRows(api, {{u"className"_s, u"Class 5"_s}}));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].subtitle, u"Roll 4 · A1 · Class 5"_s);
  EXPECT_EQ(rows[0].values.value(u"section"_s), u"Class 5 · A"_s);
  EXPECT_EQ(run(bulkUpdateRows(api, {})).size(), 2u);
}

TEST_F(RecordsCalls, BulkUpdateSendsOnlyChangedValues) {
  // The three changes cover a cleared value, a new value and a cleared section. The last has
  // nothing to send, so the message counts 2 students, not 3.
  const RosterChanges changes{{u"st1"_s, {{u"rollNo"_s, u""_s}}}, {u"st2"_s, {{u"status"_s, u"alumni"_s}}},
                              {u"st3"_s, {{u"section"_s, u""_s}}}};
  EXPECT_EQ(run(bulkUpdateSave(api, {}, changes)), u"Updated 2 students"_s);
  const auto first = bodies("PATCH", u"/api/erp/students/st1"_s);
  ASSERT_EQ(first.size(), 1u);
  // A cleared roll number goes out as null rather than as an empty string, and no unchanged field
  // goes with it.
  EXPECT_EQ(first[0], (Json{{"roll_no", nullptr}}));
  EXPECT_EQ(bodies("PATCH", u"/api/erp/students/st2"_s).at(0), (Json{{"status", "alumni"}}));
  EXPECT_TRUE(bodies("PATCH", u"/api/erp/students/st3"_s).empty());
}

TEST_F(RecordsCalls, RosterIdsAreEncodedInWritePaths) {
  // An id holding slashes must stay one path segment. Encoded as %2F it remains under students;
  // left raw, the path could resolve to the staff record checked below.
  const RosterChanges changes{{u"../staff/s9"_s, {{u"status"_s, u"alumni"_s}}}};
  run(bulkUpdateSave(api, {}, changes));
  EXPECT_EQ(bodies("PATCH", u"/api/erp/students/..%2Fstaff%2Fs9"_s).size(), 1u);
  EXPECT_EQ(fake->count("PATCH", u"/api/erp/staff/s9"_s), 0);
}

TEST_F(RecordsCalls, RemarksSaveStartsADocumentWhenTheSchoolHasNone) {
  // A 404 is the one failed read here that lets the save go on, starting from an empty document.
  on("GET", u"/api/erp/settings/report_card_remarks"_s, Json{{"detail", "Not found"}}, 404);
  on("PUT", u"/api/erp/settings/report_card_remarks"_s, Json::object());
  const RosterFilters scope{{u"section"_s, u"Class 5 · A"_s}, {u"term"_s, u"Term 1"_s}};
  EXPECT_EQ(run(remarksSave(api, scope, {{u"st1"_s, {{u"remark"_s, u"Steady"_s}}}})), u"Saved 1 remark for Term 1"_s);
  EXPECT_EQ(bodies("PUT", u"/api/erp/settings/report_card_remarks"_s).size(), 1u);
  // any other failed read stops the save
  fake->requests.clear();
  // Replaces the 404 scripted above for the same path. Saving now would overwrite remarks that
  // exist but could not be read.
  on("GET", u"/api/erp/settings/report_card_remarks"_s, Json{{"detail", "down"}}, 500);
  EXPECT_THROW(run(remarksSave(api, scope, {{u"st1"_s, {{u"remark"_s, u"Steady"_s}}}})), ApiError);
  EXPECT_TRUE(bodies("PUT", u"/api/erp/settings/report_card_remarks"_s).empty());
}

TEST_F(RecordsCalls, ElectiveSaveKeepsOtherMappingsAndStopsOnAFailedRead) {
  // The note and the entry for st9 are outside the change being saved and must both come through
  // the PUT.
  on("GET", u"/api/erp/settings/elective_mapping"_s,
     Json{{"value", {{"note", 1}, {"mappings", {{"st9", {{"Art", true}}}, {"st1", {{"Music", true}}}}}}}});
  on("PUT", u"/api/erp/settings/elective_mapping"_s, Json::object());
  // Clearing the electives leaves st1 with an empty object instead of removing its entry, and the
  // student still counts as mapped.
  EXPECT_EQ(run(electiveSave(api, {}, {{u"st1"_s, {{u"electives"_s, u""_s}}}})), u"Mapped 1 student"_s);
  EXPECT_EQ(bodies("PUT", u"/api/erp/settings/elective_mapping"_s).at(0),
            (Json{{"value", {{"note", 1}, {"mappings", {{"st9", {{"Art", true}}}, {"st1", Json::object()}}}}}}));
  fake->requests.clear();
  on("GET", u"/api/erp/settings/elective_mapping"_s, Json{{"detail", "down"}}, 403);
  EXPECT_THROW(run(electiveSave(api, {}, {{u"st1"_s, {{u"electives"_s, u"Art"_s}}}})), ApiError);
  EXPECT_TRUE(bodies("PUT", u"/api/erp/settings/elective_mapping"_s).empty());
}

TEST_F(RecordsCalls, PromotionPreviewAndRefusals) {
  // The preview is built from the filters and ticks alone; it takes no api and so reads nothing.
  const auto preview = promotePreview({{u"className"_s, u"Class 5"_s}, {u"target"_s, u"Class 6 · A"_s}},
                                      {{u"st1"_s, {{u"promote"_s, u"true"_s}}}});
  ASSERT_TRUE(preview);
  EXPECT_TRUE(preview->startsWith(u"1 student from Class 5 will be moved to Class 6 · A.\n\nThey stay in the same session."_s));
  EXPECT_FALSE(promotePreview({}, {{u"st1"_s, {{u"promote"_s, u"false"_s}}}}));
  // Without a class and a target the promotion ends in a FormProblem, raised when the task is run.
  EXPECT_THROW(run(promoteRows(api, {})), FormProblem);
}

TEST_F(RecordsCalls, SettingsSaveMergesIntoTheFreshDocument) {
  // The stored document holds lists, which the form values do not include, so the merge has to
  // preserve them.
  on("GET", u"/api/erp/settings/front_office_config"_s, Json{{"value", {{"lists", {{"sources", Json::array()}}}}}});
  on("PUT", u"/api/erp/settings/front_office_config"_s, Json::object());
  const SettingsForm *form = settingsFormFor({}, u"/setup/front-office/settings"_s);
  // Starting from an empty document gives the form's defaults, which is where the values checked
  // below come from.
  const Json values = settingsStartValues(*form, Json::object());
  EXPECT_EQ(run(saveSettingsForm(api, form, values)), u"Settings saved"_s);
  const Json put = bodies("PUT", u"/api/erp/settings/front_office_config"_s).at(0)["value"];
  EXPECT_TRUE(put["lists"].contains("sources"));
  EXPECT_EQ(put["deskSettings"]["Visitor Pass Required"], true);
  EXPECT_EQ(put["followUpIn"], "3 days");
}

TEST_F(RecordsCalls, SettingsSaveNeverWritesOverADocumentItCouldNotRead) {
  const SettingsForm *form = settingsFormFor({}, u"/setup/front-office/settings"_s);
  const Json values = settingsStartValues(*form, Json::object());
  // None of these statuses says that the document is missing, so each one must stop the save.
  for (int status : {500, 403, 502}) {
    // Clears the record on each pass, so the check for a PUT concerns the current status alone.
    fake->requests.clear();
    on("GET", u"/api/erp/settings/front_office_config"_s, Json{{"detail", "down"}}, status);
    EXPECT_THROW(run(saveSettingsForm(api, form, values)), ApiError) << status;
    EXPECT_TRUE(bodies("PUT", u"/api/erp/settings/front_office_config"_s).empty()) << status;
  }
}

TEST_F(RecordsCalls, ParentPreferenceSaveRefusesWhenTheFreshReadFails) {
  on("GET", u"/api/erp/preferences/parent-portal"_s, Json{{"detail", "busy"}}, 403);
  EXPECT_THROW(run(saveParentPreferences(api, Json{{"notify.fee.sms", false}})), ApiError);
  EXPECT_TRUE(bodies("PUT", u"/api/erp/preferences/parent-portal"_s).empty());
  fake->requests.clear();
  on("GET", u"/api/erp/preferences/parent-portal"_s, Json{{"detail", "none"}}, 404);
  on("PUT", u"/api/erp/preferences/parent-portal"_s, Json::object());
  run(saveParentPreferences(api, Json{{"notify.fee.sms", false}}));
  // With no stored document only the changed key is written; the defaults of the other preferences
  // are not stored along with it.
  EXPECT_EQ(bodies("PUT", u"/api/erp/preferences/parent-portal"_s).at(0),
            (Json{{"value", {{"notify.fee.sms", false}}}}));
  fake->requests.clear();
  on("GET", u"/api/erp/preferences/parent-portal"_s, Json{{"value", {{"app.language", "English"}}}});
  run(saveParentPreferences(api, Json{{"notify.fee.sms", true}}));
  // The language was not part of the patch and survives because the patch is laid over the
  // document just read.
  EXPECT_EQ(bodies("PUT", u"/api/erp/preferences/parent-portal"_s).at(0)["value"],
            (Json{{"app.language", "English"}, {"notify.fee.sms", true}}));
}

TEST_F(RecordsCalls, ElectiveSaveMergesIntoADocumentReadPastTheCache) {
  on("GET", u"/api/erp/settings/elective_mapping"_s, Json{{"value", {{"mappings", {{"st9", {{"Art", true}}}}}}}});
  on("PUT", u"/api/erp/settings/elective_mapping"_s, Json::object());
  // Fills the client's cache with the older document, which lacks st7.
  run(client.get(u"/api/erp/settings/elective_mapping"_s)); // what the roster saw when it loaded
  // The server's document changes after that read. A save that merged into the cached copy would
  // put back a document without st7 and lose that mapping.
  on("GET", u"/api/erp/settings/elective_mapping"_s,
     Json{{"value", {{"mappings", {{"st9", {{"Art", true}}}, {"st7", {{"Music", true}}}}}}}});
  run(electiveSave(api, {}, {{u"st1"_s, {{u"electives"_s, u"Art"_s}}}}));
  const Json put = bodies("PUT", u"/api/erp/settings/elective_mapping"_s).at(0)["value"]["mappings"];
  EXPECT_TRUE(put.contains("st7")) << put.dump(); // another teacher's save is kept
  EXPECT_EQ(put["st1"], (Json{{"Art", true}}));
}
