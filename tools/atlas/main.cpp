// The screen atlas: starts the stand-in with its demo school, signs in as each demo account and
// renders the sign-in screens, the shell, the module hub, every built route of the role and
// every hub module the module builder serves into PNG files at 1280x800 and 390 wide, off
// screen, once its reads have settled. It exits non-zero, naming the role, the screen and the
// width, when a screen shows its error state, the not-built page or an empty state (unless
// empty.txt says why it is empty by design), when a widget reaches past the window's edge or a
// text is cut without "…", when a date is written as digits or a server code shows raw, when a
// snack bar outlives its screen, a document view is empty or in error, or two vertical scroll
// bars show at once, when Qt warns about a layout, a painter or a missing resource, and
// when a built route is reached by no hub, rail or link of its role (linked.txt names the
// links), or when a dialog a screen showed is still open over the next; unless an entry of the
// allow-list excuses that kind of fault on the screen. An entry of any list that nothing needed
// fails. With --dialogs it presses each button of each drawn screen (writes held back) and draws
// and checks every dialog, sheet and popup that opens, and the picker of its first date field:
// one wider than the window or past its edge, a field squashed below its own text, a main
// button out of reach, black corners. With --trials the writes are sent marked as trials, which
// the stand-in answers and undoes; each menu entry of a screen's buttons is chosen, rows of each
// kind are tapped and every action they offer pressed, a file picker hands over a small fixture,
// and a page's or dialog's unchosen drop-downs take their first choice and its empty fields a
// value of their kind (form_fill.h) before its main button is pressed again: a form that then
// says it failed once a write of it landed, or that stays open and makes a second row on a
// second press, fails the run; with --probe (and --trials) each account then tries every write of a page its
// pages did not send, and every school account what the service holds for everyone: an account
// that signs in elsewhere changed through the school's office, a published or marked paper's
// maxima moved.
//   atlas [--out FOLDER] [--standin PROGRAM] [--allowed FILE] [--empty FILE] [--linked FILE] [--dialogs]
//         [--trials | --probe] [--lean] [--office-pages K/N]
#include "atlas_checks.h"
#include "error_states.h"
#include "request_log.h"
#include "trials.h"
#include "support/standin_pages.h"
#include "platform/lazy_plugins.h"
#include "core/api/erp_api.h"
#include "core/net/http_transport.h"
#include "core/registry/module_registry.h"
#include "core/session/role_key.h"
#include "core/session/secure_storage.h"
#include "features/account/account_menu.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/tap_frame.h"
#include "features/common/platform_widgets.h"
#include "features/exams/all_subjects_marks_screen.h"
#include "features/migration/migration_template_screen.h"
#include "features/exams/manage_exam_screen.h"
#include "features/exams/nonsubject_result_screen.h"
#include "features/exams/schedule_exam_form.h"
#include "features/exams/staff_exams_screen.h"
#include "features/exams/teacher_report_cards_screen.h"
#include "features/exams/attendance_card_screen.h"
#include "features/exams/exam_attendance_screen.h"
#include "features/exams/hall_ticket_screen.h"
#include "features/exams/sitting_plan_screen.h"
#include "features/online_exams/exam_questions_screen.h"
#include "features/online_exams/online_exam_results_screen.h"
#include "features/online_exams/take_exam_screen.h"
#include "features/academics/academic_list_screen.h"
#include "features/academics/class_details_screen.h"
#include "features/students/student_portfolio_screen.h"
#include "features/students/student_profile_screen.h"
#include "features/students/student_routes.h"
#include "features/attendance/attendance_screens.h"
#include "features/attendance/period_attendance_screen.h"
#include "features/fee_administration/fee_registers.h"
#include "features/smart_board/ai_teacher_screen.h"
#include <qcoro6/qcoro/qcorotimer.h>
#include "features/fee_administration/fee_reports.h"
#include "features/fee_administration/fee_run_tabs.h"
#include "features/fee_administration/fee_structure_screen.h"
#include "features/finance_ledger/bank_reconciliation_screen.h"
#include "features/finance_ledger/ledger_common.h"
#include "features/finance_ledger/ledger_screen.h"
#include "features/finance_ledger/budget_plan.h"
#include "features/finance_ledger/budget_screen.h"
#include "features/finance_ledger/capex_forms.h"
#include "features/finance_ledger/capex_screen.h"
#include "features/finance_ledger/vouchers_screen.h"
#include "features/finance_ledger/owner_dashboard_screen.h"
#include "features/finance_ledger/tally_screens.h"
#include "features/fee_administration/fx_common.h"
#include "features/fees/demand_receipt_screen.h"
#include "features/fees/fees_screens.h"
#include "features/fees/finance_budget_screen.h"
#include "core/api/payments_api.h"
#include "features/fees/parent_fees_screen.h"
#include "features/fees/parent_invoice_screen.h"
#include "features/auth/auth_screens.h"
#include "features/common/kv_theme.h"
#include "features/shell/app_shell.h"
#include "features/shell/module_builder.h"
#include "features/shell/module_hub.h"
#include "features/shell/open_by_href.h"
#include "features/shell/feature_groups.h"
#include "features/shell/feature_library.h"
#include "features/shell/register_shell.h"
#include "features/teacher/teacher_day.h"
#include "features/teacher/teacher_leave_screen.h"
#include "features/teacher/teacher_screens.h"
#include "features/shell/route_table.h"
#include "features/reports/report_screen.h"
#include "core/values/clock.h"
#include "features/messages/messages_screen.h"
#include "features/messages/thread_screen.h"
// platform console
#include "features/superadmin/plan_editor_screen.h"
#include "features/superadmin/platform_roll_screens.h"
#include "features/superadmin/platform_setup_screen.h"
#include "features/superadmin/platform_staff_screens.h"
#include "features/superadmin/school_detail_screen.h"
#include "features/records/dataset_screen.h"
#include "core/records/dataset_config.h"
#include "core/api/control_plane_api.h"
#include "features/superadmin/schools_screen.h"
#include "main.h"
#include "platform/register_plugins.h"
#include "platform/qt_printing.h"
#include "features/common/date_control.h"
#include "support/rebased_transport.h"
#include "support/standin_process.h"
#include "event_wait.h"
#include "form_fill.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QCommandLineParser>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <QTextStream>
#include <QVBoxLayout>
#include <qcoro6/qcoro/qcorotask.h>

using namespace kavrel;
using namespace Qt::StringLiterals;

namespace {

// long enough for a screen's reads on a machine busy with a parallel test run; a screen that
// never settles still fails, only later
constexpr int settleMs = 45'000;
// what a dialog reads is small: it has less time
constexpr int dialogSettleMs = 15'000;

struct Account {
  const char *role;
  const char *file;           // folder of its pictures
  const char *only = nullptr; // the modules under this path alone, when set
  const char *skip = nullptr; // the modules under this path are another account's to picture
  const char *login = nullptr; // the demo account it signs in as, when not its name
  const char *grant = nullptr; // the one office page the principal gives it first, by its staff record
  const char *member = nullptr; // the role the principal adds it as first, on the Members page
  const char *listsOf = nullptr; // the account of the same screens: its entries of the lists hold here
  // the pages whose records its demo institution keeps, when not all: elsewhere an empty page is
  // its data's, no fault
  const char *holds = nullptr;
};
const Account accounts[] = {{"principal", "principal"}, {"teacher", "teacher"},
                            // the maths page is offered to Class 10 alone: its student pictures it
                            {"student", "student", nullptr, "/maths-10"}, {"student10", "student-class10", "/maths-10"},
                            {"parent", "parent"},       {"superadmin", "platform-admin"},
                            // the demo college's principal: every route its hub offers, the school's pages too
                            {"college", "college", nullptr, nullptr, nullptr, nullptr, nullptr, "principal", "/college"},
                            // its teacher, student and parent: every route their hubs offer, the
                            // school's pages too, as the college's principal draws them
                            // the bus route page is offered to a teacher who drives one: the school's teacher pictures it
                            {"college-teacher", "college-teacher", nullptr, "/driver", nullptr, nullptr, nullptr, "teacher", "/college"},
                            {"college-student", "college-student", nullptr, nullptr, nullptr, nullptr, nullptr, "student", "/college"},
                            {"college-parent", "college-parent", nullptr, nullptr, nullptr, nullptr, nullptr, "parent", "/college"},
                            // the school's accountant, as the README signs it in, and a member of the office
                            // staff given one page at a time: each draws the pages its hub offers
                            {"accountant", "accountant"},
                            {"budget", "grant-budget", nullptr, nullptr, "accountant", "payments::/finance/budget"},
                            {"staff-exits", "grant-staff-exits", nullptr, nullptr, "accountant", "employee::/staff/exits"},
                            {"transport-fees", "grant-transport-fees", nullptr, nullptr, "accountant",
                             "fees::/fees/transport-fee-manage"},
                            {"group-fees", "grant-group-fees", nullptr, nullptr, "accountant", "payments::/finance/group"}};

// The accounts above, the members the principal adds of each role the Members page offers, and
// the accountant given each office page of the privilege tree alone.
const std::vector<Account> &allAccounts() {
  static std::vector<QByteArray> texts; // what the generated accounts' names point into
  static const std::vector<Account> all = [] {
    std::vector<Account> out(std::begin(accounts), std::end(accounts));
    for (const atlas::AddedMember &m : atlas::addedMembers())
      out.push_back({m.account, m.account, nullptr, nullptr, nullptr, nullptr, m.role});
    const QStringList grants = atlas::officePageGrants();
    texts.reserve(size_t(grants.size()) * 2);
    for (const QString &grant : grants) {
      texts.push_back(atlas::grantAccount(grant).toLatin1());
      const char *name = texts.back().constData();
      texts.push_back(grant.toLatin1());
      out.push_back({name, name, nullptr, nullptr, "accountant", texts.back().constData()});
    }
    return out;
  }();
  return all;
}

// What the buttons the atlas presses may ask of the platform: nothing leaves the run. A picker
// hands over a small fixture of the kind it asks for, so an upload goes on to its write; a file
// is never saved, printed, shared or opened elsewhere; documents still convert to PDF and
// pictures for their previews.
struct NoSavePanels : OpenSavePanels {
  QCoro::Task<std::optional<QString>> chooseSavePath(QString) override { co_return std::nullopt; }
};
struct NoPrinting : Printing {
  QCoro::Task<bool> printPdf(QByteArray, QString) override { co_return false; }
  QCoro::Task<std::optional<QByteArray>> htmlToPdf(QString html) override { co_return htmlToPdfBytes(html); }
  std::vector<QImage> rasterize(const QByteArray &pdf, double dpi) override { return rasterizePdf(pdf, dpi); }
};
struct NoShareSheet : ShareSheet {
  QCoro::Task<QString> share(QString, QByteArray, QString) override { co_return QString(); }
};
struct NoUrlLauncher : UrlLauncher {
  QCoro::Task<bool> open(QUrl) override { co_return false; }
};
struct NoPhotoCamera : PhotoCamera {
  QCoro::Task<CameraPhoto> takePhoto(QWidget *, int, int) override { co_return CameraPhoto{}; }
};
void keepEverythingInside() {
  Plugins::set(std::unique_ptr<FilePicker>(std::make_unique<atlas::FixtureFilePicker>()));
  Plugins::set(std::unique_ptr<OpenSavePanels>(std::make_unique<NoSavePanels>()));
  Plugins::set(std::unique_ptr<Printing>(std::make_unique<NoPrinting>()));
  Plugins::set(std::unique_ptr<ShareSheet>(std::make_unique<NoShareSheet>()));
  Plugins::set(std::unique_ptr<UrlLauncher>(std::make_unique<NoUrlLauncher>()));
  Plugins::set(std::unique_ptr<PhotoCamera>(std::make_unique<NoPhotoCamera>()));
}

// A window's own way out, the label alone ("Cancel", "Close", "Done"); on a row of a page, or in
// a row's menu, the same word is that row's action (a gate pass's Cancel).
bool dismisses(const QString &label) {
  static const QRegularExpression out(u"^(back|close|cancel|done|discard|leave)$"_s, QRegularExpression::CaseInsensitiveOption);
  return out.match(label.trimmed()).hasMatch();
}

// Buttons the atlas does not press on a screen: those that leave the session, step or reload
// what the page shows, make a file (print, export, download: the platform's dialogs, not the
// app's, and the whole school's documents made first), or reach for a camera, a microphone, the
// phone or the speakers, and a window's own way out (dismisses). Writes are held back besides
// (RefusalLog::holdWrites) outside a trial run, so a button that writes without asking first
// changes nothing. An action that only begins with such a word ("Cancel invoice", "Record
// payment", "Stop sharing", "Share with class") is pressed like any other.
bool leftAlone(const QAbstractButton *b, const QString &label) {
  static const QRegularExpression words(
      u"^(sign ?out|log ?out|switch (school|role|account)|delete (my )?account|"
      "refresh|reload|retry|try again|previous|next|earlier|later|today|load more|show (more|less)|check what|"
      "play|pause|listen|speak|scan|call|camera|take (a )?photo|mic|voice|stop (listening|recording|playing)|"
      "record (voice|audio|video))\\b|^stop$|"
      "\\b(print|export|download|excel|csv|pdf|share(?! with)|save as|email (it|them))\\b"_s,
      QRegularExpression::CaseInsensitiveOption);
  static const QStringList names = {u"back"_s, u"refresh"_s, u"retry"_s, u"previous"_s, u"next"_s, u"monthPrev"_s, u"monthNext"_s};
  return dismisses(label) || words.match(label.trimmed()).hasMatch() || names.contains(b->objectName());
}

class Atlas {
public:
  Atlas(QDir out, quint16 port, atlas::Allowed allowed, atlas::Allowed empty, atlas::Allowed linked)
      : out_(std::move(out)), port_(port), allowed_(std::move(allowed)), empty_(std::move(empty)), linked_(std::move(linked)) {}

  int failures() const { return int(failures_.size()); }
  // Said again last, so a log that keeps only its ends still shows what failed.
  QString failureList() const {
    QString out;
    for (const QString &one : failures_) out += u"FAIL "_s + one + u'\n';
    return out;
  }
  QStringList rendered() const { return rendered_; }

  // This run renders only every `parts`-th screen of each account, from the `part`-th; the
  // account's own home, hub and reachability are part 0's.
  void share(int part, int parts) {
    part_ = part;
    parts_ = parts;
  }
  // The entries of the three lists that this run needed, one "list<TAB>entry" a line.
  QStringList used() const {
    QStringList out;
    for (const QString &what : allowed_.used()) out << u"allowed\t"_s + what;
    for (const QString &what : empty_.used()) out << u"empty\t"_s + what;
    for (const QString &what : linked_.used()) out << u"linked\t"_s + what;
    return out;
  }
  // What other runs needed counts as used here.
  void usedElsewhere(const QStringList &lines) {
    for (const QString &line : lines) {
      const QString list = line.section(u'\t', 0, 0), what = line.section(u'\t', 1);
      if (list == u"allowed") allowed_.markUsed(what);
      else if (list == u"empty") empty_.markUsed(what);
      else if (list == u"linked") linked_.markUsed(what);
    }
  }

  // Entries of the lists that nothing needed any more are failures too, which no entry excuses.
  void staleAllowances() {
    for (const QString &what : allowed_.unused()) failOutright(what, u"is allowed to fail but passed; take it off the allow-list"_s);
    for (const QString &what : empty_.unused())
      failOutright(what, u"is listed as empty by design but was not empty; take it off empty.txt"_s);
    for (const QString &what : linked_.unused())
      failOutright(what, u"is listed as reached by a link but a hub or rail reaches it, or it is no route; take it off linked.txt"_s);
  }

  void signInScreens() {
    auto app = newApp();
    const Drained drained;
    if (!waitForStage(*app, SessionStage::loggedOut)) return fail(u"sign-in"_s, u"the sign-in screen never showed"_s);
    shoot(*app, u"sign-in"_s, u"sign-in"_s, false);
    if (auto *demo = app->findChild<QAbstractButton *>(u"login-tab-demo"_s)) {
      demo->click();
      shoot(*app, u"sign-in"_s, u"sign-in-demo"_s, false);
    }
  }

