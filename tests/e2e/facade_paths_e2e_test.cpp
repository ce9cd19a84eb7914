// Every request the client's facades can send is one the stand-in serves. The facades' sources are
// read as tokens: each path built from string pieces, the file's path constants and path helpers
// (any other piece is an id, "{}"), is followed to the call that sends it, through the facades' own
// wrappers (a function that hands a path parameter to a sender sends with that sender's method).
// A call whose path cannot be followed fails the check rather than going unchecked; the few paths
// the stand-in does not serve are listed with their reason in facade_paths_not_served.txt.
#include "e2e/standin_fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <map>
#include <set>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

struct Token {
  enum Kind { text, name, mark } kind;
  QString value;
  int line = 0;
};

// Tokens of a C++ source: string and character literals (their text), names and marks; comments
// and preprocessor lines dropped.
std::vector<Token> tokensOf(const QString &src) {
  std::vector<Token> out;
  int line = 1;
  const qsizetype n = src.size();
  bool lineStart = true;
  for (qsizetype i = 0; i < n;) {
    const QChar c = src[i];
    if (c == u'\n') {
      ++line, ++i, lineStart = true;
      continue;
    }
    if (c.isSpace()) {
      ++i;
      continue;
    }
    if (lineStart && c == u'#') {
      while (i < n && src[i] != u'\n') i += (src[i] == u'\\' && i + 1 < n) ? 2 : 1;
      continue;
    }
    lineStart = false;
    if (src.mid(i, 2) == u"//") {
      while (i < n && src[i] != u'\n') ++i;
      continue;
    }
    if (src.mid(i, 2) == u"/*") {
      const qsizetype end = src.indexOf(QStringView(u"*/"), i + 2);
      for (qsizetype k = i; k < (end < 0 ? n : end); ++k) line += src[k] == u'\n';
      i = end < 0 ? n : end + 2;
      continue;
    }
    // a literal, with its prefix (u, u8, U, L) and suffix (_s, _L1)
    qsizetype q = i;
    while (q < n && q - i < 2 && (src[q] == u'u' || src[q] == u'U' || src[q] == u'L' || src[q] == u'8')) ++q;
    if (q < n && (src[q] == u'"' || src[q] == u'\'') && (q == i || !src[i].isDigit())) {
      const QChar quote = src[q];
      QString value;
      qsizetype k = q + 1;
      for (; k < n && src[k] != quote; ++k) {
        if (src[k] == u'\\' && k + 1 < n) ++k;
        value += src[k];
      }
      i = k + 1;
      while (i < n && (src[i].isLetterOrNumber() || src[i] == u'_')) ++i;
      out.push_back({Token::text, value, line});
      continue;
    }
    if (c.isLetterOrNumber() || c == u'_') {
      qsizetype k = i;
      while (k < n && (src[k].isLetterOrNumber() || src[k] == u'_')) ++k;
      out.push_back({Token::name, src.mid(i, k - i), line});
      i = k;
      continue;
    }
    static const QStringList pairs{u"::"_s, u"->"_s, u"+="_s, u"=="_s, u"!="_s, u"&&"_s, u"||"_s, u"<="_s, u">="_s};
    const QString two = src.mid(i, 2);
    if (pairs.contains(two)) {
      out.push_back({Token::mark, two, line});
      i += 2;
      continue;
    }
    out.push_back({Token::mark, QString(c), line});
    ++i;
  }
  return out;
}

// A path piece the source does not spell: an id or a value.
constexpr QChar hole = QChar(0x1);

using Paths = std::set<QString>;

class FileReader;

// A function returning a text (or a path constant): what each of its returns gives, its
// parameters bound to what a call passes.
struct Helper {
  const FileReader *owner = nullptr;
  QStringList params;
  std::vector<std::pair<qsizetype, qsizetype>> returns;
};

struct Sender {
  QByteArray method; // empty: the method is the call's first argument (writeOnce)
  int pathArg = 0;
};

// What every file of the facades shares: the senders (the client's calls and the facades'
// wrappers of them), and the text helpers and path constants any file may call.
struct Known {
  std::map<QString, Sender> senders;
  std::map<QString, Helper> helpers;
};

