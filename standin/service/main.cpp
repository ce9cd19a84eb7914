// kavrel-standin: a small stand-in for the school service, for end-to-end tests and the demo.
// It listens on 127.0.0.1 only and is never shipped with the client.
#include "finance_ledger/ledger_store.h"
#include "records/meeting_store.h"
#include "service/clock.h"
#include "service/routes.h"
#include "service/seed.h"
#include "service/server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHttpServer>
#include <cstdio>
#include <thread>

using namespace Qt::StringLiterals;
using namespace kavrel::standin;

namespace {

// The demo accounts' password when neither --demo-password nor KAVREL_DEMO_PASSWORD is given.
// A demo-only default of this test service; the real service has no such thing.
QString demoPassword(const QCommandLineParser &args, const QCommandLineOption &option) {
  // The option wins over the environment, even when it is given as empty text. An empty variable
  // counts as unset and falls through to the default.
  if (args.isSet(option)) return args.value(option);
  const QByteArray fromEnv = qgetenv("KAVREL_DEMO_PASSWORD");
  return fromEnv.isEmpty() ? u"demo1234"_s : QString::fromUtf8(fromEnv);
}

// The message goes to stderr, so stdout carries just the port line or a table that a harness
// reads. The process ends here with status 2, so callers need no path for carrying on afterwards.
[[noreturn]] void quit(const QString &message) {
  std::fprintf(stderr, "kavrel-standin: %s\n", message.toLocal8Bit().constData());
  std::exit(2);
}

// The fallback is returned without a range check, so a caller has to pass one that suits it.
qint64 wholeOption(const QCommandLineParser &args, const QCommandLineOption &option, qint64 fallback, qint64 low, qint64 high) {
  if (!args.isSet(option)) return fallback;
  bool ok = false;
  const qint64 n = args.value(option).toLongLong(&ok);
  // toLongLong takes the whole text or fails: "80x" clears ok, while "70000" parses but is over
  // the port's 65535. Both end the program.
  if (!ok || n < low || n > high)
    quit(u"--"_s + option.names().first() + u" takes a whole number from "_s + QString::number(low) + u" to "_s +
         QString::number(high));
  return n;
}

} // namespace

