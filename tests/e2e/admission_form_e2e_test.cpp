// The admission form against the stand-in: an enquiry converted from the register becomes one
// student, marked converted in the register that shows it; a walk-in admission adds its own row.
#include "core/api/erp_api.h"
#include "core/app_state.h"
#include "core/values/field_read.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "e2e/window_stack.h"
#include "features/admissions/admission_form_screen.h"
#include "features/common/date_control.h"
#include "features/common/kv_picker.h"
#include "features/shell/back_handler.h"
#include "features/admissions/admissions_model.h"
#include "features/admissions/admissions_screen.h"
#include "core/api/kavrel_api.h"
#include "core/forms/entity_form.h"
#include "core/forms/student_forms.h"
#include "features/settings/entity_form_screen.h"
#include "support/fake_plugins.h"
#include "support/run_task.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <functional>

using namespace kavrel;
using namespace kavrel::e2e;
using admissions::AdmissionFormScreen;

namespace {

// Looks through the top-level windows first and then through every widget, so a dialog that is not
// a window of its own is found as well. A hidden dialog does not match, which is why the waits
// below can read a null result as "closed" even if the object still exists.
QDialog *openDialog(const QString &name) {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
  for (QWidget *w : QApplication::allWidgets())
    if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
  return nullptr;
}

// Takes the first form among all widgets, shown or not, in no promised order. Its answer is clear
// while one form exists: the convert test calls it before making its second form, and the other
// tests keep the pointer they created.
AdmissionFormScreen *openForm() {
  for (QWidget *w : QApplication::allWidgets())
    if (auto *f = qobject_cast<AdmissionFormScreen *>(w)) return f;
  return nullptr;
}

class AdmissionFormE2e : public SignedInTest {
protected:
  // Starts from StandinTest's set-up and signs the app in here, as the principal. The stack is
  // given its window before the scope's navigator points at it, and both belong to the fixture, so
  // screens opened during a test have a stack to be pushed on and popped from.
  void SetUp() override {
    StandinTest::SetUp();
    signIn("principal");
    stack.window = &window;
    scope->navigator = &stack;
  }
  WindowStack stack;
  // Reads the register from the service without a condition, apart from any screen's own rows;
  // rowsNamed narrows the result by name on the test's side.
  std::vector<Json> registerRows() {
    return test::run(ErpApi(app->client().fresh()).admissionsWhere(std::nullopt));
  }
  // Returns every match rather than the first, so a test can assert a count of one: an admission
  // that wrongly added a second row would show as size 2.
  std::vector<Json> rowsNamed(const QString &name) {
    std::vector<Json> out;
    for (const Json &r : registerRows())
      if (fieldText(r, "applicant_name") == name) out.push_back(r);
    return out;
  }
  Json studentById(const QString &id) { return test::run(ErpApi(app->client().fresh()).student(id)); }
  // The first class that has sections, with them.
  std::pair<Json, std::vector<Json>> classWithSections() {
    ErpApi erp(app->client());
    for (const Json &c : test::run(erp.classes())) {
      // Classes are asked one by one and the search stops at the first with a section, because the
      // form cannot be saved until a section is picked.
      const std::vector<Json> sections = test::run(erp.sectionsOfClass(fieldText(c, "id")));
      if (!sections.empty()) return {c, sections};
    }
    // With no such class the pair is empty, so callers assert that the sections are not empty
    // before they read the class's name or id.
    return {};
  }
  // Waits for the save button as well as the filled state, since the tests press it straight
  // afterwards. A failed ASSERT inside a void helper returns from the helper alone; the calling
  // test goes on to its next line.
  void waitFilled(AdmissionFormScreen *form) {
    ASSERT_TRUE(waitUntil([&] { return form->state() == LoadingScreen::State::filled && form->saveButton(); }));
  }
};

// Follows one enquiry through its whole life: created through the API, opened from the register,
// refused for want of a section, saved, shown as converted, and refused when it is converted
// again.
TEST_F(AdmissionFormE2e, ConvertingAnEnquiryMakesOneStudentAndMarksTheEnquiry) {
  const auto [klass, sections] = classWithSections();
  ASSERT_FALSE(sections.empty());
  const QString className = fieldText(klass, "name");
  Json enquiry = Json::object();
  enquiry["applicant_name"] = "Meera Joshi";
  enquiry["academic_year"] = "2026-2027";
  enquiry["source"] = "website";
  enquiry["stage"] = "offer";
  // The enquiry holds its class by name, not by id. The form has to find the class from that name
  // and load its sections, which the checks after waitFilled confirm.
  enquiry["class_applied"] = ss(className);
  enquiry["parent_name"] = "Anil Joshi";
  enquiry["phone"] = "9845012399";
  enquiry["notes"] = "Asked about the bus";
  test::run(ErpApi(app->client()).createAdmission(enquiry));

  auto *reg = new students::AdmissionsScreen(students::admissionViews().front(), &window);
  reg->resize(window.size());
  reg->show();
  // Looks the row up anew on each call and returns a copy. The register replaces its rows when it
  // reloads, so a copy kept from before the conversion would go on saying "offer".
  auto rowNamed = [&]() -> std::optional<Json> {
    for (const Json &r : reg->rows())
      if (fieldText(r, "applicant_name") == u"Meera Joshi"_s) return r;
    return std::nullopt;
  };
  ASSERT_TRUE(waitUntil([&] { return !reg->busy() && rowNamed(); }));
  reg->convert(*rowNamed());

  AdmissionFormScreen *form = nullptr;
  // The pointer is assigned inside the condition, so the wait ends with the form already in hand.
  ASSERT_TRUE(waitUntil([&] { return (form = openForm()) != nullptr; }));
  waitFilled(form);
  // pre-filled from the enquiry, its class chosen with its sections loaded, and nothing to discard yet
  EXPECT_EQ(form->lineField(u"name"_s)->text(), u"Meera Joshi"_s);
  EXPECT_EQ(form->lineField(u"fatherName"_s)->text(), u"Anil Joshi"_s);
  EXPECT_EQ(form->values().value(u"className"_s), className);
  EXPECT_EQ(form->classSections().size(), sections.size());
  // Values the form fills in from the enquiry do not count as the user's changes.
  EXPECT_FALSE(form->dirty());
  EXPECT_TRUE(shownTexts(form).join(u"\n"_s).contains(u"Converting enquiry APP-"_s));

  // the section is still to pick: the form says so and sends nothing
  form->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !form->errorText().isEmpty(); }));
  EXPECT_EQ(form->errorText(), u"Section is required — pick the section this student joins."_s);
  // Still one row: the refused press neither added a walk-in row nor copied the enquiry.
  EXPECT_EQ(rowsNamed(u"Meera Joshi"_s).size(), 1u);

  form->chooseSection(fieldText(form->classSections().front(), "id"));
  form->lineField(u"email"_s)->setText(u"meera.joshi@family.example"_s);
  EXPECT_TRUE(form->errorText().isEmpty()); // typing clears the message
  QString admitted;
  // Connected before the press, so the id cannot arrive unheard. The id is the link between the
  // form and the student and register checks that follow.
  QObject::connect(form, &AdmissionFormScreen::admitted, [&](const QString &id) { admitted = id; });
  form->saveButton()->click();
  // The e-mail typed above is what brings this dialog: an admission without one shows none, as the
  // photo test checks. It has to be answered with its done button before the test waits for the
  // admitted signal.
  ASSERT_TRUE(waitUntil([] { return openDialog(u"admissionLogin"_s) != nullptr; })) << form->errorText().toStdString();
  const QString login = openDialog(u"admissionLogin"_s)->findChild<KvCopyText *>()->text();
  EXPECT_TRUE(login.startsWith(u"Sign-in: meera.joshi@family.example\nPassword: "_s)) << login.toStdString();
  openDialog(u"admissionLogin"_s)->findChild<QPushButton *>(u"done"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return !admitted.isEmpty(); }));
  EXPECT_EQ(lastSnack(), u"Student admitted ✓"_s);

  // the register reloads when the form closes and shows the enquiry converted to that student
  ASSERT_TRUE(waitUntil([&] {
    const auto r = rowNamed();
    return !reg->busy() && r && fieldText(*r, "stage") == u"enrolled"_s;
  }));
  EXPECT_EQ(fieldText(*rowNamed(), "enrolled_student_id"), admitted);
  EXPECT_EQ(fieldText(*rowNamed(), "fee_status"), u"admission_invoiced"_s);
  // The enquiry's own note stays first and the conversion line is added beneath it, so what the
  // office wrote earlier is not replaced.
  EXPECT_TRUE(fieldText(*rowNamed(), "notes").startsWith(u"Asked about the bus\nConverted to admission ADM"_s));
  const std::vector<Json> rows = rowsNamed(u"Meera Joshi"_s);
  ASSERT_EQ(rows.size(), 1u); // no second, walk-in row
  EXPECT_EQ(fieldText(rows.front(), "source"), u"website"_s);

  const Json student = studentById(admitted);
  EXPECT_EQ(fieldText(student, "first_name"), u"Meera"_s);
  EXPECT_TRUE(fieldText(student, "admission_no").startsWith(u"ADM"_s));
  // Anchored at both ends: four digits, then exactly eight. REG-2026-00000012 would match,
  // REG-26-12 would not.
  EXPECT_TRUE(QRegularExpression(u"^REG-\\d{4}-\\d{8}$"_s)
                  .match(fieldText(student["profile"], "regNo"))
                  .hasMatch());
  EXPECT_EQ(fieldText(student["profile"], "loginEmail"), u"meera.joshi@family.example"_s);

  // converting the same enquiry again is refused before anything is made
  auto *again = new AdmissionFormScreen(fieldText(rows.front(), "id"), &window);
  again->show();
  waitFilled(again);
  again->lineField(u"phone"_s)->setText(u"9845012399"_s);
  // With a section picked, the form's own "Section is required" check cannot answer first, so the
  // message read below is the one about the converted enquiry.
  again->chooseSection(fieldText(again->classSections().front(), "id"));
  again->saveButton()->click();
  // Waits for the save to be over as well as for the text, so the message is read in its final
  // state.
  ASSERT_TRUE(waitUntil([&] { return !again->errorText().isEmpty() && !again->saving(); }));
  EXPECT_EQ(again->errorText(), u"This enquiry was already converted to a student."_s);
}

