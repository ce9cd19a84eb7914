/*
 * Shows a school's members as filtered, paged cards and runs the actions on them, from inviting to
 * removing. A load passes through fetch, which returns the raw rows, and present, which turns them
 * into members_, redoes the figures and filter choices and calls refresh. The visible cards, the
 * pager and shown_ are worked out in refresh from members_, filters_ and page_, so code that
 * changes one of these must call it afterwards. Member changes are not patched into members_: they
 * go to the service, and the list catches up on a reload. Actions that carry on after a dialog or
 * request hold a QPointer to the screen and test it first, since the screen may be destroyed
 * during the wait.
 */
#include "features/access/members_access_screen.h"

#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/bottom_sheet.h"
#include "features/common/card_list.h"
#include "features/common/choice_dialog.h"
#include "features/common/confirm_dialog.h"
#include "features/common/cp_kit.h"
#include "features/common/field_parts.h"
#include "features/common/floating_button.h"
#include "features/common/form_sheet.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_text_dialog.h"
#include "features/common/once_writes.h"
#include "features/common/paste_dialog.h"
#include "features/common/plain_text.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "platform/dialog_wait.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::access {

namespace {

// Shared by the places that bar acting on oneself: the row menu, the member picker, and the snacks
// of edit and toggleSuspend.
const QString kOwnNote = u"You can't change your own role or access here. Another principal of the school can."_s;

QString failText(std::exception_ptr e) { return cpErrorText(e); }

// Any label other than the two tested gets the warning tone, so "Pending Invite" and a status
// unknown here look alike.
KvTone statusTone(const QString &status) {
  if (status == u"Active"_s) return KvTone::ok;
  if (status == u"Suspended"_s) return KvTone::danger;
  return KvTone::warn;
}

// The add, invite and edit sheet: its checks run on submit, and `send` makes the write, so a
// refused write leaves everything typed in place.
class MemberSheet : public FormSheet {
public:
  using Send = std::function<QCoro::Task<void>(Json values)>;
  // With `m` the sheet starts from that member's values; without it, from role Staff and, where
  // shown, status Active. `details` is false for an invite, which leaves out department, scope and
  // status.
  MemberSheet(const QString &title, const QString &submitLabel, bool details, const std::optional<SchoolMember> &m,
              Send send, QWidget *parent)
      : FormSheet(title, submitLabel, parent), send_(std::move(send)) {
    setObjectName(u"memberSheet"_s);
    if (m) addWidget(plainLine(m->email, body(), Kv::secondary, 13));
    QLineEdit *name = addTextField(u"name"_s, u"Full Name"_s, m ? m->name : QString());
    QLineEdit *email = addTextField(u"email"_s, u"Email"_s, m ? m->email : QString());
    // An edit sends neither name nor email, so for an existing member both are shown but can't be
    // typed over.
    name->setReadOnly(bool(m));
    email->setReadOnly(bool(m));
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    auto *role = new KvChoice({.label = u"Role"_s, .value = m ? m->role : u"Staff"_s, .options = memberRoleLabels()});
    role->setObjectName(u"role"_s);
    // The value collected is the label on show, such as "Staff". It becomes the service's word
    // only when the request body is built, through memberRoleToApi.
    addField(u"role"_s, role, [role] { return Json(ss(role->shownText())); });
    if (details) {
      // A member without a department carries "—" as its text; the field then starts empty, so
      // that the dash is not taken for a typed value.
      QLineEdit *dept = addTextField(u"dept"_s, u"Department"_s, m && m->dept != u"—"_s ? m->dept : QString());
      dept->setPlaceholderText(u"e.g. Academics"_s);
      QLineEdit *scope = addTextField(u"scope"_s, u"Access Scope"_s, m && m->scope != u"—"_s ? m->scope : QString());
      scope->setPlaceholderText(u"e.g. Academics"_s);
      auto *status = new KvChoice({.label = u"Status"_s, .value = m ? m->status : u"Active"_s, .options = memberStatusLabels()});
      status->setObjectName(u"status"_s);
      addField(u"status"_s, status, [status] { return Json(ss(status->shownText())); });
    }
  }

protected:
  // Reports one problem at a time, in the order of the fields: a missing name hides a bad email
  // until the name is filled in. An empty result means that nothing stands in the way of the
  // write.
  std::optional<QString> firstProblem(const Json &v) const override {
    const QString name = textOf(v.value("name", Json("")));
    const QString email = textOf(v.value("email", Json("")));
    static const QRegularExpression mail(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    if (name.isEmpty()) return u"Full Name is required."_s;
    if (email.isEmpty()) return u"Email is required."_s;
    if (!mail.match(email).hasMatch()) return u"Enter a valid email."_s;
    return std::nullopt;
  }
  // Nothing is caught here: an exception from the write must reach the form sheet, which is how a
  // refusal keeps the sheet open.
  QCoro::Task<void> submit(Json values) override { co_await send_(std::move(values)); }
  QString failureText(const QString &message) const override { return message; }

private:
  Send send_;
};

// The label column is fixed at 110 pixels and the second column takes all the stretch, so the
// values start at one edge whatever the label lengths.
QWidget *factGrid(const QList<std::pair<QString, QString>> &facts, QWidget *parent) {
  auto *w = new QWidget(parent);
  auto *grid = new QGridLayout(w);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setColumnStretch(1, 1);
  int row = 0;
  for (const auto &[label, value] : facts) {
    auto *l = plainLine(label, w, Kv::secondary, 13);
    l->setFixedWidth(110);
    grid->addWidget(l, row, 0, Qt::AlignTop);
    grid->addWidget(plainLine(value, w, Kv::ink, 13, 600), row, 1);
    ++row;
  }
  return w;
}

// The sheets' writes, made outside the coroutines that open them (GCC 12 loses a coroutine's
// locals copied into a lambda).
MemberSheet::Send addSend(QPointer<MembersAccessScreen> self, bool invite, std::shared_ptr<Json> reply,
                          std::shared_ptr<Json> sent) {
  // The opener and this lambda share `reply` and `sent`, so the results outlast the sheet. `sent`
  // is filled last, after createMember has returned; if that throws, both stay null, and the
  // opener reads a null `sent` as "nothing was created". The captures live in the Send object and
  // not in the coroutine's frame, so that object has to outlive the run; the sheet keeps it in
  // send_.
  return [self, invite, reply, sent](Json v) -> QCoro::Task<void> {
    if (!self) co_return;
    // The invite sheet has no status field, so the status is set here. The add sheet's own choice
    // is used otherwise, with Active if the value is absent.
    const QString status = invite ? u"Pending Invite"_s : textOf(v.value("status", Json("Active")));
    const QString email = textOf(v.value("email", Json("")));
    const QString name = textOf(v.value("name", Json("")));
    const QString role = textOf(v.value("role", Json("")));
    *reply = co_await self->createMember(email, name, role, status);
    *sent = v;
  };
}

MemberSheet::Send editSend(QPointer<MembersAccessScreen> self, SchoolMember m, std::shared_ptr<Json> sent) {
  // `m` is a copy from when the sheet was opened, and the role is compared with that copy, not
  // with what the service holds by now. `sent` is set only after the update went through.
  return [self, m, sent](Json v) -> QCoro::Task<void> {
    if (!self) co_return;
    const QString status = textOf(v.value("status", Json("")));
    const QString role = textOf(v.value("role", Json("")));
    Json body = Json::object();
    // The status goes out even if unchanged. For a Teacher set to Suspended with the role left
    // alone, the body holds the status and nothing else.
    body["status"] = ss(memberStatusToApi(status));
    if (role != m.role) body["role"] = ss(memberRoleToApi(role)); // an unchanged role is not sent
    co_await self->sendUpdate(m.id, std::move(body));
    *sent = v;
  };
}

// The row menu: entries close it with their key.
BottomSheet *memberMenu(QWidget *parent, const SchoolMember &m, bool own) {
  auto *sheet = new BottomSheet(parent);
  sheet->setObjectName(u"memberMenu"_s);
  auto *box = new QVBoxLayout(sheet->body());
  box->setContentsMargins(16, 8, 16, 16);
  box->addWidget(plainLine(m.name, sheet->body(), Kv::ink, 15, 700));
  box->addWidget(plainLine(m.email, sheet->body(), Kv::secondary, 12));
  // `sheet` and `box` are captured by value because the click handlers run long after this
  // function has returned. The key serves twice: as the button's object name and as the value the
  // sheet closes with, which rowMenu compares.
  const auto item = [sheet, box](const QString &key, const QString &label, bool enabled, bool danger) {
    auto *b = new QPushButton(label, sheet->body());
    b->setObjectName(key);
    b->setProperty("kind", u"text"_s);
    b->setEnabled(enabled);
    if (danger) b->setStyleSheet(u"QPushButton { color: #E11D48; }"_s);
    QObject::connect(b, &QPushButton::clicked, sheet, [sheet, key] { sheet->finishWith(key); });
    box->addWidget(b, 0, Qt::AlignLeft);
  };
  item(u"view"_s, u"View details"_s, true, false);
  // For one's own row the entry is disabled, not hidden, and the note below it gives the reason.
  item(u"edit"_s, u"Edit details"_s, !own, false);
  if (own) box->addWidget(plainLine(kOwnNote, sheet->body(), Kv::secondary, 12));
  if (m.status == u"Pending Invite"_s) item(u"resend"_s, u"Resend invite"_s, true, false);
  // The label follows the status but the key stays "suspend" both ways; toggleSuspend works out
  // the direction again from the member.
  item(u"suspend"_s, m.status == u"Suspended"_s ? u"Reactivate access"_s : u"Suspend access"_s, !own, false);
  item(u"remove"_s, u"Remove member"_s, true, true);
  return sheet;
}

} // namespace

// Builds the parts that need no data. The filter boxes stay empty until present fills them, and
// the Add Member button is also left to present, which adds it once a school is known.
MembersAccessScreen::MembersAccessScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"membersAccessScreen"_s);
  setRetry({}, RetryShape::none);
  setLoadingText(u"Loading members"_s);

  auto *moreButton = kvBarButton(KvIcon::menu, u"more"_s, u"More"_s, this);
  moreButton->setIcon(kvKeyIcon(u"more"_s, kvColor(Kv::ink)));
  moreButton->setPopupMode(QToolButton::InstantPopup);
  more_ = new QMenu(moreButton);
  more_->setObjectName(u"moreMenu"_s);
  // The handlers drop the tasks they start. A QCoro task begins at once and runs on without its
  // Task object, so nobody is left to catch an exception: an action has to report its own
  // failures.
  const auto entry = [this](const QString &label, const QString &key, std::function<void()> run) {
    QAction *a = more_->addAction(label);
    a->setObjectName(key);
    connect(a, &QAction::triggered, this, std::move(run));
  };
  entry(u"Invite User"_s, u"invite"_s, [this] { addMember(true); });
  entry(u"Bulk Invite"_s, u"bulk"_s, [this] { bulkInvite(); });
  entry(u"Export Access List"_s, u"export"_s, [this] { exportAccessList(); });
  more_->addSeparator();
  entry(u"Resend Invite (all pending)"_s, u"resendAll"_s, [this] { resendAllPending(); });
  entry(u"Change Role"_s, u"role"_s, [this] { pickAndAct(true); });
  entry(u"Disable Access"_s, u"disable"_s, [this] { pickAndAct(false); });
  entry(u"Access hierarchy"_s, u"hierarchy"_s, [this] { accessHierarchy(); });
  moreButton->setMenu(more_);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Users & Roles"_s, .actions = {moreButton, refreshButton()}}, this));

  auto *content = new QWidget;
  auto *col = new QVBoxLayout(content);
  col->setContentsMargins(16, 12, 16, 76); // the pager stays clear of the floating button
  col->setSpacing(10);
  kpis_ = new QWidget(content);
  kpis_->setObjectName(u"kpis"_s);
  // The layout is installed now, while still empty, because present clears and refills it through
  // kpis_->layout() and would otherwise meet a null pointer on the first load.
  new QVBoxLayout(kpis_);
  kpis_->layout()->setContentsMargins(0, 0, 0, 0);
  col->addWidget(kpis_);
  search_ = new QLineEdit(content);
  search_->setObjectName(u"search"_s);
  search_->setPlaceholderText(u"Search by name or email..."_s);
  search_->setAccessibleName(u"Search by name or email"_s);
  search_->setClearButtonEnabled(true);
  search_->addAction(kvIcon(KvIcon::search, Kv::secondary), QLineEdit::LeadingPosition);
  // Back to the first page, since a narrower search may no longer have the page being viewed. The
  // signal also fires on changes made by code, which is why resetFilters blocks it.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString &t) {
    filters_.query = t;
    page_ = 1;
    refresh();
  });
  col->addWidget(search_);
  const auto select = [this, content](const QString &name, const QString &caption) {
    auto *box = new KvComboBox(content);
    box->setObjectName(name);
    box->setAccessibleName(caption);
    // Sizes the box by the minimum length set below and not by its longest entry, so a long
    // department name can't push the two-box row wider than the screen.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return box;
  };
  role_ = select(u"roleFilter"_s, u"Role"_s);
  status_ = select(u"statusFilter"_s, u"Status"_s);
  dept_ = select(u"deptFilter"_s, u"Department"_s);
  scope_ = select(u"scopeFilter"_s, u"Access Scope"_s);
  for (auto [a, b] : {std::pair{role_, status_}, std::pair{dept_, scope_}}) {
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(a, 1);
    row->addWidget(b, 1);
    col->addLayout(row);
  }
  // The pointer to member lets one handler serve all four boxes, each writing its own field of
  // filters_.
  const auto bind = [this](QComboBox *box, QString MemberFilters::*field) {
    // `activated` fires only when the user picks an entry. Refilling the boxes in rebuildOptions
    // therefore sets off no filtering and leaves page_ alone.
    connect(box, &QComboBox::activated, this, [this, box, field] {
      filters_.*field = box->currentData().toString();
      page_ = 1;
      refresh();
    });
  };
  bind(role_, &MemberFilters::role);
  bind(status_, &MemberFilters::status);
  bind(dept_, &MemberFilters::dept);
  bind(scope_, &MemberFilters::scope);
  auto *reset = new QPushButton(u"Reset filters"_s, content);
  reset->setObjectName(u"resetFilters"_s);
  reset->setProperty("kind", u"text"_s);
  connect(reset, &QPushButton::clicked, this, [this] { resetFilters(); });
  col->addWidget(reset, 0, Qt::AlignRight);
  model_ = new CardModel(this);
  list_ = new CardListView(content);
  list_->setObjectName(u"memberList"_s);
  list_->setAccessibleName(u"Members"_s);
  list_->setModel(model_);
  // the list scrolls on its own; at a phone's height the figures and filters above it leave it
  // room for little more than a card, and a taller least height lays the pager over it
  list_->setMinimumHeight(120);
  // The row number is a place in shown_, not in members_, and is checked because shown_ changes
  // with each refresh. rowMenu takes the member by value, so a refresh while the menu is open
  // doesn't pull it away.
  connect(list_, &CardListView::action, this, [this](int row, const QString &) {
    if (row >= 0 && row < int(shown_.size())) rowMenu(shown_[size_t(row)]);
  });
  col->addWidget(list_, 1);
  noMatch_ = plainLine(u"No members match your filters."_s, content);
  noMatch_->setObjectName(u"noMatch"_s);
  static_cast<QLabel *>(noMatch_)->setAlignment(Qt::AlignCenter);
  // Has the same stretch as the list. Only one of the two is visible at a time, so the pager keeps
  // its place at the bottom either way.
  col->addWidget(noMatch_, 1);
  auto *pager = new QHBoxLayout;
  caption_ = plainLine({}, content, Kv::secondary, 12);
  caption_->setObjectName(u"pageCaption"_s);
  pager->addWidget(caption_, 1);
  previous_ = new QPushButton(u"‹"_s, content);
  previous_->setObjectName(u"previousPage"_s);
  previous_->setAccessibleName(u"Previous page"_s);
  previous_->setToolTip(u"Previous page"_s);
  previous_->setProperty("kind", u"text"_s);
  // Steps from the page that memberPage settles on, the one shown in the label, and not from
  // page_, which is just the number last asked for and may not fit the present matches.
  connect(previous_, &QPushButton::clicked, this, [this] { setPage(memberPage(qsizetype(filtered().size()), page_).page - 1); });
  pager->addWidget(previous_);
  pageLabel_ = plainLine({}, content, Kv::ink, 12, 600);
  pageLabel_->setWordWrap(false);
  pager->addWidget(pageLabel_);
  next_ = new QPushButton(u"›"_s, content);
  next_->setObjectName(u"nextPage"_s);
  next_->setAccessibleName(u"Next page"_s);
  next_->setToolTip(u"Next page"_s);
  next_->setProperty("kind", u"text"_s);
  connect(next_, &QPushButton::clicked, this, [this] { setPage(memberPage(qsizetype(filtered().size()), page_).page + 1); });
  pager->addWidget(next_);
  col->addLayout(pager);
  setContent(readableBand(content, 960));
}