  void role(const Account &account) {
    const QString folder = QString::fromLatin1(account.file);
    listsOf_ = QString::fromLatin1(account.listsOf);
    holds_ = QString::fromLatin1(account.holds);
    pageHref_.clear();
    atlas::RequestLog::leave();
    if (account.grant) {
      if (const QString trouble = await(
              grantOnePage(port_, QString::fromLatin1(account.login), QString::fromLatin1(account.grant)));
          !trouble.isEmpty())
        return fail(folder, u"could not grant the page: "_s + trouble);
    }
    QString email = QString::fromLatin1(account.login ? account.login : account.role) + u"@demo.kavrel.example"_s;
    QString password = QString::fromLatin1(test::StandinProcess::demoPassword);
    ApiClient principal(std::make_shared<test::RebasedTransport>(makeNetworkTransport(), port_));
    if (account.member || probing()) {
      if (const QString trouble = await(atlas::signInPrincipal(principal)); !trouble.isEmpty())
        return fail(folder, u"could not sign the principal in: "_s + trouble);
    }
    if (account.member) {
      QString trouble;
      email = atlas::addedMemberEmail(QString::fromLatin1(account.member));
      password = await(atlas::addMember(principal, QString::fromLatin1(account.member), email, &trouble));
      if (!trouble.isEmpty()) return fail(folder, u"the principal could not add the member: "_s + trouble);
    }
    auto app = newApp();
    const Drained drained;
    if (!waitForStage(*app, SessionStage::loggedOut)) return fail(folder, u"the sign-in screen never showed"_s);
    Session &session = app->state().session();
    QString trouble = await(signIn(session, email, password));
    if (trouble.isEmpty() && session.stage() == SessionStage::needsSchool) {
      // the platform administrator belongs to no school: it picks the demo school
      if (part_ == 0) shoot(*app, folder, u"school-picker"_s, true);
      trouble = await(enterDemoSchool(session));
    }
    if (!trouble.isEmpty()) return fail(folder, u"could not sign in: "_s + trouble);
    if (!waitForStage(*app, SessionStage::ready)) return fail(folder, u"the shell never showed"_s);
    auto *shell = app->findChild<AppShell *>();
    if (!shell) return fail(folder, u"no shell"_s);
    const QChar letter = roleLetter(session.role());
    atlas::RequestLog::account(QString::fromLatin1(account.role), letter,
                               letter == u'O' ? officeGrants(session) : std::optional<QStringList>());
    if (part_ == 0) shoot(*app, folder, u"home"_s, true);

    shell->openModules();
    if (part_ == 0) shoot(*app, folder, u"hub"_s, true);
    const auto *hub = app->findChild<ModuleHub *>();
    const std::vector<ModuleEntry> listed = hub ? hub->visible() : std::vector<ModuleEntry>{};
    const std::vector<ModuleEntry> all = hub ? hub->modules() : std::vector<ModuleEntry>{};
    const std::vector<TreeGroup> office = hub ? hub->officeGroups() : std::vector<TreeGroup>{};
    shell->popToRoot();

    const QString key = roleKey(app->state().session().role());
    RouteTable routes = nativeBuildersFor(key);
    // a school renders no college route and a college no school one, as their hubs offer them
    const bool college = app->state().session().isCollege();
    const auto outside = [&](const QString &href) {
      return !moduleForInstitution(href, college, key) || (account.only && !href.startsWith(QLatin1String(account.only))) ||
             (account.skip && href.startsWith(QLatin1String(account.skip)));
    };
    for (auto it = routes.begin(); it != routes.end();)
      it = outside(it->first) ? routes.erase(it) : std::next(it);
    // office staff are offered what their hub lists; one given a single page draws that page alone
    if (letter == u'O') {
      const QSet<QString> offered = reachedFrom(*shell, key, listed, office);
      for (auto it = routes.begin(); it != routes.end();)
        it = account.grant || !offered.contains(canonicalModuleHref(key, it->first)) ? routes.erase(it)
                                                                                     : std::next(it);
    }
    int modules = 0;
    int passed = 0;
    for (const ModuleEntry &entry : listed) {
      // what the hub shows as not built or on the web portal is no built route
      if (entry.tier == ModuleTier::soon || entry.tier == ModuleTier::platform) continue;
      if (outside(entry.href) || account.grant) continue;
      if (!moduleBuilderFor(key, entry.href, entry.title, routes)) continue;
      if (routes.contains(canonicalModuleHref(key, entry.href))) continue; // rendered with the route table below
      if (!mine()) continue;
      const QString name = slug(entry.href).mid(1);
      atlas::RefusalLog::take(); // what earlier screens asked is not this one's
      atlas::RequestLog::onPage(entry.href);
      pageHref_ = entry.href;
      openModuleByHref(shell, entry.href);
      ++modules;
      if (shell->depth() == 0) {
        fail(folder + u"/"_s + name, u"opening "_s + entry.href + u" showed no screen"_s);
        continue;
      }
      shoot(*app, folder, name, true);
      shell->popToRoot();
      if (!troubled_.contains(folder + u"/"_s + name)) ++passed;
    }
    rendered_ << folder + u": "_s + QString::number(modules) + u" hub module(s), "_s + QString::number(passed) + u" passed"_s;

    if (part_ == 0) reachable(*shell, folder, key, routes, all, office);
    // a module of the role that its hub does not show this account (a non-librarian's catalogue)
    // is drawn all the same, but what it sends is not what the account is offered
    QSet<QString> hidden;
    for (const ModuleEntry &entry : all) hidden.insert(canonicalModuleHref(key, entry.href));
    for (const ModuleEntry &entry : listed) hidden.remove(canonicalModuleHref(key, entry.href));
    for (const auto &[href, builder] : routes) {
      if (!mine()) continue;
      atlas::RequestLog::onPage(hidden.contains(href) ? u"hidden:"_s + href : href);
      pageHref_ = href;
      QWidget *screen = builder ? builder(shell) : nullptr;
      if (!screen) {
        fail(folder + href, u"its route builds no screen"_s);
        continue;
      }
      // a message the last page's save raised late is that page's, not this one's
      hideSnack(shell);
      shell->push(screen);
      if (auto *report = qobject_cast<ReportScreen *>(screen)) fillReport(*report);
      // a teacher's own periods on a day they teach: a Sunday has none by right
      auto *periods = qobject_cast<attendance::PeriodAttendanceScreen *>(screen);
      if (!periods) periods = screen->findChild<attendance::PeriodAttendanceScreen *>(); // a tab of the teacher's attendance
      if (periods && periods->mine())
        if (const std::optional<QDate> day = periodDay(session, 0)) periods->setDay(*day);
      shoot(*app, folder, u"route"_s + slug(href), true);
      shell->popToRoot();
    }
    // the office pages the hub lists, opened from it
    for (const TreeGroup &g : office)
      for (const TreePage &p : g.pages) {
        if (!mine()) continue;
        // the principal's screen of the page, as the office's grants open it
        atlas::RequestLog::onPage(u"office:"_s + p.path);
        pageHref_ = p.path;
        hideSnack(shell);
        shell->openModules();
        auto *officeHub = app->findChild<ModuleHub *>();
        const int depth = shell->depth();
        if (officeHub) officeHub->openOffice(p);
        const QString name = u"office"_s + slug(p.path);
        if (shell->depth() == depth) {
          fail(folder + u"/"_s + name, u"the hub's office page opened no screen"_s);
        } else {
          if (auto *report = qobject_cast<ReportScreen *>(shell->shownPage())) fillReport(*report);
          // the principal's screen: what its lists excuse there, they excuse here
          sharedWith_[folder + u"/"_s + name] = {u"principal/route"_s + slug(p.path),
                                                 u"principal/"_s + slug(p.path).mid(1)};
          shoot(*app, folder, name, true);
        }
        shell->popToRoot();
      }
    atlas::RequestLog::onPage(u"tools"_s);
    pageHref_.clear();
    // pages that a record tool opens rather than a route
    // the school's own: the college's principal draws its routes, not the school's record tools
    if (key == u"principal" && !account.only && !college) {
      if (mine()) {
        shell->push(new fees::FinanceBudgetScreen);
        shoot(*app, folder, u"tool-finance-budgets"_s, true);
        shell->popToRoot();
      }
      if (mine()) demandNotices(*app, *shell, folder);
      if (mine()) feeAdministration(*app, *shell, folder);
      if (mine()) ledgerPages(*app, *shell, folder);
      if (mine()) ledgerPlanPages(*app, *shell, folder);
      if (mine()) ledgerBankPages(*app, *shell, folder);
      if (mine()) studentProfile(*app, *shell, folder);
      if (mine()) examGrids(*app, *shell, folder);
      if (mine()) examHall(*app, *shell, folder);
      if (mine()) academicPages(*app, *shell, folder);
      if (mine()) onlinePaperPages(*app, *shell, folder, false);
      if (mine()) accountLedger(*app, *shell, folder);
      // the student import's template page, which the batches screen opens
      if (mine()) {
        shell->push(new migration::MigrationTemplateScreen(true));
        shoot(*app, folder, u"tool-migration-template"_s, true);
        shell->popToRoot();
      }
    }
    // the college's batch page, which its batch list opens
    if (key == u"principal" && college && mine()) collegeBatchPage(*app, *shell, folder, routes);
    // the school's own desks: the college's accounts have none of them
    const bool schoolDesk = !account.only && !college;
    if (key == u"parent" && schoolDesk && mine()) familyFeeDocuments(*app, *shell, folder);
    if (letter == u'T' && schoolDesk && mine()) teacherExamDesk(*app, *shell, folder);
    if (letter == u'T' && schoolDesk && mine()) messageThread(*app, *shell, folder);
    if (letter == u'T' && schoolDesk && mine()) leaveApplySheet(*app, *shell, folder);
    // the school's and the college's teacher alike mark a period of theirs
    if (letter == u'T' && trials_ && mine()) periodRegister(*app, *shell, folder);
    if (key == u"student" && schoolDesk && mine()) onlinePaperPages(*app, *shell, folder, true);
    if (key == u"student" && schoolDesk && mine()) aiTeacherPage(*app, *shell, folder);
    // platform console: a school's page, which only the tenant list opens
    if (key == u"superadmin" && mine()) platformSchoolPage(*app, *shell, folder);
    if (key == u"superadmin" && mine()) platformRollPages(*app, *shell, folder);
    // what no member of the school gets through, the principal included: the account changes
    // and the date sheets the service holds, tried as trials on the principal's rows
    if (probing() && part_ == 0 && session.client.token() && !college && session.role() != u"superadmin"_s) {
      atlas::RequestLog::onPage(u"trials"_s);
      const std::optional<QStringList> faults =
          awaitValue(atlas::tryHeldChanges(principal, port_, *session.client.token(), letter == u'P', heldRows_, probeRoutes_));
      if (!faults) failOutright(folder + u"/trials"_s, u"the held changes got no answer"_s);
      for (const QString &fault : faults.value_or(QStringList())) failOutright(folder + u"/trials"_s, fault);
    }
    // a login the demo school makes stays its own once the college links it: tried by each side's principal
    if (probing() && part_ == 0 && session.client.token() && letter == u'P' && session.role() != u"superadmin"_s) {
      atlas::RequestLog::onPage(u"trials"_s);
      const QStringList faults = awaitValue(atlas::tryLinkedLogin(principal, port_, *session.client.token(), college, heldRows_));
      for (const QString &fault : faults) failOutright(folder + u"/trials"_s, fault);
    }
    // the writes its pages never sent, tried on real rows of the school: the service says who may
    if (probing() && letter != u'P' && part_ == 0 && session.client.token()) {
      atlas::RequestLog::onPage(u"trials"_s);
      // they hold `principal`: waited for to the end, which the test's own time limit bounds
      auto finished = std::make_shared<bool>(false);
      auto trying = [](QCoro::Task<void> t, std::shared_ptr<bool> done) -> QCoro::Task<void> {
        co_await std::move(t);
        *done = true;
      }(atlas::probeWrites(principal, port_, *session.client.token(), probeRoutes_), finished);
      while (!atlas::waitOnEvents([&] { return *finished; }, settleMs)) {
      }
    }
    // each lookup its pages may send, of every pupil, section and course its own reads named: a
    // refusal of one is judged with the requests
    if (probing() && part_ == 0 && session.client.token()) {
      atlas::RequestLog::onPage(u"trials"_s);
      auto finished = std::make_shared<bool>(false);
      auto trying = [](QCoro::Task<void> t, std::shared_ptr<bool> done) -> QCoro::Task<void> {
        co_await std::move(t);
        *done = true;
      }(atlas::probeLookups(port_, *session.client.token(), letter, probeRoutes_), finished);
      while (!atlas::waitOnEvents([&] { return *finished; }, settleMs)) {
      }
    }
  }

  // Every route of the table is opened by a module of the hub (or its office pages), a tab of
  // the rail or a link that linked.txt names.
  void reachable(const AppShell &shell, const QString &folder, const QString &key, const RouteTable &routes,
                 const std::vector<ModuleEntry> &modules, const std::vector<TreeGroup> &office) {
    const QSet<QString> reached = reachedFrom(shell, key, modules, office);
    QStringList hrefs;
    // a row under an alias is reached with the module it names
    for (const auto &[href, builder] : routes) {
      const std::optional<QString> alias = pageAliasFor(key, href, key == u"parent");
      if (!reached.contains(canonicalModuleHref(key, href)) && !(alias && reached.contains(*alias)))
        hrefs << href;
    }
    for (const QString &href : atlas::unreachedRoutes(hrefs, reached)) {
      const QString what = folder + u"/route"_s + slug(href);
      const QStringList names = namesOf(what);
      if (std::any_of(names.begin(), names.end(), [&](const QString &same) { return linked_.reasonFor(same).has_value(); }))
        continue;
      fail(what, u"no hub, rail or link of the role reaches the route table's row \""_s + href + u"\""_s,
           atlas::FaultKind::unreached);
    }
  }

  // The hrefs that the modules, the rail's tabs and the office pages open.
  static QSet<QString> reachedFrom(const AppShell &shell, const QString &key,
                                   const std::vector<ModuleEntry> &modules,
                                   const std::vector<TreeGroup> &office) {
    QSet<QString> reached;
    const auto reach = [&](const QString &href) {
      reached.insert(href);
      reached.insert(canonicalModuleHref(key, href));
      if (const std::optional<ModuleLink> link = resolveModuleLink(key, href, key == u"parent"))
        reached << link->buildHref << link->entry.href;
    };
    for (const ModuleEntry &e : modules) reach(e.href);
    for (const ShellTab &tab : shell.tabs())
      if (tab.href) reach(*tab.href);
    for (const TreeGroup &g : office)
      for (const TreePage &p : g.pages) reach(p.path);
    return reached;
  }

  // How the route table names the role of a school's member: P the principal's office, T a
  // teacher, S a student, G a parent, O any other member of the staff, narrowed by its grants.
  static QChar roleLetter(const std::optional<QString> &role) {
    if (role == u"principal"_s || role == u"superadmin"_s) return u'P';
    if (role == u"teacher"_s) return u'T';
    if (role == u"student"_s) return u'S';
    if (role == u"parent"_s) return u'G';
    return u'O';
  }
  // The office grants the stand-in gives the member (none: everything), as its office menu reads them.
  std::optional<QStringList> officeGrants(Session &session) {
    const Json access = await(readJson(session, u"/api/erp/staff/me/office-access"_s));
    if (!access.is_object() || !access.contains("grants") || !access["grants"].is_array())
      return std::nullopt;
    QStringList out;
    for (const Json &g : access["grants"])
      if (g.is_string()) out << qs(g);
    return out;
  }

  // The principal gives the staff record of the demo account `login` the one office page `grant`.
  // The bodies are made outside the coroutine: g++ 12 cannot keep a string literal in its frame.
  static Json credentials() {
    return Json{{"email", "principal@demo.kavrel.example"}, {"password", test::StandinProcess::demoPassword}};
  }
  static Json schoolOf(const std::vector<Json> &memberships) {
    return Json{{"school_id", memberships.front().value("school_id", Json())}};
  }
  static QString staffIdOf(const Json &staff, const QString &email) {
    for (const Json &row : ApiClient::items(staff))
      if (row.value("email", Json()) == Json(ss(email))) return textOf(row["id"]);
    return {};
  }
  static Json onePage(const QString &staffId, const QString &grant) {
    const Json entry{{"id", ss(staffId)}, {"granted", Json::array({ss(grant)})}};
    return Json{{"value", Json{{"employees", Json::array({entry})}}}};
  }
  static QCoro::Task<QString> grantOnePage(quint16 port, QString login, QString grant) {
    ApiClient principal(std::make_shared<test::RebasedTransport>(makeNetworkTransport(), port));
    try {
      const Json signedIn = co_await principal.post(u"/api/auth/login"_s, credentials());
      principal.setToken(qs(signedIn["access_token"]));
      const Json memberships = co_await principal.get(u"/api/tenancy/memberships/me"_s);
      const std::vector<Json> schools = ApiClient::items(memberships);
      if (schools.empty()) co_return u"the principal belongs to no school"_s;
      const Json scoped = co_await principal.post(u"/api/tenancy/context/switch"_s, schoolOf(schools));
      principal.setToken(qs(scoped["access_token"]));
      const Json staff = co_await principal.get(u"/api/erp/staff?limit=100"_s);
      const QString staffId = staffIdOf(staff, login + u"@demo.kavrel.example"_s);
      if (staffId.isEmpty()) co_return u"no staff record of "_s + login;
      co_await principal.put(u"/api/erp/settings/employee_privileges"_s, onePage(staffId, grant));
    } catch (const ApiError &e) {
      co_return e.message;
    } catch (const std::exception &e) {
      co_return QString::fromUtf8(e.what());
    }
    co_return QString();
  }

  // The cash account's ledger, as the chart of accounts and the statements open it.
  void accountLedger(KavrelApp &app, AppShell &shell, const QString &folder) {
    const QString cash = awaitValue(firstCashAccount(app.state().session()));
    if (cash.isEmpty()) return fail(folder + u"/tool-account-ledger"_s, u"no cash account to show"_s);
    shell.push(new finance_ledger::AccountLedgerScreen(cash));
    shoot(app, folder, u"tool-account-ledger"_s, true);
    shell.popToRoot();
  }
  static QCoro::Task<QString> firstCashAccount(Session &session) {
    QString id;
    try {
      const std::vector<Json> accounts = co_await finance_ledger::loadAccounts(session.client);
      for (const Json &a : accounts)
        if (id.isEmpty() && finance_ledger::s(a, "is_cash_bank") == u"true") id = finance_ledger::s(a, "id");
    } catch (...) {
      id.clear();
    }
    co_return id;
  }

  // The family's view of an invoice that has a payment, that payment's receipt, and paying an open one.
  void familyFeeDocuments(KavrelApp &app, AppShell &shell, const QString &folder) {
    const auto [paid, payment, open] = awaitValue(familyInvoices(app.state().session()));
    if (paid.isEmpty() || payment.isEmpty()) return fail(folder + u"/family-invoice"_s, u"no paid invoice to show"_s);
    shell.push(new fees::ParentInvoiceScreen(paid));
    shoot(app, folder, u"family-invoice"_s, true);
    shell.popToRoot();
    shell.push(new fees::ParentReceiptScreen(payment));
    shoot(app, folder, u"family-receipt"_s, true);
    shell.popToRoot();
    if (open) {
      shell.push(new fees::PayFeesScreen(*open));
      shoot(app, folder, u"family-pay-fees"_s, true);
      shell.popToRoot();
    }
  }

  struct FamilyPick {
    QString paidInvoice;
    QString payment;
    std::optional<Invoice> open;
  };
  static QCoro::Task<FamilyPick> familyInvoices(Session &session) {
    FamilyPick pick;
    try {
      PaymentsApi api(session.client);
      const std::vector<Invoice> mine = co_await api.myInvoices();
      for (const Invoice &i : mine) {
        if (!pick.open && i.isPayable() && i.outstanding() > 0) pick.open = i;
        if (!pick.paidInvoice.isEmpty() || readNumber(i.amountPaid).value_or(0) <= 0) continue;
        const std::vector<Json> payments = co_await api.invoicePayments(i.id);
        if (payments.empty()) continue;
        pick.paidInvoice = i.id;
        pick.payment = qs(payments.front()["id"]);
      }
    } catch (...) {
      pick = {};
    }
    co_return pick;
  }

  // The pages a paper's card opens: its questions and results for staff, the sitting for a
  // student (of the live paper).
  void onlinePaperPages(KavrelApp &app, AppShell &shell, const QString &folder, bool student) {
    const Json papers = await(readJson(app.state().session(), student ? u"/api/erp/online-exams/mine"_s : u"/api/erp/online-exams?limit=100"_s));
    std::optional<Json> chosen;
    for (const Json &row : ApiClient::items(papers)) {
      const Json paper = row.contains("exam") ? row["exam"] : row;
      if (student ? paper.value("status", "") == "live" : paper.value("participants", 0) > 0) {
        chosen = row;
        break;
      }
    }
    if (!chosen) return fail(folder + u"/online-paper"_s, u"no paper to show"_s);
    if (student) {
      shell.push(new online_exams::SitPaperScreen(online_exams::paperRowView(*chosen).sit));
      shoot(app, folder, u"online-paper-sitting"_s, true);
      shell.popToRoot();
      return;
    }
    shell.push(new online_exams::ExamQuestionsScreen(*chosen));
    shoot(app, folder, u"online-paper-questions"_s, true);
    shell.popToRoot();
    shell.push(new online_exams::OnlineExamResultsScreen(*chosen));
    shoot(app, folder, u"online-paper-results"_s, true);
    shell.popToRoot();
  }