// Covers the form opened with no enquiry: its defaults, its first required field, typed input,
// saving by keyboard, and the register row it has to add by itself.
TEST_F(AdmissionFormE2e, AWalkInAdmissionAddsAStudentAndItsRegisterRow) {
  const auto [klass, sections] = classWithSections();
  ASSERT_FALSE(sections.empty());
  auto *form = new AdmissionFormScreen(std::nullopt, &window);
  form->resize(window.size());
  form->show();
  waitFilled(form);
  // The session and registration number checked next are already filled in, yet the form is not
  // dirty: its own defaults are nothing to lose.
  EXPECT_FALSE(form->dirty());
  EXPECT_FALSE(form->values().value(u"session"_s).isEmpty());
  EXPECT_TRUE(form->lineField(u"regNo"_s)->text().startsWith(u"REG-"_s));

  form->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !form->errorText().isEmpty(); }));
  EXPECT_EQ(form->errorText(), u"Student's name is required."_s);
  EXPECT_TRUE(shownTexts(form).contains(u"Student's name is required."_s));

  form->lineField(u"name"_s)->setText(u"Kabir Sen"_s);
  // typed as a user would, the phone is cleaned to ten digits
  form->lineField(u"phone"_s)->setFocus();
  // Sent key by key, because setText would not raise the signals of typed input. The text holds
  // twelve digits, 919845012377; the country code is dropped and the last ten, 9845012377, stay.
  QTest::keyClicks(form->lineField(u"phone"_s), u"+91 98450-12377"_s);
  EXPECT_EQ(form->lineField(u"phone"_s)->text(), u"9845012377"_s);
  form->lineField(u"fatherName"_s)->setText(u"Arun Sen"_s);
  // Runs the class choice to its end, so the sections are loaded before front() is taken from
  // them. Choosing a section has to come after this.
  test::run(form->chooseClass(fieldText(klass, "id")));
  EXPECT_FALSE(form->sectionsLoading());
  const QString sectionId = fieldText(form->classSections().front(), "id");
  form->chooseSection(sectionId);
  EXPECT_TRUE(form->dirty());

  QString admitted;
  QObject::connect(form, &AdmissionFormScreen::admitted, [&](const QString &id) { admitted = id; });
  QTest::keyClick(form->lineField(u"fatherName"_s), Qt::Key_Return); // Enter saves
  // The wait ends on success or on a shown error, so a refusal fails at once with its text instead
  // of running out the time. The assertion after it tells the two apart.
  ASSERT_TRUE(waitUntil([&] { return !admitted.isEmpty() || (!form->saving() && !form->errorText().isEmpty()); }))
      << form->errorText().toStdString();
  ASSERT_FALSE(admitted.isEmpty()) << form->errorText().toStdString();

  const Json student = studentById(admitted);
  // The form has a single name line; "Kabir Sen" is stored split, with "Sen" as the last name.
  EXPECT_EQ(fieldText(student, "last_name"), u"Sen"_s);
  EXPECT_EQ(fieldText(student, "section_id"), sectionId);
  const std::vector<Json> rows = rowsNamed(u"Kabir Sen"_s);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(fieldText(rows.front(), "source"), u"walk_in"_s);
  EXPECT_EQ(fieldText(rows.front(), "stage"), u"enrolled"_s);
  EXPECT_EQ(fieldText(rows.front(), "enrolled_student_id"), admitted);
}

