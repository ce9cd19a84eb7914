/*
 * Fetches one exam's object from the service and keeps it matched to the exam now chosen. load()
 * asks the panel to reload, the panel calls fetch(), and the reply passes through takeExamObject()
 * into state_ before presentObject() draws it. A screen must call addPanel() before load(),
 * error() or busy(), since those go through the panel it creates.
 */
#include "features/results/results_kit.h"

#include "core/academic/json_read.h"
#include "core/api/shapes.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/attendance/ae_common.h"
#include "features/attendance/attendance_parts.h"
#include "features/common/loading_panel.h"

#include <QKeyEvent>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::results {

std::optional<Json> optAt(const Json &row, const char *key) {
  const Json &v = academic::member(row, key);
  if (v.is_null()) return std::nullopt;
  return v;
}

// Ends with either reply or problem set, turning exceptions into problem text. A reply that is not
// a JSON object counts as a failure.
QCoro::Task<ObjectRead> readObject(ApiClient &client, QString path, bool fresh, QString fallback) {
  ObjectRead out;
  try {
    ApiClient &via = fresh ? client.fresh() : client;
    Json got = co_await via.get(path);
    if (got.is_object()) out.reply = std::move(got);
    else out.problem = fallback;
  } catch (...) {
    out.problem = attendance::errorText(std::current_exception(), fallback);
  }
  co_return out;
}

// Returns the exam id along with the object, so takeExamObject() can tell which request this
// answers.
QCoro::Task<Json> fetchExamObject(const QWidget *screen, QString exam, QString path, bool fresh, QString fallback) {
  Session *session = attendance::sessionOf(screen);
  if (!session) throw ApiError(0, u"Not signed in."_s);
  ObjectRead read = co_await readObject(session->client, path, fresh, fallback);
  if (read.problem) throw ApiError(0, *read.problem);
  co_return Json{{"exam", ss(exam)}, {"object", read.reply.value_or(Json::object())}};
}

void takeExamObject(ExamObject &state, const Json &data) {
  // If exam 7 is asked for and then 8 is chosen, a late reply for 7 no longer matches and is
  // dropped.
  if (state.examId == textOf(data.at("exam"))) state.object = data.at("object");
}

ExamObjectScreen::ExamObjectScreen(QString path, QString fallback, QWidget *parent)
    : QWidget(parent), path_(std::move(path)), fallback_(std::move(fallback)) {}

void ExamObjectScreen::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F5) load(true);
  else QWidget::keyPressEvent(e);
}

QToolButton *ExamObjectScreen::refreshButton() {
  QToolButton *refresh = attendance::refreshAction(this);
  connect(refresh, &QToolButton::clicked, this, [this] { load(true); });
  return refresh;
}

void ExamObjectScreen::addPanel(QVBoxLayout *page, QWidget *content, const QString &loading) {
  panel_ = new LoadingPanel([this] { return fetch(); },
                            [this](LoadingPanel &, const Json &data) {
                              // presentObject() runs even after a dropped reply, so it has to cope
                              // with an empty object.
                              takeExamObject(state_, data);
                              presentObject();
                            },
                            content);
  // the service's own message, else the screen's sentence
  panel_->setFailureText([](const QString &message) { return message; });
  panel_->setLoadingText(loading);
  auto *holder = new QWidget;
  bodySlot_ = new QVBoxLayout(holder);
  bodySlot_->setContentsMargins(0, 0, 0, 0);
  panel_->setContent(holder);
  page->addWidget(panel_);
  page->addStretch(1);
}

const std::optional<QString> &ExamObjectScreen::error() const { return panel_->error(); }
bool ExamObjectScreen::busy() const { return panel_->busy(); }

QCoro::Task<void> ExamObjectScreen::load(bool fresh) {
  if (!state_.examId) co_return;
  // Kept in a member because the panel's fetch callback takes no arguments.
  fresh_ = fresh;
  co_await panel_->reload();
}

QCoro::Task<Json> ExamObjectScreen::fetch() {
  const QString exam = state_.examId.value_or(QString());
  // Reading the flag also clears it, so a forced refresh applies to one read and does not carry
  // over.
  const bool fresh = std::exchange(fresh_, false) || panel_->freshRead();
  return fetchExamObject(this, exam, path_ + shapes::enc(exam), fresh, fallback_);
}

} // namespace kavrel::results