struct Found {
  QByteArray method;
  QString path;
  QString where;
};

bool isOpen(const Token &t) { return t.kind == Token::mark && (t.value == u"(" || t.value == u"[" || t.value == u"{"); }
bool isClose(const Token &t) { return t.kind == Token::mark && (t.value == u")" || t.value == u"]" || t.value == u"}"); }
bool is(const Token &t, const char *mark) { return t.kind != Token::text && t.value == QLatin1String(mark); }

class FileReader {
public:
  FileReader(QString file, std::vector<Token> tokens, Known &known)
      : file_(std::move(file)), t_(std::move(tokens)), known_(known), senders_(known.senders) {
    matchBrackets();
    findHelpers();
  }

  // The paths a range evaluates to, when it starts with a path; none otherwise.
  std::optional<Paths> pathOf(qsizetype from, qsizetype to, const std::map<QString, Paths> &bound = {},
                              bool head = true) const {
    std::vector<std::pair<qsizetype, qsizetype>> terms;
    qsizetype start = from;
    for (qsizetype i = from; i < to; ++i) {
      if (isOpen(t_[i])) {
        i = match_[i];
        continue;
      }
      if (is(t_[i], "?")) { // a choice: either side
        qsizetype colon = i + 1;
        while (colon < to && !is(t_[colon], ":")) colon = isOpen(t_[colon]) ? match_[colon] + 1 : colon + 1;
        auto a = pathOf(i + 1, colon, bound, head), b = pathOf(colon + 1, to, bound, head);
        if (!a && !b) return std::nullopt;
        Paths both = a.value_or(Paths{}), other = b.value_or(Paths{});
        both.insert(other.begin(), other.end());
        return both;
      }
      if (is(t_[i], "+")) {
        terms.push_back({start, i});
        start = i + 1;
      }
    }
    terms.push_back({start, to});
    Paths out{QString()};
    bool first = true;
    for (const auto &[a, b] : terms) {
      std::optional<Paths> piece = termOf(a, b, bound, first && head);
      if (first && head && (!piece || !piece->begin()->startsWith(u'/'))) return std::nullopt;
      first = false;
      Paths joined;
      for (const QString &head : out)
        for (const QString &tail : piece.value_or(Paths{QString(hole)})) joined.insert(head + tail);
      out = std::move(joined);
    }
    return out;
  }

