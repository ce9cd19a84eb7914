#include "core/site/site_logic.h"

#include "core/academic/json_read.h"
#include "core/session/app_config.h"
#include "core/values/clock.h"

#include <QUrl>
#include <stdexcept>

namespace kavrel::site {

using academic::member;
using academic::textAt;
using namespace std::chrono_literals;

namespace {

// A number cut toward zero, else its text read as a decimal integer.
std::optional<qint64> wholeOf(const Json &v) {
  if (v.is_number()) return readWhole(v);
  if (v.is_string()) {
    bool ok = false;
    const qint64 n = qs(v.get<std::string>()).trimmed().toLongLong(&ok);
    if (ok) return n;
  }
  return std::nullopt;
}

QString withoutScheme(QString text, Qt::CaseSensitivity cs) {
  for (const QString scheme : {u"http://"_s, u"https://"_s})
    if (text.startsWith(scheme, cs)) return text.mid(scheme.size());
  return text;
}

} // namespace

Json FlashItem::toJson() const {
  return Json{{"id", ss(id)}, {"text", ss(text)}, {"link", ss(link)}, {"enabled", enabled}};
}

std::vector<FlashItem> readFlashItems(const Json &content) {
  std::vector<FlashItem> out;
  const Json &list = member(content, "flash_news");
  if (!list.is_array()) return out;
  for (size_t i = 0; i < list.size(); ++i) {
    const Json &entry = list[i];
    if (!entry.is_object()) continue;
    const QString text = textAt(entry, "text");
    if (text.isEmpty()) continue;
    out.push_back({.id = textAt(entry, "id", u"item-"_s + QString::number(i)),
                   .text = text,
                   .link = textAt(entry, "link"),
                   .enabled = !academic::isFalseAt(entry, "enabled")});
  }
  return out;
}

FlashItem newFlashItem(const QString &text, const QString &link) {
  return {.id = u"fn-"_s + QString::number(Clock::now().toMSecsSinceEpoch()),
          .text = text.trimmed(),
          .link = link.trimmed(),
          .enabled = true};
}

QString flashTicker(const std::vector<FlashItem> &items) {
  QStringList shown;
  for (const FlashItem &item : items)
    if (item.enabled) shown << item.text;
  return shown.join(u"  ·  "_s);
}

Json flashNewsContent(const Json &content, const std::vector<FlashItem> &items) {
  Json out = content.is_object() ? content : Json::object();
  Json list = Json::array();
  for (const FlashItem &item : items) list.push_back(item.toJson());
  out["flash_news"] = list;
  out["site.ticker"] = ss(flashTicker(items));
  return out;
}

QString liveSiteUrl(const QString &siteName) {
  if (siteName.isEmpty()) return {};
  return u"https://"_s + siteName + u'.' + QUrl(AppConfig::apiBase()).host();
}

QString liveSiteHost(const QString &address) {
  QString out = withoutScheme(address, Qt::CaseSensitive);
  if (out.endsWith(u'/')) out.chop(1);
  return out;
}

QString tidySiteUrl(const QString &typed) {
  QString out = withoutScheme(typed.trimmed(), Qt::CaseInsensitive);
  while (out.endsWith(u'/')) out.chop(1);
  return out;
}

const QRegularExpression &looksLikeASite() {
  static const QRegularExpression pattern(u"^[^\\s/]+\\.[a-z]{2,}(/\\S*)?$"_s,
                                          QRegularExpression::CaseInsensitiveOption);
  return pattern;
}

QString sitePreviewUrl(const std::optional<QString> &token, const PreviewArgs &args) {
  if (!token || token->isEmpty()) return {};
  QString out = AppConfig::apiBase() + u"/app/site-preview/"_s + args.path;
  out += u"?preview="_s + encodeForm(*token);
  if (!args.templateKey.isEmpty()) out += u"&template="_s + encodeForm(args.templateKey);
  if (args.bare) out += u"&bare=1"_s;
  out += u"&base="_s + encodeForm(u"/site-preview"_s);
  return out;
}

std::optional<QString> previewPagePath(const QString &address) {
  const QUrl url(address, QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  static const QRegularExpression inPreview(u"^/site-preview/?(.*?)/?$"_s);
  const auto m = inPreview.match(url.path());
  if (!m.hasMatch()) return std::nullopt;
  return m.captured(1);
}

std::chrono::milliseconds previewRefreshAfter(const Json &expiresIn) {
  const qint64 s = wholeOf(expiresIn).value_or(0);
  if (s <= 0) return 900s;
  return std::max<std::chrono::milliseconds>(std::chrono::milliseconds(s * 500), 60s);
}

QString pageSlugFromTitle(const QString &title) {
  static const QRegularExpression other(u"[^a-z0-9]+"_s);
  return title.toLower().replace(other, u"-"_s);
}

std::optional<QString> pageSlugProblem(const QString &slug) {
  if (slug.isEmpty()) return u"Give the page an address made of letters or numbers."_s;
  // the site serves "/about-" and "/about" as two pages; nobody means the first
  if (slug.startsWith(u'-') || slug.endsWith(u'-'))
    return u"A page address cannot begin or end with a hyphen — \""_s + slug + u"\"."_s;
  return std::nullopt;
}

std::optional<QString> newPageAddressProblem(const QString &typedSlug, const QString &title) {
  if (!typedSlug.isEmpty()) return pageSlugProblem(typedSlug);
  const QString made = pageSlugFromTitle(title);
  if (!pageSlugProblem(made)) return std::nullopt;
  QString inner = made;
  while (inner.startsWith(u'-')) inner.remove(0, 1);
  while (inner.endsWith(u'-')) inner.chop(1);
  if (inner.isEmpty())
    return u"The title \""_s + title + u"\" has no letters or numbers to make the page's address from. Type an address."_s;
  return u"An address made from the title \""_s + title + u"\" would begin or end with a hyphen. Type an address, such as \""_s +
         inner + u"\"."_s;
}

QString defaultThemeColour(const char *key) {
  const std::string k = key;
  if (k == "accent") return u"#1d4ed8"_s;
  if (k == "ink") return u"#0f172a"_s;
  if (k == "surface") return u"#f8fafc"_s;
  return {};
}

Json siteSettingsBody(const Json &document, const Json &theme, const Json &content) {
  const Json &storedTheme = member(document, "theme");
  Json outTheme = storedTheme.is_object() ? storedTheme : Json::object();
  for (const char *key : {"accent", "ink", "surface"}) {
    const Json &edited = member(theme, key);
    outTheme[key] = edited.is_null() ? Json(ss(defaultThemeColour(key))) : edited;
  }
  if (theme.is_object())
    for (const auto &[k, v] : theme.items()) outTheme[k] = v;
  const Json &storedContent = member(document, "content");
  Json outContent = storedContent.is_object() ? storedContent : Json::object();
  if (content.is_object())
    for (const auto &[k, v] : content.items()) outContent[k] = v;
  return Json{{"theme", outTheme}, {"content", outContent}};
}

Json briefBody(const QMap<QString, QString> &values, const QStringList &pages) {
  Json body = Json::object();
  for (const char *key : {"school_name", "tagline", "board", "grades", "established", "about", "strengths", "address",
                          "phone", "email", "timings", "admissions", "existing_url", "extra_pages", "style", "colours",
                          "notes"}) {
    QString v = values.value(QString::fromLatin1(key)).trimmed();
    if (std::string(key) == "existing_url") v = tidySiteUrl(v);
    body[key] = ss(v);
  }
  Json list = Json::array();
  for (const QString &p : pages) list.push_back(ss(p));
  body["pages"] = list;
  body["photos"] = Json::array();
  return body;
}

std::vector<SseEvent> SseParser::feed(const QByteArray &chunk) {
  QString text = decoder_.decode(chunk);
  if (decoder_.hasError()) throw std::runtime_error("The assistant's stream sent text that is not UTF-8.");
  // a CR at the end of a chunk may be the first half of a CR LF: keep it for the next one
  if (heldCr_) text.prepend(u'\r');
  heldCr_ = text.endsWith(u'\r');
  if (heldCr_) text.chop(1);
  text.replace(u"\r\n"_s, u"\n"_s);
  buffer_ += text;

  std::vector<SseEvent> out;
  for (qsizetype end = buffer_.indexOf(u"\n\n"_s); end >= 0; end = buffer_.indexOf(u"\n\n"_s)) {
    const QString frame = buffer_.left(end);
    buffer_.remove(0, end + 2);
    for (const QString &line : frame.split(u'\n')) {
      if (line.startsWith(u"event: "_s)) {
        event_ = line.mid(7).trimmed();
      } else if (line.startsWith(u"data: "_s)) {
        const std::string raw = ss(line.mid(6));
        const std::optional<Json> parsed = tryParseJson(raw);
        out.push_back({event_, parsed && parsed->is_object() ? *parsed : Json::object()});
      }
    }
  }
  return out;
}

} // namespace kavrel::site
