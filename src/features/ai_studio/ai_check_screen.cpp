#include "features/ai_studio/ai_check_screen.h"

#include "core/api/kavrel_api.h"
#include "core/values/field_read.h"
#include "features/ai_studio/draft_form.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/platform_glue.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/clamp_text.h"
#include "features/common/flow_layout.h"
#include "features/common/tap_frame.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::ai_studio {

namespace {

constexpr Argb violet = opaque(0x7C3AED);

StudioChip *greenChip(const QString &t, QWidget *p) { return new StudioChip(t, opaque(0x047857), opaque(0xECFDF5), p); }
StudioChip *amberChip(const QString &t, QWidget *p) { return new StudioChip(t, opaque(0xB45309), opaque(0xFFFBEB), p); }
StudioChip *redChip(const QString &t, QWidget *p) { return new StudioChip(t, opaque(0xE11D48), opaque(0xFFF1F2), p); }

QString plural(qint64 n, const QString &word) { return QString::number(n) + u' ' + word + (n == 1 ? QString() : u"s"_s); }

QProgressBar *spinner(QWidget *parent) {
  auto *bar = new QProgressBar(parent);
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setFixedHeight(4);
  return bar;
}

} // namespace

QString checkDate(const Json &value) {
  const QString text = value.is_null() ? QString() : textOf(value);
  if (const auto at = parseIsoDateTime(text)) return QLocale::c().toString(*at, u"dd MMM"_s);
  if (const auto day = parseIsoDate(text)) return QLocale::c().toString(*day, u"dd MMM"_s);
  return {};
}

// ---- screen -----------------------------------------------------------------------------

AiCheckScreen::AiCheckScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"aiCheckScreen"_s);
  setHeader(new KvAppBar({.title = u"AI Assignment Check"_s, .actions = {refreshButton()}}, this));
  QWidget *page = studioColumn(column_);
  QWidget *inner = column_->parentWidget();
  column_->addWidget(plainLine(u"The AI reads every hand-in — typed answers, photos and PDFs — and suggests a mark with "
                               "feedback, against your marking guide when the assignment has one. You accept, change or "
                               "re-check each mark."_s,
                               inner, Kv::secondary, 13));
  segmentsHost_ = new QWidget(inner);
  auto *seg = new QVBoxLayout(segmentsHost_);
  seg->setContentsMargins(0, 0, 0, 0);
  column_->addWidget(segmentsHost_);
  auto *listHost = new QWidget(inner);
  list_ = new QVBoxLayout(listHost);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(0);
  column_->addWidget(listHost);
  column_->addStretch(1);
  setContent(page);
  redraw();
}

void AiCheckScreen::showEvent(QShowEvent *e) {
  if (!scopeAsked_) {
    scopeAsked_ = true;
    loadScope();
  }
  LoadingScreen::showEvent(e);
}

QCoro::Task<void> AiCheckScreen::loadScope() {
  QPointer self(this);
  try {
    StudioScope scope = co_await StudioScope::load(this);
    if (!self) co_return;
    scope_ = std::make_shared<const StudioScope>(std::move(scope));
    redraw();
  } catch (...) {
  }
}

QCoro::Task<Json> AiCheckScreen::fetch() {
  KavrelApi *api = studioApiOf(this);
  if (!api) co_return Json{{"failed", true}};
  AiStudioApi studio(freshRead() ? api->client.fresh() : api->client);
  Json rows = co_await studioRows(studio.homeworkTasks());
  co_return rows;
}

void AiCheckScreen::present(const Json &data) {
  if (takeStudioRows(data, tasks_)) error_.reset();
  else error_ = u"Couldn't load your assignments. Please refresh."_s;
  redraw();
}

void AiCheckScreen::toggle(const QString &taskId) {
  if (openId_ == taskId) openId_.reset();
  else openId_ = taskId;
  redraw();
}

