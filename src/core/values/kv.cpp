/*
 * Builds heading styles, card boxes and tone colours as plain values from the theme's constants,
 * with no state kept between calls.
 */
#include "core/values/kv.h"

namespace kavrel {

KvHeadStyle Kv::head(double size, const KvHeadArgs &args) {
  // Spacing that is not given follows the size: -0.36 at size 18, a flat -0.1 at 17. A given 0
  // counts as set and stays 0.
  const double spacing = args.letterSpacing ? *args.letterSpacing : (size >= 18 ? -0.02 * size : -0.1);
  return {size, args.color.value_or(ink), args.height, spacing, args.weight};
}

KvShadow Kv::lip(Argb color, double height) { return {color, 0, height, 0, -1}; }

KvCardBox Kv::cardBox(const KvCardArgs &args) {
  KvCardBox box{white, white, args.rim.value_or(rim), 1, args.radius, {}};
  constexpr std::uint32_t inkRgb = 0x0B1220, brandRgb = 0x0A55EB;
  // Shadows are painted in list order, so the lip pushed last lies over these.
  if (args.sheet) {
    box.shadows = {{withAlpha(inkRgb, 0x14), 0, 1, 2, 0},
                   {withAlpha(inkRgb, 0x1A), 0, 14, 30, -8},
                   {withAlpha(brandRgb, 0x14), 0, 28, 60, -16}};
  } else {
    box.shadows = {{withAlpha(inkRgb, 0x0F), 0, 1, 2, 0}, {withAlpha(inkRgb, 0x14), 0, 10, 24, -6}};
  }
  // the lip keeps the hairline colour whatever rim was asked for
  box.shadows.push_back(lip(rim, args.sheet ? 2 : 1));
  return box;
}

KvToneColors Kv::tone(KvTone tone) {
  switch (tone) {
  case KvTone::ok:
    return {okFill, okText};
  case KvTone::warn:
    return {warnFill, warnText};
  case KvTone::danger:
    return {dangerFill, danger};
  case KvTone::brand:
    return {brandTint, brand};
  case KvTone::neutral:
    break;
  }
  // Reached by neutral, and by a value outside the enum.
  return {neutralFill, muted};
}

} // namespace kavrel
