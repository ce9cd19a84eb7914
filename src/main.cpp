#include "main.h"

#include "features/common/app_scope.h"
#include "features/common/kv_theme.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel {

namespace {
std::map<SessionStage, KavrelApp::ScreenFactory> &factories() {
  static std::map<SessionStage, KavrelApp::ScreenFactory> f;
  return f;
}

QWidget *splash() {
  auto *w = new QWidget;
  auto *layout = new QVBoxLayout(w);
  auto *busy = new QProgressBar;
  busy->setObjectName(u"splashProgress"_s);
  busy->setRange(0, 0);
  busy->setTextVisible(false);
  busy->setFixedWidth(160);
  busy->setAccessibleName(u"Loading"_s);
  layout->addStretch();
  layout->addWidget(busy, 0, Qt::AlignCenter);
  layout->addStretch();
  return w;
}

// A start that could not reach the service keeps the stored sign-in: say why and offer a retry.
QWidget *offlinePage(Session &session, QWidget *context) {
  auto *w = new QWidget;
  auto *layout = new QVBoxLayout(w);
  auto *why = new QLabel(session.error().value_or(Session::notRestoredMessage));
  why->setObjectName(u"offlineMessage"_s);
  why->setTextFormat(Qt::PlainText);
  why->setWordWrap(true);
  why->setAlignment(Qt::AlignCenter);
  auto *retry = new QPushButton(u"Retry"_s);
  retry->setObjectName(u"offlineRetry"_s);
  retry->setProperty("kind", u"filled"_s);
  auto *signOut = new QPushButton(u"Sign out"_s);
  signOut->setObjectName(u"offlineSignOut"_s);
  signOut->setProperty("kind", u"text"_s);
  QObject::connect(retry, &QPushButton::clicked, context, [&session] { session.retry(); });
  QObject::connect(signOut, &QPushButton::clicked, context, [&session] { session.logout(); });
  layout->addStretch();
  layout->addWidget(why, 0, Qt::AlignCenter);
  layout->addWidget(retry, 0, Qt::AlignCenter);
  layout->addWidget(signOut, 0, Qt::AlignCenter);
  layout->addStretch();
  return w;
}

// Until a stage's screen is registered, a plain page says where the session stands.
QWidget *stagePage(SessionStage stage) {
  static const char *names[] = {"Starting", "Signed out", "Choose a school", "Signed in"};
  auto *w = new QWidget;
  auto *layout = new QVBoxLayout(w);
  auto *label = new QLabel(QString::fromLatin1(names[int(stage)]));
  label->setObjectName(u"stageName"_s);
  layout->addWidget(label, 0, Qt::AlignCenter);
  return w;
}
} // namespace

void KavrelApp::setStageScreen(SessionStage stage, ScreenFactory factory) { factories()[stage] = std::move(factory); }

double KavrelApp::clampTextScale(double systemScale) { return std::clamp(systemScale, 0.85, 1.3); }

double KavrelApp::platformBaseDpi() {
#ifdef Q_OS_MACOS
  return 72.0;
#else
  return 96.0;
#endif
}

double KavrelApp::systemTextScale(double logicalDpi, double baseDpi) {
  if (!(logicalDpi > 0) || !(baseDpi > 0)) return 1.0;
  return logicalDpi / baseDpi;
}

void KavrelApp::useSystemTextScale(double systemScale) {
  if (!(systemScale > 0)) systemScale = 1.0;
  // Qt applies the system's scale itself through the dpi; only the part beyond the limits is undone
  setKvTextFactor(clampTextScale(systemScale) / systemScale);
}

KavrelApp::~KavrelApp() {
  // What the screens still wait for ends first, while they and the facades they call through
  // stand, and what they ask after that is refused at once; then the screens go before the
  // state they read, and no screen is left waiting on it.
  disconnect(&state_->session(), nullptr, this, nullptr);
  state_->client().close();
  qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
}

KavrelApp::KavrelApp(AppState::Options options, QWidget *parent)
    : QWidget(parent), state_(std::make_unique<AppState>(std::move(options))) {
  setObjectName(u"kavrelApp"_s);
  setWindowTitle(u"Kavrel Bot"_s);
  // every screen below finds the session, identity and queue from here
  scope_ = new AppScope(this);
  scope_->session = &state_->session();
  scope_->identity = &state_->identity();
  scope_->outbox = &state_->outbox();
  scope_->access = &state_->access();
  scope_->attach(this);
  connect(&state_->session(), &Session::changed, this, &KavrelApp::showStage);
  showStage();
}

void KavrelApp::showStage() {
  Session &session = state_->session();
  const SessionStage stage = session.stage();
  const bool offline = stage == SessionStage::loggedOut && session.offline();
  if (shown_ == stage && shownOffline_ == offline) return;
  shown_ = stage;
  shownOffline_ = offline;
  QWidget *next = nullptr;
  auto it = factories().find(stage);
  if (stage == SessionStage::booting) next = splash();
  else if (offline) next = offlinePage(session, this);
  else if (it != factories().end() && it->second) next = it->second(*this);
  if (!next) next = stagePage(stage);
  if (page_) page_->deleteLater();
  // Moving a built screen into the root styles all of it again (with the application's style
  // sheet that is most of a screen's set-up time), so factories best make it here already.
  if (next->parentWidget() != this) next->setParent(this);
  page_ = next;
  placePage();
  page_->show();
}

void KavrelApp::placePage() {
  if (!page_) return;
  const int w = std::min(width(), maxContentWidth);
  page_->setGeometry((width() - w) / 2, 0, w, height());
}

void KavrelApp::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  placePage();
}

void KavrelApp::paintEvent(QPaintEvent *) {
  if (width() <= maxContentWidth) return;
  QPainter p(this);
  p.fillRect(rect(), QColor(0xF5, 0xF8, 0xFF));
}

} // namespace kavrel
