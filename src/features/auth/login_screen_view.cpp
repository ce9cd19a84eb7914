// The layout of the sign-in screen and its rendering from the state.
#include "login_screen.h"

#include "core/session/session.h"
#include "demo_accounts.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "login_parts.h"
#include "portal_cards.h"
#include "school_lock_banner.h"
#include "sign_in_backdrop.h"
#include "features/common/plain_text.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace kavrel::auth {

using namespace Qt::StringLiterals;

namespace {

// The sign-in card: the theme's card box, radius 22, as a sheet with a white rim.
class CardFrame : public QWidget {
public:
  explicit CardFrame(QWidget *parent) : QWidget(parent) { setObjectName(u"signInCard"_s); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The same 8, 4, 8 and 16 open the sums in buildCard()'s margins; change both together, or the
    // contents shift against the painted box.
    const QRectF box = QRectF(rect()).adjusted(8, 4, -8, -16);
    paintCardBox(p, box, Kv::cardBox({.radius = 22, .rim = Kv::white, .sheet = true}), 16);
  }
};

// Gives the link 6 of margin on each side and returns it as a plain QPushButton, so callers
// connect to clicked as with any button.
QPushButton *linkButton(const QString &text, const QString &name, Qt::Alignment align, QWidget *parent) {
  auto *b = new WrapLink(text, align, QMargins(6, 6, 6, 6), parent);
  b->setObjectName(name);
  return b;
}

} // namespace

// Creates the widgets once and leaves their state-dependent texts and visibility to render(). The
// session must be alive at this point, because buildCard() dereferences session_ for the banner.
void LoginScreen::build() {
  // Made before the scroll area, because later siblings stack on top: the backdrop has to lie
  // beneath the form.
  backdrop_ = new LoginBackdrop(this);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(u"loginScroll"_s);
  scroll_->setFrameShape(QFrame::NoFrame);
  // Lets the page follow the viewport's width and grow to its height, which the stretch above the
  // bottom scene relies on.
  scroll_->setWidgetResizable(true);
  // The page goes into the scroll area empty and every part is made on its final parent: under
  // the application's style sheet a widget that changes parent is styled again, with all it holds.
  auto *page = new QWidget;
  page->setObjectName(u"loginPage"_s);
  page->setAttribute(Qt::WA_TranslucentBackground);
  scroll_->setWidget(page);
  // the backdrop shows through; no style sheet of its own here, which would re-style the whole page
  page->setAutoFillBackground(false);
  scroll_->viewport()->setAutoFillBackground(false);
  // The viewport can change width while the screen does not, so resizeEvent() alone would miss it;
  // eventFilter() catches this case.
  scroll_->viewport()->installEventFilter(this);
  auto *pageLayout = new QVBoxLayout(page);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  pageLayout->setSpacing(0);

  column_ = new QWidget(page);
  auto *col = new QVBoxLayout(column_);
  col->setContentsMargins(18, 24, 18, 0);
  col->setSpacing(10);
  col->addWidget(new Wordmark(250, column_), 0, Qt::AlignHCenter);
  col->addSpacing(6);
  tabs_ = new TopTabs(column_);
  connect(tabs_, &TopTabs::chosen, this, &LoginScreen::chooseTab);
  col->addWidget(tabs_);

  loginSection_ = new QWidget(column_);
  auto *login = new QVBoxLayout(loginSection_);
  login->setContentsMargins(0, 0, 0, 0);
  login->setSpacing(0);
  login->addWidget(buildCard(loginSection_));
  login->addWidget(groupLabel(u"Your school"_s, loginSection_));
  // The school grid gets a card for each role in the table and keeps them, unlike the demo grid,
  // which render() refills as the offered roles change.
  QStringList everyRole;
  for (const auto &p : portals()) everyRole.append(p.role);
  schoolPortals_ = new PortalCards(everyRole, loginSection_);
  schoolPortals_->setObjectName(u"portals-school"_s);
  // The flag tells pickPortal() which grid was used; the demo grid passes true.
  connect(schoolPortals_, &PortalCards::picked, this, [this](const QString &role) { pickPortal(role, false); });
  login->addWidget(schoolPortals_);
  col->addWidget(loginSection_);

  demoSection_ = buildDemo(column_);
  col->addWidget(demoSection_);

  noticeLabel_ = plainLabel({}, column_);
  noticeLabel_->setObjectName(u"loginNotice"_s);
  noticeLabel_->setAlignment(Qt::AlignCenter);
  noticeLabel_->setWordWrap(true);
  noticeLabel_->setFont(kvFont(12.5));
  noticeLabel_->setStyleSheet(u"color: %1; padding: 8px 0;"_s.arg(kvCss(Kv::muted)));
  col->addWidget(noticeLabel_);

  // centred between stretches rather than by alignment: a box lays out an aligned item's
  // wrapped text at the page's whole width, so the column came out shorter than its text
  auto *centre = new QHBoxLayout;
  centre->addStretch(1);
  centre->addWidget(column_);
  centre->addStretch(1);
  pageLayout->addLayout(centre);
  // Takes up the spare height, so the scene stays at the bottom edge when the form is shorter than
  // the window.
  pageLayout->addStretch(1);
  pageLayout->addWidget(new LearningScene(196, page));
  // hidden until render() shows what the state asks for, so the first layout pass skips them
  for (QWidget *w : std::initializer_list<QWidget *>{demoSection_, noticeLabel_, schoolCode_, idNumber_}) w->hide();
}

