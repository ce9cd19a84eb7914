/*
 * Exercises the desktop plug-ins with real temporary folders, generated PDFs and pictures, and a
 * keychain held in memory. Coroutine calls go through test::run, which returns the task's result
 * or lets its exception out, while dialogs are answered from outside by looking through the
 * application's top-level widgets. Some tests depend on state shared by the whole process, namely
 * the mapped libraries, the HOME variable and the plug-in registry, so they note it beforehand or
 * clear it around their checks. Tests of a missing camera or keychain service skip themselves on a
 * machine that has one.
 */
#include "barcode_decode.h"
#include "core/files/file_save.h"
#include "platform/downloads_share_sheet.h"
#include "platform/file_dialogs.h"
#include "platform/heavy_plugins.h"
#include "platform/keychain_storage.h"
#include "platform/lazy_plugins.h"
#include "platform/qt_printing.h"
#include "platform/register_plugins.h"
#include "support/run_task.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QDialog>
#include <gtest/gtest.h>

// Has to stand before the ZXing headers, since a macro only affects what is included after it.
#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

using namespace kavrel;
using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened reads as empty, the same as a file without content. The share sheet
// tests therefore save non-empty text, so that a missing file fails their comparison.
QByteArray fileBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A keychain of entries in memory, or one that never answers.
struct MapBackend : KeychainBackend {
  QHash<QString, QString> entries;
  bool unreachable = false;
  int calls = 0;
  // The methods of this struct reply through here, so calls counts their requests whatever the
  // outcome, and unreachable overrides the status the caller worked out.
  Reply answer(Status ok, QString value = {}) {
    ++calls;
    return unreachable ? Reply{Status::unreachable, {}} : Reply{ok, value};
  }
  QCoro::Task<Reply> read(QString key) override {
    if (!unreachable && entries.contains(key)) co_return answer(Status::ok, entries.value(key));
    co_return answer(Status::notFound);
  }
  QCoro::Task<Reply> write(QString key, QString value) override {
    // Nothing is stored while unreachable, so a value that can still be read back must come from
    // the storage's own memory.
    if (!unreachable) entries.insert(key, value);
    co_return answer(Status::ok);
  }
  QCoro::Task<Reply> remove(QString key) override {
    // Whether the key was there comes from the removal itself, so removing one key twice answers
    // ok and then notFound.
    const bool had = !unreachable && entries.remove(key) > 0;
    co_return answer(had ? Status::ok : Status::notFound);
  }
};

// Looks for the name in the process's memory map, where Linux lists the path of each loaded
// library. It is a plain substring match, so "libQt6Pdf" also matches any library whose name
// merely starts that way. Without /proc the file reads as empty and the answer is false.
bool mapped(const char *library) { return fileBytes(u"/proc/self/maps"_s).contains(library); }

} // namespace

// A taken name gets a number before its extension, counting from 2: "Fee report.pdf", "Fee report
// (2).pdf", "Fee report (3).pdf". A name without an extension gets it at the end, as in "README
// (2)".
TEST(ShareSheetTest, SavesIntoDownloadsWithoutOverwriting) {
  QTemporaryDir downloads;
  QStringList revealed;
  DownloadsShareSheet sheet(downloads.path(), [&](const QString &path) { revealed << path; });
  const QDir dir(downloads.path());

  test::run(sheet.share(u"Fee report.pdf"_s, QByteArray("one"), u"application/pdf"_s));
  test::run(sheet.share(u"Fee report.pdf"_s, QByteArray("two"), u"application/pdf"_s));
  test::run(sheet.share(u"Fee report.pdf"_s, QByteArray("three"), u"application/pdf"_s));
  // The name tries to climb out of the folder and ends in a newline. Slashes and newline are
  // dropped along with the dots, which leaves "etcnotes" directly inside the folder.
  test::run(sheet.share(u"../../etc/notes\n"_s, QByteArray("four"), u"text/plain"_s));
  test::run(sheet.share(u"README"_s, QByteArray("five"), u"text/plain"_s));
  const QString saved = test::run(sheet.share(u"README"_s, QByteArray("six"), u"text/plain"_s));
  // what the call answers and what the sheet keeps are the same path: answering must not empty it
  EXPECT_EQ(saved, dir.filePath(u"README (2)"_s));
  EXPECT_EQ(sheet.lastSavedPath(), saved);
  EXPECT_EQ(fileBytes(dir.filePath(u"Fee report.pdf"_s)), QByteArray("one"));
  EXPECT_EQ(fileBytes(dir.filePath(u"Fee report (2).pdf"_s)), QByteArray("two"));
  EXPECT_EQ(fileBytes(dir.filePath(u"Fee report (3).pdf"_s)), QByteArray("three"));
  EXPECT_EQ(fileBytes(dir.filePath(u"etcnotes"_s)), QByteArray("four")); // no leading dots: never a hidden file
  EXPECT_EQ(fileBytes(dir.filePath(u"README (2)"_s)), QByteArray("six"));
  // Hidden files are counted too, so six saves must leave exactly six files, with no temporary
  // file beside them.
  EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden).size(), 6);
  ASSERT_EQ(revealed.size(), 6);
  // The callback receives the path really written, with its number, and not the name that was
  // asked for.
  EXPECT_EQ(revealed[1], dir.filePath(u"Fee report (2).pdf"_s));
}

