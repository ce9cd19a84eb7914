// The content bank screen on a scripted service: the library's picker cascade and the answers
// it drops, the upload's checks and fields, retiring a file; the syllabus bank's board, counts
// and saved matches; the staff's chapters, their search, their one notes read and downloads.
#include "e2e/screen_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/snack.h"
#include "features/common/tap_frame.h"
#include "features/courses/content_bank_screen.h"
#include "features/courses/content_library_body.h"
#include "features/courses/syllabus_bank_body.h"
#include "features/courses/syllabus_notes_body.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::courses {
namespace {

using test::run;
using test::settle;

// Root of the library's paths. Scripted answers and request counts are both built on it, so they
// match on the exact text, query included.
const QString kLib = u"/api/content/library"_s;

// Base of the three groups of tests below. It puts a table of scripted replies in front of the
// fake service, opens a screen in a given mode and finds what is shown on it. A test changes the
// service simply by replacing an entry of the table.
struct ContentBank : ::testing::Test {
  test::ScopedWindow sw;
  test::FakePlugins fakes;
  QHash<QString, test::Scripted> answers; // "METHOD path?query" -> the reply, until replaced

  void SetUp() override {
    fakes = test::installFakePlugins();
    clearLastSnack();
    sw.signIn(1);
    // Sign-in has sent requests of its own, so they are dropped here and the counts in the tests
    // start from nought.
    sw.fake->requests.clear();
    // The old handler is copied before it is replaced. Requests the table does not know fall
    // through to it, and calling the live handler instead would recurse without end.
    auto auth = sw.fake->handler;
    sw.fake->handler = [this, auth](const HttpRequest &r) -> test::Scripted {
      // The key is the method, a space and the path with its query, so the same path with another
      // offering or language is a different entry.
      const QString key = QString::fromLatin1(r.method) + u' ' + test::FakeTransport::pathOf(r);
      if (answers.contains(key)) return answers.value(key);
      return auth(r);
    };
  }
  // Inserting under a key already present replaces the reply, which lets a test turn a success
  // into a failure halfway through.
  void answer(const QByteArray &method, const QString &path, int status, const Json &body) {
    answers.insert(QString::fromLatin1(method) + u' ' + path, test::Scripted{status, QByteArray::fromStdString(body.dump())});
  }
  // For replies that are not JSON, such as the bytes of a downloaded file.
  void answerText(const QByteArray &method, const QString &path, int status, const QByteArray &body) {
    answers.insert(QString::fromLatin1(method) + u' ' + path, test::Scripted{status, body});
  }
  void TearDown() override { Plugins::resetForTest(); }
  // Body must be the type that the mode builds, because the cast is not checked. The screen
  // belongs to the window, so tests need not delete it. Replies have to be scripted before this
  // call, since opening already reads.
  template <typename Body> Body *open(ContentBankMode mode) {
    // each screen here reads what this test scripted, not what an earlier one cached
    sw.client.clearCache();
    auto *screen = new ContentBankScreen(mode, &sw.window);
    screen->resize(390, 800);
    sw.window.show();
    screen->show();
    settle(80);
    return static_cast<Body *>(screen->body());
  }
  int sent(const QByteArray &method, const QString &path) const { return sw.fake->count(method, path); }
  std::vector<HttpRequest> writes(const QByteArray &method) const {
    std::vector<HttpRequest> out;
    for (const auto &r : sw.fake->requests)
      if (r.method == method) out.push_back(r);
    return out;
  }
  // Polls until a top-level dialog is visible, and gives null if the wait ends without one, so
  // callers assert on the result before using it.
  static QDialog *waitForDialog() {
    QDialog *found = nullptr;
    e2e::waitUntil([&] {
      for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible()) found = d;
      return found != nullptr;
    });
    return found;
  }
  static QStringList texts(QWidget *w) {
    settle();
    return e2e::shownTexts(w);
  }
  // Controls drawn anew leave the old ones hidden until they are deleted: the shown one.
  template <typename T> static T *shown(QWidget *root, const QString &name) {
    // Waits for pending redraws first, or the control about to be replaced could be the one
    // returned.
    settle();
    for (T *w : root->findChildren<T *>(name))
      if (w->isVisibleTo(root)) return w;
    return nullptr;
  }
};

// ---- the library ----

