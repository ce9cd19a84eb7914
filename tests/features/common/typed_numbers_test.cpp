// Number fields of forms refuse a typed word with their reader's sentence and send nothing.
#include "features/common/common_fixture.h"
#include "features/fees/note_dialog.h"
#include "features/results/merit_awards_sheet.h"
#include "features/transport/ht_charges.h"
#include "support/fake_plugins.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace kavrel {
namespace {

using namespace Qt::StringLiterals;

// Signs in and shows the window before each test, so forms open over a live session and their
// requests can be counted.
struct TypedNumbers : ::testing::Test {
  test::ScopedWindow sw;
  test::FakePlugins fakes;
  void SetUp() override {
    fakes = test::installFakePlugins();
    sw.signIn(1);
    sw.window.show();
  }
  // The fake plugins are installed process-wide, so they are taken out again before another test
  // runs.
  void TearDown() override { Plugins::resetForTest(); }
  // Counts requests other than GET, leaving out the sign-in and tenancy paths, so SetUp's own
  // traffic does not count as a form's write. A POST to a fees path would make it 1.
  qsizetype writes() const {
    qsizetype n = 0;
    for (const HttpRequest &r : sw.fake->requests) n += r.method != "GET" && !test::FakeTransport::pathOf(r).startsWith(u"/api/auth"_s) &&
                                                       !test::FakeTransport::pathOf(r).startsWith(u"/api/tenancy"_s);
    return n;
  }
};

// Each case types `typed` into its form's number field, tries to send, and answers the sentence shown.
TEST_F(TypedNumbers, AWordInANumberFieldIsRefusedWithItsSentence) {
  struct Case {
    const char *what;
    QString typed, sentence;
    std::function<QString(test::ScopedWindow &, const QString &)> tryIt;
  } cases[] = {
      {"a cheque's bounce charge", u"six"_s, u"Bounce charge must be a number"_s,
       [](test::ScopedWindow &w, const QString &typed) {
         fees::NoteDialogArgs args{.title = u"Cheque bounced"_s, .confirm = u"Mark bounced"_s, .fieldLabel = u"Reason"_s};
         args.amountLabel = u"Bounce charge (₹)"_s;
         args.names.dialog = u"noteDialog"_s;
         // The dialog is already up while its answer is pending, so the task is held here and
         // finished only after the dialog closes.
         auto asking = fees::askNote(&w.window, args);
         test::settle(5);
         QDialog *d = w.window.findChild<QDialog *>(u"noteDialog"_s);
         if (!d) return u"no dialog"_s;
         d->findChild<QLineEdit *>(u"noteField"_s)->setText(u"Insufficient funds"_s);
         d->findChild<QLineEdit *>(u"noteAmount"_s)->setText(typed);
         const QList<QPushButton *> buttons = d->findChildren<QPushButton *>();
         for (QPushButton *b : buttons)
           if (b->text() == u"Mark bounced"_s) b->click();
         test::settle(5);
         // Whether the dialog stayed open has to be read before reject() below, which closes it
         // whatever the form decided.
         const bool open = d->isVisible();
         auto *problem = d->findChild<QLabel *>(u"noteAmountProblem"_s);
         // The label can exist while hidden, so its text counts only when it is shown within the
         // dialog. Otherwise the result is empty and fails the comparison.
         const QString said = problem && problem->isVisibleTo(d) ? problem->text() : QString();
         // the reason typed is still there to send once the charge reads
         const bool kept = d->findChild<QLineEdit *>(u"noteField"_s)->text() == u"Insufficient funds"_s;
         d->reject();
         // Rejecting lets the pending call end. It must give no answer, since an answer would mean
         // the typed word had been accepted.
         const std::optional<fees::NoteAnswer> answer = test::run(std::move(asking));
         return open && kept && !answer ? said : u"closed"_s;
       }},
      {"the merit awards' distinction", u"six"_s, u"Distinction must be a number"_s,
       [](test::ScopedWindow &w, const QString &typed) {
         auto *sheet = new results::MeritAwardsSheet(u"e1"_s, u"HY · Class 5"_s, &w.window);
         sheet->show();
         sheet->distinctionField()->setText(typed);
         test::run(sheet->run(true));
         // The sentence is copied out before the sheet that holds it is deleted.
         const QString said = sheet->errorText();
         delete sheet;
         return said;
       }},
      {"a hostel room charge", u"six"_s, u"Room charge must be a number"_s,
       [](test::ScopedWindow &w, const QString &typed) {
         auto *box = new hostel::ChargesBox(&w.window);
         box->room()->setText(typed);
         // The mess charge is a good number, so a problem reported here can only come from the
         // room charge.
         box->mess()->setText(u"1200"_s);
         const QString said = box->problem();
         delete box;
         return said;
       }},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.tryIt(sw, c.typed), c.sentence);
    // The window is shared by the cases, so the count runs across them, and a write sent by an
    // earlier form would still show here.
    EXPECT_EQ(writes(), 0);
  }
}

} // namespace
} // namespace kavrel