  // Every request of the file, and each call or path it could not follow.
  void read(std::vector<Found> &found, QStringList &unfollowed, bool onlyCalls) const {
    // a local path, by the body it is local to: QString path = …; path = …; path += …
    std::map<QString, std::pair<qsizetype, Paths>> locals;
    const auto visible = [&](qsizetype at) {
      std::map<QString, Paths> out;
      for (const auto &[name, local] : locals)
        if (local.first <= at && match_[local.first] >= at) out[name] = local.second;
      return out;
    };
    std::set<qsizetype> sent;
    for (qsizetype i = 0; i + 1 < qsizetype(t_.size()); ++i) {
      if (inHelper(i)) continue;
      if (t_[i].kind == Token::name && (is(t_[i + 1], "=") || is(t_[i + 1], "+="))) {
        const qsizetype end = statementEnd(i + 2);
        std::set<qsizetype> trail;
        trail_ = &trail;
        const std::map<QString, Paths> seen = visible(i);
        if (is(t_[i + 1], "=")) {
          // a text with some spelled piece: a path, or a piece a helper puts in one
          const std::optional<Paths> p = pathOf(i + 2, end, seen, false);
          if (p && std::any_of(p->begin(), p->end(), [](const QString &v) { return v != QString(v.size(), hole); })) {
            locals[t_[i].value] = {bodyAround(i), *p};
            localTrails_[t_[i].value] = trail;
          } else {
            locals.erase(t_[i].value);
          }
        } else if (seen.count(t_[i].value)) {
          Paths grown;
          for (const QString &head : seen.at(t_[i].value))
            for (const QString &tail : termsAfter(i + 2, end, seen)) grown.insert(head + tail);
          locals[t_[i].value].second = grown;
          localTrails_[t_[i].value].insert(trail.begin(), trail.end());
        }
        trail_ = nullptr;
      }
      // a page's path of the whole-list reader: a lambda of the page's offset
      if (t_[i].value == u"return" && !onlyCalls && takesOffset(i)) {
        std::set<qsizetype> trail;
        trail_ = &trail;
        if (auto p = pathOf(i + 1, statementEnd(i + 1), visible(i))) {
          for (const QString &path : *p) found.push_back({"GET", path, where(i)});
          sent.insert(trail.begin(), trail.end());
        }
        trail_ = nullptr;
      }
      if (t_[i].kind != Token::name || !is(t_[i + 1], "(") && !is(t_[i + 1], "{")) continue;
      const QString callee = t_[i].value;
      if (onlyCalls) {
        // the client itself: its fixed paths are in the Call it builds
        if (!is(t_[i + 1], "{") || i < 1 || t_[i - 1].value != u"Call") continue;
        const std::vector<std::pair<qsizetype, qsizetype>> args = argsOf(i + 1);
        if (args.size() < 2 || t_[args[0].first].kind != Token::text) continue;
        if (auto p = pathOf(args[1].first, args[1].second, visible(i)))
          for (const QString &path : *p) found.push_back({t_[args[0].first].value.toLatin1(), path, where(i)});
        continue;
      }
      auto sender = senders_.find(callee);
      if (sender == senders_.end() || is(t_[i + 1], "{")) continue;
      const std::vector<std::pair<qsizetype, qsizetype>> args = argsOf(i + 1);
      const Sender s = sender->second;
      if (int(args.size()) <= s.pathArg || declares(args)) continue;
      const auto [a, b] = args[size_t(s.pathArg)];
      QByteArray method = s.method;
      if (method.isEmpty()) method = t_[args[0].first].value.toLatin1();
      std::set<qsizetype> trail;
      trail_ = &trail;
      const std::optional<Paths> p = pathOf(a, b, visible(i));
      trail_ = nullptr;
      if (p) {
        for (const QString &path : *p) found.push_back({method, path, where(i)});
        sent.insert(trail.begin(), trail.end());
        continue;
      }
      // a wrapper's path parameter is followed where the wrapper is called; anything else is not
      const QString param = paramOf(a, b);
      if (const auto [fn, params] = functionAround(i); !param.isEmpty() && params.contains(param) && senders_.count(fn))
        continue;
      unfollowed << where(i) + u": "_s + callee + u"("_s + textOf(a, b) + u")"_s;
    }
    if (onlyCalls) return;
    // every path the file spells is sent by some call of it (or is a helper's, sent where it is called)
    for (qsizetype i = 0; i < qsizetype(t_.size()); ++i)
      if (t_[i].kind == Token::text && (t_[i].value.startsWith(u"/api/") || t_[i].value == u"/health") && !inHelper(i) &&
          !sent.count(i))
        unfollowed << where(i) + u": \""_s + t_[i].value + u"\" reaches no call that sends it"_s;
  }

  // Functions whose path parameter reaches a sender: wrappers of that sender's method.
  bool findWrappers() {
    bool grew = false;
    for (qsizetype i = 0; i + 1 < qsizetype(t_.size()); ++i) {
      if (t_[i].kind != Token::name || !is(t_[i + 1], "(")) continue;
      auto sender = senders_.find(t_[i].value);
      if (sender == senders_.end()) continue;
      const auto args = argsOf(i + 1);
      if (int(args.size()) <= sender->second.pathArg || declares(args)) continue;
      const QString param = paramOf(args[size_t(sender->second.pathArg)].first, args[size_t(sender->second.pathArg)].second);
      if (param.isEmpty()) continue;
      const auto [fn, params] = functionAround(i);
      const int at = int(params.indexOf(param));
      if (fn.isEmpty() || at < 0 || senders_.count(fn)) continue;
      senders_[fn] = {sender->second.method, at};
      grew = true;
    }
    return grew;
  }

private:
  QString where(qsizetype i) const { return file_ + u':' + QString::number(t_[i].line); }

