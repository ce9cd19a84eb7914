#pragma once
// The ZIP container of workbooks: a stored (uncompressed) writer and a bounded reader that
// inflates deflated entries through zlib. No ZIP64, encryption or multi-disk archives.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <cstdint>
#include <stdexcept>

namespace kavrel {

// The CRC-32 of ZIP (reflected polynomial EDB88320, all-ones start, inverted result).
std::uint32_t crc32(QByteArrayView bytes);

struct ZipEntry {
  QString name;
  QByteArray data;
};

// Every entry stored uncompressed with its own CRC-32 and a fixed modification time.
QByteArray zipStored(const QList<ZipEntry> &entries);

// Bytes that are not a readable archive, or an entry that cannot be read safely.
struct ZipFormatError : std::runtime_error {
  explicit ZipFormatError(const QString &message) : std::runtime_error(message.toStdString()), message(message) {}
  QString message;
};

class ZipReader {
public:
  // Inflated entries larger than this are refused, whatever their header claims.
  static constexpr qint64 maxEntryBytes = 128LL * 1024 * 1024;
  // All entries read from one archive together inflate to at most this.
  static constexpr qint64 maxTotalBytes = 128LL * 1024 * 1024;

  // Reads the central directory; throws ZipFormatError.
  explicit ZipReader(QByteArray bytes);

  QStringList names() const;
  bool contains(const QString &name) const;
  // The entry's bytes, inflated and checked against its CRC-32; throws ZipFormatError.
  QByteArray read(const QString &name) const;

private:
  struct Item {
    QString name;
    quint16 flags = 0;
    quint16 method = 0;
    quint32 crc = 0;
    quint32 packed = 0;
    quint32 size = 0;
    quint32 offset = 0;
  };
  QByteArray bytes_;
  QList<Item> items_;
  mutable qint64 inflated_ = 0; // bytes handed out by read() so far
};

} // namespace kavrel