  // The reply of a GET, or null; waited for like the other reads.
  Json await(QCoro::Task<Json> task) {
    auto result = std::make_shared<std::optional<Json>>();
    auto watched = [](QCoro::Task<Json> t, std::shared_ptr<std::optional<Json>> into) -> QCoro::Task<void> {
      try {
        *into = co_await std::move(t);
      } catch (...) {
        *into = Json();
      }
    }(std::move(task), result);
    if (!atlas::waitOnEvents([&] { return result->has_value(); }, settleMs)) return Json();
    return **result;
  }
  static QCoro::Task<Json> readJson(Session &session, QString path) { co_return co_await session.client.get(path); }

  // A college batch's own page, opened from the first tile of the batch list.
  void collegeBatchPage(KavrelApp &app, AppShell &shell, const QString &folder, const RouteTable &routes) {
    const QString what = folder + u"/college-batch"_s;
    QWidget *list = nullptr;
    for (const auto &[href, builder] : routes)
      if (href == u"/college/batches" && builder) list = builder(&shell);
    if (!list) return fail(what, u"no batch list to open a batch from"_s);
    shell.push(list);
    QWidget *tile = nullptr;
    QTest::qWaitFor([&] { return (tile = list->findChild<QWidget *>(u"batchTile"_s)) != nullptr; }, settleMs);
    auto *tap = tile ? qobject_cast<TapFrame *>(tile->parentWidget()) : nullptr;
    if (!tap) {
      shell.popToRoot();
      return fail(what, u"no batch to open"_s);
    }
    tap->tap();
    shoot(app, folder, u"college-batch"_s, true);
    shell.popToRoot();
  }

  // A student's profile, tab by tab, and the portfolio: screens opened with a student's id. The
  // demo student is pictured, whose family and own homes show the same child.
  void studentProfile(KavrelApp &app, AppShell &shell, const QString &folder) {
    const QString id = await(demoStudent(app.state().session()));
    if (id.isEmpty()) return fail(folder + u"/student-profile"_s, u"no student to show"_s);
    auto *profile = new students::StudentProfileScreen(id);
    shell.push(profile);
    for (const char *tab : {"overview", "attendance", "results", "conduct", "identifiers", "guardians", "fees", "documents", "history"}) {
      profile->chooseTab(QString::fromLatin1(tab));
      QTest::qWait(50); // the new tab's panels show, and start their loads
      shoot(app, folder, u"student-profile-"_s + QString::fromLatin1(tab), true);
    }
    shell.popToRoot();
    shell.push(new students::StudentPortfolioScreen(id));
    shoot(app, folder, u"student-portfolio"_s, true);
    shell.popToRoot();
  }

  // The exam-hall screens with the first section and its exams chosen.
  struct ExamPick {
    QString classId, sectionId, unitTest, halfYearly;
  };
  static QCoro::Task<ExamPick> firstSectionExams(Session &session) {
    ExamPick pick;
    try {
      const Json sectionReply = co_await session.client.get(u"/api/erp/sections?limit=1"_s);
      const auto sections = ApiClient::items(sectionReply);
      if (sections.empty()) co_return pick;
      pick.sectionId = qs(sections.front()["id"]);
      pick.classId = textOf(sections.front()["class_id"]);
      const Json examReply = co_await session.client.get(u"/api/erp/exams?section_id="_s + pick.sectionId);
      const auto exams = ApiClient::items(examReply);
      for (const Json &e : exams) {
        if (e.value("exam_type", Json()) == Json("unit_test") && pick.unitTest.isEmpty()) pick.unitTest = textOf(e["id"]);
        if (e.value("exam_type", Json()) == Json("half_yearly")) pick.halfYearly = textOf(e["id"]);
      }
    } catch (...) {
    }
    co_return pick;
  }

  static QCoro::Task<Json> classList(Session &session) {
    try {
      Json reply = co_await session.client.get(u"/api/erp/classes?limit=100"_s);
      co_return reply;
    } catch (...) {
    }
    co_return Json::object();
  }

  // A class's year rows once a class is chosen, and the sections list a class row opens.
  void academicPages(KavrelApp &app, AppShell &shell, const QString &folder) {
    auto *details = new academics::ClassDetailsScreen;
    shell.push(details);
    (void)QTest::qWaitFor([&] { return !details->busy() && details->findChild<QWidget *>(u"classPicker"_s); }, settleMs);
    const Json classes = awaitValue(classList(app.state().session()));
    const std::vector<Json> rows = ApiClient::items(classes);
    if (rows.empty()) return fail(folder + u"/tool-class-details"_s, u"no class to show"_s);
    details->chooseClass(textOf(rows.front()["id"]));
    (void)QTest::qWaitFor([&] { return !details->rowsLoading() && !details->rows().isEmpty(); }, settleMs);
    shoot(app, folder, u"tool-class-details"_s, true);
    shell.popToRoot();
    shell.push(new academics::AcademicListScreen(sectionsOfClass(rows.front())));
    shoot(app, folder, u"tool-class-sections"_s, true);
    shell.popToRoot();
  }

  void examHall(KavrelApp &app, AppShell &shell, const QString &folder) {
    const ExamPick pick = awaitValue(firstSectionExams(app.state().session()));
    if (pick.halfYearly.isEmpty() || pick.unitTest.isEmpty()) return fail(folder + u"/tool-exam-hall"_s, u"no section exams to show"_s);
    auto *tickets = new exams::HallTicketScreen;
    shell.push(tickets);
    tickets->pickSection(pick.sectionId);
    tickets->pickExam(academic::ExamChoice{Json{{"id", ss(pick.halfYearly)}}, pick.halfYearly, u"Half Yearly Examination"_s});
    (void)QTest::qWaitFor([&] { return !tickets->shown().empty(); }, settleMs);
    shoot(app, folder, u"tool-hall-tickets"_s, true);
    shell.popToRoot();

    auto *seats = new exams::SittingPlanScreen;
    shell.push(seats);
    (void)QTest::qWaitFor([&] { return !seats->halls().empty(); }, settleMs);
    seats->chooseClass(pick.classId);
    seats->chooseSection(pick.sectionId);
    (void)QTest::qWaitFor([&] { return !seats->storedPlans().empty(); }, settleMs);
    seats->pickExam(pick.halfYearly);
    shoot(app, folder, u"tool-sitting-plan"_s, true);
    shell.popToRoot();

    auto *sheets = new exams::AttendanceCardScreen;
    shell.push(sheets);
    awaitValue([](exams::AttendanceCardScreen *s, ExamPick p) -> QCoro::Task<bool> {
      co_await s->boot();
      s->chooseClass(p.classId);
      s->chooseSection(p.sectionId);
      co_await s->loadExams();
      s->chooseExam(p.halfYearly);
      co_await s->generate();
      co_return true;
    }(sheets, pick));
    shoot(app, folder, u"tool-attendance-sheets"_s, true);
    shell.popToRoot();

    for (const bool viewOnly : {false, true}) {
      auto *marks = new exams::ExamAttendanceScreen(viewOnly);
      shell.push(marks);
      awaitValue([](exams::ExamAttendanceScreen *s, ExamPick p) -> QCoro::Task<bool> {
        co_await s->boot();
        s->chooseClass(p.classId);
        co_await s->chooseSection(p.sectionId);
        co_await s->chooseExam(p.unitTest);
        co_return true;
      }(marks, pick));
      shoot(app, folder, viewOnly ? u"tool-exam-attendance-view"_s : u"tool-exam-attendance"_s, true);
      shell.popToRoot();
    }
  }

  // The demand notices built for the first class with students, over the whole year.
  void demandNotices(KavrelApp &app, AppShell &shell, const QString &folder) {
    auto *screen = new fees::DemandReceiptScreen;
    shell.push(screen);
    auto *sessions = screen->findChild<QComboBox *>(u"demandSession"_s);
    auto *classes = screen->findChild<QComboBox *>(u"demandClass"_s);
    (void)QTest::qWaitFor([&] { return sessions->count() > 0 && classes->count() > 0; }, settleMs);
    screen->setSession(sessions->itemText(0));
    for (int i = 0; i < classes->count() && screen->inClass().empty(); ++i) screen->setClass(classes->itemText(i));
    screen->setDue(QDate(2027, 3, 31));
    screen->setMonths(u"April"_s, u"March"_s);
    const QString trouble = await([](fees::DemandReceiptScreen *s) -> QCoro::Task<QString> {
      co_await s->submit();
      co_return QString();
    }(screen));
    if (!trouble.isEmpty() || !screen->demands() || screen->demands()->empty())
      fail(folder + u"/tool-demand-receipts-built"_s, u"no demand notices were built"_s);
    shoot(app, folder, u"tool-demand-receipts-built"_s, true);
    shell.popToRoot();
  }

  // The exam grids and lists with the first class, section and exam of the demo school chosen.
  void examGrids(KavrelApp &app, AppShell &shell, const QString &folder) {
    auto *grid = new exams::AllSubjectsMarksScreen;
    shell.push(grid);
    auto *classes = grid->findChild<KvPicker *>(u"gridClass"_s);
    (void)QTest::qWaitFor([&] { return (classes = grid->findChild<KvPicker *>(u"gridClass"_s)) && classes->combo()->count() > 0; },
                    settleMs);
    const QString classId = classes->combo()->itemData(0).toString();
    grid->pickClass(classId);
    KvPicker *sections = nullptr;
    // the pickers are drawn again for the class; the old ones go on the next turn of the loop
    (void)QTest::qWaitFor([&] { return (sections = grid->findChild<KvPicker *>(u"gridSection"_s)) && sections->combo()->count() > 0; },
                    settleMs);
    const QString sectionId = sections->combo()->itemData(0).toString();
    grid->pickSection(sectionId);
    (void)QTest::qWaitFor([&] { return !grid->exams().empty(); }, settleMs);
    for (const Json &e : grid->exams())
      if (e.value("name", Json()) == Json("Half Yearly Examination")) grid->pickExam(qs(e["id"]));
    (void)QTest::qWaitFor([&] { return !grid->rows().empty(); }, settleMs);
    shoot(app, folder, u"tool-all-subjects-marks-filled"_s, true);
    shell.popToRoot();
    for (bool editable : {true, false}) {
      auto *grades = new exams::NonSubjectResultScreen(editable);
      shell.push(grades);
      // its pickers are drawn again once the classes, sections and exams have come
      (void)QTest::qWaitFor([&] {
        const auto *picked = grades->findChild<KvPicker *>(u"coClass"_s);
        return picked && picked->combo()->count() > 0;
      }, settleMs);
      grades->pickClass(classId);
      grades->pickSection(sectionId);
      grades->pickTerm(u"Term 1"_s);
      (void)QTest::qWaitFor([&] { return grades->ready(); }, settleMs);
      shoot(app, folder, editable ? u"tool-co-scholastic-filled"_s : u"tool-co-scholastic-view-filled"_s, true);
      shell.popToRoot();
    }
    auto *list = new exams::ManageExamScreen;
    shell.push(list);
    (void)QTest::qWaitFor([&] { return !list->booting(); }, settleMs);
    list->pickClass(classId);
    (void)QTest::qWaitFor([&] { return !list->exams().empty(); }, settleMs);
    shoot(app, folder, u"tool-class-year-exams-filled"_s, true);
    shell.popToRoot();
  }

  // The teacher's report cards of their first section, and the schedule form, from the desk.
  void teacherExamDesk(KavrelApp &app, AppShell &shell, const QString &folder) {
    auto *desk = new exams::StaffExamsScreen;
    shell.push(desk);
    (void)QTest::qWaitFor([&] { return !desk->busy(); }, settleMs);
    desk->openReportCards();
    auto *cards = shell.findChild<exams::TeacherReportCardsScreen *>();
    if (cards && !desk->ownSections().empty()) {
      cards->pickSection(qs(desk->ownSections().front()["id"]));
      (void)QTest::qWaitFor([&] { return cards->ready(); }, settleMs);
      shoot(app, folder, u"tool-teacher-report-cards-filled"_s, true);
    } else {
      fail(folder + u"/tool-teacher-report-cards-filled"_s, u"the desk opened no report cards of the teacher's sections"_s);
    }
    shell.popToRoot();
    shell.push(new exams::ScheduleExamForm(desk->ownSections(), {}, desk->staffId()));
    shoot(app, folder, u"tool-schedule-exam"_s, true);
    shell.popToRoot();
  }

  // The teacher's Apply for Leave sheet over the leave screen, its dates picked so that its
  // day-count line shows.
  void leaveApplySheet(KavrelApp &app, AppShell &shell, const QString &folder) {
    auto *leave = new teacher::TeacherLeaveScreen;
    shell.push(leave);
    (void)QTest::qWaitFor([&] { return leave->state() != LoadingScreen::State::loading && !leave->busy(); }, settleMs);
    auto applying = leave->apply();
    teacher::LeaveApplySheet *sheet = nullptr;
    (void)QTest::qWaitFor([&] { return (sheet = app.findChild<teacher::LeaveApplySheet *>()) && sheet->isVisible(); }, settleMs);
    if (!sheet) {
      fail(folder + u"/tool-leave-apply"_s, u"Apply for Leave opened no sheet"_s);
    } else {
      QDate from = sheet->earliestFor(false);
      while (from.dayOfWeek() > 5) from = from.addDays(1);
      sheet->setFrom(from);
      sheet->setTo(from.addDays(1));
      if (auto *reason = sheet->findChild<QPlainTextEdit *>(u"reason"_s)) reason->setPlainText(u"Family function"_s);
      shoot(app, folder, u"tool-leave-apply"_s, true);
      sheet->reject();
    }
    (void)QTest::qWaitFor([&] { return applying.isReady(); }, settleMs);
    shell.popToRoot();
  }

  // The newest day, `from` days before today or earlier within the week, whose weekday the
  // signed-in teacher's timetable gives a period of theirs, whichever day the run falls on.
  std::optional<QDate> periodDay(Session &session, int from) {
    const std::vector<Json> timetable = awaitValue(teachersTimetable(session));
    for (int back = from; back < from + 7; ++back)
      if (const QDate day = Clock::today().addDays(-back); !teacher::periodsOn(timetable, day.dayOfWeek() - 1).empty())
        return day;
    return std::nullopt;
  }
  static QCoro::Task<std::vector<Json>> teachersTimetable(Session &session) {
    std::vector<Json> out;
    try {
      ErpApi api(session.client);
      out = co_await api.myPeriods();
    } catch (...) {
      out.clear();
    }
    co_return out;
  }

  // The teacher's period register on the last day before today that their timetable gives a
  // period, its first period's sheet given each mark it offers and saved: what it saved must
  // read back so (marksReadBack).
  void periodRegister(KavrelApp &app, AppShell &shell, const QString &folder) {
    const std::optional<QDate> day = periodDay(app.state().session(), 1);
    if (!day) return fail(folder + u"/tool-period-register"_s, u"no period of the teacher's in the last week to mark"_s);
    auto *register_ = new attendance::PeriodAttendanceScreen(true);
    shell.push(register_);
    const QPointer<QWidget> page(register_);
    register_->setDay(*day);
    settle(page);
    std::optional<Json> period;
    if (page && register_->periods() && !register_->periods()->empty()) period = register_->periods()->front();
    if (!period || !page) {
      shell.popToRoot();
      return fail(folder + u"/tool-period-register"_s,
                  u"the register shows no period on "_s + day->toString(Qt::ISODate) + u", which the timetable gives the teacher"_s);
    }
    (void)awaitValue([](attendance::PeriodAttendanceScreen *s, Json row) -> QCoro::Task<bool> {
      co_await s->open(std::move(row));
      co_return true;
    }(register_, *period));
    settle(page);
    if (page && spreadMarks(page) > 0 && page) {
      lastShot_ = folder + u"/tool-period-register"_s;
      ++pressed_;
      pressFilled(app, &shell, page, register_->saveButton());
    }
    shell.popToRoot();
  }

  // The AI teacher, which the tutor chat opens: a lesson asked and played to its end.
  void aiTeacherPage(KavrelApp &app, AppShell &shell, const QString &folder) {
    const auto instant = [](std::chrono::milliseconds) -> QCoro::Task<void> {
      co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    };
    auto *teacher = new smart_board::AiTeacherScreen(std::nullopt, {.sleep = instant});
    shell.push(teacher);
    QTest::qWaitFor([&] { return teacher->configLoaded(); }, settleMs);
    teacher->newBoardNow();
    teacher->ask(u"Explain the Pythagoras theorem"_s);
    QTest::qWaitFor([&] { return !teacher->isBusy() && !teacher->isPlaying() && teacher->step() > 0; }, settleMs);
    teacher->fitPage();
    QTest::qWait(50);
    shoot(app, folder, u"tool-ai-teacher"_s, true);
    shell.popToRoot();
  }

  // A conversation opened from the teacher's list, with its messages.
  void messageThread(KavrelApp &app, AppShell &shell, const QString &folder) {
    auto *list = new messages::MessagesScreen;
    shell.push(list);
    (void)QTest::qWaitFor([&] { return !list->busy() && !list->visible().empty(); }, settleMs);
    if (list->visible().empty()) {
      fail(folder + u"/tool-message-thread"_s, u"the teacher's conversation list stayed empty"_s);
    } else {
      list->open(list->visible().front());
      auto *thread = shell.findChild<messages::ThreadScreen *>();
      if (thread) (void)QTest::qWaitFor([&] { return !thread->busy(); }, settleMs);
      shoot(app, folder, u"tool-message-thread"_s, true);
    }
    shell.popToRoot();
  }

  // The books' pushed pages: an entry opened with its lines, and the voucher form as a receipt
  // and as a journal over the demo school's chart of accounts.
  void ledgerPages(KavrelApp &app, AppShell &shell, const QString &folder) {
    auto *vouchers = new finance_ledger::VouchersScreen;
    shell.push(vouchers);
    (void)QTest::qWaitFor([&] { return vouchers->reply() && !vouchers->ledgerBusy() && !vouchers->accounts().empty(); }, settleMs);
    if (vouchers->reply()) {
      const auto items = finance_ledger::rows(*vouchers->reply(), "items");
      for (const Json &e : items)
        if (finance_ledger::reversible(e)) {
          vouchers->toggle(finance_ledger::s(e, "id"));
          break;
        }
      QTest::qWait(50);
      shoot(app, folder, u"ledger-vouchers-open"_s, true);
    }
    const std::vector<Json> accounts = vouchers->accounts();
    shell.popToRoot();
    shell.push(new finance_ledger::VoucherForm(u"receipt"_s, accounts));
    shoot(app, folder, u"ledger-voucher-receipt"_s, true);
    shell.popToRoot();
    auto *journal = new finance_ledger::VoucherForm(u"journal"_s, accounts);
    journal->addLine();
    journal->lineDebit(0)->setText(u"1500"_s);
    journal->lineCredit(1)->setText(u"1000"_s);
    shell.push(journal);
    shoot(app, folder, u"ledger-voucher-journal"_s, true);
    shell.popToRoot();
  }

