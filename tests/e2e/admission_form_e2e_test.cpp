// The admission form against the stand-in: an enquiry converted from the register becomes one
// student, marked converted in the register that shows it; a walk-in admission adds its own row.
#include "core/api/erp_api.h"
#include "core/app_state.h"
#include "core/values/field_read.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/admissions/admission_form_screen.h"
#include "features/common/kv_picker.h"
#include "features/students/admissions_model.h"
#include "features/students/admissions_screen.h"
#include "support/run_task.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace kavrel;
using namespace kavrel::e2e;
using admissions::AdmissionFormScreen;

namespace {

QDialog *openDialog(const QString &name) {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
  for (QWidget *w : QApplication::allWidgets())
    if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
  return nullptr;
}

AdmissionFormScreen *openForm() {
  for (QWidget *w : QApplication::allWidgets())
    if (auto *f = qobject_cast<AdmissionFormScreen *>(w)) return f;
  return nullptr;
}

// Pages shown in the window as the shell's stack shows them; going back deletes the page.
struct WindowStack : Navigator {
  QWidget *window = nullptr;
  void push(QWidget *page) override {
    page->setParent(window);
    page->resize(window->size());
    page->show();
  }
  bool canPop(const QWidget *) const override { return true; }
  void pop(QWidget *w) override {
    w->hide();
    w->deleteLater();
  }
  void popToRoot() override {}
};

class AdmissionFormE2e : public SignedInTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    signIn("principal");
    stack.window = &window;
    scope->navigator = &stack;
  }
  WindowStack stack;
  std::vector<Json> registerRows() {
    return test::run(ErpApi(app->client().fresh()).admissionsWhere(std::nullopt));
  }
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
      const std::vector<Json> sections = test::run(erp.sectionsOfClass(fieldText(c, "id")));
      if (!sections.empty()) return {c, sections};
    }
    return {};
  }
  void waitFilled(AdmissionFormScreen *form) {
    ASSERT_TRUE(waitUntil([&] { return form->state() == LoadingScreen::State::filled && form->saveButton(); }));
  }
};

