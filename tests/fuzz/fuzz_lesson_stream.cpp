// The streamed lesson read into a script: the input is cut into pieces at each 0xFF byte, read
// line by line as events, and every step that arrives is laid out on the board and drawn partly,
// as the player does. Nothing may crash, and the read ends after a bounded number of events.
#include "core/content/lesson_layout.h"
#include "core/net/api_client.h"
#include "fuzz_target.h"

#include <cstdlib>
#include <qcoro6/qcoro/qcorotask.h>

using namespace kavrel;

namespace {
class PieceStream final : public HttpStream {
public:
  explicit PieceStream(QList<QByteArray> pieces) : pieces_(std::move(pieces)) {}
  int status() const override { return 200; }
  QCoro::Task<std::optional<QByteArray>> next(std::chrono::milliseconds) override {
    if (pieces_.isEmpty()) co_return std::nullopt;
    co_return pieces_.takeFirst();
  }

private:
  QList<QByteArray> pieces_;
};

double measure(const QString &text, double size) { return double(text.size()) * size * 0.5; }

void play(const LessonStep &step, LessonLayout &layout) {
  for (const LessonDrawn &d : layout.compile(step)) {
    if (d.pageBreak) continue;
    partialElement(d.element, 0.5);
    elementBoundsOf(d.element);
  }
}

// Every piece is ready at once, so each step completes without an event loop.
QCoro::Task<void> read(JsonLines &lines, bool &done) {
  LessonStream stream;
  LessonLayout layout(40, 40, measure);
  size_t played = 0;
  try {
    for (int i = 0; i < 10'000; ++i) {
      const std::optional<Json> event = co_await lines.next();
      if (!event) break;
      const bool more = stream.take(*event);
      if (const auto &script = stream.script()) {
        if (played > script->steps().size()) played = 0; // a later "lesson" started a new script
        for (; played < script->steps().size(); ++played) play(script->steps()[played], layout);
      }
      if (!more) break;
    }
  } catch (const ApiError &) {
    stream.cutOff(lessonCutOffReason());
  }
  done = true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
  JsonLines lines(std::make_unique<PieceStream>(input.split('\xFF')));
  bool done = false;
  auto task = read(lines, done);
  if (!done) std::abort(); // a step waited for the event loop
  return 0;
}
