/*
 * Writes archives of uncompressed entries and reads archives whose entries are stored or deflated.
 * `zipStored` builds the whole file in memory, entry by entry, with the central directory gathered
 * alongside and appended last. `ZipReader` goes the other way: its constructor finds the end
 * record and lists the directory, and `read` later unpacks one entry by name. Offsets and lengths
 * from the file are checked against the buffer before they are used, and failures are thrown as
 * ZipFormatError. Successful reads add to `inflated_`, so one reader has a total allowance across
 * its calls.
 */
#include "core/files/zip.h"

#include <QHash>
#include <zlib.h>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

// ZIP numbers are stored low byte first, whatever the byte order of the machine.
void put16(QByteArray &out, quint32 v) {
  out.append(char(v & 0xFF));
  out.append(char((v >> 8) & 0xFF));
}
void put32(QByteArray &out, quint32 v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// Does no range check, so the caller must know that both bytes exist. Reading through unsigned
// char keeps bytes from 0x80 up from turning negative.
quint16 get16(const QByteArray &b, qsizetype at) {
  const auto *p = reinterpret_cast<const unsigned char *>(b.constData()) + at;
  return quint16(p[0] | (p[1] << 8));
}
quint32 get32(const QByteArray &b, qsizetype at) { return get16(b, at) | (quint32(get16(b, at + 2)) << 16); }

// 00:01:02 on 1 February 2025, in DOS form.
constexpr quint16 kTime = 0x0021;
// Time and date are constants, so the same entries give the same bytes whenever they are written.
constexpr quint16 kDate = 0x5A41;
constexpr quint16 kUtf8Names = 0x0800;

const QString &damaged() {
  static const QString s = u"The file is damaged or cut short, so it cannot be read."_s;
  return s;
}
const QString &tooLarge() {
  static const QString s = u"The file is too large to read."_s;
  return s;
}

QByteArray inflateRaw(QByteArrayView packed, quint32 size) {
  QByteArray out;
  // The declared size is only a claim, so the first buffer is held to four times the packed bytes
  // or 64 KiB, whichever is more, and grows as real output arrives.
  out.resize(qsizetype(std::min<quint64>(size, std::max<quint64>(quint64(packed.size()) * 4, 64 * 1024))));
  z_stream z{};
  // Negative window bits select raw deflate, the form ZIP entries use, without zlib's own header
  // and checksum.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw ZipFormatError(damaged());
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.data()));
  z.avail_in = uInt(packed.size());
  qsizetype done = 0;
  int rc = Z_OK;
  while (true) {
    if (done == out.size()) {
      // Room for one byte past the declared size, so a longer stream shows up as damage.
      if (quint64(done) > quint64(size)) break;
      // With 100,000 packed bytes and a declared size of 1,000,000, the buffer goes from 400,000
      // to 800,001 to 1,000,001. The added 1 also lets an empty buffer grow.
      out.resize(qsizetype(std::min<quint64>(quint64(size) + 1, quint64(out.size()) * 2 + 1)));
    }
    z.next_out = reinterpret_cast<Bytef *>(out.data() + done);
    z.avail_out = uInt(out.size() - done);
    rc = inflate(&z, Z_NO_FLUSH);
    done = out.size() - z.avail_out;
    if (rc == Z_STREAM_END) break;
    // Z_BUF_ERROR with a full buffer only asks for more room, so the loop goes on; other errors
    // end it.
    if (rc != Z_OK && !(rc == Z_BUF_ERROR && z.avail_out == 0)) break;
    if (z.avail_in == 0 && z.avail_out != 0) break; // input ran out before the stream ended
  }
  // Comes before the check, because the throw would otherwise skip it and leak zlib's state.
  inflateEnd(&z);
  if (rc != Z_STREAM_END || quint64(done) != quint64(size)) throw ZipFormatError(damaged());
  out.resize(done);
  return out;
}

} // namespace

