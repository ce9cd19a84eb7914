// Formulas of lesson maths ops spelled in Unicode: the board has only texts, lines and strokes,
// so powers and indices become superscript and subscript characters, roots "√", inner
// fractions "a/b", and only the fractions at the top level stay stacked.
#include "core/content/lesson_layout.h"

#include <QHash>

namespace kavrel {

namespace {

// Groups nested deeper than this are read as plain characters: hostile text cannot exhaust the
// stack, and no real formula nests this far.
constexpr int kMaxDepthLatexRuns = 100;

// Keyed by command name without the backslash; case counts, as in delta and Delta. command() looks
// here only after the names it handles itself.
const QHash<QString, QString> &symbols() {
  static const QHash<QString, QString> table = {
      {u"times"_s, u"×"_s}, {u"cdot"_s, u"·"_s}, {u"div"_s, u"÷"_s}, {u"pm"_s, u"±"_s}, {u"mp"_s, u"∓"_s},
      {u"le"_s, u"≤"_s}, {u"leq"_s, u"≤"_s}, {u"ge"_s, u"≥"_s}, {u"geq"_s, u"≥"_s}, {u"ne"_s, u"≠"_s},
      {u"neq"_s, u"≠"_s}, {u"approx"_s, u"≈"_s}, {u"equiv"_s, u"≡"_s}, {u"sim"_s, u"~"_s}, {u"propto"_s, u"∝"_s},
      {u"infty"_s, u"∞"_s}, {u"to"_s, u"→"_s}, {u"rightarrow"_s, u"→"_s}, {u"leftarrow"_s, u"←"_s},
      {u"Rightarrow"_s, u"⇒"_s}, {u"implies"_s, u"⇒"_s}, {u"Leftrightarrow"_s, u"⇔"_s}, {u"iff"_s, u"⇔"_s},
      {u"therefore"_s, u"∴"_s}, {u"because"_s, u"∵"_s}, {u"in"_s, u"∈"_s}, {u"notin"_s, u"∉"_s},
      {u"subset"_s, u"⊂"_s}, {u"cup"_s, u"∪"_s}, {u"cap"_s, u"∩"_s}, {u"emptyset"_s, u"∅"_s},
      {u"angle"_s, u"∠"_s}, {u"triangle"_s, u"\u25B3"_s}, {u"perp"_s, u"⊥"_s}, {u"parallel"_s, u"\u2225"_s},
      {u"degree"_s, u"°"_s}, {u"circ"_s, u"°"_s}, {u"sum"_s, u"\u03A3"_s}, {u"prod"_s, u"\u03A0"_s},
      {u"int"_s, u"∫"_s}, {u"partial"_s, u"∂"_s}, {u"nabla"_s, u"∇"_s}, {u"alpha"_s, u"α"_s}, {u"beta"_s, u"β"_s},
      {u"gamma"_s, u"γ"_s}, {u"delta"_s, u"δ"_s}, {u"epsilon"_s, u"ε"_s}, {u"varepsilon"_s, u"ε"_s},
      {u"theta"_s, u"θ"_s}, {u"lambda"_s, u"λ"_s}, {u"mu"_s, u"\u03BC"_s}, {u"pi"_s, u"π"_s}, {u"rho"_s, u"ρ"_s},
      {u"sigma"_s, u"σ"_s}, {u"tau"_s, u"τ"_s}, {u"phi"_s, u"φ"_s}, {u"varphi"_s, u"φ"_s}, {u"omega"_s, u"ω"_s},
      {u"eta"_s, u"η"_s}, {u"kappa"_s, u"κ"_s}, {u"nu"_s, u"ν"_s}, {u"xi"_s, u"ξ"_s}, {u"chi"_s, u"χ"_s},
      {u"psi"_s, u"ψ"_s}, {u"zeta"_s, u"ζ"_s}, {u"Gamma"_s, u"Γ"_s}, {u"Delta"_s, u"Δ"_s}, {u"Theta"_s, u"Θ"_s},
      {u"Lambda"_s, u"Λ"_s}, {u"Pi"_s, u"\u03A0"_s}, {u"Sigma"_s, u"\u03A3"_s}, {u"Phi"_s, u"Φ"_s},
      {u"Omega"_s, u"Ω"_s}, {u"Psi"_s, u"Ψ"_s}, {u"ldots"_s, u"\u2026"_s}, {u"cdots"_s, u"\u22EF"_s},
      {u"dots"_s, u"\u2026"_s}, {u"prime"_s, u"\u2032"_s}, {u"percent"_s, u"%"_s}, {u"quad"_s, u"  "_s},
      {u"qquad"_s, u"    "_s}, {u"lbrace"_s, u"{"_s}, {u"rbrace"_s, u"}"_s}, {u"vert"_s, u"|"_s}, {u"mid"_s, u"|"_s},
  };
  return table;
}

// command() swallows the spaces after a name. For these it puts one back if there was any, so "a
// \times b" stays "a × b" while "\alpha x" becomes "αx".
const QSet<QString> &spacedOperators() {
  static const QSet<QString> names = {
      u"times"_s, u"cdot"_s, u"div"_s, u"pm"_s, u"mp"_s, u"le"_s, u"leq"_s, u"ge"_s, u"geq"_s, u"ne"_s, u"neq"_s,
      u"approx"_s, u"equiv"_s, u"sim"_s, u"propto"_s, u"to"_s, u"rightarrow"_s, u"leftarrow"_s, u"Rightarrow"_s,
      u"implies"_s, u"Leftrightarrow"_s, u"iff"_s, u"therefore"_s, u"because"_s, u"in"_s, u"notin"_s,
      u"subset"_s, u"cup"_s, u"cap"_s, u"perp"_s, u"parallel"_s, u"mid"_s};
  return names;
}

const QHash<QChar, QString> &superscripts() {
  static const QHash<QChar, QString> table = [] {
    QHash<QChar, QString> t;
    // The two strings are paired by index, so a character added to one needs its partner at the
    // same place in the other. Both minus signs are listed because one() has already turned "-"
    // into U+2212 when script() sees it.
    const QString from = u"0123456789+-\u2212=()nixyabcdefghjklmoprstuvwz\u00B0"_s;
    const QString to = u"⁰¹²³⁴⁵⁶⁷⁸⁹⁺⁻⁻⁼⁽⁾ⁿⁱˣʸᵃᵇᶜᵈᵉᶠᵍʰʲᵏˡᵐᵒᵖʳˢᵗᵘᵛʷᶻ\u00B0"_s;
    for (qsizetype i = 0; i < from.size(); ++i) t.insert(from[i], QString(to[i]));
    // Spaces vanish inside a script: "n + 1" becomes "ⁿ⁺¹".
    t.insert(u' ', QString());
    return t;
  }();
  return table;
}

const QHash<QChar, QString> &subscripts() {
  static const QHash<QChar, QString> table = [] {
    QHash<QChar, QString> t;
    const QString from = u"0123456789+-\u2212=()aeoxhklmnpstiruvj"_s;
    const QString to = u"₀₁₂₃₄₅₆₇₈₉₊₋₋₌₍₎ₐₑₒₓₕₖₗₘₙₚₛₜᵢᵣᵤᵥⱼ"_s;
    for (qsizetype i = 0; i < from.size(); ++i) t.insert(from[i], QString(to[i]));
    t.insert(u' ', QString());
    return t;
  }();
  return table;
}

bool asciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// All or nothing: one character without a partner in the table leaves the whole text at normal
// size. A power then keeps its mark, "^q" or "^(2q)"; an index is returned as plain text. Empty
// text gives empty text.
QString script(const QString &t, const QHash<QChar, QString> &table, QChar mark) {
  if (t == u"\u00B0") return t;
  QString out;
  bool all = true;
  for (QChar c : t) {
    const auto it = table.constFind(c);
    if (it == table.cend()) {
      all = false;
      break;
    }
    out += *it;
  }
  if (all) return out;
  if (mark == u'^') return t.size() == 1 ? QString(u"^"_s + t) : QString(u"^("_s + t + u')');
  return t;
}

// A part of an inline fraction, bracketed unless it reads as one symbol group.
QString wrap(const QString &part) {
  // An empty part is not plain and comes out as "()". A minus or plus also forces brackets: "a−1"
  // becomes "(a−1)", while "x²" stays bare.
  bool plain = !part.isEmpty();
  for (QChar c : part) {
    const char16_t u = c.unicode();
    const bool ok = (u < 0x80 && (asciiLetter(c) || c.isDigit() || c == u'_' || c == u'.')) || u == u'²' ||
                    u == u'³' || u == u'¹' || (u >= 0x2070 && u <= 0x209F) || u == u'√' || u == u'π';
    if (!ok) {
      plain = false;
      break;
    }
  }
  return plain ? part : QString(u'(' + part + u')');
}

// A reader with one cursor, pos_, that moves only forward. Braces and arguments recurse through
// one(), arg(), flat() and command(), which all return finished Unicode text.
class Latex {
public:
  explicit Latex(const QString &src) : src_(src) {}