void AiCheckScreen::redraw() {
  auto *seg = static_cast<QVBoxLayout *>(segmentsHost_->layout());
  clearLayout(seg);
  const std::vector<Json> all = tasks_.value_or(std::vector<Json>{});
  QPointer self(this);
  auto *segments = new PlatformSegments({u"To mark ("_s + QString::number(toMarkTotal(all)) + u')', u"All assignments"_s},
                                        toMarkOnly_ ? 0 : 1,
                                        [self](int i) {
                                          if (!self) return;
                                          self->toMarkOnly_ = i == 0;
                                          QTimer::singleShot(0, self, [self] {
                                            if (self) self->redraw();
                                          });
                                        },
                                        segmentsHost_);
  segments->setObjectName(u"checkSegments"_s);
  seg->addWidget(segments);

  // cards stay (with what was typed into them) while their task is shown
  for (int i = list_->count() - 1; i >= 0; --i) {
    QLayoutItem *item = list_->takeAt(i);
    if (QWidget *w = item->widget(); w && !qobject_cast<TaskCard *>(w)) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  QWidget *host = list_->parentWidget();
  QSet<QString> shown;
  if (error_) {
    auto *note = new Note(*error_, KvIcon::cloudOff, host);
    note->setObjectName(u"checkError"_s);
    list_->addWidget(note);
  } else if (!tasks_) {
    list_->addWidget(spinner(host));
  } else {
    const std::vector<Json> visible = checkTasks(*tasks_, toMarkOnly_);
    if (visible.empty()) {
      auto *note = new Note(toMarkOnly_ ? u"Nothing waiting to be marked. Hand-ins appear here as students submit."_s
                                        : u"No published assignments. Send one from AI Assignments or Assignments."_s,
                            KvIcon::checkCircle, host);
      note->setObjectName(u"checkEmpty"_s);
      list_->addWidget(note);
    }
    for (const Json &task : visible) {
      const QString id = fieldText(task, "id");
      shown.insert(id);
      TaskCard *card = cards_.value(id);
      if (!card) {
        card = new TaskCard(task, this, host);
        cards_.insert(id, card);
      }
      card->update(task, scope_ ? scope_->scopeLine(task) : QString(), openId_ == id);
      card->show();
      list_->addWidget(card);
    }
  }
  for (auto it = cards_.begin(); it != cards_.end();) {
    if (!shown.contains(it.key())) {
      it.value()->hide();
      it.value()->deleteLater();
      it = cards_.erase(it);
    } else {
      ++it;
    }
  }
}

// ---- task card --------------------------------------------------------------------------

TaskCard::TaskCard(Json task, AiCheckScreen *screen, QWidget *parent) : QWidget(parent), task_(std::move(task)), screen_(screen) {
  setObjectName(u"taskCard"_s);
  poll_ = new QTimer(this);
  poll_->setObjectName(u"subsPoll"_s);
  poll_->setSingleShot(true);
  poll_->setInterval(4000);
  QPointer self(this);
  connect(poll_, &QTimer::timeout, this, [self] {
    if (self) self->loadSubs();
  });
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  auto *headHost = new QWidget(inner);
  head_ = new QVBoxLayout(headHost);
  head_->setContentsMargins(0, 0, 0, 0);
  // the header is the card's own face, not a tile of its own
  auto *tap = new TapFrame([self] {
    if (self && self->screen_) self->screen_->toggle(self->id());
  });
  tap->setObjectName(u"taskHeader"_s);
  auto *tapBox = new QVBoxLayout(tap);
  tapBox->setContentsMargins(0, 0, 0, 0);
  tapBox->addWidget(headHost);
  col->addWidget(tap);
  auto *bodyHost = new QWidget(inner);
  body_ = new QVBoxLayout(bodyHost);
  body_->setContentsMargins(0, 0, 0, 0);
  body_->setSpacing(8);
  col->addWidget(bodyHost);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new KvCard(inner));
}

QString TaskCard::id() const { return fieldText(task_, "id"); }

void TaskCard::update(Json task, const QString &scopeText, bool open) {
  task_ = std::move(task);
  scopeText_ = scopeText;
  const bool opening = open && !open_;
  open_ = open;
  if (!open) poll_->stop();
  if (opening) loadSubs();
  redraw();
}

QCoro::Task<void> TaskCard::loadSubs() {
  KavrelApi *api = studioApiOf(this);
  if (!api) co_return;
  QPointer self(this);
  std::optional<std::vector<Json>> got;
  try {
    const QString taskId = id();
    got = co_await api->erp.homeworkSubmissions(taskId);
  } catch (...) {
  }
  if (!self) co_return;
  if (!got) {
    if (!subs_) subs_ = std::vector<Json>{};
    redraw();
    co_return;
  }
  subs_ = std::move(*got);
  poll_->stop();
  const bool pending = std::any_of(subs_->begin(), subs_->end(), [](const Json &s) { return fieldText(s, "ai_status") == u"pending"_s; });
  if (open_ && pending) poll_->start();
  redraw();
}