TEST(ShareSheetTest, AFolderThatCannotBeMadeIsASentence) {
  QTemporaryDir base;
  // A plain file takes the name the folder needs, so making the folder fails whatever rights the
  // tests run with.
  QFile blocker(QDir(base.path()).filePath(u"Downloads"_s));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  DownloadsShareSheet sheet(blocker.fileName(), [](const QString &) {});
  EXPECT_THROW(test::run(sheet.share(u"a.csv"_s, QByteArray("x"), u"text/csv"_s)), SaveError);
}

TEST(KeychainStorageTest, KeepsAnIndexSoRemoveAllClearsEveryKey) {
  auto backend = std::make_unique<MapBackend>();
  // Ownership moves into the storage on the next line, so this raw pointer is the test's way to
  // look inside the backend. It is valid only as long as the storage keeps that backend.
  MapBackend *keychain = backend.get();
  KeychainStorage storage(std::move(backend));

  test::run(storage.write(u"refresh_token"_s, u"secret"_s));
  test::run(storage.write(u"last_school"_s, u"42"_s));
  // Writing a known key again replaces its value but must not list it twice: the index below still
  // names refresh_token once, in first place.
  test::run(storage.write(u"refresh_token"_s, u"newer"_s));
  EXPECT_EQ(test::run(storage.read(u"refresh_token"_s)), u"newer"_s);
  EXPECT_EQ(test::run(storage.read(u"missing"_s)), std::nullopt);
  EXPECT_EQ(keychain->entries.value(KeychainStorage::indexKey), uR"(["refresh_token","last_school"])"_s);

  test::run(storage.remove(u"last_school"_s));
  EXPECT_EQ(keychain->entries.value(KeychainStorage::indexKey), uR"(["refresh_token"])"_s);

  test::run(storage.removeAll());
  // An empty map means that the index entry was removed as well, not just the keys it named.
  EXPECT_TRUE(keychain->entries.isEmpty());
  EXPECT_FALSE(storage.inMemory());
}

TEST(KeychainStorageTest, ALaterRunRemovesWhatTheIndexNames) {
  auto backend = std::make_unique<MapBackend>();
  MapBackend *keychain = backend.get();
  // Filled in before the storage exists, as if an earlier process had written it, so the storage
  // has no record of its own writes to go by. The entry outside the index must survive.
  keychain->entries = {{u"refresh_token"_s, u"t"_s},
                       {u"school_lock"_s, u"1"_s},
                       {KeychainStorage::indexKey, uR"(["refresh_token","school_lock"])"_s},
                       {u"other_app_entry"_s, u"kept"_s}};
  KeychainStorage storage(std::move(backend));
  test::run(storage.removeAll());
  EXPECT_EQ(keychain->entries.keys(), QStringList{u"other_app_entry"_s});
  EXPECT_FALSE(storage.inMemory());
}

TEST(KeychainStorageTest, RemoveAllAlsoErasesKeysThatOnlyAnEarlierRunWrote) {
  // the second identity is kept by a registration, never written by this client: no index names it
  auto backend = std::make_unique<MapBackend>();
  MapBackend *keychain = backend.get();
  // No index entry is present, yet the first four keys have to go, so removeAll cannot depend on
  // the index alone. It must not sweep the whole keychain either, which the last entry checks.
  keychain->entries = {{u"identity_token"_s, u"id"_s},
                       {u"identity_email"_s, u"a@b.c"_s},
                       {u"identity_name"_s, u"Asha"_s},
                       {u"refresh_token"_s, u"t"_s},
                       {u"other_app_entry"_s, u"kept"_s}};
  KeychainStorage storage(std::move(backend));
  test::run(storage.removeAll());
  EXPECT_EQ(keychain->entries.keys(), QStringList{u"other_app_entry"_s});
  EXPECT_EQ(test::run(storage.read(u"identity_token"_s)), std::nullopt);
}

