/*
 * Composes one message for students or employees, posts it as an outbound record and lists what
 * was sent on the same channel. The kind given at construction, together with the SMS or Email
 * choice, decides the channel, and that in turn drives the template list, the subject field and
 * the log query. fetch() reads classes, sections and templates, present() stores them, draws the
 * compose card and then reloads the log, which loads in a panel of its own. Choices are kept in
 * members and the card is rebuilt from them, so a setter changes state first and redraws after.
 * send() checks the form, posts it, and on success clears the message and reloads the log.
 */
#include "features/messages/broadcast_screen.h"

#include "core/academic/json_read.h"
#include "core/api/erp_api.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "core/values/class_order.h"
#include "core/values/clock.h"
#include "core/values/month_names.h"
#include "core/values/json.h"
#include "features/common/app_scope.h"
#include "features/common/clamp_text.h"
#include "features/common/date_pick.h"
#include "features/common/field_parts.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_panel.h"
#include "features/common/once_writes.h"
#include "features/common/platform_widgets.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/school_config/config_tiles.h"
#include "features/teacher/desk_kit.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace kavrel::messages {

using namespace Qt::StringLiterals;
using academic::textAt;

namespace {

// The departments of the staff page and the role each one sends as.
const std::pair<QString, QString> kDepartments[] = {{u"Teaching"_s, u"teacher"_s},
                                                    {u"Accounts"_s, u"accountant"_s},
                                                    {u"HR"_s, u"hr"_s},
                                                    {u"Administration"_s, u"staff"_s},
                                                    {u"Leadership"_s, u"principal"_s}};

// Earliest day the date picker offers, unless a From date already bounds the choice of the To
// date.
const QDate kFirstLogDay(2020, 1, 1);
// The log request asks for up to 100 rows and the panel draws at most this many of them, taken
// from the front of the reply.
constexpr int kShownRows = 30;


// A missing or unreadable number counts as 0, so a row without counts still gets its line.
// Fractions are cut off: 12.9 becomes 12.
qint64 countAt(const Json &row, const char *key) {
  const std::optional<double> v = readNumber(academic::member(row, key));
  return v ? qint64(*v) : 0;
}

// The `data` object of each record of a template kind, in reply order.
std::vector<Json> templateData(const Json &reply) {
  std::vector<Json> out;
  for (const Json &row : ApiClient::items(reply)) {
    const Json &data = academic::member(row, "data");
    // A record whose data is not an object is dropped here, so the template pickers don't have to
    // check for it.
    if (data.is_object()) out.push_back(data);
  }
  return out;
}

// Turns any exception into nullopt, which keeps a failed read apart from a list that is really
// empty. fetch() depends on that difference when it decides whether to use the lists.
QCoro::Task<std::optional<std::vector<Json>>> tryList(QCoro::Task<std::vector<Json>> read) {
  try {
    co_return co_await std::move(read);
  } catch (...) {
    co_return std::nullopt;
  }
}

// Unpacking the reply happens inside the try as well, so a reply that throws while it is unpacked
// counts as a failed read.
QCoro::Task<std::optional<std::vector<Json>>> tryTemplates(QCoro::Task<Json> read) {
  try {
    const Json reply = co_await std::move(read);
    co_return templateData(reply);
  } catch (...) {
    co_return std::nullopt;
  }
}

Json listJson(const std::vector<Json> &rows) { return Json(rows); }

// Keeps the object rows of a list and drops the rest, so the code that later reads fields by name
// works on objects.
std::vector<Json> rowsOf(const Json &value) {
  std::vector<Json> out;
  for (const Json &r : academic::listOr(value))
    if (r.is_object()) out.push_back(r);
  return out;
}

} // namespace

QString broadcastAddress(BroadcastKind kind) {
  switch (kind) {
  case BroadcastKind::students: return u"/communication/student"_s;
  case BroadcastKind::studentApp: return u"/communication/student-app"_s;
  case BroadcastKind::whatsapp: return u"/communication/whatsapp"_s;
  case BroadcastKind::employees: return u"/communication/employee"_s;
  }
  // Reached only with a value outside the four kinds. The switch has no default label, so a
  // compiler can warn when a new kind is added without a case.
  return {};
}

