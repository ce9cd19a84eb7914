/*
 * Checks how a role and a link become a screen. moduleBuilderFor looks at the route table it is
 * given and at the engine's own tables, and returns a builder, or nothing for an unknown link;
 * calling the builder makes the widget. Some tests pass a small route table to see which source
 * wins, others load the feature library first to get the routes the client uses. The feature
 * library and the certificate factory are shared by the process, so a test that changes the
 * factory puts it back.
 */
#include "core/academic/academic_lists.h"
#include "core/academic/certificates.h"
#include "core/forms/entity_form.h"
#include "core/records/dataset_config.h"
#include "core/records/doc_list_table.h"
#include "core/records/record_consoles.h"
#include "core/records/record_module.h"
#include "core/records/rosters.h"
#include "core/records/settings_forms.h"
#include "features/common/kv_table.h"
#include "features/shell/engine_screens.h"
#include "features/shell/module_builder.h"
#include "features/shell/shell_pages.h"
#include "shell_fixture.h"

#include "features/shell/feature_library.h"
#include "features/shell/route_table.h"
#include <QLabel>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;

// Every table of the engine gives a screen for its modules, with nothing in the route table.
TEST(ModuleBuilder, EveryEngineTableOpensAScreen) {
  installFakePlugins();
  // Takes the first entry of each table instead of fixed links, so the cases follow the tables
  // when their contents change.
  std::vector<std::pair<QString, QString>> cases{// role key, href
                                                 {u"principal"_s, u"/certificate/no-dues"_s},
                                                 {u"principal"_s, academicLists().begin()->first},
                                                 {u"principal"_s, rosterSpecs().begin()->first},
                                                 {u"principal"_s, entityForms().front()->href},
                                                 {u"principal"_s, docListConsoles().begin()->first},
                                                 {u"principal"_s, recordConsoles().begin()->first},
                                                 {u"principal"_s, kRecordModules().front().href}};
  for (const auto &[key, form] : settingsForms())
    if (settingsFormFor(u"principal"_s, form.href)) {
      cases.push_back({u"principal"_s, form.href});
      break;
    }
  const DatasetConfig &d = datasetCatalogue().front();
  // A dataset key may start with a role: "teacher/exams" gives "teacher". A key without a slash,
  // or one that begins with it such as "/exams", is tried as the principal.
  cases.push_back({d.key.contains(u'/') && !d.key.startsWith(u'/') ? d.key.section(u'/', 0, 0) : u"principal"_s, d.href});
  for (const auto &[key, href] : cases) {
    std::optional<ScreenBuilder> b = moduleBuilderFor(key, href, u"Title"_s, {});
    ASSERT_TRUE(b) << qPrintable(href);
    // Built without a parent, so the unique_ptr is the sole owner.
    std::unique_ptr<QWidget> screen((*b)(nullptr));
    EXPECT_TRUE(screen) << qPrintable(href);
  }
  EXPECT_FALSE(moduleBuilderFor(u"principal"_s, u"/nowhere/at-all"_s, u""_s, {}));
  // a route-table row wins over every table
  RouteTable routes{{u"/certificate/no-dues"_s, [](QWidget *) { return new QLabel(u"own"_s); }}};
  // The engine has a screen for this link as well, as the first case above shows, so the label
  // proves that the table was asked first.
  std::unique_ptr<QWidget> own((*moduleBuilderFor(u"principal"_s, u"/certificate/no-dues"_s, {}, routes))(nullptr));
  EXPECT_TRUE(qobject_cast<QLabel *>(own.get()));
}

// An old link opens the screen of the href its module lives at now, unless a screen was built
// for that very link (a set-up page kept at an older module's href).
TEST(ModuleBuilder, AnAliasOpensTheScreenOfItsCanonicalHref) {
  // "/holiday/calendar" has no row here and is answered by "/academic-calendar". "/setup/grading"
  // has its own row, which must win over the one at "/exam-management/grading-setup".
  RouteTable routes{{u"/academic-calendar"_s, [](QWidget *) { return new QLabel(u"academic"_s); }},
                    {u"/setup/grading"_s, [](QWidget *) { return new QLabel(u"grading"_s); }},
                    {u"/exam-management/grading-setup"_s, [](QWidget *) { return new QLabel(u"exam grading"_s); }}};
  const auto opened = [&](const QString &key, const QString &href) {
    // The builder is used without a check, so pass links that are known. The cast holds because
    // each row of this table makes a QLabel.
    std::unique_ptr<QWidget> w((*moduleBuilderFor(key, href, {}, routes))(nullptr));
    return static_cast<QLabel *>(w.get())->text();
  };
  EXPECT_EQ(opened(u"principal"_s, u"/holiday/calendar"_s), u"academic"_s);
  EXPECT_EQ(opened(u"principal"_s, u"/academic-calendar"_s), u"academic"_s);
  EXPECT_EQ(opened(u"principal"_s, u"/setup/grading"_s), u"grading"_s);
}