ApiClient *MembersAccessScreen::client() const { return sessionClientOf(this); }

// A membership's school comes before an entered one, so a signed-in member stays with their own
// school. Without a scope, a session or either school the result is empty, and fetch and
// createMember then throw instead of sending a request.
std::optional<QString> MembersAccessScreen::schoolId() const {
  AppScope *scope = AppScope::of(this);
  Session *session = scope ? scope->session : nullptr;
  if (!session) return std::nullopt;
  if (session->membership()) return session->membership()->schoolId;
  if (session->enteredSchool()) return session->enteredSchool()->id;
  return std::nullopt;
}

// Without a signed-in user no member counts as one's own. The id and the email are both handed on
// for the comparison.
bool MembersAccessScreen::isOwn(const SchoolMember &m) const {
  AppScope *scope = AppScope::of(this);
  Session *session = scope ? scope->session : nullptr;
  if (!session || !session->user()) return false;
  return isOwnMember(m, session->user()->id, session->user()->email);
}

QCoro::Task<Json> MembersAccessScreen::fetch() {
  const std::optional<QString> school = schoolId();
  ApiClient *c = client();
  // No request was made, so there is no service status to give and 0 stands in its place.
  if (!school || !c) throw ApiError(0, u"No school selected."_s);
  KavrelApi api(freshRead() ? c->fresh() : *c);
  std::vector<Json> rows;
  try {
    rows = co_await api.tenancy.rbacMembers(*school);
  } catch (const ApiError &) {
    // The service's own errors keep their message; any other exception is replaced below by one
    // plain sentence fit to show.
    throw;
  } catch (...) {
    throw ApiError(0, u"Could not load members."_s);
  }
  // present takes a single Json, so the rows travel as one array. A school without members gives
  // an empty array, which leads to zero figures and the "no match" line.
  Json out = Json::array();
  for (const Json &r : rows) out.push_back(r);
  co_return out;
}

