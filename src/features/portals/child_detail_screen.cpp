/*
 * Draws one child's page and reads the figures on it. The constructor draws once from an empty
 * object, so class, roll and admission number show before the replies are in. fetch() then runs
 * three reads side by side and gathers them into one JSON object, which present() passes to
 * draw(). That object is all that reading hands to drawing: a null figure shows as a dash, and the
 * key "subjects" tells a finished load from the first draw. A draw builds a whole new page and
 * swaps it for the last.
 */
#include "features/portals/child_detail_screen.h"

#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/portals/home_rules.h"
#include "features/portals/portal_panels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::portals {

using namespace Qt::StringLiterals;

namespace {
// The rule is tied to the object name so the border stays on the frame and does not reach the
// widgets inside it. WA_StyledBackground has Qt paint that style on a plain QWidget.
QWidget *boxed(QWidget *inner) {
  auto *frame = new QWidget;
  frame->setObjectName(u"detailCard"_s);
  frame->setAttribute(Qt::WA_StyledBackground);
  frame->setStyleSheet(u"#detailCard { background: white; border: 1px solid %1; border-radius: 12px; }"_s.arg(kvCss(Kv::rim)));
  auto *l = new QVBoxLayout(frame);
  l->setContentsMargins(14, 12, 14, 12);
  l->addWidget(inner);
  return frame;
}

// The value takes the spare width and sits at the right edge. The accessible name joins both
// labels, so a screen reader gets "Roll: 12" as one phrase.
QWidget *kvLine(const QString &caption, const QString &value) {
  auto *line = new QWidget;
  auto *l = new QHBoxLayout(line);
  l->setContentsMargins(0, 2, 0, 2);
  l->addWidget(plainLabel(caption, 12.5, 400, Kv::muted), 0);
  QLabel *v = plainLabel(value, 12.5, 700, Kv::ink);
  v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  l->addWidget(v, 1);
  line->setAccessibleName(caption + u": "_s + value);
  return line;
}

QWidget *stat(const QString &value, const QString &caption, Argb dot) {
  auto *cell = new QWidget;
  auto *col = new QVBoxLayout(cell);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(2);
  auto *mark = new QLabel;
  mark->setFixedSize(8, 8);
  mark->setStyleSheet(u"background: %1; border-radius: 4px;"_s.arg(kvCss(dot)));
  col->addWidget(mark);
  QLabel *v = plainLabel(value, 20, 700, Kv::ink);
  v->setObjectName(u"statValue"_s);
  col->addWidget(v);
  col->addWidget(plainLabel(caption, 11.5, 400, Kv::muted));
  cell->setAccessibleName(caption + u": "_s + value);
  return cell;
}

// A missing key and a null both come back as nothing. contains() goes first because operator[] on
// a const object needs the key to be there.
std::optional<qint64> whole(const Json &data, const char *key) {
  return data.contains(key) && !data[key].is_null() ? readWhole(data[key]) : std::nullopt;
}
} // namespace

ChildDetailScreen::ChildDetailScreen(ChildInfo child, QWidget *parent) : LoadingScreen(parent), child_(std::move(child)) {
  setObjectName(u"childDetail"_s);
  setHeader(new KvAppBar({.title = child_.name(), .actions = {refreshButton()}}, this));
  // page_ stays in the scroll area for good; draw() replaces just the content_ inside it.
  page_ = new QWidget;
  auto *holder = new QVBoxLayout(page_);
  holder->setContentsMargins(0, 0, 0, 0);
  setContent(readableScroll(page_, 720));
  draw(Json::object());
}

