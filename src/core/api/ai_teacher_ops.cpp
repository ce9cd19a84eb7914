/*
 * Fetches lessons, pictures, speech and uploaded documents for the AI teacher. teachLive opens a
 * stream of JSON events and gives it to a LessonPump, which feeds a LessonStream and goes on
 * reading after the caller has its script. The two coroutines meet in a shared Handoff, settled
 * once with a script or an error. Caller and pump then hold the same LessonScript, which is how
 * later steps reach the caller. When the stream answers 404, teachLive turns to teach, which gets
 * the whole lesson in one request.
 */
#include "core/api/ai_teacher_ops.h"

#include "core/api/shapes.h"

#include <coroutine>
#include <exception>

namespace kavrel {

using namespace shapes;
using namespace std::chrono_literals;

const QString AiTeacherApi::cutOff = lessonCutOffReason();

namespace {

using ScriptPtr = std::shared_ptr<LessonScript>;

// The caller's one answer. Settling resumes the waiting caller at once, so the player holds
// the script before the next event is read (a future would resume it only later).
struct Handoff {
  ScriptPtr script;
  // Set instead of `script` when the lesson failed before anything was delivered; teachLive looks
  // here first.
  std::exception_ptr error;
  bool settled = false;
  std::coroutine_handle<> waiter;

  // `settled` and the emptied `waiter` must be in place before resume(), because the caller runs
  // inside that call and may finish there.
  void settle() {
    settled = true;
    if (auto h = std::exchange(waiter, {})) h.resume();
  }
  auto operator co_await() {
    struct Awaiter {
      Handoff &h;
      // The pump may settle before teachLive reaches its co_await. Going straight on is then
      // essential, since no later settle would resume the caller.
      bool await_ready() const noexcept { return h.settled; }
      void await_suspend(std::coroutine_handle<> c) noexcept { h.waiter = c; }
      void await_resume() const noexcept {}
    };
    return Awaiter{*this};
  }
};

// The result points into `j` or at a shared null, so `j` must outlive it; lessonPicture keeps its
// reply in a local for this reason.
const Json &member(const Json &j, const char *key) {
  static const Json none;
  auto it = j.find(key);
  return it == j.end() ? none : *it;
}

// Reads the stream to its end, filling the script and answering the caller once.
class LessonPump {
public:
  LessonPump(std::unique_ptr<JsonLines> lines, std::shared_ptr<Handoff> handoff)
      : lines_(std::move(lines)), handoff_(std::move(handoff)) {}

  void deliver() {
    if (delivered_) return;
    // Marked before settle(), which runs the caller's code before it returns.
    delivered_ = true;
    handoff_->script = reader_.script();
    handoff_->settle();
  }

  // A lesson that has steps keeps them and carries the reason; one without steps fails.
  void fail(const QString &reason) {
    // If the stream breaks after three steps, the caller already has the script, the reason is
    // recorded in it and deliver() does nothing more. If it breaks before the first step, the
    // caller gets an ApiError with status 0.
    if (reader_.cutOff(reason)) {
      deliver();
      return;
    }
    if (delivered_) return;
    delivered_ = true;
    handoff_->error = std::make_exception_ptr(ApiError(0, reason));
    handoff_->settle();
  }

  // False when the lesson is over.
  bool take(const Json &event) {
    const bool more = reader_.take(event);
    // Checked before playable(), so an event that ends the lesson in failure takes the route
    // through fail().
    if (const auto &reason = reader_.failure()) {
      fail(*reason);
      return false;
    }
    if (reader_.playable()) deliver();
    return more;
  }