QString broadcastTitle(BroadcastKind kind) {
  switch (kind) {
  case BroadcastKind::students: return u"Student Communication"_s;
  case BroadcastKind::studentApp: return u"Student App Notification"_s;
  case BroadcastKind::whatsapp: return u"WhatsApp"_s;
  case BroadcastKind::employees: return u"Employee Communication"_s;
  }
  return {};
}

// A date that is not set adds no parameter: channel "sms" without dates gives
// "/api/comm/outbound?limit=100&channel=sms".
QString sendLogPath(const QString &channel, std::optional<QDate> from, std::optional<QDate> to) {
  QString path = u"/api/comm/outbound?limit=100&channel="_s + encodeComponent(channel);
  if (from) path += u"&from="_s + isoDate(*from);
  if (to) path += u"&to="_s + isoDate(*to);
  return path;
}

// Returns the first problem found, or nullopt for a usable range. Future dates are tested before
// the order of the two, so with today the 10th, From the 12th and To the 8th the answer is about
// the From date. Today itself and a range of one day pass, because the comparisons are strict.
std::optional<QString> sendRangeError(std::optional<QDate> from, std::optional<QDate> to, const QDateTime &now) {
  const QDate today = now.date();
  if (from && *from > today) return u"The From date cannot be in the future."_s;
  if (to && *to > today) return u"The To date cannot be in the future."_s;
  if (from && to && *from > *to) return u"The From date cannot be after the To date."_s;
  return std::nullopt;
}

// Template and subject are written as JSON null when empty, so the body has the same seven keys
// for each kind of message.
Json outboundBody(const QString &audienceLabel, const QString &audienceType, const QString &audienceValue,
                  const QString &body, const QString &channel, const QString &subject, const QString &templateName) {
  Json out = Json::object();
  out["channel"] = channel.toStdString();
  out["audience_type"] = audienceType.toStdString();
  out["audience_value"] = audienceValue.toStdString();
  out["audience_label"] = audienceLabel.toStdString();
  out["template"] = templateName.isEmpty() ? Json() : Json(templateName.toStdString());
  out["subject"] = subject.isEmpty() ? Json() : Json(subject.toStdString());
  out["body"] = body.toStdString();
  return out;
}

BroadcastScreen::BroadcastScreen(BroadcastKind kind, QWidget *parent) : LoadingScreen(parent), kind_(kind) {
  setObjectName(u"broadcastScreen"_s);
  setHeader(new KvAppBar({.title = broadcastTitle(kind)}, this));
  // the page reads its lists when it opens and has no pull-to-refresh
  setRefreshable(false);
  setLoadingText(u"Loading"_s);

  QVBoxLayout *column = nullptr;
  // deskScroll hands back the column through its first argument; the next line already relies on
  // it being set.
  QScrollArea *scroll = teacher::deskScroll(column, 720);
  QWidget *host = column->parentWidget();

  auto *card = new QWidget(host);
  compose_ = new QVBoxLayout(card);
  compose_->setContentsMargins(0, 0, 0, 0);
  compose_->setSpacing(12);
  // The subject, message and button are built once and have no place in the card yet.
  // drawCompose() puts them there and moves them out again before each rebuild, so typed text and
  // these connections survive.
  subject_ = new QLineEdit;
  subject_->setObjectName(u"broadcastSubject"_s);
  message_ = new QPlainTextEdit;
  message_->setObjectName(u"broadcastMessage"_s);
  message_->setAccessibleName(u"Message"_s);
  message_->setTabChangesFocus(true);
  connect(message_, &QPlainTextEdit::textChanged, this, [this] { growMessage(); });
  sendButton_ = new QPushButton(kvIcon(KvIcon::mail, Kv::white), u"Send"_s);
  sendButton_->setObjectName(u"broadcastSend"_s);
  sendButton_->setDefault(true);
  sendButton_->setProperty("kind", u"filled"_s);
  connect(sendButton_, &QPushButton::clicked, this, [this] { (void)send(); });
  // Enter in the subject field sends too. It does not pass through the button's disabled state,
  // which is why send() tests sending_ itself.
  connect(subject_, &QLineEdit::returnPressed, this, [this] { (void)send(); });
  column->addWidget(new KvCard(card, {}, {16, 16, 16, 16}, host));

  column->addWidget(teacher::deskText(u"Sent"_s, 17, 700, Kv::ink, host));
  auto *rangeHost = new QWidget(host);
  range_ = new QVBoxLayout(rangeHost);
  range_->setContentsMargins(0, 0, 0, 0);
  range_->setSpacing(6);
  column->addWidget(rangeHost);

  logPanel_ = new LoadingPanel([this] { return fetchLog(); },
                               [this](LoadingPanel &panel, const Json &data) { presentLog(panel, data); }, host);
  logPanel_->setObjectName(u"broadcastLog"_s);
  logPanel_->setFailureSentence(u"Couldn't load the send log."_s);
  logPanel_->setRetry(u"Retry"_s);
  logPanel_->setLoadingText(u"Loading the send log"_s);
  column->addWidget(logPanel_);
  column->addStretch(1);
  setContent(scroll);

  // These draw from the members' initial values, before any list has been read; present() draws
  // the card again once the lists are there.
  drawCompose();
  drawRange();
  growMessage();
}