// Runs after each load, so it empties what the last one left. filters_ and page_ are kept on
// purpose: a reload after an edit leaves the user at the same place, and actions that want the
// first page set page_ themselves beforehand.
void MembersAccessScreen::present(const Json &data) {
  members_.clear();
  for (const Json &r : data) members_.push_back(SchoolMember::fromApi(r));
  // Made once, on the first load that has a school; later loads find fab_ set and add no second
  // button.
  if (!fab_ && schoolId()) {
    fab_ = addFloatingButton(this, u"plus"_s, u"Add Member"_s, u"addMember"_s);
    connect(fab_, &QPushButton::clicked, this, [this] { addMember(false); });
    fab_->show();
  }
  // the counts are those of every loaded member, whatever the filters
  clearLayout(kpis_->layout());
  // Each comparison adds 0 or 1. A status outside the three counts only in the total, so with 10
  // members of whom 6 are active, 2 pending, 1 suspended and 1 something else, the tiles read 10,
  // 6, 2 and 1.
  qsizetype active = 0, pending = 0, suspended = 0;
  for (const SchoolMember &m : members_) {
    active += m.status == u"Active"_s;
    pending += m.status == u"Pending Invite"_s;
    suspended += m.status == u"Suspended"_s;
  }
  const QList<QWidget *> tiles{new KpiTile(u"Total Members"_s, QString::number(members_.size()), KvIcon::users, opaque(0x0A55EB)),
                               new KpiTile(u"Active Users"_s, QString::number(active), KvIcon::checkCircle, opaque(0x047857)),
                               new KpiTile(u"Pending Invites"_s, QString::number(pending), KvIcon::mail, opaque(0xB45309)),
                               new KpiTile(u"Suspended"_s, QString::number(suspended), KvIcon::lock, opaque(0xE11D48))};
  kpis_->layout()->addWidget(new KpiRow(tiles, kpis_));
  rebuildOptions();
  refresh();
}