  // Only a fraction met directly in this loop becomes a FracRun; one inside braces or an argument
  // goes through command() and turns into "a/b". The loop ends because one() moves pos_ on every
  // path.
  std::vector<MathRun> line() {
    std::vector<MathRun> runs;
    while (!atEnd()) {
      if (src_[pos_] == u'\\') {
        const QString name = nameAfter(pos_ + 1);
        if (name == u"frac" || name == u"dfrac" || name == u"tfrac") {
          pos_ += 1 + name.size();
          const QString num = arg().trimmed();
          const QString den = arg().trimmed();
          runs.push_back(FracRun{num, den});
          continue;
        }
      }
      runs.push_back(TextRun{one()});
    }
    return runs;
  }

private:
  bool atEnd() const { return pos_ >= src_.size(); }

  QString nameAfter(qsizetype at) const {
    qsizetype end = at;
    while (end < src_.size() && asciiLetter(src_[end])) ++end;
    return src_.mid(at, end - at);
  }

  struct Deeper {
    Latex &l;
    explicit Deeper(Latex &latex) : l(latex) { ++l.depth_; }
    ~Deeper() { --l.depth_; }
  };

  QString one() {
    const QChar c = src_[pos_];
    // Past the limit even "{" and "\" are single characters, so the recursion stops here. A "^{"
    // level counts twice, once in one() and once in arg().
    if (depth_ > kMaxDepthLatexRuns) {
      ++pos_;
      return QString(c);
    }
    Deeper d(*this);
    switch (c.unicode()) {
    case u'{': {
      ++pos_;
      const QString group = flat();
      // A group left open runs to the end of the text, where there is no brace to skip.
      if (!atEnd()) ++pos_; // the closing brace
      return group;
    }
    case u'}':
    case u'&':
      ++pos_;
      return {};
    case u'^':
      ++pos_;
      // The argument is converted first, so in "x^{y^2}" the inner part is already "y²"; "²" has
      // no entry in the table and the result is "x^(y²)".
      return script(arg().trimmed(), superscripts(), u'^');
    case u'_':
      ++pos_;
      return script(arg().trimmed(), subscripts(), u'_');
    case u'~':
      ++pos_;
      return u" "_s;
    case u'-':
      ++pos_;
      return u"\u2212"_s;
    case u'*':
      ++pos_;
      return u"×"_s;
    case u'\\':
      return command();
    default:
      ++pos_;
      return QString(c);
    }
  }