// The same string selects the log rows and goes into the posted message, so the log below the form
// is that of the channel being written to. The default case covers students and employees, where
// email_ decides.
QString BroadcastScreen::channel() const {
  switch (kind_) {
  case BroadcastKind::studentApp: return u"app"_s;
  case BroadcastKind::whatsapp: return u"whatsapp"_s;
  default: return email_ ? u"email"_s : u"sms"_s;
  }
}

// One rule for three places: whether the field is drawn, whether send() demands text in it, and
// whether its text is posted.
bool BroadcastScreen::subjectShown() const {
  return kind_ == BroadcastKind::studentApp ||
         ((kind_ == BroadcastKind::students || kind_ == BroadcastKind::employees) && email_);
}

// Returns a reference to a member, so it must not be held across present(), which replaces both
// lists. WhatsApp picks from the same list as SMS.
const std::vector<Json> &BroadcastScreen::templates() const {
  return email_ && kind_ != BroadcastKind::whatsapp ? emailTemplates_ : smsTemplates_;
}

QCoro::Task<Json> BroadcastScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw ApiError(0, u"you are not signed in"_s);
  // Held by the coroutine until all four reads have been awaited, since two of them were started
  // through it.
  auto api = std::make_shared<ErpApi>(*client);
  // the four lists go out together; any one failing leaves all four empty
  auto classes = tryList(api->classes());
  auto sections = tryList(api->sections());
  auto sms = tryTemplates(client->get(u"/api/erp/records/cfg-sms-template?limit=100"_s));
  auto mail = tryTemplates(client->get(u"/api/erp/records/cfg-email-template?limit=100"_s));
  // The awaits run one after another, but the requests were already started above, so the wait is
  // about that of the slowest one. None of the four awaits throws, because the helpers turn
  // failures into nullopt.
  const auto c = co_await std::move(classes);
  const auto s = co_await std::move(sections);
  const auto t = co_await std::move(sms);
  const auto m = co_await std::move(mail);
  Json out = Json::object();
  // After a failure the result is a plain empty object and not an exception, so present() runs
  // with empty lists and the form can still be filled in.
  if (c && s && t && m) {
    out["classes"] = listJson(*c);
    out["sections"] = listJson(*s);
    out["sms"] = listJson(*t);
    out["email"] = listJson(*m);
  }
  co_return out;
}

void BroadcastScreen::present(const Json &data) {
  classes_ = rowsOf(academic::member(data, "classes"));
  sections_ = rowsOf(academic::member(data, "sections"));
  // the sections of no class (a college's batches) come under the class name they give
  for (Json &named : namedClassesOf(sections_)) classes_.push_back(std::move(named));
  smsTemplates_ = rowsOf(academic::member(data, "sms"));
  emailTemplates_ = rowsOf(academic::member(data, "email"));
  drawCompose();
  reloadLog();
}

