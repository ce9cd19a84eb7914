// Pickup passes: the pass number's parts, who gets a pass, the validity date, and the screen's
// choice of whom to print (the chosen class limits the selection, the preview stops at six).
#include "features/certificates/pickup_pass.h"
#include "features/certificates/pickup_pass_screen.h"
#include "features/common/common_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

namespace kavrel {
namespace {

using test::FakeTransport;
using test::Scripted;
using test::settle;

// The name is the same for every student, so results differ only through the id, the admission
// number and the profile.
StudentRecord student(const QString &id, const QString &adm, Json profile = Json::object()) {
  StudentRecord s;
  s.id = id;
  s.admissionNo = adm;
  s.firstName = u"Asha"_s;
  s.lastName = u"Rao"_s;
  s.profile = std::move(profile);
  return s;
}

TEST(PickupPassRules, PrefixAndNumberPart) {
  // At most three initials are taken: "a b c d e" gives ABC. SAS, not SAH, is what three initials
  // give when the apostrophe splits "Ann's" into Ann and s. A name without usable letters falls
  // back to S.
  const std::pair<const char *, const char *> prefixes[] = {{"Riverside Public School", "RPS"},
                                                            {"St. Ann's High School", "SAS"},
                                                            {"Riverside", "R"},
                                                            {"123 ४५६", "S"},
                                                            {"", "S"},
                                                            {"a b c d e", "ABC"}};
  for (const auto &[name, prefix] : prefixes)
    EXPECT_EQ(pickupSchoolPrefix(QString::fromUtf8(name)), QString::fromLatin1(prefix)) << name;
  // Separators are dropped, letters capitalised and short values padded with zeros to four places:
  // 7 becomes 0007 and ADM becomes 0ADM. Longer values are kept whole, and an empty admission
  // number falls back to the student's id.
  const std::pair<StudentRecord, const char *> numbers[] = {{student(u"s1"_s, u"7"_s), "0007"},
                                                            {student(u"s1"_s, u"adm/2024/0078"_s), "ADM20240078"},
                                                            {student(u"s1"_s, u"ADM"_s), "0ADM"},
                                                            {student(u"stu-913"_s, u""_s), "STU913"},
                                                            {student(u"s1"_s, u"1234567"_s), "1234567"}};
  for (const auto &[s, part] : numbers) EXPECT_EQ(pickupNumberPart(s), QString::fromLatin1(part)) << s.admissionNo.toStdString();
}

// Admission numbers that end in the same four digits once gave the same pass number.
TEST(PickupPassRules, PassNumbersOfTwoStudentsNeverMeet) {
  QSet<QString> seen;
  // The first four share their last four digits, and A-12 and B-12 differ only in the letter, so
  // cutting the number down or dropping its letters would bring a clash.
  for (const QString &adm : {u"10078"_s, u"20078"_s, u"ADM/2023/0078"_s, u"ADM/2024/0078"_s, u"A-12"_s, u"B-12"_s}) {
    const StudentRecord s = student(u"s"_s + adm, adm, {{"father", "Ravi"}, {"mother", "Lata"}});
    for (const PickupPass &p : pickupPassesFor(s, {}, u"Riverside Public School"_s, {}, u"v"_s, 2025)) {
      EXPECT_FALSE(seen.contains(p.passNo)) << p.passNo.toStdString();
      seen.insert(p.passNo);
    }
  }
  // Six students with a father and a mother each make twelve numbers. The count also keeps the
  // loop from passing when no passes are made.
  EXPECT_EQ(seen.size(), 12);
}

TEST(PickupPassRules, HoldersNumbersAndMissingFacts) {
  // Padded names are trimmed, and the profile may say fatherName or, as in the next student,
  // father.
  const StudentRecord both = student(u"s1"_s, u"ADM/2024/0078"_s, {{"fatherName", " Ravi "}, {"mother", "Lata"}});
  const auto passes = pickupPassesFor(both, u"VII"_s, u"Riverside Public School"_s, u"B"_s, u"31 Mar 2026"_s, 2025);
  ASSERT_EQ(passes.size(), 2u);
  // Read in parts: RPS for the school, PP, the year 2025, ADM20240078 for the student, and a last
  // digit for the holder, 1 for the father and 2 for the mother. That digit keeps one student's
  // passes apart.
  EXPECT_EQ(passes[0].passNo, u"RPSPP2025ADM202400781"_s);
  EXPECT_EQ(passes[1].passNo, u"RPSPP2025ADM202400782"_s);
  EXPECT_EQ(passes[0].holderName, u"Ravi"_s);
  EXPECT_EQ(passes[1].relation, u"Mother"_s);
  // The profile has no phone or address, so the fixed placeholders stand in.
  EXPECT_EQ(passes[0].phone, pickupPlaceholderPhone);
  EXPECT_EQ(passes[0].address, pickupPlaceholderAddress);

  // With no mother given, the parent entry fills the second pass as guardian. Its number is the
  // padded 0009 followed by holder digit 2, hence the ending 00092, and the guardian's phone
  // serves both passes.
  const StudentRecord noMother =
      student(u"s2"_s, u"9"_s, {{"father", "Ravi"}, {"parent", "Uncle Joe"}, {"guardianPhone", "+91 90000 00001"}});
  const auto two = pickupPassesFor(noMother, {}, u"X"_s, {}, u"v"_s, 2025);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].relation, u"Guardian"_s);
  EXPECT_TRUE(two[1].passNo.endsWith(u"00092"_s));
  EXPECT_EQ(two[0].phone, u"+91 90000 00001"_s);
  EXPECT_EQ(two[1].phone, u"+91 90000 00001"_s);
  // Empty class and section names show as a dash, not as a gap.
  EXPECT_EQ(two[0].className, u"—"_s);
  EXPECT_EQ(two[0].sectionName, u"—"_s);