TEST(KeychainStorageTest, FallsBackToMemoryWhenNoKeychainAnswers) {
  auto backend = std::make_unique<MapBackend>();
  backend->unreachable = true;
  MapBackend *keychain = backend.get();
  KeychainStorage storage(std::move(backend));

  test::run(storage.write(u"refresh_token"_s, u"secret"_s));
  // An unreachable reply is no error for the caller: the write returns normally, the storage
  // switches to memory and the value stays readable.
  EXPECT_TRUE(storage.inMemory());
  EXPECT_EQ(test::run(storage.read(u"refresh_token"_s)), u"secret"_s);
  // Taken after the switch, so it already includes however many requests were needed to find out.
  // The check at the end needs no fixed number.
  const int asked = keychain->calls;
  test::run(storage.remove(u"refresh_token"_s));
  EXPECT_EQ(test::run(storage.read(u"refresh_token"_s)), std::nullopt);
  test::run(storage.write(u"a"_s, u"1"_s));
  test::run(storage.removeAll());
  EXPECT_EQ(test::run(storage.read(u"a"_s)), std::nullopt);
  EXPECT_EQ(keychain->calls, asked); // no more asking once it is known to be unreachable
}

TEST(KeychainStorageTest, AFailingKeychainIsReportedNotHidden) {
  // The status failed differs from unreachable: the keychain answered and refused. The storage has
  // to throw here, because a silent switch to memory would keep the value only for this run.
  struct Refusing : MapBackend {
    QCoro::Task<Reply> write(QString, QString) override { co_return Reply{Status::failed, {}}; }
  };
  KeychainStorage storage(std::make_unique<Refusing>());
  EXPECT_THROW(test::run(storage.write(u"k"_s, u"v"_s)), std::runtime_error);
  EXPECT_FALSE(storage.inMemory());
}

TEST(KeychainStorageTest, SignOutForgetsTheRefreshTokenWhenTheIndexCannotBeRead) {
  // the index read fails once; a refused removal of one key does not keep the others
  struct IndexFails : MapBackend {
    QCoro::Task<Reply> read(QString key) override {
      if (key == KeychainStorage::indexKey) co_return Reply{Status::failed, {}};
      co_return co_await MapBackend::read(key);
    }
    QCoro::Task<Reply> remove(QString key) override {
      if (key == u"last_role"_s) co_return Reply{Status::failed, {}};
      co_return co_await MapBackend::remove(key);
    }
  };
  auto backend = std::make_unique<IndexFails>();
  IndexFails *keychain = backend.get();
  keychain->entries = {{u"refresh_token"_s, u"t"_s},
                       {u"last_role"_s, u"teacher"_s},
                       {u"identity_token"_s, u"id"_s},
                       {KeychainStorage::indexKey, uR"(["refresh_token","school_lock"])"_s},
                       {u"school_lock"_s, u"1"_s}};
  KeychainStorage storage(std::move(backend));
  // The exception may only come out after the other removals were tried: the checks below find
  // refresh_token and identity_token gone although the call threw.
  EXPECT_THROW(test::run(storage.removeAll()), std::runtime_error);
  EXPECT_FALSE(keychain->entries.contains(u"refresh_token"_s));
  EXPECT_FALSE(keychain->entries.contains(u"identity_token"_s));
  // the index stays, so a later sign-out still finds what only it names
  EXPECT_TRUE(keychain->entries.contains(KeychainStorage::indexKey));
  EXPECT_FALSE(storage.inMemory());
}