QCoro::Task<void> TaskCard::refresh() {
  QPointer self(this);
  co_await loadSubs();
  if (!self || !screen_) co_return;
  co_await screen_->loadTasks();
}

void TaskCard::redraw() {
  clearLayout(head_);
  QWidget *headHost = head_->parentWidget();
  auto *row = new QHBoxLayout;
  auto *chevron = new QLabel(headHost);
  chevron->setPixmap(kvKeyPixmap(open_ ? u"chevron-down"_s : u"chevron"_s, kvColor(Kv::muted), 18, devicePixelRatioF()));
  row->addWidget(chevron, 0, Qt::AlignTop);
  auto *texts = new QVBoxLayout;
  const QString title = fieldText(task_, "title");
  auto *name = new ClampText(title, 1, headHost);
  name->setFont(kvFont(15, 700));
  texts->addWidget(name);
  QStringList parts;
  if (!scopeText_.isEmpty()) parts << scopeText_;
  if (const QString due = checkDate(task_.value("due_date", Json())); !due.isEmpty()) parts << u"due "_s + due;
  if (task_.contains("max_marks") && !task_["max_marks"].is_null()) parts << u"out of "_s + fieldText(task_, "max_marks");
  QString sub = parts.join(u" · "_s);
  if (!sub.isEmpty()) sub += u" · "_s;
  const std::optional<qint64> handed = readWhole(task_.value("submissions_count", Json()));
  sub += QString::number(handed.value_or(0)) + u" handed in"_s;
  auto *subtitle = new ClampText(sub, 2, headHost);
  subtitle->setFont(kvFont(12.5));
  texts->addWidget(subtitle);
  row->addLayout(texts, 1);
  const qint64 pending = pendingOf(task_);
  row->addWidget(pending < 1 ? greenChip(u"All marked"_s, headHost) : amberChip(QString::number(pending) + u" to mark"_s, headHost), 0,
                 Qt::AlignTop);
  head_->addLayout(row);
  if (auto *tap = findChild<TapFrame *>(u"taskHeader"_s)) {
    tap->setAccessibleName(title);
    tap->setAccessibleDescription(sub);
  }

  // hand-in cards are kept; everything else of the body is drawn again
  for (int i = body_->count() - 1; i >= 0; --i) {
    QLayoutItem *item = body_->takeAt(i);
    if (QWidget *w = item->widget(); w && !qobject_cast<SubmissionCard *>(w)) {
      w->hide();
      w->deleteLater();
    } else if (QLayout *l = item->layout()) {
      clearLayout(l);
    }
    delete item;
  }
  QWidget *bodyHost = body_->parentWidget();
  bodyHost->setVisible(open_);
  QSet<QString> shown;
  if (open_) {
    auto *rule = new QFrame(bodyHost);
    rule->setFrameShape(QFrame::HLine);
    body_->addWidget(rule);
    auto *actions = new QHBoxLayout;
    auto *check = studioButton(u"Check all with AI"_s, "filled", u"checkAll"_s, bodyHost);
    check->setEnabled(!checking_ && handed.value_or(0) > 0);
    QPointer self(this);
    connect(check, &QPushButton::clicked, this, [self] {
      if (self) self->checkAll();
    });
    actions->addWidget(check);
    const std::vector<Json> acceptable = subs_ ? acceptableSubs(*subs_) : std::vector<Json>{};
    if (!acceptable.empty()) {
      const qint64 n = qint64(acceptable.size());
      auto *accept = studioButton(u"Accept "_s + plural(n, u"high-confidence mark"_s), "outlined", u"acceptAll"_s, bodyHost);
      accept->setEnabled(!accepting_);
      connect(accept, &QPushButton::clicked, this, [self, acceptable] {
        if (self) self->acceptAll(acceptable);
      });
      actions->addWidget(accept);
    }
    actions->addStretch(1);
    body_->addLayout(actions);
    if (!subs_) {
      body_->addWidget(spinner(bodyHost));
    } else if (subs_->empty()) {
      auto *note = new Note(u"Nobody has handed this in yet."_s, KvIcon::document, bodyHost);
      note->setObjectName(u"noHandIns"_s);
      body_->addWidget(note);
    } else {
      for (const Json &s : *subs_) {
        const QString sid = fieldText(s, "id");
        shown.insert(sid);
        SubmissionCard *card = cards_.value(sid);
        if (!card) {
          card = new SubmissionCard(s, [self]() -> QCoro::Task<void> {
            if (self) co_await self->refresh();
          }, bodyHost);
          cards_.insert(sid, card);
        } else {
          card->setSub(s);
        }
        card->show();
        body_->addWidget(card);
      }
    }
  }
  for (auto it = cards_.begin(); it != cards_.end();) {
    if (!shown.contains(it.key()) && !open_) {
      it.value()->hide();
      ++it;
    } else if (!shown.contains(it.key())) {
      it.value()->hide();
      it.value()->deleteLater();
      it = cards_.erase(it);
    } else {
      ++it;
    }
  }
}