// Roles and statuses come from fixed lists, departments and scopes from the members loaded, so the
// last two can change with each load. Clearing a box loses its choice, which is then set again
// from filters_.
void MembersAccessScreen::rebuildOptions() {
  const auto fill = [](QComboBox *box, const QString &allLabel, const QStringList &values, const QString &chosen) {
    box->clear();
    box->addItem(allLabel, u"all"_s);
    // Text and data are the same here, and the data is what the filter handlers read back. The
    // first entry differs: it shows a caption but carries "all".
    for (const QString &v : values) box->addItem(v, v);
    box->setCurrentIndex(std::max(0, box->findData(chosen)));
  };
  fill(role_, u"All Roles"_s, memberRoleLabels(), filters_.role);
  fill(status_, u"All Statuses"_s, memberStatusLabels(), filters_.status);
  fill(dept_, u"All Departments"_s, memberOptionValues(members_, false), filters_.dept);
  fill(scope_, u"All Access Scopes"_s, memberOptionValues(members_, true), filters_.scope);
}

std::vector<SchoolMember> MembersAccessScreen::filtered() const { return filterMembers(members_, filters_); }

// The number is taken as it comes; bringing it into range is left to memberPage when refresh runs.
void MembersAccessScreen::setPage(int page) {
  page_ = page;
  refresh();
}

