/*
 * Lists the admission campaigns with their totals and lets the office add or edit one in a sheet.
 * A load replaces the held rows, and present() rebuilds the page from them. The form fills its
 * fields from a draft made of the row; on saving, the fields become a draft again, which
 * campaignBody checks and turns into the request. The sheet finishes with true only after the
 * write succeeds, and the screen then reads the list again instead of patching its own rows,
 * because the lead and cost figures come from the server.
 */
#include "features/admissions/campaigns_screen.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/values/bounded_number.h"
#include "core/values/field_read.h"
#include "features/admissions/ar_common.h"
#include "features/common/floating_button.h"
#include "features/common/flow_layout.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
#include "features/common/once_call.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/length_limit.h"
#include "features/common/wrap_check.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::admissions_records {

namespace {

// Only an explicit false counts as ended. A row whose `active` is absent, null or not a boolean is
// treated as running, and its form opens with the box ticked.
bool ended(const Json &c) { return c.is_object() && c.contains("active") && c["active"].is_boolean() && !c["active"].get<bool>(); }

// The contains() test must come first, because operator[] on a const Json may not be given an
// absent key.
double numberAt(const Json &c, const char *key) { return c.is_object() && c.contains(key) ? asNum(c[key]) : 0; }

// Tells a missing or null member from a real 0, which numberAt cannot do. The cards need the
// difference to show "—" instead of an amount.
bool hasValue(const Json &c, const char *key) { return c.is_object() && c.contains(key) && !c[key].is_null(); }

QWidget *fact(const QString &caption, const QString &value, QWidget *parent) {
  auto *w = new QWidget(parent);
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 12, 0);
  col->setSpacing(1);
  col->addWidget(plainLine(caption, w, Kv::muted, 11));
  col->addWidget(plainLine(value, w, Kv::ink, 13, 700));
  return w;
}

} // namespace

// The ids are what a campaign stores and sends, and the labels are only shown. The list is built
// on the first call and lives until the program ends, so the reference stays valid.
const std::vector<Choice> &campaignChannels() {
  static const std::vector<Choice> channels{{u"newspaper"_s, u"Newspaper"_s},       {u"hoarding"_s, u"Hoarding / banner"_s},
                                            {u"social"_s, u"Social media"_s},      {u"search"_s, u"Search / online ads"_s},
                                            {u"event"_s, u"Event / fair"_s},       {u"referral"_s, u"Referral drive"_s},
                                            {u"sms"_s, u"SMS / WhatsApp"_s},       {u"other"_s, u"Other"_s}};
  return channels;
}

QString channelLabel(const QString &id) {
  for (const Choice &c : campaignChannels())
    if (c.id == id) return c.label;
  // An id outside the list is shown as it stands, so a channel not known here remains visible on
  // its card.
  return id;
}

QString plainNumber(double n) {
  if (!std::isfinite(n)) return QString::number(0);
  // This text goes into an edit field, so it has neither grouping nor an exponent: 2500000 gives
  // "2500000", where Qt's default form would give "2.5e+06". Below 9e15 a double still holds whole
  // numbers exactly.
  if (n == std::trunc(n) && std::abs(n) < 9e15) return QString::number(qint64(n));
  // Fifteen significant digits keep 1234.1 as "1234.1", without the binary remainder that more
  // digits would show.
  return QString::number(n, 'g', 15);
}

// Cost per admission divides the summed cost by the summed admissions; it does not average the
// campaigns' own figures. ₹10,000 for 4 admissions and ₹50,000 for 2 give 60,000 / 6 = ₹10,000,
// not the mean of 2,500 and 25,000. Money spent on campaigns without admissions therefore counts
// too.
CampaignTotals campaignTotals(const std::vector<Json> &campaigns) {
  double spent = 0, leads = 0, enrolled = 0;
  for (const Json &c : campaigns) {
    spent += numberAt(c, "cost");
    leads += numberAt(c, "leads");
    enrolled += numberAt(c, "enrolled");
  }
  CampaignTotals t;
  t.campaigns = count(double(campaigns.size()));
  t.spent = money(spent);
  t.leads = count(std::isfinite(leads) ? std::trunc(leads) : 0);
  // With nothing spent or nobody enrolled there is no meaningful ratio, and the test also prevents
  // a division by zero.
  t.perAdmission = spent > 0 && enrolled > 0 ? money(spent / enrolled) : u"—"_s;
  return t;
}

