/*
 * Builds zip archives in memory, byte by byte. zipOf writes each entry's local header and data to
 * the output while gathering its directory record on the side, then appends the directory and the
 * end record that points back to it.
 */
#pragma once
// Hand-made archives for the reader's tests: stored or deflated entries, with room to lie
// about sizes.
#include "core/files/zip.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <zlib.h>

namespace kavrel::test {

// Negative window bits give a bare deflate stream without the zlib header and checksum, as zip
// entries need. The buffer is sized by deflateBound, so one Z_FINISH call can write everything.
inline QByteArray deflateRaw(const QByteArray &data) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))), '\0');
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
  z.avail_in = uInt(data.size());
  z.next_out = reinterpret_cast<Bytef *>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(qsizetype(z.total_out));
  deflateEnd(&z);
  return out;
}

struct FixtureEntry {
  QString name;
  QByteArray data;
  bool deflated = true;
  std::optional<quint32> claimedSize; // the uncompressed size written in the headers
};

// Lowest byte first: 0x04034B50 at width 4 gives 50 4B 03 04. A width above 4 would shift past the
// 32 bits.
inline void le(QByteArray &out, quint32 v, int width) {
  for (int k = 0; k < width; ++k) out.append(char((v >> (8 * k)) & 0xFF));
}

inline QByteArray zipOf(const QList<FixtureEntry> &entries) {
  QByteArray out, dir;
  for (const auto &e : entries) {
    const QByteArray name = e.name.toUtf8();
    const QByteArray packed = e.deflated ? deflateRaw(e.data) : e.data;
    const quint32 size = e.claimedSize.value_or(quint32(e.data.size()));
    // Taken before the header is written: after a stored entry "a" holding "hi", the next offset
    // is 30 + 1 + 2 = 33.
    const quint32 offset = quint32(out.size());
    // These 26 bytes are the same in both headers, so a claimed size is repeated in the directory;
    // the checksum and packed size stay true.
    auto fields = [&](QByteArray &b) {
      le(b, 20, 2), le(b, 0, 2), le(b, e.deflated ? 8 : 0, 2), le(b, 0, 2), le(b, 0, 2);
      le(b, crc32(e.data), 4), le(b, quint32(packed.size()), 4), le(b, size, 4), le(b, quint32(name.size()), 2);
      le(b, 0, 2);
    };
    le(out, 0x04034B50, 4);
    fields(out);
    out += name + packed;
    le(dir, 0x02014B50, 4);
    le(dir, 20, 2);
    fields(dir);
    le(dir, 0, 2), le(dir, 0, 2), le(dir, 0, 2), le(dir, 0, 4), le(dir, offset, 4);
    dir += name;
  }
  const quint32 dirAt = quint32(out.size());
  out += dir;
  le(out, 0x06054B50, 4), le(out, 0, 2), le(out, 0, 2);
  le(out, quint32(entries.size()), 2), le(out, quint32(entries.size()), 2);
  le(out, quint32(dir.size()), 4), le(out, dirAt, 4), le(out, 0, 2);
  return out;
}

inline QByteArray sheetOf(const QByteArray &sheetData) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
         "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
         sheetData + "</sheetData></worksheet>";
}

} // namespace kavrel::test