  // The budget's month strip and its plan, locked as approved and as next year's draft filled
  // in from this year's budget; the capital expenditure sheets over a proposal of each kind.
  void ledgerPlanPages(KavrelApp &app, AppShell &shell, const QString &folder) {
    auto *budget = new finance_ledger::LedgerBudgetScreen;
    shell.push(budget);
    const auto ready = [&] { return budget->reply() && !budget->ledgerBusy(); };
    (void)QTest::qWaitFor(ready, settleMs);
    if (auto *line = budget->findChild<QWidget *>(u"budgetLine"_s)) QTest::mouseClick(line, Qt::LeftButton);
    shoot(app, folder, u"ledger-budget-months"_s, true);
    budget->setPlanMode(true);
    shoot(app, folder, u"ledger-budget-plan-locked"_s, true);
    budget->chooseYear(finance_ledger::fyShift(finance_ledger::fyStartIso(), 1));
    (void)QTest::qWaitFor(ready, settleMs);
    if (finance_ledger::BudgetPlan *plan = budget->planEditor()) {
      if (auto *basis = plan->findChild<KvPicker *>(u"planBasis"_s)) {
        basis->combo()->setCurrentIndex(1);
        Q_EMIT basis->combo()->activated(1);
      }
      auto filling = plan->suggest();
      (void)QTest::qWaitFor([&] { return filling.isReady(); }, settleMs);
      QTest::qWait(50);
      // re-read: a reply that comes while it waits draws a new editor
      if (finance_ledger::BudgetPlan *shown = budget->planEditor(); shown && !shown->rowCards().empty())
        shown->rowCards().front()->setMonthsShown(true);
    }
    hideSnack(&shell);
    shoot(app, folder, u"ledger-budget-plan-draft"_s, true);
    shell.popToRoot();

    auto *capex = new finance_ledger::CapexScreen;
    shell.push(capex);
    (void)QTest::qWaitFor([&] { return capex->reply() && !capex->ledgerBusy(); }, settleMs);
    Json proposed, approved;
    for (const Json &p : capex->shown()) {
      if (p.value("status", Json()) == "proposed" && proposed.is_null()) proposed = p;
      if (p.value("status", Json()) == "approved" && approved.is_null()) approved = p;
    }
    const QString year = capex->year();
    shell.popToRoot();
    // each sheet on a page of its own, so the picture holds it at both widths
    const auto sheetPage = [&](QWidget *form, const QString &name) {
      auto *page = new QWidget;
      auto *col = new QVBoxLayout(page);
      col->setContentsMargins(0, 0, 0, 0);
      col->addWidget(readableScroll(form, 640));
      shell.push(page);
      shoot(app, folder, name, true);
      shell.popToRoot();
    };
    sheetPage(new finance_ledger::CapexFormSheet(year, Json::object()), u"ledger-capex-propose"_s);
    if (proposed.is_object()) {
      sheetPage(new finance_ledger::CapexFormSheet(year, proposed), u"ledger-capex-edit"_s);
      sheetPage(new finance_ledger::CapexDecideSheet(proposed), u"ledger-capex-decide"_s);
    }
    if (approved.is_object()) sheetPage(new finance_ledger::CapexProgressSheet(approved, u"completed"_s), u"ledger-capex-complete"_s);
  }

  // The fee structure screen tab by tab (a fee run's trial and a student's awards filled), the
  // pages its registers open, and the reports over the year so far.
  // The books' bank side filled: a statement shown, a class opened, a Tally dry run and an export.
  void ledgerBankPages(KavrelApp &app, AppShell &shell, const QString &folder) {
    auto *bank = new finance_ledger::BankReconciliationScreen;
    shell.push(bank);
    (void)QTest::qWaitFor([&] { return bank->chosenAccount().has_value(); }, settleMs);
    bank->showStatement();
    (void)QTest::qWaitFor([&] { return bank->reply().has_value() && !bank->ledgerBusy(); }, settleMs);
    shoot(app, folder, u"finance-bank-reconciliation-shown"_s, true);
    shell.popToRoot();

    auto *owner = new finance_ledger::OwnerDashboardScreen;
    shell.push(owner);
    (void)QTest::qWaitFor([&] { return owner->reply().has_value() && !owner->ledgerBusy(); }, settleMs);
    const auto classes = owner->reply() ? finance_ledger::rows(*owner->reply(), "classes") : std::vector<Json>{};
    if (!classes.empty()) owner->toggleClass(finance_ledger::s(classes.front(), "class_id"));
    shoot(app, folder, u"finance-owner-dashboard-class"_s, true);
    shell.popToRoot();

    auto *import = new finance_ledger::TallyImportScreen;
    shell.push(import);
    import->takeFile(u"DayBook.xml"_s, QByteArray(R"(<ENVELOPE><BODY><IMPORTDATA><REQUESTDATA>
<TALLYMESSAGE><LEDGER NAME="Annual Day Sponsorship"><PARENT>Indirect Incomes</PARENT><OPENINGBALANCE>1500</OPENINGBALANCE></LEDGER></TALLYMESSAGE>
<TALLYMESSAGE><LEDGER NAME="Canteen Contractor"><PARENT>Canteen</PARENT></LEDGER></TALLYMESSAGE>
<TALLYMESSAGE><VOUCHER VCHTYPE="Receipt"><GUID>atlas-1</GUID><DATE>20260110</DATE><VOUCHERNUMBER>R1</VOUCHERNUMBER>
<ALLLEDGERENTRIES.LIST><LEDGERNAME>Cash in Hand</LEDGERNAME><AMOUNT>-2500.00</AMOUNT></ALLLEDGERENTRIES.LIST>
<ALLLEDGERENTRIES.LIST><LEDGERNAME>Annual Day Sponsorship</LEDGERNAME><AMOUNT>2500.00</AMOUNT></ALLLEDGERENTRIES.LIST></VOUCHER></TALLYMESSAGE>
<TALLYMESSAGE><VOUCHER VCHTYPE="Payment"><GUID>atlas-2</GUID><DATE>20260111</DATE><VOUCHERNUMBER>P7</VOUCHERNUMBER>
<ALLLEDGERENTRIES.LIST><LEDGERNAME>Cash in Hand</LEDGERNAME><AMOUNT>10</AMOUNT></ALLLEDGERENTRIES.LIST>
<ALLLEDGERENTRIES.LIST><LEDGERNAME>Canteen Contractor</LEDGERNAME><AMOUNT>-9</AMOUNT></ALLLEDGERENTRIES.LIST></VOUCHER></TALLYMESSAGE>
</REQUESTDATA></IMPORTDATA></BODY></ENVELOPE>)"));
    import->run(false);
    (void)QTest::qWaitFor([&] { return import->preview().has_value() || (import->error().has_value() && !import->busy()); }, settleMs);
    if (!import->preview()) fail(folder + u"/finance-tally-preview"_s, import->error().value_or(u"no dry run"_s));
    shoot(app, folder, u"finance-tally-preview"_s, true);
    shell.popToRoot();

    auto *exporting = new finance_ledger::TallyExportScreen;
    shell.push(exporting);
    exporting->prepare();
    (void)QTest::qWaitFor([&] { return exporting->ready().has_value() || exporting->error().has_value(); }, settleMs);
    if (!exporting->ready()) fail(folder + u"/finance-tally-ready"_s, exporting->error().value_or(u"no export"_s));
    shoot(app, folder, u"finance-tally-ready"_s, true);
    shell.popToRoot();
  }

  void feeAdministration(KavrelApp &app, AppShell &shell, const QString &folder) {
    auto *structure = new fees_extra::FeeStructureScreen;
    shell.push(structure);
    (void)QTest::qWaitFor([&] { return !structure->busy() && !structure->setup().components.empty(); }, settleMs);
    const char *tabs[] = {"components", "structures", "concessions", "awards", "generate", "late-fees"};
    const QString id = await(firstStudent(app.state().session()));
    for (int i = 1; i < 6; ++i) {
      structure->tabs()->setCurrentIndex(i);
      if (i == 3 && !id.isEmpty()) {
        StudentRecord student;
        student.id = id;
        student.firstName = u"First student"_s;
        structure->awardsTab()->pick(student);
      }
      if (i == 4) await([](fees_extra::GenerateTab *t) -> QCoro::Task<QString> {
        co_await t->run(true);
        co_return QString();
      }(structure->generateTab()));
      if (i == 5) await([](fees_extra::LateFeesTab *t) -> QCoro::Task<QString> {
        co_await t->run(true);
        co_return QString();
      }(structure->lateFeesTab()));
      QTest::qWait(50);
      shoot(app, folder, u"fee-structure-"_s + QString::fromLatin1(tabs[i]), true);
    }
    shell.popToRoot();
    shell.push(new fees_extra::ReceiveChequePage(std::make_shared<std::optional<QString>>()));
    shoot(app, folder, u"fee-receive-cheque"_s, true);
    shell.popToRoot();
    if (!id.isEmpty()) {
      auto *imprest = new fees_extra::ImprestScreen;
      shell.push(imprest);
      (void)QTest::qWaitFor([&] { return !imprest->busy() && !imprest->rows().empty(); }, settleMs);
      if (!imprest->rows().empty()) {
        shell.push(new fees_extra::ImprestStatementPage(fees_extra::fxText(imprest->rows().front(), "student_id")));
        shoot(app, folder, u"fee-imprest-statement"_s, true);
      }
      shell.popToRoot();
    }
    const QString yearStart = u"2026-04-01"_s;
    auto *book = new fees_extra::FeeDayBookScreen;
    book->setRange(u"2026-10-20"_s, u"2026-10-31"_s);
    shell.push(book);
    shoot(app, folder, u"fee-day-book-filled"_s, true);
    shell.popToRoot();
    auto *gst = new fees_extra::GstReportScreen;
    gst->setRange(yearStart, fees_extra::fxToday());
    shell.push(gst);
    shoot(app, folder, u"fee-gst-report-filled"_s, true);
    shell.popToRoot();
    auto *receipts = new fees_extra::PaymentReceiptsScreen;
    shell.push(receipts);
    (void)QTest::qWaitFor([&] { return !receipts->busy(); }, settleMs);
    receipts->setRange(u"2026-10-28"_s, u"2026-10-31"_s);
    shoot(app, folder, u"fee-payment-receipts-filled"_s, true);
    shell.popToRoot();
  }

  void platformSchoolPage(KavrelApp &app, AppShell &shell, const QString &folder) {
    const QString found = await(demoSchoolRecord(app.state().session()));
    const Json school = Json::parse(found.toStdString(), nullptr, false);
    if (!school.is_object()) return fail(folder + u"/tool-school-detail"_s, u"no demo school in the tenant list"_s);
    shell.push(new superadmin::SchoolDetailScreen(school, superadmin::SchoolsMode::tenants));
    shoot(app, folder, u"tool-school-detail"_s, true);
    shell.popToRoot();
  }
  // the roll's list pages (no tab or module of the role opens them), their records and forms,
  // a set-up area's page and a plan in its editor
  void platformRollPages(KavrelApp &app, AppShell &shell, const QString &folder) {
    for (const char *href : {"/students", "/staff"}) {
      const DatasetConfig *config = datasetFor(u"superadmin"_s, QString::fromLatin1(href));
      if (!config) return fail(folder + u"/tool-platform"_s + slug(QString::fromLatin1(href)), u"no dataset entry"_s);
      shell.push(new records::DatasetScreen(*config));
      shoot(app, folder, u"tool-platform"_s + slug(QString::fromLatin1(href)), true);
      shell.popToRoot();
    }
    const Json student = Json::parse(await(firstRowOf(app.state().session(), u"/api/erp/students?limit=1"_s)).toStdString(), nullptr, false);
    if (!student.is_object()) return fail(folder + u"/tool-platform-student"_s, u"no student on the platform roll"_s);
    shell.push(new superadmin::PlatformStudentDetailScreen(student));
    shoot(app, folder, u"tool-platform-student"_s, true);
    shell.popToRoot();
    shell.push(new superadmin::PlatformStudentFormScreen(student));
    shoot(app, folder, u"tool-platform-student-edit"_s, true);
    shell.popToRoot();
    const Json staff = Json::parse(await(firstRowOf(app.state().session(), u"/api/erp/staff?limit=1"_s)).toStdString(), nullptr, false);
    if (!staff.is_object()) return fail(folder + u"/tool-platform-staff-member"_s, u"no employee on the platform roll"_s);
    shell.push(new superadmin::PlatformStaffDetailScreen(staff));
    shoot(app, folder, u"tool-platform-staff-member"_s, true);
    shell.popToRoot();
    shell.push(new superadmin::PlatformStaffFormScreen(staff));
    shoot(app, folder, u"tool-platform-staff-edit"_s, true);
    shell.popToRoot();
    shell.push(new superadmin::PlatformSetupSectionScreen(superadmin::platformSetupSections().at(1)));
    shoot(app, folder, u"tool-setup-plans"_s, true);
    shell.popToRoot();
    const Json plan = Json::parse(await(firstRowOf(app.state().session(), u"/api/cp/plans"_s)).toStdString(), nullptr, false);
    const Json modules = Json::parse(await(firstRowOf(app.state().session(), u"/api/cp/modules"_s, true)).toStdString(), nullptr, false);
    const Json features = Json::parse(await(firstRowOf(app.state().session(), u"/api/cp/ai/features"_s, true)).toStdString(), nullptr, false);
    if (!plan.is_object() || !modules.is_array()) return fail(folder + u"/tool-plan-editor"_s, u"no plan or module list to edit"_s);
    shell.push(new superadmin::PlanEditorScreen(plan, std::vector<Json>(modules.begin(), modules.end()), std::nullopt,
                                                features.is_array() ? std::vector<Json>(features.begin(), features.end())
                                                                    : std::vector<Json>{}));
    shoot(app, folder, u"tool-plan-editor"_s, true);
    shell.popToRoot();
  }
  // The first row of a list (or, with `all`, every row) as JSON text; "" when it cannot be read.
  static QCoro::Task<QString> firstRowOf(Session &session, QString path, bool all = false) {
    try {
      const Json reply = co_await session.client.get(path);
      const std::vector<Json> rows = ApiClient::items(reply);
      if (all) co_return qs(Json(rows).dump());
      if (rows.empty()) co_return QString();
      co_return qs(rows.front().dump());
    } catch (...) {
      co_return QString();
    }
  }

  static QCoro::Task<QString> demoSchoolRecord(Session &session) {
    try {
      const Json reply = co_await session.client.get(u"/api/tenancy/schools?limit=100&include_archived=false"_s);
      for (const Json &s : ApiClient::items(reply))
        if (s.value("slug", "") == "kavreldemo") co_return qs(s.dump());
    } catch (...) {
    }
    co_return QString();
  }

  // The student the demo student account signs in as: the one of that name with an account.
  static QCoro::Task<QString> demoStudent(Session &session) {
    try {
      const Json reply = co_await session.client.get(u"/api/erp/students?q=Aarav%20Kumar&limit=20"_s);
      for (const Json &row : ApiClient::items(reply))
        if (row.contains("user_id") && row["user_id"].is_string()) co_return qs(row["id"]);
    } catch (...) {
    }
    co_return co_await firstStudent(session);
  }

  static QCoro::Task<QString> firstStudent(Session &session) {
    try {
      const Json reply = co_await session.client.get(u"/api/erp/students?limit=1"_s);
      const std::vector<Json> rows = ApiClient::items(reply);
      if (rows.empty()) co_return QString();
      co_return qs(rows.front()["id"]);
    } catch (...) {
      co_return QString();
    }
  }

private:
  // Held after an account's app: before the app goes, the requests still out are answered, so no
  // task waiting on one is left suspended, and kept, when its transport is gone.
  struct Drained {
    Drained() = default;
    Drained(const Drained &) = delete;
    Drained &operator=(const Drained &) = delete;
    ~Drained() {
      (void)atlas::waitOnEvents([] { return atlas::RefusalLog::inFlight() == 0; }, 20'000);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  };

  std::unique_ptr<KavrelApp> newApp() {
    storage_ = std::make_unique<MemorySecureStorage>();
    outbox_ = std::make_unique<QTemporaryDir>();
    std::shared_ptr<HttpTransport> toStandin = std::make_shared<test::RebasedTransport>(makeNetworkTransport(), port_);
    if (trials_) toStandin = std::make_shared<atlas::TrialWrites>(std::move(toStandin));
    auto transport = std::make_shared<atlas::RefusalLog>(std::move(toStandin));
    auto app = std::make_unique<KavrelApp>(AppState::Options{transport, storage_.get(), outbox_->path()});
    app->resize(1280, 800);
    app->show();
    app->state().start();
    return app;
  }

  static bool waitForStage(KavrelApp &app, SessionStage stage) {
    return QTest::qWaitFor([&] { return app.state().session().stage() == stage; }, settleMs);
  }

  // What went wrong, or nothing.
  static QCoro::Task<QString> signIn(Session &session, QString email, QString password) {
    QString trouble;
    try {
      co_await session.loginWithEmail(email, password, false);
    } catch (const ApiError &e) {
      trouble = e.message;
    } catch (const std::exception &e) {
      trouble = QString::fromUtf8(e.what());
    }
    if (trouble.isEmpty() && session.error()) trouble = *session.error();
    co_return trouble;
  }

  static QCoro::Task<QString> enterDemoSchool(Session &session) {
    try {
      const Json school = co_await session.client.get(u"/api/tenancy/schools/by-slug/kavreldemo"_s);
      co_await session.enterSchool(qs(school["id"]), qs(school["name"]));
    } catch (const ApiError &e) {
      co_return e.message;
    } catch (const std::exception &e) {
      co_return QString::fromUtf8(e.what());
    }
    co_return session.error().value_or(QString());
  }

  static QString await(QCoro::Task<QString> task) {
    auto result = std::make_shared<std::optional<QString>>();
    auto watched = [](QCoro::Task<QString> t, std::shared_ptr<std::optional<QString>> into) -> QCoro::Task<void> {
      *into = co_await std::move(t);
    }(std::move(task), result);
    if (!atlas::waitOnEvents([&] { return result->has_value(); }, settleMs)) return u"no answer in 20 s"_s;
    return **result;
  }

  // Any value; a default one when no answer comes in time.
  template <typename T> static T awaitValue(QCoro::Task<T> task) {
    auto result = std::make_shared<std::optional<T>>();
    auto watched = [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> into) -> QCoro::Task<void> {
      *into = co_await std::move(t);
    }(std::move(task), result);
    if (!atlas::waitOnEvents([&] { return result->has_value(); }, settleMs)) return T{};
    return **result;
  }

  static QString slug(const QString &href) {
    static const QRegularExpression apart(u"[^a-z0-9]+"_s);
    return u"-"_s + href.toLower().replace(apart, u"-"_s).remove(QRegularExpression(u"^-|-$"_s));
  }

  // A report that asks for its filters first is run as the office would: the first choice of
  // each required list (a dependent list once its parent is set) and the dates from the start
  // of the school year to today.
  static void fillReport(ReportScreen &report) {
    if (report.ready() && report.spec().runOnOpen) return;
    const QDate today = Clock::today();
    const QDate yearStart(today.month() >= 4 ? today.year() : today.year() - 1, 4, 1);
    // a copy: the screen's own option loads share and detach its list while the walk waits
    const QList<reports::ReportFilter> filters = report.spec().filters;
    for (const reports::ReportFilter &f : filters) {
      if (!f.required || !report.values().value(f.key).isEmpty()) continue;
      if (f.source == u"date"_s) {
        report.set(f.key, (f.key == u"to"_s ? today : yearStart).toString(Qt::ISODate));
        continue;
      }
      if (f.source == u"month"_s) {
        report.set(f.key, today.toString(u"yyyy-MM"_s));
        continue;
      }
      const auto firstChoice = [&]() -> std::optional<QString> {
        for (const Choice &c : report.choicesOf(f.key))
          if (!c.id.isEmpty()) return c.id;
        return std::nullopt;
      };
      // the choices, or their loads over without one: no later answer brings one then
      int quiet = 0;
      (void)QTest::qWaitFor([&] {
        if (firstChoice()) return true;
        return atlas::RefusalLog::inFlight() > 0 ? (quiet = 0, false) : ++quiet >= 3;
      }, settleMs);
      if (const std::optional<QString> id = firstChoice()) report.set(f.key, *id);
    }
    QTest::qWait(0);
    auto running = report.run();
    (void)QTest::qWaitFor([&] { return running.isReady(); }, settleMs);
  }

  // Renders the window at both sizes; `checked` screens must show no failure state.
  void shoot(KavrelApp &app, const QString &folder, const QString &name, bool checked) {
    const QString what = folder + u"/"_s + name;
    if (lean_) {
      // opened and settled, for its buttons: how it looks is the drawing runs' to check
      int quiet = 0;
      (void)QTest::qWaitFor([&] { return atlas::stillLoading(&app) ? (quiet = 0, false) : ++quiet >= 3; }, settleMs);
      closeLeftovers(app, what);
      atlas::RefusalLog::take();
      atlas::Messages::take();
      lastShot_ = what;
      lastSheets_.clear();
      for (QWidget *sheet : sheetsOver(app)) lastSheets_ << sheet;
      if (checked && dialogs_) openDialogs(app, folder, name);
      return;
    }
    QDir().mkpath(out_.filePath(folder));
    QStringList refused;
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
      app.resize(size);
      const QString at = u"at "_s + QString::number(size.width()) + u" wide: "_s;
      // settled when nothing has loaded for a few rounds of events in a row: a read that
      // ends often starts the next (a list, then its details)
      int quiet = 0;
      const bool settled = QTest::qWaitFor([&] { return atlas::stillLoading(&app) ? (quiet = 0, false) : ++quiet >= 3; }, settleMs);
      // two rounds of events let layouts that change with the width settle
      QTest::qWait(0);
      QCoreApplication::processEvents();
      const QString file = out_.filePath(folder + u"/"_s + name + u"-"_s + QString::number(size.width()) + u".png"_s);
      // once the screen has settled, the last screen's dialogs are gone with it
      closeLeftovers(app, what);
      // a sheet open over the window is in the picture and checked with it
      const QList<QWidget *> sheets = sheetsOver(app);
      QPixmap picture = app.grab();
      {
        QPainter paint(&picture);
        for (QWidget *sheet : sheets) paint.drawPixmap(sheet->mapToGlobal(QPoint(0, 0)) - app.mapToGlobal(QPoint(0, 0)), sheet->grab());
      }
      if (keep_ && !picture.save(file)) fail(what, u"could not write "_s + file);
      if (!settled) fail(what, at + u"still loading after "_s + QString::number(settleMs / 1000) + u" s"_s);
      refused << atlas::RefusalLog::take();
      if (checked) {
        for (const QString &state : atlas::failureStates(&app))
          fail(what, at + (refused.isEmpty() ? state : state + u" ("_s + refused.join(u"; "_s) + u")"_s));
        const QStringList emptyStates = atlas::emptyStates(&app);
        const auto emptyByDesign = [&] {
          for (const QString &same : namesOf(what))
            if (empty_.reasonFor(same)) return true;
          return false;
        };
        const bool notItsData = !holds_.isEmpty() && !pageHref_.isEmpty() && !pageHref_.startsWith(holds_);
        if (!emptyStates.isEmpty() && notItsData)
          QTextStream(stderr) << "empty " << what << ": " << at << "its demo institution keeps no records of the page's kind" << Qt::endl;
        else if (!emptyStates.isEmpty() && !emptyByDesign())
          for (const QString &state : emptyStates) fail(what, at + state + u", though the demo school has its data"_s);
      }
      // a row of like widgets is one fault; the first few of each kind name it
      using atlas::FaultKind;
      std::map<FaultKind, QStringList> found;
      const auto check = [&](FaultKind kind, const QStringList &faults, const QString &in = {}) {
        for (const QString &fault : faults) found[kind] << in + fault;
      };
      check(FaultKind::layout, atlas::layoutFaults(&app));
      check(FaultKind::dates, atlas::dateFaults(&app));
      check(FaultKind::codes, atlas::rawCodeFaults(&app));
      const int schoolOffset = int(ErpApi::keptSchoolHours().value_or(ErpApi::defaultSchoolHours()).offset().count());
      check(FaultKind::dates, atlas::clockFaults(&app, atlas::RequestLog::meetingTimesNow(), schoolOffset));
      check(FaultKind::other, atlas::pageFaults(&app));
      check(FaultKind::scroll, atlas::scrollFaults(&app));
      check(FaultKind::layout, atlas::reachFaults(&app));
      check(FaultKind::layout, atlas::messageFaults(&app));
      for (QWidget *sheet : sheets) {
        const QString in = u"in the sheet: "_s;
        check(FaultKind::layout, atlas::layoutFaults(sheet), in);
        check(FaultKind::dates, atlas::dateFaults(sheet), in);
        check(FaultKind::codes, atlas::rawCodeFaults(sheet), in);
        check(FaultKind::dates, atlas::clockFaults(sheet, atlas::RequestLog::meetingTimesNow(), schoolOffset), in);
        check(FaultKind::scroll, atlas::scrollFaults(sheet), in);
        check(FaultKind::layout, atlas::reachFaults(sheet), in);
      }
      for (const auto &[kind, faults] : found) {
        for (qsizetype i = 0; i < std::min<qsizetype>(faults.size(), 4); ++i) fail(what, at + faults[i], kind);
        if (faults.size() > 4) fail(what, at + QString::number(faults.size() - 4) + u" more widgets of the same fault"_s, kind);
      }
      QStringList faults;
      for (const QString &message : atlas::Messages::take())
        if (atlas::Messages::isFault(message) && !faults.contains(message)) faults << message;
      for (const QString &message : faults) fail(what, at + u"Qt warned: "_s + message);
    }
    lastShot_ = what;
    lastSheets_.clear();
    for (QWidget *sheet : sheetsOver(app)) lastSheets_ << sheet;
    if (checked && dialogs_) openDialogs(app, folder, name);
  }

  // A dialog the last screen showed that is still open over this one is a fault of the last
  // screen's: it stayed when its screen went. It is closed, so that later pictures show their
  // own screens.
  void closeLeftovers(KavrelApp &app, const QString &what) {
    if (what == lastShot_ || lastSheets_.isEmpty()) return;
    for (QWidget *sheet : sheetsOver(app)) {
      if (!lastSheets_.contains(sheet)) continue;
      fail(what, u"the dialog "_s + describeWindow(sheet) + u" that "_s + lastShot_ + u" showed is still open over it"_s);
      if (auto *dialog = qobject_cast<QDialog *>(sheet)) dialog->reject();
      sheet->hide();
    }
    lastSheets_.clear();
  }
  static QString describeWindow(const QWidget *w) {
    QString out = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) out += u" "_s + w->objectName();
    if (const auto *title = w->findChild<QLabel *>(u"sheetTitle"_s)) out += u" \""_s + title->text() + u"\""_s;
    else if (!w->windowTitle().isEmpty()) out += u" \""_s + w->windowTitle() + u"\""_s;
    return out;
  }

  // What a button is called: its text, or for an icon its tooltip, spoken name or object name.
  static QString labelOf(const QAbstractButton *b) {
    for (const QString &t : {b->text(), b->toolTip(), b->accessibleName(), b->objectName()}) {
      QString plainText = QString(t).remove(QRegularExpression(u"<[^>]*>"_s)).remove(u'&').simplified();
      if (!plainText.isEmpty()) return plainText;
    }
    return {};
  }

  // The buttons of `root` worth pressing to find what they open: shown, enabled, no toggles,
  // none with a menu of its own, none left alone; one of each name. Inside an open dialog,
  // neither its main button nor the one that closes it.
  static QList<std::pair<QPointer<QAbstractButton>, QString>> pressable(QWidget *root, bool inDialog) {
    QList<std::pair<QPointer<QAbstractButton>, QString>> out, last;
    QSet<QString> seen;
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>()) {
      if (!b->isVisibleTo(root) || b->window() != root->window() || !b->isEnabled() || b->isCheckable() || b->width() <= 0) continue;
      if (qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b)) continue;
      if (const auto *push = qobject_cast<QPushButton *>(b); push && push->menu()) continue;
      if (const auto *tool = qobject_cast<QToolButton *>(b); tool && tool->menu()) continue;
      QString label = labelOf(b);
      // a day field's face says the day: it is named by its caption, and one of them opens the
      // one picker
      const DateControl *date = nullptr;
      for (QWidget *p = b->parentWidget(); p && p != root && !date; p = p->parentWidget()) date = qobject_cast<DateControl *>(p);
      if (date) label = date->label().isEmpty() ? u"date"_s : u"date "_s + date->label();
      if (label.isEmpty()) continue;
      // a row's Cancel on a page is its action: pressed after the rest, for it may leave the page
      const bool rowsOwn = !inDialog && dismisses(label) && inRow(b, root);
      if (!rowsOwn && leftAlone(b, label)) continue;
      if (inDialog) {
        const auto *push = qobject_cast<QPushButton *>(b);
        if (push && (push->isDefault() || push->property("kind").toString() == u"filled" || push->objectName() == u"submit")) continue;
      }
      const QString key = date ? u"date"_s : QString::fromLatin1(b->metaObject()->className()) + u"|"_s + label.toLower();
      if (seen.contains(key)) continue;
      seen.insert(key);
      (rowsOwn ? last : out) << std::pair{QPointer<QAbstractButton>(b), label};
    }
    return out + last;
  }