// A campaign without an end reads "Runs 01 Apr 2025", and one without a start reads "Runs —".
QString campaignRuns(const Json &c) {
  QString out = u"Runs "_s + (hasValue(c, "start_on") ? fmtDay(c["start_on"]) : u"—"_s);
  if (hasValue(c, "end_on")) out += u" to "_s + fmtDay(c["end_on"]);
  return out;
}

// An empty object is valid input and gives the draft of a new campaign: blank texts, the draft's
// default channel, and running.
CampaignDraft campaignDraftOf(const Json &c) {
  CampaignDraft d;
  d.name = fieldText(c, "name");
  if (hasValue(c, "channel")) d.channel = fieldText(c, "channel");
  const double cost = numberAt(c, "cost");
  // A cost of 0 opens as an empty field, and campaignBody turns an empty field back into 0, so an
  // untouched cost survives an edit.
  d.cost = cost == 0 || !std::isfinite(cost) ? QString() : plainNumber(cost);
  d.start = fieldText(c, "start_on");
  d.end = fieldText(c, "end_on");
  d.notes = fieldText(c, "notes");
  d.active = !ended(c);
  return d;
}

// Gives either the request body or the sentence to show the user. The name is checked before the
// cost, so only the first problem is reported.
std::variant<Json, QString> campaignBody(const CampaignDraft &d) {
  const QString name = d.name.trimmed();
  if (name.isEmpty()) return u"Give the campaign a name"_s;
  // the shared reader takes "1,50,000" and "₹ 25,000" as typed in India; words are refused
  // rather than sent as nothing spent
  const BoundedNumber cost = readBounded(d.cost, u"Cost"_s, optionalRule(amountRule()));
  if (!cost.ok()) return *cost.problem;
  // Empty text is sent as null with its key still present, so clearing a date or the notes during
  // an edit reaches the server as a cleared value.
  const auto textOrNull = [](const QString &t) { return t.isEmpty() ? Json(nullptr) : Json(t.toStdString()); };
  Json body = Json::object();
  body["name"] = name.toStdString();
  body["channel"] = d.channel.toStdString();
  body["start_on"] = textOrNull(d.start);
  body["end_on"] = textOrNull(d.end);
  body["cost"] = cost.value ? cost.json() : Json(0);
  body["notes"] = textOrNull(d.notes.trimmed());
  body["active"] = d.active;
  return body;
}

// ---- the form ----------------------------------------------------------------------------------

