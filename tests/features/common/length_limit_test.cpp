// A field's length limit keeps what is typed whole, says how far over it is, and holds back what
// would send it: any write of the form that holds it, and the accept of its dialog.
#include "core/net/api_error.h"
#include "features/common/kv_controls.h"
#include "features/common/length_limit.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "platform/dialog_wait.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;

namespace {

QLabel *badgeOf(QWidget *field) { return field->findChild<QLabel *>(u"lengthOver"_s); }

TEST(LengthLimit, KeepsTheTextWholeAndSaysHowFarOver) {
  QWidget form;
  auto *name = new QLineEdit(&form);
  limitLength(name, 10, u"Name"_s);
  auto *notes = new QPlainTextEdit;
  new FieldLabel(u"Notes"_s, notes, &form); // named by its caption
  limitLength(notes, 5);
  form.show();

  QTest::keyClicks(name, u"Sharma & Sons"_s);
  EXPECT_EQ(name->text(), u"Sharma & Sons"_s) << "no key dropped";
  const QString sentence = u"Name can be at most 10 characters (13 typed)"_s;
  ASSERT_TRUE(badgeOf(name));
  EXPECT_TRUE(badgeOf(name)->isVisible());
  EXPECT_EQ(badgeOf(name)->text(), u"13/10"_s);
  EXPECT_EQ(lengthProblem(name), sentence);
  EXPECT_EQ(name->toolTip(), plainToolTip(sentence));
  EXPECT_EQ(name->accessibleDescription(), sentence);
  EXPECT_EQ(firstLengthProblem(&form), sentence);

  notes->setPlainText(u"a pasted note"_s);
  EXPECT_EQ(notes->toPlainText(), u"a pasted note"_s);
  EXPECT_EQ(lengthProblem(notes), u"Notes can be at most 5 characters (13 typed)"_s);

  // back inside the limit nothing is said, and the form's next problem comes forward
  name->setText(u"Sharma"_s);
  EXPECT_FALSE(badgeOf(name)->isVisible());
  EXPECT_EQ(lengthProblem(name), std::nullopt);
  EXPECT_TRUE(name->toolTip().isEmpty());
  EXPECT_EQ(firstLengthProblem(&form), lengthProblem(notes));
  notes->setPlainText(u"short"_s);
  EXPECT_EQ(firstLengthProblem(&form), std::nullopt);
  EXPECT_EQ(lengthLimit(name), 10);
  EXPECT_EQ(lengthLimit(&form), 0);
}

TEST(LengthLimit, AWriteOfAFormHoldingTextTooLongIsRefusedAndNothingIsSent) {
  auto fake = std::make_shared<FakeTransport>();
  ApiClient client(fake);
  const QString path = u"/api/erp/notes"_s;
  fake->reply("POST", path, 201, Json{{"id", "n1"}});
  QWidget form;
  auto *name = new QLineEdit(&form);
  limitLength(name, 10, u"Name"_s);
  name->setText(u"Sharma & Sons Ltd"_s);

  try {
    run(once(&form, client).post(path, Json{{"name", "Sharma & Sons Ltd"}}));
    ADD_FAILURE() << "the write went through";
  } catch (const ApiError &e) {
    EXPECT_EQ(e.status, 422);
    EXPECT_EQ(e.message, u"Name can be at most 10 characters (17 typed)"_s);
  }
  EXPECT_EQ(fake->count("POST", path), 0);
  EXPECT_EQ(name->text(), u"Sharma & Sons Ltd"_s);

  // a closed dialog left behind is no part of the form any more
  auto *dialog = new QDialog(&form);
  auto *left = new QLineEdit(dialog);
  limitLength(left, 3);
  left->setText(u"abcdef"_s);
  name->setText(u"Sharma"_s);
  run(once(&form, client).post(path, Json{{"name", "Sharma"}}));
  EXPECT_EQ(fake->count("POST", path), 1);
}

// Only a write that sends the text is refused: a row action of the same screen goes, and a
// search box past its limit holds back nothing, not even the form's own check.
TEST(LengthLimit, TextTooLongHoldsBackOnlyTheWritesThatSendIt) {
  auto fake = std::make_shared<FakeTransport>();
  ApiClient client(fake);
  const QString path = u"/api/erp/notes"_s;
  fake->reply("POST", path, 201, Json{{"id", "n1"}});
  QWidget screen;
  auto *notes = new QPlainTextEdit(&screen);
  limitLength(notes, 8, u"Notes"_s);
  notes->setPlainText(u"Line one\n\"quoted\""_s);
  auto *search = new QLineEdit(&screen);
  limitSearchLength(search, 5);
  search->setText(u"Sharma family"_s);

  const struct {
    Json body;
    bool refused;
  } writes[] = {{Json{{"status", "approved"}}, false},
                {Json{{"student", {{"notes", "Line one\n\"quoted\""}}}}, true},
                {Json{{"q", "Sharma family"}}, false}};
  for (const auto &w : writes) {
    SCOPED_TRACE(w.body.dump());
    bool refused = false;
    try {
      run(once(&screen, client).post(path, w.body));
    } catch (const ApiError &e) {
      refused = true;
      EXPECT_EQ(e.message, u"Notes can be at most 8 characters (17 typed)"_s);
    }
    EXPECT_EQ(refused, w.refused);
  }
  EXPECT_EQ(fake->count("POST", path), 2);

  notes->setPlainText(u"Short"_s);
  EXPECT_EQ(firstLengthProblem(&screen), std::nullopt) << "a search box's limit is its own";
  EXPECT_FALSE(badgeOf(search)->isHidden()); // the box itself still says it is over
}

TEST(LengthLimit, ADialogAcceptedWithTextTooLongStaysOpenWithIt) {
  QWidget window;
  auto *dialog = new QDialog(&window);
  auto *reason = new QLineEdit(dialog);
  limitLength(reason, 5, u"Reason"_s);
  int result = -1;
  auto waiter = [](QDialog *d, int *result) -> QCoro::Task<void> { *result = co_await openAndWait(d); }(dialog, &result);
  settle();
  reason->setText(u"far too long"_s);
  dialog->accept();
  settle();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(result, -1) << "the caller still waits";
  EXPECT_EQ(reason->text(), u"far too long"_s);

  reason->setText(u"short"_s);
  dialog->accept();
  settle();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(result, QDialog::Accepted);
}

} // namespace