  // Static, with the pump as a parameter, so that the coroutine's own frame owns the pump until
  // the stream ends. A member coroutine would hold only a bare `this`.
  static QCoro::Task<void> run(std::unique_ptr<LessonPump> pump) {
    while (true) {
      std::optional<Json> event;
      std::optional<QString> broken;
      try {
        event = co_await pump->lines_->next();
      } catch (const ApiError &e) {
        broken = e.message;
      } catch (...) {
        broken = AiTeacherApi::cutOff;
      }
      // Handled after the try block, so a caller resumed by fail() does not run inside an active
      // exception handler.
      if (broken) {
        pump->fail(*broken);
        co_return;
      }
      // The stream can end without an error and still be too early: a script that is not complete
      // is treated as cut off.
      if (!event) {
        const auto &script = pump->reader_.script();
        if (!script || !script->complete()) pump->fail(AiTeacherApi::cutOff);
        co_return;
      }
      if (!pump->take(*event)) co_return;
    }
  }

private:
  std::unique_ptr<JsonLines> lines_;
  std::shared_ptr<Handoff> handoff_;
  LessonStream reader_;
  bool delivered_ = false;
};

} // namespace

Json AiTeacherApi::lessonBody(const std::optional<QString> &conversationId, const std::optional<QString> &picture,
                              const QString &language, const QString &question) {
  Json body = {{"question", ss(question)}, {"language", ss(language)}};
  if (picture && !picture->isEmpty()) body["image"] = ss(*picture);
  if (conversationId && !conversationId->isEmpty()) body["conversation_id"] = ss(*conversationId);
  return body;
}

QCoro::Task<Json> AiTeacherApi::lessonConfig() { co_return asMap(co_await client_.get(u"/api/ai/tutor/lesson/config"_s)); }

QCoro::Task<ScriptPtr> AiTeacherApi::teachLive(std::optional<QString> conversationId, std::optional<QString> picture,
                                               QString language, QString question) {
  std::unique_ptr<JsonLines> lines;
  bool noStream = false;
  try {
    lines = co_await client_.postLines(lessonBody(conversationId, picture, language, question));
  } catch (const ApiError &e) {
    if (e.status != 404) throw;
    // Only noted here, because C++ does not allow co_await inside a catch block.
    noStream = true; // this server only gives whole lessons
  }
  if (noStream) co_return co_await teach(conversationId, picture, language, question);

  auto handoff = std::make_shared<Handoff>();
  // The task runs at once up to its first wait, and dropping the returned Task does not cancel it.
  LessonPump::run(std::make_unique<LessonPump>(std::move(lines), handoff)); // runs on after we answer
  co_await *handoff;
  if (handoff->error) std::rethrow_exception(handoff->error);
  co_return handoff->script;
}

QCoro::Task<ScriptPtr> AiTeacherApi::teach(std::optional<QString> conversationId, std::optional<QString> picture,
                                           QString language, QString question) {
  const Json reply = co_await client_.postSlow(u"/api/ai/tutor/lesson"_s,
                                               lessonBody(conversationId, picture, language, question), 150s);
  co_return LessonScript::fromJson(asMap(reply));
}

QCoro::Task<QString> AiTeacherApi::lessonPicture(QString prompt) {
  Json body = Json{{"prompt", ss(prompt)}};
  const Json reply = asMap(co_await client_.postSlow(u"/api/ai/tutor/picture"_s, std::move(body), 120s));
  const Json &image = member(reply, "image");
  // A missing or null image gives a null QString rather than an error.
  co_return image.is_null() ? QString() : textOf(image);
}

QCoro::Task<QByteArray> AiTeacherApi::lessonSpeech(QString text, QString language) {
  Json body = Json{{"text", ss(text)}, {"language", ss(language)}};
  co_return co_await client_.postForBytes(std::move(body));
}

QCoro::Task<std::vector<Json>> AiTeacherApi::tutorFiles() { co_return asList(co_await client_.get(u"/api/ai/tutor/files"_s)); }

QCoro::Task<Json> AiTeacherApi::uploadTutorFile(QString base64, QString fileName) {
  Json body = {{"file_name", ss(fileName)}, {"title", ""}, {"data", ss(base64)}};
  co_return asMap(co_await client_.postSlow(u"/api/ai/tutor/files"_s, body, 120s));
}

QCoro::Task<QByteArray> AiTeacherApi::tutorFileBytes(QString fileId) {
  co_return co_await client_.getBytes(u"/api/ai/tutor/files/"_s + idPart(fileId) + u"/file"_s, 60s);
}

QCoro::Task<Json> AiTeacherApi::deleteTutorFile(QString fileId) {
  co_return co_await client_.del(u"/api/ai/tutor/files/"_s + idPart(fileId));
}

} // namespace kavrel