// Start Admission's student, edited in one field: the edit shows the previous school and the
// "Other" category the admission stored, and every detail the admission wrote reads back as it was.
TEST_F(AdmissionFormE2e, TheStudentEditShowsAndKeepsWhatTheAdmissionStored) {
  const auto [klass, sections] = classWithSections();
  ASSERT_FALSE(sections.empty());
  // The section goes as its label, so a section named A is sent as "Section A". The details cover
  // both student columns and profile keys, since the edit below has to preserve both.
  const Json admission{{"name", "Ishita Menon"},        {"dob", "2014-03-09"},        {"gender", "Female"},
                       {"bloodGroup", "B+"},            {"phone", "9847012345"},      {"admissionNo", "ADM-EDIT-7"},
                       {"className", klass["name"]},    {"section", ss(u"Section "_s + fieldText(sections.front(), "name"))},
                       {"fatherName", "Ravi Menon"},    {"motherName", "Lata Menon"}, {"aadhar", "123412341234"},
                       {"religion", "Hindu"},           {"category", "Other"},        {"pen", "PEN-7"},
                       {"prevSchool", "Sunrise Public School"}, {"prevClass", "Class 4"}, {"remarks", "Moved from Pune"}};
  KavrelApi api(app->client());
  EXPECT_EQ(test::run(entityFormFor(u"/admissions/start"_s)->submit(api, admission)), u"Student admitted"_s);
  std::optional<Json> stored;
  // The list serves to find the id by admission number; the student is then read singly, so that
  // the records before and after the edit come from the same call and can be compared key by key.
  for (const Json &st : ApiClient::items(test::run(app->client().fresh().get(u"/api/erp/students?limit=500"_s))))
    if (fieldText(st, "admission_no") == u"ADM-EDIT-7"_s) stored = studentById(fieldText(st, "id"));
  // Stops here when the student was not found, before the optional is dereferenced.
  ASSERT_TRUE(stored);

  auto *form = new settings::EntityFormScreen(*entityFormFor(u"/students/edit"_s), studentEditPrefill(*stored), &window);
  form->resize(window.size());
  form->show();
  // Each field is wrapped in a widget named "field:" plus its key, such as "field:category"; the
  // control itself is looked up as a child of that wrapper.
  const auto field = [&](const char *key) { return form->findChild<QWidget *>(u"field:"_s + QLatin1String(key)); };
  ASSERT_TRUE(field("category") && field("previousSchool"));
  EXPECT_EQ(field("category")->findChild<KvChoice *>()->shownText(), u"Other"_s);
  EXPECT_EQ(field("previousSchool")->findChild<QLineEdit *>()->text(), u"Sunrise Public School"_s);
  // City was not among the admission's details, so the edit adds one value and has no reason to
  // touch another.
  form->set(u"city"_s, "Kochi");
  test::run(form->submit());
  ASSERT_FALSE(form->error()) << form->error()->toStdString();

  const Json after = studentById(fieldText(*stored, "id"));
  for (const char *key : {"first_name", "last_name", "date_of_birth", "roll_no", "section_id", "admission_no", "status"})
    EXPECT_EQ(after[key], (*stored)[key]) << key;
  // Gender is kept out of the loop above and compared in lower case, so "Female" and "female" both
  // pass.
  EXPECT_EQ(fieldText(after, "gender").toLower(), u"female"_s);
  // Walks the keys stored before the edit, not those present after it, so a key the edit adds,
  // such as city, is not counted as a difference.
  for (auto it = (*stored)["profile"].begin(); it != (*stored)["profile"].end(); ++it)
    EXPECT_EQ(after["profile"][it.key()], it.value()) << it.key();
  EXPECT_EQ(after["profile"]["previousSchool"], "Sunrise Public School");
  EXPECT_EQ(after["profile"]["category"], "Other");
  EXPECT_EQ(after["profile"]["city"], "Kochi");
}