TEST(PrintingTest, HtmlBecomesAPdfThatRasterises) {
  const auto pdf = htmlToPdfBytes(u"<h1>Fee receipt</h1><p>Paid ₹1,500</p>"_s);
  ASSERT_TRUE(pdf);
  EXPECT_TRUE(pdf->startsWith("%PDF-"));
  // Markup of blanks alone gives an empty optional, not a PDF with a blank page.
  EXPECT_FALSE(htmlToPdfBytes(u"  "_s));

  const auto pages = rasterizePdf(*pdf, 72);
  // read back through the plug-in library, mapped on this first use
  EXPECT_TRUE(mapped("libQt6Pdf"));
  ASSERT_EQ(pages.size(), 1u);
  // A4 at 72 dpi is 595 by 842 points.
  EXPECT_NEAR(pages[0].width(), 595, 2);
  EXPECT_NEAR(pages[0].height(), 842, 2);
  // Twice the dpi must give exactly twice the pixels, so a page 595 wide becomes 1190 wide.
  EXPECT_EQ(rasterizePdf(*pdf, 144)[0].width(), pages[0].width() * 2);

  // Unreadable bytes and a dpi of zero both end in an empty list and not in an exception.
  EXPECT_TRUE(rasterizePdf(QByteArray("not a pdf"), 72).empty());
  EXPECT_TRUE(rasterizePdf(*pdf, 0).empty());
}

// The print dialog's "Print to File" proposes the Downloads folder, where every other saved
// file of the app goes, not the home folder.
TEST(PrintingTest, PrintToFileStartsInTheDownloadsFolder) {
  QTemporaryDir home;
  const QByteArray wasHome = qgetenv("HOME");
  // HOME points to an empty temporary folder before the printing object is made, so the proposed
  // path can be compared with a known one.
  qputenv("HOME", QFile::encodeName(home.path()));
  const QString wasDir = QDir::currentPath();
  const auto pdf = htmlToPdfBytes(u"<p>Receipt</p>"_s);
  ASSERT_TRUE(pdf);
  QtPrinting printing;
  QString proposed;
  // Queued before the call, because printPdf does not finish while its dialog is open. When events
  // run, the timer reads the proposed name and rejects the dialog, which makes printPdf answer
  // false.
  QTimer::singleShot(0, [&] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible()) {
        if (auto *file = dialog->findChild<QLineEdit *>(u"filename"_s)) proposed = file->text();
        dialog->reject();
      }
  });
  EXPECT_FALSE(test::run(printing.printPdf(*pdf, u"receipt"_s)));
  qputenv("HOME", wasHome);
  // The slash after the folder matters: a file "Downloads.pdf" in the home folder would otherwise
  // pass. If the name field was not found, proposed is still empty and the check fails.
  EXPECT_TRUE(proposed.startsWith(QDir(home.path()).filePath(u"Downloads"_s) + u'/')) << proposed.toStdString();
  EXPECT_EQ(QDir::currentPath(), wasDir); // the working folder is the one before
}

TEST(FileDialogsTest, FiltersFollowTheKindOfPick) {
  // The kind any ignores the extensions it is given. The kind custom accepts them with or without
  // a leading dot and lists each in lower and upper case.
  EXPECT_TRUE(pickFilters(PickType::any, {u"pdf"_s}).isEmpty());
  EXPECT_EQ(pickFilters(PickType::custom, {u".csv"_s, u"xlsx"_s}),
            QStringList{u"Files (*.csv *.CSV *.xlsx *.XLSX)"_s});
  EXPECT_TRUE(pickFilters(PickType::images, {}).first().contains(u"*.png"_s));
  EXPECT_TRUE(hasAllowedExtension(u"Marks.XLSX"_s, {u"xlsx"_s}));
  // Only the last extension counts, so "marks.xlsx.exe" is an exe file. Case is ignored, and an
  // empty list lets any name through.
  EXPECT_FALSE(hasAllowedExtension(u"marks.xlsx.exe"_s, {u"xlsx"_s}));
  EXPECT_TRUE(hasAllowedExtension(u"anything"_s, {}));
}