struct Library : ContentBank {
  // The base goes first because it installs the handler that serves these replies. The two boards
  // differ in their classes, 9 and 10 against 6, so a test can tell whose answer is on the screen.
  void SetUp() override {
    ContentBank::SetUp();
    answer("GET", kLib + u"/boards"_s, 200, Json{{"boards", Json::array({Json{{"code", "cbse"}, {"name", "CBSE"}},
                                                                                Json{{"code", "icse"}, {"name", "ICSE"}}})}});
    answer("GET", kLib + u"/boards/cbse/classes"_s, 200, Json{{"classes", Json::array({9, 10})}});
    answer("GET", kLib + u"/boards/icse/classes"_s, 200, Json{{"classes", Json::array({6})}});
    answer("GET", kLib + u"/boards/cbse/classes/9/subjects?lang=en"_s, 200,
                   Json{{"subjects", Json::array({Json{{"offering", "cbse-9-science"}, {"subject", "science"}, {"title", "Science"}, {"chapters", 6}}})}});
    answer("GET", kLib + u"/syllabus/cbse-9-science?lang=en"_s, 200,
                   Json{{"offering", "cbse-9-science"}, {"chapters", Json::array({Json{{"id", "ch3"}, {"position", 3}, {"title", "Force and Motion"}}})}});
    // One published file without a chapter and one retired file with a chapter, so both forms of a
    // row are drawn from a single reply.
    answer("GET", kLib + u"/admin/resources"_s, 200,
                   Json{{"resources", Json::array({Json{{"id", "f1"}, {"offering", "cbse-9-science"}, {"title", "Worked examples"},
                                                        {"kind", "notes"}, {"audience", "parents"}, {"status", "published"}, {"size_bytes", 2048}},
                                                   Json{{"id", "f2"}, {"offering", "cbse-8-mathematics"}, {"title", "Old paper"},
                                                        {"kind", "sample_paper"}, {"audience", "both"}, {"status", "retired"},
                                                        {"chapter_code", "Ch 2"}}})}});
    // The filtered list is empty on purpose: 0 rows means the filter was applied, 2 rows means it
    // was not.
    answer("GET", kLib + u"/admin/resources?offering=cbse-9-science"_s, 200, Json{{"resources", Json::array()}});
  }
  // Opens a new screen unless given one. It settles after each pick because the next level's
  // choices come from the service's reply to the one before.
  ContentLibraryBody *chooseScience(ContentLibraryBody *lib = nullptr) {
    if (!lib) lib = open<ContentLibraryBody>(ContentBankMode::library);
    lib->pickBoard(u"cbse"_s);
    settle();
    lib->pickClass(u"9"_s);
    settle();
    lib->pickSubject(u"cbse-9-science"_s);
    settle();
    return lib;
  }
};

// Walks the cascade down to a subject and then changes the board, counting requests on the way.
// The counts catch needless reads, and the row numbers show which list is in place.
TEST_F(Library, CascadeReadsEachLevelOnceAndAnotherBoardClearsTheSubject) {
  auto *lib = open<ContentLibraryBody>(ContentBankMode::library);
  EXPECT_EQ(sent("GET", kLib + u"/boards"_s), 1);
  EXPECT_EQ(sent("GET", kLib + u"/admin/resources"_s), 1);
  ASSERT_EQ(lib->rows().size(), 2u);
  // the rows read what the service gave: no chapter shows as a dash, an unknown audience as sent
  const QStringList shown = texts(lib);
  // The parts are offering, chapter, kind, audience and size: no chapter gives the dash, "parents"
  // passes through as it came, and 2048 bytes read as 2 KB.
  EXPECT_TRUE(shown.contains(u"cbse-9-science · — · Notes · parents · 2 KB"_s)) << shown.join(u" | "_s).toStdString();
  const auto rows = lib->findChildren<QWidget *>(u"adminFileRow"_s);
  ASSERT_EQ(rows.size(), 2);
  // Row order follows the reply, so index 0 is the published file and index 1 the retired one.
  EXPECT_TRUE(rows[0]->findChild<QToolButton *>(u"retireFile"_s));
  EXPECT_FALSE(rows[1]->findChild<QToolButton *>(u"retireFile"_s)) << "a retired file offers no retirement";
  EXPECT_TRUE(rows[1]->property("retired").toBool());

  // The same screen is passed in, so the counts go on from the opening read and do not include a
  // second screen's.
  chooseScience(lib);
  EXPECT_EQ(sent("GET", kLib + u"/admin/resources?offering=cbse-9-science"_s), 1);
  EXPECT_TRUE(lib->rows().empty());
  EXPECT_EQ(sent("GET", kLib + u"/syllabus/cbse-9-science?lang=en"_s), 1);
  EXPECT_EQ(lib->findChild<KvCard *>(u"libraryFiles"_s)->titleLabel()->text(), u"Files in cbse-9-science"_s);
  // the same subject again reads nothing
  lib->pickSubject(u"cbse-9-science"_s);
  // Settling gives a repeated read the time to be sent. Without it the unchanged counts below
  // would prove nothing.
  settle();
  EXPECT_EQ(sent("GET", kLib + u"/admin/resources?offering=cbse-9-science"_s), 1);
  EXPECT_EQ(sent("GET", kLib + u"/syllabus/cbse-9-science?lang=en"_s), 1);

  // The subject chosen belongs to the old board, so the offering has to empty with it, and the
  // title and rows go back to the unfiltered list.
  lib->pickBoard(u"icse"_s);
  settle();
  EXPECT_TRUE(lib->offering().isEmpty());
  EXPECT_EQ(lib->rows().size(), 2u) << "the rows are read again without a filter";
  EXPECT_EQ(lib->findChild<KvCard *>(u"libraryFiles"_s)->titleLabel()->text(), u"Everything uploaded"_s);
}