CampaignForm::CampaignForm(std::optional<Json> campaign, QWidget *parent)
    : BottomSheet(parent, 0.92, true), campaign_(std::move(campaign)) {
  setObjectName(u"campaignForm"_s);
  const bool editing = campaign_.has_value();
  setAccessibleName(editing ? u"Edit campaign"_s : u"New campaign"_s);
  // New and existing campaigns share this one path: without a campaign, the draft comes from an
  // empty object.
  const CampaignDraft d = campaignDraftOf(campaign_.value_or(Json::object()));
  channel_ = d.channel;
  start_ = d.start;
  end_ = d.end;
  auto *page = new QWidget;
  auto *box = new QVBoxLayout(page);
  box->setContentsMargins(16, 8, 16, 16);
  box->setSpacing(10);
  box->addWidget(plainLine(editing ? u"Edit campaign"_s : u"New campaign"_s, page, Kv::ink, 17, 700));
  name_ = new QLineEdit(d.name, page);
  name_->setObjectName(u"campaignName"_s);
  limitLength(name_, 120);
  name_->setPlaceholderText(u"e.g. Times of India — March 2026"_s);
  box->addWidget(new FieldLabel(u"Name"_s, name_, page));
  auto *channel = new KvPicker({.label = u"Channel"_s,
                                .value = channel_,
                                .choices = campaignChannels(),
                                .onChanged =
                                    [this](QString id) {
                                      // An empty pick is ignored, so the form keeps the channel it
                                      // had.
                                      if (!id.isEmpty()) channel_ = id;
                                    },
                                .labelAbove = true},
                               page);
  channel->setObjectName(u"campaignChannel"_s);
  box->addWidget(channel);
  cost_ = new QLineEdit(d.cost, page);
  cost_->setObjectName(u"campaignCost"_s);
  cost_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  limitLength(cost_, 20);
  box->addWidget(new FieldLabel(u"Cost (₹)"_s, cost_, page));
  // The dates get a host and a column of their own, so redrawDates() can empty that column without
  // touching the other fields.
  auto *dateHost = new QWidget(page);
  dates_ = new QVBoxLayout(dateHost);
  dates_->setContentsMargins(0, 0, 0, 0);
  box->addWidget(dateHost);
  notes_ = new QPlainTextEdit(d.notes, page);
  notes_->setObjectName(u"campaignNotes"_s);
  notes_->setTabChangesFocus(true);
  notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 2 + 18);
  limitLength(notes_, 1000, u"Notes"_s);
  box->addWidget(new FieldLabel(u"Notes"_s, notes_, page));
  active_ = new WrapCheck(u"Running (offered when tagging enquiries)"_s, page);
  active_->setObjectName(u"campaignActive"_s);
  active_->setChecked(d.active);
  box->addWidget(active_);
  save_ = new QPushButton(u"Save"_s, page);
  save_->setObjectName(u"campaignSave"_s);
  save_->setProperty("kind", u"filled"_s);
  save_->setDefault(true);
  // A QCoro task starts at once and runs on after its Task is dropped, so the slots can call
  // save() without keeping the result.
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  connect(name_, &QLineEdit::returnPressed, this, [this] { save(); });
  connect(cost_, &QLineEdit::returnPressed, this, [this] { save(); });
  box->addWidget(save_);
  auto *scroll = new QScrollArea(body());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(page);
  auto *outer = new QVBoxLayout(body());
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  // Must come after start_, end_ and dates_ are set, since it reads all three.
  redrawDates();
}

// Both boxes are built anew after a pick, because they do not hold the picked day and because the
// range of the second depends on the first.
void CampaignForm::redrawDates() {
  clearLayout(dates_);
  QWidget *host = dates_->parentWidget();
  // side by side, or one over the other where a set date and its clear button do not fit half
  auto *row = new StackingRow(0, 10);
  auto *start = dayBox({.label = u"Starts"_s, .value = start_, .changed = [this](QString v) { setStart(v); }, .clearable = true}, host);
  start->setObjectName(u"campaignStart"_s);
  // The start day is the lower limit here: with a start of 2026-03-10, 9 March cannot be picked.
  // An empty or unreadable start sets no limit of its own, and dayBox falls back to its default.
  auto *end = dayBox({.label = u"Ends"_s,
                           .value = end_,
                           .changed = [this](QString v) { setEnd(v); },
                           .earliest = parseIsoDate(start_),
                           .clearable = true},
                          host);
  end->setObjectName(u"campaignEnd"_s);
  row->addWidget(start);
  row->addWidget(end);
  dates_->addLayout(row);
}

void CampaignForm::setStart(const QString &ymd) {
  // The day is stored before redrawing, because the new boxes take their values from the members.
  // Empty text means no day and is sent as null.
  start_ = ymd;
  redrawDates();
}

void CampaignForm::setEnd(const QString &ymd) {
  end_ = ymd;
  redrawDates();
}

// Texts and the tick are read from the widgets at this moment. The channel and the days come from
// members, which the pickers' callbacks keep up to date.
CampaignDraft CampaignForm::draft() const {
  CampaignDraft d;
  d.name = name_->text();
  d.channel = channel_;
  d.cost = cost_->text();
  d.start = start_;
  d.end = end_;
  d.notes = notes_->toPlainText();
  d.active = active_->isChecked();
  return d;
}