void BroadcastScreen::growMessage() {
  // four lines high, growing with the text to ten
  const int line = message_->fontMetrics().lineSpacing();
  // The document of a QPlainTextEdit gives its height in lines, not pixels. With a line spacing of
  // 17, six lines give 17 * 6 + 18 = 120 pixels, while two lines are raised to four and give 86.
  // Past ten lines the field scrolls.
  const int lines = std::clamp(int(message_->document()->size().height()), 4, 10);
  message_->setFixedHeight(line * lines + 18);
}

void BroadcastScreen::drawCompose() {
  QWidget *host = compose_->parentWidget();
  // keyboard focus stays on the control that redrew the card
  QString focused;
  // Climbs from the focused widget to the nearest one with a "broadcast" name, as focus may sit on
  // an inner part of a control. The name is kept and not the pointer, because the control may be
  // replaced by a new one of the same name. Focus outside the card can yield a name from elsewhere
  // on the page; the lookup at the end searches the card alone, finds nothing and leaves focus
  // where it is.
  for (QWidget *w = QApplication::focusWidget(); w && w != host; w = w->parentWidget())
    if (w->objectName().startsWith(u"broadcast"_s)) {
      focused = w->objectName();
      break;
    }
  // the text fields and the button outlive the redraw
  for (QWidget *w : {static_cast<QWidget *>(subject_), static_cast<QWidget *>(message_), static_cast<QWidget *>(sendButton_)}) {
    w->hide();
    w->setParent(this);
  }
  clearLayout(compose_);

  if (kind_ == BroadcastKind::students || kind_ == BroadcastKind::employees) {
    auto *segments = new PlatformSegments({u"SMS"_s, u"Email"_s}, email_ ? 1 : 0, [this](int i) {
      // chooseEmail() rebuilds the card that holds this control, so it waits until the control's
      // own handler has returned. With this as context, the call is dropped if the screen is
      // destroyed first. The other pickers that lead to a redraw do the same.
      QTimer::singleShot(0, this, [this, i] { chooseEmail(i == 1); });
    }, host);
    segments->setObjectName(u"broadcastChannel"_s);
    segments->setFocusPolicy(Qt::StrongFocus);
    segments->setAccessibleName(u"Channel"_s);
    compose_->addWidget(segments);
  }
  if (kind_ == BroadcastKind::students) {
    auto *row = new school_config::SwitchRow(u"broadcastOneSection"_s, u"One class and section only"_s, u"Reaches its students and their guardians"_s,
                              oneSection_, {}, host);
    connect(row, &school_config::SwitchRow::toggled, this, [this](bool on) { QTimer::singleShot(0, this, [this, on] { setOneSection(on); }); });
    compose_->addWidget(row);
    if (oneSection_) {
      std::vector<Choice> classChoices;
      for (const Json &c : classes_) classChoices.push_back({textAt(c, "id"), textAt(c, "name")});
      auto *cls = new KvPicker({.label = u"Class"_s, .value = classId_, .choices = classChoices,
                                .onChanged = [this](QString id) { QTimer::singleShot(0, this, [this, id] { chooseClass(id); }); },
                                .labelAbove = true},
                               host);
      cls->combo()->setObjectName(u"broadcastClass"_s);
      compose_->addWidget(cls);
      std::vector<Json> ofClass;
      // Without a chosen class no section matches, and the section picker stays empty.
      for (const Json &s : sections_)
        if (classId_ && classOfSection(s) == *classId_) ofClass.push_back(s);
      // Names are compared as text, so "10" comes before "2"; equal names keep the order of the
      // reply.
      std::stable_sort(ofClass.begin(), ofClass.end(),
                       [](const Json &a, const Json &b) { return textAt(a, "name") < textAt(b, "name"); });
      std::vector<Choice> sectionChoices;
      for (const Json &s : ofClass) sectionChoices.push_back({textAt(s, "id"), u"Section "_s + textAt(s, "name")});
      // The section is stored without a redraw because nothing else in the card depends on it,
      // unlike the class, which decides this list.
      auto *sec = new KvPicker({.label = u"Section"_s, .value = sectionId_, .choices = sectionChoices,
                                .onChanged = [this](QString id) { sectionId_ = id; }, .labelAbove = true},
                               host);
      sec->combo()->setObjectName(u"broadcastSection"_s);
      compose_->addWidget(sec);
    }
  }
  if (kind_ == BroadcastKind::employees) {
    std::vector<Choice> departments;
    // The label serves as the picker's value too; send() translates it to the role. While
    // department_ is unset the hint stands for the whole staff.
    for (const auto &[label, role] : kDepartments) departments.push_back({label, label});
    auto *dep = new KvPicker({.label = u"Department"_s, .value = department_, .choices = departments,
                              .onChanged = [this](QString label) { department_ = label; },
                              .hint = u"All employees"_s, .labelAbove = true},
                             host);
    dep->combo()->setObjectName(u"broadcastDepartment"_s);
    compose_->addWidget(dep);
  }
  if (kind_ != BroadcastKind::studentApp) {
    std::vector<Choice> names;
    // The name is the key by which chooseTemplate() finds the template again, so one without a
    // name cannot be offered.
    for (const Json &t : templates()) {
      const QString name = textAt(t, "name");
      if (!name.isEmpty()) names.push_back({name, name});
    }
    auto *pick = new KvPicker({.label = kind_ == BroadcastKind::whatsapp ? u"WhatsApp template"_s : u"Template (optional)"_s,
                               .value = template_, .choices = names,
                               .onChanged = [this](QString name) { QTimer::singleShot(0, this, [this, name] { chooseTemplate(name); }); },
                               .labelAbove = true},
                              host);
    pick->combo()->setObjectName(u"broadcastTemplate"_s);
    compose_->addWidget(pick);
  }
  if (subjectShown()) {
    const QString label = kind_ == BroadcastKind::studentApp ? u"Title"_s : u"Subject"_s;
    subject_->setAccessibleName(label);
    compose_->addWidget(new FieldLabel(label, subject_, host));
  }
  compose_->addWidget(new FieldLabel(u"Message"_s, message_, host));
  // Taken from sending_ and not fixed, so a redraw during a send, for instance after a channel
  // change, does not enable the button again.
  sendButton_->setText(sending_ ? u"Sending…"_s : u"Send"_s);
  sendButton_->setEnabled(!sending_);
  sendButton_->setMinimumHeight(44);
  compose_->addWidget(sendButton_);
  // The reused widgets were hidden before the rebuild, and a layout does not show a widget that
  // was hidden explicitly.
  message_->show();
  sendButton_->show();
  // When the channel has no subject the field stays a hidden child of the screen with its text,
  // which is back when Email is chosen again.
  subject_->setVisible(subjectShown());
  if (!focused.isEmpty())
    if (auto *w = host->findChild<QWidget *>(focused)) w->setFocus();
}