QCoro::Task<void> TaskCard::checkAll() {
  KavrelApi *api = studioApiOf(this);
  if (!api || checking_) co_return;
  QPointer self(this);
  checking_ = true;
  redraw();
  std::exception_ptr failure;
  std::optional<qint64> queued;
  try {
    const QString taskId = id();
    ErpApi erp(once(this, api->client));
    const Json reply = co_await erp.aiCheckHomework(taskId);
    const Json q = reply.is_object() ? reply.value("queued", Json()) : Json();
    if (q.is_null()) queued = 0;
    else if (q.is_number()) queued = qint64(q.get<double>());
    else throw ApiFormatError(200);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    studioSnack(self.data(), studioError(failure));
  } else {
    studioSnack(self.data(), u"The AI is reading "_s + plural(*queued, u"hand-in"_s) + u". Marks appear as each is done."_s);
  }
  checking_ = false;
  redraw();
  if (!failure) co_await refresh();
}

QCoro::Task<void> TaskCard::acceptAll(std::vector<Json> subs) {
  KavrelApi *api = studioApiOf(this);
  if (!api || accepting_) co_return;
  QPointer self(this);
  accepting_ = true;
  redraw();
  std::exception_ptr failure;
  for (const Json &s : subs) {
    Json body = Json{{"grade", ss(aiMarkOf(s).value_or(QString()))}, {"feedback", ss(fieldText(s, "ai_feedback"))}};
    const QString sid = fieldText(s, "id");
    try {
      // a retry after a part-way failure replays the reviews already stored
      ErpApi erp(onceParts(this, api->client));
      co_await erp.reviewHomeworkSubmission(sid, std::move(body));
    } catch (...) {
      failure = std::current_exception();
    }
    if (!self || failure) break;
  }
  if (!self) co_return;
  if (!failure) onceDone(this);
  if (failure) studioSnack(self.data(), studioError(failure));
  else studioSnack(self.data(), u"Accepted "_s + plural(qint64(subs.size()), u"high-confidence mark"_s) + u'.');
  accepting_ = false;
  redraw();
  co_await refresh();
}

// ---- hand-in card -----------------------------------------------------------------------