QWidget *LoginScreen::buildCard(QWidget *parent) {
  auto *card = new CardFrame(parent);
  auto *body = new QVBoxLayout(card);
  // Each sum is the unpainted rim of CardFrame plus the padding inside the box: on the left 8 + 22
  // = 30, at the bottom 16 + 20 = 36.
  body->setContentsMargins(8 + 22, 4 + 22, 8 + 22, 16 + 20);
  body->setSpacing(0);

  auto *head = new QHBoxLayout;
  head->setSpacing(12);
  cardIcon_ = new QLabel(card);
  cardIcon_->setFixedSize(40, 40);
  cardIcon_->setAlignment(Qt::AlignCenter);
  cardIcon_->setStyleSheet(u"background: %1; border-radius: 12px;"_s.arg(kvCss(Kv::brandTint)));
  cardTitle_ = new QLabel(card);
  cardTitle_->setObjectName(u"loginTitle"_s);
  applyHead(cardTitle_, Kv::head(21));
  head->addWidget(cardIcon_);
  head->addWidget(cardTitle_, 1);
  body->addLayout(head);
  cardSubtitle_ = new QLabel(card);
  cardSubtitle_->setObjectName(u"loginSubtitle"_s);
  cardSubtitle_->setWordWrap(true);
  cardSubtitle_->setStyleSheet(u"color: %1; padding: 8px 0 16px 0;"_s.arg(kvCss(Kv::secondary)));
  body->addWidget(cardSubtitle_);

  // The callback captures the screen rather than the field, because schoolCode_ is made further
  // down and is still null here. It stops the timer so that a code still waiting out its pause is
  // dropped along with the text. Clearing the field from code does not emit textEdited, so
  // onSchoolCode() does not run again.
  banner_ = new SchoolLockBanner(*session_, true, [this] {
    schoolTimer_->stop();
    schoolCode_->edit()->clear();
  }, card);
  body->addWidget(banner_);

  email_ = new LoginField(u"loginEmail"_s, u"Enter your email"_s, AuthIcon::mail, card);
  email_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
  // textEdited comes from the user's typing and not from setText(), so an address filled in by
  // code keeps the portal's mark while a typed change removes it. The early return saves a render
  // for each further key.
  connect(email_->edit(), &QLineEdit::textEdited, this, [this] {
    if (!pickedRole_) return;
    pickedRole_.reset();
    render();
  });
  schoolCode_ = new LoginField(u"loginSchoolCode"_s, u"School code — e.g. my-school"_s, AuthIcon::building, card);
  schoolCode_->edit()->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
  connect(schoolCode_->edit(), &QLineEdit::textEdited, this, &LoginScreen::onSchoolCode);
  idNumber_ = new LoginField(u"loginIdNumber"_s, u"Admission / employee number"_s, AuthIcon::badge, card);
  idNumber_->edit()->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
  password_ = new LoginField(u"loginPassword"_s, u"Enter your password"_s, AuthIcon::lock, card);
  // Matches showPassword_ being false at the start; render() sets the echo mode again from that
  // flag.
  password_->edit()->setEchoMode(QLineEdit::Password);
  eye_ = password_->edit()->addAction(authIcon(AuthIcon::eye, kvColor(Kv::muted), 20), QLineEdit::TrailingPosition);
  eye_->setObjectName(u"loginShowPassword"_s);
  connect(eye_, &QAction::triggered, this, [this] {
    showPassword_ = !showPassword_;
    render();
  });
  // render() leaves the text fields enabled while busy, so Return needs its own check or a second
  // submit could start during the first. The returned task is dropped on purpose: a QCoro task
  // starts at once and runs on without its handle.
  connect(password_->edit(), &QLineEdit::returnPressed, this, [this] {
    if (!busy_) submit();
  });
  body->addWidget(email_);
  body->addWidget(schoolCode_);
  body->addWidget(idNumber_);
  body->addWidget(password_);

  rememberBox_ = new QCheckBox(u"Keep me logged in"_s, card);
  rememberBox_->setObjectName(u"loginRemember"_s);
  rememberBox_->setChecked(remember_);
  // No render() is needed, since nothing else on the screen depends on this flag. The box is set
  // before the connection is made, so the initial value does not come back through it.
  connect(rememberBox_, &QCheckBox::toggled, this, [this](bool on) { remember_ = on; });
  forgot_ = linkButton(u"Forgot Password?"_s, u"loginForgot"_s, Qt::AlignRight, card);
  connect(forgot_, &QPushButton::clicked, this, [this] { forgotPassword(); });
  body->addLayout(new SplitRowLayout(rememberBox_, forgot_));
  body->addSpacing(12);

  errorBox_ = new ErrorBox(card);
  body->addWidget(errorBox_);
  body->addSpacing(12);
  signIn_ = new SignInButton(u"Sign In"_s, 56, card);
  signIn_->setObjectName(u"loginSignIn"_s);
  connect(signIn_, &QPushButton::clicked, this, [this] { submit(); });
  body->addWidget(signIn_);
  body->addSpacing(8);
  modeSwitch_ = linkButton(QString(), u"login-mode-switch"_s, Qt::AlignHCenter, card);
  // Error and notice belong to the form being left, so both are cleared before the other one is
  // drawn. Typed text stays in the hidden fields.
  connect(modeSwitch_, &QPushButton::clicked, this, [this] {
    mode_ = mode_ == LoginMode::email ? LoginMode::id : LoginMode::email;
    error_.reset();
    notice_.reset();
    render();
  });
  body->addWidget(modeSwitch_, 0, Qt::AlignHCenter);
  return card;
}

