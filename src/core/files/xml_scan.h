#pragma once
// A small scanner for the tags of spreadsheet XML: finds elements by name in UTF-8 bytes and
// reads their attributes. Enough for machine-written parts; not a general XML parser.
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace kavrel::xml {

struct Element {
  QByteArrayView attributes; // the text between the name and ">" or "/>"
  QByteArrayView content;    // empty for a self-closed element
  qsizetype end = 0;         // just past the element
};

// The next element `name` at or after `from`: "<name" not followed by a word character (or
// exactly "<name>" when `bare`), up to the next "</name>"; nothing when there is none.
std::optional<Element> next(QByteArrayView xml, QByteArrayView name, qsizetype from, bool bare = false);

// The value of attribute `name`, quoted with " or '; nothing when it is absent.
std::optional<QByteArrayView> attribute(QByteArrayView attributes, QByteArrayView name);

// Entity references back to characters, in the order &lt; &gt; &quot; &apos; and &amp; last;
// numeric references are left as they stand.
QString unescape(QByteArrayView raw);

// "_xHHHH_" spellings of characters back to the characters.
QString decodeEscapedChars(const QString &text);

} // namespace kavrel::xml