  // The button of `root` worth pressing that `label` names now.
  static QPointer<QAbstractButton> shownNow(QWidget *root, bool inDialog, const QString &label) {
    for (const auto &[button, named] : pressable(root, inDialog))
      if (named == label) return button;
    return nullptr;
  }

  // Whether a button's label opens a form that makes or sends a record ("New Admission", "Add
  // Employee", "+"), not a page of the module to read (a hub's tile, a "View all").
  static bool makesARecord(const QString &label) {
    static const QRegularExpression verbs(
        u"^(\\+|add|new|create|apply|record|schedule|compose|write|raise|issue|register|enrol|admit|upload|book|request|"
        "give|assign|post|submit|file|log|mark|enter|collect|award|plan)\\b"_s,
        QRegularExpression::CaseInsensitiveOption);
    return verbs.match(label.trimmed()).hasMatch();
  }

  // Each round "+" of `root` pressed: the dialog it opens checked, the page it opens filled and
  // its main button pressed.
  void pressAddButtons(KavrelApp &app, AppShell *shell, const QString &folder, const QString &name, const QPointer<QWidget> &root) {
    QList<QPointer<PlatformAddButton>> adds;
    for (PlatformAddButton *b : root->findChildren<PlatformAddButton *>())
      if (b->isVisibleTo(root) && b->window() == root->window() && b->isEnabled()) adds << b;
    for (const QPointer<PlatformAddButton> &add : adds) {
      if (!root || !add) break;
      ++pressed_;
      const QList<QPointer<QWidget>> before = windowsNow(app);
      const int depth = shell ? shell->depth() : 0;
      const auto look = [&](QWidget *window) {
        checkWindow(app, folder, name + u"-add"_s, QSize(1280, 800), window, u"at 1280 wide: "_s);
        closeAgain(app, shell, before, depth);
      };
      const Pressed got = pressWith(app, shell, [add] { if (add) add->click(); }, look);
      if (got.window) look(got.window);
      else {
        if (trials_ && got.pushed && shell) pressPageMain(app, shell, shell->shownPage());
        closeAgain(app, shell, before, depth);
      }
    }
  }

  // Whether `b` sits on a row of a list of `root`: a tile, a tapped row or a platform row.
  static bool inRow(const QWidget *b, const QWidget *root) {
    for (const QWidget *p = b->parentWidget(); p && p != root; p = p->parentWidget())
      if (qobject_cast<const KvTile *>(p) || qobject_cast<const TapFrame *>(p) || qobject_cast<const PlatformRow *>(p)) return true;
    return false;
  }

  // The dialog or popup shown over the window of `app` that was not in `before`; the top one.
  static QWidget *newWindow(KavrelApp &app, const QList<QPointer<QWidget>> &before) {
    QWidget *found = nullptr;
    for (QWidget *w : sheetsOver(app))
      if (!before.contains(w)) found = w;
    if (QWidget *popup = QApplication::activePopupWidget(); popup && !before.contains(popup)) found = popup;
    return found;
  }
  static QList<QPointer<QWidget>> windowsNow(KavrelApp &app) {
    QList<QPointer<QWidget>> out;
    for (QWidget *w : sheetsOver(app)) out << w;
    if (QWidget *popup = QApplication::activePopupWidget()) out << popup;
    return out;
  }

  // Presses `button` and waits for what it opens: a dialog or popup, a pushed page, or nothing
  // once the screen has settled.
  struct Pressed {
    QPointer<QWidget> window;
    bool pushed = false;
    bool blocked = false; // opened, checked and closed while the press ran
  };
  // A button that opens its menu or dialog with exec() returns only once it is closed: what it
  // opened is handed to `whileOpen` from inside that loop, which must close it.
  Pressed press(KavrelApp &app, AppShell *shell, QAbstractButton *button, const std::function<void(QWidget *)> &whileOpen) {
    return pressWith(app, shell, [button] { button->click(); }, whileOpen);
  }
  Pressed pressWith(KavrelApp &app, AppShell *shell, const std::function<void()> &click,
                    const std::function<void(QWidget *)> &whileOpen) {
    const QList<QPointer<QWidget>> before = windowsNow(app);
    const int depth = shell ? shell->depth() : 0;
    Pressed out;
    bool clicking = true;
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      QWidget *opened = clicking ? newWindow(app, before) : nullptr;
      if (!opened) return;
      watch.stop();
      out.blocked = true;
      whileOpen(opened);
    });
    watch.start();
    click();
    clicking = false;
    watch.stop();
    if (out.blocked) return out;
    int quiet = 0;
    (void)QTest::qWaitFor([&] {
      out.window = newWindow(app, before);
      out.pushed = shell && shell->depth() > depth;
      if (out.window || out.pushed) return true;
      // most dialogs open at once; one that asks the service first opens once the answer is in
      return atlas::RefusalLog::inFlight() > 0 ? (quiet = 0, false) : ++quiet >= 3;
    }, 4'000);
    return out;
  }

