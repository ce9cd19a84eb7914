/*
 * Runs one chat page in two modes: tutor questions go to tutorAsk(), assistant questions to ask(),
 * and both feed the same messages. The page is drawn from messages_, conversationId_, busy_,
 * failed_, quota_ and notice_, so code here changes that state first and calls redraw() after.
 * busy_ holds back a second question while one is out, and ticket_ numbers the waits so that a
 * reply the user gave up on is dropped. send(), history() and openConversation() can outlive a
 * closed page, so they test a QPointer after waiting, before they touch members.
 */
#include "features/ai_assist/ai_chat_screen.h"

#include "core/values/month_names.h"
#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/session/role_key.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "features/ai_assist/answer_view.h"
#include "features/ai_assist/upgrade_sheet.h"
#include "features/common/app_scope.h"
#include "features/common/bottom_sheet.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_panel.h"
#include "features/common/once_writes.h"
#include "features/common/platform_widgets.h"
#include "features/common/screen_kit.h"
#include "features/common/tap_frame.h"
#include "features/homework/homework_kit.h"
#include "platform/dialog_wait.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::ai_assist {

using academic::textAt;

namespace {

constexpr Argb accent = opaque(0x0A55EB);

// One opener shared by the screens, created at the first call, so it can be asked for before
// setBoardOpener() has run and is then simply empty.
AiChatScreen::BoardOpener &boardOpener() {
  static AiChatScreen::BoardOpener opener;
  return opener;
}

QString nowClock() { return clockText(Clock::now().time()); }

Session *sessionOf(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  return scope ? scope->session : nullptr;
}

// The question box: Enter sends, Shift+Enter starts a new line; one to four lines high.
class ChatInput : public QPlainTextEdit {
public:
  std::function<void()> onSubmit;
  explicit ChatInput(QWidget *parent) : QPlainTextEdit(parent) {
    setObjectName(u"chatInput"_s);
    setPlaceholderText(u"Ask anything..."_s);
    setAccessibleName(u"Ask anything"_s);
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { fit(); });
    fit();
  }

protected:
  // Return and the keypad's Enter are both taken here and not passed on, so no line break is added
  // to a question being sent; with Shift the key reaches the base class, which breaks the line.
  void keyPressEvent(QKeyEvent *e) override {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & Qt::ShiftModifier)) {
      if (onSubmit) onSubmit();
      return;
    }
    QPlainTextEdit::keyPressEvent(e);
  }

private:
  // Runs at construction and on each text change. Seven lines clamp to 4, giving four line
  // spacings plus 18 pixels, and the rest scrolls; an empty box still counts as one line.
  void fit() {
    const int lines = std::clamp(document()->lineCount(), 1, 4);
    setFixedHeight(fontMetrics().lineSpacing() * lines + 18);
  }
};

// A bubble no wider than 80% of the row, on the right for the user's question.
class BubbleRow : public QWidget {
public:
  BubbleRow(QWidget *bubble, bool mine, QWidget *parent) : QWidget(parent), bubble_(bubble) {
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    if (mine) line->addStretch(1);
    line->addWidget(bubble);
    if (!mine) line->addStretch(1);
  }

protected:
  void resizeEvent(QResizeEvent *e) override {
    // The limit follows the row: a width of 1000 allows 800, while 100 would give 80 and is raised
    // to 120, so a very narrow row does not crush the text.
    bubble_->setMaximumWidth(std::max(120, int(width() * 0.8)));
    QWidget::resizeEvent(e);
  }

private:
  QWidget *bubble_;
};

QWidget *bubble(const ChatMessage &m, QWidget *parent) {
  auto *box = new QWidget(parent);
  box->setObjectName(m.mine ? u"questionBubble"_s : u"answerBubble"_s);
  box->setAttribute(Qt::WA_StyledBackground);
  // The id selector keeps background and border on the bubble itself; a bare rule would spread to
  // the labels inside it. It matches the object name set above, so the two must change together.
  box->setStyleSheet(m.mine ? u"#questionBubble { background: #0A55EB; border-radius: 14px; }"_s
                            : u"#answerBubble { background: white; border: 1px solid #E3EAF8; border-radius: 14px; }"_s);
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(12, 9, 12, 7);
  col->setSpacing(3);
  if (m.mine) {
    auto *text = plainLine(m.text, box, Kv::white, 14);
    text->setObjectName(u"questionText"_s);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    col->addWidget(text);
  } else {
    col->addWidget(new AnswerView(m.text, box));
  }
  if (!m.at.isEmpty()) {
    auto *at = plainLine(m.at, box, m.mine ? opaque(0xDCE6FD) : Kv::muted, 10.5);
    at->setObjectName(u"messageTime"_s);
    at->setAlignment(Qt::AlignRight);
    col->addWidget(at);
  }
  return new BubbleRow(box, m.mine, parent);
}

