/*
 * Reads the letterhead settings leniently: missing or null entries fall back to defaults, while a
 * header or footer of the wrong type throws. loadLetterhead fetches the reply, letterheadOf
 * decides whether it holds a usable letterhead, and the accessors look values up on each call.
 */
#include "features/print/letterhead.h"

namespace kavrel {

const Json &Letterhead::part(const char *key) const {
  // Static because the function returns a reference, which must outlive the call.
  static const Json empty = Json::object();
  if (!value_.is_object()) return empty;
  const auto it = value_.find(key);
  if (it == value_.end() || it->is_null()) return empty;
  if (!it->is_object()) throw LetterheadError(std::string("The letterhead ") + key + " is not a map.");
  return *it;
}

QString Letterhead::text(const Json &map, const char *key, const QString &fallback) {
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return fallback;
  return textOf(*it);
}

bool Letterhead::onUnlessFalse(const Json &map, const char *key) {
  const auto it = map.find(key);
  // Only a real boolean false switches this off; a missing key, null or the string "false" counts
  // as on.
  return !(it != map.end() && it->is_boolean() && !it->get<bool>());
}

bool Letterhead::offUnlessTrue(const Json &map, const char *key) {
  const auto it = map.find(key);
  return it != map.end() && it->is_boolean() && it->get<bool>();
}

QColor letterheadColor(const QString &text) {
  QString hex = text;
  hex.remove(u'#');
  static const QColor fallback(0x15, 0x65, 0xC0);
  if (hex.size() != 6) return fallback;
  // Checked before parsing because toUInt accepts a "0x" prefix in base 16, so "0x12AB" would
  // otherwise pass as a number.
  for (QChar c : hex)
    if (!(c >= u'0' && c <= u'9') && !(c.toLower() >= u'a' && c.toLower() <= u'f')) return fallback;
  // "0054F8" splits into red 0, green 84 and blue 248.
  const uint rgb = hex.toUInt(nullptr, 16);
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

std::optional<Letterhead> letterheadOf(const Json &reply) {
  if (!reply.is_object()) return std::nullopt;
  const auto it = reply.find("value");
  if (it == reply.end() || !it->is_object() || it->empty()) return std::nullopt;
  if (const auto on = it->find("enabled"); on != it->end() && on->is_boolean() && !on->get<bool>())
    return std::nullopt;
  return Letterhead(*it);
}

QCoro::Task<std::optional<Letterhead>> loadLetterhead(ApiClient &client) {
  Json reply;
  try {
    reply = co_await client.get(u"/api/erp/settings/print_header_footer"_s);
  } catch (const std::exception &) {
    co_return std::nullopt;
  }
  co_return letterheadOf(reply);
}

} // namespace kavrel