  // A father's name made of spaces counts as none. The student still gets one pass, for a guardian
  // whose name is a dash.
  const auto nobody = pickupPassesFor(student(u"s3"_s, u"1"_s, {{"fatherName", "  "}}), {}, u"X"_s, {}, u"v"_s, 2025);
  ASSERT_EQ(nobody.size(), 1u);
  EXPECT_EQ(nobody[0].relation, u"Guardian"_s);
  EXPECT_EQ(nobody[0].holderName, u"—"_s);
  EXPECT_TRUE(nobody[0].photo.isEmpty());

  // Validity ends with the school year on 31 March: that day itself still belongs to the old year,
  // and 1 April moves the date on to 2027.
  EXPECT_EQ(pickupValidUpto(QDate(2026, 3, 31)), u"31 Mar 2026"_s);
  EXPECT_EQ(pickupValidUpto(QDate(2026, 4, 1)), u"31 Mar 2027"_s);
  EXPECT_EQ(pickupValidUpto(QDate(2026, 1, 1)), u"31 Mar 2026"_s);
  // The template index counts from zero and is shown plus one, so 1 reads as Template 2. The last
  // argument picks horizontal when true.
  EXPECT_EQ(pickupSummary(3, 7, 1, false), u"3 students · 7 pickup passes ready — Template 2, vertical."_s);
  EXPECT_EQ(pickupSummary(1, 1, 0, true), u"1 student · 1 pickup pass ready — Template 1, horizontal."_s);
  EXPECT_EQ(pickupSummary(0, 0, 0, true), u"Select students to print."_s);
}

TEST(PickupPassRules, OnlyADataUrlThatDecodesIsDrawn) {
  QImage dot(4, 4, QImage::Format_RGB32);
  dot.fill(Qt::red);
  QByteArray png;
  // Encodes a real image in memory, so the accepted case needs no file on disk. The buffer has to
  // be open for writing before save.
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  dot.save(&buffer, "PNG");
  // The refused ones fail at different steps: a web address is not a data URL, @@@ is not base64,
  // "junk" is valid base64 but no image, and the last is empty.
  const std::pair<QString, bool> photos[] = {{u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64()), true},
                                             {u"https://example.org/father.png"_s, false},
                                             {u"data:image/png;base64,@@@"_s, false},
                                             {u"data:image/png;base64,"_s + QString::fromLatin1(QByteArray("junk").toBase64()), false},
                                             {QString(), false}};
  for (const auto &[photo, drawn] : photos) {
    PickupPass pass;
    pass.photo = photo;
    EXPECT_EQ(PickupPassCard(pass, u"S"_s, Qt::blue, true, false).hasPhoto(), drawn) << photo.left(40).toStdString();
  }
}