QCoro::Task<void> CampaignForm::save() {
  // Disabling the button is not enough, because Return in the name or cost field also calls
  // save(). Nothing suspends between this test and setting the flag, so a second call cannot slip
  // in and create the campaign twice.
  if (saving_) co_return;
  const auto made = campaignBody(draft());
  if (const QString *problem = std::get_if<QString>(&made)) {
    showSnack(this, *problem);
    co_return;
  }
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  saving_ = true;
  save_->setEnabled(false);
  save_->setText(u"Saving…"_s);
  const Json body = std::get<Json>(made);
  const QString id = campaign_ ? fieldText(*campaign_, "id") : QString();
  QPointer self(this);
  // Id and body are captured by value, so the request does not depend on the form's members while
  // it waits. Without an id the campaign is created with POST; with one it is updated with PUT,
  // the id encoded to stay a single path segment.
  const auto send = [id, body](ApiClient &c) {
    if (id.isEmpty()) return c.post(u"/api/erp/admission-campaigns"_s, body);
    return c.put(u"/api/erp/admission-campaigns/"_s + encodeComponent(id), body);
  };
  const WriteResult w = co_await writeThrough(this, *client, send, u"Could not save the campaign"_s, false);
  // The sheet may have been closed and destroyed during the wait, and no member may be touched
  // after that.
  if (!self) co_return;
  if (w.ok()) {
    finishWith(true);
    co_return;
  }
  // A failed write leaves the entries in place and unlocks the form, so the user can try again
  // without retyping.
  saving_ = false;
  save_->setEnabled(true);
  save_->setText(u"Save"_s);
  showSnack(this, w.problem);
}

// ---- the screen --------------------------------------------------------------------------------

