// g++ 12 destroys twice a braced temporary of an aggregate, and a lambda closure that captures
// by value, when they live in a full-expression that also holds a co_await. With a string, a Json
// or a function inside, that frees the same memory twice and corrupts the heap much later. This
// reads the client's sources and finds each such full-expression, so the next one fails here.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Whether the quote at `at` opens a raw string: R"…", u8R"…", uR"…", UR"…" or LR"…".
bool isRawPrefix(const QString &s, qsizetype at) {
  qsizetype w = at;
  while (w > 0 && isWordChar(s[w - 1])) --w;
  static const QStringList prefixes{u"R"_s, u"u8R"_s, u"uR"_s, u"UR"_s, u"LR"_s};
  return prefixes.contains(s.mid(w, at - w));
}

// The source with comments and string and character literals blanked; newlines stay, so the
// offsets and lines are those of the source.
QString blankLiterals(const QString &src) {
  QString s = src;
  const qsizetype n = s.size();
  auto blank = [&](qsizetype from, qsizetype to) {
    for (qsizetype k = from; k < to && k < n; ++k)
      if (s[k] != u'\n') s[k] = u' ';
  };
  qsizetype i = 0;
  while (i < n) {
    const QChar c = s[i];
    const QChar next = i + 1 < n ? s[i + 1] : QChar();
    if (c == u'/' && next == u'/') {
      const qsizetype end = s.indexOf(u'\n', i);
      blank(i, end < 0 ? n : end);
      i = end < 0 ? n : end;
    } else if (c == u'/' && next == u'*') {
      const qsizetype end = s.indexOf(u"*/"_s, i + 2);
      blank(i, end < 0 ? n : end + 2);
      i = end < 0 ? n : end + 2;
    } else if (c == u'"' && isRawPrefix(s, i)) {
      // a raw string: R"delim( … )delim"
      const qsizetype open = s.indexOf(u'(', i);
      const QString close = u')' + s.mid(i + 1, open - i - 1) + u'"';
      const qsizetype end = open < 0 ? -1 : s.indexOf(close, open);
      const qsizetype stop = end < 0 ? n : end + close.size();
      blank(i + 1, stop - 1);
      i = stop;
    } else if (c == u'"' || c == u'\'') {
      if (c == u'\'' && i > 0 && isWordChar(s[i - 1])) { // a digit separator: 30'000
        qsizetype w = i;
        while (w > 0 && isWordChar(s[w - 1])) --w;
        if (s[w].isDigit()) {
          ++i;
          continue;
        }
      }
      qsizetype k = i + 1;
      while (k < n && s[k] != c && s[k] != u'\n') k += s[k] == u'\\' ? 2 : 1;
      blank(i + 1, k);
      i = k + 1;
    } else {
      ++i;
    }
  }
  return s;
}

const QString kKeywordsBeforeBlock = u"else do try const mutable noexcept override final namespace"_s;

// Whether the '{' at `at` opens a braced initialiser rather than a block or a function's body.
bool opensInitialiser(const QString &s, qsizetype at) {
  qsizetype k = at - 1;
  while (k >= 0 && s[k].isSpace()) --k;
  if (k < 0) return false;
  const QChar c = s[k];
  if (c == u'=' || c == u'(' || c == u',') return true;
  if (!isWordChar(c) && c != u'>') return false;
  // a type or variable name; a return type after "->" starts a lambda's or a function's body
  qsizetype w = k;
  int angle = 0;
  while (w >= 0 && (isWordChar(s[w]) || s[w] == u':' || s[w] == u'>' || s[w] == u'<' || angle > 0)) {
    if (s[w] == u'>' && w > 0 && s[w - 1] == u'-') break;
    if (s[w] == u'>') ++angle;
    if (s[w] == u'<') --angle;
    --w;
  }
  const QString word = s.mid(w + 1, k - w).trimmed();
  if (kKeywordsBeforeBlock.split(u' ').contains(word)) return false;
  while (w >= 0 && s[w].isSpace()) --w;
  return !(w >= 1 && s[w] == u'>' && s[w - 1] == u'-');
}