// Uses two nested widgets because two conditions hide the demo: the chosen tab hides the section,
// and an empty list of offered roles hides the content inside it. One widget would need both
// conditions combined.
QWidget *LoginScreen::buildDemo(QWidget *parent) {
  auto *section = new QWidget(parent);
  auto *col = new QVBoxLayout(section);
  col->setContentsMargins(0, 0, 0, 0);
  demoContent_ = new QWidget(section);
  auto *content = new QVBoxLayout(demoContent_);
  content->setContentsMargins(0, 0, 0, 0);
  content->setSpacing(10);
  content->addWidget(groupLabel(u"Try the demo"_s, demoContent_));
  auto *line = new QLabel(u"Seeded school data — the credentials are filled in for you."_s, demoContent_);
  line->setAlignment(Qt::AlignCenter);
  line->setWordWrap(true);
  line->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::secondary)));
  content->addWidget(line);
  // Starts without cards; render() adds them once offeredDemo_ has roles.
  demoPortals_ = new PortalCards({}, demoContent_);
  demoPortals_->setObjectName(u"portals-demo"_s);
  connect(demoPortals_, &PortalCards::picked, this, [this](const QString &role) { pickPortal(role, true); });
  content->addWidget(demoPortals_);
  openDemo_ = new SignInButton(QString(), 48, demoContent_);
  openDemo_->setObjectName(u"open-demo"_s);
  connect(openDemo_, &QPushButton::clicked, this, &LoginScreen::openDemo);
  content->addWidget(openDemo_);
  demoError_ = new ErrorBox(demoContent_);
  demoError_->setObjectName(u"demoError"_s);
  content->addWidget(demoError_);
  col->addWidget(demoContent_);
  return section;
}

