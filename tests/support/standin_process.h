#pragma once
// Runs the stand-in service for one test or benchmark: an in-memory store, a free port on
// 127.0.0.1 read from its first output line, stopped when this object goes. The store is a copy
// of the demo school that a stand-in seeded minutes before (see the stand-in's --template), so
// that the many tests that start one seed it once between them.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace kavrel::test {

class StandinProcess {
public:
  enum class Seeding {
    copied, // from the template beside `program`, unless `extra` gives passwords of its own
    fresh,  // seeded by this process itself
  };
  // Starts `program` with --port 0 --db :memory: and `extra`; check `port()` (0 on failure)
  // and `failure()`.
  explicit StandinProcess(const QString &program, const QStringList &extra = {}, Seeding seeding = Seeding::copied);
  ~StandinProcess();
  StandinProcess(const StandinProcess &) = delete;
  StandinProcess &operator=(const StandinProcess &) = delete;

  quint16 port() const { return port_; }
  qint64 pid() const { return process_.processId(); }
  const QString &failure() const { return failure_; }
  void stop();

  static constexpr auto demoPassword = "e2e-demo-Pass1";

private:
  QProcess process_;
  quint16 port_ = 0;
  QString failure_;
};

} // namespace kavrel::test