// The word that ends just before `at`, spaces skipped.
QString wordBefore(const QString &s, qsizetype at) {
  qsizetype k = at - 1;
  while (k >= 0 && s[k].isSpace()) --k;
  qsizetype w = k;
  while (w >= 0 && isWordChar(s[w])) --w;
  return s.mid(w + 1, k - w);
}

// Whether the '}' at `at` ends a block: a statement, not an operator or a comma, comes after it.
bool endsBlock(const QString &s, qsizetype at) {
  qsizetype k = at + 1;
  while (k < s.size() && s[k].isSpace()) ++k;
  return k >= s.size() || isWordChar(s[k]) || s[k] == u'{' || s[k] == u'}' || s[k] == u';';
}

const QStringList kStatementsWithParentheses{u"if"_s, u"constexpr"_s, u"for"_s, u"while"_s, u"switch"_s};

struct FullExpression {
  qsizetype begin = 0;
  qsizetype end = 0;
  bool insideInitialiser = false; // the co_await sits in a braced initialiser
};

// The full-expression around the co_await at `at`: back to the statement's start, forward to
// its end or to the bracket that closes around it.
FullExpression fullExpressionAt(const QString &s, qsizetype at) {
  FullExpression e;
  int depth = 0;
  int open = 0; // brackets the walk back left open
  qsizetype i = at;
  for (; i > 0; --i) {
    const QChar c = s[i - 1];
    if (c == u'}' && depth == 0 && endsBlock(s, i - 1)) {
      break;
    } else if (c == u')' || c == u']' || c == u'}') {
      ++depth;
    } else if (c == u'(' || c == u'[') {
      if (depth > 0) --depth;
      else if (c == u'(' && kStatementsWithParentheses.contains(wordBefore(s, i - 1))) break;
      else ++open;
    } else if (c == u'{') {
      if (depth > 0) {
        --depth;
      } else if (opensInitialiser(s, i - 1)) {
        ++open;
        e.insideInitialiser = true;
      } else {
        break;
      }
    } else if (c == u';' && depth == 0) {
      break;
    }
  }
  e.begin = i;
  depth = 0;
  qsizetype j = at;
  for (; j < s.size(); ++j) {
    const QChar c = s[j];
    if (c == u'(' || c == u'[' || (c == u'{' && (depth > 0 || open > 0))) {
      ++depth;
    } else if (c == u'{' || (c == u';' && depth == 0)) {
      break; // a block after "if (co_await …)", or the statement's end
    } else if (c == u')' || c == u']' || c == u'}') {
      if (depth > 0) --depth;
      else if (open > 0) --open;
      else break;
    }
  }
  e.end = j;
  return e;
}

// What in the full-expression the compiler destroys twice; empty when nothing.
QStringList doubleDestroyed(const QString &expr, bool insideInitialiser) {
  static const QRegularExpression designated(uR"(\{\s*\.\w+\s*=)"_s);
  static const QRegularExpression bracedArgument(uR"([(,]\s*(?:[A-Za-z_][\w:]*(?:<[^;{}]*>)?\s*)?\{\s*[^\s}])"_s);
  static const QRegularExpression lambda(uR"((?<![\w)\]])\[(?!\[)([^\[\]]*)\]\s*(?:\(|\{|<|mutable\b|->|noexcept\b))"_s);
  static const QRegularExpression byReference(uR"(^(?:this|\*this|&|&\w+)$)"_s);
  QStringList found;
  if (expr.contains(designated)) found << u"a designated initialiser"_s;
  else if (expr.contains(bracedArgument)) found << u"a braced argument"_s;
  else if (insideInitialiser) found << u"a braced initialiser around the co_await"_s;
  for (auto it = lambda.globalMatch(expr); it.hasNext();) {
    const QString captures = it.next().captured(1).trimmed();
    if (captures.isEmpty()) continue;
    for (const QString &capture : captures.split(u',')) {
      if (!byReference.match(capture.trimmed()).hasMatch()) {
        found << u"a lambda capturing [%1]"_s.arg(captures);
        break;
      }
    }
  }
  return found;
}