// A clerk given only the All Students page admits from its New Admission: the admission fee is
// raised with the pupil, and when the service refuses it the form says so beside "Student admitted ✓".
TEST_F(AdmissionFormE2e, UnderTheStudentsPageAloneTheAdmissionSaysWhatBecameOfItsFee) {
  // Two sign-ins are at work from here: the app's client is the accountant, who fills in the form,
  // while the fixture's own client becomes the principal, who grants the page, changes the fee and
  // reads the results. The staff id is read first, as the accountant, because the route answers
  // for whoever asks.
  signIn("accountant");
  const QString staffId = textOf(test::run(app->client().get(u"/api/erp/staff/me"_s))["id"]);
  enterDemoSchool("principal");
  // The grant lists one staff record with one page, which is what makes the accountant a clerk of
  // the students' page alone.
  test::run(client->put(u"/api/erp/settings/employee_privileges"_s,
                        Json{{"value", {{"employees", Json::array({Json{{"id", ss(staffId)}, {"granted", {"admission::/students"}}}})}}}}));
  const auto [klass, sections] = classWithSections();
  ASSERT_FALSE(sections.empty());
  const QString className = fieldText(klass, "name");
  // the principal reads the register: the page given alone does not list it
  const auto feeStatusOf = [&](const QString &name) {
    // Collects the status of every row with the name; the callers join them with a comma, so a
    // duplicate row would read "a,b" and fail the comparison, and a missing row would read as
    // empty.
    QStringList out;
    for (const Json &r : test::run(ErpApi(client->fresh()).admissionsWhere(std::nullopt)))
      if (fieldText(r, "applicant_name") == name) out << fieldText(r, "fee_status");
    return out;
  };
  const auto invoicesOf = [&](const QString &student) {
    return ApiClient::items(test::run(client->fresh().get(u"/api/payments/invoices?limit=100&student_id="_s + student)));
  };
  // Fills in and saves one walk-in admission and returns the student's id, empty if none was made.
  // beforeSave runs when the form has loaded but is not yet sent, which lets a test change the
  // school's settings behind an open form.
  const auto admit = [&](const QString &name, const std::function<void()> &beforeSave) {
    auto *form = new AdmissionFormScreen(std::nullopt, &window);
    form->resize(window.size());
    form->show();
    waitFilled(form);
    form->lineField(u"name"_s)->setText(name);
    form->lineField(u"phone"_s)->setText(u"9845012366"_s);
    form->lineField(u"fatherName"_s)->setText(u"Suresh Iyer"_s);
    test::run(form->chooseClass(fieldText(klass, "id")));
    form->chooseSection(fieldText(form->classSections().front(), "id"));
    beforeSave();
    // Cleared just before the press, so the message read afterwards belongs to this admission and
    // not to the one before.
    clearLastSnack();
    QString admitted;
    QObject::connect(form, &AdmissionFormScreen::admitted, [&](const QString &id) { admitted = id; });
    // an admitted form closes itself: it is held weakly from the press on
    const QPointer<AdmissionFormScreen> held(form);
    form->saveButton()->click();
    // Ends when the id arrives, when the form is gone, or when an error shows. The weak pointer is
    // tested before it is used, because the form may be deleted while the wait runs.
    waitUntil([&] { return !admitted.isEmpty() || !held || (!held->saving() && !held->errorText().isEmpty()); });
    if (held) EXPECT_TRUE(held->errorText().isEmpty()) << held->errorText().toStdString();
    return admitted;
  };

  const QString first = admit(u"Rhea Iyer"_s, [] {});
  ASSERT_FALSE(first.isEmpty());
  EXPECT_EQ(lastSnack(), u"Student admitted ✓"_s);
  ASSERT_EQ(invoicesOf(first).size(), 1u);
  EXPECT_EQ(textOf(invoicesOf(first).at(0)["title"]), u"Admission Fee"_s);
  EXPECT_EQ(feeStatusOf(u"Rhea Iyer"_s).join(u','), u"admission_invoiced"_s);

  // the principal lowers the class's fee while the form is open: the fee it read is refused
  const QString second = admit(u"Kiran Iyer"_s, [&] {
    // The settings are read whole, changed in one class's fee and put back whole, so the other
    // settings are sent back as they were. The 500 written here is the ₹500 in the message
    // expected below.
    Json settings = test::run(client->get(u"/api/erp/settings/admission_settings"_s))["value"];
    settings["classFees"][ss(className)] = 500;
    test::run(client->put(u"/api/erp/settings/admission_settings"_s, Json{{"value", settings}}));
  });
  ASSERT_FALSE(second.isEmpty());
  // Compared as standard strings so that a mismatch prints as readable text. The message has two
  // parts: the admission stood, and the invoice alone was refused.
  EXPECT_EQ(lastSnack().toStdString(),
            QString(u"Student admitted ✓ The admission fee invoice could not be raised: An admission page raises no "
                    u"more than the admission fee for "_s +
                    className + u", ₹500."_s)
                .toStdString());
  EXPECT_TRUE(invoicesOf(second).empty());
  // The student exists but no invoice does, so the row says "not_started" where the first
  // admission's says "admission_invoiced".
  EXPECT_EQ(feeStatusOf(u"Kiran Iyer"_s).join(u','), u"not_started"_s);
}