QCoro::Task<Json> ChildDetailScreen::fetch() {
  QPointer<ChildDetailScreen> self(this);
  AppScope *app = AppScope::of(this);
  // Without a session the load as a whole fails. Past this point a failed read costs its own part
  // of the page and no more.
  if (!app || !app->session) throw std::runtime_error("no session");
  ErpApi &erp = app->session->api.erp;
  const QString id = child_.id();
  // The keys are set up front, so a read that fails leaves null or an empty list, and draw() still
  // finds "subjects". The object is shared because the three callbacks write to it.
  auto out = std::make_shared<Json>(Json{{"attendance", nullptr}, {"pending", nullptr}, {"average", nullptr}, {"subjects", Json::array()}});
  // Runs one read and swallows its failure, so the others still count. The lambda captures nothing
  // and takes `read` and `apply` by value, so both live in the coroutine until it ends.
  const auto attempt = [](auto read, auto apply) -> QCoro::Task<void> {
    try {
      apply(co_await std::move(read));
    } catch (...) {
    }
  };
  auto a = attempt(erp.childAttendance(id), [out](std::vector<Json> rows) {
    if (auto p = attendancePercent(rows)) (*out)["attendance"] = *p;
  });
  // No homework left is stored as 0 and shows as "0"; a failed read leaves null and shows the
  // dash.
  auto h = attempt(erp.childHomework(id), [out](std::vector<Json> rows) { (*out)["pending"] = qint64(pendingWork(rows).size()); });
  auto g = attempt(erp.childGrades(id), [out](std::vector<Json> rows) {
    const ChildMarks marks = childMarks(rows);
    if (marks.average) (*out)["average"] = *marks.average;
    (*out)["subjects"] = Json(marks.subjects);
  });
  // QCoro tasks start when they are called, so all three are already running. The order of these
  // awaits does not matter, and the wait is as long as the slowest read.
  co_await std::move(a);
  co_await std::move(h);
  co_await std::move(g);
  co_return *out;
}

void ChildDetailScreen::present(const Json &data) { draw(data); }

void ChildDetailScreen::draw(const Json &data) {
  const bool loaded = data.contains("subjects");
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 16, 16, 24);
  col->setSpacing(12);
  const QString dash = u"\u2014"_s;

  auto *facts = new QWidget;
  auto *fl = new QVBoxLayout(facts);
  fl->setContentsMargins(0, 0, 0, 0);
  fl->addWidget(kvLine(u"Class"_s, child_.label.isEmpty() ? dash : child_.label));
  fl->addWidget(kvLine(u"Roll"_s, child_.roll().isEmpty() ? dash : child_.roll()));
  fl->addWidget(kvLine(u"Admission no"_s, child_.record.admissionNo));
  col->addWidget(boxed(facts));

  auto *figures = new QWidget;
  auto *line = new QHBoxLayout(figures);
  line->setContentsMargins(0, 0, 0, 0);
  // 87 shows as "87%" and 0 as "0%"; only a missing or null figure becomes the dash.
  const auto pct = [&](const char *key) {
    const auto v = whole(data, key);
    return v ? QString::number(*v) + u'%' : dash;
  };
  const auto pending = whole(data, "pending");
  line->addWidget(stat(pct("attendance"), u"Attendance"_s, Kv::okText), 1);
  line->addWidget(stat(pct("average"), u"Average mark"_s, Kv::brand), 1);
  line->addWidget(stat(pending ? QString::number(*pending) : dash, u"Pending work"_s, Kv::warnText), 1);
  col->addWidget(boxed(figures));

  col->addWidget(new PlatformSection(u"Subjects"_s));
  const Json subjects = data.value("subjects", Json::array());
  // This test must come before the empty one: on the first draw the list is empty too, and the
  // page would say there are no marks before they were read.
  if (!loaded) {
    col->addWidget(plainLabel(u"Loading marks\u2026"_s, 12.5, 400, Kv::muted));
  } else if (subjects.empty()) {
    col->addWidget(new PlatformRow(
        {.icon = KvIcon::award, .title = u"No marks yet"_s, .subtitle = u"Marks show here once the school publishes them"_s}));
  } else {
    for (const Json &row : subjects) {
      QString exam = row.contains("exam") && !row["exam"].is_null() ? textOf(row["exam"]) : QString();
      // Keeps the part before the first spaced dash: "Half Yearly — 2025 — Class 7" becomes "Half
      // Yearly". A name without one stays whole.
      if (const qsizetype cut = exam.indexOf(u" \u2014 "_s); cut >= 0) exam = exam.left(cut);
      auto *r = new PlatformRow({.icon = KvIcon::award,
                                 .title = textOf(row["subject"]),
                                 .subtitle = exam,
                                 .trailing = platformFigure(marksOver(row))});
      r->setObjectName(u"subjectRow"_s);
      col->addWidget(r);
    }
  }
  col->addStretch(1);
  // content_ is null on the first draw. Later, unparenting takes the old page out of the layout at
  // once, so two pages never share it, while the delete waits for the event loop.
  if (content_) {
    content_->setParent(nullptr);
    content_->deleteLater();
  }
  content_ = page;
  page_->layout()->addWidget(page);
}

} // namespace kavrel::portals