// Brings every state-dependent widget in line with the fields, whatever it showed before, so it
// can be called after any change and repeated without harm. It changes no state of its own.
void LoginScreen::render() {
  const bool email = mode_ == LoginMode::email;
  tabs_->setDemo(demoTab_);
  tabs_->login()->setEnabled(!busy_);
  tabs_->demo()->setEnabled(!busy_);
  loginSection_->setVisible(!demoTab_);
  demoSection_->setVisible(demoTab_);

  cardIcon_->setPixmap(authPixmap(email ? AuthIcon::security : AuthIcon::graduationCap, kvColor(Kv::brand), 22,
                                  devicePixelRatioF()));
  cardTitle_->setText(email ? u"ERP Login"_s : u"User Login"_s);
  cardSubtitle_->setText(email ? u"Enter your credentials to access the system"_s
                               : u"Sign in with your school code and ID number"_s);
  // The offer to add a school code appears only in e-mail mode, since ID mode has a field for that
  // code. The banner ignores an unchanged value, so repeated renders do not rebuild it.
  banner_->setOfferLink(email);
  email_->setVisible(email);
  schoolCode_->setVisible(!email);
  idNumber_->setVisible(!email);
  password_->edit()->setEchoMode(showPassword_ ? QLineEdit::Normal : QLineEdit::Password);
  eye_->setIcon(authIcon(showPassword_ ? AuthIcon::eyeOff : AuthIcon::eye, kvColor(Kv::muted), 20));
  eye_->setToolTip(showPassword_ ? u"Hide password"_s : u"Show password"_s);
  // Copies the tooltip just set, so it must come after that line or the text would lag one toggle
  // behind.
  eye_->setText(eye_->toolTip());
  rememberBox_->setEnabled(!busy_);
  forgot_->setEnabled(!busy_);
  // The single error goes to the tab in front: on the demo tab this box gets nothing and
  // demoError_ gets the text, otherwise the reverse.
  errorBox_->setText(demoTab_ ? std::nullopt : error_);
  signIn_->setBusy(busy_);
  // The doubled ampersand shows as one; a single one in button text marks the next character as a
  // shortcut.
  modeSwitch_->setText(email ? u"Student or parent? Use your school code && ID"_s
                             : u"Staff? Sign in with your registered email"_s);
  modeSwitch_->setEnabled(!busy_);
  // A student card picked on the demo tab must not light up the student card here, so each grid
  // gets the role only if the pick was its own.
  schoolPortals_->setMarked(pickedFromDemo_ ? std::nullopt : pickedRole_);
  schoolPortals_->setEnabled(!busy_);

  // Walks the table rather than offeredDemo_, so the list has the same order as the cards that
  // setRoles() makes. Offered roles of parent, teacher give teacher, parent here, which equals the
  // grid's own list and causes no rebuild.
  QStringList shownDemo;
  for (const auto &p : portals())
    if (offeredDemo_.contains(p.role)) shownDemo.append(p.role);
  QStringList current;
  for (auto *c : demoPortals_->cards()) current.append(c->portal().role);
  // setRoles() throws the cards away and makes new ones, which would drop keyboard focus and a
  // running mark animation, so it is called just when the roles differ.
  if (current != shownDemo) demoPortals_->setRoles(shownDemo);
  demoPortals_->setMarked(pickedFromDemo_ ? pickedRole_ : std::nullopt);
  demoPortals_->setEnabled(!busy_);
  demoContent_->setVisible(!offeredDemo_.isEmpty());
  // A role outside the table shows as its own text, because portalNameOf() falls back to it.
  openDemo_->setText(u"Open "_s + portalNameOf(demoTarget()) + u"  →"_s);
  openDemo_->setBusy(busy_, u"Opening…"_s);
  demoError_->setText(demoTab_ ? error_ : std::nullopt);

  noticeLabel_->setText(notice_.value_or(QString()));
  // Hidden without a notice, because the label's padding would otherwise take up height even when
  // empty.
  noticeLabel_->setVisible(notice_.has_value());
}

// Backdrop and scroll area overlap, so no layout manages them and both are sized by hand. All
// three widgets used here come from build(), which must have run.
void LoginScreen::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  backdrop_->setGeometry(rect());
  scroll_->setGeometry(rect());
  fitColumn();
}

// The column takes the viewport's width up to the form cap; the viewport narrows when the
// vertical scroll bar appears, so it is followed rather than the screen's width.
void LoginScreen::fitColumn() {
  const int room = scroll_->viewport()->width();
  const int cap = formMaxWidth(this).value_or(room);
  column_->setFixedWidth(std::min(cap, room));
}

bool LoginScreen::eventFilter(QObject *watched, QEvent *event) {
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize) fitColumn();
  // Passes on the base result instead of true: a swallowed resize would never reach the scroll
  // area, which has to lay out the page from it.
  return QWidget::eventFilter(watched, event);
}

} // namespace kavrel::auth