TEST_F(Library, RefreshReadsBoardsAndRowsPastTheCache) {
  auto *lib = open<ContentLibraryBody>(ContentBankMode::library);
  // Opening has read both lists once. A refresh answered from the cache would leave the counts at
  // 1, so 2 shows that the service was asked again.
  lib->refreshButton()->click();
  settle();
  EXPECT_EQ(sent("GET", kLib + u"/boards"_s), 2);
  EXPECT_EQ(sent("GET", kLib + u"/admin/resources"_s), 2);
}

TEST_F(Library, AnAnswerForABoardNoLongerChosenIsDropped) {
  auto *lib = open<ContentLibraryBody>(ContentBankMode::library);
  // No settle between the two picks, so the first board's classes are still on their way when the
  // second is chosen.
  lib->pickBoard(u"cbse"_s);
  lib->pickBoard(u"icse"_s); // before the first answer arrives
  settle();
  QStringList classes;
  // The pickers carry no object name here, so the class one is found by its accessible name.
  for (auto *p : lib->findChildren<KvPicker *>())
    if (p->combo()->accessibleName() == u"Class")
      for (int i = 0; i < p->combo()->count(); ++i) classes << p->combo()->itemText(i);
  // Had the late answer been taken, classes 9 and 10 would be listed too, or in place of 6.
  EXPECT_EQ(classes, QStringList{u"Class 6"_s});
}

TEST_F(Library, UploadChecksInOrderAndSendsOnlyWhatWasGiven) {
  auto *lib = open<ContentLibraryBody>(ContentBankMode::library);
  // With no file, board or subject given, the missing file is the one reported, so that check
  // comes first.
  run(lib->upload());
  EXPECT_EQ(lib->formError(), u"Choose a file first."_s);
  // Exactly 1024 x 1024 bytes, which reads as 1.0 MB. The name has no extension, yet the next
  // upload complains of the missing subject, so the kind of file is checked last.
  fakes.filePicker->nextFiles.push_back(PickedFile{u"notes"_s, QByteArray(1048576, 'x')});
  run(lib->chooseFile());
  EXPECT_TRUE(texts(lib).contains(u"notes · 1.0 MB"_s)) << texts(lib).join(u" | "_s).toStdString();
  EXPECT_FALSE(lib->formError()) << "a new file clears the error";
  run(lib->upload());
  EXPECT_EQ(lib->formError(), u"Choose the board, class and subject first."_s);

  // This opens a second screen, so the file chosen on the first one is not carried over.
  lib = chooseScience();
  const QString refused = u"That kind of file isn't accepted. PDF, Word, PowerPoint, text or an image."_s;
  // No dot, nothing before the dot and nothing after it: none of the three names has a usable
  // extension, and each must be refused before a request is sent.
  for (const QString &name : {u"notes"_s, u".pdf"_s, u"notes."_s}) {
    fakes.filePicker->nextFiles.push_back(PickedFile{name, QByteArray("x")});
    run(lib->chooseFile());
    run(lib->upload());
    EXPECT_EQ(lib->formError(), refused) << name.toStdString();
  }
  EXPECT_TRUE(writes("POST").empty());

  answer("POST", kLib + u"/admin/resources"_s, 201, Json{{"id", "f9"}});
  // The extension is in capitals and still has to be recognised, giving the PDF content type in
  // the request.
  fakes.filePicker->nextFiles.push_back(PickedFile{u"FORCES.PDF"_s, QByteArray(2048, 'y')});
  run(lib->chooseFile());
  // Blanks count as nothing typed. The title then falls back to the file's name, while the
  // description is left out of the request altogether.
  lib->titleField()->setText(u"   "_s);
  lib->descriptionField()->setText(u"  "_s);
  run(lib->upload());
  const auto posts = writes("POST");
  ASSERT_EQ(posts.size(), 1u);
  // The body is multipart: a field's name is followed by an empty line and then its value, which
  // is the form the searches below look for.
  const QByteArray body = posts[0].body;
  EXPECT_TRUE(body.contains("Content-Type: application/pdf"));
  EXPECT_TRUE(body.contains("name=\"title\"\r\n\r\nFORCES.PDF\r\n")) << "a blank title sends the file's name";
  EXPECT_FALSE(body.contains("name=\"description\""));
  EXPECT_FALSE(body.contains("name=\"chapter_id\"")) << "the whole subject sends no chapter";
  EXPECT_TRUE(body.contains("name=\"resource_kind\"\r\n\r\nnotes\r\n"));
  EXPECT_EQ(lastSnack(), u"Uploaded"_s);
  // A successful upload empties the form, so a second press cannot send the same file again.
  EXPECT_FALSE(lib->picked());
  EXPECT_TRUE(lib->titleField()->text().isEmpty());
}

