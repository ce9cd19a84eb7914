// Function texts of lesson figures ("2x^2 - 3x + 1", "sin(x)/x") read once into nested
// evaluation steps, so the plotter's samples need no further parsing.
#include "core/content/lesson_layout.h"

#include <cmath>
#include <memory>

namespace kavrel {

namespace {

// Brackets, signs and function names nested beyond this are refused, so hostile text cannot exhaust the stack while parsing or
// evaluating; lesson formulas nest a few levels at most.
constexpr int kMaxDepth = 200;
// A plotted expression is a line of text; a longer one is not a formula.
constexpr qsizetype kMaxLength = 4000;

// tokenise() takes the first word that fits, so a longer word must stand before its own beginning:
// with "e" ahead of "exp", "exp(x)" would split into e, x and a "p" that no word matches.
const char *const kWords[] = {"sqrt", "sin", "cos", "tan", "abs", "log", "exp", "ln", "pi", "e", "x"};

bool isFunctionName(const QString &t) {
  return t == u"sqrt" || t == u"sin" || t == u"cos" || t == u"tan" || t == u"abs" || t == u"log" || t == u"exp" ||
         t == u"ln";
}

// Returns nothing on a character it cannot read, and an empty list for blank text. Words need no
// gap between them: "xsin" gives x and sin. A digit run such as "1.2.3" stays one token here and
// is refused later by number().
std::optional<QStringList> tokenise(const QString &text) {
  QStringList out;
  qsizetype i = 0;
  while (i < text.size()) {
    const QChar c = text[i];
    if (c.isSpace()) {
      ++i;
    } else if ((c >= u'0' && c <= u'9') || c == u'.') {
      const qsizetype start = i;
      while (i < text.size() && ((text[i] >= u'0' && text[i] <= u'9') || text[i] == u'.')) ++i;
      out << text.mid(start, i - start);
    } else if (QStringView(u"+-*/^(),").contains(c)) {
      out << QString(c);
      ++i;
    } else if (c >= u'a' && c <= u'z') {
      bool found = false;
      for (const char *w : kWords) {
        const QString word = QString::fromLatin1(w);
        if (QStringView(text).mid(i).startsWith(word)) {
          out << word;
          i += word.size();
          found = true;
          break;
        }
      }
      if (!found) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

using Fn = RealFunction;

struct ParseFailed {};

// Recursive descent, loosest binding first: expr, term, unary, power, atom. The closures own their
// operands, so the finished function does not need the parser.
class FnParser {
public:
  explicit FnParser(QStringList tokens) : tokens_(std::move(tokens)) {}
  bool atEnd() const { return pos_ >= tokens_.size(); }

  Fn expr() {
    Fn left = term();
    while (peek() == u"+" || peek() == u"-") {
      const bool plus = take() == u"+";
      Fn right = term();
      // Only the chosen branch runs, so the operands are moved once. Folding to the left makes
      // 1-2-3 read as (1-2)-3 = -4.
      left = plus ? Fn([l = std::move(left), r = std::move(right)](double x) { return l(x) + r(x); })
                  : Fn([l = std::move(left), r = std::move(right)](double x) { return l(x) - r(x); });
    }
    return left;
  }

private:
  // Counts nesting on the way down; past the limit the text is refused.
  struct Deeper {
    FnParser &p;
    explicit Deeper(FnParser &parser) : p(parser) {
      // unary() and atom() both count, so a plain bracket costs two levels: x inside 99 brackets
      // reaches 200 and is read, one more is refused. The destructor does not run after this
      // throw, but the parser is given up then.
      if (++p.depth_ > kMaxDepth) throw ParseFailed{};
    }
    ~Deeper() { --p.depth_; }
  };

  QString peek() const { return atEnd() ? QString() : tokens_[pos_]; }
  QString take() { return tokens_[pos_++]; }

  // Signs must not count here: "x -1" has to go back to expr() as a subtraction.
  bool startsAtom() const {
    if (atEnd()) return false;
    const QString t = peek();
    return t == u"(" || t == u"x" || t == u"pi" || t == u"e" || isFunctionName(t) || number(t).has_value();
  }

  static std::optional<double> number(const QString &t) {
    if (t.isEmpty() || !(t[0].isDigit() || t[0] == u'.')) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || t.count(u'.') > 1 || t == u".") return std::nullopt;
    return v;
  }

  static Fn times(Fn l, Fn r) {
    return [l = std::move(l), r = std::move(r)](double x) { return l(x) * r(x); };
  }

  Fn term() {
    Fn left = unary();
    while (true) {
      if (peek() == u"*") {
        take();
        left = times(std::move(left), unary());
      } else if (peek() == u"/") {
        take();
        Fn right = unary();
        left = [l = std::move(left), r = std::move(right)](double x) { return l(x) / r(x); };
      } else if (startsAtom()) {
        // A missing operator multiplies with the same rank as * and /, so 1/2x is (1/2)*x, which
        // is 2 at x = 4. atom() does not read "^", hence the step below: without it "2x^2" would
        // stop at the "^" and be refused.
        Fn right = atom();
        if (peek() == u"^") {
          take();
          Fn exponent = unary();
          right = [b = std::move(right), e = std::move(exponent)](double x) { return std::pow(b(x), e(x)); };
        }
        left = times(std::move(left), std::move(right));
      } else {
        return left;
      }
    }
  }

  // A sign binds looser than "^": -x^2 is -(x^2), so -9 at x = 3.
  Fn unary() {
    Deeper d(*this);
    if (peek() == u"-") {
      take();
      Fn inner = unary();
      return [f = std::move(inner)](double x) { return -f(x); };
    }
    if (peek() == u"+") {
      take();
      return unary();
    }
    return power();
  }

  Fn power() {
    Fn base = atom();
    if (peek() != u"^") return base;
    take();
    // Reading the exponent through unary() allows 2^-1 and groups to the right: 2^3^2 is 2^9 =
    // 512.
    Fn exponent = unary();
    return [b = std::move(base), e = std::move(exponent)](double x) { return std::pow(b(x), e(x)); };
  }

  Fn atom() {
    Deeper d(*this);
    if (atEnd()) throw ParseFailed{};
    const QString t = take();
    if (t == u"(") {
      Fn inner = expr();
      if (peek() != u")") throw ParseFailed{};
      take();
      return inner;
    }
    if (t == u"x") return [](double x) { return x; };
    if (t == u"pi") return [](double) { return 3.141592653589793; };
    if (t == u"e") return [](double) { return 2.718281828459045; };
    if (isFunctionName(t)) {
      // Without a bracket the argument is one power: "sin x^2" is sin(x^2), but "sin 2x" is
      // sin(2)*x. With a bracket only the bracket is taken, so "sin(x)^2" squares the sine.
      Fn arg = peek() == u"(" ? atom() : power();
      // The last branch below takes whatever name is left, now exp; a name added to
      // isFunctionName() needs its own branch.
      double (*op)(double) = nullptr;
      if (t == u"sin") op = [](double v) { return std::sin(v); };
      else if (t == u"cos") op = [](double v) { return std::cos(v); };
      else if (t == u"tan") op = [](double v) { return std::tan(v); };
      else if (t == u"sqrt") op = [](double v) { return std::sqrt(v); };
      else if (t == u"abs") op = [](double v) { return std::abs(v); };
      else if (t == u"log") op = [](double v) { return std::log(v) / 2.302585092994046; };
      else if (t == u"ln") op = [](double v) { return std::log(v); };
      else op = [](double v) { return std::exp(v); };
      return [op, a = std::move(arg)](double x) { return op(a(x)); };
    }
    if (const auto v = number(t)) return [c = *v](double) { return c; };
    throw ParseFailed{};
  }

  QStringList tokens_;
  qsizetype pos_ = 0;
  int depth_ = 0;
};

} // namespace

std::optional<RealFunction> parseFunction(const QString &text) {
  if (text.size() > kMaxLength) return std::nullopt;
  const QString lowered = text.toLower().replace(u"**"_s, u"^"_s);
  std::optional<QStringList> tokens = tokenise(lowered);
  if (!tokens || tokens->isEmpty()) return std::nullopt;
  FnParser parser(std::move(*tokens));
  try {
    RealFunction f = parser.expr();
    // Leftover tokens mean the text was not one whole formula: "x)" stops at the bracket.
    if (!parser.atEnd()) return std::nullopt;
    return f;
  } catch (const ParseFailed &) {
    return std::nullopt;
  }
}

} // namespace kavrel