SubmissionCard::SubmissionCard(Json sub, std::function<QCoro::Task<void>()> onChanged, QWidget *parent)
    : QWidget(parent), sub_(std::move(sub)), onChanged_(std::move(onChanged)) {
  setObjectName(u"submissionCard"_s);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(u"#submissionCard { background: white; border: 1px solid #E3EAF8; border-radius: 14px; }"_s);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(12, 10, 12, 10);
  col->setSpacing(8);
  auto *topHost = new QWidget(this);
  top_ = new QVBoxLayout(topHost);
  top_->setContentsMargins(0, 0, 0, 0);
  top_->setSpacing(6);
  col->addWidget(topHost);
  grade_ = new QLineEdit(fieldText(sub_, "grade"), this);
  grade_->setObjectName(u"markField"_s);
  grade_->setPlaceholderText(u"e.g. 16/20"_s);
  grade_->setMaximumWidth(120);
  feedback_ = new QLineEdit(fieldText(sub_, "feedback"), this);
  feedback_->setObjectName(u"feedbackField"_s);
  auto *fields = new QHBoxLayout;
  fields->setSpacing(10);
  fields->addWidget(new FieldLabel(u"Mark"_s, grade_, this));
  fields->addWidget(new FieldLabel(u"Feedback to the student"_s, feedback_, this), 1);
  col->addLayout(fields);
  auto *actions = new QHBoxLayout;
  actions->addStretch(1);
  acceptAi_ = studioButton(u"Accept AI"_s, "text", u"acceptAi"_s, this);
  acceptAi_->setStyleSheet(u"color: #7C3AED;"_s);
  QPointer self(this);
  connect(acceptAi_, &QPushButton::clicked, this, [self] {
    if (!self) return;
    const QString mark = aiMarkOf(self->sub_).value_or(QString());
    const QString feedback = fieldText(self->sub_, "ai_feedback");
    self->grade_->setText(mark);
    self->feedback_->setText(feedback);
    self->save(mark, feedback);
  });
  actions->addWidget(acceptAi_);
  saveButton_ = studioButton(u"Save"_s, "filled", u"saveMark"_s, this);
  connect(saveButton_, &QPushButton::clicked, this, [self] {
    if (!self) return;
    const QString mark = self->grade_->text().trimmed();
    if (mark.isEmpty()) {
      studioSnack(self.data(), u"Enter a mark first."_s);
      return;
    }
    self->save(mark, self->feedback_->text().trimmed());
  });
  connect(grade_, &QLineEdit::returnPressed, saveButton_, &QPushButton::click);
  actions->addWidget(saveButton_);
  again_ = new QToolButton(this);
  again_->setObjectName(u"checkAgain"_s);
  again_->setIcon(kvIcon(KvIcon::refresh, Kv::brand, 18));
  again_->setToolTip(u"Check again with AI"_s);
  again_->setAccessibleName(u"Check again with AI"_s);
  connect(again_, &QToolButton::clicked, this, [self] {
    if (self) self->recheck();
  });
  actions->addWidget(again_);
  col->addLayout(actions);
  redraw();
}

void SubmissionCard::setSub(Json sub) {
  sub_ = std::move(sub);
  redraw();
}