// The service's own sentence is shown, and the file and title stay in place, so the user can try
// again without entering them anew.
TEST_F(Library, AFailedUploadKeepsEverythingTyped) {
  answer("POST", kLib + u"/admin/resources"_s, 413, Json{{"detail", "That file is larger than 40 MB."}});
  auto *lib = chooseScience();
  fakes.filePicker->nextFiles.push_back(PickedFile{u"big.pdf"_s, QByteArray("x")});
  run(lib->chooseFile());
  lib->titleField()->setText(u"Big notes"_s);
  // The chapter comes from the subject's syllabus reply, so it can be picked only once
  // chooseScience() has settled.
  lib->pickChapter(u"ch3"_s);
  run(lib->upload());
  EXPECT_EQ(lib->formError(), u"That file is larger than 40 MB."_s);
  EXPECT_EQ(lib->titleField()->text(), u"Big notes"_s);
  EXPECT_TRUE(lib->picked());
  EXPECT_TRUE(writes("POST").front().body.contains("name=\"chapter_id\"\r\n\r\nch3\r\n"));
  // The busy state has to end on failure as well, or the form would stay locked after one refusal.
  EXPECT_FALSE(lib->uploading());
}

TEST_F(Library, RetireAsksFirstAndAFailedOneIsToldInASnack) {
  auto *lib = open<ContentLibraryBody>(ContentBankMode::library);
  // A copy, because the same file is retired twice below and the screen may draw its rows anew in
  // between.
  const LibraryAdminFile file = lib->rows().front();
  // The call waits on its question, so it is held while the dialog is answered and run to its end
  // afterwards.
  auto dismissed = lib->retire(file);
  QDialog *ask = waitForDialog();
  ASSERT_TRUE(ask);
  EXPECT_TRUE(texts(ask).contains(u"\"Worked examples\" is taken off the air for every school and its file is deleted."_s));
  ask->reject();
  run(std::move(dismissed));
  // Dismissing the question must leave the service untouched.
  EXPECT_TRUE(writes("DELETE").empty());

  // An empty detail gives the screen nothing to show, so its own sentence is expected in the
  // snack.
  answer("DELETE", kLib + u"/admin/resources/f1"_s, 500, Json{{"detail", ""}});
  auto refused = lib->retire(file);
  ask = waitForDialog();
  ASSERT_TRUE(ask);
  ask->accept();
  run(std::move(refused));
  EXPECT_EQ(writes("DELETE").size(), 1u);
  EXPECT_EQ(lastSnack(), u"Couldn't retire that file."_s);
  EXPECT_TRUE(shown<QWidget>(lib, u"adminFileRow"_s)->findChild<QToolButton *>(u"retireFile"_s)) << "the row has its button again";
}

TEST_F(Library, AnUnavailableBankIsSaidOverTheFileList) {
  // Replaced before the screen opens, as the list is read on opening. The sentence stands in place
  // of the service's "down".
  answer("GET", kLib + u"/admin/resources"_s, 503, Json{{"detail", "down"}});
  auto *lib = open<ContentLibraryBody>(ContentBankMode::library);
  EXPECT_TRUE(texts(lib).contains(u"The shared syllabus bank isn't available on this server yet.\nPull down to try again."_s))
      << texts(lib).join(u" | "_s).toStdString();
}

// ---- the syllabus bank ----

Json subject(const char *id, const char *name, Json extra = Json::object()) {
  // Extra fields are merged over the id and name, so an extra with one of those keys would win.
  // Without extras the subject is bare: no match, no suggestion and no reason.
  Json j{{"id", id}, {"name", name}};
  j.update(extra);
  return j;
}