// The past conversations, read anew each time the sheet opens; a tap closes it with the item.
class ConversationSheet : public BottomSheet {
public:
  ConversationSheet(QWidget *parent, std::optional<QString> current) : BottomSheet(parent, 0.7), current_(std::move(current)) {
    setObjectName(u"conversationSheet"_s);
    auto *col = new QVBoxLayout(body());
    col->setContentsMargins(16, 12, 16, 16);
    auto *heading = new QLabel(u"Your conversations"_s, body());
    heading->setTextFormat(Qt::PlainText);
    applyHead(heading, Kv::head(16));
    col->addWidget(heading);
    panel_ = new LoadingPanel([this] { return fetchList(); }, [this](LoadingPanel &p, const Json &d) { present(p, d); }, body());
    panel_->setFailureSentence(u"Couldn't load your conversations."_s);
    panel_->setRetry(QString(), RetryShape::none);
    panel_->setRefreshable(false);
    auto *rows = new QWidget(panel_);
    rows_ = new QVBoxLayout(rows);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(2);
    panel_->setContent(rows);
    col->addWidget(panel_, 1);
  }
  LoadingPanel *panel() const { return panel_; }

private:
  QCoro::Task<Json> fetchList() {
    Session *session = sessionOf(this);
    // Throwing matters here: an empty array would make present() claim there are no conversations.
    if (!session) throw ApiError(0, ApiError::noAnswer);
    const std::vector<Json> items = co_await session->api.ai.tutorConversations();
    Json out = Json::array();
    for (const Json &i : items) out.push_back(i);
    co_return out;
  }
  void present(LoadingPanel &panel, const Json &items) {
    clearLayout(rows_);
    if (items.empty()) {
      panel.showEmpty({.text = u"No conversations yet."_s, .icon = std::nullopt});
      return;
    }
    // The first 20 are shown in the order received; with 25 conversations the last five are left
    // out.
    for (size_t i = 0; i < items.size() && i < 20; ++i) {
      const Json item = items[i];
      auto *icon = new PlatformIconBox(u"communication"_s, 20, rows_->parentWidget());
      const bool open = current_ && textAt(item, "id") == *current_;
      icon->setProperty("open", open);
      icon->setStyleSheet(open ? u"color: #0A55EB;"_s : u"color: #6B7690;"_s);
      // The tapped item leaves the sheet as JSON text, which history() parses back. The lambda
      // holds its own copy, since items may be gone by the time of the tap.
      auto *row = new PlatformRow({.title = conversationTitle(item), .subtitle = conversationDay(item),
                                   .onTap = [this, item] { finishWith(QString::fromStdString(item.dump())); }, .leading = icon},
                                  rows_->parentWidget());
      row->setObjectName(open ? u"openConversation"_s : u"conversationRow"_s);
      rows_->addWidget(row);
    }
    rows_->addStretch(1);
  }
  std::optional<QString> current_;
  LoadingPanel *panel_;
  QVBoxLayout *rows_;
};

} // namespace

// showHistory is true here, which gives this assistant-mode chat the conversation and new-chat
// buttons that tutor mode has without it.
ChatArgs teacherAssistantArgs() {
  return {AiMode::assistant, u"AI Assistant"_s,
          u"Answers from your timetable, classes and assignments — and helps you plan, explain and draft."_s,
          {u"Which of my classes has the most overdue assignments?"_s, u"Plan a 40-minute lesson on the topic I'm teaching next."_s,
           u"Explain photosynthesis for Class 7 with an everyday analogy."_s, u"Write three exit-ticket questions on fractions."_s,
           u"Which students in my classes were absent most this month?"_s, u"Draft a note to parents about the upcoming unit test."_s},
          true};
}