// Each full-expression with a co_await in `source` that holds what is destroyed twice, as
// "line: what: the expression".
QStringList findInSource(const QString &source) {
  static const QRegularExpression coAwait(uR"(\bco_await\b)"_s);
  const QString s = blankLiterals(source);
  QStringList out;
  QSet<qsizetype> seen;
  for (auto it = coAwait.globalMatch(s); it.hasNext();) {
    const qsizetype at = it.next().capturedStart();
    FullExpression e = fullExpressionAt(s, at);
    while (e.begin < at && s[e.begin].isSpace()) ++e.begin; // and past the comments before it
    if (seen.contains(e.begin)) continue;
    seen.insert(e.begin);
    const QStringList found = doubleDestroyed(s.mid(e.begin, e.end - e.begin), e.insideInitialiser);
    if (found.isEmpty()) continue;
    const QString text = source.mid(e.begin, e.end - e.begin).simplified();
    out << u"%1: %2: %3"_s.arg(source.left(at).count(u'\n') + 1).arg(found.join(u", "_s), text.left(160));
  }
  return out;
}

} // namespace

// The scan itself: what it finds, and what it leaves as sound.
TEST(AwaitedTemporaries, FindsWhatIsDestroyedTwice) {
  const struct {
    const char *source;
    bool found;
  } cases[] = {
      {"co_await confirmDialog(this, {.title = t, .text = x});", true},
      {"const bool ok = co_await confirmDialog(this, {.title = t});", true},
      {"co_return co_await f(Agg{a, b});", true},
      {"if (co_await f(1, Range{from, to})) { g(); }", true},
      {"co_await showSheet(this, [line](BottomSheet *) { return line; });", true},
      {"co_await f([=] { return 1; });", true},
      {"co_await f([x = std::move(y)]() mutable { return x; });", true},
      {"Agg a{.x = co_await f(), .y = QString(z)};", true},
      {"g(h(Agg{a, b}), co_await f());", true},
      {"switch (o) { case A: { g(); break; }\ncase B: co_await f(Agg{1}); }", true},
      // sound: a constructor, a named local, captures by reference, a block after the await
      {"co_await f(QString(x), OwnedWait(this));", false},
      {"ConfirmArgs ask{.title = t};\nco_await confirmDialog(this, std::move(ask));", false},
      {"co_await f([this, &line] { line.clear(); }, [&] { return 1; });", false},
      {"co_await f(Agg{});", false},
      {"for (const auto &row : co_await load()) { use(Agg{row, 1}); }", false},
      {"auto [a, b] = co_await pair(items[i]);", false},
      {"for (const auto &s : co_await all()) rows.push_back(Json{{\"id\", 1}});", false},
      {"try { x = co_await f(); } catch (...) { g([v] { h(v); }); }\nco_await f();", false},
      {"const auto list = co_await f(); connect(b, &B::c, [x] { g(x); });", false},
      {"co_await f(u\"{.a = }\"_s, '[', R\"x([x] {.a = 1})x\"); // {.a = 1}", false},
      {"QTimer::singleShot(0, this, [this, id]() -> QCoro::Task<> { co_await f(id); });", false},
      {"void A::b() const {\n  co_await f(30'000, Agg{}); }", false},
  };
  for (const auto &c : cases) {
    const QStringList found = findInSource(QString::fromUtf8(c.source));
    EXPECT_EQ(!found.isEmpty(), c.found) << c.source << "\n" << found.join(u'\n').toStdString();
  }
}

TEST(AwaitedTemporaries, NoneInTheClientsSources) {
  const QString root = QStringLiteral(KAVREL_CLIENT_SOURCES);
  QStringList places;
  int awaiting = 0;
  QDirIterator it(root, {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString source = QString::fromUtf8(f.readAll());
    if (source.contains(u"co_await"_s)) ++awaiting;
    const QString name = path.mid(root.size() + 1);
    for (const QString &place : findInSource(source)) places << name + u':' + place;
  }
  ASSERT_GT(awaiting, 0) << "no coroutine found under " << root.toStdString();
  places.sort();
  EXPECT_TRUE(places.isEmpty())
      << "g++ 12 destroys these temporaries twice, which frees their memory twice: build the argument "
         "as a named local first and pass it with std::move (a lambda too, as a named std::function).\n"
      << places.join(u'\n').toStdString();
}
