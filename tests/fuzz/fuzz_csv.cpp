// Imported CSV text: subjects and finance heads.
#include "core/finance/finance_heads.h"
#include "core/records/doc_list_callbacks.h"
#include "fuzz_target.h"

using namespace kavrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
  // This id is one below the largest signed 64-bit value, so numbering that counts on from it has
  // room for a single step.
  const DocRows existing{Json{{"id", 9223372036854775806LL}}};
  (void)parseSubjectsCsv(text, existing);
  (void)finance::parseFinanceHeadsCsv(text);
  return 0;
}