// Titled a tutor but run in assistant mode, so questions go through ask() with a persona. With no
// suggestions, the opening page has just the greeting.
ChatArgs teacherTutorArgs() {
  return {AiMode::assistant, u"AI Tutor"_s, u"Your AI teaching assistant — it answers from your own classes."_s, {}, false};
}

// The one opening in tutor mode: showHistory is false, yet the constructor adds the history
// buttons for the mode itself, and fetch() requests no allowance.
ChatArgs studentTutorArgs() {
  return {AiMode::tutor, u"AI Tutor"_s,
          u"Ask anything about what you're studying — it answers from your course material where it can."_s,
          {u"Explain photosynthesis in simple words"_s, u"How do I solve a quadratic equation?"_s,
           u"Summarise the causes of the French Revolution"_s, u"Give me three tips to improve my essay writing"_s},
          false};
}

ChatArgs parentTutorArgs() {
  return {AiMode::assistant, u"AI Tutor"_s, assistantBlurb(u"parent"_s), assistantPrompts(u"parent"_s), false};
}

ChatArgs roleAssistantArgs(const QString &roleKey) {
  return {AiMode::assistant, u"AI Assistant"_s, assistantBlurb(roleKey), assistantPrompts(roleKey), false};
}

// Set this before building a screen: the constructor decides once whether the bar gets its board
// button, whereas drawIntro() asks again at each redraw.
void AiChatScreen::setBoardOpener(BoardOpener opener) { boardOpener() = std::move(opener); }

// Draws the greeting at once, before fetch() has answered. redraw() must stay last, because it
// uses chip_, noticeLine_, column_ and sendButton_, which hold no valid pointer until they are
// assigned here.
AiChatScreen::AiChatScreen(ChatArgs args, QWidget *parent) : LoadingScreen(parent), args_(std::move(args)) {
  setObjectName(u"aiChatScreen"_s);
  setRefreshable(false);
  QList<QWidget *> actions;
  chip_ = new KvChip({}, KvTone::neutral, this);
  chip_->setObjectName(u"quotaChip"_s);
  chip_->setType(12);
  chip_->hide();
  actions << chip_;
  const bool tutor = args_.mode == AiMode::tutor;
  QPointer self(this);
  if (tutor && boardOpener()) {
    board_ = kvBarButton(KvIcon::sparkles, u"teachOnBoard"_s, u"Teach me on the board"_s, this);
    board_->setIcon(kvKeyIcon(u"smart-board"_s, kvColor(Kv::ink)));
    connect(board_, &QToolButton::clicked, this, [this] { openBoard(); });
    actions << board_;
  }
  if (tutor || args_.showHistory) {
    history_ = kvBarButton(KvIcon::menu, u"conversations"_s, u"Your conversations"_s, this);
    history_->setIcon(kvKeyIcon(u"communication"_s, kvColor(Kv::ink)));
    connect(history_, &QToolButton::clicked, this, [self] {
      if (self) self->history();
    });
    newChat_ = kvBarButton(KvIcon::plus, u"newChat"_s, u"New chat"_s, this);
    connect(newChat_, &QToolButton::clicked, this, [this] { newChat(); });
    actions << history_ << newChat_;
  }
  setHeader(new KvAppBar({.title = args_.title, .actions = actions, .showAi = false}, this));

  auto *page = new QWidget(this);
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  noticeLine_ = plainLine(QString(), page, Kv::warnText, 12.5, 500);
  noticeLine_->setObjectName(u"providerNotice"_s);
  noticeLine_->setAttribute(Qt::WA_StyledBackground);
  noticeLine_->setStyleSheet(u"background: #FFFBEB; padding: 8px 14px;"_s);
  noticeLine_->hide();
  col->addWidget(noticeLine_);
  scroll_ = new QScrollArea(page);
  scroll_->setObjectName(u"chatScroll"_s);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto *inner = new QWidget(scroll_);
  column_ = new QVBoxLayout(inner);
  column_->setContentsMargins(14, 14, 14, 14);
  column_->setSpacing(10);
  scroll_->setWidget(inner);
  col->addWidget(scroll_, 1);

  auto *bar = new QWidget(page);
  bar->setObjectName(u"inputBar"_s);
  auto *line = new QHBoxLayout(bar);
  line->setContentsMargins(12, 8, 12, 10);
  line->setSpacing(8);
  auto *input = new ChatInput(bar);
  // A std::function is not a signal connection, so Qt does not drop it with the screen; the
  // QPointer covers that case. Enter still arrives here while a reply is awaited, and send() turns
  // it away through busy_.
  input->onSubmit = [self] {
    if (self) self->send(self->input_->toPlainText());
  };
  input_ = input;
  line->addWidget(input_, 1);
  sendButton_ = new QPushButton(u"Send"_s, bar);
  sendButton_->setObjectName(u"sendQuestion"_s);
  sendButton_->setAccessibleName(u"Send"_s);
  sendButton_->setProperty("kind", u"filled"_s);
  sendButton_->setIcon(kvKeyIcon(u"arrow-forward"_s, Qt::white));
  connect(sendButton_, &QPushButton::clicked, this, [self] {
    if (self) self->send(self->input_->toPlainText());
  });
  line->addWidget(sendButton_, 0, Qt::AlignBottom);
  col->addWidget(bar);
  setContent(page);
  setTabOrder(input_, sendButton_);
  redraw();
}

