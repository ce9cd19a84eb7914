#include "features/homework/homework_kit.h"

#include "core/session/session.h"
#include "core/values/json.h"
#include "features/common/app_scope.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/platform_glue.h"
#include "features/common/platform_widgets.h"
#include "features/common/date_pick.h"
#include "features/common/snack.h"
#include "features/teacher/desk_kit.h"
#include "features/teacher/teacher_data.h"
#include "features/homework/homework_logic.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace kavrel::homework {

KavrelApi *apiOf(const QWidget *w) {
  Session *s = teacher::sessionOf(w);
  return s ? &s->api : nullptr;
}

// ---- the AI wait line ----------------------------------------------------------------------

AiWait::AiWait(QWidget *parent) : QWidget(parent) {
  setObjectName(u"aiWait"_s);
  auto *line = new QHBoxLayout(this);
  line->setContentsMargins(0, 4, 0, 4);
  line->setSpacing(10);
  auto *bar = new QProgressBar(this);
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setFixedSize(56, 6);
  bar->setAccessibleName(u"Working"_s);
  line->addWidget(bar);
  text_ = teacher::deskText(QString(), 13, 500, Kv::secondary, this);
  text_->setObjectName(u"aiWaitText"_s);
  text_->setWordWrap(true);
  line->addWidget(text_, 1);
  cancel_ = new QPushButton(u"Cancel"_s, this);
  cancel_->setObjectName(u"aiCancel"_s);
  cancel_->setAccessibleName(u"Cancel the AI request"_s);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (!running_) return;
    stop();
    Q_EMIT cancelled();
  });
  line->addWidget(cancel_);
  hide();
}

void AiWait::start(const QString &text) {
  running_ = true;
  text_->setText(text);
  show();
}

void AiWait::setText(const QString &text) { text_->setText(text); }

void AiWait::stop() {
  running_ = false;
  hide();
}

// ---- files ---------------------------------------------------------------------------------

void addFileLines(QVBoxLayout *column, const std::vector<Json> &files, std::function<void(int)> onRemove, QWidget *parent) {
  for (int i = 0; i < int(files.size()); ++i) {
    auto *row = new QWidget(parent);
    row->setObjectName(u"fileLine"_s);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    const QString type = textAt(files[size_t(i)], "type");
    auto *icon = new QLabel(row);
    icon->setPixmap(kvPixmap(type.contains(u"pdf"_s) ? KvIcon::document : KvIcon::image, Kv::brand, 20, row->devicePixelRatioF()));
    line->addWidget(icon);
    const QString name = textAt(files[size_t(i)], "name");
    auto *label = teacher::deskText(name, 14, 500, Kv::ink, row);
    label->setToolTip(plainToolTip(name));
    label->setMinimumWidth(60);
    line->addWidget(label, 1);
    if (onRemove) {
      auto *remove = new QPushButton(u"Remove"_s, row);
      remove->setObjectName(u"removeFile"_s);
      remove->setAccessibleName(u"Remove "_s + name);
      QObject::connect(remove, &QPushButton::clicked, row, [onRemove, i] { onRemove(i); });
      line->addWidget(remove);
    }
    column->addWidget(row);
  }
}

QCoro::Task<std::vector<Json>> pickAttachments(QWidget *context, QStringList extensions, qint64 limit, QString tooBig,
                                               QString (*typeOf)(const QString &)) {
  QPointer<QWidget> self(context);
  // a file past the limit comes back unread
  const std::vector<PickedFile> picked = co_await pickFiles(extensions, limit);
  std::vector<Json> out;
  for (const PickedFile &f : picked) {
    if (f.skippedSize || f.bytes.size() > limit) {
      if (self) showSnack(self, f.name + tooBig);
      continue;
    }
    out.push_back(attachmentOf(f.name, typeOf(f.name), f.bytes));
  }
  co_return out;
}

QLabel *quotedFeedback(const QString &text, QWidget *parent) {
  auto *label = teacher::deskText(u"“"_s + text + u"”"_s, 14, 400, Kv::ink, parent);
  label->setObjectName(u"feedbackQuote"_s);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setItalic(true);
  label->setFont(font);
  return label;
}

void closePage(QWidget *page) {
  AppScope *scope = AppScope::of(page);
  if (scope && scope->navigator && scope->navigator->canPop(page)) scope->navigator->pop(page);
  else page->deleteLater();
}

// ---- the date field ------------------------------------------------------------------------

HwDateField::HwDateField(const QString &label, QString value, std::function<QString()> firstDay,
                         std::function<void(QString)> onChanged, QWidget *parent)
    : QWidget(parent), value_(std::move(value)), firstDay_(std::move(firstDay)), onChanged_(std::move(onChanged)) {
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(teacher::deskText(label, 13, 600, Kv::secondary, this));
  auto *line = new QHBoxLayout;
  line->setSpacing(6);
  QPointer self(this);
  field_ = new PlatformTapField(QString(), [self] {
    if (self) self->pick();
  }, KvIcon::dropDown, this);
  field_->setAccessibleName(label);
  line->addWidget(field_, 1);
  clear_ = new QPushButton(u"Clear"_s, this);
  clear_->setAccessibleName(u"Clear "_s + label);
  connect(clear_, &QPushButton::clicked, this, [this] { setValue(QString()); });
  line->addWidget(clear_);
  column->addLayout(line);
  redraw();
}

void HwDateField::setValue(const QString &value) {
  value_ = value;
  redraw();
  if (onChanged_) onChanged_(value_);
}

void HwDateField::redraw() {
  const std::optional<QDate> day = parseIsoDate(value_);
  field_->setText(value_.isEmpty() ? u"Select…"_s : day ? teacher::longDate(*day) : value_);
  clear_->setVisible(!value_.isEmpty());
}

QCoro::Task<void> HwDateField::pick() {
  QPointer self(this);
  const QDate first = parseIsoDate(firstDay_ ? firstDay_() : QString()).value_or(QDate(2000, 1, 1));
  QDate initial = parseIsoDate(value_).value_or(QDate::currentDate());
  if (initial < first) initial = first;
  const std::optional<QDate> picked = co_await pickDate(this, dateArgs(initial, first, QDate(2100, 1, 1)));
  if (!self || !picked) co_return;
  setValue(isoDate(*picked));
}

} // namespace kavrel::homework
