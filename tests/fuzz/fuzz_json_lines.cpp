// The lesson stream: the input is cut into pieces at each 0xFF byte and read line by line.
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

// Every piece is ready at once, so each step completes without an event loop.
QCoro::Task<void> drain(JsonLines &lines, bool &done) {
  try {
    for (int i = 0; i < 10'000; ++i)
      if (!co_await lines.next()) break;
  } catch (const ApiError &) {
  }
  done = true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
  JsonLines lines(std::make_unique<PieceStream>(input.split('\xFF')));
  bool done = false;
  auto task = drain(lines, done);
  if (!done) std::abort(); // a step waited for the event loop: the reader no longer reads ready pieces at once
  return 0;
}
