// A workbook chosen by the user: the ZIP container, inflation and the sheet's XML.
#include "core/files/xlsx.h"
#include "core/files/zip.h"
#include "fuzz_target.h"

using namespace kavrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  try {
    (void)parseXlsx(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
  } catch (const ZipFormatError &) {
  }
  return 0;
}
