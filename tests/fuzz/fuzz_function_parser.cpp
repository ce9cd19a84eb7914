// Function texts of lesson figures: parsed or refused, never a crash or a runaway stack, and a
// parsed function evaluates at the plotter's sample points.
#include "core/content/lesson_layout.h"
#include "fuzz_target.h"

using namespace kavrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
  if (const auto f = parseFunction(text)) {
    volatile double sink = 0;
    for (int i = 0; i <= 160; ++i) sink = sink + (*f)(-10 + i * 0.125);
  }
  return 0;
}