// One reply holding the cases the board tells apart: s1 has a suggestion but no match, s2 has a
// reason instead, s3 sits in a class without a grade, and w1 is school-wide with a stored match
// equal to its suggestion. The counts leave out the number matched.
const Json kSuggestions{
    {"board", "cbse"},
    {"bank", {{"available", true}}},
    {"counts", {{"subjects", 4}}},
    {"classes", Json::array({Json{{"id", "c9"}, {"name", "Class 9"}, {"class_level", 9},
                                  {"subjects", Json::array({subject("s1", "Science", {{"suggested", {{"offering", "cbse-9-science"}, {"confidence", "exact"}}}}),
                                                            subject("s2", "Sanskrit", {{"reason", "unknown_subject"}})})}},
                             Json{{"id", "cx"}, {"name", "Nursery"}, {"subjects", Json::array({subject("s3", "Rhymes")})}}})},
    {"school_wide", Json::array({subject("w1", "Mathematics", {{"subject", "mathematics"},
                                                               {"suggested", {{"subject", "mathematics"}, {"confidence", "exact"}}}})})}};

struct Bank : ContentBank {
  void SetUp() override {
    ContentBank::SetUp();
    answer("GET", u"/api/erp/content-context/suggestions"_s, 200, kSuggestions);
    // The school's stored board is cbse, but only icse is listed here, which sets up the check
    // that an unlisted board still shows.
    answer("GET", kLib + u"/boards"_s, 200, Json{{"boards", Json::array({Json{{"code", "icse"}, {"name", "ICSE"}}})}});
    // Two offerings, so that a subject can be given something other than its suggestion.
    answer("GET", kLib + u"/boards/cbse/classes/9/subjects?lang=en"_s, 200,
                   Json{{"subjects", Json::array({Json{{"offering", "cbse-9-science"}, {"subject", "science"}, {"title", "Science"}, {"chapters", 6}},
                                                  Json{{"offering", "cbse-9-mathematics"}, {"subject", "mathematics"}, {"title", "Mathematics"}, {"chapters", 8}}})}});
  }
  // Looks the button up afresh on each call, since picking redraws the controls and a kept pointer
  // could be to a hidden one.
  static QPushButton *button(QWidget *w, const char *name) { return shown<QPushButton>(w, QString::fromLatin1(name)); }
};

// Follows one set of choices from the first drawing through a failed save to a successful one. The
// number on the save button is the thread: it counts subjects that differ from what is stored, not
// picks made.
TEST_F(Bank, CountsSuggestionsAndPendingChoices) {
  auto *bank = open<SyllabusBankBody>(ContentBankMode::bank);
  const QStringList shown = texts(bank);
  EXPECT_TRUE(shown.contains(u" of 4 subjects matched."_s)) << "a missing mapped count reads 0";
  // The number is a text of its own beside the sentence, so it is looked for separately.
  EXPECT_TRUE(shown.contains(u"0"_s));
  // the school-wide subject's exact suggestion equals what is stored: only Science is offered
  ASSERT_TRUE(button(bank, "acceptMatches"));
  EXPECT_EQ(button(bank, "acceptMatches")->text(), u"Accept 1 suggested match"_s);
  // With nothing picked there is no difference to save, so the button is absent.
  EXPECT_FALSE(button(bank, "saveMatches"));
  // the class named without a grade cannot be matched
  EXPECT_TRUE(shown.contains(u"This class's name doesn't say a grade, so it can't be matched to the bank."_s));
  // Nursery carries no class level, and without one there is no list of offerings to choose from,
  // so its picker must be locked.
  for (auto *row : bank->findChildren<QWidget *>(u"mappingRow"_s))
    if (row->property("subjectId").toString() == u"s3") EXPECT_FALSE(row->findChild<KvPicker *>()->isPickable());
  // a stored board the bank does not list still shows, under its code
  EXPECT_EQ(bank->findChild<KvPicker *>(u"boardPicker"_s)->shownText(), u"cbse"_s);

  // The indexes follow the order of kSuggestions. These references are used only for the picks,
  // before a save can load the suggestions again.
  const SuggestedSubject &science = bank->suggestions().classes[0].subjects[0];
  const SuggestedSubject &sanskrit = bank->suggestions().classes[0].subjects[1];
  const SuggestedSubject &maths = bank->suggestions().schoolWide[0];
  // The flag tells the two kinds apart: false for a class's subject, which takes an offering, true
  // for a school-wide one, which takes a subject code.
  bank->pick(science, false, u"cbse-9-mathematics"_s);
  bank->pick(sanskrit, false, u"cbse-9-science"_s);
  bank->pick(maths, true, QString()); // "Not matched" on a matched subject
  EXPECT_EQ(button(bank, "saveMatches")->text(), u"Save 3 changes"_s);
  // Choosing the stored value again removes the draft, so 3 becomes 2 although this was a fourth
  // pick.
  bank->pick(maths, true, u"mathematics"_s); // its stored value again
  EXPECT_EQ(button(bank, "saveMatches")->text(), u"Save 2 changes"_s);

  // Fails without a detail. The drafts have to survive, so that the same choices can be sent again
  // with one press.
  answer("PUT", u"/api/erp/content-context/subjects"_s, 500, Json{{"detail", ""}});
  run(bank->save(bank->pending()));
  EXPECT_EQ(lastSnack(), u"Couldn't save those matches — nothing was changed"_s);
  EXPECT_EQ(bank->drafts().size(), 2u);
  EXPECT_EQ(button(bank, "saveMatches")->text(), u"Save 2 changes"_s);
  // The whole body is compared: mathematics must not appear, because its draft was undone. The
  // extra brackets keep the macro from splitting the braces at their commas.
  EXPECT_EQ(test::FakeTransport::bodyOf(writes("PUT").front()),
            (Json{{"mappings", Json::array({Json{{"subject_id", "s1"}, {"offering", "cbse-9-mathematics"}},
                                            Json{{"subject_id", "s2"}, {"offering", "cbse-9-science"}}})}}));

  // The number in the snack matches the service's count of matches, here 2.
  answer("PUT", u"/api/erp/content-context/subjects"_s, 200, Json{{"mapped", 2}});
  // Taken just before the save, so the check below sees only the one load that a successful save
  // brings.
  const int loads = sent("GET", u"/api/erp/content-context/suggestions"_s);
  run(bank->save(bank->pending()));
  EXPECT_EQ(lastSnack(), u"2 subjects matched"_s);
  EXPECT_EQ(sent("GET", u"/api/erp/content-context/suggestions"_s), loads + 1);
  // Once saved, the choices come back as stored values, so no drafts remain and the save button
  // has nothing left to count.
  EXPECT_TRUE(bank->drafts().empty());
  EXPECT_FALSE(bank->isBusy());
}