  // Reads a braced group or else a single item, so "\frac12" is 1 over 2 and "x^10" raises only
  // the 1. At the end of the text it returns an empty string.
  QString arg() {
    while (!atEnd() && src_[pos_] == u' ') ++pos_;
    if (atEnd()) return {};
    if (src_[pos_] == u'{' && depth_ <= kMaxDepthLatexRuns) {
      Deeper d(*this);
      ++pos_;
      const QString group = flat();
      if (!atEnd()) ++pos_;
      return group;
    }
    return one();
  }

  // Stops before the closing brace, which the caller must skip. An escaped "\}" does not end the
  // group, since command() takes both characters.
  QString flat() {
    QString out;
    while (!atEnd() && src_[pos_] != u'}') out += one();
    return out;
  }

  QString command() {
    ++pos_;
    if (atEnd()) return {};
    if (!asciiLetter(src_[pos_])) {
      const QChar c = src_[pos_++];
      // A line break "\\" becomes a space too, because the runs form a single line.
      if (c == u',' || c == u';' || c == u':' || c == u' ' || c == u'\\') return u" "_s;
      if (c == u'!') return {};
      return QString(c);
    }
    const QString name = nameAfter(pos_);
    pos_ += name.size();
    bool spaced = false;
    while (!atEnd() && src_[pos_] == u' ') {
      ++pos_;
      spaced = true;
    }
    if (name == u"frac" || name == u"dfrac" || name == u"tfrac") {
      const QString num = arg().trimmed();
      const QString den = arg().trimmed();
      // For "\frac{a+1}{2}" this gives "(a+1)/2"; without wrap() it would read as a + 1/2.
      return wrap(num) + u'/' + wrap(den);
    }
    if (name == u"sqrt") {
      QString sign = u"√"_s;
      // The optional root index: "\sqrt[3]{x}" becomes "³√x". If no "]" follows, the "[" is left
      // to be read as the radicand.
      if (!atEnd() && src_[pos_] == u'[') {
        const qsizetype close = src_.indexOf(u']', pos_ + 1);
        if (close >= 0) {
          sign = script(src_.mid(pos_ + 1, close - pos_ - 1), superscripts(), u'^') + sign;
          pos_ = close + 1;
        }
      }
      const QString radicand = arg().trimmed();
      // Length decides the brackets: "√x" but "√(10)", so it stays clear how far the root reaches.
      return radicand.size() == 1 ? QString(sign + radicand) : QString(sign + u'(' + radicand + u')');
    }
    static const QSet<QString> styles = {u"text"_s,   u"mathrm"_s, u"mathbf"_s,       u"textbf"_s,    u"mathit"_s,
                                         u"textit"_s, u"operatorname"_s, u"mbox"_s, u"boldsymbol"_s};
    if (styles.contains(name)) return arg();
    // Sizing commands vanish and the bracket after them stays: "\left(" gives "(". The dot of
    // "\right." stands for no bracket and goes too.
    if (name == u"left" || name == u"right" || name == u"big" || name == u"Big" || name == u"displaystyle") {
      if (!atEnd() && src_[pos_] == u'.') ++pos_;
      return {};
    }
    // A combining mark applies to the character before it, so it must follow the argument.
    if (name == u"vec") return QString(arg() + u"\u20D7"_s);
    if (name == u"overline" || name == u"bar" || name == u"hat") return QString(arg() + u"\u0305"_s);
    static const QSet<QString> functions = {u"sin"_s, u"cos"_s, u"tan"_s, u"cot"_s, u"sec"_s, u"csc"_s,
                                            u"log"_s, u"ln"_s,  u"exp"_s, u"lim"_s, u"max"_s, u"min"_s};
    // The swallowed space comes back only if there was one: "\sin x" stays "sin x" and "\sin(x)"
    // gets none.
    if (functions.contains(name)) return spaced ? QString(name + u' ') : name;
    if (const auto it = symbols().constFind(name); it != symbols().cend())
      return spaced && spacedOperators().contains(name) ? QString(*it + u' ') : *it;
    // An unknown command is shown by its name, without the backslash.
    return name;
  }

