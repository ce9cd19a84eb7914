/*
 * Loads the feedback given to teachers, draws it as figures above a filtered list of cards, and
 * lets a new entry be marked reviewed or dismissed. fetch packs three reads into one Json, present
 * unpacks it into feedback_, names_ and summary_, and drawFigures and drawList rebuild their
 * columns from those members. A changed search or status is stored in the base class and redraws
 * what depends on it without a new read. A review runs through act, which keeps the entry's id in
 * busyId_ while the write is out and reloads after a success.
 */
#include "features/messages/teacher_feedback_screen.h"

#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/teacher/desk_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace kavrel::messages {

using namespace Qt::StringLiterals;
using academic::textAt;

namespace {

// The first of each pair is the key compared with an entry's status, the second its label. "all"
// is the key filterFeedback lets everything through on, and the one the screen starts with.
const std::pair<QString, QString> kStatuses[] = {{u"all"_s, u"All statuses"_s},
                                                 {u"new"_s, u"Awaiting review"_s},
                                                 {u"reviewed"_s, u"Reviewed"_s},
                                                 {u"dismissed"_s, u"Dismissed"_s}};

constexpr Argb amber = opaque(0xD97706);
constexpr Argb green = opaque(0x16A34A);

// A missing or unreadable number reads as 0, so the figures can be drawn without a summary.
double numberAt(const Json &row, const char *key) {
  return readNumber(academic::member(row, key)).value_or(0.0);
}

QString twoPlaces(double v) { return QString::number(v, 'f', 2); }

// a number the summary may leave out
qint64 wholeAt(const Json &row, const char *key) { return qint64(std::llround(numberAt(row, key))); }

} // namespace

// An entry has to pass both tests. A teacher_id without a known name looks up as an empty string,
// so such an entry can be found by its comment alone, although its card says "Teacher".
std::vector<Json> filterFeedback(const std::vector<Json> &feedback, const QHash<QString, QString> &names, const QString &search,
                                 const QString &status) {
  // Both sides are compared in lower case: a search for "  Clear " becomes "clear" and finds "Very
  // clear lessons".
  const QString needle = search.trimmed().toLower();
  std::vector<Json> out;
  for (const Json &f : feedback) {
    if (status != u"all" && textAt(f, "status") != status) continue;
    if (!needle.isEmpty() && !names.value(textAt(f, "teacher_id")).toLower().contains(needle) &&
        !textAt(f, "comment").toLower().contains(needle))
      continue;
    out.push_back(f);
  }
  return out;
}

void addReviewFilters(QVBoxLayout *into, QWidget *host, const QString &hint, const QString &search,
                      std::span<const std::pair<QString, QString>> statuses, const QString &status,
                      const QString &namePrefix, std::function<void(QString)> onSearch,
                      std::function<void(QString)> onStatus) {
  auto *field = new PlatformSearch(hint, std::move(onSearch), host);
  field->setObjectName(namePrefix + u"Search"_s);
  field->setAccessibleName(hint);
  {
    // Putting the stored text back is not typing; with the field's signals blocked, the refill is
    // not announced as a new search.
    const QSignalBlocker quiet(field);
    field->setText(search);
  }
  into->addWidget(field);
  QStringList labels;
  // A status that matches no key leaves the first choice selected.
  int chosen = 0;
  for (size_t i = 0; i < statuses.size(); ++i) {
    labels << statuses[i].second;
    if (statuses[i].first == status) chosen = int(i);
  }
  std::vector<QString> keys;
  for (const auto &s : statuses) keys.push_back(s.first);
  // The callback owns a copy of the keys, because the span only refers to storage that may be gone
  // when a choice is made. An index outside the keys is dropped.
  auto *select = new PlatformSelect(statuses.empty() ? QString() : statuses[size_t(chosen)].second, labels, chosen,
                                    [keys, onStatus = std::move(onStatus)](int i) {
                                      if (i >= 0 && i < int(keys.size())) onStatus(keys[size_t(i)]);
                                    },
                                    host);
  select->setObjectName(namePrefix + u"Status"_s);
  select->setAccessibleName(u"Status"_s);
  into->addWidget(select);
}

// Rounds first and clamps after, so the two labels add up to five: 3.5 gives four filled stars and
// one open, 7 gives five and none, -1 gives none and five.
QWidget *feedbackStars(double value, QWidget *parent) {
  const int whole = int(std::lround(value)); // halves away from zero
  auto *box = new QWidget(parent);
  auto *row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  QLabel *filled = teacher::deskText(QString(std::clamp(whole, 0, 5), QChar(0x2605)), 13, 400, amber);
  QLabel *open = teacher::deskText(QString(5 - std::clamp(whole, 0, 5), QChar(0x2606)), 13, 400, opaque(0xCBD5E1));
  filled->setWordWrap(false);
  open->setWordWrap(false);
  row->addWidget(filled);
  row->addWidget(open);
  box->setAccessibleName(QString::number(std::clamp(whole, 0, 5)) + u" of 5 stars"_s);
  return box;
}