// The form's own actions with the platform's pickers faked: files attached, a photo taken, and
// the guard that asks before unsaved work is lost.
class AdmissionFormActionsE2e : public AdmissionFormE2e {
protected:
  // The fakes go in after the base set-up and come out before the base tear-down, so they are in
  // place for the test body and do not reach the next test.
  void SetUp() override {
    AdmissionFormE2e::SetUp();
    fakes = test::installFakePlugins();
  }
  void TearDown() override {
    Plugins::resetForTest();
    AdmissionFormE2e::TearDown();
  }
  AdmissionFormScreen *newForm() {
    auto *form = new AdmissionFormScreen(std::nullopt, &window);
    form->resize(window.size());
    form->show();
    waitFilled(form);
    return form;
  }
  // Content of a chosen length for the size limits; the bytes are no real document, and the type
  // is judged by the name.
  static PickedFile fileOf(const QString &name, qsizetype size) { return {name, QByteArray(size, 'x'), {}}; }
  // A real encoded picture, since the photo button refuses bytes that are not an image.
  static QByteArray pngBytes() {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
  }
  // Hands the files to the fake picker before pressing the button. The wait ends when the number
  // of documents changes or a message shows; the old message is cleared first, or it would end the
  // wait at once.
  void attach(AdmissionFormScreen *form, std::vector<PickedFile> files) {
    const size_t before = form->documents().size();
    clearLastSnack();
    fakes.filePicker->nextMany = std::move(files);
    form->findChild<QPushButton *>(u"addFiles"_s)->click();
    waitUntil([&] { return form->documents().size() != before || !lastSnack().isEmpty(); });
  }
  static QDialog *confirmShown() { return openDialog(u"confirmDialog"_s); }
  test::FakePlugins fakes{};
};