void SubmissionCard::redraw() {
  clearLayout(top_);
  QWidget *host = top_->parentWidget();
  auto *head = new FlowLayout;
  QString who = fieldText(sub_, "student_name");
  if (who.isEmpty()) who = u"Student"_s;
  setAccessibleName(who);
  head->addWidget(plainLine(who, host, Kv::ink, 14, 700));
  if (const QString adm = fieldText(sub_, "admission_no"); !adm.isEmpty()) head->addWidget(plainLine(adm, host, Kv::muted, 12.5));
  head->addWidget(plainLine(u"· "_s + checkDate(sub_.value("submitted_at", Json())), host, Kv::muted, 12.5));
  if (sub_.value("is_late", Json()) == Json(true)) head->addWidget(redChip(u"Late"_s, host));
  if (fieldText(sub_, "status") == u"reviewed"_s) head->addWidget(greenChip(u"Marked "_s + fieldText(sub_, "grade"), host));
  top_->addLayout(head);
  auto *work = studioButton(showWork_ ? u"Hide work"_s : u"View work"_s, "text", u"viewWork"_s, host);
  QPointer self(this);
  connect(work, &QPushButton::clicked, this, [self] {
    if (!self) return;
    self->showWork_ = !self->showWork_;
    self->redraw();
  });
  top_->addWidget(work, 0, Qt::AlignLeft);
  if (showWork_) {
    auto *box = new QWidget(host);
    box->setObjectName(u"workBox"_s);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(u"#workBox { background: #F5F8FF; border-radius: 10px; }"_s);
    auto *bc = new QVBoxLayout(box);
    bc->setContentsMargins(10, 8, 10, 8);
    const QString content = fieldText(sub_, "content");
    bc->addWidget(content.isEmpty() ? plainLine(u"No typed answer."_s, box, Kv::muted, 13) : plainLine(content, box, Kv::ink, 13));
    const Json files = sub_.value("attachments", Json());
    if (files.is_array()) {
      auto *chips = new FlowLayout;
      int position = 0;
      for (const Json &f : files) {
        if (!f.is_object()) continue;
        ++position;
        const QString name = fieldText(f, "name");
        const QString url = fieldText(f, "url");
        auto *chip = studioButton(name.isEmpty() ? u"File "_s + QString::number(position) : name, "outlined", u"attachment"_s, box);
        connect(chip, &QPushButton::clicked, this, [self, url, name] {
          if (self) openExternal(self, url, name.isEmpty() ? u"file"_s : name);
        });
        chips->addWidget(chip);
      }
      bc->addLayout(chips);
    }
    top_->addWidget(box);
  }
  const QString ai = fieldText(sub_, "ai_status");
  if (ai == u"pending"_s) {
    auto *row = new QHBoxLayout;
    auto *bar = spinner(host);
    bar->setFixedWidth(40);
    row->addWidget(bar);
    row->addWidget(plainLine(u"The AI is reading this hand-in…"_s, host, Kv::secondary, 13), 1);
    top_->addLayout(row);
  }
  const std::optional<QString> mark = aiMarkOf(sub_);
  if (mark) {
    auto *panel = new QWidget(host);
    panel->setObjectName(u"aiPanel"_s);
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(u"#aiPanel { background: #F3EEFF; border: 1px solid rgba(124, 58, 237, 0.25); border-radius: 10px; }"_s);
    auto *pc = new QVBoxLayout(panel);
    pc->setContentsMargins(10, 8, 10, 8);
    auto *line = new QHBoxLayout;
    line->addWidget(plainLine(u"AI suggests "_s + *mark, panel, violet, 13.5, 700), 1);
    const QString conf = fieldText(sub_, "ai_confidence");
    if (conf == u"high"_s) line->addWidget(greenChip(conf + u" confidence"_s, panel));
    else if (conf == u"medium"_s) line->addWidget(amberChip(conf + u" confidence"_s, panel));
    else if (conf == u"low"_s) line->addWidget(redChip(conf + u" confidence"_s, panel));
    pc->addLayout(line);
    if (const QString fb = fieldText(sub_, "ai_feedback"); !fb.isEmpty()) pc->addWidget(plainLine(fb, panel, Kv::ink, 13));
    top_->addWidget(panel);
  }
  if (ai == u"unreadable"_s) top_->addWidget(plainLine(u"The AI couldn't read this hand-in."_s, host, Kv::warnText, 13));
  if (ai == u"failed"_s) top_->addWidget(plainLine(u"AI marking didn't finish."_s, host, Kv::warnText, 13));
  acceptAi_->setVisible(bool(mark));
  acceptAi_->setEnabled(!busy_);
  saveButton_->setEnabled(!busy_);
  again_->setEnabled(!busy_ && ai != u"pending"_s);
}

QCoro::Task<void> SubmissionCard::save(QString grade, QString feedback) {
  Json body = Json{{"grade", ss(grade)}, {"feedback", ss(feedback)}};
  const QString id = fieldText(sub_, "id");
  std::function<QCoro::Task<Json>(ErpApi &)> request = [id, body](ErpApi &erp) { return erp.reviewHomeworkSubmission(id, body); };
  const QString done = u"Mark saved — the student can see it."_s;
  co_await act(std::move(request), done);
}

QCoro::Task<void> SubmissionCard::recheck() {
  const QString id = fieldText(sub_, "id");
  std::function<QCoro::Task<Json>(ErpApi &)> request = [id](ErpApi &erp) { return erp.aiGradeHomeworkSubmission(id); };
  const QString done = u"Sent to the AI again."_s;
  co_await act(std::move(request), done);
}

QCoro::Task<void> SubmissionCard::act(std::function<QCoro::Task<Json>(ErpApi &)> request, QString done) {
  KavrelApi *api = studioApiOf(this);
  if (!api || busy_) co_return;
  QPointer self(this);
  busy_ = true;
  redraw();
  std::exception_ptr failure;
  try {
    ErpApi erp(once(this, api->client));
    co_await request(erp);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  busy_ = false;
  redraw();
  if (failure) {
    studioSnack(self.data(), studioError(failure));
    co_return;
  }
  studioSnack(self.data(), done);
  if (onChanged_) co_await onChanged_();
}

} // namespace kavrel::ai_studio