  // Closes what a press opened: the window, and a dialog that asks on its way out ("Discard
  // this …?") is answered yes; then the pushed pages.
  void closeAgain(KavrelApp &app, AppShell *shell, const QList<QPointer<QWidget>> &before, int depth) {
    // a dialog may delete itself as it closes
    QPointer<QWidget> first = newWindow(app, before);
    if (auto *dialog = qobject_cast<QDialog *>(first.data())) dialog->reject();
    else if (first) first->close();
    for (int round = 0; first && round < 4; ++round) {
      QPointer<QWidget> asking;
      (void)QTest::qWaitFor([&] {
        if (!first || !first->isVisible()) return true;
        asking = newWindow(app, before);
        return asking && asking != first;
      }, 2'000);
      if (!first || !first->isVisible()) break;
      if (!asking || asking == first) break;
      if (auto *dialog = qobject_cast<QDialog *>(asking.data())) dialog->accept();
      else asking->close();
    }
    // what would not close is put out of sight
    for (int round = 0; round < 4; ++round) {
      QPointer<QWidget> open = newWindow(app, before);
      if (!open) break;
      if (auto *dialog = qobject_cast<QDialog *>(open.data())) dialog->reject();
      if (open) open->hide();
      QTest::qWait(0);
    }
    while (shell && shell->depth() > depth) {
      QWidget *top = shell->shownPage();
      shell->pop(top);
      QTest::qWait(0);
      // a page that asks on its way out ("Discard this admission?") is answered yes
      for (int round = 0; round < 4; ++round) {
        QPointer<QWidget> asking = newWindow(app, before);
        if (!asking) break;
        if (auto *dialog = qobject_cast<QDialog *>(asking.data())) dialog->accept();
        if (asking) asking->hide();
        QTest::qWait(0);
      }
    }
    hideSnack(&app);
  }

  // Each dialog and sheet the drawn screen's own buttons open, drawn and checked at both widths
  // and closed again; inside each, a date field's picker is opened and measured too. A button
  // is pressed at 390 wide only when it opened a window at 1280.
  void openDialogs(KavrelApp &app, const QString &folder, const QString &name) {
    auto *shell = app.findChild<AppShell *>();
    QPointer<QWidget> root = sheetsOver(app).isEmpty() ? (shell ? shell->shownPage() : nullptr) : sheetsOver(app).last();
    if (!root) return;
    const bool inDialog = root->isWindow();
    QSet<QString> opening;       // labels that opened a window at 1280
    QSet<QString> pressedLabels; // and those pressed there
    // a trial run sends its writes, which the stand-in undoes
    atlas::RefusalLog::holdWrites(!trials_);
    const auto pressOne = [&](QPointer<QAbstractButton> button, const QString &label, QSize size, const QString &at) {
      if (size.width() == 1280) pressedLabels.insert(label);
      const QList<QPointer<QWidget>> before = windowsNow(app);
      const int depth = shell ? shell->depth() : 0;
      ++pressed_;
      QElapsedTimer took;
      took.start();
      const auto look = [&](QWidget *window) {
        opening.insert(label);
        checkWindow(app, folder, name + u"-"_s + slug(label).mid(1), size, window, at);
        closeAgain(app, shell, before, depth);
      };
      // a page's own main button is pressed as the user would, once it is scrolled into sight
      const auto *push = qobject_cast<QPushButton *>(button.data());
      const bool mainOfPage = !inDialog && push &&
                              (push->isDefault() || push->property("kind").toString() == u"filled" || push->objectName() == u"submit");
      if (mainOfPage) intoSight(button);
      const bool inSight = mainOfPage && atlas::wholeInSight(button);
      const Pressed got = press(app, shell, button, look);
      if (got.window) look(got.window);
      else {
        if (mainOfPage && !got.pushed && !got.blocked && root && button)
          checkPageErrorState(app, folder, name + u"-"_s + slug(label).mid(1) + u"-error"_s, size, root, button, label, inSight, at);
        // a form the button opens as a page (New Admission, Add Employee) is filled and sent
        if (trials_ && got.pushed && size.width() == 1280 && shell && makesARecord(label) && !pushedForms_.contains(folder + u"/"_s + label)) {
          pushedForms_.insert(folder + u"/"_s + label);
          ++pressed_;
          pressPageMain(app, shell, shell->shownPage());
        }
        closeAgain(app, shell, before, depth);
      }
      if (took.elapsed() > 3'000)
        QTextStream(stderr) << "slow: \"" << label << "\" of " << folder << "/" << name << " took " << took.elapsed() << " ms" << Qt::endl;
      for (const QString &write : atlas::RefusalLog::takeHeld())
        QTextStream(stderr) << "held " << write << " that \"" << label << "\" of " << folder << "/" << name << " sent" << Qt::endl;
    };
    for (const QSize size : sizes()) {
      if (!root) break;
      app.resize(size);
      QTest::qWait(0);
      const QString at = u"at "_s + QString::number(size.width()) + u" wide: "_s;
      for (const auto &[first, label] : pressable(root, inDialog)) {
        if (!root) break;
        if (size.width() != 1280 && !opening.contains(label)) continue;
        // a press that draws the page again (an Approve) leaves the next buttons to be found afresh
        const QPointer<QAbstractButton> button = first ? first : shownNow(root, inDialog, label);
        if (!button || !button->isVisibleTo(root) || !button->isEnabled()) continue;
        pressOne(button, label, size, at);
      }
      // the round "+" of a list is no push button: pressed as a tap, and the form it opens filled
      if (size.width() == 1280 && root) pressAddButtons(app, shell, folder, name, root);
    }
    atlas::RefusalLog::holdWrites(false);
    app.resize(QSize(1280, 800));
    QTest::qWait(0);
    if (trials_ && root) pressMenuActions(app, folder, name, root);
    if (trials_ && root && !inDialog) pressRowActions(app, folder, name, root);
    if (trials_ && root && !inDialog) pressDatasetActions(app, folder, name, root);
    // last, for a filter chosen narrows the rows above: the choices the page's main button needs,
    // then it and what the choices brought pressed
    if (trials_ && root && fillForm(app, shell, root) > 0 && root) {
      QTest::qWait(0);
      for (const auto &[first, label] : pressable(root, inDialog)) {
        if (!root) break;
        const QPointer<QAbstractButton> button = first ? first : shownNow(root, inDialog, label);
        if (!button || !button->isVisibleTo(root) || !button->isEnabled()) continue;
        if (button == pageMain(root)) {
          ++pressed_;
          intoSight(button);
          pressFilled(app, shell, root, button);
          continue;
        }
        if (pressedLabels.contains(label)) continue;
        pressOne(button, label, QSize(1280, 800), u"at 1280 wide, its choices made: "_s);
      }
    }
  }

  // A trial run taps rows of the screen that open something, a few of each kind (its class and
  // name), for a row's state decides what it offers (a requested pass's Approve, an approved
  // one's Cancel), and presses each action that a row's sheet shows once, on the first row that
  // shows it, tapped afresh: what it opens is checked and its main button pressed (an Edit's
  // Save, a Delete's confirmation). A row, or an action of its sheet, that opens a page (an edit
  // form, a date sheet) has that page's main button pressed, once for its kind or its label.
  void pressRowActions(KavrelApp &app, const QString &folder, const QString &name, QPointer<QWidget> root) {
    auto *shell = app.findChild<AppShell *>();
    struct RowAt {
      QString kind;
      int nth = 0;
    };
    const auto kindOf = [](const QWidget *row) -> QString { return QString::fromLatin1(row->metaObject()->className()) + u'|' + row->objectName(); };
    // the rows of the kit that act on a tap, shown now
    const auto rowsNow = [&] {
      QList<QPointer<QWidget>> out;
      if (!root) return out;
      for (QWidget *row : root->findChildren<QWidget *>())
        if ((qobject_cast<TapFrame *>(row) || qobject_cast<PlatformRow *>(row)) && row->isVisibleTo(root) &&
            row->window() == root->window())
          out << row;
      return out;
    };
    // rows are drawn again after a write: one is found by its kind and place each time
    const auto rowAt = [&](const RowAt &at) -> QPointer<QWidget> {
      int seen = 0;
      for (const QPointer<QWidget> &row : rowsNow())
        if (row && kindOf(row) == at.kind && seen++ == at.nth) return row;
      return nullptr;
    };
    const QList<QPointer<QWidget>> before = windowsNow(app);
    const int depth = shell ? shell->depth() : 0;
    const auto tapRow = [&](const RowAt &at, const std::function<void(QWidget *)> &inSheet,
                            const std::function<void(QPointer<QWidget>)> &onPage) {
      const QPointer<QWidget> row = rowAt(at);
      if (!row) return Pressed{};
      const auto look = [&](QWidget *sheet) {
        inSheet(sheet);
        closeAgain(app, shell, before, depth);
      };
      const Pressed got = pressWith(app, shell, [row] {
        if (auto *frame = qobject_cast<TapFrame *>(row.data())) frame->tap();
        else if (auto *platform = qobject_cast<PlatformRow *>(row.data())) platform->click();
      }, look);
      if (got.window) look(got.window);
      else {
        if (got.pushed && onPage && shell) onPage(shell->shownPage());
        closeAgain(app, shell, before, depth);
      }
      return got;
    };
    std::vector<RowAt> places;
    {
      std::map<QString, int> ofKind;
      for (const QPointer<QWidget> &row : rowsNow()) {
        const QString kind = kindOf(row);
        if (ofKind[kind] < 4) places.push_back({kind, ofKind[kind]++});
      }
    }
    // each label, with the rows tapped that show it: the first, and the next when its page could
    // not be saved there (a published exam's fixed date sheet)
    std::vector<std::pair<QString, std::vector<RowAt>>> actions;
    std::map<QString, size_t> actionOf;
    QSet<QString> told; // kinds whose first row opened no sheet
    int taps = 0;
    for (const RowAt &at : places) {
      if (!root || taps >= 12) break;
      if (told.contains(at.kind)) continue;
      ++taps;
      const Pressed got = tapRow(at, [&](QWidget *sheet) {
        for (const auto &[button, label] : pressable(sheet, false)) {
          const auto [it, fresh] = actionOf.emplace(label, actions.size());
          if (fresh) actions.push_back({label, {at}});
          else if (auto &rows = actions[it->second].second; rows.back().kind != at.kind || rows.back().nth != at.nth)
            rows.push_back(at);
        }
      }, [&](QPointer<QWidget> page) {
        ++pressed_;
        pressPageMain(app, shell, page);
      });
      if (!got.window && !got.blocked) told.insert(at.kind);
    }
    for (const auto &[label, rows] : actions)
      for (const RowAt &row : rows) {
        if (!root) return;
        bool unsaved = false; // it opened a page whose main button could not be pressed
        tapRow(row, [&, &label = label](QWidget *sheet) {
          for (const auto &[button, named] : pressable(sheet, false)) {
            if (named != label || !button) continue;
            ++pressed_;
            const QList<QPointer<QWidget>> open = windowsNow(app);
            const int at = shell ? shell->depth() : 0;
            const auto look = [&](QWidget *window) {
              if (window != sheet) checkWindow(app, folder, name + u"-row-"_s + slug(label).mid(1), QSize(1280, 800), window, u"at 1280 wide: "_s);
              closeAgain(app, shell, open, at);
            };
            const Pressed got = press(app, shell, button, look);
            if (got.window) look(got.window);
            else {
              // an action that opens a page (an exam's Datesheet) has that page's main button
              // pressed, as a row that opens one has
              if (got.pushed && shell) {
                ++pressed_;
                unsaved = !pressPageMain(app, shell, shell->shownPage());
              }
              closeAgain(app, shell, open, at);
            }
            return;
          }
        }, nullptr);
        if (!unsaved) break;
      }
  }

  // A dataset screen's rows are cards of one list, no widgets the row pass above taps: a trial
  // run presses each row action the screen offers, on a row that shows it (rowFor), its
  // confirmation answered yes and what it shows after closed. A write of it the service refuses
  // fails the run (refusedActionFaults).
  void pressDatasetActions(KavrelApp &app, const QString &folder, const QString &name, QPointer<QWidget> root) {
    QList<QPointer<records::DatasetScreen>> screens;
    if (auto *own = qobject_cast<records::DatasetScreen *>(root.data())) screens << own;
    for (records::DatasetScreen *s : root->findChildren<records::DatasetScreen *>())
      if (s->isVisibleTo(root)) screens << s;
    auto *shell = app.findChild<AppShell *>();
    const std::optional<UserOut> me = app.state().session().user();
    for (const QPointer<records::DatasetScreen> &screen : screens) {
      if (!screen) continue;
      settle(QPointer<QWidget>(screen.data()));
      const DatasetConfig config = screen ? screen->config() : DatasetConfig{};
      for (const DatasetRowAction &action : config.rowActions) {
        if (!screen || !root) return;
        settle(QPointer<QWidget>(screen.data()));
        const int at = screen ? rowFor(action, screen->visibleRows(), me) : -1;
        if (at < 0) continue;
        const QString what = folder + u"/"_s + name + u"-row-"_s + slug(action.label).mid(1);
        const QList<QPointer<QWidget>> before = windowsNow(app);
        const int depth = shell ? shell->depth() : 0;
        screen->openDetail(at);
        QPointer<QWidget> sheet;
        (void)QTest::qWaitFor([&] { return (sheet = newWindow(app, before)) != nullptr; }, dialogSettleMs);
        if (!sheet) {
          fail(what, u"tapping the row opened no sheet"_s);
          continue;
        }
        settle(sheet);
        const QPointer<QPushButton> button = sheet ? sheet->findChild<QPushButton *>(u"action:"_s + action.callback) : nullptr;
        if (!button || !button->isVisibleTo(sheet) || !button->isEnabled() || leftAlone(button, labelOf(button))) {
          closeAgain(app, shell, before, depth);
          continue;
        }
        ++pressed_;
        const QList<QPointer<QWidget>> open = windowsNow(app);
        atlas::RefusalLog::watchWrites(true);
        // its confirmation bears its label: answered yes; a dialog of its own (a revoke's reason)
        // is filled in and sent; anything else it opens is closed
        const auto answer = [&](QWidget *asking) {
          const QPointer<QWidget> window(asking);
          QPushButton *yes = atlas::mainButton(asking);
          if (yes && labelOf(yes) == action.label && action.kind == DatasetRowAction::Kind::Run) yes->click();
          else if (yes && !leftAlone(yes, labelOf(yes))) {
            fillForm(app, shell, window);
            if (QPushButton *main = window ? atlas::mainButton(window) : nullptr; main && !leftAlone(main, labelOf(main)))
              pressFilled(app, shell, window, main);
          }
          QTest::qWait(0);
          if (window && window->isVisible()) closeAgain(app, shell, open, depth);
        };
        const Pressed got = press(app, shell, button, answer);
        if (got.window) answer(got.window);
        // the writes answered; a result's dialog, or a page it opened, closed
        for (int round = 0; round < 4; ++round) {
          int quiet = 0;
          (void)QTest::qWaitFor([&] {
            if (newWindow(app, open) || (shell && shell->depth() > depth)) return true;
            return atlas::RefusalLog::inFlight() > 0 ? (quiet = 0, false) : ++quiet >= 5;
          }, settleMs);
          if (!newWindow(app, open) && !(shell && shell->depth() > depth)) break;
          // a page it opens (an edit form) has its main button pressed, as a row's page has
          if (round == 0 && !newWindow(app, open) && shell) {
            ++pressed_;
            pressPageMain(app, shell, shell->shownPage());
          }
          settle(newWindow(app, open));
          closeAgain(app, shell, open, depth);
        }
        const std::vector<atlas::SentWrite> writes = atlas::RefusalLog::takeWrites();
        atlas::RefusalLog::watchWrites(false);
        closeAgain(app, shell, before, depth);
        const bool asksInput = action.kind != DatasetRowAction::Kind::Run;
        for (const QString &fault : atlas::refusedActionFaults(folder, pageHref_.isEmpty() ? name : pageHref_, action.label, asksInput, writes))
          fail(what, fault);
      }
    }
  }
  // The row of `rows` to press `action` on: one that shows it and is not the account's own
  // record; of those, the first with no login, and the first that is no principal's, ahead of
  // the rest (what the service keeps for its own rules, the last principal, another school's
  // login, is no refusal of the screen's). -1 when no row shows it.
  static int rowFor(const DatasetRowAction &action, const std::vector<Json> &rows, const std::optional<UserOut> &me) {
    const auto text = [](const Json &row, const char *key) {
      return row.is_object() && row.contains(key) ? textOf(row[key]).trimmed() : QString();
    };
    int best = -1, bestScore = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
      const Json &row = rows[i];
      if (!action.visibleFor(row)) continue;
      const Json profile = row.is_object() ? row.value("profile", Json::object()) : Json::object();
      const QString login = text(profile, "loginEmail").isEmpty() ? text(row, "email") : text(profile, "loginEmail");
      if (me && ((!me->id.isEmpty() && text(row, "user_id") == me->id) ||
                 (!me->email.isEmpty() && login.compare(me->email, Qt::CaseInsensitive) == 0)))
        continue;
      const QString role = text(row, "designation") + u' ' + text(profile, "role");
      const int score = (text(row, "user_id").isEmpty() ? 2 : 0) + (role.contains(u"principal"_s, Qt::CaseInsensitive) ? 0 : 1);
      if (score > bestScore) {
        best = int(i);
        bestScore = score;
      }
    }
    return best;
  }

  // Waits until what `w` reads has come, or a dialog's time is up.
  static void settle(const QPointer<QWidget> &w) {
    int quiet = 0;
    (void)QTest::qWaitFor([&] { return !w || (atlas::stillLoading(w) ? (quiet = 0, false) : ++quiet >= 3); }, dialogSettleMs);
  }

  // The choices a main button needs made first (a route, then its stop): each drop-down of `root`
  // that shows no choice, or a "Select…" with none behind it, takes its first real choice as a
  // user picks it, and what that loads settles before the next. How many were made.
  static int makeChoices(const QPointer<QWidget> &root) {
    int made = 0;
    QSet<QString> tried; // a drop-down drawn again for its choice is the same one
    for (int round = 0; round < 6 && root; ++round) {
      QPointer<QComboBox> pick;
      int index = -1;
      QString key;
      for (QComboBox *c : root->findChildren<QComboBox *>()) {
        if (!c->isVisibleTo(root) || c->window() != root->window() || !c->isEnabled()) continue;
        if (const auto *kv = qobject_cast<const KvComboBox *>(c); kv && !kv->openable) continue;
        const int i = firstChoice(*c);
        if (i < 0) continue;
        const QString name = c->objectName() + u'|' + c->accessibleName() + u'|' + c->itemText(i);
        if (tried.contains(name)) continue;
        pick = c;
        index = i;
        key = name;
        break;
      }
      if (!pick) break;
      tried.insert(key);
      pick->setCurrentIndex(index);
      if (pick) Q_EMIT pick->activated(index);
      ++made;
      QTest::qWait(0);
      settle(root);
    }
    return made;
  }
  // The first real choice of a drop-down that shows none; -1 when it shows one.
  static int firstChoice(const QComboBox &c) {
    const auto real = [&](int i) {
      const QVariant d = c.itemData(i);
      return d.isValid() && !d.toString().isEmpty();
    };
    const int at = c.currentIndex();
    if (at >= 0 && (real(at) || !c.itemData(at).isValid())) return -1;
    for (int i = 0; i < c.count(); ++i)
      if (i != at && real(i)) return i;
    return at < 0 && c.count() > 0 ? 0 : -1;
  }

  // A page's own main button: its default, filled or submit button in sight of it.
  static QPointer<QAbstractButton> pageMain(QWidget *page) {
    for (QPushButton *b : page->findChildren<QPushButton *>())
      if (b->isVisibleTo(page) && b->window() == page->window() && b->isEnabled() && !leftAlone(b, labelOf(b)) &&
          (b->isDefault() || b->property("kind").toString() == u"filled" || b->objectName() == u"submit"))
        return b;
    return nullptr;
  }

  // A page a row opened (an edit form): its main button pressed as the page opened, the choices
  // it needs made first, and a question it asks answered yes; the write is waited for. Whether
  // the page offered one to press.
  bool pressPageMain(KavrelApp &app, AppShell *shell, QPointer<QWidget> page) {
    settle(page);
    if (!page) return false;
    // the same form opened again (a row's edit page on the next row) was sent the first time
    if (const QPointer<QAbstractButton> main = pageMain(page); main && filledBefore(page, main)) return true;
    fillForm(app, shell, page);
    if (!page) return false;
    const QPointer<QAbstractButton> main = pageMain(page);
    if (!main) return false;
    intoSight(main);
    pressFilled(app, shell, page, main);
    return true;
  }

  // What a user gives a form before its main button: the choices it needs, a value of its kind
  // in every empty field and a file where it takes one. How many it gave.
  int fillForm(KavrelApp &app, AppShell *shell, const QPointer<QWidget> &form) {
    if (!trials_ || !form) return 0;
    int given = makeChoices(form);
    if (form) given += spreadMarks(form);
    if (!form) return given;
    int typed = atlas::fillFields(form);
    if (form) typed += tapPickers(app, shell, form);
    if (form) typed += attachFiles(app, shell, form);
    if (!form || typed == 0) return given;
    settle(form);
    // a field given may bring the next choice (a class, then its pupils)
    if (form) given += makeChoices(form);
    return given + typed;
  }

  // A sheet of marks, rows that each offer the same few marks as buttons (P, L, A), has each mark
  // given on a row of it, as a teacher marks a class: the first row the first mark, the next the
  // second, and so on. How many marks it gave.
  static int spreadMarks(const QPointer<QWidget> &form) {
    std::map<QString, QList<QList<QPointer<QAbstractButton>>>> sheets; // rows by the marks they offer
    for (QWidget *row : form->findChildren<QWidget *>()) {
      if (!row->isVisibleTo(form) || row->window() != form->window()) continue;
      QList<QPointer<QAbstractButton>> marks;
      QStringList names;
      for (QAbstractButton *b : row->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly)) {
        const QString text = b->text().trimmed();
        if (!b->isCheckable() || !b->isVisibleTo(form) || !b->isEnabled() || text.isEmpty() || text.size() > 2 ||
            qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b))
          continue;
        marks << b;
        names << b->objectName() + u'|' + text;
      }
      if (marks.size() >= 2 && marks.size() <= 4) sheets[names.join(u',')] << marks;
    }
    int given = 0;
    for (const auto &[kind, rows] : sheets) {
      if (rows.size() < 2) continue;
      for (qsizetype k = 0; k < std::min<qsizetype>(rows.size(), rows.front().size()); ++k)
        if (const QPointer<QAbstractButton> mark = rows[k][k]; mark && !mark->isChecked()) {
          mark->click();
          QTest::qWait(0);
          ++given;
        }
    }
    return given;
  }

  // Each tap field of `form` that shows no value yet, tapped: a day or time picker answers as a
  // user picks; a sheet of choices it opens is closed unchosen. How many took a value.
  int tapPickers(KavrelApp &app, AppShell *shell, const QPointer<QWidget> &form) {
    QList<QPointer<PlatformTapField>> fields;
    for (PlatformTapField *f : form->findChildren<PlatformTapField *>())
      if (f->isVisibleTo(form) && f->window() == form->window() && f->isEnabled() && atlas::tapFieldEmpty(f->text())) fields << f;
    int taken = 0;
    const atlas::AnsweredPickers answered;
    for (const QPointer<PlatformTapField> &field : fields) {
      if (!form || !field) break;
      const QList<QPointer<QWidget>> before = windowsNow(app);
      const int depth = shell ? shell->depth() : 0;
      const Pressed got = pressWith(app, shell, [field] { if (field) QTest::mouseClick(field, Qt::LeftButton); },
                                    [&](QWidget *) { closeAgain(app, shell, before, depth); });
      if (got.window || got.pushed) closeAgain(app, shell, before, depth);
      if (field && !atlas::tapFieldEmpty(field->text())) ++taken;
    }
    return taken;
  }

  // Each button of `form` that picks a file (a photo, a document, an attachment), pressed once:
  // the picker hands over a small file of its kind. What it opens besides is closed.
  int attachFiles(KavrelApp &app, AppShell *shell, const QPointer<QWidget> &form) {
    static const QRegularExpression picks(
        u"^(attach|choose|pick|select|upload|add|browse|replace|change)\\b.*\\b(files?|photos?|pictures?|images?|documents?|pdf|csv|logo|attachments?)\\b|"
        "^(attach|browse)$"_s,
        QRegularExpression::CaseInsensitiveOption);
    int attached = 0;
    const QPointer<QAbstractButton> main = form ? atlas::mainButton(form) : nullptr;
    QList<QPointer<QAbstractButton>> buttons;
    for (QAbstractButton *b : form->findChildren<QAbstractButton *>()) buttons << b;
    QSet<QString> seen;
    for (const QPointer<QAbstractButton> &b : buttons) {
      if (!form) break;
      if (!b || b == main || !b->isVisibleTo(form) || b->window() != form->window() || !b->isEnabled()) continue;
      const QString label = labelOf(b);
      if (!picks.match(label).hasMatch() || seen.contains(label)) continue;
      seen.insert(label);
      const QList<QPointer<QWidget>> before = windowsNow(app);
      const int depth = shell ? shell->depth() : 0;
      const Pressed got = press(app, shell, b, [&](QWidget *) { closeAgain(app, shell, before, depth); });
      if (got.window || got.pushed) closeAgain(app, shell, before, depth);
      if (form) settle(form);
      ++attached;
    }
    return attached;
  }

  // Presses the main button of a form it has filled, and fails the walk where the form says it
  // failed once a write of it had landed, or where it stays open and a second press makes a
  // second copy of what the first wrote.
  void pressFilled(KavrelApp &app, AppShell *shell, const QPointer<QWidget> &form, QPointer<QAbstractButton> main) {
    if (!main) return;
    const QString label = labelOf(main);
    const QString what = formName(form, label);
    QElapsedTimer took;
    took.start();
    atlas::RefusalLog::watchWrites(true);
    // a trial is undone once answered: the form's writes are one trial, so that a later write
    // meets the rows the earlier ones made, as the form's own path would
    atlas::TrialWrites::chain(true);
    clearLastSnack();
    answeringMain(app, shell, main);
    settle(form);
    const std::vector<atlas::SentWrite> first = atlas::RefusalLog::takeWrites();
    const auto once = [&](const QString &kind, const QString &line) {
      if (!formFaults_.contains(what + u'|' + kind)) fail(what, line, atlas::FaultKind::form);
      formFaults_.insert(what + u'|' + kind);
    };
    if (const std::optional<QString> fault = atlas::failedAfterLanding(first, form, lastSnack()))
      once(u"failed"_s, u"after \""_s + label + u"\": "_s + *fault);
    // what a press made, a read of its kind lists: a save answered 2xx and listed nowhere failed
    if (trials_)
      for (const QString &unlisted : awaitValue(atlas::unlistedRows(port_, first, probeRoutes_)))
        once(u"unlisted"_s, u"after \""_s + label + u"\": "_s + unlisted);
    // a mark it saved reads back as saved
    if (trials_)
      for (const QString &misread : awaitValue(atlas::marksReadBack(port_, first, probeRoutes_)))
        once(u"mark"_s, u"after \""_s + label + u"\": "_s + misread);
    // a second press can copy only what the first made: a row, named by the id its reply gives
    const auto created = std::find_if(first.begin(), first.end(), [](const atlas::SentWrite &w) {
      if (!w.landed() || w.method != "POST") return false;
      const Json reply = Json::parse(w.reply.toStdString(), nullptr, false);
      return reply.is_object() && !textOf(reply.value("id", Json())).isEmpty();
    });
    if (created != first.end() && form && form->isVisible() && main && main->isVisibleTo(form) && main->isEnabled()) {
      ++pressed_;
      clearLastSnack();
      answeringMain(app, shell, main);
      settle(form);
      const std::vector<atlas::SentWrite> second = atlas::RefusalLog::takeWrites();
      // one pair a path: the writes of one press to one path (a mark a pupil) are alike
      QSet<QString> paths;
      for (const auto &[before, again] : atlas::samePosts(first, second)) {
        if (paths.contains(again.path)) continue;
        paths.insert(again.path);
        if (const std::optional<QString> copy = awaitValue(atlas::secondCopy(port_, before, again)))
          once(u"copy"_s, u"a second \""_s + label + u"\" sent "_s + QString::fromLatin1(again.method) + u" "_s +
                              again.path.section(u'?', 0, 0) + u" again, and "_s + *copy);
      }
    }
    atlas::RefusalLog::watchWrites(false);
    atlas::TrialWrites::chain(false);
    if (took.elapsed() > 3'000)
      QTextStream(stderr) << "slow: \"" << label << "\" of " << what << ", filled, took " << took.elapsed() << " ms" << Qt::endl;
  }
  // The name a filled form's faults go under: the picture it was opened from and its title.
  QString formName(const QPointer<QWidget> &form, const QString &label) const {
    QString title;
    if (form)
      if (const auto *heading = form->findChild<QLabel *>(u"sheetTitle"_s)) title = heading->text();
    if (title.isEmpty() && form) title = form->windowTitle();
    return lastShot_ + u"-filled"_s + slug(title.isEmpty() ? label : title);
  }

  // Presses `main` and answers what it asks with that window's own main button (a Delete's
  // confirmation), then closes what is left open.
  void answeringMain(KavrelApp &app, AppShell *shell, QPointer<QAbstractButton> main) {
    if (!main) return;
    const QList<QPointer<QWidget>> before = windowsNow(app);
    const int depth = shell ? shell->depth() : 0;
    const auto answer = [&](QWidget *asking) {
      if (QPushButton *yes = asking ? atlas::mainButton(asking) : nullptr; yes && !leftAlone(yes, labelOf(yes))) yes->click();
      QTest::qWait(0);
      closeAgain(app, shell, before, depth);
    };
    const Pressed got = press(app, shell, main, answer);
    if (got.window) answer(got.window);
  }

  // A trial run chooses each entry of the menus the screen's buttons carry (a row's More): what
  // it opens is checked and its main button pressed, as a button's would be.
  void pressMenuActions(KavrelApp &app, const QString &folder, const QString &name, QPointer<QWidget> root) {
    auto *shell = app.findChild<AppShell *>();
    QSet<QString> seen;
    // what a chosen entry does may rebuild the screen's rows: each is held weakly
    QList<QPointer<QAbstractButton>> buttons;
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>()) buttons << b;
    for (const QPointer<QAbstractButton> &b : buttons) {
      if (!root) return;
      if (!b || !b->isVisibleTo(root) || b->window() != root->window() || !b->isEnabled()) continue;
      QPointer<QMenu> menu;
      if (const auto *push = qobject_cast<QPushButton *>(b.data())) menu = push->menu();
      if (const auto *tool = qobject_cast<QToolButton *>(b.data())) menu = tool->menu();
      if (!menu) continue;
      QList<QPointer<QAction>> actions;
      for (QAction *a : menu->actions()) actions << a;
      for (const QPointer<QAction> &action : actions) {
        if (!action || action->isSeparator() || !action->isEnabled() || !action->isVisible() || action->menu()) continue;
        const QString label = action->text().remove(u'&').simplified();
        if (!b || label.isEmpty() || (leftAlone(b, label) && !dismisses(label)) || seen.contains(label.toLower())) continue;
        seen.insert(label.toLower());
        const QList<QPointer<QWidget>> before = windowsNow(app);
        const int depth = shell ? shell->depth() : 0;
        ++pressed_;
        const auto look = [&](QWidget *window) {
          checkWindow(app, folder, name + u"-"_s + slug(label).mid(1), QSize(1280, 800), window, u"at 1280 wide: "_s);
          closeAgain(app, shell, before, depth);
        };
        const Pressed got = pressWith(app, shell, [action] { if (action) action->trigger(); }, look);
        if (got.window) look(got.window);
        else closeAgain(app, shell, before, depth);
        if (!root) return;
      }
    }
  }

  // Draws the window a press opened over the screen and checks it, and the picker of its first
  // date field.
  void checkWindow(KavrelApp &app, const QString &folder, const QString &name, QSize size, QPointer<QWidget> window, const QString &at) {
    const QString what = folder + u"/"_s + name;
    ++opened_;
    int quiet = 0;
    // a dialog that never settles is drawn as it is then, and fails as still loading
    if (!QTest::qWaitFor([&] { return !window || (atlas::stillLoading(window) ? (quiet = 0, false) : ++quiet >= 3); }, dialogSettleMs))
      fail(what, at + u"still loading after "_s + QString::number(dialogSettleMs / 1000) + u" s"_s);
    QTest::qWait(0);
    QCoreApplication::processEvents();
    if (!window) return;
    if (lean_) return checkErrorState(app, folder, name, size, window, at);
    drawOver(app, window, folder, name, size);
    using atlas::FaultKind;
    std::map<FaultKind, QStringList> found;
    const auto check = [&](FaultKind kind, const QStringList &faults) {
      for (const QString &fault : faults) found[kind] << fault;
    };
    check(FaultKind::layout, atlas::dialogFaults(window, &app));
    check(FaultKind::layout, atlas::layoutFaults(window));
    check(FaultKind::layout, atlas::fieldFaults(window));
    check(FaultKind::layout, atlas::reachFaults(window));
    check(FaultKind::layout, atlas::messageFaults(window));
    // the first date field's picker, as wide as its window allows
    if (DateControl *date = window->findChild<DateControl *>(); date && date->isVisibleTo(window) && date->face() && date->face()->isEnabled()) {
      const QList<QPointer<QWidget>> before = windowsNow(app);
      auto *shell = app.findChild<AppShell *>();
      const auto look = [&](QWidget *picker) {
        check(FaultKind::layout, atlas::dialogFaults(picker, &app));
        closeAgain(app, shell, before, shell ? shell->depth() : 0);
      };
      const Pressed picker = press(app, shell, date->face(), look);
      if (picker.window) look(picker.window);
      else closeAgain(app, shell, before, shell ? shell->depth() : 0);
    }
    for (const auto &[kind, faults] : found) {
      for (qsizetype i = 0; i < std::min<qsizetype>(faults.size(), 4); ++i) fail(what, at + faults[i], kind);
      if (faults.size() > 4) fail(what, at + QString::number(faults.size() - 4) + u" more widgets of the same fault"_s, kind);
    }
    for (const QString &message : atlas::Messages::take())
      if (atlas::Messages::isFault(message)) fail(what, at + u"Qt warned: "_s + message);
    checkErrorState(app, folder, name, size, window, at);
  }

  // The window a press opened, drawn over the screen beneath it, as the picture `name`.
  void drawOver(KavrelApp &app, QWidget *window, const QString &folder, const QString &name, QSize size) {
    QPixmap picture = app.grab();
    {
      QPainter paint(&picture);
      for (QWidget *w : sheetsOver(app)) paint.drawPixmap(w->mapToGlobal(QPoint(0, 0)) - app.mapToGlobal(QPoint(0, 0)), w->grab());
      if (!qobject_cast<QDialog *>(window)) paint.drawPixmap(window->mapToGlobal(QPoint(0, 0)) - app.mapToGlobal(QPoint(0, 0)), window->grab());
    }
    const QString file = out_.filePath(folder + u"/"_s + name + u"-"_s + QString::number(size.width()) + u".png"_s);
    if (keep_ && !picture.save(file)) fail(folder + u"/"_s + name, u"could not write "_s + file);
  }

  // The dialog's main button pressed once with its fields as they opened (writes held back):
  // its error state is drawn as "…-error" and must keep the dialog whole and its message clear.
  void checkErrorState(KavrelApp &app, const QString &folder, const QString &name, QSize size, QPointer<QWidget> window, const QString &at) {
    QPushButton *main = window ? atlas::mainButton(window) : nullptr;
    if (!main || leftAlone(main, labelOf(main))) return;
    const QString label = labelOf(main);
    auto *shell = app.findChild<AppShell *>();
    const QList<QPointer<QWidget>> before = windowsNow(app);
    const int depth = shell ? shell->depth() : 0;
    const QPointer<QPushButton> pressed(main);
    const bool inSight = atlas::wholeInSight(main);
    // a question it asks first, or a page it opens, is closed unanswered
    const Pressed got = press(app, shell, main, [&](QWidget *) { closeAgain(app, shell, before, depth); });
    if (got.window || got.pushed) closeAgain(app, shell, before, depth);
    settle(window);
    QTest::qWait(0);
    QCoreApplication::processEvents();
    // a dialog that closed on its main button has no error state
    if (!window || !window->isVisible()) return;
    if (lean_) return chooseAndSave(app, shell, window);
    drawOver(app, window, folder, name + u"-error"_s, size);
    const QString what = folder + u"/"_s + name + u"-error"_s;
    QStringList faults = atlas::errorStateFaults(window);
    // a button that moves with no message shown moved with what the press added (a picked file's
    // line), not with an error
    if (inSight && atlas::messageShown(window)) faults << atlas::pushedFaults(pressed);
    for (qsizetype i = 0; i < std::min<qsizetype>(faults.size(), 4); ++i)
      fail(what, at + u"after \""_s + label + u"\": "_s + faults[i], atlas::FaultKind::layout);
    if (faults.size() > 4) fail(what, at + QString::number(faults.size() - 4) + u" more faults of the error state"_s, atlas::FaultKind::layout);
    chooseAndSave(app, shell, window);
  }

  // A trial run makes the choices a dialog's main button needs (a class, a route) and presses it
  // again, once there were any to make.
  void chooseAndSave(KavrelApp &app, AppShell *shell, const QPointer<QWidget> &window) {
    if (!trials_ || !window || !window->isVisible()) return;
    if (const QPushButton *main = atlas::mainButton(window); !main || leftAlone(main, labelOf(main)) || filledBefore(window, main)) return;
    if (fillForm(app, shell, window) == 0 || !window || !window->isVisible()) return;
    QPushButton *main = atlas::mainButton(window);
    if (!main || leftAlone(main, labelOf(main))) return;
    ++pressed_;
    pressFilled(app, shell, window, main);
  }
  // Whether a form of this kind (its class, name, main button and fields) was filled and sent
  // on this screen already: a row's dialog is the same form on each row.
  bool filledBefore(const QPointer<QWidget> &form, const QAbstractButton *main) {
    if (!form || !main) return false;
    int fields = 0;
    for (const QWidget *w : form->findChildren<QWidget *>())
      if ((qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
           qobject_cast<const DateControl *>(w)) && w->isVisibleTo(form))
        ++fields;
    const QString kind = lastShot_ + u'|' + QString::fromLatin1(form->metaObject()->className()) + u'|' + form->objectName() + u'|' +
                         labelOf(main) + u'|' + QString::number(fields);
    if (filledForms_.contains(kind)) return true;
    filledForms_.insert(kind);
    return false;
  }

  // Scrolls each page that holds `button` as a user scrolls down to it: the button shows at the
  // page's lower edge, where a message that grows the page above it pushes it out of sight.
  static void intoSight(QWidget *button) {
    for (QWidget *p = button->parentWidget(); p; p = p->parentWidget())
      if (auto *area = qobject_cast<QScrollArea *>(p); area && area->widget() && area->widget()->isAncestorOf(button)) {
        QScrollBar *bar = area->verticalScrollBar();
        const int bottom = button->mapTo(area->widget(), QPoint(0, button->height())).y();
        bar->setValue(std::clamp(bottom + 16 - area->viewport()->height(), bar->minimum(), bar->maximum()));
      }
    QTest::qWait(0);
  }

  // A page's main button pressed with writes held and its fields as they were: the message it
  // shows must be whole and clear of what the user presses, and a button that was in sight must
  // stay so. Drawn as `name`.
  void checkPageErrorState(KavrelApp &app, const QString &folder, const QString &name, QSize size, QPointer<QWidget> page,
                           QPointer<QAbstractButton> button, const QString &label, bool inSight, const QString &at) {
    int quiet = 0;
    (void)QTest::qWaitFor([&] { return !page || (atlas::stillLoading(page) ? (quiet = 0, false) : ++quiet >= 3); }, dialogSettleMs);
    QTest::qWait(0);
    QCoreApplication::processEvents();
    if (!page || !page->isVisible()) return;
    QStringList faults = atlas::messageFaults(page);
    // a button that moves with no message shown moved with the page's own next step (a wizard's
    // Next), not with an error
    if (inSight && atlas::messageShown(page)) faults << atlas::pushedFaults(qobject_cast<QPushButton *>(button.data()));
    if (faults.isEmpty()) return;
    const QString what = folder + u"/"_s + name;
    const QString file = out_.filePath(what + u"-"_s + QString::number(size.width()) + u".png"_s);
    if (!lean_ && !app.grab().save(file)) fail(what, u"could not write "_s + file);
    for (qsizetype i = 0; i < std::min<qsizetype>(faults.size(), 4); ++i)
      fail(what, at + u"after \""_s + label + u"\": "_s + faults[i], atlas::FaultKind::layout);
    if (faults.size() > 4) fail(what, at + QString::number(faults.size() - 4) + u" more faults of the error state"_s, atlas::FaultKind::layout);
  }

  // The sheets and dialogs shown over the window of `app`.
  // A dialog opened from a sheet is over the window too.
  static QList<QWidget *> sheetsOver(KavrelApp &app) {
    QList<QWidget *> out;
    const auto over = [&](const QWidget *w) {
      for (int hops = 0; w && hops < 8; ++hops) {
        const QWidget *parent = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        if (parent == &app) return true;
        w = parent;
      }
      return false;
    };
    for (QWidget *w : QApplication::topLevelWidgets())
      if (w != &app && w->isVisible() && qobject_cast<QDialog *>(w) && over(w)) out << w;
    return out;
  }

  // A fault of `kind`, unless an entry of the allow-list for that kind excuses it.
  void fail(const QString &what, const QString &why, atlas::FaultKind kind = atlas::FaultKind::other) {
    troubled_.insert(what);
    std::optional<QString> reason;
    for (const QString &same : namesOf(what))
      if (!reason) reason = allowed_.reasonFor(same, kind);
    if (reason) {
      QTextStream(stderr) << "allowed " << what << ": " << why << " (" << *reason << ")" << Qt::endl;
      return;
    }
    failOutright(what, why);
  }
  // The names whose entries of the lists excuse the picture `what`: its own, those of the other
  // account's pictures of the same screen.
  QStringList namesOf(const QString &what) const {
    QStringList out{what};
    out << sharedWith_.value(what);
    if (!listsOf_.isEmpty())
      for (const QString &name : QStringList(out)) out << listsOf_ + u"/"_s + name.section(u'/', 1);
    out.removeDuplicates();
    return out;
  }
  void failOutright(const QString &what, const QString &why) {
    failures_ << what + u": "_s + why;
    QTextStream(stderr) << "FAIL " << what << ": " << why << Qt::endl;
  }

  bool mine() { return unit_++ % parts_ == part_; }