TEST(FileDialogsTest, PickedFileIsReadWholeAndCancelGivesNothing) {
  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath(u"marks.csv"_s);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("a,b\n1,2\n");
  f.close();

  QtFilePicker picker;
  // Lets pending events run so that the dialog is up, then answers the first visible file dialog.
  // It returns false when there is none or its name field is missing, so the ASSERT around it
  // stops the test instead of waiting on an unanswered pick.
  auto answer = [&](bool accept) {
    test::settle();
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *dialog = qobject_cast<QFileDialog *>(w); dialog && dialog->isVisible()) {
        if (accept) {
          // Typed as the user would; the folder's listing loads in the background.
          auto *edit = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
          if (!edit) return false;
          edit->setText(path);
          // QFileDialog declares accept as protected, while in QDialog it is public, hence the
          // cast. The call is virtual, so the file dialog's own version still runs.
          static_cast<QDialog *>(dialog)->accept();
        } else {
          dialog->reject();
        }
        return true;
      }
    return false;
  };
  // The task is kept and not run yet: it can only finish after the dialog is answered, so the
  // order is pick, answer, run. With -1 the file is read whatever its size.
  auto pick = picker.pickFile(PickType::custom, {u"csv"_s}, -1);
  ASSERT_TRUE(answer(true));
  const auto picked = test::run(std::move(pick));
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->name, u"marks.csv"_s);
  EXPECT_EQ(picked->bytes, QByteArray("a,b\n1,2\n"));
  EXPECT_FALSE(picked->skippedSize);

  // past the limit the file is measured, not read
  auto big = picker.pickFile(PickType::custom, {u"csv"_s}, 4);
  ASSERT_TRUE(answer(true));
  const auto skipped = test::run(std::move(big));
  ASSERT_TRUE(skipped);
  // The file has 8 bytes, two lines of four with their newlines, against a limit of 4. The size is
  // reported and bytes stays empty.
  EXPECT_EQ(skipped->skippedSize, 8);
  EXPECT_TRUE(skipped->bytes.isEmpty());

  auto cancelled = picker.pickFiles({u"csv"_s}, -1);
  ASSERT_TRUE(answer(false));
  EXPECT_TRUE(test::run(std::move(cancelled)).empty());
}

TEST(BarcodeTest, CodesInAPictureAreReadAndReportedOnce) {
  const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                      .setMargin(4)
                                      .encode(std::string("STU-2024-0042"), 240, 240);
  QImage picture(640, 480, QImage::Format_RGB32);
  picture.fill(Qt::white);
  {
    // The painter has its own block so that it is finished with the picture before decodeCodes
    // reads it.
    QPainter p(&picture);
    // The offset centres the 240 pixel code in the 640 by 480 picture: (640 - 240) / 2 is 200 and
    // (480 - 240) / 2 is 120.
    for (int y = 0; y < matrix.height(); ++y)
      for (int x = 0; x < matrix.width(); ++x)
        if (matrix.get(x, y)) p.fillRect(200 + x, 120 + y, 1, 1, Qt::black);
  }
  EXPECT_EQ(decodeCodes(picture), QStringList{u"STU-2024-0042"_s});
  QImage blank(320, 240, QImage::Format_RGB32);
  blank.fill(Qt::white);
  EXPECT_TRUE(decodeCodes(blank).isEmpty());

  CodeDeduper once;
  const QStringList code{u"B-1"_s};
  EXPECT_EQ(once.fresh(code), code);
  EXPECT_TRUE(once.fresh(code).isEmpty()); // still in view
  EXPECT_TRUE(once.fresh({}).isEmpty());   // a frame that missed it
  EXPECT_TRUE(once.fresh(code).isEmpty());
  // One empty frame did not make the code count as new above; three in a row do.
  for (int i = 0; i < 3; ++i)
    once.fresh({});
  EXPECT_EQ(once.fresh(code), code); // shown again after it was gone
}

TEST(HeavyPluginsTest, LibrariesLoadAndGiveTheirFactories) {
  // The cast gives null both when the library did not load and when its object is of another type,
  // so one ASSERT covers both.
  auto *media = qobject_cast<MediaPluginFactory *>(loadHeavyPlugin(u"kavrel_media"_s));
  ASSERT_NE(media, nullptr);
  EXPECT_NE(media->createAudio(), nullptr);
  auto scanner = media->createScanner();
  ASSERT_NE(scanner, nullptr);
  EXPECT_NE(media->createPhotoCamera(), nullptr);
  EXPECT_EQ(loadHeavyPlugin(u"kavrel_missing"_s), nullptr);
}

TEST(HeavyPluginsTest, PhotoCameraWithoutACameraSaysSo) {
  LazyPhotoCamera camera;
  QWidget page;
  const CameraPhoto photo = test::run(camera.takePhoto(&page, 2000, 85));
  // A picture, or no sentence at all, means that a camera was found, and the test has nothing to
  // check.
  if (!photo.jpeg.isEmpty() || photo.failure.isEmpty()) GTEST_SKIP() << "this machine has a camera";
  EXPECT_EQ(photo.failure, u"No camera was found on this computer."_s);
}

