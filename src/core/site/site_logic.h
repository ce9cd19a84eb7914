#pragma once
// The plain rules of the school website builder: flash news, the site's addresses, the save
// body of the settings form, the address a new page gets, the build request body and the
// reader of the website assistant's event stream. None of them changes its arguments.
#include "core/values/json.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringDecoder>
#include <chrono>
#include <optional>
#include <vector>

namespace kavrel::site {

struct FlashItem {
  QString id;
  QString text;
  QString link;
  bool enabled = true;
  Json toJson() const;
  bool operator==(const FlashItem &) const = default;
};

// The items of `content.flash_news`: entries that are not maps or have an empty text are
// skipped; a missing id becomes "item-" and the entry's index.
std::vector<FlashItem> readFlashItems(const Json &content);
// Id "fn-" and the time in milliseconds; text and link trimmed; enabled.
FlashItem newFlashItem(const QString &text, const QString &link);
// The enabled texts joined by "  ·  ".
QString flashTicker(const std::vector<FlashItem> &items);
// A copy of `content` with "flash_news" and "site.ticker" set from the items.
Json flashNewsContent(const Json &content, const std::vector<FlashItem> &items);

// "https://" + name + "." + the service's host; empty for an empty name.
QString liveSiteUrl(const QString &siteName);
// Without one leading "http://" or "https://" and one trailing "/".
QString liveSiteHost(const QString &address);
// Trimmed, without a leading scheme in any case and without trailing "/".
QString tidySiteUrl(const QString &typed);
// A name, a dot, two letters or more, and perhaps a path.
const QRegularExpression &looksLikeASite();

struct PreviewArgs {
  QString path;
  QString templateKey;
  bool bare = false;
};
// The draft site's address for a preview token; empty without a token.
QString sitePreviewUrl(const std::optional<QString> &token, const PreviewArgs &args = {});
// The page under "/site-preview" of a loaded address, or nothing outside the preview.
std::optional<QString> previewPagePath(const QString &address);
// Half the token's lifetime, at least a minute; 15 minutes when the lifetime is unknown.
std::chrono::milliseconds previewRefreshAfter(const Json &expiresIn);

// The address a page gets from its title: lower case, every run of other characters than
// a-z and 0-9 as one "-".
QString pageSlugFromTitle(const QString &title);
// Why a page address cannot be used, or nothing.
std::optional<QString> pageSlugProblem(const QString &slug);
// Why a new page's address cannot be used, said of what the user typed: the address when one
// was typed, else the title it would be made from.
std::optional<QString> newPageAddressProblem(const QString &typedSlug, const QString &title);

// The settings form's save body: {"theme", "content"} over the loaded document.
Json siteSettingsBody(const Json &document, const Json &theme, const Json &content);
// The settings form's colours when the document has none.
QString defaultThemeColour(const char *key);

// The whole-site build request from the brief's answers and chosen pages.
Json briefBody(const QMap<QString, QString> &values, const QStringList &pages);

struct SseEvent {
  QString event;
  Json data; // always a map
};

// Cuts the event stream into events. Fed the raw bytes as they arrive: a character or a
// CR LF split between two chunks reads as if it had come whole.
class SseParser {
public:
  // Every complete event the stream now holds. Throws when the bytes are not UTF-8.
  std::vector<SseEvent> feed(const QByteArray &chunk);
  const QString &event() const { return event_; }

private:
  QStringDecoder decoder_{QStringDecoder::Utf8};
  QString buffer_;
  QString event_;
  bool heldCr_ = false;
};

} // namespace kavrel::site