void BroadcastScreen::drawRange() {
  clearLayout(range_);
  QWidget *host = range_->parentWidget();
  auto *row = new QHBoxLayout;
  row->setSpacing(8);
  auto *from = outlinedButton(KvIcon::bell, from_ ? u"From "_s + isoDate(*from_) : u"From"_s, host);
  // Replaces the icon given to outlinedButton on the line above; the To button does the same.
  from->setIcon(kvKeyIcon(u"calendar"_s, kvColor(Kv::brand)));
  from->setObjectName(u"logFrom"_s);
  connect(from, &QPushButton::clicked, this, [this] { (void)pickDay(true); });
  auto *to = outlinedButton(KvIcon::bell, to_ ? u"To "_s + isoDate(*to_) : u"To"_s, host);
  to->setIcon(kvKeyIcon(u"calendar"_s, kvColor(Kv::brand)));
  to->setObjectName(u"logTo"_s);
  connect(to, &QPushButton::clicked, this, [this] { (void)pickDay(false); });
  row->addWidget(from);
  row->addWidget(to);
  if (from_ || to_) {
    auto *clear = textButton(u"Clear dates"_s, host);
    clear->setObjectName(u"logClearDates"_s);
    connect(clear, &QPushButton::clicked, this,
            [this] { QTimer::singleShot(0, this, [this] { setRange(std::nullopt, std::nullopt); }); });
    row->addWidget(clear);
  }
  row->addStretch(1);
  range_->addLayout(row);
  // The same test is made in fetchLog(), so while this line is visible the log is not requested.
  if (const auto problem = sendRangeError(from_, to_, Clock::now())) {
    QLabel *line = plainLine(*problem, host, Kv::danger, 13);
    line->setObjectName(u"logRangeError"_s);
    range_->addWidget(line);
  }
}