TeacherFeedbackScreen::TeacherFeedbackScreen(QWidget *parent) : ReviewList(u"all"_s, parent) {
  setObjectName(u"teacherFeedbackScreen"_s);
  setHeader(new KvAppBar({.title = u"Teacher Feedback"_s, .actions = {refreshButton()}}, this));
  setRetry(u"Pull down to try again"_s, RetryShape::line);
  setLoadingText(u"Loading feedback"_s);
  // the figures and the filters stay above a failed or empty list
  auto *top = new QWidget;
  figures_ = new QVBoxLayout(top);
  figures_->setContentsMargins(16, 16, 16, 0);
  figures_->setSpacing(10);
  setToolbar(readableBand(top, 880));
  setContent(teacher::deskScroll(list_, 880));
  // Draws once before any data: summary_ is still empty, so the counts read 0 and the average a
  // dash. A filter set at this point is kept and takes effect when present draws the list.
  drawFigures();
}

QCoro::Task<Json> TeacherFeedbackScreen::fetch() {
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) throw ApiError(0, u"you are not signed in"_s);
  auto api = std::make_shared<KavrelApi>(freshRead() ? app->session->client.fresh() : app->session->client);
  // the staff and the summary may fail alone; the list may not
  auto tryStaff = [](std::shared_ptr<KavrelApi> a) -> QCoro::Task<std::optional<std::vector<StaffRecord>>> {
    try {
      co_return co_await a->erp.allStaff();
    } catch (...) {
      co_return std::nullopt;
    }
  };
  auto trySummary = [](std::shared_ptr<KavrelApi> a) -> QCoro::Task<std::optional<Json>> {
    try {
      co_return co_await a->ops.teacherFeedbackSummary();
    } catch (...) {
      co_return std::nullopt;
    }
  };
  // A QCoro task starts running when it is created, so both side reads are under way while the
  // list is awaited below. Each has its own shared_ptr to the api as a parameter, which keeps the
  // api alive for as long as the read lasts.
  auto staff = tryStaff(api);
  auto summary = trySummary(api);
  std::vector<Json> list;
  // co_await is not allowed inside a catch handler, so the failure is kept here and thrown after
  // the side reads have ended.
  std::optional<ApiError> failed;
  try {
    list = co_await api->comm.teacherFeedback();
  } catch (const ApiError &e) {
    failed = ApiError(e.status, e.message.trimmed().isEmpty() ? u"Could not load feedback"_s : e.message);
  } catch (...) {
    failed = ApiError(0, u"Could not load feedback"_s);
  }
  if (failed) {
    // the two side reads finish before the screen hears of the failure
    co_await std::move(staff);
    co_await std::move(summary);
    throw *failed;
  }
  Json out = Json::object();
  out["feedback"] = Json(list);
  Json names = Json::object();
  // Without the staff the map stays empty and nameOf falls back to "Teacher". Empty parts are left
  // out, so a first name "Asha" without a last name gives "Asha" with no trailing space.
  if (auto people = co_await std::move(staff))
    for (const StaffRecord &p : *people) {
      QStringList parts;
      if (!p.firstName.isEmpty()) parts << p.firstName;
      if (p.lastName && !p.lastName->isEmpty()) parts << *p.lastName;
      names[p.id.toStdString()] = parts.join(u' ').toStdString();
    }
  out["names"] = names;
  // After a failed summary the key is absent, which present turns into an empty summary_.
  if (auto s = co_await std::move(summary)) out["summary"] = *s;
  co_return out;
}

QString TeacherFeedbackScreen::nameOf(const Json &entry) const {
  const QString n = names_.value(textAt(entry, "teacher_id"));
  return n.isEmpty() ? u"Teacher"_s : n;
}

// Each member is replaced, so names or a summary from an earlier load do not linger when this one
// came without them.
void TeacherFeedbackScreen::present(const Json &data) {
  feedback_.clear();
  for (const Json &f : academic::listOr(academic::member(data, "feedback"))) feedback_.push_back(f);
  names_.clear();
  const Json &names = academic::member(data, "names");
  if (names.is_object())
    for (auto it = names.begin(); it != names.end(); ++it) names_.insert(QString::fromStdString(it.key()), textOf(it.value()));
  const Json &s = academic::member(data, "summary");
  summary_ = s.is_object() ? std::optional<Json>(s) : std::nullopt;
  drawFigures();
  drawList();
}

