// The website assistant's event stream: the input is cut into chunks at each 0xFF byte and fed
// to one reader; every event must carry a map, and the same bytes fed whole give the same events.
#include "core/site/site_logic.h"
#include "fuzz_target.h"

#include <cstdlib>
#include <stdexcept>

using namespace kavrel;

namespace {
std::optional<std::vector<site::SseEvent>> feedAll(const QList<QByteArray> &chunks) {
  site::SseParser parser;
  std::vector<site::SseEvent> out;
  try {
    for (const QByteArray &chunk : chunks)
      for (site::SseEvent &e : parser.feed(chunk)) out.push_back(std::move(e));
  } catch (const std::runtime_error &) {
    return std::nullopt; // not UTF-8: the connection is dropped
  }
  return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
  const QList<QByteArray> chunks = input.split('\xFF');
  const auto pieces = feedAll(chunks);
  const auto whole = feedAll({chunks.join()});
  if (pieces.has_value() != whole.has_value()) std::abort();
  if (!pieces) return 0;
  if (pieces->size() != whole->size()) std::abort();
  for (size_t i = 0; i < pieces->size(); ++i) {
    const site::SseEvent &a = (*pieces)[i], &b = (*whole)[i];
    if (!a.data.is_object() || a.event != b.event || a.data != b.data) std::abort();
  }
  return 0;
}