void BroadcastScreen::reloadLog() { (void)logPanel_->reload(); }

QCoro::Task<Json> BroadcastScreen::fetchLog() {
  const auto from = from_;
  const auto to = to_;
  const QString path = sendLogPath(channel(), from, to);
  Json out = Json::object();
  // An unusable range is answered without a request. The flag lets presentLog() tell this empty
  // list from one the server returned.
  if (sendRangeError(from, to, Clock::now())) {
    out["problem"] = true;
    out["rows"] = Json::array();
    co_return out;
  }
  ApiClient *client = sessionClientOf(this);
  if (!client) throw ApiError(0, u"you are not signed in"_s);
  const Json reply = co_await client->get(path);
  out["rows"] = listJson(ApiClient::items(reply));
  co_return out;
}

void BroadcastScreen::presentLog(LoadingPanel &panel, const Json &data) {
  log_ = rowsOf(academic::member(data, "rows"));
  if (log_.empty()) {
    // The type is tested first because get<bool>() throws on other types, and the key is absent
    // from an ordinary result.
    const bool problem = academic::member(data, "problem").is_boolean() && academic::member(data, "problem").get<bool>();
    panel.showEmpty({.text = problem          ? u"Fix the dates above to see the log."_s
                             : !from_ && !to_ ? u"Nothing sent on this channel yet."_s
                                              : u"No messages in these dates."_s,
                     .icon = std::nullopt});
    return;
  }
  auto *list = new QWidget;
  auto *col = new QVBoxLayout(list);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  const int shown = std::min<int>(int(log_.size()), kShownRows);
  for (int i = 0; i < shown; ++i) {
    const Json &row = log_[size_t(i)];
    auto *box = new QWidget;
    auto *lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    const QString created = textAt(row, "created_at");
    const QString head = textAt(row, "audience_label") + u" · "_s + isoDayText(created);
    lines->addWidget(teacher::deskText(head, 14, 700, Kv::ink));
    auto *body = new ClampText(textAt(row, "body"), 2);
    body->setObjectName(u"logBody"_s);
    lines->addWidget(body);
    // With 18 delivered and 20 recipients the line reads "Reached 18 of 20".
    const QString reached = u"Reached "_s + QString::number(countAt(row, "delivered_count")) + u" of "_s +
                            QString::number(countAt(row, "recipient_count"));
    lines->addWidget(plainLine(reached, box, Kv::muted, 12));
    auto *card = new KvCard(box, {}, {14, 12, 14, 12});
    card->setObjectName(u"logRow"_s);
    card->setAccessibleName(head + u", "_s + reached);
    col->addWidget(card);
  }
  panel.setContent(list);
  panel.showContent();
}

// Choosing the current channel again does nothing, which saves a redraw and a log request. The
// template is reset because SMS and Email have separate lists; the typed message stays.
void BroadcastScreen::chooseEmail(bool email) {
  if (email_ == email) return;
  email_ = email;
  template_.reset();
  drawCompose();
  reloadLog();
}

// Class and section are kept when the switch goes off, so turning it on again brings them back.
// send() ignores them while it is off.
void BroadcastScreen::setOneSection(bool on) {
  oneSection_ = on;
  drawCompose();
}

