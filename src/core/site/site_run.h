#pragma once
// The website assistant's conversation and whole-site build as plain values, and the rules
// that turn the assistant's events into the next value.
#include "core/values/json.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace kavrel::site {

struct ChatMsg {
  QString role; // "user", "assistant" or "note"
  QString text;
  QStringList tools;
  bool operator==(const ChatMsg &) const = default;
};

// The reply piece extends the last assistant entry, or starts one.
std::vector<ChatMsg> chatSay(const std::vector<ChatMsg> &messages, const QString &piece);
// The tool joins the last assistant entry's tools, or starts an entry with it.
std::vector<ChatMsg> chatActing(const std::vector<ChatMsg> &messages, const QString &tool);

struct ImportPage {
  QString title;
  bool isHome = false;
  bool operator==(const ImportPage &) const = default;
  static std::vector<ImportPage> list(const Json &value);
};

struct ImportRun {
  QString url, siteTitle, stage, current, note;
  std::vector<ImportPage> pages;
  QStringList skipped, failed;
  int done = 0, total = 0, built = 0;
  bool stopped = false, ok = false;
  bool finished() const { return stage == u"finished"; }
  bool operator==(const ImportRun &) const = default;
};

std::optional<ImportRun> reduceImportRun(const std::optional<ImportRun> &run, const QString &event, const Json &data);
// The conversation's line for a build event, or nothing.
std::optional<QString> importMarker(const QString &event, const Json &data);
// "done", "failed", "doing" or "waiting".
QString importPageState(const ImportRun &run, int index);

} // namespace kavrel::site
