// A pupil's identity documents and their files: the principal and the admission office read
// them, a family its own child's, and no other member of the staff, whatever the route.
#include "core/values/field_read.h"
#include "e2e/standin_fixture.h"

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class PupilDocumentsE2e : public StandinTest {
protected:
  // The statuses of the document reads of the paper `doc` of `student`, as the signed-in member.
  QList<int> statuses(const QString &student, const QString &doc) {
    QList<int> out;
    for (const QString &path : QStringList{u"/api/erp/students/"_s + student + u"/documents"_s,
                                           u"/api/erp/student-documents/"_s + doc + u"/file"_s,
                                           u"/api/erp/records/student-document?limit=5"_s,
                                           u"/api/erp/records/student-document/"_s + doc}) {
      try {
        test::run(client->fresh().get(path));
        out << 200;
      } catch (const ApiError &e) {
        out << e.status;
      }
    }
    return out;
  }
};

TEST_F(PupilDocumentsE2e, OnlyTheirKeepersAndTheFamilyReadThem) {
  enterDemoSchool("parent");
  const QString child =
      textOf(ApiClient::items(test::run(client->get(u"/api/erp/guardians/me/children"_s))).at(0)["id"]);
  enterDemoSchool("principal");
  QString doc;
  for (const Json &row :
       ApiClient::items(test::run(client->get(u"/api/erp/records/student-document?limit=500"_s))))
    if (textOf(row["data"]["student_id"]) == child) doc = textOf(row["id"]);
  ASSERT_FALSE(doc.isEmpty()) << "the parent's child has a paper on file";
  const QList<int> read{200, 200, 200, 200}, refused{403, 403, 403, 403};
  EXPECT_EQ(statuses(child, doc), read);

  enterDemoSchool("parent");
  EXPECT_EQ(statuses(child, doc), read) << "a family reads its own child's papers";
  enterDemoSchool("teacher");
  EXPECT_EQ(statuses(child, doc), refused);

  // the accountant holds no page of the admission office until given one
  enterDemoSchool("accountant");
  const QString accountant = textOf(test::run(client->get(u"/api/erp/staff/me"_s))["id"]);
  EXPECT_EQ(statuses(child, doc), refused);
  enterDemoSchool("principal");
  test::run(client->put(
      u"/api/erp/settings/employee_privileges"_s,
      Json{{"value",
            {{"employees", Json::array({Json{{"id", ss(accountant)},
                                             {"granted", {"admission::/students/documents"}}}})}}}}));
  enterDemoSchool("accountant");
  EXPECT_EQ(statuses(child, doc), read);
}

} // namespace