Scripted json(const Json &j) { return Scripted{200, QByteArray::fromStdString(j.dump())}; }

struct PickupScreen : ::testing::Test {
  test::ScopedWindow sw;
  // Owned by the window it is given as parent, so there is no delete for it; null until SetUp has
  // built it.
  PickupPassScreen *screen = nullptr;
  // the widget of this name that is drawn now; replaced ones are hidden until deleted
  template <typename T> T *current(const QString &name) const {
    // isVisibleTo asks whether the widget would show if the screen did, so the answer does not
    // depend on the screen being visible at that moment.
    for (T *w : screen->findChildren<T *>(name))
      if (w->isVisibleTo(screen)) return w;
    return nullptr;
  }

  void SetUp() override {
    sw.signIn(1);
    const auto base = sw.fake->handler;
    sw.fake->handler = [base](const HttpRequest &r) -> Scripted {
      const QString path = FakeTransport::pathOf(r).section(u'?', 0, 0);
      if (path == u"/api/erp/classes")
        return json({{"items", Json::array({Json{{"id", 7}, {"name", "VII"}}, Json{{"id", 8}, {"name", "VIII"}}})}});
      if (path == u"/api/erp/sections")
        return json({{"items", Json::array({Json{{"id", 71}, {"class_id", 7}, {"name", "A"}},
                                            Json{{"id", 81}, {"class_id", 8}, {"name", "A"}}})}});
      if (path == u"/api/erp/students") {
        Json rows = Json::array();
        // Students 1 to 7 are in class 7 and 8 to 10 in class 8. Each has only a father, so passes
        // and students are equal in number.
        for (int i = 1; i <= 10; ++i)
          rows.push_back(Json{{"id", "s" + std::to_string(i)}, {"first_name", "Kid" + std::to_string(i)},
                              {"admission_no", std::to_string(i)}, {"section_id", i <= 7 ? "71" : "81"},
                              {"profile", {{"fatherName", "F"}}}});
        return json({{"items", rows}});
      }
      return base(r);
    };
    // Built after the handler is in place, so its loading meets the scripted classes, sections and
    // students.
    screen = new PickupPassScreen(&sw.window);
    screen->resize(1000, 700);
    sw.window.show();
    screen->show();
    for (int i = 0; i < 20 && screen->state() != LoadingScreen::State::filled; ++i) settle(1);
  }
};

TEST_F(PickupScreen, TheChosenClassLimitsTheSelectionAndThePreviewStopsAtSix) {
  ASSERT_EQ(screen->state(), LoadingScreen::State::filled);
  // With no class chosen and no particular students asked for, everyone is a target.
  EXPECT_EQ(screen->targets().size(), 10u);
  screen->chooseClass(u"7"_s);
  settle(1); // new widgets show after a loop turn
  EXPECT_EQ(screen->targets().size(), 7u);
  EXPECT_EQ(current<QLabel>(u"pickupSummary"_s)->text(),
            u"7 students · 7 pickup passes ready — Template 1, horizontal."_s);
  // six students' fronts and backs
  EXPECT_EQ(current<QWidget>(u"pickupPreview"_s)->findChildren<ScaledPassSide *>().size(), 12);

  screen->setParticular(true);
  // One student is ticked in each class. With class 7 chosen only s2 counts, so there is one
  // target, not two.
  screen->toggle(u"s2"_s, true);
  screen->toggle(u"s9"_s, true);
  EXPECT_EQ(screen->targets().size(), 1u);
  // Changing the class does not clear the ticks: s9 was ticked under class 7 and counts now, while
  // s2 drops out.
  screen->chooseClass(u"8"_s);
  ASSERT_EQ(screen->targets().size(), 1u);
  EXPECT_EQ(screen->targets()[0].id, u"s9"_s);
  // a student hidden by the search stays selected and printed
  screen->setSearch(u"kid10"_s);
  EXPECT_EQ(screen->shownInList().size(), 1u);
  EXPECT_EQ(screen->targets().size(), 1u);
  // Ticks only what the search shows, which is s10. Together with s9 that makes two; s8 is in the
  // class but hidden by the search, so it stays out.
  screen->selectAllShown(true);
  EXPECT_EQ(screen->targets().size(), 2u);
}

} // namespace
} // namespace kavrel