TEST(PhotoJpegTest, WidePhotosAreNarrowedAndOthersKeptAsTheyAre) {
  // Only the width is limited, and the proportions are kept: 3000 by 1500 shrinks by a third to
  // 2000 by 1000. A width of exactly 2000 is within the limit.
  struct Case {
    QSize given, expected;
  } cases[] = {{{3000, 1500}, {2000, 1000}}, {{2000, 900}, {2000, 900}}, {{640, 480}, {640, 480}}};
  for (const Case &c : cases) {
    QImage picture(c.given, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    const QByteArray jpeg = photoJpeg(picture, 2000, 85);
    // A JPEG stream begins with the bytes FF D8.
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8")) << c.given.width();
    EXPECT_EQ(QImage::fromData(jpeg, "JPEG").size(), c.expected);
  }
  EXPECT_TRUE(photoJpeg(QImage(), 2000, 85).isEmpty());
}

TEST(HeavyPluginsTest, ScannerWithoutACameraSaysSo) {
  LazyBarcodeScanner scanner;
  QWidget page;
  auto session = scanner.start(&page);
  ASSERT_NE(session, nullptr);
  QStringList sentences;
  // Connected after start has returned, so it hears only what is emitted later, while settle lets
  // events run.
  QObject::connect(session.get(), &ScannerSession::failed, [&](QString s) { sentences << s; });
  test::settle();
  if (sentences.isEmpty()) GTEST_SKIP() << "this machine has a camera";
  EXPECT_EQ(sentences, QStringList{u"No camera was found on this computer. Type the code instead."_s});
  EXPECT_FALSE(session->hasTorch());
  // The viewfinder belongs to the page passed to start, even when no camera was found.
  EXPECT_EQ(session->viewfinder()->parent(), &page);
}

TEST(RegisterPluginsTest, EveryKindInTheHostsOrderWithoutMappingHeavyLibraries) {
  // An earlier test in the same process may have loaded these libraries already. Each is therefore
  // required to be absent afterwards only if it was absent before.
  const bool webBefore = mapped("libQt6WebEngineCore"), mediaBefore = mapped("libQt6Multimedia"),
             pdfBefore = mapped("libQt6Pdf");
  // The registry is shared by the process: cleared first so that the order below holds only what
  // registerPlugins adds, and cleared again at the end for the tests that follow.
  Plugins::resetForTest();
  registerPlugins();
  const std::vector<PluginKind> order{
      PluginKind::audioPlayback, PluginKind::filePicker,     PluginKind::openSavePanels,
      PluginKind::secureStorage, PluginKind::externalSignIn, PluginKind::barcodeScanner,
      PluginKind::printing,      PluginKind::shareSheet,     PluginKind::speechRecognition,
      PluginKind::urlLauncher,   PluginKind::webView,       PluginKind::photoCamera};
  EXPECT_EQ(Plugins::registered(), order);
  // Compares addresses: secureStorage has to hand out the registered object itself, not a second
  // storage with its own state.
  EXPECT_EQ(&secureStorage(), Plugins::storage());
  EXPECT_FALSE(Plugins::externalSignIn()->available());
  EXPECT_FALSE(Plugins::speech()->available());
  EXPECT_EQ(test::run(Plugins::speech()->listen(u"en-US"_s)), std::nullopt);
  if (!webBefore) {
    EXPECT_FALSE(mapped("libQt6WebEngineCore"));
  }
  if (!mediaBefore) {
    EXPECT_FALSE(mapped("libQt6Multimedia"));
  }
  if (!pdfBefore) {
    EXPECT_FALSE(mapped("libQt6Pdf"));
  }
  Plugins::resetForTest();
}

TEST(KeychainStorageTest, WithoutAKeychainServiceValuesLiveInMemoryForTheRun) {
  // The storage below uses the real backend, so the skip also keeps the test from writing to, and
  // then clearing, a keychain in use.
  if (keychainServiceReachable()) GTEST_SKIP() << "this machine has a keychain service";
  KeychainStorage storage; // the QtKeychain backend
  test::run(storage.write(u"refresh_token"_s, u"secret"_s));
  EXPECT_TRUE(storage.inMemory());
  EXPECT_EQ(test::run(storage.read(u"refresh_token"_s)), u"secret"_s);
  test::run(storage.removeAll());
  EXPECT_EQ(test::run(storage.read(u"refresh_token"_s)), std::nullopt);
}
