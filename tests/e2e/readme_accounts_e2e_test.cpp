// The README's table of seeded accounts, row by row, against a stand-in seeded with four
// passwords as scripts/run seeds it: each row signs in by e-mail and, where it has one, by school
// code and ID number the way the sign-in screen does it (the school code locks sign-in to that
// school first), to the role the row names.
#include "core/app_state.h"
#include "core/session/secure_storage.h"
#include "e2e/standin_fixture.h"

#include <QTemporaryDir>

namespace kavrel {
namespace {

using test::run;

// principal's, teacher's, student's and parent's, in the order the stand-in takes them
const QStringList kPasswords{u"Principal-Pass1"_s, u"Teacher-Pass1"_s, u"Student-Pass1"_s, u"Parent-Pass1"_s};

struct Row {
  const char *email;
  const char *code; // school code, or none for a row signed in by e-mail only
  const char *id;
  int password; // index into kPasswords
  const char *role;
};

const Row kRows[] = {
    {"principal@demo.kavrel.example", "kavreldemo", "P001", 0, "principal"},
    {"teacher@demo.kavrel.example", "kavreldemo", "T001", 1, "teacher"},
    {"student@demo.kavrel.example", "kavreldemo", "S001", 2, "student"},
    {"student10@demo.kavrel.example", "kavreldemo", "S010", 2, "student"},
    {"parent@demo.kavrel.example", "kavreldemo", "G001", 3, "parent"},
    {"accountant@demo.kavrel.example", "kavreldemo", "A001", 0, "accountant"},
    {"college@demo.kavrel.example", "kavrelcollege", "C001", 0, "principal"},
    {"college-teacher@demo.kavrel.example", "kavrelcollege", "CT01", 1, "teacher"},
    {"college-student@demo.kavrel.example", "kavrelcollege", "CS01", 2, "student"},
    {"college-parent@demo.kavrel.example", "kavrelcollege", "CG01", 3, "parent"},
    {"superadmin@demo.kavrel.example", nullptr, nullptr, 0, "superadmin"},
    {"owner@greenvalley.example", nullptr, nullptr, 3, "principal"},
    {"principal@stxaviers.example", nullptr, nullptr, 3, "principal"},
};

class ReadmeAccountsE2e : public ::testing::Test {
protected:
  // A fresh client, as one started on this machine; signed in by e-mail or by code and ID.
  struct Client {
    MemorySecureStorage storage;
    QTemporaryDir dir;
    std::unique_ptr<AppState> app;
  };
  std::unique_ptr<Client> client() {
    auto c = std::make_unique<Client>();
    c->app = std::make_unique<AppState>(AppState::Options{
        std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()), &c->storage, c->dir.path()});
    return c;
  }
  test::StandinProcess standin{QString::fromLatin1(KAVREL_STANDIN_PATH), {u"--demo-password"_s, kPasswords.join(u',')}};
};

TEST_F(ReadmeAccountsE2e, EveryRowSignsInByEmailAndBySchoolCodeAndId) {
  ASSERT_NE(standin.port(), 0) << standin.failure().toStdString();
  for (const Row &row : kRows) {
    SCOPED_TRACE(row.email);
    const QString password = kPasswords[row.password];
    auto byEmail = client();
    Session &mail = byEmail->app->session();
    run(mail.loginWithEmail(QString::fromLatin1(row.email), password, false));
    ASSERT_EQ(mail.stage(), SessionStage::ready) << mail.error().value_or(QString()).toStdString();
    EXPECT_EQ(mail.role(), QString::fromLatin1(row.role));
    if (!row.code) continue;

    auto byId = client();
    Session &id = byId->app->session();
    const QString code = QString::fromLatin1(row.code);
    run(id.lockToSchool(code));
    ASSERT_TRUE(id.lockedSchool().has_value()) << "the school code is not recognised";
    run(id.loginWithId(code, QString::fromLatin1(row.id), password, false));
    ASSERT_EQ(id.stage(), SessionStage::ready) << id.error().value_or(QString()).toStdString();
    EXPECT_EQ(id.role(), QString::fromLatin1(row.role));
    EXPECT_EQ(id.membership()->schoolSlug, code);
    // another row's password does not open this one
    auto wrong = client();
    try {
      run(wrong->app->session().loginWithId(code, QString::fromLatin1(row.id), kPasswords[(row.password + 1) % 4], false));
    } catch (const ApiError &) {
    }
    EXPECT_NE(wrong->app->session().stage(), SessionStage::ready);
  }
}

} // namespace
} // namespace kavrel