// The one place that turns the state into what is seen. It filters, cuts out the current page,
// then sets the cards, the two captions and the pager buttons from that same result, so they can't
// disagree.
void MembersAccessScreen::refresh() {
  const std::vector<SchoolMember> all = filtered();
  const MemberPage p = memberPage(qsizetype(all.size()), page_);
  // `from` and `count` must stay within the matches, as the iterators are not checked. With 23
  // matches, a page from 20 with a count of 3 takes the places 20 to 22.
  shown_.assign(all.begin() + p.from, all.begin() + p.from + p.count);
  // The card builder gets its own copy, so a card asked for later still fits the row count given
  // to reset, even if shown_ has been replaced meanwhile.
  const std::vector<SchoolMember> rows = shown_;
  model_->reset(int(rows.size()), [rows](int i) {
    const SchoolMember &m = rows[size_t(i)];
    CardData d;
    d.title = m.name;
    QStringList sub;
    // Empty parts are skipped so that no separator is left hanging: a Teacher whose department is
    // "—" gets the email, a dot and "Teacher", and nothing after it.
    for (const QString &part : {m.email, m.role, m.dept == u"—"_s ? QString() : m.dept})
      if (!part.isEmpty()) sub << part;
    d.mutedLines << sub.join(u" · "_s);
    d.pill = m.status;
    d.pillTone = statusTone(m.status);
    return d;
  });
  // The list and the message take turns. A school with no members at all gets the message too,
  // filters or not.
  list_->setVisible(!rows.empty());
  noMatch_->setVisible(rows.empty());
  caption_->setText(p.caption);
  pageLabel_->setText(QString::number(p.page) + u" / "_s + QString::number(p.pages));
  // On page 1 of 3 only "next" is enabled, on page 3 only "previous", and with a single page
  // neither.
  previous_->setEnabled(p.page >= 2);
  next_->setEnabled(p.page < p.pages);
}

void MembersAccessScreen::resetFilters() {
  filters_ = MemberFilters{};
  // Without the block, clearing the text would run the search handler and refresh once before the
  // boxes are back in step; the refresh below does it once for everything.
  search_->blockSignals(true);
  search_->clear();
  search_->blockSignals(false);
  page_ = 1;
  rebuildOptions();
  refresh();
  say(u"Filters cleared"_s);
}

// Stays silent while the screen is hidden, for example when a request ends after the user has
// moved to another page.
void MembersAccessScreen::say(const QString &text) {
  if (isVisible()) showSnack(this, text);
}

// Shared by the add, invite and bulk paths. It throws instead of showing a message, because a
// sheet has to stay open on failure while the bulk run notes the failure and goes on. The strings
// are taken by value, since a reference could dangle while the coroutine is suspended.
QCoro::Task<Json> MembersAccessScreen::createMember(QString email, QString name, QString role, QString status) {
  const std::optional<QString> school = schoolId();
  ApiClient *c = client();
  if (!school || !c) throw ApiError(0, u"No school selected."_s);
  Json body = Json::object();
  body["email"] = ss(email.trimmed());
  body["full_name"] = ss(name.trimmed());
  body["role"] = ss(memberRoleToApi(role));
  body["status"] = ss(memberStatusToApi(status));
  // Set for "Add Member" as well as for an invite, whatever the status is.
  body["send_invite"] = true;
  KavrelApi api(once(this, *c));
  // Awaited here and not just passed on, so that `api`, a local of this frame, lives until the
  // reply is in.
  co_return co_await api.tenancy.createRbacMember(*school, std::move(body));
}

QCoro::Task<void> MembersAccessScreen::showTempPassword(QString name, Json reply) {
  // An empty result means the reply gives nothing to show, and no dialog opens.
  const std::optional<QString> text = tempPasswordText(name, reply);
  if (!text || !isVisible()) co_return;
  co_await showOnceText(this, u"Temporary password"_s, *text, u"Done"_s, textOf(reply.value("temp_password", Json(""))));
}

// Takes lines made up by the caller, one per person. The bare list is handed over beside the full
// text, so it stays free of the sentences around it.
QCoro::Task<void> MembersAccessScreen::showTempPasswords(QString title, QStringList lines) {
  if (lines.isEmpty() || !isVisible()) co_return;
  const QString list = lines.join(u'\n');
  const QString text = u"Hand each person their temporary password:\n\n"_s + list + u"\n\nThey are shown once and not stored."_s;
  co_await showOnceText(this, title, text, u"Done"_s, list);
}

