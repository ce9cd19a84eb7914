// A reply body from the service: decoding, the error mapping, items, meta, the text form, and
// the same bytes as a token's payload.
#include "core/net/api_client.h"
#include "fuzz_target.h"

using namespace kavrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
  try {
    const Json j = ApiClient::decode(200, body);
    (void)ApiClient::items(j);
    (void)ApiClient::meta(j);
    (void)textOf(j);
    if (j.is_object())
      for (const auto &[key, value] : j.items()) (void)readWhole(value);
  } catch (const ApiError &) {
  }
  const ApiError e = ApiClient::errorFor(422, QStringLiteral("/api/erp/x"), body);
  if (e.details) (void)textOf(*e.details);
  const QString token = QStringLiteral("e30.") +
                        QString::fromLatin1(body.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
                        QStringLiteral(".sig");
  (void)ApiClient::renewDueFor(token);
  return 0;
}
