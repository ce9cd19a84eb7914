/*
 * Reads the college summary and the batch list together and rebuilds the whole page from them on
 * each load. fetch packs both replies into one object, and present clears the body before drawing
 * tiles, links, the checklist and the batch cards from it. Going to another page through a link or
 * a batch row sets away_; the next showEvent takes that flag back and reloads, so changes made
 * elsewhere show up on return. Click handlers hold the screen through a QPointer and carry their
 * own copies of the strings they need.
 */
#include "features/college/college_overview_screen.h"

#include "features/college/college_batch_screen.h"
#include "features/common/page_wait.h"
#include "features/common/tap_frame.h"

#include "core/net/api_client.h"
#include "features/common/flow_layout.h"
#include "features/common/kpi.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/screen_kit.h"
#include "features/shell/open_by_href.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::college_core {

using namespace Qt::StringLiterals;

// Judges each step from the counts alone, so nothing has to be remembered about what was ticked
// off. The last step needs both some students and none unassigned: 40 students with 3 unassigned
// gives "Put 3 students in their batches", still open, while 0 students and 0 unassigned gives the
// general wording and is also still open.
std::vector<SetupStep> setupSteps(const Json &o) {
  const qint64 unassigned = intOf(at(o, "unassigned"));
  return {
      {u"Add the teaching departments"_s, intOf(at(o, "departments")) > 0, u"/college/departments"_s},
      {u"Add the programmes you teach (and their branches)"_s, intOf(at(o, "programmes")) > 0, u"/college/programmes"_s},
      {u"Open a batch for each programme's intake"_s, intOf(at(o, "batches")) > 0, u"/college/batches"_s},
      {unassigned < 1 ? u"Put students in their batches"_s : QString(u"Put "_s + str(at(o, "unassigned")) + u" students in their batches"_s),
       intOf(at(o, "students")) > 0 && unassigned == 0, u"/college/batches"_s},
  };
}

CollegeOverviewScreen::CollegeOverviewScreen(QWidget *parent) : CollegeScreen(u"College"_s, parent) {
  setObjectName(u"collegeOverviewScreen"_s);
  setLoadingText(u"Loading the college"_s);
}

// std::exchange clears the flag as it reads it, so one departure leads to one reload, and a show
// that follows no departure asks for none here.
void CollegeOverviewScreen::showEvent(QShowEvent *e) {
  CollegeScreen::showEvent(e);
  // back from a screen it opened: the figures may have changed
  if (std::exchange(away_, false)) reload();
}

// The flag is set before the module opens, so it is already in place whenever this screen is next
// shown.
void CollegeOverviewScreen::open(const QString &href) {
  away_ = true;
  openModuleByHref(this, href);
}

QCoro::Task<Json> CollegeOverviewScreen::fetch() {
  ApiClient *api = reader();
  if (!api) co_return Json();
  // Both reads are created before either is awaited, so their waits can overlap instead of adding
  // up. Both outcomes are in hand before either is unpacked below.
  auto overview = attempt(*api, u"/api/erp/college/overview"_s);
  auto batches = attempt(*api, u"/api/erp/college/batches"_s);
  const ReadOutcome o = co_await std::move(overview);
  const ReadOutcome b = co_await std::move(batches);
  Json out = Json::object();
  out["overview"] = mapOf(valueOr(o, u"Could not load the college."_s));
  out["batches"] = Json(rowsOf(valueOr(b, u"Could not load the college."_s)));
  co_return out;
}