QString AiChatScreen::persona() const {
  Session *s = sessionOf(this);
  return assistantPersonaFor(s ? s->role() : std::nullopt, s && s->enteredSchool().has_value());
}

// Same inputs as persona() plus a true flag. The allowance request and the upgrade sheet both use
// this form, so they refer to the same persona.
QString AiChatScreen::trialPersona() const {
  Session *s = sessionOf(this);
  return assistantPersonaFor(s ? s->role() : std::nullopt, s && s->enteredSchool().has_value(), true);
}

QString AiChatScreen::greeting() const {
  Session *s = sessionOf(this);
  return greetingFor(s && s->user() ? s->user()->fullName : std::nullopt, args_.blurb);
}

// The provider check and the allowance go out together; neither failure shows anything.
QCoro::Task<Json> AiChatScreen::fetch() {
  Session *session = sessionOf(this);
  Json out = Json::object();
  if (!session) co_return out;
  AiApi ai(session->api.client);
  // A QCoro task starts when it is called, so creating both before the first co_await lets the
  // requests overlap; awaiting here at once would run them in turn.
  auto provider = ai.provider();
  std::optional<QCoro::Task<std::optional<AiQuota>>> quota;
  // the allowance is a school's: the platform's console, in no school, has none to ask
  const bool inSchool = session->membership() || session->enteredSchool();
  if (args_.mode == AiMode::assistant && inSchool) quota.emplace(ai.quota(trialPersona()));
  try {
    out["provider"] = co_await std::move(provider);
  } catch (...) {
  }
  if (quota) {
    const std::optional<AiQuota> q = co_await std::move(*quota);
    if (q) out["quota"] = Json{{"limit", q->limit}, {"remaining", q->remaining}, {"locked", q->locked}, {"unlimited", q->unlimited}};
  }
  co_return out;
}

// Messages are not part of the loaded data, so a question asked before this arrives survives the
// redraw. Once quota_ is set, later loads leave it alone and an answer in send() is what replaces
// it.
void AiChatScreen::present(const Json &data) {
  notice_ = providerNotice(academic::member(data, "provider"));
  // an allowance that came with an answer meanwhile is newer than the one read at opening
  if (!quota_) {
    try {
      quota_ = AiQuota::tryParse(academic::member(data, "quota"));
    } catch (...) {
    }
  }
  redraw();
}

