#include "support/standin_process.h"

#include <QDeadlineTimer>

namespace kavrel::test {

StandinProcess::StandinProcess(const QString &program, const QStringList &extra, Seeding seeding) {
  QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"), QStringLiteral(":memory:"),
                   QStringLiteral("--demo-password"), QString::fromLatin1(demoPassword),
                   QStringLiteral("--stop-with-stdin")};
  // one template per program and password: a stand-in given others seeds its own
  if (seeding == Seeding::copied && !extra.contains(QStringLiteral("--demo-password")))
    args << QStringLiteral("--template") << program + QStringLiteral(".seeded.sqlite");
  args += extra;
  process_.setProcessChannelMode(QProcess::SeparateChannels);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("KAVREL_STANDIN_SECRET")); // every run signs with a secret of its own
  process_.setProcessEnvironment(env);
  process_.start(program, args);
  if (!process_.waitForStarted(10'000)) {
    failure_ = QStringLiteral("the stand-in did not start: ") + process_.errorString();
    return;
  }
  // waits on the child's output, bounded; nothing here sleeps
  // seeding the demo school under the sanitizers, with every core busy, takes longer
  QDeadlineTimer deadline(90'000);
  while (!process_.canReadLine() && process_.state() == QProcess::Running && !deadline.hasExpired())
    process_.waitForReadyRead(int(deadline.remainingTime()));
  const QByteArray line = process_.readLine().trimmed();
  if (!line.startsWith("PORT ")) {
    failure_ = QStringLiteral("the stand-in gave no port: ") + QString::fromLocal8Bit(process_.readAllStandardError());
    return;
  }
  port_ = quint16(line.mid(5).toUInt());
}

void StandinProcess::stop() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  if (!process_.waitForFinished(5'000)) {
    process_.kill();
    process_.waitForFinished(5'000);
  }
}

StandinProcess::~StandinProcess() { stop(); }

} // namespace kavrel::test
