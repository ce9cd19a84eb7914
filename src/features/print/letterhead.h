#pragma once
// The school's letterhead: the value of the "print_header_footer" settings document.
#include "core/net/api_client.h"
#include "core/values/json.h"

#include <QColor>
#include <optional>
#include <stdexcept>

namespace kavrel {

// A "header" or "footer" that is there but not a map: the document cannot be built.
struct LetterheadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Letterhead {
public:
  explicit Letterhead(Json value) : value_(std::move(value)) {}
  const Json &value() const { return value_; }

  QString logoUrl() const { return text(h(), "logoUrl", {}); }
  QString logoPos() const { return text(h(), "logoPos", u"Left"_s); }
  bool showName() const { return onUnlessFalse(h(), "showName"); }
  QString schoolName() const { return text(h(), "schoolName", {}); }
  QString tagline() const { return text(h(), "tagline", {}); }
  QString address() const { return text(h(), "addressLine", {}); }
  QString contact() const { return text(h(), "contactLine", {}); }
  bool showLogo() const { return onUnlessFalse(h(), "showLogo"); }
  QString logoLabel() const { return text(h(), "logoLabel", {}); }
  bool separator() const { return onUnlessFalse(h(), "separator"); }
  QString lineColor() const { return text(h(), "lineColor", u"#0054F8"_s); }
  QString footerText() const { return text(f(), "footerText", {}); }
  bool contactRepeat() const { return offUnlessTrue(f(), "contactRepeat"); }
  bool showSignatory() const { return offUnlessTrue(f(), "showSignatory"); }
  QString signatoryLabel() const { return text(f(), "signatoryLabel", u"Authorised Signatory"_s); }
  bool showPageNumber() const { return offUnlessTrue(f(), "showPageNumber"); }
  // Pages get the footer only when the footer map has something in it.
  bool hasFooter() const { return !f().empty(); }

private:
  const Json &h() const { return part("header"); }
  const Json &f() const { return part("footer"); }
  const Json &part(const char *key) const;
  static QString text(const Json &map, const char *key, const QString &fallback);
  static bool onUnlessFalse(const Json &map, const char *key);
  static bool offUnlessTrue(const Json &map, const char *key);

  Json value_;
};

// "#" removed, then exactly six hexadecimal digits; anything else is #1565C0.
QColor letterheadColor(const QString &text);

// The letterhead of a settings reply: nothing when the value is missing, not a map, empty,
// or switched off with "enabled": false.
std::optional<Letterhead> letterheadOf(const Json &reply);

// Reads the school's letterhead; every failure of the read gives nothing.
QCoro::Task<std::optional<Letterhead>> loadLetterhead(ApiClient &client);

} // namespace kavrel
