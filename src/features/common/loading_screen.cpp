#include "features/common/loading_screen.h"

#include "core/net/api_error.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"

#include <QLabel>
#include <utility>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel {

LoadingScreen::LoadingScreen(QWidget *parent) : QWidget(parent) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);

  progress_ = new QProgressBar(this);
  progress_->setObjectName(u"busy"_s);
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(3);
  progress_->setAccessibleName(u"Loading"_s);
  progress_->hide();
  column_->addWidget(progress_);

  stack_ = new QStackedWidget(this);
  failure_ = new QWidget(stack_);
  failure_->setObjectName(u"loadFailure"_s);
  auto *failureBox = new QVBoxLayout(failure_);
  failureBox->setContentsMargins(16, 34, 16, 34);
  failureBox->setSpacing(10);
  failureBox->addStretch(1);
  auto *glyph = new QLabel(failure_);
  glyph->setPixmap(kvPixmap(KvIcon::cloudOff, Kv::muted, 30, devicePixelRatioF()));
  glyph->setAlignment(Qt::AlignCenter);
  failureBox->addWidget(glyph);
  failureText_ = new QLabel(failure_);
  failureText_->setObjectName(u"loadError"_s);
  failureText_->setTextFormat(Qt::PlainText);
  failureText_->setWordWrap(true);
  failureText_->setAlignment(Qt::AlignCenter);
  failureText_->setFont(kvFont(13));
  setTextColor(failureText_, Kv::muted);
  failureBox->addWidget(failureText_);
  retry_ = new QPushButton(u"Retry"_s, failure_);
  retry_->setObjectName(u"retry"_s);
  retry_->setProperty("kind", u"outlined"_s);
  retry_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  failureBox->addWidget(retry_, 0, Qt::AlignHCenter);
  failureBox->addStretch(2);
  stack_->addWidget(failure_);
  column_->addWidget(stack_, 1);

  refresh_ = new QToolButton(this);
  refresh_->setObjectName(u"refresh"_s);
  refresh_->setIcon(kvIcon(KvIcon::refresh, Kv::ink, 22));
  refresh_->setIconSize({22, 22});
  refresh_->setToolTip(u"Refresh"_s);
  refresh_->setAccessibleName(u"Refresh"_s);
  refresh_->setAutoRaise(true);
  refresh_->hide(); // shown once a screen places it

  auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
  f5->setContext(Qt::WidgetWithChildrenShortcut);
  connect(f5, &QShortcut::activated, this, [this] { reload(); });
  connect(refresh_, &QToolButton::clicked, this, [this] {
    refreshAsked_ = true;
    reload();
  });
  connect(retry_, &QPushButton::clicked, this, [this] { reload(); });
}

QString LoadingScreen::failureText(const QString &message) const { return u"Could not load: "_s + message; }

void LoadingScreen::setHeader(QWidget *header) { column_->insertWidget(0, header); }

void LoadingScreen::setContent(QWidget *content) {
  if (content_) {
    stack_->removeWidget(content_);
    content_->deleteLater();
  }
  content_ = content;
  stack_->insertWidget(0, content_);
  if (!error_) stack_->setCurrentWidget(content_);
}

void LoadingScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  if (!started_) {
    started_ = true;
    reload();
  }
}

void LoadingScreen::setBusy(bool busy) {
  busy_ = busy;
  progress_->setVisible(busy);
  refresh_->setEnabled(!busy);
}

void LoadingScreen::showFailure(const QString &text) {
  error_ = text;
  failureText_->setText(text);
  stack_->setCurrentWidget(failure_);
  Q_EMIT failed(text);
}

QCoro::Task<void> LoadingScreen::reload() {
  started_ = true;
  const auto ticket = generation_.next();
  setBusy(true);
  freshRead_ = std::exchange(refreshAsked_, false);
  QPointer<LoadingScreen> self(this);
  Json data;
  std::optional<QString> problem;
  try {
    data = co_await fetch();
  } catch (const ApiError &e) {
    problem = e.message;
  } catch (const std::exception &e) {
    problem = QString::fromUtf8(e.what());
  } catch (...) {
    problem = u"Something went wrong."_s;
  }
  if (!self) co_return;
  if (!generation_.isCurrent(ticket)) co_return; // a newer load owns the screen now
  setBusy(false);
  if (problem) {
    showFailure(failureText(*problem));
    co_return;
  }
  error_.reset();
  try {
    present(data);
  } catch (const std::exception &e) {
    // data the screen cannot read fails like a load, not like a crash
    showFailure(failureText(QString::fromUtf8(e.what())));
    co_return;
  }
  if (content_) stack_->setCurrentWidget(content_);
  Q_EMIT loaded();
}

} // namespace kavrel