  QString textOf(qsizetype a, qsizetype b) const {
    QStringList parts;
    for (qsizetype k = a; k < b; ++k) parts << t_[k].value;
    return parts.join(u' ');
  }

  void matchBrackets() {
    match_.assign(t_.size(), -1);
    std::vector<qsizetype> stack;
    for (qsizetype i = 0; i < qsizetype(t_.size()); ++i) {
      if (isOpen(t_[i])) stack.push_back(i);
      else if (isClose(t_[i]) && !stack.empty()) {
        match_[stack.back()] = i;
        match_[i] = stack.back();
        stack.pop_back();
      }
    }
  }

  qsizetype statementEnd(qsizetype i) const {
    while (i < qsizetype(t_.size()) && !is(t_[i], ";") && !is(t_[i], ",") && !isClose(t_[i]))
      i = isOpen(t_[i]) ? match_[i] + 1 : i + 1;
    return i;
  }

  std::vector<std::pair<qsizetype, qsizetype>> argsOf(qsizetype open) const {
    std::vector<std::pair<qsizetype, qsizetype>> out;
    const qsizetype close = match_[open];
    qsizetype start = open + 1;
    for (qsizetype k = open + 1; k < close; ++k) {
      if (isOpen(t_[k])) {
        k = match_[k];
        continue;
      }
      if (is(t_[k], ",")) {
        out.push_back({start, k});
        start = k + 1;
      }
    }
    if (start < close) out.push_back({start, close});
    return out;
  }

  // a declaration's parameters ("QString path", "const QString &key = {}"), not a call's arguments
  bool declares(const std::vector<std::pair<qsizetype, qsizetype>> &args) const {
    for (const auto &[a, b] : args) {
      for (qsizetype k = a; k < b; ++k)
        if (is(t_[k], "=")) return true;
      if (b - a >= 2 && t_[b - 1].kind == Token::name &&
          (t_[b - 2].kind == Token::name || is(t_[b - 2], "&") || is(t_[b - 2], "*")))
        return true;
    }
    return false;
  }

  // `p` or `std::move(p)` alone
  QString paramOf(qsizetype a, qsizetype b) const {
    if (b - a == 1 && t_[a].kind == Token::name) return t_[a].value;
    if (b - a == 6 && t_[a].value == u"std" && t_[a + 2].value == u"move") return t_[a + 4].value;
    return {};
  }

  Paths termsAfter(qsizetype a, qsizetype b, const std::map<QString, Paths> &bound) const {
    Paths out{QString()};
    qsizetype start = a;
    for (qsizetype k = a; k <= b; ++k) {
      if (k < b && isOpen(t_[k])) {
        k = match_[k];
        continue;
      }
      if (k == b || is(t_[k], "+")) {
        Paths next;
        for (const QString &head : out)
          for (const QString &tail : termOf(start, k, bound, false).value_or(Paths{QString(hole)}))
            next.insert(head + tail);
        out = next;
        start = k + 1;
      }
    }
    return out;
  }

  // What a helper gives for the arguments bound to its parameters.
  std::optional<Paths> valueOf(const Helper &h, const std::map<QString, Paths> &given, bool head) const {
    static int depth = 0;
    if (depth > 16) return std::nullopt; // a helper that calls itself
    ++depth;
    std::optional<Paths> out;
    for (const auto &[a, b] : h.returns)
      if (auto p = pathOf(a, b, given, head)) {
        if (!out) out = Paths{};
        out->insert(p->begin(), p->end());
      }
    --depth;
    return out;
  }

  const Helper *helperNamed(const QString &name) const {
    if (auto it = helpers_.find(name); it != helpers_.end()) return &it->second;
    if (auto it = known_.helpers.find(name); it != known_.helpers.end()) return &it->second;
    return nullptr;
  }

