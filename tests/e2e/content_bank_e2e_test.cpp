// The shared syllabus bank against the stand-in: the platform administrator uploads a file to a
// subject and retires it, the principal accepts the suggested matches of the school's subjects,
// and a teacher opens a chapter of a matched subject with its notes.
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/courses/content_bank_screen.h"
#include "features/courses/content_library_body.h"
#include "features/courses/syllabus_bank_body.h"
#include "features/courses/syllabus_notes_body.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace kavrel::e2e {
namespace {

using namespace kavrel::courses;

class ContentBankE2e : public SignedInTest {
protected:
  void SetUp() override {
    SignedInTest::SetUp();
    fakes = test::installFakePlugins();
  }
  void TearDown() override {
    // A test that stops at a failed assertion can leave the retire question on screen. Rejecting
    // it and letting events settle gives the waiting call its answer before the plugins go.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible()) d->reject();
    test::settle();
    Plugins::resetForTest();
  }
  template <typename Body> Body *open(ContentBankMode mode) {
    auto *screen = new ContentBankScreen(mode, &window);
    screen->resize(window.size());
    screen->show();
    // The cast is unchecked, so the type named by the test must be the body of that mode: library
    // with ContentLibraryBody, bank with SyllabusBankBody, syllabus with SyllabusNotesBody.
    // Nothing is waited for here.
    return static_cast<Body *>(screen->body());
  }
  test::FakePlugins fakes;
};

TEST_F(ContentBankE2e, PlatformAdministratorUploadsAFileAndRetiresIt) {
  app = std::make_unique<AppState>(AppState::Options{
      std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()), &storage, dir.path()});
  test::run(app->session().loginWithEmail(demoEmail("superadmin"), demoPassword(), false));
  scope->session = &app->session();
  scope->attach(&window);
  window.resize(1280, 800);
  window.show();
  auto *lib = open<ContentLibraryBody>(ContentBankMode::library);
  ASSERT_TRUE(waitUntil([&] { return !lib->rowsLoading() && !lib->rows().empty(); }));
  // Picked from the widest to the narrowest, with time to settle in between, as each choice
  // narrows the next.
  lib->pickBoard(u"cbse"_s);
  test::settle();
  lib->pickClass(u"9"_s);
  test::settle();
  lib->pickSubject(u"cbse-9-science"_s);
  ASSERT_TRUE(waitUntil([&] { return !lib->rowsLoading(); }));
  // Counted after the subject is picked, so the one extra row expected later is a row of this
  // subject.
  const size_t before = lib->rows().size();

  // Has to be queued before chooseFile() runs, which takes its file from the fake picker.
  fakes.filePicker->nextFiles.push_back(PickedFile{u"motion-notes.pdf"_s, QByteArray("%PDF-1.4 motion")});
  test::run(lib->chooseFile());
  lib->titleField()->setText(u"  Motion in pictures "_s);
  test::run(lib->upload());
  EXPECT_EQ(lastSnack(), u"Uploaded"_s);
  ASSERT_TRUE(waitUntil([&] { return !lib->rowsLoading() && lib->rows().size() == before + 1; }));
  const LibraryAdminFile added = lib->rows().front();
  EXPECT_EQ(added.title, u"Motion in pictures"_s);
  EXPECT_EQ(added.status, u"published"_s);
  // The size is that of the bytes above: "%PDF-1.4" is 8, the blank 1 and "motion" 6.
  EXPECT_EQ(added.sizeBytes, 15);

  // Started but not yet run to its end, because it waits for the answer to a dialog. Running it to
  // completion here would block before the test could accept.
  auto retiring = lib->retire(added);
  QDialog *ask = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible()) ask = d;
    return ask != nullptr;
  }));
  ask->accept();
  test::run(std::move(retiring));
  ASSERT_TRUE(waitUntil([&] { return !lib->rowsLoading(); }));
  // Retiring keeps the file in the list, still in first place, and changes its status.
  EXPECT_TRUE(lib->rows().front().retired());
}

TEST_F(ContentBankE2e, PrincipalAcceptsTheSuggestedMatches) {
  signIn("principal");
  auto *bank = open<SyllabusBankBody>(ContentBankMode::bank);
  ASSERT_TRUE(waitUntil([&] { return bank->loadCount() > 0 && !bank->isBusy(); }));
  ASSERT_TRUE(bank->suggestions().board);
  const qint64 mapped = bank->suggestions().mappedCount;
  const auto accept = bank->acceptable();
  ASSERT_FALSE(accept.empty()) << "the demo school leaves some exact matches to accept";
  test::run(bank->save(accept));
  EXPECT_TRUE(lastSnack().endsWith(u" matched"_s));
  ASSERT_TRUE(waitUntil([&] { return !bank->isBusy(); }));
  // With 4 subjects matched before and 3 accepted, 7 must be matched now, and none of the accepted
  // ones may be offered again.
  EXPECT_EQ(bank->suggestions().mappedCount, mapped + qint64(accept.size()));
  EXPECT_TRUE(bank->acceptable().empty());
}

TEST_F(ContentBankE2e, TeacherOpensAChapterWithItsNotes) {
  signIn("teacher");
  auto *notes = open<SyllabusNotesBody>(ContentBankMode::syllabus);
  ASSERT_TRUE(waitUntil([&] { return !notes->busy() && notes->state() != LoadingScreen::State::loading; }));
  ASSERT_FALSE(notes->subjects().empty());
  ASSERT_TRUE(notes->chapters());
  // The chapters part exists before its syllabus has arrived, so this needs a wait of its own
  // before the first tile is taken.
  ASSERT_TRUE(waitUntil([&] { return notes->chapters()->syllabus().has_value(); }));
  ChapterTile *first = notes->chapters()->shownTiles().front();
  first->toggle();
  ASSERT_TRUE(waitUntil([&] { return shownTexts(first).contains(u"In short"_s); }));
}

} // namespace
} // namespace kavrel::e2e