TEST_F(AdmissionFormActionsE2e, AttachedFilesAreTypedByExtensionAndTheOversizedOneIsSkipped) {
  AdmissionFormScreen *form = newForm();
  // The limit is 1,048,576 bytes and includes that size: limit.docx, exactly as long, is kept,
  // while marks.pdf at 1536 × 1024 = 1,572,864 is skipped. The other three keep the order they
  // were picked in.
  attach(form, {fileOf(u"report.PDF"_s, 512 * 1024), fileOf(u"marks.pdf"_s, 1536 * 1024),
                fileOf(u"scan"_s, 900 * 1024), fileOf(u"limit.docx"_s, 1048576)});
  ASSERT_EQ(form->documents().size(), 3u);
  EXPECT_EQ(lastSnack(), u"Skipped marks.pdf — over 1MB"_s);
  EXPECT_EQ(fakes.filePicker->lastManyLimit, 1048576) << "the picker leaves a file past the limit unread";
  EXPECT_EQ(fakes.filePicker->asked.back().second,
            (QStringList{u"pdf"_s, u"doc"_s, u"docx"_s, u"jpg"_s, u"jpeg"_s}));
  EXPECT_EQ(form->documents()[0].name, u"report.PDF"_s);
  // "eHh4" is the base64 of "xxx", the first three filler bytes, so this checks that the content
  // itself is carried, and that the upper-case extension still counts as a PDF.
  EXPECT_TRUE(form->documents()[0].url.startsWith(u"data:application/pdf;base64,eHh4"_s));
  // "scan" has no extension and falls back to JPEG.
  EXPECT_EQ(form->documents()[1].type, u"image/jpeg"_s);
  EXPECT_EQ(form->documents()[2].type,
            u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s);

  // The extension is what follows the last dot, in any case. "pdf" has no dot and "form.pdf." has
  // nothing after its last one, so both fall back to JPEG, while ".jpg" and "old.Doc" are read
  // normally.
  const std::vector<std::pair<QString, QString>> types{{u"a.doc"_s, u"application/msword"_s},
                                                       {u".jpg"_s, u"image/jpeg"_s},
                                                       {u"pdf"_s, u"image/jpeg"_s},
                                                       {u"form.pdf."_s, u"image/jpeg"_s},
                                                       {u"old.Doc"_s, u"application/msword"_s}};
  for (const auto &[name, type] : types) EXPECT_EQ(admissions::admissionDocumentType(name), type) << name.toStdString();

  // the line's Remove takes out that document only
  QCoreApplication::processEvents(); // new lines show after a loop turn
  QList<QToolButton *> removes;
  for (QToolButton *b : form->findChildren<QToolButton *>())
    if (b->accessibleName() == u"Remove"_s && b->isVisible()) removes << b;
  ASSERT_EQ(removes.size(), 3);
  // The middle line is taken out, so report.PDF stays first and limit.docx moves up to index 1.
  removes[1]->click();
  ASSERT_EQ(form->documents().size(), 2u);
  EXPECT_EQ(form->documents()[1].name, u"limit.docx"_s);
}

// A new pupil's request carries ten documents of 1 MB: more are refused with a sentence as they
// are picked, and a full list opens no picker.
TEST_F(AdmissionFormActionsE2e, NoMoreDocumentsThanTheRequestCarries) {
  AdmissionFormScreen *form = newForm();
  std::vector<PickedFile> twelve;
  // Each file is exactly at the size limit and so allowed by size; the two that are dropped are
  // dropped for their number.
  for (int i = 0; i < 12; ++i) twelve.push_back(fileOf(u"doc%1.pdf"_s.arg(i), 1048576));
  attach(form, twelve);
  EXPECT_EQ(form->documents().size(), 10u);
  EXPECT_EQ(lastSnack(), u"Up to 10 documents an admission."_s);
  // A marker the fake picker would overwrite if it were asked. Still -1 after the press, it shows
  // that no picker opened.
  fakes.filePicker->lastManyLimit = -1;
  attach(form, {fileOf(u"more.pdf"_s, 10)});
  EXPECT_EQ(fakes.filePicker->lastManyLimit, -1) << "no picker for a full list";
  EXPECT_EQ(form->documents().size(), 10u);
  EXPECT_EQ(lastSnack(), u"Up to 10 documents an admission."_s);
}

TEST_F(AdmissionFormActionsE2e, LeavingAsksOnlyWhenSomethingWouldBeLost) {
  AdmissionFormScreen *form = newForm();
  QPointer<AdmissionFormScreen> alive(form);
  // handleBack returns false when the form has nothing to hold on to and may be left, and true
  // when it has taken the step itself and asks first.
  EXPECT_FALSE(form->handleBack()); // untouched: leaves without a question
  form->lineField(u"city"_s)->setText(u"   "_s);
  EXPECT_FALSE(form->dirty());
  // An added row counts as a change once a cell in it has text; a row of blanks, like a line of
  // spaces, is nothing to lose.
  form->addAcademicRow();
  EXPECT_FALSE(form->dirty());
  auto *course = form->findChild<QLineEdit *>(u"course"_s);
  course->setText(u"Class 5"_s);
  EXPECT_TRUE(form->dirty());
  // Emptying the cell makes the form unchanged again: dirty follows what the form holds now, not
  // whether it was ever touched.
  course->clear();
  EXPECT_FALSE(form->dirty());

  // attached files alone are something to lose
  attach(form, {fileOf(u"birth.pdf"_s, 1000)});
  ASSERT_EQ(form->documents().size(), 1u);
  EXPECT_TRUE(form->dirty());
  EXPECT_TRUE(form->handleBack());
  ASSERT_TRUE(waitUntil([] { return confirmShown() != nullptr; }));
  EXPECT_TRUE(shownTexts(confirmShown())
                  .contains(u"The details filled in on this form have not been saved. Leaving now loses them."_s));
  confirmShown()->findChild<QPushButton *>(u"confirmCancel"_s)->click(); // "Keep editing"
  ASSERT_TRUE(waitUntil([] { return confirmShown() == nullptr; }));
  // Lets whatever the answer queued run first, so a form wrongly closed by "Keep editing" has the
  // chance to go before it is checked.
  QCoreApplication::processEvents();
  ASSERT_TRUE(alive);
  EXPECT_EQ(form->documents().size(), 1u);

  EXPECT_TRUE(form->handleBack());
  ASSERT_TRUE(waitUntil([] { return confirmShown() != nullptr; }));
  confirmShown()->findChild<QPushButton *>(u"confirmOk"_s)->click(); // "Discard"
  // Either deleted or hidden counts as gone; the weak pointer makes both cases readable.
  EXPECT_TRUE(waitUntil([&] { return !alive || !alive->isVisible(); })); // gone from the stack

  // Cancel leaves a changed form at once, without the question
  AdmissionFormScreen *other = newForm();
  QPointer<AdmissionFormScreen> otherAlive(other);
  other->lineField(u"name"_s)->setText(u"Ira Das"_s);
  ASSERT_TRUE(other->dirty());
  other->cancelButton()->click();
  EXPECT_TRUE(waitUntil([&] { return !otherAlive || !otherAlive->isVisible(); }));
  EXPECT_EQ(confirmShown(), nullptr);
}