  std::optional<Paths> termOf(qsizetype a, qsizetype b, const std::map<QString, Paths> &bound, bool head) const {
    if (b <= a) return std::nullopt;
    if (b - a == 1 && t_[a].kind == Token::text) {
      if (trail_) trail_->insert(a);
      return Paths{t_[a].value};
    }
    if (is(t_[a], "(") && match_[a] == b - 1) return pathOf(a + 1, b - 1, bound, false);
    // the last name of a qualified one, and its call
    qsizetype k = a;
    while (k + 2 < b && is(t_[k + 1], "::")) k += 2;
    if (t_[k].kind != Token::name) return std::nullopt;
    const QString name = t_[k].value;
    if (k + 1 == b) {
      if (auto it = bound.find(name); it != bound.end()) {
        if (trail_)
          if (auto l = localTrails_.find(name); l != localTrails_.end()) trail_->insert(l->second.begin(), l->second.end());
        return it->second;
      }
      if (const Helper *h = helperNamed(name); h && h->params.isEmpty() && name.startsWith(u'k'))
        return h->owner->valueOf(*h, {}, head);
      return std::nullopt;
    }
    if (!is(t_[k + 1], "(") || match_[k + 1] != b - 1) return std::nullopt;
    const auto args = argsOf(k + 1);
    static const QStringList spelled{u"QStringLiteral"_s, u"QLatin1String"_s, u"fromLatin1"_s, u"fromUtf8"_s, u"QString"_s, u"move"_s};
    if (spelled.contains(name) && args.size() == 1) return pathOf(args[0].first, args[0].second, bound, head);
    if (name == u"QString" && args.empty()) return Paths{QString()};
    if (const Helper *h = helperNamed(name); h && int(args.size()) <= h->params.size()) {
      std::map<QString, Paths> given;
      for (size_t p = 0; p < args.size(); ++p) given[h->params[qsizetype(p)]] = termsAfter(args[p].first, args[p].second, bound);
      return h->owner->valueOf(*h, given, head);
    }
    return std::nullopt;
  }

  // The function or lambda whose body holds token i: its name ("" for a lambda) and parameters.
  std::pair<QString, QStringList> functionAround(qsizetype i) const {
    for (qsizetype k = i; k >= 0; --k) {
      if (!is(t_[k], "{") || match_[k] < i) continue;
      qsizetype h = k - 1;
      while (h > 0 && t_[h].kind == Token::name && (t_[h].value == u"const" || t_[h].value == u"override" ||
                                                    t_[h].value == u"noexcept" || t_[h].value == u"mutable"))
        --h;
      // a trailing return type
      for (qsizetype r = h; r > 0 && r > h - 8; --r)
        if (is(t_[r], "->") && is(t_[r - 1], ")")) {
          h = r - 1;
          break;
        }
      if (!is(t_[h], ")")) continue;
      const qsizetype open = match_[h];
      if (open < 1) continue;
      QStringList params;
      for (const auto &[a, b] : argsOf(open)) {
        qsizetype end = b;
        for (qsizetype p = a; p < b; ++p)
          if (is(t_[p], "=")) end = p;
        if (end > a && t_[end - 1].kind == Token::name) params << t_[end - 1].value;
      }
      const QString name = t_[open - 1].kind == Token::name ? t_[open - 1].value : QString();
      static const QStringList blocks{u"if"_s, u"for"_s, u"while"_s, u"switch"_s, u"catch"_s};
      if (blocks.contains(name)) continue;
      return {is(t_[open - 1], "]") ? QString() : name, params};
    }
    return {};
  }

  // `QString [Class::]name(params) { … return …; … }` and `const QString kName = …;`
  void findHelpers() {
    for (qsizetype i = 0; i + 3 < qsizetype(t_.size()); ++i) {
      if (t_[i].value != u"QString") continue;
      qsizetype nameAt = i + 1;
      if (nameAt + 2 < qsizetype(t_.size()) && is(t_[nameAt + 1], "::")) nameAt += 2;
      if (t_[nameAt].kind == Token::name && is(t_[nameAt + 1], "(") && match_[nameAt + 1] > 0) {
        const qsizetype close = match_[nameAt + 1];
        if (close + 1 >= qsizetype(t_.size()) || !is(t_[close + 1], "{")) continue;
        Helper h{this, {}, {}};
        for (const auto &[a, b] : argsOf(nameAt + 1)) {
          qsizetype end = b;
          for (qsizetype p = a; p < b; ++p)
            if (is(t_[p], "=")) end = p;
          if (end > a && t_[end - 1].kind == Token::name) h.params << t_[end - 1].value;
        }
        for (qsizetype k = close + 2; k < match_[close + 1]; ++k)
          if (t_[k].value == u"return" && t_[k].kind == Token::name) h.returns.push_back({k + 1, statementEnd(k + 1)});
        keep(t_[nameAt].value, h);
      } else if (t_[i + 1].kind == Token::name && is(t_[i + 2], "=") && t_[i + 1].value.startsWith(u'k') &&
                 t_[i + 1].value.size() > 1 && t_[i + 1].value[1].isUpper()) {
        keep(t_[i + 1].value, Helper{this, {}, {{i + 3, statementEnd(i + 3)}}});
      }
    }
  }