public:
  // On: each dialog and sheet a screen's own buttons open is drawn and checked too.
  void openingDialogs(bool on) { dialogs_ = on; }
  // On: the screens' writes are sent as trials, which the stand-in answers and undoes.
  void sendingTrials(bool on) { trials_ = on; }
  // Set: after each account, every write of these routes its pages did not send is tried.
  void probingWith(std::vector<atlas::RouteRow> routes) { probeRoutes_ = std::move(routes); }
  // On: no pictures and one width; the screens are opened and pressed, their looks not checked.
  void lean(bool on) { lean_ = on; }
  // Off: the pictures are drawn and checked but not written, when no folder keeps them.
  void keepPictures(bool on) { keep_ = on; }
  int pressed() const { return pressed_; }
  int opened() const { return opened_; }

private:
  bool probing() const { return !probeRoutes_.empty(); }
  std::vector<QSize> sizes() const {
    if (lean_) return {QSize(1280, 800)};
    return {QSize(1280, 800), QSize(390, 844)};
  }
  bool dialogs_ = false, trials_ = false, lean_ = false, keep_ = true;
  std::vector<atlas::RouteRow> probeRoutes_;
  atlas::HeldRows heldRows_; // the principal's rows the held changes are tried on, read once
  int pressed_ = 0, opened_ = 0;
  QString lastShot_;
  QList<QPointer<QWidget>> lastSheets_;

  QDir out_;
  quint16 port_;
  int part_ = 0, parts_ = 1, unit_ = 0;
  atlas::Allowed allowed_;
  atlas::Allowed empty_;  // screens empty by design
  atlas::Allowed linked_; // routes reached by a link of another screen
  QStringList rendered_;
  QSet<QString> troubled_; // what failed, allowed or not
  QSet<QString> filledForms_; // the kinds of form filled and sent, by screen
  QSet<QString> formFaults_;  // a filled form's faults, one of each kind a form
  QSet<QString> pushedForms_; // the pages a button opened whose main button was pressed filled
  QHash<QString, QStringList> sharedWith_; // a screen drawn for another account too: its names there
  QString listsOf_; // the account whose pictures' entries excuse this account's too
  QString holds_;   // the pages whose records the account's institution keeps; empty: all
  QString pageHref_; // the page being drawn, when it is a module, route or office page
  std::unique_ptr<MemorySecureStorage> storage_;
  std::unique_ptr<QTemporaryDir> outbox_;
  QStringList failures_;
};