// A refused save leaves the form changed; "Discard" then leaves it at once, with no second question.
TEST_F(AdmissionFormActionsE2e, DiscardAfterAFailedSaveLeavesTheForm) {
  const auto [klass, sections] = classWithSections();
  ASSERT_FALSE(sections.empty());
  AdmissionFormScreen *form = newForm();
  QPointer<AdmissionFormScreen> alive(form);
  form->lineField(u"name"_s)->setText(u"Tara Nair"_s);
  form->lineField(u"phone"_s)->setText(u"9845012311"_s);
  form->lineField(u"fatherName"_s)->setText(u"Vinod Nair"_s);
  test::run(form->chooseClass(fieldText(klass, "id")));
  form->chooseSection(fieldText(form->classSections().front(), "id"));
  // The principal's address already belongs to a member of the school. Everything else is filled
  // in properly, so the refusal comes from the service and not from the form's own checks.
  form->lineField(u"email"_s)->setText(demoEmail("principal"));
  form->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !form->saving() && !form->errorText().isEmpty(); }));
  ASSERT_TRUE(form->dirty());

  // Leaves through the stack instead of handleBack, so the question is met on the way a pop takes.
  stack.pop(form);
  ASSERT_TRUE(waitUntil([] { return confirmShown() != nullptr; }));
  confirmShown()->findChild<QPushButton *>(u"confirmOk"_s)->click(); // "Discard"
  ASSERT_TRUE(waitUntil([&] { return !alive || !alive->isVisible(); }));
  // Gives a second question the time to appear before its absence is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(confirmShown(), nullptr) << "the question came back";
}