// zlib's CRC-32 is the same checksum, computed many bytes at a time.
std::uint32_t crc32(QByteArrayView bytes) {
  // The `_z` form takes a size_t length, so views longer than a 32-bit count are summed whole.
  return std::uint32_t(::crc32_z(0, reinterpret_cast<const Bytef *>(bytes.data()), z_size_t(bytes.size())));
}

QByteArray zipStored(const QList<ZipEntry> &entries) {
  QByteArray out;
  QByteArray central;
  qsizetype total = 0;
  for (const auto &e : entries) total += 76 + 6 * e.name.size() + e.data.size(); // a UTF-8 name is at most 3 bytes a unit, twice
  // Of the 76 bytes counted per entry, 30 are the local header and 46 the directory record; the 22
  // here are the end record.
  out.reserve(total + 22);
  for (const auto &e : entries) {
    const QByteArray name = e.name.toUtf8();
    const quint32 crc = crc32(e.data);
    // Taken before the header is written, so that it points at the header's signature. After a
    // first entry named "a" with 5 bytes of data, the second one's offset is 30 + 1 + 5 = 36.
    const quint32 offset = quint32(out.size());
    put32(out, 0x04034B50);
    put16(out, 20);
    put16(out, kUtf8Names);
    put16(out, 0);
    put16(out, kTime);
    put16(out, kDate);
    put32(out, crc);
    // Packed and unpacked size are the same number, as the data is stored as it is.
    put32(out, quint32(e.data.size()));
    put32(out, quint32(e.data.size()));
    put16(out, quint32(name.size()));
    put16(out, 0);
    out += name;
    out += e.data;

    // The directory record repeats the local header's values and adds the offset, by which a
    // reader finds the entry.
    put32(central, 0x02014B50);
    put16(central, 20);
    put16(central, 20);
    put16(central, kUtf8Names);
    put16(central, 0);
    put16(central, kTime);
    put16(central, kDate);
    put32(central, crc);
    put32(central, quint32(e.data.size()));
    put32(central, quint32(e.data.size()));
    put16(central, quint32(name.size()));
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put32(central, 0);
    put32(central, offset);
    central += name;
  }
  const quint32 centralAt = quint32(out.size());
  out += central;
  // The disk numbers are zero and both entry counts agree, as the `ZipReader` constructor demands.
  put32(out, 0x06054B50);
  put16(out, 0);
  put16(out, 0);
  put16(out, quint32(entries.size()));
  put16(out, quint32(entries.size()));
  put32(out, quint32(central.size()));
  put32(out, centralAt);
  put16(out, 0);
  return out;
}