// The principal's two calendar links open one calendar, as the client registers its screens.
TEST(ModuleBuilder, BothCalendarLinksOpenTheAcademicCalendar) {
  useFeatureLibrary(u"kavrel_features"_s, u"kavrel_register_features"_s);
  ASSERT_TRUE(ensureFeatures());
  const RouteTable &routes = nativeBuildersFor(u"principal"_s);
  const auto builder = [&](const QString &href) { return moduleBuilderFor(u"principal"_s, href, {}, routes); };
  ASSERT_TRUE(builder(u"/holiday/calendar"_s));
  std::unique_ptr<QWidget> a((*builder(u"/holiday/calendar"_s))(nullptr)), b((*builder(u"/academic-calendar"_s))(nullptr));
  // The class alone could be shared by screens set up in different ways, so the object name is
  // compared too.
  EXPECT_STREQ(a->metaObject()->className(), b->metaObject()->className());
  EXPECT_EQ(a->objectName(), b->objectName());
}

// Until the certificates are loaded, a certificate page lists what was issued of its type.
TEST(ModuleBuilder, ACertificatePageListsItsTypeFromTheService) {
  installFakePlugins();
  // Empties the shared factory so that the page falls back to the engine's table, and keeps the
  // old one for later.
  const CertificatePageFactory loaded = std::exchange(certificatePageFactory(), {});
  // Puts the factory back when the test ends, also when an ASSERT leaves it early. Without this,
  // later tests in the process would get the fallback page.
  struct Restore {
    CertificatePageFactory f;
    ~Restore() { certificatePageFactory() = f; }
  } restore{loaded};
  ShellWindow w;
  const auto scripted = w.fake->handler;
  QString asked;
  w.fake->handler = [&](const HttpRequest &r) -> Scripted {
    // Certificate requests are answered here and their address kept; the rest, the sign-in
    // included, goes on to the window's own script.
    if (FakeTransport::pathOf(r).startsWith(u"/api/erp/certificates"_s)) {
      asked = r.url.toString();
      return {200, R"({"items": [{"certificate_no": "FEE-7", "student_name": "Asha <b>Rao</b>", "issued_on": "2025-06-01"}]})"};
    }
    return scripted(r);
  };
  w.signIn("principal");
  std::optional<ScreenBuilder> b = moduleBuilderFor(u"principal"_s, u"/certificate/no-dues"_s, u"No Dues"_s, {});
  ASSERT_TRUE(b);
  // The cast relies on the factory being empty, since the fallback is what gives an
  // EngineTableScreen.
  auto *screen = static_cast<EngineTableScreen *>((*b)(&w.window));
  screen->setParent(&w.window);
  // Waits for the load to end, so the table and the error can be read afterwards.
  run(screen->reload());
  settleEvents();
  EXPECT_FALSE(screen->error()) << qPrintable(screen->error().value_or(QString()));
  EXPECT_EQ(screen->objectName(), u"certificateIssueScreen"_s);
  // The link says no-dues while the service is asked for the type fee, so this checks the step
  // from one to the other.
  EXPECT_TRUE(asked.contains(u"cert_type=fee"_s));
  ASSERT_TRUE(screen->table());
  EXPECT_EQ(screen->table()->cell(0, 0), u"FEE-7"_s);
  // The name must come through as plain text with its tags, neither stripped nor turned into
  // formatting.
  EXPECT_EQ(screen->table()->cell(0, 1), u"Asha <b>Rao</b>"_s);
}