TEST_F(AdmissionFormActionsE2e, ThePhotoAndFilesTravelWithTheAdmittedStudent) {
  const auto [klass, sections] = classWithSections();
  ASSERT_FALSE(sections.empty());
  AdmissionFormScreen *form = newForm();
  auto *photoButton = form->findChild<QPushButton *>(u"photoButton"_s);
  // Each queued file answers one press of the photo button. The next press finds the queue empty,
  // which the fake treats as a cancelled picker.
  fakes.filePicker->nextFiles.push_back(PickedFile{u"me.png"_s, pngBytes(), {}});
  photoButton->click();
  ASSERT_TRUE(waitUntil([&] { return !form->photo().isEmpty(); }));
  // A PNG was picked, but the form holds a JPEG data URL: the picture is encoded again on its way
  // in.
  EXPECT_TRUE(form->photo().startsWith(u"data:image/jpeg;base64,"_s));
  EXPECT_EQ(photoButton->text(), u"Change photo"_s);
  const QString first = form->photo();
  photoButton->click(); // cancelled: the first photo stays
  QCoreApplication::processEvents();
  EXPECT_EQ(form->photo(), first);
  // The name says PNG and the bytes do not, so the refusal rests on the content and not on the
  // extension.
  fakes.filePicker->nextFiles.push_back(PickedFile{u"notes.png"_s, QByteArray("not a picture"), {}});
  clearLastSnack();
  photoButton->click(); // refused: its sentence, and the first photo stays
  ASSERT_TRUE(waitUntil([] { return !lastSnack().isEmpty(); }));
  EXPECT_EQ(form->photo(), first);

  attach(form, {fileOf(u"tc.pdf"_s, 2000)});
  form->lineField(u"name"_s)->setText(u"Tara Nair"_s);
  form->lineField(u"phone"_s)->setText(u"9845012311"_s);
  form->lineField(u"fatherName"_s)->setText(u"Vinod Nair"_s);
  test::run(form->chooseClass(fieldText(klass, "id")));
  form->chooseSection(fieldText(form->classSections().front(), "id"));

  // refused by the service before anything is made: its sentence, and the form as it was
  const QString taken = demoEmail("principal");
  form->lineField(u"email"_s)->setText(taken);
  form->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !form->saving() && !form->errorText().isEmpty(); }));
  // The form puts its own "Could not admit: " before the service's sentence, which names the
  // address.
  EXPECT_EQ(form->errorText(), u"Could not admit: "_s + taken + u" is already a member of this school."_s);
  EXPECT_TRUE(form->saveButton()->isEnabled());
  EXPECT_TRUE(form->cancelButton()->isEnabled());
  EXPECT_EQ(form->lineField(u"name"_s)->text(), u"Tara Nair"_s);
  EXPECT_EQ(form->photo(), first);
  EXPECT_EQ(form->documents().size(), 1u);

  // Dropping the e-mail removes the cause of the refusal and leaves the rest of the same form to
  // be sent again; it also means that no login is made.
  form->lineField(u"email"_s)->clear();
  QString admitted;
  QObject::connect(form, &AdmissionFormScreen::admitted, [&](const QString &id) { admitted = id; });
  form->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !admitted.isEmpty() || (!form->saving() && !form->errorText().isEmpty()); }))
      << form->errorText().toStdString();
  ASSERT_FALSE(admitted.isEmpty()) << form->errorText().toStdString();
  // no e-mail, so no sign-in to show: the form just closes with its message
  EXPECT_EQ(openDialog(u"admissionLogin"_s), nullptr);
  EXPECT_EQ(lastSnack(), u"Student admitted ✓"_s);

  const Json profile = studentById(admitted)["profile"];
  // The stored photo is the very text the form held before the refused save, so neither the
  // failure nor the second attempt altered it.
  EXPECT_EQ(fieldText(profile, "photoUrl"), first);
  ASSERT_TRUE(profile["documents"].is_array());
  ASSERT_EQ(profile["documents"].size(), 1u);
  EXPECT_EQ(fieldText(profile["documents"][0], "name"), u"tc.pdf"_s);
  EXPECT_EQ(fieldText(profile["documents"][0], "type"), u"application/pdf"_s);
}

} // namespace
namespace {

// Narrowed from a wide layout, the one-column grids take their height in the same loop turn:
// a picture taken then shows no field drawn over the next.
TEST_F(AdmissionFormE2e, NarrowingTheWindowLeavesNoFieldSqueezed) {
  auto *form = new AdmissionFormScreen(std::nullopt, &window);
  form->resize(window.size());
  form->show();
  waitFilled(form);
  // Lets the wide layout settle first, so the resize that follows is a true narrowing and not the
  // form's first layout.
  QTest::qWait(0);
  form->resize(390, 844);
  const QStringList keys{u"name"_s, u"dob"_s, u"phone"_s, u"email"_s};
  // the day of birth is a date control, the others typed lines
  const auto field = [&](const QString &key) -> QWidget * {
    // lineField gives null for the day of birth, so the date control is then looked for by its
    // object name.
    if (QLineEdit *line = form->lineField(key)) return line;
    return form->findChild<DateControl *>(key);
  };
  // Fields can sit in different parents, so their rectangles are brought into the form's
  // coordinates before they are compared.
  const auto rect = [&](QWidget *w) { return QRect(w->mapTo(form, QPoint()), w->size()); };
  // Takes the fields in neighbouring pairs, three pairs for four keys. The upper one must have at
  // least its minimum height and must end no lower than where the next begins.
  const auto laidOut = [&] {
    for (qsizetype i = 0; i + 1 < keys.size(); ++i) {
      QWidget *upper = field(keys[i]), *lower = field(keys[i + 1]);
      if (!upper || !lower || rect(upper).height() < upper->minimumSizeHint().height() || rect(upper).bottom() > rect(lower).top())
        return false;
    }
    return true;
  };
  // the grid takes its one column over a few rounds of layout, more of them on a busy machine
  (void)QTest::qWaitFor(laidOut, 5'000);
  // Repeats the conditions of laidOut as separate checks, so a layout that did not settle in time
  // fails with the field's name and the sizes.
  for (qsizetype i = 0; i + 1 < keys.size(); ++i) {
    QWidget *upper = field(keys[i]), *lower = field(keys[i + 1]);
    ASSERT_TRUE(upper && lower) << keys[i].toStdString();
    EXPECT_GE(rect(upper).height(), upper->minimumSizeHint().height()) << keys[i].toStdString();
    EXPECT_LE(rect(upper).bottom(), rect(lower).top()) << keys[i].toStdString();
  }
}

} // namespace
namespace {

// Pushed onto a window already shown, the grids take their columns as they first show: at 1280
// the Basic Information fields stand three to a row, every one of them laid out, before any class
// is picked.
TEST_F(AdmissionFormE2e, PushedWideTheFieldsStandInTheirColumns) {
  // The window has its size and is shown before the form exists, so the form gets no later resize
  // from the test that could correct its columns.
  window.resize(1280, 800);
  window.show();
  QTest::qWait(0);
  // Made without a parent, unlike the forms above: pushing it on the stack is what places it in
  // the window.
  auto *form = new AdmissionFormScreen(std::nullopt);
  stack.push(form);
  waitFilled(form);
  QTest::qWait(0);
  const QStringList keys{u"name"_s, u"phone"_s, u"email"_s, u"smartCard"_s, u"aadhar"_s, u"height"_s, u"weight"_s, u"pen"_s, u"apaar"_s};
  QSet<int> lefts;
  for (const QString &key : keys) {
    QLineEdit *line = form->lineField(key);
    ASSERT_TRUE(line) << key.toStdString();
    EXPECT_TRUE(line->isVisible()) << key.toStdString();
    EXPECT_GE(line->height(), line->minimumSizeHint().height()) << key.toStdString();
    // A third of 1280 is about 427, so a field in its column stays below 500, while one stretched
    // over the whole card would not.
    EXPECT_LT(line->width(), 500) << key.toStdString(); // a third of the card, not all of it
    lefts.insert(line->mapTo(form, QPoint()).x());
  }
  // Nine fields with three distinct left edges: they share three columns. Two columns would give
  // 2, and a field out of line would give 4.
  EXPECT_EQ(lefts.size(), 3);
}

} // namespace