CampaignsScreen::CampaignsScreen(QWidget *parent) : FailureAsSaidScreen(parent) {
  setObjectName(u"campaignsScreen"_s);
  setRetry(u"Try again"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Admission Campaigns"_s, .actions = {refreshButton()}}, this));
  auto *intro = new QWidget;
  auto *introBox = new QVBoxLayout(intro);
  introBox->setContentsMargins(16, 12, 16, 0);
  introBox->addWidget(plainLine(u"Each push for enquiries, what it cost, and the leads and admissions it brought."_s, intro));
  // The page is created once and kept. present() only swaps what is in its column, and relies on
  // that layout being a QVBoxLayout.
  page_ = new QWidget;
  auto *box = new QVBoxLayout(page_);
  box->setContentsMargins(16, 8, 16, 80);
  setContent(listPageContent(this, intro, page_, 960));
  QPushButton *add = addFloatingButton(this, u"plus"_s, u"New Campaign"_s, u"newCampaign"_s);
  connect(add, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
}

QCoro::Task<Json> CampaignsScreen::fetch() {
  // Called inside the coroutine, so being signed out arrives as a failed load and not as an
  // exception in the caller.
  ApiClient &client = officeClient(this, freshRead());
  const QString path = u"/api/erp/admission-campaigns"_s;
  const QString failed = u"Could not load the campaigns."_s;
  co_return co_await officeList(client, path, failed);
}

void CampaignsScreen::present(const Json &data) {
  campaigns_ = objectRows(data);
  auto *box = static_cast<QVBoxLayout *>(page_->layout());
  clearLayout(box);
  const CampaignTotals t = campaignTotals(campaigns_);
  box->addWidget(new KpiRow({new KpiTile(u"Campaigns"_s, t.campaigns, KvIcon::sparkles),
                             new KpiTile(u"Spent"_s, t.spent, KvIcon::wallet),
                             new KpiTile(u"Leads"_s, t.leads, KvIcon::users),
                             new KpiTile(u"Cost per admission"_s, t.perAdmission, KvIcon::graduationCap)},
                            page_));
  // An empty list still shows the tiles, with zeros and a dash, and this note below them.
  if (campaigns_.empty()) {
    auto *none = new Note(u"No campaigns yet. Add one, then tag enquiries with it."_s, KvIcon::sparkles, page_);
    none->setObjectName(u"noCampaigns"_s);
    box->addWidget(none);
  }
  for (const Json &c : campaigns_) box->addWidget(card(c));
  box->addWidget(infoLine(u"The cost here is for comparing campaigns. Record the actual spending as a payment voucher to "
                          "Advertising & Admission Marketing so it reaches the books."_s,
                          page_));
  // clearLayout() emptied the column, so the stretch that holds the cards at the top is added
  // again on each rebuild.
  box->addStretch(1);
}

QWidget *CampaignsScreen::card(const Json &c) {
  auto *body = new QWidget;
  auto *col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  auto *top = new QHBoxLayout;
  auto *titles = new QVBoxLayout;
  titles->setSpacing(2);
  const QString name = fieldText(c, "name");
  titles->addWidget(plainLine(name, body, Kv::ink, 15, 700));
  QStringList sub;
  if (hasValue(c, "channel")) sub << channelLabel(fieldText(c, "channel"));
  if (ended(c)) sub << u"Ended"_s;
  titles->addWidget(plainLine(sub.join(u" · "_s), body, Kv::muted, 12));
  top->addLayout(titles, 1);
  auto *editButton = new QPushButton(u"Edit"_s, body);
  editButton->setObjectName(u"campaignEdit"_s);
  editButton->setProperty("kind", u"text"_s);
  editButton->setAccessibleName(u"Edit "_s + name);
  // The row is copied because the button outlives this call, while `c` refers into campaigns_,
  // which the next load replaces.
  const Json picked = c;
  connect(editButton, &QPushButton::clicked, this, [this, picked] { edit(picked); });
  top->addWidget(editButton, 0, Qt::AlignTop);
  col->addLayout(top);
  col->addWidget(plainLine(campaignRuns(c), body, Kv::secondary, 12));
  auto *facts = new QWidget(body);
  auto *flow = new FlowLayout(facts, 8);
  // The two ratios are shown as the server sent them and are not worked out here. A missing one
  // reads "—", while a missing count below reads "0".
  const auto moneyOr = [&](const char *key) { return hasValue(c, key) ? money(asNum(c[key])) : u"—"_s; };
  const auto whole = [&](const char *key) { return hasValue(c, key) ? textOf(c[key]) : u"0"_s; };
  flow->addWidget(fact(u"Cost"_s, money(numberAt(c, "cost")), facts));
  flow->addWidget(fact(u"Leads"_s, whole("leads"), facts));
  flow->addWidget(fact(u"Admitted"_s, whole("enrolled"), facts));
  flow->addWidget(fact(u"Per lead"_s, moneyOr("cost_per_lead"), facts));
  flow->addWidget(fact(u"Per admission"_s, moneyOr("cost_per_admission"), facts));
  col->addWidget(facts);
  auto *card = new KvCard(body);
  card->setObjectName(ended(c) ? u"campaignEnded"_s : u"campaignRunning"_s);
  // The effect fades the whole card, children included, but leaves the Edit button working, so an
  // ended campaign can be set running again.
  if (ended(c)) {
    auto *dim = new QGraphicsOpacityEffect(card);
    dim->setOpacity(0.6);
    card->setGraphicsEffect(dim);
  }
  return card;
}

QCoro::Task<void> CampaignsScreen::edit(std::optional<Json> campaign) {
  // Screen and sheet can each be destroyed while the sheet is open, so both are held by guarded
  // pointers and tested after the wait.
  QPointer self(this);
  QPointer<CampaignForm> sheet = new CampaignForm(std::move(campaign), this);
  co_await openAndWait(sheet);
  // A sheet dismissed without saving has no true value to give and counts as not saved.
  const bool saved = sheet && sheet->value() && sheet->value()->toBool();
  // The sheet is released before the early return, so a cancelled edit does not leave it behind as
  // a child of the screen.
  if (sheet) sheet->deleteLater();
  if (!self || !saved) co_return;
  showSnack(this, u"Campaign saved"_s);
  refreshButton()->click(); // read past the cache: the list shows the saved campaign
}

} // namespace kavrel::admissions_records