ZipReader::ZipReader(QByteArray bytes) : bytes_(std::move(bytes)) {
  const qsizetype n = bytes_.size();
  // The end record sits in the last 22 bytes plus at most a 65,535-byte comment.
  qsizetype end = -1;
  // Searches backwards from the last possible place. Input shorter than 22 bytes skips the loop
  // and is refused below.
  for (qsizetype at = n - 22; at >= 0 && at >= n - 22 - 0xFFFF; --at) {
    // The comment length must fit in the file too, which rules out many chance matches of the
    // signature.
    if (get32(bytes_, at) == 0x06054B50 && at + 22 + get16(bytes_, at + 20) <= n) {
      end = at;
      break;
    }
  }
  if (end < 0) throw ZipFormatError(u"The file is not a ZIP archive."_s);
  const quint16 count = get16(bytes_, end + 10);
  const quint32 dirSize = get32(bytes_, end + 12);
  const quint32 dirAt = get32(bytes_, end + 16);
  if (get16(bytes_, end + 4) != 0 || get16(bytes_, end + 6) != 0 || get16(bytes_, end + 8) != count)
    throw ZipFormatError(u"Archives split over several files cannot be read."_s);
  // All bits set is how ZIP64 marks a value kept in another record; that form is not read.
  if (count == 0xFFFF || dirSize == 0xFFFFFFFFu || dirAt == 0xFFFFFFFFu) throw ZipFormatError(tooLarge());
  // Added in 64 bits so the sum cannot wrap. The directory has to end before the end record
  // starts.
  if (quint64(dirAt) + dirSize > quint64(end)) throw ZipFormatError(damaged());

  qsizetype at = dirAt;
  const qsizetype dirEnd = qsizetype(dirAt) + dirSize;
  for (int i = 0; i < count; ++i) {
    // The fixed 46 bytes must lie inside the directory before their fields are read.
    if (at + 46 > dirEnd || get32(bytes_, at) != 0x02014B50) throw ZipFormatError(damaged());
    Item it;
    it.flags = get16(bytes_, at + 8);
    it.method = get16(bytes_, at + 10);
    it.crc = get32(bytes_, at + 16);
    it.packed = get32(bytes_, at + 20);
    it.size = get32(bytes_, at + 24);
    const quint16 nameLen = get16(bytes_, at + 28);
    // Name, extra field and comment follow the fixed part, each with its own length. The sum is
    // checked before the name is read.
    const qsizetype next = at + 46 + nameLen + get16(bytes_, at + 30) + get16(bytes_, at + 32);
    it.offset = get32(bytes_, at + 42);
    if (next > dirEnd) throw ZipFormatError(damaged());
    it.name = QString::fromUtf8(bytes_.constData() + at + 46, nameLen);
    items_.append(it);
    at = next;
  }
}

QStringList ZipReader::names() const {
  QStringList out;
  out.reserve(items_.size());
  for (const auto &it : items_) out.append(it.name);
  return out;
}

bool ZipReader::contains(const QString &name) const {
  return std::any_of(items_.begin(), items_.end(), [&](const Item &it) { return it.name == name; });
}

QByteArray ZipReader::read(const QString &name) const {
  // Names are compared exactly, case included, and the first of several equal names is taken.
  auto found = std::find_if(items_.begin(), items_.end(), [&](const Item &it) { return it.name == name; });
  if (found == items_.end()) throw ZipFormatError(u"The file lacks a part it needs."_s);
  const Item &it = *found;
  if (it.flags & 0x0001) throw ZipFormatError(u"The file is protected by a password, so it cannot be read."_s);
  // Tested before unpacking, so an entry over the limits costs no memory. The sum counts what
  // earlier reads returned.
  if (it.packed == 0xFFFFFFFFu || it.size == 0xFFFFFFFFu || it.offset == 0xFFFFFFFFu ||
      it.size > maxEntryBytes || inflated_ + it.size > maxTotalBytes)
    throw ZipFormatError(tooLarge());
  const qsizetype local = it.offset;
  if (quint64(local) + 30 > quint64(bytes_.size()) || get32(bytes_, local) != 0x04034B50)
    throw ZipFormatError(damaged());
  // The lengths come from the local header, because its extra field may differ in length from the
  // one in the directory.
  const quint64 dataAt = quint64(local) + 30 + get16(bytes_, local + 26) + get16(bytes_, local + 28);
  if (dataAt + it.packed > quint64(bytes_.size())) throw ZipFormatError(damaged());
  const QByteArrayView packed(bytes_.constData() + dataAt, qsizetype(it.packed));

  QByteArray data;
  if (it.method == 0) {
    if (it.packed != it.size) throw ZipFormatError(damaged());
    data = packed.toByteArray();
  } else if (it.method == 8) {
    data = inflateRaw(packed, it.size);
  } else {
    throw ZipFormatError(u"The file is compressed in a way that cannot be read."_s);
  }
  if (crc32(data) != it.crc) throw ZipFormatError(damaged());
  // Reached only after the checksum matched, so failed reads do not count; reading an entry twice
  // counts it twice.
  inflated_ += data.size();
  return data;
}

} // namespace kavrel