void BroadcastScreen::chooseClass(const QString &id) {
  if (classId_ == id) return;
  classId_ = id;
  // A section belongs to one class, so the old choice must go; otherwise send() could address a
  // section that the picker no longer lists.
  sectionId_.reset();
  drawCompose();
}

// Unlike the picker's own callback this redraws, so a section set from code shows up in the
// picker.
void BroadcastScreen::chooseSection(const QString &id) {
  sectionId_ = id;
  drawCompose();
}

// Passing nullopt returns to all employees.
void BroadcastScreen::chooseDepartment(std::optional<QString> label) {
  department_ = std::move(label);
  drawCompose();
}

void BroadcastScreen::chooseTemplate(const QString &name) {
  template_ = name;
  const auto &list = templates();
  const auto found = std::find_if(list.begin(), list.end(), [&](const Json &t) { return textAt(t, "name") == name; });
  if (found != list.end()) {
    // The smsBody text wins over body. A template with neither leaves the typed message alone;
    // otherwise its text replaces the message, and the field's height follows through textChanged.
    QString text = textAt(*found, "smsBody");
    if (text.isEmpty()) text = textAt(*found, "body");
    if (!text.isEmpty()) message_->setPlainText(text);
    const QString subject = textAt(*found, "subject");
    // Fills the subject only if it is blank, so a typed one is not overwritten.
    if (!subject.isEmpty() && subject_->text().trimmed().isEmpty()) subject_->setText(subject);
  }
  drawCompose();
}

// Both dates are stored before either step runs, so the warning line and the log request judge the
// same range.
void BroadcastScreen::setRange(std::optional<QDate> from, std::optional<QDate> to) {
  from_ = from;
  to_ = to;
  drawRange();
  reloadLog();
}

QCoro::Task<void> BroadcastScreen::pickDay(bool from) {
  const QDate today = Clock::today();
  // Each date bounds the choice of the other: To cannot be picked before From, nor From after To.
  // With today the 20th and To on the 10th, the From picker ends on the 10th and opens there if no
  // From is set.
  const QDate first = !from && from_ ? *from_ : kFirstLogDay;
  QDate last = today;
  if (from && to_ && *to_ < today) last = *to_;
  QDate shown = (from ? from_ : to_).value_or(last);
  // std::clamp needs its lower bound not above its upper one. If From is the 12th while today is
  // the 10th, picking To would start after it ends, so both bounds become the 10th.
  const QDate lo = first > last ? last : first;
  shown = std::clamp(shown, lo, last);
  QPointer self(this);
  const DatePickArgs args = dateArgs(shown, lo, last, from ? u"Sent from"_s : u"Sent up to"_s);
  const std::optional<QDate> picked = co_await pickDate(this, args);
  // The screen may be destroyed while the picker is open, so self is tested before any member is
  // used. A cancelled picker leaves the range as it was.
  if (!self || !picked) co_return;
  if (from)
    setRange(*picked, to_);
  else
    setRange(from_, *picked);
}

