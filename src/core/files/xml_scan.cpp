#include "core/files/xml_scan.h"

#include <algorithm>

namespace kavrel::xml {

using namespace Qt::StringLiterals;

namespace {
bool isWord(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

int hexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  return -1;
}
} // namespace

std::optional<Element> next(QByteArrayView xml, QByteArrayView name, qsizetype from, bool bare) {
  const qsizetype n = xml.size();
  for (qsizetype at = from; at < n;) {
    at = xml.indexOf('<', at);
    if (at < 0) return std::nullopt;
    const qsizetype nameEnd = at + 1 + name.size();
    if (nameEnd > n || xml.sliced(at + 1, name.size()) != name || (nameEnd < n && isWord(xml[nameEnd])) ||
        (bare && (nameEnd >= n || xml[nameEnd] != '>'))) {
      ++at;
      continue;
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
    if (close > nameEnd && xml[close - 1] == '/') {
      e.attributes = xml.sliced(nameEnd, close - 1 - nameEnd);
      e.end = close + 1;
      return e;
    }
    e.attributes = xml.sliced(nameEnd, close - nameEnd);
    char buffer[32];
    if (name.size() + 3 > qsizetype(sizeof buffer)) return std::nullopt;
    buffer[0] = '<';
    buffer[1] = '/';
    std::copy(name.begin(), name.end(), buffer + 2);
    buffer[name.size() + 2] = '>';
    const QByteArrayView closing(buffer, name.size() + 3);
    const qsizetype stop = xml.indexOf(closing, close + 1);
    if (stop < 0) return std::nullopt;
    e.content = xml.sliced(close + 1, stop - close - 1);
    e.end = stop + closing.size();
    return e;
  }
  return std::nullopt;
}

std::optional<QByteArrayView> attribute(QByteArrayView attrs, QByteArrayView name) {
  const qsizetype n = attrs.size();
  qsizetype i = 0;
  auto skipSpace = [&] {
    while (i < n && (attrs[i] == ' ' || attrs[i] == '\t' || attrs[i] == '\n' || attrs[i] == '\r')) ++i;
  };
  while (i < n) {
    skipSpace();
    const qsizetype nameAt = i;
    while (i < n && attrs[i] != '=' && attrs[i] != ' ' && attrs[i] != '\t' && attrs[i] != '\n' && attrs[i] != '\r')
      ++i;
    const QByteArrayView found = attrs.sliced(nameAt, i - nameAt);
    skipSpace();
    if (i >= n || attrs[i] != '=') {
      if (i == nameAt) ++i; // stray character
      continue;
    }
    ++i;
    skipSpace();
    if (i >= n || (attrs[i] != '"' && attrs[i] != '\'')) continue;
    const char quote = attrs[i++];
    const qsizetype valueAt = i;
    while (i < n && attrs[i] != quote) ++i;
    if (i >= n) return std::nullopt;
    if (found == name) return attrs.sliced(valueAt, i - valueAt);
    ++i;
  }
  return std::nullopt;
}

QString unescape(QByteArrayView raw) {
  QString s = QString::fromUtf8(raw);
  if (!s.contains(u'&')) return s;
  s.replace(u"&lt;"_s, u"<"_s);
  s.replace(u"&gt;"_s, u">"_s);
  s.replace(u"&quot;"_s, u"\""_s);
  s.replace(u"&apos;"_s, u"'"_s);
  s.replace(u"&amp;"_s, u"&"_s);
  return s;
}

QString decodeEscapedChars(const QString &text) {
  if (!text.contains(u"_x"_s)) return text;
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'_' && i + 7 <= text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
      int v = 0;
      bool ok = true;
      for (int k = 2; k < 6 && ok; ++k) {
        const int h = hexValue(text[i + k]);
        ok = h >= 0;
        v = v * 16 + h;
      }
      if (ok) {
        out += QChar(char16_t(v));
        i += 6;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

} // namespace kavrel::xml
