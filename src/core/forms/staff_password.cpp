#include "core/forms/staff_password.h"

#include <QRandomGenerator>
#include <array>

namespace kavrel {

using namespace Qt::StringLiterals;

QString generateStaffPassword() {
  // One of ten words and four digits gave about 16 bits; one of 32 words and ten digits give
  // about 38, which a guess over the sign-in form does not reach.
  static const std::array<const char16_t *, 32> words{
      u"Mango",  u"Lotus",   u"Tiger",  u"Banyan", u"Peacock", u"Monsoon", u"Saffron", u"Jasmine",
      u"Neem",   u"Cobalt",  u"Falcon", u"Harbor", u"Indigo",  u"Kestrel", u"Lantern", u"Marble",
      u"Nectar", u"Orchid",  u"Pepper", u"Quartz", u"Raven",   u"Sandal",  u"Teak",    u"Umber",
      u"Velvet", u"Walnut",  u"Yarrow", u"Zephyr", u"Amber",   u"Basil",   u"Cedar",   u"Delta"};
  QRandomGenerator *random = QRandomGenerator::system();
  QString digits;
  digits += QChar(u'1' + random->bounded(9));
  for (int i = 1; i < 10; ++i) digits += QChar(u'0' + random->bounded(10));
  return QString::fromUtf16(words[random->bounded(int(words.size()))]) + u"@"_s + digits;
}

} // namespace kavrel
