/*
 * Folds the website assistant's events into new values: chat entries grow from reply pieces and
 * tool names, and a whole-site build moves on one event at a time. The input is copied and the
 * changed copy returned, so a caller has to keep the result for the next event. reduceImportRun
 * needs a started or resumed event first, because those two create the run that the others amend.
 * importPageState then works out a page's state from the run's counters and failures.
 */
#include "core/site/site_run.h"

#include "core/academic/json_read.h"

namespace kavrel::site {

using academic::member;
using academic::textAt;

namespace {

// A number cut toward zero, else its text read as a decimal integer, else the fallback.
int wholeAt(const Json &data, const char *key, int fallback) {
  const Json &v = member(data, key);
  if (v.is_number()) return int(readWhole(v).value_or(fallback));
  if (v.is_string()) {
    bool ok = false;
    // Text has to be an integer in full: " 7 " gives 7, while "7.5" and "" give the fallback.
    const int n = qs(v.get<std::string>()).trimmed().toInt(&ok);
    if (ok) return n;
  }
  return fallback;
}

QStringList stringsAt(const Json &data, const char *key) {
  QStringList out;
  const Json &v = member(data, key);
  if (v.is_array())
    for (const Json &item : v) out << academic::textOr(item);
  return out;
}

QString openingLabel(const QString &url) {
  return url.isEmpty() ? u"Reading your answers"_s : u"Reading your current website"_s;
}

} // namespace

// Only the last entry is looked at. After "Hel", the piece "lo" makes "Hello" in one entry, but
// once a user entry follows, the next piece starts a new one.
std::vector<ChatMsg> chatSay(const std::vector<ChatMsg> &messages, const QString &piece) {
  std::vector<ChatMsg> out = messages;
  if (!out.empty() && out.back().role == u"assistant") {
    out.back().text += piece;
    return out;
  }
  out.push_back({u"assistant"_s, piece, {}});
  return out;
}

std::vector<ChatMsg> chatActing(const std::vector<ChatMsg> &messages, const QString &tool) {
  std::vector<ChatMsg> out = messages;
  if (!out.empty() && out.back().role == u"assistant") {
    out.back().tools << tool;
    return out;
  }
  // The text stays empty, so the reply pieces that follow fill this same entry through chatSay.
  out.push_back({u"assistant"_s, {}, {tool}});
  return out;
}

// Entries that are not maps are dropped, so a page's index counts the kept entries only.
std::vector<ImportPage> ImportPage::list(const Json &value) {
  std::vector<ImportPage> out;
  if (value.is_array())
    for (const Json &entry : value)
      if (entry.is_object()) out.push_back({textAt(entry, "title"), academic::isTrueAt(entry, "is_home")});
  return out;
}

std::optional<ImportRun> reduceImportRun(const std::optional<ImportRun> &run, const QString &event, const Json &data) {
  if (event == u"import_started") {
    // Starting from a blank run keeps the pages, failures and counts of an earlier build out of
    // this one.
    ImportRun next;
    next.url = textAt(data, "url");
    next.siteTitle = textAt(data, "site_title");
    next.stage = u"surveying"_s;
    next.current = openingLabel(next.url);
    return next;
  }
  if (event == u"import_resumed") {
    ImportRun next;
    next.pages = ImportPage::list(member(data, "pages"));
    next.url = textAt(data, "url");
    next.siteTitle = textAt(data, "site_title");
    next.skipped = stringsAt(data, "skipped");
    next.stage = textAt(data, "stage", u"page"_s);
    next.done = wholeAt(data, "done", 0);
    // Reads the size of the pages filled in above, so it must come after them: three pages and no
    // "total" give 3.
    next.total = wholeAt(data, "total", int(next.pages.size()));
    next.current = textAt(data, "current");
    next.built = wholeAt(data, "done", 0);
    next.failed = stringsAt(data, "failed");
    return next;
  }
  const bool needsRun = event == u"import_note" || event == u"import_plan" || event == u"import_step" ||
                        event == u"import_done";
  if (!needsRun) return run;
  // These events only amend a run; without one there is nothing to change.
  if (!run) return std::nullopt;
  ImportRun next = *run;
  if (event == u"import_note") {
    next.url.clear(); // the build goes on from the answers
    next.note = textAt(data, "message");
  } else if (event == u"import_plan") {
    next.siteTitle = textAt(data, "site_title");
    next.pages = ImportPage::list(member(data, "pages"));
    next.skipped = stringsAt(data, "skipped");
    next.total = int(next.pages.size());
  } else if (event == u"import_step") {
    next.stage = textAt(data, "stage", u"page"_s);
    // A step that leaves out a count keeps the one the run already had.
    next.done = wholeAt(data, "done", run->done);
    next.total = wholeAt(data, "total", run->total);
    next.current = textAt(data, "title");
  } else {
    // finished() tests this very text, and from then on importPageState calls no page "doing".
    next.stage = u"finished"_s;
    next.ok = academic::isTrueAt(data, "ok");
    next.stopped = academic::isTrueAt(data, "stopped");
    next.built = wholeAt(data, "built", run->done);
    next.failed = stringsAt(data, "failed");
    next.current.clear();
  }
  return next;
}

std::optional<QString> importMarker(const QString &event, const Json &data) {
  if (event == u"import_started") return openingLabel(textAt(data, "url"));
  if (event == u"import_note") return textAt(data, "message");
  if (event == u"import_step") {
    const QString title = textAt(data, "title");
    return textAt(data, "stage", u"page"_s) == u"page" ? u"Building "_s + title : title;
  }
  return std::nullopt;
}

// Failure is tested first because a failed page can also lie below the done count. With pages A,
// B, C, done 2 and B failed, the states are done, failed, doing; after the finish C reads waiting.
QString importPageState(const ImportRun &run, int index) {
  if (index >= 0 && index < int(run.pages.size()) && run.failed.contains(run.pages[size_t(index)].title))
    return u"failed"_s;
  if (index < run.done) return u"done"_s;
  if (index == run.done && !run.finished()) return u"doing"_s;
  return u"waiting"_s;
}

} // namespace kavrel::site