  // A reference, not a copy: the source text must outlive the reader.
  const QString &src_;
  qsizetype pos_ = 0;
  int depth_ = 0;
};

QString trimStart(const QString &t) {
  qsizetype i = 0;
  while (i < t.size() && t[i].isSpace()) ++i;
  return t.mid(i);
}

QString trimEnd(const QString &t) {
  qsizetype n = t.size();
  while (n > 0 && t[n - 1].isSpace()) --n;
  return t.left(n);
}

} // namespace

std::vector<MathRun> latexRuns(const QString &latex) {
  std::vector<MathRun> merged;
  for (MathRun &run : Latex(latex).line()) {
    // line() yields a run for each item it reads; neighbouring texts are joined here, so "x+1"
    // ends as one run. Fractions are never joined.
    if (auto *t = std::get_if<TextRun>(&run); t && !merged.empty())
      if (auto *prev = std::get_if<TextRun>(&merged.back())) {
        prev->text += t->text;
        continue;
      }
    merged.push_back(std::move(run));
  }
  // Trimming waits until the runs are joined and touches only the outer ends. In "x = \frac{1}{2}"
  // the space before the fraction survives.
  if (!merged.empty())
    if (auto *first = std::get_if<TextRun>(&merged.front())) first->text = trimStart(first->text);
  if (!merged.empty())
    if (auto *lastRun = std::get_if<TextRun>(&merged.back())) lastRun->text = trimEnd(lastRun->text);
  // Must come after the trimming, which can itself empty a run: " \frac{1}{2}" leaves only the
  // fraction.
  std::erase_if(merged, [](const MathRun &r) {
    const auto *t = std::get_if<TextRun>(&r);
    return t && t->text.isEmpty();
  });
  return merged;
}

// Names the kind of run, so a stacked fraction, "FracRun(1 / 2)", can be told from the typed text
// "TextRun(1/2)".
QString readable(const MathRun &run) {
  if (const auto *t = std::get_if<TextRun>(&run)) return u"TextRun("_s + t->text + u')';
  const auto &f = std::get<FracRun>(run);
  return u"FracRun("_s + f.num + u" / "_s + f.den + u')';
}

// Flattens stacked fractions with the same bracket rule as inner ones: x+1 over 2 becomes
// "(x+1)/2".
QString mathText(const std::vector<MathRun> &runs) {
  QString out;
  for (const MathRun &run : runs) {
    if (const auto *t = std::get_if<TextRun>(&run)) out += t->text;
    else out += wrap(std::get<FracRun>(run).num) + u'/' + wrap(std::get<FracRun>(run).den);
  }
  return out;
}

} // namespace kavrel
