/*
 * Reads XML bytes by searching them in place, without building a tree. A caller walks a buffer by
 * passing the `end` of one Element as the `from` of the following `next`, and can search an
 * element's `content` in the same way for what is nested in it. Attributes are picked out of an
 * element's raw attribute text by one shared walk, and `text` turns raw values and contents into a
 * QString. Elements and attribute values are views into the caller's bytes, so that buffer has to
 * outlive them. `decodeEscapedChars` works on strings that are already decoded.
 */
#include "core/files/xml_scan.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>

namespace kavrel::xml {

using namespace Qt::StringLiterals;

namespace {
bool isNameChar(char c) {
  // Bytes with the high bit set count as name characters, so a name with letters beyond ASCII is
  // not cut in the middle.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == ':' || (c & 0x80);
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int hexValue(char16_t u) {
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  return -1;
}

// Names and markers are a few bytes long: a plain loop beats a call to memcmp.
bool startsWith(QByteArrayView xml, qsizetype at, QByteArrayView what) {
  // Tested first so that the loop below stays inside the view when the text ends early.
  if (at + what.size() > xml.size()) return false;
  const char *p = xml.data() + at;
  for (qsizetype i = 0; i < what.size(); ++i)
    if (p[i] != what[i]) return false;
  return true;
}

// Just past a comment, CDATA section or declaration that opens at `at` ("<!").
qsizetype pastMarkup(QByteArrayView xml, qsizetype at) {
  auto past = [&](QByteArrayView close) {
    const qsizetype end = xml.indexOf(close, at);
    // Without its closing marker the markup runs to the end of the buffer, which ends the caller's
    // loop.
    return end < 0 ? xml.size() : end + close.size();
  };
  if (startsWith(xml, at, "<!--")) return past("-->");
  if (startsWith(xml, at, "<![CDATA[")) return past("]]>");
  // Other declarations are passed by their first two characters only; the scan goes on from there.
  return at + 2;
}

// Expects a value that `characterReference` let through: at most 0x10FFFF and no surrogate.
// U+20AC, for example, takes the three-byte branch and gives E2 82 AC.
void appendUtf8(QByteArray &out, char32_t u) {
  if (u < 0x80) {
    out += char(u);
  } else if (u < 0x800) {
    out += char(0xC0 | (u >> 6));
    out += char(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += char(0xE0 | (u >> 12));
    out += char(0x80 | ((u >> 6) & 0x3F));
    out += char(0x80 | (u & 0x3F));
  } else {
    out += char(0xF0 | (u >> 18));
    out += char(0x80 | ((u >> 12) & 0x3F));
    out += char(0x80 | ((u >> 6) & 0x3F));
    out += char(0x80 | (u & 0x3F));
  }
}

// The character of "#123" or "#x7B"; nothing for anything else, or for no XML character.
std::optional<char32_t> characterReference(QByteArrayView ref) {
  if (ref.size() < 2 || ref[0] != '#') return std::nullopt;
  const bool hex = ref[1] == 'x';
  const qsizetype from = hex ? 2 : 1;
  // Eight digits at most keep `v` within 32 bits, as even FFFFFFFF fits. Leading zeros count
  // towards the eight.
  if (from >= ref.size() || ref.size() - from > 8) return std::nullopt;
  char32_t v = 0;
  for (qsizetype i = from; i < ref.size(); ++i) {
    const int d = hex ? hexValue(char16_t(uchar(ref[i]))) : (ref[i] >= '0' && ref[i] <= '9' ? ref[i] - '0' : -1);
    if (d < 0) return std::nullopt;
    v = v * (hex ? 16 : 10) + char32_t(d);
  }
  // 0xD800 to 0xDFFF are UTF-16 surrogates, which UTF-8 cannot carry, so `text` leaves such a
  // reference as written.
  if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return std::nullopt;
  return v;
}

std::optional<char> namedEntity(QByteArrayView name) {
  if (name == "lt") return '<';
  if (name == "gt") return '>';
  if (name == "amp") return '&';
  if (name == "quot") return '"';
  if (name == "apos") return '\'';
  return std::nullopt;
}

// Where "<" is next at or after `from`, or -1. Tags in sheets are a few bytes apart, so the
// first bytes are looked at directly and memchr takes over for longer text.
qsizetype nextLess(QByteArrayView xml, qsizetype from) {
  const char *const begin = xml.data();
  const char *const end = begin + xml.size();
  const char *p = begin + from;
  // With 24 bytes or fewer left this loop covers them all and memchr is not called.
  for (const char *near = end - p > 24 ? p + 24 : end; p < near; ++p)
    if (*p == '<') return p - begin;
  if (p >= end) return -1;
  const void *found = std::memchr(p, '<', size_t(end - p));
  return found ? static_cast<const char *>(found) - begin : -1;
}

// The next "</" + `qname` at or after `from`, or -1. "/" is rarer than "<" in sheets, so
// memchr looks for that.
qsizetype closingTag(QByteArrayView xml, QByteArrayView qname, qsizetype from) {
  const char *const begin = xml.data();
  const char *const end = begin + xml.size();
  if (from + 1 >= xml.size()) return -1;
  // Starts one byte in, because a match needs the "<" before the "/" and that must not lie before
  // `from`.
  for (const char *p = begin + from + 1; p < end;) {
    p = static_cast<const char *>(std::memchr(p, '/', size_t(end - p)));
    if (!p) return -1;
    if (p[-1] == '<' && startsWith(xml, p + 1 - begin, qname)) return p - 1 - begin;
    ++p;
  }
  return -1;
}
} // namespace

std::optional<Element> next(QByteArrayView xml, QByteArrayView name, qsizetype from) {
  const qsizetype n = xml.size();
  for (qsizetype at = from; at < n;) {
    at = nextLess(xml, at);
    if (at < 0) return std::nullopt;
    const qsizetype nameAt = at + 1;
    if (nameAt < n && xml[nameAt] == '!') {
      at = pastMarkup(xml, at);
      continue;
    }
    // The tag name ends at the first character that cannot be in a name; its local part
    // follows the last colon.
    qsizetype nameEnd = nameAt + name.size();
    // The bare name is tried first. In a search for "c", "<c " matches here; "<col" begins alike
    // but goes on with a name character, so it falls to the prefix check and fails there for want
    // of a colon; "<x:c" passes that check.
    if (!(startsWith(xml, nameAt, name) && (nameEnd >= n || !isNameChar(xml[nameEnd])))) {
      qsizetype colon = -1;
      for (nameEnd = nameAt; nameEnd < n && isNameChar(xml[nameEnd]); ++nameEnd)
        if (xml[nameEnd] == ':') colon = nameEnd;
      if (colon < 0 || nameEnd - colon - 1 != name.size() || !startsWith(xml, colon + 1, name)) {
        // Only the "<" is passed, not the whole element, so the children of a tag that does not
        // match are still visited. Closing tags and "<?" end up here too, since their names come
        // out empty.
        at = nameAt;
        continue;
      }
    }
    // The end of the start tag; ">" may stand inside a quoted attribute value.
    qsizetype close = nameEnd;
    char quote = 0;
    for (; close < n; ++close) {
      const char c = xml[close];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      }
    }
    if (close >= n) return std::nullopt;
    Element e;
    e.start = at;
    // The "/" of a self-closed tag is kept out of the attributes, and `content` stays empty by
    // default.
    if (close > nameEnd && xml[close - 1] == '/') {
      e.attributes = xml.sliced(nameEnd, close - 1 - nameEnd);
      e.end = close + 1;
      return e;
    }
    e.attributes = xml.sliced(nameEnd, close - nameEnd);
    // "</" and the same qualified name, then optional white space and ">".
    const QByteArrayView qname = xml.sliced(nameAt, nameEnd - nameAt);
    // `closingTag` compares only the start of the name, so a search for "</row" also stops at
    // "</rows>". The test for ">" after the white space rejects that, and the search resumes
    // behind it.
    for (qsizetype stop = closingTag(xml, qname, close + 1); stop >= 0; stop = closingTag(xml, qname, stop + 1)) {
      qsizetype k = stop + 2 + qname.size();
      while (k < n && isSpace(xml[k])) ++k;
      if (k >= n || xml[k] != '>') continue;
      e.content = xml.sliced(close + 1, stop - close - 1);
      e.end = k + 1;
      return e;
    }
    // An element left unclosed yields nothing, and no later element is tried in its place.
    return std::nullopt;
  }
  return std::nullopt;
}

namespace {
// Calls `found(name, value)` for each attribute until it returns true.
template <typename Found> std::optional<QByteArrayView> findAttribute(QByteArrayView attrs, Found found) {
  const qsizetype n = attrs.size();
  qsizetype i = 0;
  auto skipSpace = [&] {
    while (i < n && isSpace(attrs[i])) ++i;
  };
  while (i < n) {
    skipSpace();
    const qsizetype nameAt = i;
    while (i < n && attrs[i] != '=' && !isSpace(attrs[i])) ++i;
    const QByteArrayView name = attrs.sliced(nameAt, i - nameAt);
    skipSpace();
    if (i >= n || attrs[i] != '=') {
      if (i == nameAt) ++i; // stray character
      continue;
    }
    ++i;
    skipSpace();
    // A value without quotes is not accepted; its text is read on as if it were the next name.
    if (i >= n || (attrs[i] != '"' && attrs[i] != '\'')) continue;
    const char quote = attrs[i++];
    // The value is passed over whole, up to the same kind of quote, so a name or "=" inside it is
    // not taken for an attribute.
    const qsizetype valueAt = i;
    while (i < n && attrs[i] != quote) ++i;
    if (i >= n) return std::nullopt;
    if (found(name)) return attrs.sliced(valueAt, i - valueAt);
    ++i;
  }
  return std::nullopt;
}
} // namespace

std::optional<QByteArrayView> attribute(QByteArrayView attrs, QByteArrayView name) {
  return findAttribute(attrs, [&](QByteArrayView found) { return found.size() == name.size() && startsWith(found, 0, name); });
}

// In `sheetId="1" r:id="rId1"` a search for "id" gives rId1: "sheetId" has no colon and is passed
// over. Namespace declarations such as "xmlns:id" are left out because their value is not data.
std::optional<QByteArrayView> prefixedAttribute(QByteArrayView attrs, QByteArrayView local) {
  return findAttribute(attrs, [&](QByteArrayView found) {
    const qsizetype colon = found.indexOf(':');
    return colon > 0 && found.sliced(colon + 1) == local && found.first(colon) != "xmlns";
  });
}

QString text(QByteArrayView raw) {
  // One pass over the (mostly short) value decides whether anything needs decoding at all.
  bool plain = true;
  // Means something only if the loop below reaches the end, which is also the only case that uses
  // it.
  bool ascii = true;
  for (const char c : raw) {
    if (c == '&' || c == '<' || c == '\r') {
      plain = false;
      break;
    }
    ascii = ascii && !(c & 0x80);
  }
  if (plain) return ascii ? QString::fromLatin1(raw) : QString::fromUtf8(raw);
  QByteArray out;
  // Enough for the result, since a reference is longer than the bytes it stands for: "&#128;"
  // takes six and gives two.
  out.reserve(raw.size());
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '&') {
      const qsizetype semi = raw.indexOf(';', i + 1);
      // The limit leaves room for the longest reference accepted, "#x" with eight digits, and
      // keeps a stray "&" from pairing with a distant ";".
      if (semi > i + 1 && semi - i <= 12) {
        const QByteArrayView ref = raw.sliced(i + 1, semi - i - 1);
        if (auto named = namedEntity(ref)) {
          out += *named;
          // Going on behind the ";" keeps the result from being decoded twice: "&amp;lt;" gives
          // "&lt;", not "<".
          i = semi;
          continue;
        }
        if (auto u = characterReference(ref)) {
          appendUtf8(out, *u);
          i = semi;
          continue;
        }
      }
      out += c;
    } else if (c == '<' && startsWith(raw, i, "<![CDATA[")) {
      const qsizetype from = i + 9;
      const qsizetype end = raw.indexOf("]]>", from);
      const qsizetype stop = end < 0 ? raw.size() : end;
      out.append(raw.sliced(from, stop - from));
      // Stops on the section's last character, as the loop's own step moves past it; the comment
      // branch subtracts one for the same reason.
      i = end < 0 ? raw.size() : end + 2;
    } else if (c == '<' && startsWith(raw, i, "<!--")) {
      i = pastMarkup(raw, i) - 1;
    } else if (c == '\r') {
      // Only a literal carriage return is changed. One written as "&#13;" was appended above and
      // stays.
      out += '\n';
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return QString::fromUtf8(out);
}

QString decodeEscapedChars(const QString &text) {
  const auto underscore = [](QChar c) { return c == u'_'; };
  if (std::none_of(text.begin(), text.end(), underscore)) return text;
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Seven characters are needed, as in "_x000D_"; the length is tested before the later
    // positions are read.
    if (text[i] == u'_' && i + 7 <= text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
      int v = 0;
      bool ok = true;
      for (int k = 2; k < 6 && ok; ++k) {
        const int h = hexValue(text[i + k].unicode());
        ok = h >= 0;
        v = v * 16 + h;
      }
      if (ok) {
        // The four digits are one UTF-16 unit, so a character beyond U+FFFF comes back as two
        // escapes in a row.
        out += QChar(char16_t(v));
        // With the loop's step this passes all seven characters, closing underscore included. So
        // "_x005F_x0041_" gives the literal text "_x0041_": the first escape becomes "_" and what
        // follows no longer starts with one.
        i += 6;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

} // namespace kavrel::xml
