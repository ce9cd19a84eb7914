// The lesson stream: the input is cut into pieces at each 0xFF byte and read line by line.
#include "core/net/api_client.h"
#include "fuzz_target.h"

#include <QCoreApplication>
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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static int argc = 1;
  static char name[] = "fuzz";
  static char *argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
  JsonLines lines(std::make_unique<PieceStream>(input.split('\xFF')));
  try {
    // every piece is ready at once, so each step completes without an event loop
    for (int i = 0; i < 10'000; ++i) {
      auto task = lines.next();
      if (!task.isReady()) break;
      if (!QCoro::waitFor(std::move(task))) break;
    }
  } catch (const ApiError &) {
  }
  return 0;
}