  void keep(const QString &name, const Helper &h) {
    helpers_[name] = h;
    if (!known_.helpers.count(name)) known_.helpers[name] = h;
    for (const auto &span : h.returns) helperSpans_.push_back(span);
  }

  bool inHelper(qsizetype i) const {
    for (const auto &[a, b] : helperSpans_)
      if (i >= a && i < b) return true;
    return false;
  }

  // the '{' of the function or lambda body around token i
  qsizetype bodyAround(qsizetype i) const {
    for (qsizetype k = i; k >= 0; --k)
      if (is(t_[k], "{") && match_[k] >= i && k > 0 && (is(t_[k - 1], ")") || t_[k - 1].value == u"const" ||
                                                      t_[k - 1].kind == Token::name))
        return k;
    return 0;
  }

  // whether token i is in a lambda of a page's offset ("(qint64 offset) -> QString { … }")
  bool takesOffset(qsizetype i) const {
    for (qsizetype k = i; k >= 0; --k) {
      if (!is(t_[k], "{") || match_[k] < i) continue;
      for (qsizetype h = k - 1; h > 0 && h > k - 8; --h)
        if (is(t_[h], ")")) {
          const qsizetype open = match_[h];
          return open > 0 && is(t_[open - 1], "]") && h - open == 3 && t_[open + 1].value == u"qint64";
        }
      return false;
    }
    return false;
  }

  QString file_;
  std::vector<Token> t_;
  std::vector<qsizetype> match_;
  Known &known_;
  std::map<QString, Sender> &senders_;
  std::map<QString, Helper> helpers_;
  std::vector<std::pair<qsizetype, qsizetype>> helperSpans_;
  mutable std::set<qsizetype> *trail_ = nullptr; // the literals a path being read is built from
  mutable std::map<QString, std::set<qsizetype>> localTrails_;
};