// Three replies in which there is nothing to match, each with its own sentence and no sections
// drawn.
TEST_F(Bank, BoardStates) {
  struct Case {
    Json suggestions;
    QString shown;
    bool sections;
  };
  // The first two still carry classes, so it is the missing board or bank that hides the sections,
  // not an empty list. The third has both and lacks only the classes.
  const Case cases[] = {
      {Json{{"board", nullptr}, {"classes", kSuggestions["classes"]}},
       u"Pick your board first. Nothing can be matched until the school has one."_s, false},
      {Json{{"board", "cbse"}, {"bank", {{"available", false}}}, {"classes", kSuggestions["classes"]}},
       u"The shared syllabus bank isn't available on this server, so there is nothing to match subjects to yet. Your board is still saved."_s, false},
      {Json{{"board", "cbse"}, {"bank", {{"available", true}}}, {"classes", Json::array()}},
       u"No subjects to match yet.\nAdd your classes and subjects in Academics first, then come back here."_s, false},
  };
  for (const Case &c : cases) {
    answer("GET", u"/api/erp/content-context/suggestions"_s, 200, c.suggestions);
    auto *bank = open<SyllabusBankBody>(ContentBankMode::bank);
    EXPECT_TRUE(texts(bank).contains(c.shown)) << c.shown.toStdString() << " in " << texts(bank).join(u" | "_s).toStdString();
    EXPECT_EQ(!bank->findChildren<QWidget *>(u"bankSection"_s).isEmpty(), c.sections) << c.shown.toStdString();
    // Deletion waits for the event loop, so the settle after it lets the old widgets go before the
    // next case opens its own.
    bank->parentWidget()->deleteLater();
    settle();
  }
}

TEST_F(Bank, NotSetSendsAnEmptyBoardAndARefusalPutsTheStoredOneBack) {
  auto *bank = open<SyllabusBankBody>(ContentBankMode::bank);
  answer("PUT", u"/api/erp/content-context/board"_s, 422, Json{{"detail", "That board isn't in the bank."}});
  // Counted before the change, so the extra load can be laid to the refusal alone.
  const int counted = bank->loadCount();
  // An empty string stands for "not set". It goes out as an empty board and not as null, which the
  // body check below pins down.
  run(bank->setBoard(QString()));
  EXPECT_EQ(test::FakeTransport::bodyOf(writes("PUT").front()), (Json{{"board", ""}}));
  EXPECT_EQ(lastSnack(), u"That board isn't in the bank."_s);
  // A refusal loads the suggestions again, and that brings the picker back from the empty choice
  // to the stored cbse.
  EXPECT_EQ(bank->loadCount(), counted + 1);
  EXPECT_EQ(shown<KvPicker>(bank, u"boardPicker"_s)->shownText(), u"cbse"_s);
}