// Rebuilds the whole column, filters included; addFilters therefore hands the stored search_ and
// status_ to the new widgets.
void TeacherFeedbackScreen::drawFigures() {
  teacher::clearColumn(figures_);
  QWidget *host = figures_->parentWidget();
  figures_->addWidget(teacher::deskText(u"What parents and students say about teaching, and what still needs a look."_s, 14, 500,
                                        Kv::secondary, host));
  const Json s = summary_.value_or(Json::object());
  // Without a summary the average shows a dash, since 0.00 would look like a real rating.
  figures_->addWidget(new KpiRow({new KpiTile(u"Total received"_s, QString::number(wholeAt(s, "total")), KvIcon::mail, Kv::brand),
                                  new KpiTile(u"Awaiting review"_s, QString::number(wholeAt(s, "new_count")), KvIcon::mail, amber),
                                  new KpiTile(u"Reviewed"_s, QString::number(wholeAt(s, "reviewed_count")), KvIcon::mail, green),
                                  new KpiTile(u"Average rating"_s, summary_ ? twoPlaces(numberAt(s, "average_rating")) : u"—"_s,
                                              KvIcon::award, Kv::brand)},
                                 host));
  std::vector<Json> byTeacher;
  for (const Json &t : academic::listOr(academic::member(s, "by_teacher")))
    if (t.is_object()) byTeacher.push_back(t);
  if (!byTeacher.empty()) {
    auto *card = new QWidget(host);
    card->setObjectName(u"teacherAverages"_s);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(u"#teacherAverages { background: white; border: 1px solid %1; border-radius: 16px; }"_s.arg(kvCss(Kv::rim)));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(14, 10, 14, 10);
    col->addWidget(teacher::deskText(u"Average rating by teacher · lowest first"_s, 15, 700, Kv::ink));
    // The rows keep the order of the summary, and "lowest first" rests on that order; nothing is
    // sorted here.
    for (const Json &t : byTeacher) {
      auto *line = new QHBoxLayout;
      const QString name = names_.value(textAt(t, "teacher_id"));
      QLabel *who = teacher::deskText(name.isEmpty() ? u"Teacher"_s : name, 13.5, 500, Kv::ink);
      who->setWordWrap(false);
      // An ignored width lets a long name give way, so the stars and figures beside it keep their
      // room.
      who->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      line->addWidget(who, 1);
      const double avg = numberAt(t, "average");
      line->addWidget(feedbackStars(avg));
      // The colour goes by the exact average, not by the stars: 3.6 fills four stars but is amber,
      // as green starts at 4. Below 3 it is the danger colour.
      line->addWidget(teacher::deskText(twoPlaces(avg), 13.5, 700, avg < 3 ? Kv::danger : avg < 4 ? amber : green));
      line->addWidget(teacher::deskText(u"("_s + QString::number(wholeAt(t, "count")) + u")"_s, 12.5, 400, Kv::muted));
      col->addLayout(line);
    }
    figures_->addWidget(card);
  }
  addFilters(host, u"Search by teacher or comment"_s, kStatuses, u"feedback"_s);
}

// Redraws the list alone, because drawFigures would replace the field being typed into. While the
// screen is loading or has failed the text is just stored, as drawList would put cards or an empty
// text in place of that state.
void ReviewList::setSearch(const QString &text) {
  search_ = text;
  if (state() == State::filled || state() == State::empty) drawList();
}

// The figures are redrawn in any state, so the new select shows the stored key; the list waits
// under the same rule as in setSearch.
void ReviewList::setStatus(const QString &key) {
  status_ = key;
  drawFigures();
  if (state() == State::filled || state() == State::empty) drawList();
}

void ReviewList::addFilters(QWidget *host, const QString &hint, std::span<const std::pair<QString, QString>> statuses,
                            const QString &namePrefix) {
  addReviewFilters(figures_, host, hint, search_, statuses, status_, namePrefix, [this](QString t) { setSearch(t); },
                   [this](QString k) { setStatus(k); });
}