// Puts the question on the page first, then asks, and commits the reply at the end. The text comes
// by value because the coroutine can run on after the caller's string is gone. Blank text, a
// pending wait or a missing session ends it before anything changes.
QCoro::Task<void> AiChatScreen::send(QString text) {
  text = text.trimmed();
  if (text.isEmpty() || busy_) co_return;
  Session *session = sessionOf(this);
  if (!session) co_return;
  messages_.push_back({nowClock(), true, text});
  busy_ = true;
  failed_ = false;
  input_->clear();
  redraw();
  toBottom();
  // Takes a number for this wait. If ticket_ was 4, this send holds 5; cancelWait() makes it 6,
  // and the reply to 5 is then ignored although it may still arrive.
  const quint64 ticket = ++ticket_;
  QPointer self(this);
  // Stays empty on failure, which keeps a failed request apart from a reply without text: the
  // latter becomes "(no answer)" and counts as an answer.
  std::optional<QString> answer;
  // Held apart from conversationId_ until the reply is accepted, so a failed or cancelled question
  // does not change which conversation the next one joins.
  std::optional<QString> nextId = conversationId_;
  try {
    AiApi ai(once(this, session->api.client));
    if (args_.mode == AiMode::tutor) {
      const Json reply = co_await ai.tutorAsk(conversationId_, text);
      if (const Json &id = academic::member(reply, "conversation_id"); !id.is_null()) nextId = textOf(id);
      const Json &got = academic::member(reply, "answer");
      answer = got.is_null() ? u"(no answer)"_s : textOf(got);
    } else {
      const AssistantAnswer a = co_await ai.ask(persona(), text, conversationId_);
      if (!a.conversationId.isEmpty()) nextId = a.conversationId;
      answer = a.answer.isEmpty() ? u"(no answer)"_s : a.answer;
      // This write comes ahead of the general check below, so it needs its own test for a closed
      // page or a stale ticket. An answer without an allowance keeps the old one.
      if (self && ticket == ticket_ && a.quota) quota_ = a.quota;
    }
  } catch (...) {
  }
  if (!self || ticket != ticket_) co_return; // closed, or the user stopped waiting
  if (!answer) {
    // The question stays in messages_ and the failure line appears under it. busy_ has to drop
    // before redraw(), because drawMessages() tests busy_ ahead of failed_.
    failed_ = true;
    busy_ = false;
    redraw();
    toBottom();
    co_return;
  }
  conversationId_ = nextId;
  messages_.push_back({nowClock(), false, *answer});
  redraw();
  toBottom();
  // With a locked allowance, busy_ stays true while the sheet is open, so no question, new chat or
  // history gets in underneath it.
  if (quota_ && quota_->locked) {
    const QString trial = trialPersona();
    const std::optional<AiQuota> spent = quota_;
    co_await showUpgradeSheet(this, trial, spent);
    if (!self || ticket != ticket_) co_return;
  }
  busy_ = false;
  redraw();
  toBottom();
}

// Lets the user pick from ConversationSheet and hands the item on. The sheet is a child of this
// page and goes with it, hence the QPointer on it too. Closing without a pick gives no value, and
// nothing changes.
QCoro::Task<void> AiChatScreen::history() {
  if (busy_) co_return;
  QPointer self(this);
  QPointer<ConversationSheet> sheet = new ConversationSheet(this, conversationId_);
  sheet->panel()->reload();
  co_await openAndWait(sheet);
  std::optional<QVariant> picked = sheet ? sheet->value() : std::nullopt;
  if (sheet) sheet->deleteLater();
  if (!self || !picked) co_return;
  const std::optional<Json> item = tryParseJson(picked->toString().toStdString());
  if (!item) co_return;
  co_await openConversation(*item);
}

// Shares busy_ and ticket_ with send(), so the two cannot overlap and cancelWait() drops this read
// the same way. Messages already on the page stay up while it runs.
QCoro::Task<void> AiChatScreen::openConversation(Json item) {
  Session *session = sessionOf(this);
  if (!session || busy_) co_return;
  const QString id = textAt(item, "id");
  busy_ = true;
  failed_ = false;
  redraw();
  const quint64 ticket = ++ticket_;
  QPointer self(this);
  std::optional<std::vector<Json>> rows;
  try {
    rows = co_await session->api.family.tutorMessages(id);
  } catch (...) {
  }
  if (!self || ticket != ticket_) co_return;
  // The id and the messages change together, so the next question goes to the conversation on the
  // page; after a failed read both stay as they were.
  if (rows) {
    conversationId_ = id;
    messages_.clear();
    for (const Json &r : *rows)
      messages_.push_back({clockOf(textAt(r, "created_at")), textAt(r, "role") == u"user", textAt(r, "content")});
  } else {
    failed_ = true;
  }
  busy_ = false;
  redraw();
  toBottom();
}

// Dropping the id makes the next question go out without a conversation. Refusing while busy means
// no reply is pending, so ticket_ can stay as it is; the allowance and the notice are kept.
void AiChatScreen::newChat() {
  if (busy_) return;
  conversationId_.reset();
  messages_.clear();
  failed_ = false;
  redraw();
}

void AiChatScreen::openBoard() {
  const QString topic = input_->toPlainText().trimmed();
  input_->clear();
  if (boardOpener()) boardOpener()(this, topic);
}