// Checks run before any state changes, so a refused send leaves the form as it was and shows one
// message. sending_ keeps a second click or Enter from posting twice while a send is under way.
QCoro::Task<void> BroadcastScreen::send() {
  if (sending_) co_return;
  // Trimmed, so a message of spaces and line breaks counts as empty.
  const QString message = message_->toPlainText().trimmed();
  const QString typedSubject = subject_->text().trimmed();
  const QString chosen = template_.value_or(QString());
  if (kind_ == BroadcastKind::whatsapp && chosen.isEmpty()) {
    showSnack(this, u"Please select a WhatsApp template"_s);
    co_return;
  }
  if (message.isEmpty()) {
    showSnack(this, u"Please enter the message"_s);
    co_return;
  }
  if (subjectShown() && typedSubject.isEmpty()) {
    showSnack(this, kind_ == BroadcastKind::studentApp ? u"Please enter a title"_s : u"Please enter a subject"_s);
    co_return;
  }
  if (kind_ == BroadcastKind::students && oneSection_ && (!sectionId_ || sectionId_->isEmpty())) {
    showSnack(this, u"Please pick the class and section to message"_s);
    co_return;
  }
  // The audience when nothing narrower applies; the app and WhatsApp kinds always use it.
  QString type = u"role"_s, value = u"student"_s, label = u"All students"_s;
  if (kind_ == BroadcastKind::students && oneSection_) {
    type = u"section"_s;
    // Safe to dereference because the check above returned if no section was chosen.
    value = *sectionId_;
    const auto cls = std::find_if(classes_.begin(), classes_.end(), [&](const Json &c) { return classId_ && textAt(c, "id") == *classId_; });
    const auto sec = std::find_if(sections_.begin(), sections_.end(), [&](const Json &s) { return textAt(s, "id") == value; });
    // The label is text for the log row, such as "Grade 5 — Section B" for a class named Grade 5.
    // If the class is not found, the word "Class" takes its place.
    label = (cls != classes_.end() ? textAt(*cls, "name") : u"Class"_s) + u" — Section "_s +
            (sec != sections_.end() ? textAt(*sec, "name") : QString());
  } else if (kind_ == BroadcastKind::employees) {
    value = u"staff"_s;
    label = u"All employees"_s;
    // Choosing "Accounts", for example, sends to the role "accountant" under the label "Accounts
    // department".
    for (const auto &[name, role] : kDepartments)
      if (department_ && *department_ == name) {
        value = role;
        label = name + u" department"_s;
      }
  }
  // the subject goes only where the channel shows it: a subject left from the e-mail choice
  // is not sent with an SMS
  const QString subject = kind_ == BroadcastKind::whatsapp ? chosen : subjectShown() ? typedSubject : QString();
  // Copied before the request, as the channel can be switched while it runs; the message shown
  // afterwards must name the one that was used.
  const QString key = channel();
  // For WhatsApp the chosen template's name is posted both as template and as subject.
  const Json body = outboundBody(label, type, value, message, key, subject, chosen);

  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  // The page can be closed during the request, while the coroutine runs on. From the await until
  // self has been tested, only locals may be used.
  QPointer self(this);
  QPointer<QWidget> near(window());
  sending_ = true;
  sendButton_->setText(u"Sending…"_s);
  sendButton_->setEnabled(false);
  std::optional<QString> problem;
  Json reply;
  try {
    ApiClient &writer = once(this, *client);
    reply = co_await writer.post(u"/api/comm/outbound"_s, body);
  } catch (const ApiError &e) {
    // The error's own message is preferred; a blank one is replaced by the general sentence.
    problem = e.message.trimmed().isEmpty() ? u"Couldn't send the message"_s : e.message;
  } catch (...) {
    problem = u"Couldn't send the message"_s;
  }
  // the snack bar belongs to the window, which outlives the page
  QWidget *snackHost = self ? static_cast<QWidget *>(self.data()) : near.data();
  if (problem) {
    if (snackHost) showSnack(snackHost, *problem);
  } else if (snackHost) {
    const QString counts = QString::number(countAt(reply, "delivered_count")) + u" of "_s +
                           QString::number(countAt(reply, "recipient_count")) + u" recipients"_s;
    // The post succeeded here too, but the wording differs: for SMS with 18 of 20 it reads "No SMS
    // provider connected — delivered in-app to 18 of 20 recipients".
    if (textAt(reply, "provider_status") == u"not_configured")
      showSnack(snackHost, u"No "_s + key.toUpper() + u" provider connected — delivered in-app to "_s + counts);
    else
      showSnack(snackHost, u"Sent to "_s + counts);
  }
  // The result has been shown by now, even if the page is gone; what follows touches members and
  // needs it alive.
  if (!self) co_return;
  sending_ = false;
  sendButton_->setText(u"Send"_s);
  sendButton_->setEnabled(true);
  // After a failure the text stays for another try. After success only the message is cleared,
  // while subject, template and audience remain for the next one, and the log is read again to
  // include the new row.
  if (!problem) {
    message_->clear();
    reloadLog();
  }
}

} // namespace kavrel::messages
