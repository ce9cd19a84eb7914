/*
 * Reduces a free-form class name to its first telling word and sorts that word into ten, another
 * class or unknown. The page rule then hides the page only on a definite no.
 */
#include "core/content/maths10.h"

#include <QRegularExpression>

namespace kavrel {

std::optional<bool> isClassTen(const std::optional<QString> &className) {
  if (!className || className->isEmpty()) return std::nullopt;
  static const QRegularExpression label(u"\\b(class|grade|std|standard)\\b\\.?"_s);
  static const QRegularExpression other(u"[^a-z0-9]+"_s);
  static const QRegularExpression ordinal(u"^\\d+(st|nd|rd|th)?$"_s);
  static const QRegularExpression roman(u"^[ivxl]+$"_s);
  static const QRegularExpression early(u"^(nursery|lkg|ukg|kg|pre)"_s);
  QString name = className->toLower();
  name.replace(label, u" "_s);
  name.replace(other, u" "_s);
  const QString word = name.trimmed().section(u' ', 0, 0);
  if (word.isEmpty()) return std::nullopt;
  static const QStringList ten = {u"10"_s, u"10th"_s, u"x"_s, u"ten"_s, u"tenth"_s};
  // Ten is tested before the general patterns, because "10" and "x" match those too. "Class 10-A"
  // becomes "10 a", whose first word gives true; "Grade IX" gives "ix" and false.
  if (ten.contains(word)) return true;
  if (ordinal.match(word).hasMatch() || roman.match(word).hasMatch() || early.match(word).hasMatch())
    return false;
  return std::nullopt;
}

bool showsMaths10(const std::optional<Json> &profile) {
  std::optional<QString> className;
  if (profile && profile->is_object()) {
    auto it = profile->find("class_name");
    if (it != profile->end() && it->is_string()) className = qs(it->get<std::string>());
  }
  // An empty optional differs from false, so an unknown class still shows the page.
  return isClassTen(className) != false;
}

} // namespace kavrel