QCoro::Task<void> MembersAccessScreen::addMember(bool invite) {
  // The sheet makes the write itself while open; this coroutine only deals with the outcome. Since
  // the sheet deletes itself on closing, the outcome is read from `reply` and `sent` and never
  // from the sheet.
  QPointer<MembersAccessScreen> self(this);
  auto reply = std::make_shared<Json>();
  auto sent = std::make_shared<Json>();
  const MemberSheet::Send send = addSend(self, invite, reply, sent);
  auto *sheet = new MemberSheet(invite ? u"Invite User"_s : u"Add Member"_s, invite ? u"Send Invite"_s : u"Add Member"_s,
                                !invite, std::nullopt, send, this);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  co_await openAndWait(sheet);
  // A null `sent` means the sheet was closed without a completed write, so there is nothing to
  // announce or reload.
  if (!self || sent->is_null()) co_return;
  const QString email = textOf(sent->value("email", Json("")));
  const QString name = textOf(sent->value("name", Json("")));
  say(invite ? u"Invite sent to "_s + email : name + u" added"_s);
  page_ = 1;
  // The reload waits until the password dialog is closed. The password comes from this reply, not
  // from the member list, so it has to be shown from here.
  co_await showTempPassword(name, *reply);
  if (self) co_await self->reload();
}

QCoro::Task<void> MembersAccessScreen::bulkInvite() {
  QPointer<MembersAccessScreen> self(this);
  const PasteArgs ask{.name = u"bulkInvite"_s,
                      .title = u"Bulk Invite"_s,
                      .help = u"One per line — Name, Email, Role"_s,
                      .placeholder = u"Asha Rao, asha.rao@example.com, Teacher\nRavi Kumar, ravi.kumar@example.com, Staff"_s,
                      .okLabel = u"Send Invites"_s};
  const std::optional<QString> text = co_await askPastedText(this, ask);
  if (!text || !self) co_return;
  co_await bulkInviteText(*text);
}

// Sends the rows one after another, and a refused row does not stop the rest: if the second of
// three fails, the third is still tried, `sent` ends at 2 and `failures` holds one line. One
// reload follows at the end instead of one per row.
QCoro::Task<void> MembersAccessScreen::bulkInviteText(QString text) {
  QPointer<MembersAccessScreen> self(this);
  const std::vector<BulkInviteRow> rows = parseBulkInvite(text);
  if (rows.empty()) {
    say(u"No valid rows found"_s);
    co_return;
  }
  int sent = 0;
  QStringList failures;
  QStringList passwords;
  for (const BulkInviteRow &row : rows) {
    // Tested before each row because createMember is a method of this screen, which may have been
    // destroyed while the row before was being sent.
    if (!self) co_return;
    try {
      const Json reply = co_await createMember(row.email, row.name, row.role, u"Pending Invite"_s);
      ++sent;
      const QString password = textOf(reply.value("temp_password", Json("")));
      // A reply without a password still counts as sent but adds no line, so the password list can
      // be shorter than the count, or empty, in which case no dialog opens.
      if (!password.isEmpty()) passwords << row.name + u" ("_s + row.email + u"): "_s + password;
    } catch (...) {
      failures << row.email + u": "_s + failText(std::current_exception());
    }
  }
  // The test in the loop comes before a request, so the wait for the last row needs this one.
  if (!self) co_return;
  page_ = 1;
  say(bulkInviteSummary(sent, failures));
  // the people invited need their first passwords: shown once, to hand out
  co_await showTempPasswords(u"Temporary passwords"_s, passwords);
  if (self) co_await self->reload();
}

QCoro::Task<void> MembersAccessScreen::resendAllPending() {
  QPointer<MembersAccessScreen> self(this);
  // Collected from members_, so filters and paging don't narrow it. The members are copied because
  // a reload during the requests would replace members_ under the loop.
  std::vector<SchoolMember> pending;
  for (const SchoolMember &m : members_)
    if (m.status == u"Pending Invite"_s) pending.push_back(m);
  if (pending.empty()) {
    say(u"No pending invites"_s);
    co_return;
  }
  ApiClient *c = client();
  if (!c) co_return;
  int n = 0;
  QStringList passwords;
  QStringList failures;
  for (const SchoolMember &m : pending) {
    try {
      KavrelApi api(once(this, *c));
      const Json reply = co_await api.tenancy.resetMemberInvite(m.id);
      ++n;
      const QString password = textOf(reply.value("temp_password", Json("")));
      if (!password.isEmpty()) passwords << m.name + u" ("_s + m.email + u"): "_s + password;
    } catch (...) {
      // passed over, and the service's reason is said (a login of another school is not reset)
      failures << m.email + u": "_s + failText(std::current_exception());
    }
    if (!self) co_return;
  }
  // One success gives "1 pending member", and 0 or 2 give "members". With 2 sent and 1 refused the
  // text goes on with "1 skipped" and the reason; of several reasons only the first is quoted, to
  // keep the snack short.
  QString said = u"Invite resent to "_s + QString::number(n) + u" pending member"_s + (n == 1 ? u""_s : u"s"_s);
  if (!failures.isEmpty())
    said += u", "_s + QString::number(failures.size()) + u" skipped — "_s + failures.first();
  say(said);
  co_await showTempPasswords(u"Temporary passwords"_s, passwords);
}

