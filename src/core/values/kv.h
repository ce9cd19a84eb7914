#pragma once
// The theme's values: colours, sizes and font sizes as plain numbers, and the three style
// functions (headings, card boxes, hairline lips). No Qt Gui here: the widget side turns
// these into fonts, palettes and painting.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace kavrel {

using namespace Qt::StringLiterals;

using Argb = std::uint32_t; // 0xAARRGGBB

constexpr Argb opaque(std::uint32_t rgb) { return 0xFF000000u | rgb; }
constexpr Argb withAlpha(std::uint32_t rgb, std::uint32_t alpha) { return (alpha << 24) | (rgb & 0xFFFFFFu); }

enum class KvTone { neutral, ok, warn, danger, brand };

struct KvShadow {
  Argb color;
  double dx = 0;
  double dy = 0;
  double blur = 0;
  double spread = 0;
};

struct KvHeadStyle {
  double size;
  Argb color;
  std::optional<double> height; // line height as a multiple of the size
  double letterSpacing;
  int weight;
};

struct KvHeadArgs {
  std::optional<Argb> color;
  std::optional<double> height;
  std::optional<double> letterSpacing;
  int weight = 700;
};

struct KvCardArgs {
  double radius = 20;
  std::optional<Argb> rim;
  bool sheet = false;
};

struct KvCardBox {
  Argb fillTop;
  Argb fillBottom;
  Argb border;
  double borderWidth;
  double radius;
  std::vector<KvShadow> shadows; // painted in order
};

struct KvToneColors {
  Argb background;
  Argb text;
};

struct Kv {
  Kv() = delete;

  // Fixed roles of the theme.
  static constexpr Argb brand = opaque(0x0A55EB);
  static constexpr Argb accent = opaque(0xF26522);
  static constexpr Argb ink = opaque(0x0B1220);
  static constexpr Argb rim = opaque(0xE3EAF8);
  static constexpr Argb page = opaque(0xF5F8FF);
  static constexpr Argb brandTint = opaque(0xE7EEFE);
  static constexpr Argb outlineBorder = opaque(0xB9CEFB);
  static constexpr Argb white = opaque(0xFFFFFF);
  // Colours that carry meaning in the shared controls.
  static constexpr Argb secondary = opaque(0x4B5A75);
  static constexpr Argb muted = opaque(0x6B7690);
  static constexpr Argb danger = opaque(0xE11D48);
  static constexpr Argb okText = opaque(0x047857);
  static constexpr Argb okFill = opaque(0xECFDF5);
  static constexpr Argb warnText = opaque(0xB45309);
  static constexpr Argb warnFill = opaque(0xFFFBEB);
  static constexpr Argb dangerFill = opaque(0xFFF1F2);
  static constexpr Argb neutralFill = opaque(0xEDF1FA);

  static constexpr const char *fontFamily = "Inter";

  // Light theme sizes.
  static constexpr int appBarHeight = 56;
  static constexpr double appBarTitleSize = 18;
  static constexpr double appBarTitleSpacing = -0.2;
  static constexpr double cardRadius = 20;
  static constexpr double fieldRadius = 14;
  static constexpr int fieldInset = 16;
  static constexpr double fieldFocusWidth = 1.6;
  static constexpr int filledButtonHeight = 52;
  static constexpr double filledButtonText = 16;
  static constexpr int outlinedButtonHeight = 50;
  static constexpr double outlinedButtonText = 15.5;
  static constexpr double textButtonText = 15;
  static constexpr int navigationBarHeight = 68;
  static constexpr double navigationLabel = 11.5;

  static KvHeadStyle head(double size, const KvHeadArgs &args = {});
  static KvCardBox cardBox(const KvCardArgs &args = {});
  static KvShadow lip(Argb color, double height);
  static KvToneColors tone(KvTone tone); // the chip colours of a tone
};

} // namespace kavrel