TEST_F(AdmissionFormE2e, ConvertingAnEnquiryMakesOneStudentAndMarksTheEnquiry) {
  const auto [klass, sections] = classWithSections();
  ASSERT_FALSE(sections.empty());
  const QString className = fieldText(klass, "name");
  Json enquiry = Json::object();
  enquiry["applicant_name"] = "Meera Joshi";
  enquiry["academic_year"] = "2026-2027";
  enquiry["source"] = "website";
  enquiry["stage"] = "offer";
  enquiry["class_applied"] = ss(className);
  enquiry["parent_name"] = "Anil Joshi";
  enquiry["phone"] = "9845012399";
  enquiry["notes"] = "Asked about the bus";
  test::run(ErpApi(app->client()).createAdmission(enquiry));

  auto *reg = new students::AdmissionsScreen(students::admissionViews().front(), &window);
  reg->resize(window.size());
  reg->show();
  auto rowNamed = [&]() -> std::optional<Json> {
    for (const Json &r : reg->rows())
      if (fieldText(r, "applicant_name") == u"Meera Joshi"_s) return r;
    return std::nullopt;
  };
  ASSERT_TRUE(waitUntil([&] { return !reg->busy() && rowNamed(); }));
  reg->convert(*rowNamed());

  AdmissionFormScreen *form = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (form = openForm()) != nullptr; }));
  waitFilled(form);
  // pre-filled from the enquiry, its class chosen with its sections loaded, and nothing to discard yet
  EXPECT_EQ(form->lineField(u"name"_s)->text(), u"Meera Joshi"_s);
  EXPECT_EQ(form->lineField(u"fatherName"_s)->text(), u"Anil Joshi"_s);
  EXPECT_EQ(form->values().value(u"className"_s), className);
  EXPECT_EQ(form->classSections().size(), sections.size());
  EXPECT_FALSE(form->dirty());
  EXPECT_TRUE(shownTexts(form).join(u"\n"_s).contains(u"Converting enquiry APP-"_s));

  // the section is still to pick: the form says so and sends nothing
  form->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !form->errorText().isEmpty(); }));
  EXPECT_EQ(form->errorText(), u"Section is required — pick the section this student joins."_s);
  EXPECT_EQ(rowsNamed(u"Meera Joshi"_s).size(), 1u);

  form->chooseSection(fieldText(form->classSections().front(), "id"));
  form->lineField(u"email"_s)->setText(u"meera.joshi@family.example"_s);
  EXPECT_TRUE(form->errorText().isEmpty()); // typing clears the message
  QString admitted;
  QObject::connect(form, &AdmissionFormScreen::admitted, [&](const QString &id) { admitted = id; });
  form->saveButton()->click();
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
  EXPECT_TRUE(fieldText(*rowNamed(), "notes").startsWith(u"Asked about the bus\nConverted to admission ADM"_s));
  const std::vector<Json> rows = rowsNamed(u"Meera Joshi"_s);
  ASSERT_EQ(rows.size(), 1u); // no second, walk-in row
  EXPECT_EQ(fieldText(rows.front(), "source"), u"website"_s);

  const Json student = studentById(admitted);
  EXPECT_EQ(fieldText(student, "first_name"), u"Meera"_s);
  EXPECT_TRUE(fieldText(student, "admission_no").startsWith(u"ADM"_s));
  EXPECT_TRUE(QRegularExpression(u"^REG-\\d{4}-\\d{8}$"_s)
                  .match(fieldText(student["profile"], "regNo"))
                  .hasMatch());
  EXPECT_EQ(fieldText(student["profile"], "loginEmail"), u"meera.joshi@family.example"_s);

  // converting the same enquiry again is refused before anything is made
  auto *again = new AdmissionFormScreen(fieldText(rows.front(), "id"), &window);
  again->show();
  waitFilled(again);
  again->lineField(u"phone"_s)->setText(u"9845012399"_s);
  again->chooseSection(fieldText(again->classSections().front(), "id"));
  again->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !again->errorText().isEmpty() && !again->saving(); }));
  EXPECT_EQ(again->errorText(), u"This enquiry was already converted to a student."_s);
}

TEST_F(AdmissionFormE2e, AWalkInAdmissionAddsAStudentAndItsRegisterRow) {
  const auto [klass, sections] = classWithSections();
  ASSERT_FALSE(sections.empty());
  auto *form = new AdmissionFormScreen(std::nullopt, &window);
  form->resize(window.size());
  form->show();
  waitFilled(form);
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
  QTest::keyClicks(form->lineField(u"phone"_s), u"+91 98450-12377"_s);
  EXPECT_EQ(form->lineField(u"phone"_s)->text(), u"9845012377"_s);
  form->lineField(u"fatherName"_s)->setText(u"Arun Sen"_s);
  test::run(form->chooseClass(fieldText(klass, "id")));
  EXPECT_FALSE(form->sectionsLoading());
  const QString sectionId = fieldText(form->classSections().front(), "id");
  form->chooseSection(sectionId);
  EXPECT_TRUE(form->dirty());

  QString admitted;
  QObject::connect(form, &AdmissionFormScreen::admitted, [&](const QString &id) { admitted = id; });
  QTest::keyClick(form->lineField(u"fatherName"_s), Qt::Key_Return); // Enter saves
  ASSERT_TRUE(waitUntil([&] { return !admitted.isEmpty() || (!form->saving() && !form->errorText().isEmpty()); }))
      << form->errorText().toStdString();
  ASSERT_FALSE(admitted.isEmpty()) << form->errorText().toStdString();

  const Json student = studentById(admitted);
  EXPECT_EQ(fieldText(student, "last_name"), u"Sen"_s);
  EXPECT_EQ(fieldText(student, "section_id"), sectionId);
  const std::vector<Json> rows = rowsNamed(u"Kabir Sen"_s);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(fieldText(rows.front(), "source"), u"walk_in"_s);
  EXPECT_EQ(fieldText(rows.front(), "stage"), u"enrolled"_s);
  EXPECT_EQ(fieldText(rows.front(), "enrolled_student_id"), admitted);
}

} // namespace