void TeacherFeedbackScreen::drawList() {
  teacher::clearColumn(list_);
  const std::vector<Json> rows = shown();
  // The unfiltered feedback_ tells the two causes apart: nothing was loaded, or the filters hid it
  // all.
  if (rows.empty()) {
    showEmpty({.text = feedback_.empty() ? u"No feedback yet — responses appear here as parents and students submit them."_s
                                         : u"Nothing matches that filter."_s});
    return;
  }
  // Brings the list back when the last drawing ended in showEmpty.
  showContent();
  QWidget *host = list_->parentWidget();
  for (const Json &f : rows) {
    auto *card = new QWidget(host);
    card->setObjectName(u"feedbackCard"_s);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(u"#feedbackCard { background: white; border: 1px solid %1; border-radius: 16px; }"_s.arg(kvCss(Kv::rim)));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(6);
    auto *head = new QHBoxLayout;
    QLabel *who = teacher::deskText(nameOf(f), 14.5, 700, Kv::ink);
    head->addWidget(who);
    head->addWidget(feedbackStars(numberAt(f, "rating")));
    const QString status = textAt(f, "status");
    // A status other than "new" is shown as the bare key, and one that is neither new nor reviewed
    // gets the neutral tone.
    auto *pill = new KvChip(status == u"new" ? u"Awaiting review"_s : status,
                            status == u"new" ? KvTone::warn : status == u"reviewed" ? KvTone::ok : KvTone::neutral, card);
    pill->setObjectName(u"feedbackStatusPill"_s);
    head->addWidget(pill);
    head->addStretch(1);
    col->addLayout(head);
    col->addWidget(teacher::deskText((textAt(f, "category") + u" · from a "_s + textAt(f, "submitter_role")).toUpper(), 11, 600, Kv::muted));
    const QString comment = textAt(f, "comment");
    if (!comment.isEmpty()) col->addWidget(teacher::deskText(comment, 13.5, 400, Kv::ink));
    if (status == u"new") {
      auto *buttons = new QHBoxLayout;
      const QString id = textAt(f, "id");
      auto *ok = new QPushButton(kvIcon(KvIcon::checkCircle, green), u"Reviewed"_s);
      ok->setObjectName(u"markReviewed"_s);
      auto *no = new QPushButton(kvIcon(KvIcon::close, Kv::muted), u"Dismiss"_s);
      no->setObjectName(u"dismissFeedback"_s);
      // The busy mark is kept in busyId_ and not in the buttons, because each drawList makes new
      // ones.
      const bool busy = busyId_ && *busyId_ == id;
      ok->setEnabled(!busy);
      no->setEnabled(!busy);
      // The id is captured by value, as the rows of this drawing are gone by the time of a click.
      connect(ok, &QPushButton::clicked, this, [this, id] { (void)review(id, u"reviewed"_s); });
      connect(no, &QPushButton::clicked, this, [this, id] { (void)review(id, u"dismissed"_s); });
      buttons->addWidget(ok);
      buttons->addWidget(no);
      buttons->addStretch(1);
      col->addLayout(buttons);
    }
    card->setAccessibleName(nameOf(f) + u", "_s + QString::number(wholeAt(f, "rating")) + u" of 5"_s);
    list_->addWidget(card);
  }
  // Takes up the spare height, so a few cards stay together at the top.
  list_->addStretch(1);
}

// A second press on an entry whose write is still out does nothing, and without a session nothing
// is sent.
QCoro::Task<void> TeacherFeedbackScreen::review(QString id, QString status) {
  if (busyId_ == id) co_return;
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return;
  // named: GCC 12 destroys a temporary in a co_await twice
  std::function<QCoro::Task<void>(ApiClient &)> send = [id, status](ApiClient &writes) -> QCoro::Task<void> {
    ErpApi erp(writes);
    co_await erp.reviewTeacherFeedback(id, status);
  };
  const QString done = status == u"reviewed" ? u"Marked reviewed"_s : u"Dismissed"_s;
  co_await act(id, app->session->client, std::move(send), done);
}

// send is taken by value and so lives in this coroutine's frame. The coroutine it starts reads the
// captured id and status out of the lambda, so the lambda has to outlast the wait.
QCoro::Task<void> ReviewList::act(QString id, ApiClient &client, std::function<QCoro::Task<void>(ApiClient &)> send,
                                  QString done) {
  // The screen may be destroyed during the wait. The pointer then turns null and no member is
  // touched afterwards; until that check the outcome stays in a local.
  QPointer self(this);
  // Set before drawing, so that the entry's buttons come out disabled.
  busyId_ = id;
  drawList();
  std::optional<QString> problem;
  try {
    co_await send(once(this, client));
  } catch (const ApiError &e) {
    problem = e.message.trimmed().isEmpty() ? u"Could not update"_s : e.message;
  } catch (...) {
    problem = u"Could not update"_s;
  }
  if (!self) co_return;
  // Cleared ahead of drawList, so after a failure the buttons come back enabled and the change can
  // be tried again.
  busyId_.reset();
  if (problem) {
    showSnack(this, *problem);
    drawList();
    co_return;
  }
  showSnack(this, done);
  co_await reload();
}

} // namespace kavrel::messages
