// The stand-in started from a copy of a school another stand-in seeded: the copy is that school,
// ids and all, and only a copy seeded with the same passwords by this very program is taken.
#include "standin_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace kavrel {
namespace {

using test::StandinProcess;

struct Started {
  QString school; // the principal's school id; empty when the sign-in failed
  QString failure;
};

// Starts a stand-in on the template `file` and signs its principal in with `password`.
Started startOn(const QString &file, const QString &password) {
  StandinProcess standin(QStringLiteral(KAVREL_STANDIN_PATH), {u"--template"_s, file, u"--demo-password"_s, password},
                         StandinProcess::Seeding::fresh);
  if (standin.port() == 0) return {{}, standin.failure()};
  ApiClient client(std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()));
  try {
    const Json pair = test::run(client.post(u"/api/auth/login"_s, Json{{"email", "principal@demo.kavrel.example"}, {"password", ss(password)}}));
    client.setToken(qs(pair["access_token"]));
    const auto memberships = ApiClient::items(test::run(client.get(u"/api/tenancy/memberships/me"_s)));
    if (memberships.empty()) return {{}, u"no membership"_s};
    return {qs(memberships[0]["school_id"]), {}};
  } catch (const std::exception &e) {
    return {{}, QString::fromUtf8(e.what())};
  }
}

TEST(StandinTemplate, ACopyIsTakenOnlyFromTheSamePasswordsAndProgram) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(u"seeded.sqlite"_s);
  const QString first = u"template-Pass1"_s, second = u"template-Pass2"_s;

  // none yet: seeded, and left for the next start
  const Started seeded = startOn(file, first);
  ASSERT_FALSE(seeded.school.isEmpty()) << seeded.failure.toStdString();
  ASSERT_TRUE(QFileInfo::exists(file));
  EXPECT_TRUE(QDir(dir.path()).entryList({u"*.part-*"_s}).isEmpty()) << "a template written aside stayed";

  // the same passwords: the very school, ids and all
  const Started copied = startOn(file, first);
  EXPECT_EQ(copied.school, seeded.school) << copied.failure.toStdString();

  // other passwords: seeded afresh, and the accounts take the passwords given
  const Started other = startOn(file, second);
  ASSERT_FALSE(other.school.isEmpty()) << other.failure.toStdString();
  EXPECT_NE(other.school, seeded.school);

  // a copy older than the program (a build since) is seeded again too
  QFile stale(file);
  ASSERT_TRUE(stale.open(QIODevice::ReadWrite));
  const QDateTime built = QFileInfo(QStringLiteral(KAVREL_STANDIN_PATH)).lastModified();
  ASSERT_TRUE(stale.setFileTime(built.addSecs(-60), QFileDevice::FileModificationTime));
  stale.close();
  const Started rebuilt = startOn(file, second);
  ASSERT_FALSE(rebuilt.school.isEmpty()) << rebuilt.failure.toStdString();
  EXPECT_NE(rebuilt.school, other.school);
}

} // namespace
} // namespace kavrel