QString sourceOf(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// "/api/x/{}?a=b" → its segments, a hole or a "{}" standing for any one segment
QStringList segmentsOf(QString path) {
  path = path.section(u'?', 0, 0);
  QStringList out = path.split(u'/', Qt::SkipEmptyParts);
  for (QString &s : out)
    if (s.contains(hole) || s == u"{}") s = u"{}"_s;
  return out;
}

QString shown(const QByteArray &method, const QString &path) {
  return QString::fromLatin1(method) + u' ' + u'/' + segmentsOf(path).join(u'/');
}

// An id the facade sends takes a route's "{}": a route of one fixed word (".../me") is no route
// for every id.
bool serves(const QStringList &route, const QStringList &sent) {
  if (route.size() != sent.size()) return false;
  for (qsizetype i = 0; i < route.size(); ++i)
    if (route[i] != u"{}" && route[i] != sent[i]) return false;
  return true;
}

// Every request of the facades, and what could not be followed.
std::pair<std::vector<Found>, QStringList> facadeRequests(const QString &root) {
  Known known;
  known.senders = {{u"get"_s, {"GET", 0}},     {u"getBytes"_s, {"GET", 0}}, {u"post"_s, {"POST", 0}},
                                    {u"postSlow"_s, {"POST", 0}}, {u"postAs"_s, {"POST", 0}}, {u"put"_s, {"PUT", 0}},
                                    {u"patch"_s, {"PATCH", 0}},  {u"del"_s, {"DELETE", 0}},  {u"writeOnce"_s, {{}, 1}},
                                    // the one reader of whole lists reads the path it is given
                                    {u"limitOffsetAfter"_s, {"GET", 0}}};
  std::vector<std::unique_ptr<FileReader>> readers;
  const QDir dir(root + u"/src/core/api"_s);
  for (const QString &name : dir.entryList({u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDir::Name))
    if (name != u"paging.cpp")
      readers.push_back(
          std::make_unique<FileReader>(u"src/core/api/"_s + name, tokensOf(sourceOf(dir.filePath(name))), known));
  for (bool grew = true; grew;) {
    grew = false;
    for (auto &r : readers) grew = r->findWrappers() || grew;
  }
  std::vector<Found> found;
  QStringList unfollowed;
  for (const auto &r : readers) r->read(found, unfollowed, false);
  // the client's own calls that name their path (speech, streamed lessons, uploads)
  FileReader client(u"src/core/net/api_client.cpp"_s, tokensOf(sourceOf(root + u"/src/core/net/api_client.cpp"_s)), known);
  client.read(found, unfollowed, true);
  return {found, unfollowed};
}

// method + pattern → the reason the stand-in does not serve it
std::map<QString, QString> notServed() {
  std::map<QString, QString> out;
  const QString text = sourceOf(QStringLiteral(KAVREL_SOURCE_TREE) + u"/tests/e2e/facade_paths_not_served.txt"_s);
  for (const QString &line : text.split(u'\n')) {
    if (line.trimmed().isEmpty() || line.startsWith(u'#')) continue;
    const QStringList parts = line.split(u'\t');
    out[parts.value(0).trimmed()] = parts.value(1).trimmed();
  }
  return out;
}

class FacadePathsE2e : public StandinTest {};

TEST_F(FacadePathsE2e, EveryRequestTheFacadesCanSendIsOneTheStandInServes) {
  const auto [found, unfollowed] = facadeRequests(QStringLiteral(KAVREL_SOURCE_TREE));
  EXPECT_TRUE(unfollowed.isEmpty()) << "calls and paths the check cannot follow:\n"
                                    << unfollowed.join(u'\n').toStdString();
  // the reading itself: a known request of each kind is among those found
  std::set<QString> sent;
  for (const Found &f : found) sent.insert(shown(f.method, f.path));
  for (const char *known : {"GET /api/erp/staff/me", "PATCH /api/erp/transport/routes/{}", "POST /api/payments/invoices/{}/pay",
                            "GET /api/payments/invoices", "POST /api/ai/tutor/speech", "GET /health",
                            "GET /api/erp/guardians/me/children/{}/materials",
                            "GET /api/erp/staff/{}", "PUT /api/cp/plans/{}", "DELETE /api/erp/holidays/{}"})
    EXPECT_TRUE(sent.count(QString::fromLatin1(known))) << known;
  ASSERT_GT(found.size(), 300u);

  std::vector<std::pair<QByteArray, QStringList>> routes;
  for (const Json &r : tableOf(u"--routes"_s))
    routes.push_back({QByteArray::fromStdString(r["method"].get<std::string>()),
                      segmentsOf(qs(r["pattern"]))});
  ASSERT_GT(routes.size(), 100u);
  const std::map<QString, QString> excused = notServed();
  QStringList missing;
  std::set<QString> excusedSeen;
  for (const Found &f : found) {
    const QStringList sentSegments = segmentsOf(f.path);
    const bool served = std::any_of(routes.begin(), routes.end(), [&](const auto &route) {
      return route.first == f.method && serves(route.second, sentSegments);
    });
    const QString key = shown(f.method, f.path);
    if (served) continue;
    if (excused.count(key)) {
      excusedSeen.insert(key);
      continue;
    }
    missing << key + u"  ("_s + f.where + u")"_s;
  }
  missing.removeDuplicates();
  EXPECT_TRUE(missing.isEmpty()) << "sent by the facades and not served by the stand-in:\n"
                                 << missing.join(u'\n').toStdString();
  // a listed path the facades no longer send, or that the stand-in now serves, leaves the list
  for (const auto &[key, why] : excused)
    EXPECT_TRUE(excusedSeen.count(key)) << key.toStdString() << " is listed as not served, but is served or never sent";
}

} // namespace
