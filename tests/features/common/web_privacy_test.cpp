/*
 * Checks that a token kept by a web page is gone once the session ends, and that a killed process
 * leaves no trace of it on disk. Pages seed their own storage by script and report back over a
 * channel. The sign-out test does this within one process through a single shared view, so what
 * one visit writes the next can read until the session is ended. The kill test starts this same
 * program again as a child, first to seed and then to read, both with one temporary home that is
 * searched in between.
 */
#include "platform/heavy_plugins.h"
#include "platform/lazy_plugins.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <cstdio>

using namespace kavrel;
using namespace Qt::StringLiterals;

namespace {
const QString token = u"tok-7f3a9c-private"_s;
// Storage belongs to an origin, so the seeding and reading pages must share this one. The HTML is
// handed over directly with it as base.
const QUrl origin(u"http://127.0.0.1:9/"_s);

// Built on the first call and kept for the life of the process, so storage carries over from page
// to page. Null when the plugin does not load, which callers assert on.
WebView *engine() {
  static std::unique_ptr<WebView> view = [] {
    auto *factory = qobject_cast<WebPluginFactory *>(loadHeavyPlugin(u"kavrel_web"_s));
    return factory ? factory->createWebView() : nullptr;
  }();
  return view.get();
}

// A page of `origin` whose own script answers on the channel: what it finds, or after
// writing the token into every storage a page keeps, "seeded".
QString visit(WebView &web, bool write) {
  QWidget window;
  auto page = web.create(&window);
  QString heard;
  page->addChannel(u"Bridge"_s, [&](QString m) { heard = m; });
  // The writing page answers from the indexedDB success callback, after the other writes, and
  // reads localStorage back first, so "seeded" means the token was really stored. The reading page
  // gives "found:" plus token, a bar and the cookies, hence "found:|" when nothing is left.
  const QString body =
      write ? u"localStorage.setItem('kavrel.teacher.token', '%1'); sessionStorage.setItem('t', '%1');"
              u"document.cookie = 's=%1; max-age=86400'; indexedDB.open('kv').onsuccess = function () {"
              u"Bridge.postMessage(localStorage.getItem('kavrel.teacher.token') === '%1' ? 'seeded' : 'failed'); };"_s.arg(token)
            : u"Bridge.postMessage('found:' + (localStorage.getItem('kavrel.teacher.token') || '') + '|' + document.cookie);"_s;
  page->setHtml(u"<html><body><script>"_s + body + u"</script></body></html>"_s, origin);
  // If no answer comes in 20 seconds the result is an empty string, which matches none of the
  // expected ones.
  QTest::qWaitFor([&] { return !heard.isEmpty(); }, 20000);
  return heard;
}

// Every file under `dir` that holds the token.
QStringList filesHolding(const QString &dir) {
  QStringList out;
  QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    if (f.open(QIODevice::ReadOnly) && f.readAll().contains(token.toUtf8())) out << f.fileName();
  }
  return out;
}
} // namespace

TEST(WebPrivacy, SignOutLeavesNoTokenForTheNextSession) {
  WebView *web = engine();
  ASSERT_TRUE(web);
  ASSERT_EQ(visit(*web, true), u"seeded"_s);
  // the same session still holds it
  EXPECT_EQ(visit(*web, false), u"found:"_s + token + u"|s="_s + token);
  // The view itself lives on, so the empty answer below comes from ending the session and not from
  // a new engine.
  web->endSession();
  EXPECT_EQ(visit(*web, false), u"found:|"_s);
}

// Run only as the child of the test below: seeds a page, says so, and waits to be killed.
TEST(WebPrivacyChild, DISABLED_HoldsASeededPage) {
  WebView *web = engine();
  ASSERT_TRUE(web);
  // The parent picks the role through the environment. A reader prints what it finds and exits;
  // other values go on to seed and hold the page.
  if (qgetenv("KAVREL_PRIVACY_CHILD") == "read") {
    std::printf("%s\n", qPrintable(visit(*web, false)));
    std::fflush(stdout);
    return;
  }
  QWidget window;
  auto page = web->create(&window);
  page->addChannel(u"Bridge"_s, [](QString m) {
    std::printf("%s\n", qPrintable(m));
    // Output to a pipe is buffered, and a killed process never flushes it, so the parent would not
    // see the word without this.
    std::fflush(stdout);
  });
  page->setHtml(u"<html><body><script>localStorage.setItem('kavrel.teacher.token', '%1');"
                u"document.cookie = 's=%1; max-age=86400'; Bridge.postMessage('seeded');</script></body></html>"_s.arg(token),
                origin);
  // The condition is never true, but events keep being handled meanwhile, so the page stays open
  // and working.
  QTest::qWaitFor([] { return false; }, 60000); // until the parent kills this process
}

TEST(WebPrivacy, KilledWhileAPageIsOpenLeavesNothingOnDisk) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  auto child = [&](const QByteArray &mode) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, home.path());
    // With the home and the XDG directories under one temporary folder, files the engine puts in
    // those places fall inside the search, and the user's own profile stays out of it.
    for (const char *k : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
      env.insert(QString::fromLatin1(k), home.path() + u"/"_s + QString::fromLatin1(k));
    env.insert(u"KAVREL_PRIVACY_CHILD"_s, QString::fromLatin1(mode));
    p->setProcessEnvironment(env);
    // The disabled test runs only because of the first flag, and the filter keeps the child from
    // running the parent's test and starting children of its own.
    p->start(QCoreApplication::applicationFilePath(),
             {u"--gtest_also_run_disabled_tests"_s, u"--gtest_filter=WebPrivacyChild.*"_s});
    return p;
  };
  auto seeder = child("seed");
  QByteArray said;
  // Output may arrive in pieces, so it is gathered. A child that exits early ends the wait at once
  // instead of using up the whole minute.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    said += seeder->readAllStandardOutput();
    return said.contains("seeded") || seeder->state() == QProcess::NotRunning;
  }, 60000));
  ASSERT_TRUE(said.contains("seeded")) << said.constData();
  // A kill gives the child no chance to clean up, so the search shows what was on disk while the
  // page was open.
  seeder->kill();
  seeder->waitForFinished(10000);
  EXPECT_EQ(filesHolding(home.path()), QStringList());

  auto reader = child("read"); // the next start
  ASSERT_TRUE(reader->waitForFinished(60000));
  const QByteArray out = reader->readAllStandardOutput();
  // The test runner prints its own lines around the answer, so the output is searched and not
  // compared whole.
  EXPECT_TRUE(out.contains("found:|")) << out.constData();
  EXPECT_FALSE(out.contains(token.toUtf8()));
}