// One dialog serves two actions: with `changeRole` it also asks for a role, without it the chosen
// member is suspended. One's own entry is left out of the choices, and a line in the dialog then
// says so.
QCoro::Task<void> MembersAccessScreen::pickAndAct(bool changeRole) {
  QPointer<MembersAccessScreen> self(this);
  std::vector<SchoolMember> candidates;
  bool ownLeftOut = false;
  for (const SchoolMember &m : members_) {
    if (isOwn(m)) ownLeftOut = true;
    else candidates.push_back(m);
  }
  if (candidates.empty()) {
    say(u"Pick a member first"_s);
    co_return;
  }
  const QString title = changeRole ? u"Change Role"_s : u"Disable Access"_s;
  auto *dialog = new QDialog(this);
  dialog->setObjectName(u"pickMemberDialog"_s);
  dialog->setWindowTitle(title);
  auto *box = new QVBoxLayout(dialog);
  box->addWidget(plainLine(title, dialog, Kv::ink, 17, 700));
  std::vector<Choice> choices;
  // The id is what gets chosen and the name is only shown, so two members with the same name stay
  // apart.
  for (const SchoolMember &m : candidates) choices.push_back({m.id, m.name});
  auto *picker = new KvPicker({.label = u"Member"_s, .choices = choices, .hint = u"Select…"_s}, dialog);
  picker->setObjectName(u"memberPicker"_s);
  box->addWidget(picker);
  if (ownLeftOut) box->addWidget(plainLine(u"You are not listed. "_s + kOwnNote, dialog, Kv::secondary, 12));
  KvChoice *role = nullptr;
  if (changeRole) {
    role = new KvChoice({.label = u"New Role"_s, .value = u"Staff"_s, .options = memberRoleLabels()}, dialog);
    role->setObjectName(u"newRole"_s);
    box->addWidget(role);
  }
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  auto *cancel = new QPushButton(u"Cancel"_s, dialog);
  cancel->setProperty("kind", u"text"_s);
  connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  auto *ok = new QPushButton(changeRole ? u"Update Role"_s : u"Disable Access"_s, dialog);
  ok->setObjectName(u"confirm"_s);
  ok->setProperty("kind", u"filled"_s);
  connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  row->addWidget(cancel);
  row->addWidget(ok);
  box->addLayout(row);
  // The dialog is a child of the screen and is destroyed along with it. The guard has to be tested
  // before `picker` and `role` are touched, as both belong to the dialog.
  QPointer<QDialog> guard(dialog);
  const int result = co_await openAndWait(dialog);
  if (!guard) co_return;
  // The choices are copied out before deleteLater, because the dialog may be gone as soon as this
  // coroutine waits again, which it does in update.
  const std::optional<QString> chosen = picker->selectedId();
  const QString newRole = role ? role->shownText() : QString();
  dialog->deleteLater();
  if (!self || result != QDialog::Accepted) co_return;
  const SchoolMember *member = nullptr;
  for (const SchoolMember &m : candidates)
    if (chosen && m.id == *chosen) member = &m;
  // Reached by confirming with nothing picked. Otherwise `member` points into `candidates`, which
  // lives in this frame, and update takes its own copy.
  if (!member) {
    say(u"Pick a member first"_s);
    co_return;
  }
  // Exactly one of role and status is passed on, so changing a role leaves the status out of the
  // request and the other way round.
  if (changeRole) co_await update(*member, member->name + u" is now "_s + newRole, newRole, std::nullopt);
  else co_await update(*member, member->name + u"'s access disabled"_s, std::nullopt, u"Suspended"_s);
}

// Throws on failure, since its two callers treat that differently: the edit sheet stays open,
// while update shows a snack. Only the fields present in `body` are sent.
QCoro::Task<void> MembersAccessScreen::sendUpdate(QString membershipId, Json body) {
  ApiClient *c = client();
  if (!c) throw ApiError(0, u"Not signed in."_s);
  KavrelApi api(once(this, *c));
  co_await api.tenancy.updateMembership(membershipId, std::move(body));
}

// For changes made without a sheet. On success it says the message and reloads; on failure it says
// the reason and leaves the list as it was.
QCoro::Task<void> MembersAccessScreen::update(SchoolMember m, QString message, std::optional<QString> role,
                                              std::optional<QString> status) {
  QPointer<MembersAccessScreen> self(this);
  ApiClient *c = client();
  if (!c) co_return;
  Json body = Json::object();
  if (status) body["status"] = ss(memberStatusToApi(*status));
  if (role) body["role"] = ss(memberRoleToApi(*role));
  try {
    co_await sendUpdate(m.id, std::move(body));
  } catch (...) {
    if (self) say(failText(std::current_exception()));
    co_return;
  }
  if (!self) co_return;
  say(message);
  co_await reload();
}

QCoro::Task<void> MembersAccessScreen::edit(SchoolMember m) {
  // Checked here as well as in the menu, so that the rule holds whichever way edit is reached; the
  // details dialog leads here too.
  if (isOwn(m)) {
    say(kOwnNote);
    co_return;
  }
  QPointer<MembersAccessScreen> self(this);
  auto sent = std::make_shared<Json>();
  const MemberSheet::Send send = editSend(self, m, sent);
  auto *sheet = new MemberSheet(u"Edit Member"_s, u"Save Changes"_s, true, m, send, this);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  co_await openAndWait(sheet);
  // Null after closing without a completed save: then no message and no reload.
  if (!self || sent->is_null()) co_return;
  say(m.name + u" updated"_s);
  co_await reload();
}

QCoro::Task<void> MembersAccessScreen::resend(SchoolMember m) {
  QPointer<MembersAccessScreen> self(this);
  ApiClient *c = client();
  if (!c) co_return;
  // Declared outside the try because the new password is read from it after the error handling is
  // done.
  Json reply;
  try {
    KavrelApi api(once(this, *c));
    reply = co_await api.tenancy.resetMemberInvite(m.id);
  } catch (...) {
    if (self) say(failText(std::current_exception()));
    co_return;
  }
  if (!self) co_return;
  say(u"Invite resent to "_s + m.email);
  co_await showTempPassword(m.name, reply);
  if (self) co_await self->reload();
}

