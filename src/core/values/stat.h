#pragma once
// One dashboard figure: what it counts, its value and how the card writes it.
#include "core/values/json.h"
#include "core/values/kv.h"

#include <QString>
#include <optional>

namespace kavrel {

enum class StatTone { violet, sky, emerald, amber, rose, slate };

struct StatColours {
  Argb fill;
  Argb rim;
  Argb strong; // icon and note text
};

struct Stat {
  QString label;
  Json value; // null: no value
  QString suffix;
  bool money = false;
  std::optional<QString> icon;
  StatTone tone = StatTone::violet;
  std::optional<QString> href;
  std::optional<QString> note;

  // "—" without a value; money as "₹" and lakhs or crores; else grouped by threes plus suffix.
  QString display() const;
  StatColours colours() const { return statColours(tone); }
  static StatColours statColours(StatTone tone);
};

namespace stat_format {
// Whole numbers without decimals, others with one; groups of three before the point.
QString thousands(double v);
// "1.23 Cr", "2.50 L" or thousands().
QString compact(double v);
} // namespace stat_format

} // namespace kavrel
