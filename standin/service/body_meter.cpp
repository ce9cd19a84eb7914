#include "service/body_meter.h"

#include <QList>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>

namespace kavrel::standin {

namespace metering {
namespace {

// Qt's own reader gives up on a head past 80 KB; a chunk's size line with its extensions, or
// one line of a trailer, is far shorter.
constexpr qsizetype longestHead = 96 * 1024;
constexpr qsizetype longestLine = 4 * 1024;
constexpr qint64 past = std::numeric_limits<qint64>::max();
// The HTTP server keeps some 64 bytes of its own for each chunk, whatever its size, until the
// body is whole: a chunk weighs 1 KB at least, so a body of a great many tiny chunks is refused
// long before what is kept for them tells.
constexpr qint64 leastChunk = 1024;

qint64 plus(qint64 a, qint64 b) { return b > past - a ? past : a + b; }

struct MeteredHead {
  QByteArray method;
  QString path;
  std::optional<qint64> length; // none: sent in chunks
};

std::optional<MeteredHead> readHead(const QByteArray &text) {
  const QList<QByteArray> lines = text.split('\n');
  const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
  if (first.size() < 2) return std::nullopt;
  MeteredHead head{first[0], QUrl(QString::fromLatin1(first[1])).path(QUrl::FullyEncoded), qint64(0)};
  bool chunked = false;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon < 0) continue;
    const QByteArray name = line.left(colon).trimmed().toLower(), value = line.mid(colon + 1).trimmed();
    if (name == "content-length") {
      // a length that is no number of bytes is weighed as past every limit
      bool whole = false;
      const qint64 n = value.toLongLong(&whole);
      head.length = whole && n >= 0 ? n : past;
    } else if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
      chunked = true;
    }
  }
  // chunks win over a stated length, as they do for the HTTP server
  if (chunked) head.length.reset();
  return head;
}

// A chunk's size: hexadecimal digits before any extension; a size too long to hold is past
// every limit.
std::optional<qint64> chunkSize(QByteArrayView line) {
  if (const qsizetype semi = line.indexOf(';'); semi >= 0) line = line.first(semi);
  line = line.trimmed();
  if (line.isEmpty()) return std::nullopt;
  for (const char c : line)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  if (line.size() > 15) return past;
  return QByteArray(line.data(), line.size()).toLongLong(nullptr, 16);
}

} // namespace
} // namespace metering

using namespace metering;

void BodyMeter::take(QByteArrayView bytes) {
  while (!bytes.isEmpty() && !stopped()) {
    if (stage_ == Stage::body || stage_ == Stage::chunkData) {
      const qint64 n = std::min<qint64>(left_, bytes.size());
      left_ -= n;
      bytes = bytes.sliced(n);
      if (left_ > 0) continue;
      if (stage_ == Stage::body) bodyDone();
      else stage_ = Stage::chunkEnd;
      continue;
    }
    if (stage_ == Stage::head) {
      // blank lines between requests are passed over, as the HTTP server does
      if (line_.isEmpty() && (bytes.front() == '\r' || bytes.front() == '\n')) {
        bytes = bytes.sliced(1);
        continue;
      }
      // only as much as a head may be is looked at: the rest is the body's
      const qsizetype before = line_.size();
      const qsizetype from = std::max<qsizetype>(0, before - 3);
      line_ += bytes.first(std::min<qsizetype>(bytes.size(), longestHead + 4 - before));
      const qsizetype end = line_.indexOf("\r\n\r\n", from);
      if (end < 0) {
        if (line_.size() > longestHead) headTooLong_ = true;
        return;
      }
      bytes = bytes.sliced(end + 4 - before);
      line_.truncate(end);
      headDone();
      continue;
    }
    const qsizetype newline = bytes.indexOf('\n');
    const qsizetype n = newline < 0 ? bytes.size() : newline + 1;
    if (line_.size() + n > longestLine) {
      unreadable_ = true;
      return;
    }
    // the framing weighs as the payload does: all of it is held until the body is whole
    weigh(n);
    line_ += bytes.first(n);
    bytes = bytes.sliced(n);
    if (newline < 0) continue;
    const QByteArray text = std::exchange(line_, {});
    takeLine(QByteArrayView(text).chopped(text.endsWith("\r\n") ? 2 : 1));
  }
}

void BodyMeter::takeLine(QByteArrayView text) {
  switch (stage_) {
  case Stage::chunkSize: {
    const std::optional<qint64> size = chunkSize(text);
    if (!size) {
      unreadable_ = true;
      return;
    }
    if (*size == 0) {
      stage_ = Stage::trailer;
      return;
    }
    // refused at the size that passes the limit, before its bytes come
    weigh(std::max(*size, leastChunk));
    left_ = *size;
    stage_ = Stage::chunkData;
    return;
  }
  case Stage::chunkEnd:
    if (!text.isEmpty()) unreadable_ = true;
    stage_ = Stage::chunkSize;
    return;
  case Stage::trailer:
    if (text.isEmpty()) return bodyDone();
    return;
  default:
    return;
  }
}

void BodyMeter::weigh(qint64 bytes) {
  taken_ = plus(taken_, bytes);
  if (taken_ > limit_) refused_ = true;
}

void BodyMeter::headDone() {
  const std::optional<MeteredHead> head = readHead(line_);
  line_.clear();
  if (!head) {
    unreadable_ = true;
    return;
  }
  limit_ = limitOf_(head->method, head->path);
  taken_ = 0;
  if (!head->length) {
    stage_ = Stage::chunkSize;
    return;
  }
  if (*head->length > limit_) refused_ = true;
  left_ = *head->length;
  stage_ = Stage::body;
  if (left_ == 0) bodyDone();
}

void BodyMeter::bodyDone() {
  stage_ = Stage::head;
  if (refused_) ended_ = true;
}

} // namespace kavrel::standin