TEST_F(Bank, AFailedLoadSaysSoWithTheBankSentence) {
  // The detail "x" must not reach the user: for a 503 the screen has its own sentence about the
  // bank.
  answer("GET", u"/api/erp/content-context/suggestions"_s, 503, Json{{"detail", "x"}});
  auto *bank = open<SyllabusBankBody>(ContentBankMode::bank);
  EXPECT_EQ(bank->state(), LoadingScreen::State::error);
  EXPECT_EQ(bank->error(), u"The shared syllabus bank isn't available on this server yet."_s);
  EXPECT_TRUE(texts(bank).contains(u"Pull down to try again."_s));
}

// ---- syllabus and notes ----

struct Notes : ContentBank {
  // The school's context names two offerings, but the bank's list for the class has only Science.
  // That one has three chapters: with topics and notes, with a title alone, and with an empty
  // notes reply.
  void SetUp() override {
    ContentBank::SetUp();
    answer("GET", u"/api/erp/content-context"_s, 200,
                   Json{{"board", "CBSE"},
                        {"classes", Json::array({Json{{"id", "c9"}, {"name", "Class 9"}, {"class_level", 9},
                                                      {"subjects", Json::array({subject("s1", "Science", {{"offering", "cbse-9-science"}}),
                                                                                subject("s2", "Sanskrit", {{"offering", "cbse-9-sanskrit"}})})}}})}});
    // The board's code goes into the path as the context gave it, so this is CBSE in capitals,
    // unlike the library's paths above.
    answer("GET", kLib + u"/boards/CBSE/classes/9/subjects?lang=en"_s, 200,
                   Json{{"subjects", Json::array({Json{{"offering", "cbse-9-science"}, {"chapters", 2}}})}});
    answer("GET", kLib + u"/syllabus/cbse-9-science?lang=en"_s, 200,
                   Json{{"offering", "cbse-9-science"}, {"board", {{"name", "CBSE"}}}, {"subject", "Science"}, {"class_level", 9},
                        {"chapters", Json::array({Json{{"id", "ch1"}, {"position", 1}, {"title", "Matter"},
                                                       {"topics", Json::array({Json{{"position", 1}, {"title", "Laws of motion"}}})}},
                                                  Json{{"id", "ch2"}, {"position", 2}, {"title", "Force and Motion"}},
                                                  Json{{"id", "ch3"}, {"position", 3}, {"title", "Light"}}})}});
    // The text holds a paragraph of blanks between two real ones, and the file has a title but no
    // file name, both for the tile's test below.
    answer("GET", kLib + u"/notes?offering=cbse-9-science&chapter_id=ch1&lang=en"_s, 200,
                   Json{{"notes", Json::array({Json{{"body", {{"title", "Matter notes"},
                                                               {"sections", Json::array({Json{{"heading", "In short"},
                                                                                              {"body", "First part\n\n   \n\nSecond part"}}})}}}}})},
                        {"files", Json::array({Json{{"id", "lf1"}, {"title", "Worksheet one"}}})}});
    answer("GET", kLib + u"/notes?offering=cbse-9-science&chapter_id=ch3&lang=en"_s, 200, Json{{"notes", Json::array()}});
  }
};

TEST_F(Notes, OnlyPublishedSubjectsShowAndTheOnlyOneOpensAtOnce) {
  auto *notes = open<SyllabusNotesBody>(ContentBankMode::syllabus);
  ASSERT_EQ(notes->subjects().size(), 1u) << "an offering the bank's lists lack is left out";
  // With a single subject there is nothing to choose, so no picker is drawn and the chapters are
  // there straight away.
  EXPECT_FALSE(notes->findChild<KvPicker *>(u"subjectPicker"_s));
  ASSERT_TRUE(notes->chapters());
  EXPECT_TRUE(texts(notes).contains(u"CBSE · Class 9 · Science — 3 chapters"_s)) << texts(notes).join(u" | "_s).toStdString();

  SyllabusChapters *list = notes->chapters();
  // "motion" is in the title of chapter 2 and in a topic of chapter 1, "Laws of motion". The
  // capital in "Force and Motion" must not matter.
  list->setSearch(u"motion"_s);
  QStringList titles;
  for (ChapterTile *t : list->shownTiles()) titles << t->chapter().title;
  EXPECT_EQ(titles, (QStringList{u"Matter"_s, u"Force and Motion"_s})) << "a topic's words count too";
  list->setSearch(u"zzz"_s);
  EXPECT_TRUE(texts(list).contains(u"Nothing matches that search."_s));
  // A search of blanks counts as no search, so the 3 chapters return.
  list->setSearch(u"   "_s);
  EXPECT_EQ(list->shownTiles().size(), 3);
}