// As the client registers its screens: a certificate page is the issue screen of its type and
// an analytics page its category's page for every role, the teacher's online-class and
// assistant links open their screens, and the principal's set-up aliases open the screens of
// the hrefs they stand for.
TEST(ModuleBuilder, TheRegisteredScreensOfEveryRole) {
  installFakePlugins();
  useFeatureLibrary(u"kavrel_features"_s, u"kavrel_register_features"_s);
  ASSERT_TRUE(ensureFeatures());
  ShellWindow w;
  w.signIn("principal");
  // What is expected of one link. When shows is null the title stays empty, and unless a
  // certificate's kind is given the heading check is skipped.
  struct Case {
    const char *role, *href, *screen, *shows;
    const char *kind = nullptr; // a certificate's type, whose heading the screen shows
  };
  // The same link may differ by role: "/setup/classes" is the set-up screen for the principal and
  // a dataset screen for the teacher.
  for (const Case &c : {Case{"principal", "/certificate/no-dues", "kavrel::CertificateIssueScreen", nullptr, "fee"},
                        Case{"teacher", "/certificate/experience", "kavrel::CertificateIssueScreen", nullptr, "experience"},
                        Case{"principal", "/analytics/attendance", "kavrel::AnalyticsScreen", "Attendance Reports"},
                        Case{"teacher", "/analytics/attendance", "kavrel::AnalyticsScreen", "Attendance Reports"},
                        Case{"principal", "/setup/classes", "kavrel::setup::ClassesSetupScreen", nullptr},
                        Case{"principal", "/setup/academic-year", "kavrel::setup::AcademicYearSetupScreen", nullptr},
                        Case{"teacher", "/setup/classes", "kavrel::records::DatasetScreen", nullptr},
                        Case{"teacher", "/online-class", "kavrel::ai_assist::OnlineClassesScreen", nullptr},
                        Case{"teacher", "/online-class/all", "kavrel::ai_assist::OnlineClassesScreen", nullptr},
                        Case{"teacher", "/ai/assistant", "kavrel::ai_assist::AiChatScreen", "AI Assistant"}}) {
    const QString role = QString::fromLatin1(c.role), href = QString::fromLatin1(c.href);
    const QString title = c.shows ? QString::fromUtf8(c.shows) : QString();
    const std::optional<ScreenBuilder> b = moduleBuilderFor(role, href, title, nativeBuildersFor(role));
    ASSERT_TRUE(b) << c.role << c.href;
    // The window is the parent, but the unique_ptr deletes the screen at the end of each round. Qt
    // then takes it out of the window's children, so it is not deleted twice.
    std::unique_ptr<QWidget> screen((*b)(&w.window));
    ASSERT_TRUE(screen) << c.role << c.href;
    EXPECT_STREQ(screen->metaObject()->className(), c.screen) << c.role << c.href;
    const QString heading = c.kind ? certificateHeading(QString::fromLatin1(c.kind)) : title;
    if (heading.isEmpty()) continue;
    bool shown = false;
    // The screens are never shown, so the heading is looked for in all labels, without a
    // visibility check.
    for (QLabel *l : screen->findChildren<QLabel *>()) shown = shown || l->text().contains(heading);
    EXPECT_TRUE(shown) << c.role << c.href << " shows no " << qPrintable(heading);
  }
  // the principal's table keeps no row under an alias of its own
  const RouteTable principal = baseNativeBuildersFor(u"principal"_s);
  for (const char *alias : {"/setup/classes", "/setup/academic-year"})
    EXPECT_FALSE(principal.contains(QString::fromLatin1(alias))) << alias;
}

TEST(ShellPages, TheNotBuiltPageKeepsTheAddressWholeAndDrawsNoGlyph) {
  installFakePlugins();
  std::unique_ptr<QWidget> page(tabNotBuilt(u"Dashboard"_s, u"/dashboard"_s));
  // A width of 200 forces the sentence to wrap, which is when the address could be torn apart.
  page->resize(200, 500);
  page->show();
  settleEvents();
  auto *line = page->findChild<QLabel *>(u"notBuiltHref"_s);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->accessibleName(), u"The web portal has it at /dashboard."_s);
  EXPECT_TRUE(line->text().contains(u"/dashboard."_s));
  // A line ending in a slash would mean a break inside "/dashboard". The accessible name above is
  // compared whole, so it must carry no line breaks.
  for (const QString &l : line->text().split(u'\n')) EXPECT_FALSE(l.endsWith(u'/')) << qPrintable(l);
  auto *tile = page->findChild<QLabel *>(u"constructionTile"_s);
  ASSERT_TRUE(tile);
  EXPECT_TRUE(tile->text().isEmpty()); // an icon of the set, no emoji
  EXPECT_FALSE(tile->pixmap().isNull());
}