// The request itself is not stopped; raising ticket_ makes its reply stale. A question already
// sent stays in the chat without an answer or a failure line, and Send works again at once.
void AiChatScreen::cancelWait() {
  if (!busy_) return;
  ++ticket_;
  busy_ = false;
  redraw();
}

// Brings the bar in line with quota_, notice_ and busy_. The input box is left enabled, so the
// next question can be typed during a wait.
void AiChatScreen::syncBar() {
  if (quota_) {
    if (const std::optional<QuotaChip> chip = quotaChip(*quota_)) {
      chip_->setLabel(chip->text);
      chip_->setColors({chip->bg, chip->fg});
      chip_->show();
    } else {
      chip_->hide();
    }
  } else {
    chip_->hide();
  }
  noticeLine_->setText(notice_.value_or(QString()));
  noticeLine_->setVisible(notice_.has_value());
  for (QWidget *b : {static_cast<QWidget *>(history_), static_cast<QWidget *>(newChat_)})
    if (b) b->setEnabled(!busy_);
  sendButton_->setEnabled(!busy_);
}

// Rebuilds the column from scratch, so widgets inside it must not be kept by pointer between
// calls. The closing stretch keeps a short chat at the top.
void AiChatScreen::redraw() {
  syncBar();
  clearLayout(column_);
  if (messages_.empty()) drawIntro();
  else drawMessages();
  column_->addStretch(1);
}

void AiChatScreen::drawIntro() {
  QWidget *host = column_->parentWidget();
  column_->addWidget(bubble({QString(), false, greeting()}, host));
  if (args_.mode == AiMode::tutor && boardOpener()) {
    auto *card = new PlatformRow({.icon = KvIcon::sparkles, .title = u"Teach me on the board"_s,
                                  .subtitle = u"The AI teacher writes, draws and explains out loud in your language. Open a page or a photo and ask about any part of it."_s,
                                  .trailing = nullptr, .onTap = [this] { openBoard(); }},
                                 host);
    card->setObjectName(u"boardCard"_s);
    column_->addWidget(card);
  }
  if (!args_.suggestions.isEmpty()) {
    // one tappable line each, wrapped, so a long question fits a narrow window
    auto *chips = new QWidget(host);
    chips->setObjectName(u"suggestions"_s);
    auto *list = new QVBoxLayout(chips);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(8);
    QPointer self(this);
    for (const QString &s : args_.suggestions) {
      // send() takes its own copy of the text, which matters because its redraw clears this chip
      // while the tap is still being handled.
      auto *chip = new TapFrame([self, s] {
        if (self) self->send(s);
      }, chips);
      chip->setObjectName(u"suggestion"_s);
      chip->setAccessibleName(s);
      chip->setTileLook({}, 14);
      chip->setEnabled(!busy_);
      auto *line = new QVBoxLayout(chip);
      line->setContentsMargins(12, 8, 12, 8);
      line->addWidget(plainLine(s, chip, accent, 13, 600));
      list->addWidget(chip);
    }
    column_->addWidget(chips);
  }
}

void AiChatScreen::drawMessages() {
  QWidget *host = column_->parentWidget();
  for (const ChatMessage &m : messages_) column_->addWidget(bubble(m, host));
  if (busy_) {
    auto *wait = new homework::AiWait(host);
    wait->start(u"Thinking…"_s);
    connect(wait, &homework::AiWait::cancelled, this, [this] { cancelWait(); });
    column_->addWidget(wait);
  } else if (failed_) {
    auto *box = plainLine(u"The tutor couldn't answer just then. Try asking again."_s, host, opaque(0xB91C1C), 13, 500);
    box->setObjectName(u"askFailed"_s);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(u"background: #FEF2F2; border-radius: 10px; padding: 10px 12px;"_s);
    column_->addWidget(box);
  }
}

void AiChatScreen::toBottom() {
  QPointer self(this);
  // The zero delay lets the event loop lay out the new bubbles first; read straight after
  // redraw(), maximum() could still be that of the old content.
  QTimer::singleShot(0, this, [self] {
    if (!self || !self->isVisible()) return;
    QScrollBar *bar = self->scroll_->verticalScrollBar();
    // With no start value set, the slide begins where the bar stands.
    auto *slide = new QPropertyAnimation(bar, "value", bar);
    slide->setDuration(220);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->setEndValue(bar->maximum());
    slide->start(QAbstractAnimation::DeleteWhenStopped);
  });
}

} // namespace kavrel::ai_assist