TEST_F(Notes, ATileReadsItsNotesOnceAndShowsParagraphsWithoutBlanks) {
  auto *notes = open<SyllabusNotesBody>(ContentBankMode::syllabus);
  // The first tile is Matter, the one chapter here with both notes and a file.
  ChapterTile *matter = notes->chapters()->shownTiles().front();
  matter->toggle();
  settle();
  // Closes the tile and opens it again. The notes already read have to serve, so the count stays
  // at 1.
  matter->toggle();
  matter->toggle();
  settle();
  EXPECT_EQ(sent("GET", kLib + u"/notes?offering=cbse-9-science&chapter_id=ch1&lang=en"_s), 1);
  const QStringList lines = texts(matter);
  // The text is cut at empty lines into "First part", three blanks and "Second part", and the
  // blank piece is not drawn.
  EXPECT_TRUE(lines.contains(u"First part"_s));
  EXPECT_TRUE(lines.contains(u"Second part"_s));
  EXPECT_FALSE(lines.contains(u"   "_s));

  // a file without a name is saved under its title, with the general type
  answerText("GET", kLib + u"/resources/lf1/download"_s, 200, "bytes");
  auto *row = shown<LibraryFileRow>(matter, u"libraryFileRow"_s);
  ASSERT_TRUE(row);
  // The downloaded bytes are handed to the share plugin, whose fake keeps a list, so the name and
  // type can be checked there.
  run(row->download());
  ASSERT_EQ(fakes.share->shared.size(), 1u);
  EXPECT_EQ(fakes.share->shared[0].fileName, u"Worksheet one"_s);
  EXPECT_EQ(fakes.share->shared[0].mimeType, u"application/octet-stream"_s);

  answer("GET", kLib + u"/resources/lf1/download"_s, 503, Json{{"detail", "x"}});
  // The same path has just been answered with success. Clearing the cache makes sure that the
  // second download meets the 503.
  sw.client.clearCache();
  run(row->download());
  EXPECT_TRUE(row->failed());
  EXPECT_EQ(lastSnack(), u"The shared syllabus bank isn't available on this server yet."_s);
  // The row stays usable after a failure and offers another try in place.
  EXPECT_TRUE(texts(row).contains(u"Retry"_s));
  fakes.share->shared.clear();

  // The last tile is Light, whose notes reply is empty and which has no topics either, so a
  // sentence is shown where the notes would be.
  ChapterTile *light = notes->chapters()->shownTiles().back();
  light->toggle();
  settle();
  EXPECT_TRUE(texts(light).contains(u"The topics and notes for this chapter haven't been written yet."_s));
}

// Both levels are read a second time, the context and the syllabus, and the subject stays chosen
// although its list was replaced.
TEST_F(Notes, RefreshReadsTheSubjectsAndTheSyllabusAgainAndKeepsTheChoice) {
  auto *notes = open<SyllabusNotesBody>(ContentBankMode::syllabus);
  notes->refreshButton()->click();
  settle();
  EXPECT_EQ(sent("GET", u"/api/erp/content-context"_s), 2);
  EXPECT_EQ(sent("GET", kLib + u"/syllabus/cbse-9-science?lang=en"_s), 2);
  EXPECT_EQ(notes->chosen(), u"cbse-9-science"_s);
}

TEST_F(Notes, SyllabusFailuresAndAnUnsetSchool) {
  // Only the syllabus fails here. The subject list still loads, so the sentence appears within an
  // otherwise working screen.
  answer("GET", kLib + u"/syllabus/cbse-9-science?lang=en"_s, 404, Json{{"detail", "none"}});
  auto *notes = open<SyllabusNotesBody>(ContentBankMode::syllabus);
  EXPECT_TRUE(texts(notes).contains(u"That subject isn't in the bank yet."_s)) << texts(notes).join(u" | "_s).toStdString();

  answer("GET", u"/api/erp/content-context"_s, 200, Json{{"board", nullptr}, {"classes", Json::array()}});
  // A second screen is opened because the context is read on opening, and open() clears the cache,
  // so the new reply is the one it gets.
  auto *unset = open<SyllabusNotesBody>(ContentBankMode::syllabus);
  // A school without a board is an empty state and not an error, as the service did answer.
  EXPECT_EQ(unset->state(), LoadingScreen::State::empty);
  EXPECT_TRUE(texts(unset).contains(
      u"Your school hasn't said which board it follows, so there is no syllabus to show. A principal can set it in Academics."_s));
}

} // namespace
} // namespace kavrel::courses