QCoro::Task<void> MembersAccessScreen::toggleSuspend(SchoolMember m) {
  if (isOwn(m)) {
    say(kOwnNote);
    co_return;
  }
  // Goes by the status the member had when the menu was opened. Suspended turns into Active, and
  // anything else, a pending invite included, turns into Suspended.
  const bool suspended = m.status == u"Suspended"_s;
  const QString done = m.name + (suspended ? u" reactivated"_s : u" suspended"_s);
  const QString status = suspended ? u"Active"_s : u"Suspended"_s;
  co_await update(m, done, std::nullopt, status);
}

QCoro::Task<void> MembersAccessScreen::remove(SchoolMember m) {
  QPointer<MembersAccessScreen> self(this);
  const ConfirmArgs ask{.title = u"Remove member?"_s,
                        .text = u"This will remove "_s + m.name + u" and revoke their access. This cannot be undone."_s,
                        .confirm = u"Remove"_s,
                        .danger = true};
  const bool yes = co_await confirmDialog(this, ask);
  // Dismissing the question counts as no. The screen is tested as well, since it may have gone
  // while the question was open.
  if (!yes || !self) co_return;
  ApiClient *c = client();
  if (!c) co_return;
  try {
    KavrelApi api(once(this, *c));
    co_await api.tenancy.removeMember(m.id);
  } catch (...) {
    if (self) say(failText(std::current_exception()));
    co_return;
  }
  if (!self) co_return;
  say(m.name + u" removed"_s);
  co_await reload();
}

QCoro::Task<void> MembersAccessScreen::rowMenu(SchoolMember m) {
  QPointer<MembersAccessScreen> self(this);
  const bool own = isOwn(m);
  // The sheet isn't set to delete itself, so its value can still be read after closing, and it is
  // released by hand just after. The pointer turns null if the sheet was destroyed along with the
  // screen.
  QPointer<BottomSheet> sheet = memberMenu(this, m, own);
  co_await openAndWait(sheet);
  const std::optional<QVariant> picked = sheet ? sheet->value() : std::nullopt;
  if (sheet) sheet->deleteLater();
  // No value means the menu was dismissed without a choice.
  if (!self || !picked) co_return;
  const QString key = picked->toString();
  // The keys must match those given in memberMenu; one that matches none of these does nothing.
  if (key == u"view"_s) co_await view(m);
  else if (key == u"edit"_s) co_await edit(m);
  else if (key == u"resend"_s) co_await resend(m);
  else if (key == u"suspend"_s) co_await toggleSuspend(m);
  else if (key == u"remove"_s) co_await remove(m);
}

QCoro::Task<void> MembersAccessScreen::view(SchoolMember m) {
  QPointer<MembersAccessScreen> self(this);
  const bool own = isOwn(m);
  auto *dialog = new QDialog(this);
  dialog->setObjectName(u"memberDetails"_s);
  dialog->setWindowTitle(m.name);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto *box = new QVBoxLayout(dialog);
  box->addWidget(plainLine(m.name, dialog, Kv::ink, 17, 700));
  box->addWidget(factGrid({{u"Role"_s, m.role},
                           {u"Department"_s, m.dept},
                           {u"Access Scope"_s, m.scope},
                           {u"Status"_s, m.status},
                           {u"Last Active"_s, m.lastActive},
                           {u"Email"_s, m.email}},
                          dialog));
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  auto *close = new QPushButton(u"Close"_s, dialog);
  close->setProperty("kind", u"text"_s);
  connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
  row->addWidget(close);
  // Only the Edit button accepts the dialog, so an accepted result below can mean nothing else.
  // For one's own entry the button is missing and the dialog can only be closed.
  if (!own) {
    auto *edit = new QPushButton(u"Edit"_s, dialog);
    edit->setObjectName(u"edit"_s);
    edit->setProperty("kind", u"filled"_s);
    connect(edit, &QPushButton::clicked, dialog, &QDialog::accept);
    row->addWidget(edit);
  }
  box->addLayout(row);
  // The result comes from the wait itself because the dialog deletes itself on closing.
  const int result = co_await openAndWait(dialog);
  if (self && result == QDialog::Accepted) co_await self->edit(m);
}

QCoro::Task<void> MembersAccessScreen::exportAccessList() {
  ExportRows rows;
  // Takes every member that matches the filters, not just the page on show. The order of the
  // values has to follow the header below, column by column.
  for (const SchoolMember &m : filtered()) rows << QStringList{m.name, m.email, m.role, m.dept, m.scope, m.status, m.lastActive};
  const QStringList header{u"Name"_s, u"Email"_s, u"Role"_s, u"Department"_s, u"Access Scope"_s, u"Status"_s, u"Last Active"_s};
  QPointer<MembersAccessScreen> self(this);
  try {
    co_await exportCsv(this, u"access-list.csv"_s, header, rows);
  } catch (...) {
    if (self) say(failText(std::current_exception()));
  }
}

QCoro::Task<void> MembersAccessScreen::accessHierarchy() {
  const ChoiceArgs args{
      .title = u"Access Hierarchy"_s,
      .text = u"Super Admin controls every school on the platform, including billing and cross-school settings.\n\n"
              u"Principal manages members, roles, and access scope for their own school only.\n\n"
              u"Roles (Teacher, Accountant, HR, Staff, Tutor) determine which modules a member can open.\n\n"
              u"Access Scope narrows a role to a specific area — e.g. Academics, Finance, or a single department."_s,
      .dismiss = u"Got it"_s};
  // Information only: there is nothing to choose, so the answer is dropped.
  co_await askChoice(this, args);
}

} // namespace kavrel::access