void CollegeOverviewScreen::present(const Json &data) {
  // present runs again after each reload, so the old widgets have to go first or the page would be
  // drawn twice.
  clearLayout(body());
  const Json o = mapOf(at(data, "overview"));
  const std::vector<Json> batches = rowsOf(at(data, "batches"));
  QPointer<CollegeOverviewScreen> self(this);
  body()->addWidget(lede(u"Departments, programmes, batches and semesters: the structure the rest of the college ERP works from."_s));
  // One table drives both the tiles and the links. The key is the field read from the overview and
  // also the end of the button's object name, as in "open_departments".
  struct Fig {
    const char16_t *label;
    const char *key;
    KvIcon icon;
    const char16_t *href;
  };
  const Fig figs[] = {{u"Departments", "departments", KvIcon::school, u"/college/departments"},
                      {u"Programmes", "programmes", KvIcon::graduationCap, u"/college/programmes"},
                      {u"Batches running", "batches", KvIcon::layers, u"/college/batches"},
                      {u"Students in batches", "students", KvIcon::users, u"/college/batches"}};
  QList<QWidget *> tiles;
  for (const Fig &f : figs) {
    auto *tile = new KpiTile(QString::fromUtf16(f.label), plain(at(o, f.key)), f.icon);
    tiles << tile;
  }
  body()->addWidget(new KpiRow(tiles));
  auto *linkRow = new QWidget;
  auto *links = new FlowLayout(linkRow, 4);
  links->setContentsMargins(0, 0, 0, 0);
  for (const Fig &f : figs) {
    // Students and batches share one destination, so the students' figure gets a tile but no link.
    // The match is on the label text: a new wording in the table has to be repeated here.
    if (QStringView(f.label) == u"Students in batches") continue;
    auto *b = new QPushButton(QString::fromUtf16(f.label));
    b->setObjectName(u"open_"_s + QString::fromLatin1(f.key));
    b->setProperty("kind", u"text"_s);
    b->setAccessibleName(u"Open "_s + QString::fromUtf16(f.label));
    // Copied into the lambda because f and the table are local to present and are gone by the time
    // of a click.
    const QString href = QString::fromUtf16(f.href);
    connect(b, &QPushButton::clicked, this, [self, href] {
      if (self) self->open(href);
    });
    links->addWidget(b);
  }
  body()->addWidget(linkRow);

  const std::vector<SetupStep> steps = setupSteps(o);
  // The card stays while at least one step is open. Finished steps remain in it, struck through
  // and without a button, so the numbers 1 to 4 keep their meaning.
  if (std::any_of(steps.begin(), steps.end(), [](const SetupStep &s) { return !s.done; })) {
    QVBoxLayout *box = nullptr;
    QWidget *c = card(u"Setting up"_s, &box);
    c->setObjectName(u"settingUp"_s);
    int n = 0;
    for (const SetupStep &s : steps) {
      ++n;
      auto *row = new QHBoxLayout;
      QLabel *l = plainLine(QString::number(n) + u". "_s + s.line, nullptr, s.done ? Kv::muted : Kv::ink, 13.5);
      if (s.done) {
        QFont f = l->font();
        f.setStrikeOut(true);
        l->setFont(f);
      }
      row->addWidget(l, 1);
      if (!s.done) {
        auto *go = new QPushButton(u"Open"_s);
        go->setProperty("kind", u"text"_s);
        go->setAccessibleName(u"Open: "_s + s.line);
        const QString href = s.href;
        connect(go, &QPushButton::clicked, this, [self, href] {
          if (self) self->open(href);
        });
        row->addWidget(go);
      }
      box->addLayout(row);
    }
    body()->addWidget(c);
  }
  QVBoxLayout *box = nullptr;
  QWidget *c = card(u"Batches running"_s, &box);
  c->setObjectName(u"batchesRunning"_s);
  if (batches.empty()) box->addWidget(plainLine(u"None yet."_s, nullptr, Kv::muted, 13));
  for (const Json &b : batches) {
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(10, 6, 10, 6);
    auto *line = new QVBoxLayout;
    line->setSpacing(1);
    line->addWidget(plainLine(str(at(b, "name")), inner, Kv::ink, 14, 700));
    line->addWidget(plainLine(u"Semester "_s + str(at(b, "current_semester")) + u" of "_s + str(at(b, "total_semesters")) +
                                  u" · "_s + str(at(b, "students")) + u" students"_s,
                              inner, Kv::muted, 12.5));
    row->addLayout(line, 1);
    auto *chevron = new QLabel(inner);
    chevron->setPixmap(kvPixmap(KvIcon::chevron, Kv::muted, 18));
    row->addWidget(chevron);
    // The row pushes its page directly and not through open, so its handler has to set away_
    // itself.
    const QString id = str(at(b, "id"));
    auto *tap = new TapFrame(inner, [self, id] {
      if (!self) return;
      // back from the batch: the figures may have changed
      self->away_ = true;
      pushPage(self, new CollegeBatchScreen(id));
    }, {0, 0, 0, 4});
    tap->setObjectName(u"runningBatch"_s);
    tap->setAccessibleName(str(at(b, "name")));
    box->addWidget(tap);
  }
  body()->addWidget(c);
}

} // namespace kavrel::college_core