// Options are read first, then the store is opened and filled, then the routes are added, and last
// the server listens. An exception thrown from the store's opening onwards ends in the catch at
// the bottom, as one line on stderr and status 2.
int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(u"kavrel-standin"_s);

  QCommandLineParser args;
  args.setApplicationDescription(u"Stand-in school service on 127.0.0.1, for tests and the demo."_s);
  args.addHelpOption();
  const QCommandLineOption port(u"port"_s, u"Port to listen on; 0 picks a free one."_s, u"N"_s, u"0"_s);
  const QCommandLineOption dbPath(u"db"_s, u"SQLite file, or :memory:."_s, u"PATH"_s, u":memory:"_s);
  const QCommandLineOption ttl(u"access-ttl"_s, u"Access token lifetime in seconds (default 900)."_s, u"SECONDS"_s);
  const QCommandLineOption password(u"demo-password"_s, u"Password of the seeded demo accounts, or comma-separated ones for principal, teacher, student "
                                               "and parent (the others take the first)."_s, u"TEXT"_s);
  const QCommandLineOption stdinWatch(u"stop-with-stdin"_s, u"Quit when standard input closes."_s);
  const QCommandLineOption ledgerEntries(u"ledger-entries"_s, u"Adds N generated entries to the demo school's books (for measuring long books)."_s,
                                         u"N"_s);
  const QCommandLineOption routeTable(u"routes"_s, u"Prints every route with its rule as JSON and quits (for the tests' sweep)."_s);
  const QCommandLineOption kindTable(u"kinds"_s, u"Prints every kind of the records engine with its page and who reads and writes it, as JSON, and quits."_s);
  const QCommandLineOption trials(u"trials"_s, u"Takes requests marked \"X-Kavrel-Trial: 1\": each is answered as it would be and then "
                                               "undone, with nothing kept (for the tests' checks of who may write what)."_s);
  const QCommandLineOption seeded(u"template"_s, u"A copy of the seeded demo school: the store starts as a copy of FILE when FILE is a "
                                                 "fresh one of this program's with the same passwords, and is seeded and copied to FILE "
                                                 "otherwise (for tests that start many stand-ins)."_s,
                                  u"FILE"_s);
  const QCommandLineOption today(u"today"_s, u"Numbers documents as if today were DAY, yyyy-MM-dd, going on from it (for tests of a later session)."_s,
                                 u"DAY"_s);
  args.addOptions({port, dbPath, ttl, password, stdinWatch, ledgerEntries, routeTable, kindTable, trials, seeded, today});
  args.process(app);
  // The day is set before the store is seeded, so no numbering done during seeding can run ahead
  // of it. A day the calendar lacks, such as 2025-02-30, parses as invalid and stops the program.
  if (args.isSet(today)) {
    const QDate day = QDate::fromString(args.value(today), Qt::ISODate);
    if (!day.isValid()) quit(u"--today takes a day, yyyy-MM-dd"_s);
    clock::startOn(day);
  }

  // The range check keeps the number within 16 bits, so the cast loses nothing.
  const auto portNumber = quint16(wholeOption(args, port, 0, 0, 65535));
  // 900 seconds by default, and at most 604800, which is seven days.
  const qint64 accessTtl = wholeOption(args, ttl, 15 * 60, 1, 7 * 24 * 3600);

  try {
    Db db(args.value(dbPath));
    // the tables print what the code holds, not what is seeded
    const bool table = args.isSet(routeTable) || args.isSet(kindTable);
    if (!table && args.isSet(seeded)) seedDemoFrom(db, demoPassword(args, password), args.value(seeded));
    else if (!table) seedDemo(db, demoPassword(args, password));
    if (!table) carryDeskRowsIntoRecords(db);
    // With a table to print, the count is 0 and the option is not even read. The upper bound of a
    // million also keeps the cast to int below exact.
    if (const qint64 extra = table ? 0 : wholeOption(args, ledgerEntries, 0, 0, 1000000); extra > 0) {
      const QString school = db.scalar(u"SELECT id FROM schools WHERE slug = 'kavreldemo'"_s).toString();
      const QDate today = QDate::currentDate();
      ledger::generateEntries(db, school, int(extra), ledger::financialYearStart(today), today);
    }
    Tokens tokens(db, Jwt(Jwt::secretFromEnvironment()), TokenPolicy{accessTtl});
    Service service{db, tokens};
    // The gate's functions hold references to tokens and service. Both are declared before the
    // router and so are destroyed after it; keep that order.
    Router router(Gate{[&tokens](const QByteArray &token) { return tokens.verify(token); },
                       [&service](const QString &school) { return schoolClosedSentence(service, school); },
                       [&service](const Claims &who, const QString &tree, const QString &path) {
                         return grantedTree(service, who, tree, path);
                       }},
                  db);
    addAllRoutes(router, service);
    // Comes after the routes are added, since it can look just at what is registered, and before a
    // table is printed or a port opened.
    router.checkPages();
    router.takeTrials(args.isSet(trials));
    if (args.isSet(routeTable)) {
      std::printf("%s\n", router.table().dump().c_str());
      return 0;
    }
    // Reached when --routes is absent: given both options, the program prints the routes and
    // quits.
    if (args.isSet(kindTable)) {
      std::printf("%s\n", recordKindTable().dump().c_str());
      return 0;
    }

    QHttpServer server;
    serve(server, router);
    // The bound port can differ from the one asked for: 0 asks for a free one, so the line printed
    // below has to use this result.
    const quint16 bound = listenGuarded(server, router, portNumber);
    if (bound == 0) quit(u"cannot listen on 127.0.0.1:"_s + QString::number(portNumber));
    std::printf("PORT %u\n", unsigned(bound));
    // Output to a pipe is buffered in full, and exec() does not return while the service runs;
    // without the flush a harness could wait for the port line without end.
    std::fflush(stdout);
    if (args.isSet(stdinWatch)) {
      // a test harness that dies without stopping us closes our input; don't outlive it
      std::thread([] {
        // fgetc blocks until input arrives or closes, which would stop the event loop if done on
        // the main thread. What is read is thrown away.
        while (std::fgetc(stdin) != EOF) {
        }
        // Queued, so that quit runs in the application's own thread. The thread is detached
        // because it may still be blocked in fgetc when the service ends another way.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
      }).detach();
    }
    return app.exec();
  } catch (const std::exception &e) {
    quit(QString::fromLocal8Bit(e.what()));
  }
}
