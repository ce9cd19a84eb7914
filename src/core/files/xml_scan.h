#pragma once
// A small scanner for the tags of spreadsheet XML: finds elements by local name in UTF-8 bytes
// (with or without a namespace prefix) and reads their attributes and text. Comments, CDATA
// sections and character references are understood; no DTD is ever read.
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace kavrel::xml {

struct Element {
  QByteArrayView attributes; // the text between the name and ">" or "/>"
  QByteArrayView content;    // empty for a self-closed element
  qsizetype start = 0;       // at its "<"
  qsizetype end = 0;         // just past the element
};

// The next element whose local name is `name` at or after `from` ("<name" or "<p:name" ending
// the tag name), up to its closing tag; nothing when there is none. Comments are skipped.
std::optional<Element> next(QByteArrayView xml, QByteArrayView name, qsizetype from);

// The value of attribute `name` (written as named, prefix included), quoted with " or ';
// nothing when it is absent. The value is raw: read it with `text`.
std::optional<QByteArrayView> attribute(QByteArrayView attributes, QByteArrayView name);
// The first attribute named "p:local" for any prefix p other than xmlns.
std::optional<QByteArrayView> prefixedAttribute(QByteArrayView attributes, QByteArrayView local);

// Character data as a parser gives it: the five entities and decimal or hexadecimal character
// references decoded in one pass, CDATA sections taken as they stand, comments left out, line
// ends made "\n". A reference to no character is kept as written.
QString text(QByteArrayView raw);

// "_xHHHH_" spellings of characters back to the characters.
QString decodeEscapedChars(const QString &text);

} // namespace kavrel::xml