// The stand-in's route table, as its --routes prints it; empty when it cannot be read.
std::vector<atlas::RouteRow> routeTable(const QString &standin) {
  QProcess table;
  table.start(standin, {u"--routes"_s, u"--db"_s, u":memory:"_s});
  if (!table.waitForFinished(120'000)) return {};
  return atlas::routeRows(Json::parse(table.readAllStandardOutput().toStdString(), nullptr, false));
}

// The rows the runs in `folder` wrote, checked against the stand-in's route table both ways.
int checkRequests(const QString &folder, qint64 runs, const QString &standin, const QString &exceptionsPath) {
  const QDir dir(folder);
  const QStringList files = dir.entryList({u"*.requests"_s}, QDir::Files, QDir::Name);
  if (files.size() != runs) {
    QTextStream(stderr) << files.size() << " runs wrote their requests into " << dir.absolutePath()
                        << ", not " << runs << Qt::endl;
    return 1;
  }
  QStringList lines;
  for (const QString &name : files) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
      QTextStream(stderr) << "cannot read " << file.fileName() << Qt::endl;
      return 2;
    }
    lines << QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }
  QFile exceptions(exceptionsPath);
  const std::vector<atlas::RouteRow> table = routeTable(standin);
  if (!exceptions.open(QIODevice::ReadOnly | QIODevice::Text) || table.empty()) {
    QTextStream(stderr) << "cannot read " << exceptions.fileName() << " or the stand-in's route table"
                        << Qt::endl;
    return 2;
  }
  QStringList untried;
  // and no lookup refused a pupil, section, course or subject a read of the same account named
  const QStringList faults =
      atlas::oracleFaults(table, lines, QString::fromUtf8(exceptions.readAll()).split(u'\n'), &untried) + atlas::replyFaults(lines);
  for (const QString &fault : faults)
    QTextStream(stderr) << "FAIL " << fault << Qt::endl;
  for (const QString &one : untried) QTextStream(stdout) << "untried " << one << Qt::endl;
  QTextStream(stdout) << lines.size() << " row(s), " << untried.size() << " trial(s) without a real row, "
                      << faults.size() << " failure(s)" << Qt::endl;
  return faults.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  atlas::Messages::install();
  registerPlugins();
  QApplication app(argc, argv);
  QApplication::setApplicationName(u"Kavrel Bot Atlas"_s);
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

  QCommandLineParser args;
  args.setApplicationDescription(u"Renders every built screen of every demo role into PNG files."_s);
  args.addHelpOption();
  const QCommandLineOption outOption(u"out"_s, u"Folder for the pictures (default: a temporary folder, removed)."_s, u"FOLDER"_s);
  const QCommandLineOption standinOption(u"standin"_s, u"The stand-in service program."_s, u"PROGRAM"_s,
                                         QStringLiteral(KAVREL_STANDIN_PATH));
  const QCommandLineOption allowedOption(u"allowed"_s, u"Screens allowed to fail, one a line with the reason."_s, u"FILE"_s,
                                         QStringLiteral(KAVREL_ATLAS_ALLOWED_PATH));
  const QCommandLineOption emptyOption(u"empty"_s, u"Screens empty by design, one a line with the reason."_s, u"FILE"_s,
                                       QStringLiteral(KAVREL_ATLAS_EMPTY_PATH));
  const QCommandLineOption linkedOption(u"linked"_s, u"Routes that only a link reaches, one a line with the link."_s, u"FILE"_s,
                                        QStringLiteral(KAVREL_ATLAS_LINKED_PATH));
  const QCommandLineOption accountsOption(u"accounts"_s, u"Only these demo accounts, comma-separated (\"sign-in\" for the sign-in screens)."_s,
                                          u"NAMES"_s);
  const QCommandLineOption partOption(u"part"_s, u"Only every N-th screen of each account, from the K-th (counted from 0)."_s, u"K/N"_s);
  const QCommandLineOption usedOption(u"used"_s, u"Write the list entries this run needed into FILE and leave finding stale ones to --stale."_s,
                                      u"FILE"_s);
  const QCommandLineOption staleOption(u"stale"_s, u"Render nothing: with the .used files of the other runs in FOLDER, fail the list entries none needed."_s,
                                       u"FOLDER"_s);
  const QCommandLineOption runsOption(u"runs"_s, u"How many .used files --stale waits for."_s, u"N"_s);
  const QCommandLineOption dialogsOption(u"dialogs"_s, u"Open, draw and check each dialog and sheet the screens' own buttons open."_s);
  const QCommandLineOption requestsOption(
      u"requests"_s, u"Write the (account, page, method, route) rows of the requests sent into FILE."_s,
      u"FILE"_s);
  const QCommandLineOption oracleOption(
      u"oracle"_s,
      u"Render nothing: check the .requests files of the runs in FOLDER against the stand-in's routes."_s,
      u"FOLDER"_s);
  const QCommandLineOption exceptionsOption(
      u"exceptions"_s,
      u"Writes a role is given though its pages never send them, one a line with the reason."_s, u"FILE"_s,
      QStringLiteral(KAVREL_ATLAS_WRITES_PATH));
  const QCommandLineOption probeOption(
      u"probe"_s, u"After each account, try every write its pages did not send, as a trial on a real row."_s);
  const QCommandLineOption trialsOption(
      u"trials"_s, u"Send the screens' writes as trials, which the stand-in answers and undoes (and --probe)."_s);
  const QCommandLineOption officePagesOption(
      u"office-pages"_s, u"Also the accountant given each office page alone: every N-th page, from the K-th."_s, u"K/N"_s);
  const QCommandLineOption leanOption(u"lean"_s, u"Draw no pictures: open the screens and press, at one width."_s);
  args.addOptions({outOption, standinOption, allowedOption, emptyOption, linkedOption, accountsOption,
                   partOption, usedOption, staleOption, runsOption, dialogsOption, requestsOption,
                   oracleOption, exceptionsOption, probeOption, trialsOption, officePagesOption, leanOption});
  args.process(app);

  QString trouble;
  atlas::Allowed allowed = atlas::Allowed::read(args.value(allowedOption), trouble, true);
  atlas::Allowed empty = trouble.isEmpty() ? atlas::Allowed::read(args.value(emptyOption), trouble) : atlas::Allowed();
  atlas::Allowed linked = trouble.isEmpty() ? atlas::Allowed::read(args.value(linkedOption), trouble) : atlas::Allowed();
  if (!trouble.isEmpty()) {
    QTextStream(stderr) << trouble << Qt::endl;
    return 2;
  }
  if (args.isSet(oracleOption))
    return checkRequests(args.value(oracleOption), args.value(runsOption).toLongLong(),
                         args.value(standinOption), args.value(exceptionsOption));
  if (args.isSet(staleOption)) {
    const QDir runs(args.value(staleOption));
    const QStringList files = runs.entryList({u"*.used"_s}, QDir::Files, QDir::Name);
    if (files.size() != args.value(runsOption).toLongLong()) {
      QTextStream(stderr) << files.size() << " runs wrote what they needed into " << runs.absolutePath() << ", not "
                          << args.value(runsOption) << Qt::endl;
      return 1;
    }
    Atlas atlas(QDir(), 0, std::move(allowed), std::move(empty), std::move(linked));
    for (const QString &name : files) {
      QFile file(runs.filePath(name));
      if (!file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "cannot read " << file.fileName() << Qt::endl;
        return 2;
      }
      atlas.usedElsewhere(QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts));
    }
    atlas.staleAllowances();
    QTextStream(stdout) << atlas.failureList() << atlas.failures() << " failure(s)" << Qt::endl;
    return atlas.failures() == 0 ? 0 : 1;
  }
  const QStringList only = args.value(accountsOption).split(u',', Qt::SkipEmptyParts);
  for (const QString &name : only)
    if (name != u"sign-in" && std::none_of(allAccounts().begin(), allAccounts().end(), [&](const Account &a) { return name == QLatin1String(a.role); })) {
      QTextStream(stderr) << "no demo account " << name << Qt::endl;
      return 2;
    }
  // K/N of the office pages, each granted alone
  std::optional<std::pair<int, int>> officePages;
  if (args.isSet(officePagesOption)) {
    const QStringList kn = args.value(officePagesOption).split(u'/');
    bool okK = false, okN = false;
    const int k = kn.value(0).toInt(&okK), n = kn.value(1).toInt(&okN);
    if (kn.size() != 2 || !okK || !okN || n < 1 || k < 0 || k >= n) {
      QTextStream(stderr) << "--office-pages takes K/N with 0 <= K < N" << Qt::endl;
      return 2;
    }
    officePages = std::pair{k, n};
  }
  const QStringList grants = atlas::officePageGrants();
  const auto wanted = [&](const QString &name) {
    if (officePages && name.startsWith(u"grant-"_s)) {
      const auto at = std::find_if(grants.begin(), grants.end(), [&](const QString &g) { return atlas::grantAccount(g) == name; });
      if (at != grants.end()) return int(at - grants.begin()) % officePages->second == officePages->first;
    }
    if (officePages && only.isEmpty()) return false;
    return only.isEmpty() || only.contains(name);
  };
  int part = 0, parts = 1;
  if (args.isSet(partOption)) {
    const QStringList kn = args.value(partOption).split(u'/');
    bool okK = false, okN = false;
    part = kn.value(0).toInt(&okK);
    parts = kn.value(1).toInt(&okN);
    if (kn.size() != 2 || !okK || !okN || parts < 1 || part < 0 || part >= parts) {
      QTextStream(stderr) << "--part takes K/N with 0 <= K < N" << Qt::endl;
      return 2;
    }
  }
  QFile usedFile(args.value(usedOption));
  if (args.isSet(usedOption) && usedFile.exists() && !usedFile.remove()) {
    QTextStream(stderr) << "cannot replace " << usedFile.fileName() << Qt::endl;
    return 2;
  }

  QTemporaryDir scratch;
  const QDir out(args.isSet(outOption) ? args.value(outOption) : scratch.path());
  if (!QDir().mkpath(out.absolutePath())) {
    QTextStream(stderr) << "cannot create " << out.absolutePath() << Qt::endl;
    return 2;
  }
  const bool trials = args.isSet(trialsOption), probe = trials || args.isSet(probeOption);
  test::StandinProcess standin(args.value(standinOption), probe ? QStringList{u"--trials"_s} : QStringList());
  if (standin.port() == 0) {
    QTextStream(stderr) << standin.failure() << Qt::endl;
    return 2;
  }

  Plugins::set(test::standinPages(std::make_unique<LazyWebView>(), standin.port()));
  keepEverythingInside();
  installKvTheme(app);
  registerShellScreens();
  auth::registerAuthScreens();
  // the areas and groups are loaded as the client loads them, so one that does not load fails here
  useFeatureLibrary(u"kavrel_features"_s, u"kavrel_register_features"_s);
  if (!ensureFeatures()) {
    QTextStream(stderr) << "The features library did not load." << Qt::endl;
    return 2;
  }
  registerLoadedGroup(u"fees_extra"_s, u"kavrel_group_fee_administration"_s);
  registerLoadedGroup(u"finance_ledger"_s, u"kavrel_group_finance_ledger"_s);
  registerLoadedGroup(u"payroll_hr"_s, u"kavrel_group_payroll"_s);
  registerLoadedGroup(u"hostel_transport"_s, u"kavrel_group_hostel"_s);
  registerLoadedGroup(u"college_core"_s, u"kavrel_group_college"_s);
  registerLoadedGroup(u"college_extra"_s, u"kavrel_group_college"_s);
  atlas::Messages::take(); // what start-up said is not a screen's

  Atlas atlas(out, standin.port(), std::move(allowed), std::move(empty), std::move(linked));
  atlas.share(part, parts);
  atlas.openingDialogs(args.isSet(dialogsOption));
  atlas.sendingTrials(trials);
  atlas.lean(args.isSet(leanOption));
  atlas.keepPictures(args.isSet(outOption));
  if (probe) {
    std::vector<atlas::RouteRow> table = routeTable(args.value(standinOption));
    if (table.empty()) {
      QTextStream(stderr) << "cannot read the stand-in's route table" << Qt::endl;
      return 2;
    }
    atlas.probingWith(std::move(table));
  }
  QElapsedTimer clock;
  if (wanted(u"sign-in"_s) && part == 0) atlas.signInScreens();
  for (const Account &account : allAccounts()) {
    if (!wanted(QLatin1String(account.role))) continue;
    clock.start();
    atlas.role(account);
    QTextStream(stdout) << account.role << ": " << clock.elapsed() / 1000 << " s" << Qt::endl;
  }
  if (args.isSet(requestsOption)) {
    // written last, as the .used file is
    QSaveFile file(args.value(requestsOption));
    const std::vector<atlas::RouteRow> table = routeTable(args.value(standinOption));
    if (table.empty() || !file.open(QIODevice::WriteOnly) ||
        file.write(atlas::RequestLog::lines(table).join(u'\n').toUtf8() + '\n') < 0 || !file.commit()) {
      QTextStream(stderr) << "cannot write " << file.fileName() << Qt::endl;
      return 2;
    }
  }
  if (!args.isSet(usedOption)) {
    atlas.staleAllowances();
  } else {
    // written last: a run that stopped half-way leaves no file, and the stale check says so
    QSaveFile file(usedFile.fileName());
    if (!file.open(QIODevice::WriteOnly) || file.write(atlas.used().join(u'\n').toUtf8() + '\n') < 0 || !file.commit()) {
      QTextStream(stderr) << "cannot write " << usedFile.fileName() << Qt::endl;
      return 2;
    }
  }

  QTextStream(stdout) << (args.isSet(outOption) ? u"pictures in "_s + out.absolutePath() : u"pictures drawn, none kept (--out keeps them)"_s) << "\n"
                      << atlas.rendered().join(u"\n"_s) << "\n"
                      << atlas.pressed() << " button(s) pressed, " << atlas.opened() << " dialog(s) and picker(s) drawn\n"
                      << atlas.failureList() << atlas.failures() << " failure(s)" << Qt::endl;
  return atlas.failures() == 0 ? 0 : 1;
}
