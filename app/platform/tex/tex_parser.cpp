/*
 * Turns a TeX math string into a tree of Node values, or into one ParseError with its kind,
 * position and message. The constant tables map command names to glyphs, atom types, operators,
 * accents, spaces, fonts and delimiter sizes. Parser walks the UTF-16 text with a single cursor by
 * recursive descent: rows splits the formula at "\\", list reads math up to the end its caller
 * expects, and command, character, script, argument, fraction, radical and environment build
 * nested nodes. Parser also tracks the current font, what ended the last list, and counts of open
 * groups, \left's and environments that pick the error message. Only the first failure is kept,
 * and run then discards every node built.
 */
#include "platform/tex/tex_parser.h"

#include <QColor>

#include <array>
#include <string_view>
#include <utility>

namespace tex {

namespace {

// One symbol command: the name after the backslash, the glyph it becomes, the atom type its Symbol
// node gets, and whether the glyph is set italic.
struct SymbolCommand {
    std::u16string_view name;
    // A single UTF-16 unit, so only characters of the Basic Multilingual Plane fit here.
    char16_t glyph;
    AtomType atom;
    bool italic;
};

using A = AtomType;

// The symbol commands: the Greek letters (small ones italic, capitals upright, as TeX sets
// them; \var capitals italic), binary operators, relations, arrows, delimiters used on their
// own, and ordinary symbols.
constexpr std::array symbolCommands{
    SymbolCommand{u"alpha", u'\u03B1', A::Ord, true},
    SymbolCommand{u"beta", u'\u03B2', A::Ord, true},
    SymbolCommand{u"gamma", u'\u03B3', A::Ord, true},
    SymbolCommand{u"delta", u'\u03B4', A::Ord, true},
    SymbolCommand{u"epsilon", u'\u03F5', A::Ord, true},
    SymbolCommand{u"varepsilon", u'\u03B5', A::Ord, true},
    SymbolCommand{u"zeta", u'\u03B6', A::Ord, true},
    SymbolCommand{u"eta", u'\u03B7', A::Ord, true},
    SymbolCommand{u"theta", u'\u03B8', A::Ord, true},
    SymbolCommand{u"vartheta", u'\u03D1', A::Ord, true},
    SymbolCommand{u"iota", u'\u03B9', A::Ord, true},
    SymbolCommand{u"kappa", u'\u03BA', A::Ord, true},
    SymbolCommand{u"varkappa", u'\u03F0', A::Ord, true},
    SymbolCommand{u"lambda", u'\u03BB', A::Ord, true},
    SymbolCommand{u"mu", u'\u03BC', A::Ord, true},
    SymbolCommand{u"nu", u'\u03BD', A::Ord, true},
    SymbolCommand{u"xi", u'\u03BE', A::Ord, true},
    SymbolCommand{u"omicron", u'\u03BF', A::Ord, true},
    SymbolCommand{u"pi", u'\u03C0', A::Ord, true},
    SymbolCommand{u"varpi", u'\u03D6', A::Ord, true},
    SymbolCommand{u"rho", u'\u03C1', A::Ord, true},
    SymbolCommand{u"varrho", u'\u03F1', A::Ord, true},
    SymbolCommand{u"sigma", u'\u03C3', A::Ord, true},
    SymbolCommand{u"varsigma", u'\u03C2', A::Ord, true},
    SymbolCommand{u"tau", u'\u03C4', A::Ord, true},
    SymbolCommand{u"upsilon", u'\u03C5', A::Ord, true},
    SymbolCommand{u"phi", u'\u03D5', A::Ord, true},
    SymbolCommand{u"varphi", u'\u03C6', A::Ord, true},
    SymbolCommand{u"chi", u'\u03C7', A::Ord, true},
    SymbolCommand{u"psi", u'\u03C8', A::Ord, true},
    SymbolCommand{u"omega", u'\u03C9', A::Ord, true},
    SymbolCommand{u"digamma", u'\u03DD', A::Ord, true},
    SymbolCommand{u"Alpha", u'\u0391', A::Ord, false},
    SymbolCommand{u"Beta", u'\u0392', A::Ord, false},
    SymbolCommand{u"Gamma", u'\u0393', A::Ord, false},
    SymbolCommand{u"Delta", u'\u0394', A::Ord, false},
    SymbolCommand{u"Epsilon", u'\u0395', A::Ord, false},
    SymbolCommand{u"Zeta", u'\u0396', A::Ord, false},
    SymbolCommand{u"Eta", u'\u0397', A::Ord, false},
    SymbolCommand{u"Theta", u'\u0398', A::Ord, false},
    SymbolCommand{u"Iota", u'\u0399', A::Ord, false},
    SymbolCommand{u"Kappa", u'\u039A', A::Ord, false},
    SymbolCommand{u"Lambda", u'\u039B', A::Ord, false},
    SymbolCommand{u"Mu", u'\u039C', A::Ord, false},
    SymbolCommand{u"Nu", u'\u039D', A::Ord, false},
    SymbolCommand{u"Xi", u'\u039E', A::Ord, false},
    SymbolCommand{u"Omicron", u'\u039F', A::Ord, false},
    SymbolCommand{u"Pi", u'\u03A0', A::Ord, false},
    SymbolCommand{u"Rho", u'\u03A1', A::Ord, false},
    SymbolCommand{u"Sigma", u'\u03A3', A::Ord, false},
    SymbolCommand{u"Tau", u'\u03A4', A::Ord, false},
    SymbolCommand{u"Upsilon", u'\u03A5', A::Ord, false},
    SymbolCommand{u"Phi", u'\u03A6', A::Ord, false},
    SymbolCommand{u"Chi", u'\u03A7', A::Ord, false},
    SymbolCommand{u"Psi", u'\u03A8', A::Ord, false},
    SymbolCommand{u"Omega", u'\u03A9', A::Ord, false},
    SymbolCommand{u"varGamma", u'\u0393', A::Ord, true},
    SymbolCommand{u"varDelta", u'\u0394', A::Ord, true},
    SymbolCommand{u"varTheta", u'\u0398', A::Ord, true},
    SymbolCommand{u"varLambda", u'\u039B', A::Ord, true},
    SymbolCommand{u"varXi", u'\u039E', A::Ord, true},
    SymbolCommand{u"varPi", u'\u03A0', A::Ord, true},
    SymbolCommand{u"varSigma", u'\u03A3', A::Ord, true},
    SymbolCommand{u"varUpsilon", u'\u03A5', A::Ord, true},
    SymbolCommand{u"varPhi", u'\u03A6', A::Ord, true},
    SymbolCommand{u"varPsi", u'\u03A8', A::Ord, true},
    SymbolCommand{u"varOmega", u'\u03A9', A::Ord, true},
    // Binary operators.
    SymbolCommand{u"times", u'\u00D7', A::Bin, false},
    SymbolCommand{u"cdot", u'\u22C5', A::Bin, false},
    SymbolCommand{u"div", u'\u00F7', A::Bin, false},
    SymbolCommand{u"pm", u'\u00B1', A::Bin, false},
    SymbolCommand{u"mp", u'\u2213', A::Bin, false},
    SymbolCommand{u"ast", u'\u2217', A::Bin, false},
    SymbolCommand{u"star", u'\u22C6', A::Bin, false},
    SymbolCommand{u"circ", u'\u2218', A::Bin, false},
    SymbolCommand{u"bullet", u'\u2219', A::Bin, false},
    SymbolCommand{u"cap", u'\u2229', A::Bin, false},
    SymbolCommand{u"cup", u'\u222A', A::Bin, false},
    SymbolCommand{u"uplus", u'\u228E', A::Bin, false},
    SymbolCommand{u"sqcap", u'\u2293', A::Bin, false},
    SymbolCommand{u"sqcup", u'\u2294', A::Bin, false},
    SymbolCommand{u"vee", u'\u2228', A::Bin, false},
    SymbolCommand{u"lor", u'\u2228', A::Bin, false},
    SymbolCommand{u"wedge", u'\u2227', A::Bin, false},
    SymbolCommand{u"land", u'\u2227', A::Bin, false},
    SymbolCommand{u"setminus", u'\u2216', A::Bin, false},
    SymbolCommand{u"smallsetminus", u'\u2216', A::Bin, false},
    SymbolCommand{u"wr", u'\u2240', A::Bin, false},
    SymbolCommand{u"diamond", u'\u22C4', A::Bin, false},
    SymbolCommand{u"oplus", u'\u2295', A::Bin, false},
    SymbolCommand{u"ominus", u'\u2296', A::Bin, false},
    SymbolCommand{u"otimes", u'\u2297', A::Bin, false},
    SymbolCommand{u"oslash", u'\u2298', A::Bin, false},
    SymbolCommand{u"odot", u'\u2299', A::Bin, false},
    SymbolCommand{u"bigcirc", u'\u25EF', A::Bin, false},
    SymbolCommand{u"dagger", u'\u2020', A::Bin, false},
    SymbolCommand{u"ddagger", u'\u2021', A::Bin, false},
    SymbolCommand{u"amalg", u'\u2A3F', A::Bin, false},
    SymbolCommand{u"triangleleft", u'\u25C3', A::Bin, false},
    SymbolCommand{u"triangleright", u'\u25B9', A::Bin, false},
    SymbolCommand{u"bigtriangleup", u'\u25B3', A::Bin, false},
    SymbolCommand{u"bigtriangledown", u'\u25BD', A::Bin, false},
    // Relations.
    SymbolCommand{u"lt", u'<', A::Rel, false},
    SymbolCommand{u"gt", u'>', A::Rel, false},
    SymbolCommand{u"le", u'\u2264', A::Rel, false},
    SymbolCommand{u"leq", u'\u2264', A::Rel, false},
    SymbolCommand{u"ge", u'\u2265', A::Rel, false},
    SymbolCommand{u"geq", u'\u2265', A::Rel, false},
    SymbolCommand{u"leqslant", u'\u2A7D', A::Rel, false},
    SymbolCommand{u"geqslant", u'\u2A7E', A::Rel, false},
    SymbolCommand{u"ne", u'\u2260', A::Rel, false},
    SymbolCommand{u"neq", u'\u2260', A::Rel, false},
    SymbolCommand{u"approx", u'\u2248', A::Rel, false},
    SymbolCommand{u"equiv", u'\u2261', A::Rel, false},
    SymbolCommand{u"sim", u'\u223C', A::Rel, false},
    SymbolCommand{u"simeq", u'\u2243', A::Rel, false},
    SymbolCommand{u"cong", u'\u2245', A::Rel, false},
    SymbolCommand{u"asymp", u'\u224D', A::Rel, false},
    SymbolCommand{u"doteq", u'\u2250', A::Rel, false},
    SymbolCommand{u"propto", u'\u221D', A::Rel, false},
    SymbolCommand{u"ll", u'\u226A', A::Rel, false},
    SymbolCommand{u"gg", u'\u226B', A::Rel, false},
    SymbolCommand{u"prec", u'\u227A', A::Rel, false},
    SymbolCommand{u"succ", u'\u227B', A::Rel, false},
    SymbolCommand{u"preceq", u'\u2AAF', A::Rel, false},
    SymbolCommand{u"succeq", u'\u2AB0', A::Rel, false},
    SymbolCommand{u"in", u'\u2208', A::Rel, false},
    SymbolCommand{u"notin", u'\u2209', A::Rel, false},
    SymbolCommand{u"ni", u'\u220B', A::Rel, false},
    SymbolCommand{u"owns", u'\u220B', A::Rel, false},
    SymbolCommand{u"subset", u'\u2282', A::Rel, false},
    SymbolCommand{u"supset", u'\u2283', A::Rel, false},
    SymbolCommand{u"subseteq", u'\u2286', A::Rel, false},
    SymbolCommand{u"supseteq", u'\u2287', A::Rel, false},
    SymbolCommand{u"subsetneq", u'\u228A', A::Rel, false},
    SymbolCommand{u"supsetneq", u'\u228B', A::Rel, false},
    SymbolCommand{u"sqsubseteq", u'\u2291', A::Rel, false},
    SymbolCommand{u"sqsupseteq", u'\u2292', A::Rel, false},
    SymbolCommand{u"mid", u'\u2223', A::Rel, false},
    SymbolCommand{u"nmid", u'\u2224', A::Rel, false},
    SymbolCommand{u"parallel", u'\u2225', A::Rel, false},
    SymbolCommand{u"nparallel", u'\u2226', A::Rel, false},
    SymbolCommand{u"perp", u'\u22A5', A::Rel, false},
    SymbolCommand{u"models", u'\u22A8', A::Rel, false},
    SymbolCommand{u"vdash", u'\u22A2', A::Rel, false},
    SymbolCommand{u"dashv", u'\u22A3', A::Rel, false},
    SymbolCommand{u"smile", u'\u2323', A::Rel, false},
    SymbolCommand{u"frown", u'\u2322', A::Rel, false},
    SymbolCommand{u"bowtie", u'\u22C8', A::Rel, false},
    SymbolCommand{u"coloneqq", u'\u2254', A::Rel, false},
    // Arrows.
    SymbolCommand{u"to", u'\u2192', A::Rel, false},
    SymbolCommand{u"rightarrow", u'\u2192', A::Rel, false},
    SymbolCommand{u"gets", u'\u2190', A::Rel, false},
    SymbolCommand{u"leftarrow", u'\u2190', A::Rel, false},
    SymbolCommand{u"leftrightarrow", u'\u2194', A::Rel, false},
    SymbolCommand{u"Rightarrow", u'\u21D2', A::Rel, false},
    SymbolCommand{u"Leftarrow", u'\u21D0', A::Rel, false},
    SymbolCommand{u"Leftrightarrow", u'\u21D4', A::Rel, false},
    SymbolCommand{u"longrightarrow", u'\u27F6', A::Rel, false},
    SymbolCommand{u"longleftarrow", u'\u27F5', A::Rel, false},
    SymbolCommand{u"longleftrightarrow", u'\u27F7', A::Rel, false},
    SymbolCommand{u"Longrightarrow", u'\u27F9', A::Rel, false},
    SymbolCommand{u"Longleftarrow", u'\u27F8', A::Rel, false},
    SymbolCommand{u"Longleftrightarrow", u'\u27FA', A::Rel, false},
    SymbolCommand{u"mapsto", u'\u21A6', A::Rel, false},
    SymbolCommand{u"longmapsto", u'\u27FC', A::Rel, false},
    SymbolCommand{u"uparrow", u'\u2191', A::Rel, false},
    SymbolCommand{u"downarrow", u'\u2193', A::Rel, false},
    SymbolCommand{u"updownarrow", u'\u2195', A::Rel, false},
    SymbolCommand{u"Uparrow", u'\u21D1', A::Rel, false},
    SymbolCommand{u"Downarrow", u'\u21D3', A::Rel, false},
    SymbolCommand{u"Updownarrow", u'\u21D5', A::Rel, false},
    SymbolCommand{u"nearrow", u'\u2197', A::Rel, false},
    SymbolCommand{u"searrow", u'\u2198', A::Rel, false},
    SymbolCommand{u"swarrow", u'\u2199', A::Rel, false},
    SymbolCommand{u"nwarrow", u'\u2196', A::Rel, false},
    SymbolCommand{u"hookrightarrow", u'\u21AA', A::Rel, false},
    SymbolCommand{u"hookleftarrow", u'\u21A9', A::Rel, false},
    SymbolCommand{u"rightleftharpoons", u'\u21CC', A::Rel, false},
    SymbolCommand{u"leftharpoonup", u'\u21BC', A::Rel, false},
    SymbolCommand{u"rightharpoonup", u'\u21C0', A::Rel, false},
    SymbolCommand{u"leftharpoondown", u'\u21BD', A::Rel, false},
    SymbolCommand{u"rightharpoondown", u'\u21C1', A::Rel, false},
    // Delimiters on their own.
    SymbolCommand{u"langle", u'\u27E8', A::Open, false},
    SymbolCommand{u"rangle", u'\u27E9', A::Close, false},
    SymbolCommand{u"lfloor", u'\u230A', A::Open, false},
    SymbolCommand{u"rfloor", u'\u230B', A::Close, false},
    SymbolCommand{u"lceil", u'\u2308', A::Open, false},
    SymbolCommand{u"rceil", u'\u2309', A::Close, false},
    SymbolCommand{u"lbrace", u'{', A::Open, false},
    SymbolCommand{u"rbrace", u'}', A::Close, false},
    SymbolCommand{u"lbrack", u'[', A::Open, false},
    SymbolCommand{u"rbrack", u']', A::Close, false},
    SymbolCommand{u"lvert", u'|', A::Open, false},
    SymbolCommand{u"rvert", u'|', A::Close, false},
    SymbolCommand{u"lVert", u'\u2016', A::Open, false},
    SymbolCommand{u"rVert", u'\u2016', A::Close, false},
    SymbolCommand{u"vert", u'|', A::Ord, false},
    SymbolCommand{u"Vert", u'\u2016', A::Ord, false},
    SymbolCommand{u"backslash", u'\\', A::Ord, false},
    // Ordinary symbols and punctuation.
    SymbolCommand{u"infty", u'\u221E', A::Ord, false},
    SymbolCommand{u"partial", u'\u2202', A::Ord, false},
    SymbolCommand{u"nabla", u'\u2207', A::Ord, false},
    SymbolCommand{u"forall", u'\u2200', A::Ord, false},
    SymbolCommand{u"exists", u'\u2203', A::Ord, false},
    SymbolCommand{u"nexists", u'\u2204', A::Ord, false},
    SymbolCommand{u"neg", u'\u00AC', A::Ord, false},
    SymbolCommand{u"lnot", u'\u00AC', A::Ord, false},
    SymbolCommand{u"emptyset", u'\u2205', A::Ord, false},
    SymbolCommand{u"varnothing", u'\u2205', A::Ord, false},
    SymbolCommand{u"aleph", u'\u2135', A::Ord, false},
    SymbolCommand{u"hbar", u'\u210F', A::Ord, false},
    SymbolCommand{u"ell", u'\u2113', A::Ord, false},
    SymbolCommand{u"wp", u'\u2118', A::Ord, false},
    SymbolCommand{u"Re", u'\u211C', A::Ord, false},
    SymbolCommand{u"Im", u'\u2111', A::Ord, false},
    SymbolCommand{u"imath", u'\u0131', A::Ord, true},
    SymbolCommand{u"jmath", u'\u0237', A::Ord, true},
    SymbolCommand{u"angle", u'\u2220', A::Ord, false},
    SymbolCommand{u"triangle", u'\u25B3', A::Ord, false},
    SymbolCommand{u"top", u'\u22A4', A::Ord, false},
    SymbolCommand{u"bot", u'\u22A5', A::Ord, false},
    SymbolCommand{u"prime", u'\u2032', A::Ord, false},
    SymbolCommand{u"degree", u'\u00B0', A::Ord, false},
    SymbolCommand{u"flat", u'\u266D', A::Ord, false},
    SymbolCommand{u"natural", u'\u266E', A::Ord, false},
    SymbolCommand{u"sharp", u'\u266F', A::Ord, false},
    SymbolCommand{u"clubsuit", u'\u2663', A::Ord, false},
    SymbolCommand{u"diamondsuit", u'\u2662', A::Ord, false},
    SymbolCommand{u"heartsuit", u'\u2661', A::Ord, false},
    SymbolCommand{u"spadesuit", u'\u2660', A::Ord, false},
    SymbolCommand{u"surd", u'\u221A', A::Ord, false},
    SymbolCommand{u"square", u'\u25A1', A::Ord, false},
    SymbolCommand{u"checkmark", u'\u2713', A::Ord, false},
    SymbolCommand{u"S", u'\u00A7', A::Ord, false},
    SymbolCommand{u"P", u'\u00B6', A::Ord, false},
    SymbolCommand{u"ldots", u'\u2026', A::Inner, false},
    SymbolCommand{u"dots", u'\u2026', A::Inner, false},
    SymbolCommand{u"dotsc", u'\u2026', A::Inner, false},
    SymbolCommand{u"dotso", u'\u2026', A::Inner, false},
    SymbolCommand{u"cdots", u'\u22EF', A::Inner, false},
    SymbolCommand{u"dotsb", u'\u22EF', A::Inner, false},
    SymbolCommand{u"dotsm", u'\u22EF', A::Inner, false},
    SymbolCommand{u"dotsi", u'\u22EF', A::Inner, false},
    SymbolCommand{u"vdots", u'\u22EE', A::Ord, false},
    SymbolCommand{u"ddots", u'\u22F1', A::Inner, false},
    SymbolCommand{u"colon", u':', A::Punct, false},
    SymbolCommand{u"ldotp", u'.', A::Punct, false},
    SymbolCommand{u"cdotp", u'\u22C5', A::Punct, false},
};

// Relations that \not turns into one negated sign.
constexpr std::array<std::pair<char16_t, char16_t>, 18> negations{{
    {u'=', u'\u2260'},
    {u'<', u'\u226E'},
    {u'>', u'\u226F'},
    {u'\u2264', u'\u2270'},
    {u'\u2265', u'\u2271'},
    {u'\u2208', u'\u2209'},
    {u'\u2261', u'\u2262'},
    {u'\u223C', u'\u2241'},
    {u'\u2248', u'\u2249'},
    {u'\u2282', u'\u2284'},
    {u'\u2283', u'\u2285'},
    {u'\u2286', u'\u2288'},
    {u'\u2287', u'\u2289'},
    {u'\u2223', u'\u2224'},
    {u'\u2225', u'\u2226'},
    {u'\u2203', u'\u2204'},
    {u'\u2245', u'\u2247'},
    {u'\u2243', u'\u2244'},
}};

// A big operator command. command() turns it into an Operator node with large set and, when
// integral is true, Limits::Never; otherwise it gets Limits::Display.
struct LargeOperator {
    std::u16string_view name;
    // Kept as a string, but command() only uses it when it is exactly one UTF-16 unit; any other
    // length gives the node empty text.
    std::u16string_view glyph;
    bool integral; // scripts beside it, not as limits
};

// Searched by name with lookup(); each glyph here is one unit, so every entry gets its text.
constexpr std::array largeOperators{
    LargeOperator{u"sum", u"\u2211", false},       LargeOperator{u"prod", u"\u220F", false},
    LargeOperator{u"coprod", u"\u2210", false},    LargeOperator{u"int", u"\u222B", true},
    LargeOperator{u"iint", u"\u222C", true},       LargeOperator{u"iiint", u"\u222D", true},
    LargeOperator{u"oint", u"\u222E", true},       LargeOperator{u"bigcup", u"\u22C3", false},
    LargeOperator{u"bigcap", u"\u22C2", false},    LargeOperator{u"bigvee", u"\u22C1", false},
    LargeOperator{u"bigwedge", u"\u22C0", false},  LargeOperator{u"bigoplus", u"\u2A01", false},
    LargeOperator{u"bigotimes", u"\u2A02", false}, LargeOperator{u"bigodot", u"\u2A00", false},
    LargeOperator{u"biguplus", u"\u2A04", false},  LargeOperator{u"bigsqcup", u"\u2A06", false},
};

// A named operator set as upright text, such as \sin or \lim. The shown text can differ from the
// name, as in liminf, which puts a thin space (U+2009) between its two words.
struct OperatorName {
    std::u16string_view name;
    std::u16string_view text;
    bool limits; // limits under it in display style
};

// limits true gives Limits::Display in command(), false gives Limits::Never, so \lim_{x} can take
// its script below in display style while \sin_{x} keeps it beside.
constexpr std::array operatorNames{
    OperatorName{u"arccos", u"arccos", false},
    OperatorName{u"arcsin", u"arcsin", false},
    OperatorName{u"arctan", u"arctan", false},
    OperatorName{u"arg", u"arg", false},
    OperatorName{u"cos", u"cos", false},
    OperatorName{u"cosh", u"cosh", false},
    OperatorName{u"cot", u"cot", false},
    OperatorName{u"coth", u"coth", false},
    OperatorName{u"csc", u"csc", false},
    OperatorName{u"deg", u"deg", false},
    OperatorName{u"det", u"det", true},
    OperatorName{u"dim", u"dim", false},
    OperatorName{u"exp", u"exp", false},
    OperatorName{u"gcd", u"gcd", true},
    OperatorName{u"hom", u"hom", false},
    OperatorName{u"inf", u"inf", true},
    OperatorName{u"ker", u"ker", false},
    OperatorName{u"lg", u"lg", false},
    OperatorName{u"lim", u"lim", true},
    OperatorName{u"liminf", u"lim\u2009inf", true},
    OperatorName{u"limsup", u"lim\u2009sup", true},
    OperatorName{u"ln", u"ln", false},
    OperatorName{u"log", u"log", false},
    OperatorName{u"max", u"max", true},
    OperatorName{u"min", u"min", true},
    OperatorName{u"Pr", u"Pr", true},
    OperatorName{u"sec", u"sec", false},
    OperatorName{u"sin", u"sin", false},
    OperatorName{u"sinh", u"sinh", false},
    OperatorName{u"sup", u"sup", true},
    OperatorName{u"tan", u"tan", false},
    OperatorName{u"tanh", u"tanh", false},
};

// An accent command: mark goes to Node::accent and wide to Node::large. The two horizontal braces
// also get Limits::Always in command().
struct AccentCommand {
    std::u16string_view name;
    char16_t mark;
    bool wide; // stretches over what it marks
};

// Searched linearly by name. \hat and \widehat share one mark and differ only by wide, as \tilde
// and \widetilde do.
constexpr std::array accentCommands{
    AccentCommand{u"hat", u'\u0302', false},
    AccentCommand{u"widehat", u'\u0302', true},
    AccentCommand{u"check", u'\u030C', false},
    AccentCommand{u"tilde", u'\u0303', false},
    AccentCommand{u"widetilde", u'\u0303', true},
    AccentCommand{u"bar", u'\u0304', false},
    AccentCommand{u"overline", u'\u0305', true},
    AccentCommand{u"underline", u'\u0332', true},
    AccentCommand{u"vec", u'\u20D7', false},
    AccentCommand{u"overrightarrow", u'\u2192', true},
    AccentCommand{u"overleftarrow", u'\u20D6', true},
    AccentCommand{u"dot", u'\u0307', false},
    AccentCommand{u"ddot", u'\u0308', false},
    AccentCommand{u"breve", u'\u0306', false},
    AccentCommand{u"overbrace", u'\u23DE', true},
    AccentCommand{u"underbrace", u'\u23DF', true},
};

// A named space, with its width in mu; a negative width pulls the neighbours closer.
struct SpaceCommand {
    std::u16string_view name;
    double mu;
};

// Widths in mu: \quad is 18 and \qquad 36, and each negative form mirrors its positive one.
constexpr std::array spaceCommands{
    SpaceCommand{u"quad", 18},          SpaceCommand{u"qquad", 36},
    SpaceCommand{u"thinspace", 3},      SpaceCommand{u"medspace", 4},
    SpaceCommand{u"thickspace", 5},     SpaceCommand{u"enspace", 9},
    SpaceCommand{u"negthinspace", -3},  SpaceCommand{u"negmedspace", -4},
    SpaceCommand{u"negthickspace", -5},
};

// The font commands of math and what they do to the letters in their argument.
enum class MathFont : std::uint8_t {
    // Normal makes styled() return symbols unchanged, so \mathnormal inside another font command
    // restores the default look for its argument.
    Normal,
    Roman,
    Bold,
    Italic,
    // Unlike the others, this one also bolds nodes that are not single-unit symbols, through the
    // early branch of styled().
    BoldSymbol,
    Sans,
    Mono,
    Cal,
    Blackboard
};

// Maps a font command name to the MathFont that command() sets while its argument is read.
struct FontCommand {
    std::u16string_view name;
    MathFont font;
};

// \bm and \boldsymbol both give BoldSymbol.
constexpr std::array fontCommands{
    FontCommand{u"mathrm", MathFont::Roman},      FontCommand{u"mathbf", MathFont::Bold},
    FontCommand{u"mathit", MathFont::Italic},     FontCommand{u"mathsf", MathFont::Sans},
    FontCommand{u"mathtt", MathFont::Mono},       FontCommand{u"mathcal", MathFont::Cal},
    FontCommand{u"mathbb", MathFont::Blackboard}, FontCommand{u"boldsymbol", MathFont::BoldSymbol},
    FontCommand{u"mathnormal", MathFont::Normal}, FontCommand{u"bm", MathFont::BoldSymbol},
};

// The sized delimiters: \big ... \Bigg and their l, r and m forms.
struct SizeCommand {
    // The prefix the command name must start with, and the size stored in Node::size, 1 for big up
    // to 4 for Bigg.
    std::u16string_view name;
    std::uint8_t size;
};

// Matched by prefix in command(), in this order. For "Biggl", "big" fails on the case, "Big"
// matches but leaves "gl", which is no allowed suffix, "bigg" fails on the case, and "Bigg"
// matches with "l" left, giving size 4 and an Open atom.
constexpr std::array sizeCommands{SizeCommand{u"big", 1}, SizeCommand{u"Big", 2},
                                  SizeCommand{u"bigg", 3}, SizeCommand{u"Bigg", 4}};

// A delimiter that may follow \left, \right or \big in its named form, such as \langle, with the
// character stored for it.
struct DelimiterName {
    std::u16string_view name;
    char16_t delimiter;
};

// The l and r forms of a bar map to the same character; only \left and \right, or the l, r and m
// suffixes of the size commands, tell opening from closing.
constexpr std::array delimiterNames{
    DelimiterName{u"lbrace", u'{'},      DelimiterName{u"rbrace", u'}'},
    DelimiterName{u"lbrack", u'['},      DelimiterName{u"rbrack", u']'},
    DelimiterName{u"vert", u'|'},        DelimiterName{u"lvert", u'|'},
    DelimiterName{u"rvert", u'|'},       DelimiterName{u"Vert", u'\u2016'},
    DelimiterName{u"lVert", u'\u2016'},  DelimiterName{u"rVert", u'\u2016'},
    DelimiterName{u"langle", u'\u27E8'}, DelimiterName{u"rangle", u'\u27E9'},
    DelimiterName{u"lfloor", u'\u230A'}, DelimiterName{u"rfloor", u'\u230B'},
    DelimiterName{u"lceil", u'\u2308'},  DelimiterName{u"rceil", u'\u2309'},
    DelimiterName{u"backslash", u'\\'},
};

// Wraps the QStringView's UTF-16 units as a std::u16string_view, so a name read from the formula
// can be compared with the table names.
std::u16string_view view(QStringView s) {
    return {s.utf16(), static_cast<std::size_t>(s.size())};
}

// A linear scan: returns a pointer to the first entry whose name equals name, or nullptr. The
// pointer refers into the static table, so it stays valid for the whole program.
template <typename Table>
const typename Table::value_type* lookup(const Table& table, QStringView name) {
    for (const auto& entry : table) {
        if (entry.name == view(name)) {
            return &entry;
        }
    }
    return nullptr;
}

// Looks name up in symbolCommands; command() and textCommand() both use it.
const SymbolCommand* findSymbol(QStringView name) {
    return lookup(symbolCommands, name);
}

// Commands that take arguments, make space or change what follows: known, but not a symbol.
bool isStructural(QStringView name) {
    // Commands that list() or command() handle by name instead of through a table.
    static constexpr std::array names{
        std::u16string_view{u"frac"},    std::u16string_view{u"dfrac"},
        std::u16string_view{u"tfrac"},   std::u16string_view{u"binom"},
        std::u16string_view{u"dbinom"},  std::u16string_view{u"tbinom"},
        std::u16string_view{u"sqrt"},    std::u16string_view{u"text"},
        std::u16string_view{u"left"},    std::u16string_view{u"right"},
        std::u16string_view{u"color"},   std::u16string_view{u"textcolor"},
        std::u16string_view{u"boxed"},   std::u16string_view{u"operatorname"},
        std::u16string_view{u"begin"},   std::u16string_view{u"end"},
        std::u16string_view{u"limits"},  std::u16string_view{u"nolimits"},
        std::u16string_view{u"not"},     std::u16string_view{u"bmod"},
        std::u16string_view{u"pmod"},    std::u16string_view{u"mod"},
        std::u16string_view{u"pod"},     std::u16string_view{u"hline"},
        std::u16string_view{u"textbf"},  std::u16string_view{u"textit"},
        std::u16string_view{u"textrm"},  std::u16string_view{u"textnormal"},
        std::u16string_view{u"mbox"},    std::u16string_view{u"iff"},
        std::u16string_view{u"implies"}, std::u16string_view{u"impliedby"},
    };
    for (auto known : names) {
        if (known == view(name)) {
            return true;
        }
    }
    // Everything the tables resolve also counts as known. textCommand() uses this to tell a
    // command that exists but cannot stand in \text from an unknown one. The size commands are in
    // neither check, so \big inside \text is reported as an unknown command.
    return lookup(largeOperators, name) || lookup(operatorNames, name) ||
           lookup(accentCommands, name) || lookup(spaceCommands, name) ||
           lookup(fontCommands, name);
}

// Only ASCII letters, so a command name ends at the first other character: "\alpha2" reads the
// name "alpha".
bool isAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Only '0' to '9'; the decimal-comma check in character() uses QChar::isDigit instead.
bool isAsciiDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// The C0 controls, including tab and newline, plus DEL and the C1 controls. Whitespace among them
// is skipped by skipSpaces() or textGroup() before it could reach readCharacter().
bool isControl(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// The code point range of the Greek capitals, used by the bold and italic cases of styled().
bool isGreekCapital(char16_t c) {
    return c >= 0x0391 && c <= 0x03A9;
}

// Builds a QString from one code point. A code point above U+FFFF becomes a surrogate pair, two
// UTF-16 units.
QString fromUcs4(char32_t c) {
    return QString::fromUcs4(&c, 1);
}

// A Latin letter in the script (\mathcal) or double-struck (\mathbb) alphabet of Unicode's
// mathematical letters, where the letters that Unicode had before sit outside the block.
QString alphabetLetter(char16_t c, bool script) {
    // One letter whose styled form sits outside the mathematical alphabet block: which alphabet it
    // belongs to, the plain letter, and the code point to use instead.
    struct Hole {
        bool script;
        char16_t letter;
        char32_t code;
    };
    // Eleven script letters and seven double-struck ones.
    static constexpr std::array<Hole, 18> holes{{
        {true, u'B', 0x212C},
        {true, u'E', 0x2130},
        {true, u'F', 0x2131},
        {true, u'H', 0x210B},
        {true, u'I', 0x2110},
        {true, u'L', 0x2112},
        {true, u'M', 0x2133},
        {true, u'R', 0x211B},
        {true, u'e', 0x212F},
        {true, u'g', 0x210A},
        {true, u'o', 0x2134},
        {false, u'C', 0x2102},
        {false, u'H', 0x210D},
        {false, u'N', 0x2115},
        {false, u'P', 0x2119},
        {false, u'Q', 0x211A},
        {false, u'R', 0x211D},
        {false, u'Z', 0x2124},
    }};
    // Checked before any offset is computed, so a letter listed here never gets the code point
    // that the block formula would give.
    for (const Hole& hole : holes) {
        if (hole.script == script && hole.letter == c) {
            return fromUcs4(hole.code);
        }
    }
    // Digits always map to the double-struck digits. styled() passes digits only under \mathbb, so
    // \mathcal never reaches this.
    if (isAsciiDigit(c)) {
        return fromUcs4(0x1D7D8 + (c - u'0'));
    }
    // The caller passes only ASCII letters or digits. Anything else would be treated as a
    // lowercase letter.
    const bool upper = c >= u'A' && c <= u'Z';
    // Script alphabet: for example, 'A' gives 0x1D49C and 'c' gives 0x1D4B6 + 2, while 'B' was
    // already caught by the table above.
    if (script) {
        return fromUcs4(upper ? 0x1D49C + (c - u'A') : 0x1D4B6 + (c - u'a'));
    }
    // Double-struck alphabet: for example, 'x' gives 0x1D552 + 23, while 'R' was already caught by
    // the table above.
    return fromUcs4(upper ? 0x1D538 + (c - u'A') : 0x1D552 + (c - u'a'));
}

// Builds a Symbol node. Fields not set here keep Node's defaults; bold and family are set later by
// styled() where the font asks for them.
Node symbolNode(QString text, AtomType atom, bool italic, int position) {
    Node n;
    n.kind = Node::Kind::Symbol;
    n.text = std::move(text);
    n.atom = atom;
    n.italic = italic;
    n.position = position;
    return n;
}

// Builds a Space node of mu units, with a negative value for a negative space.
Node spaceNode(double mu, int position) {
    Node n;
    n.kind = Node::Kind::Space;
    n.mu = mu;
    n.position = position;
    return n;
}

// Builds an empty Group at position; callers fill its body afterwards.
Node groupNode(int position) {
    Node n;
    n.kind = Node::Kind::Group;
    n.position = position;
    return n;
}

// The math meaning of a control symbol (a backslash and one non-letter), if it has one.
std::optional<Node> controlSymbol(char16_t c, int position) {
    // Maps the character after a backslash: "\," gives 3 mu, "\:" and "\>" give 4, "\;" gives 5,
    // "\!" gives -3. The escaped specials become Ord symbols, \{ and \} become Open and Close
    // braces, and \| becomes a double bar. Anything else gives nullopt, including a second
    // backslash, which callers report themselves.
    switch (c) {
    case u',':
        return spaceNode(3, position);
    case u':':
    case u'>':
        return spaceNode(4, position);
    case u';':
        return spaceNode(5, position);
    case u'!':
        return spaceNode(-3, position);
    case u'%':
    case u'&':
    case u'#':
    case u'$':
    case u'_':
        return symbolNode(QString(QChar(c)), AtomType::Ord, false, position);
    case u'{':
        return symbolNode(QStringLiteral("{"), AtomType::Open, false, position);
    case u'}':
        return symbolNode(QStringLiteral("}"), AtomType::Close, false, position);
    case u'|':
        return symbolNode(QString(QChar(u'\u2016')), AtomType::Ord, false, position);
    default:
        // Backslash followed by any space, newline included, is a 6 mu space, the same width that
        // "~" gets in character().
        if (QChar::isSpace(c)) {
            return spaceNode(6, position);
        }
        return std::nullopt;
    }
}

// Recursive-descent reader over one formula. Each object is meant for one run(), since the cursor,
// the counters and the stored error are never reset.
class Parser {
public:
    // Only views the text, so the text must outlive the parser.
    explicit Parser(QStringView s)
        : s_(s) {}

    // If rows() fails, every node built so far is discarded, so a caller sees either a full tree
    // and no error, or no nodes and the first error.
    ParseResult run() {
        ParseResult result;
        if (!rows(result.nodes)) {
            result.nodes.clear();
            result.error = std::move(error_);
        }
        return result;
    }

private:
    // Where a list ends: the end of the text, the "}" of a group, a "\right", or a cell of an
    // environment ("&", "\\" or "\end").
    enum class End { Input, Brace, Right, Cell };
    // What ended the last list of the text or of a cell.
    enum class Stop { None, Ampersand, RowBreak, EndEnvironment };

    // Positions are UTF-16 unit offsets into s_.
    bool atEnd() const { return i_ >= s_.size(); }
    // Precondition: !atEnd().
    char16_t peek() const { return s_[i_].unicode(); }
    // The position is reported as an int. Both nodes and errors carry it.
    int pos() const { return static_cast<int>(i_); }

    // Keeps only the first error. Calls made while the recursion unwinds leave it unchanged.
    // Always returns false, so callers can write "return fail(...)".
    bool fail(ErrorKind kind, int position, QString message) {
        if (!error_) {
            error_ = ParseError{kind, position, std::move(message)};
        }
        return false;
    }

    // Reports nesting beyond maxDepth at the position of the group or command that opened the
    // level.
    bool tooDeep(int position) {
        return fail(ErrorKind::TooDeep, position,
                    QStringLiteral("Formula nested more than %1 levels deep").arg(maxDepth));
    }

    // Skips every Unicode space, newlines included. In math, whitespace only separates tokens and
    // makes no node.
    void skipSpaces() {
        while (!atEnd() && QChar::isSpace(peek())) {
            ++i_;
        }
    }

    // The letters of a command name after its backslash (none for a control symbol).
    QStringView peekName(qsizetype from) const {
        // Reads the run of ASCII letters that starts at from. "\frac12" gives "frac", while "\,"
        // gives an empty view, which callers take to mean a control symbol.
        qsizetype end = from;
        while (end < s_.size() && isAsciiLetter(s_[end].unicode())) {
            ++end;
        }
        return s_.mid(from, end - from);
    }

    // The whole formula: one list, or rows split by "\\" stacked and centred.
    bool rows(NodeList& out) {
        // The formula as a stack of rows: an Array of kind Rows with one centred column ("c") and
        // no rule.
        Node stack;
        stack.kind = Node::Kind::Array;
        stack.arrayKind = Node::ArrayKind::Rows;
        stack.rule = false;
        stack.text = QStringLiteral("c");
        // Each pass reads one row of a single cell, up to the end of the text or up to a "\\".
        for (;;) {
            Node cell = groupNode(pos());
            // list() sets stop_ only when a "\\" ends it, so stop_ is reset here before each row.
            stop_ = Stop::None;
            // The top level is depth 0, and position 0 is reported if the text ends while
            // something is still open.
            if (!list(cell.body, End::Input, 0, 0)) {
                return false;
            }
            // The row is a Group holding its one cell; its mu receives the optional [length] after
            // "\\".
            Node row = groupNode(cell.position);
            row.rule = false;
            const bool more = stop_ == Stop::RowBreak;
            if (more && !rowSpace(row.mu)) {
                return false;
            }
            row.body.push_back(std::move(cell));
            stack.body.push_back(std::move(row));
            if (!more) {
                break;
            }
        }
        // With a single row the nodes are unwrapped, so "x+1" gives plain nodes rather than an
        // array. The check comes before dropEmptyLastRow, so "x\\" still gives a Rows array, left
        // with one row.
        if (stack.body.size() == 1) {
            out = std::move(stack.body.front().body.front().body);
            return true;
        }
        dropEmptyLastRow(stack);
        out.push_back(std::move(stack));
        return true;
    }

    // A trailing "\\" makes no row of its own.
    static void dropEmptyLastRow(Node& array) {
        // An array keeps at least one row, even an empty one.
        if (array.body.size() < 2) {
            return;
        }
        const Node& last = array.body.back();
        // A row counts as empty when every node in every one of its cells is an empty Group. The
        // empty atom that begins a right column of aligned therefore does not make a row
        // non-empty.
        bool empty = true;
        for (const Node& cell : last.body) {
            for (const Node& n : cell.body) {
                empty = empty && n.kind == Node::Kind::Group && n.body.empty();
            }
        }
        if (empty && last.body.size() <= 1) {
            array.rule = last.rule;
            array.body.pop_back();
        }
    }

    // The optional "[<dimension>]" right after "\\": extra space below the row, in mu.
    bool rowSpace(double& mu) {
        // Without "[", mu keeps whatever value it has, and the cursor stays put.
        if (atEnd() || peek() != u'[') {
            return true;
        }
        const int at = pos();
        // The search starts at the "[" itself, so close is the first "]" after it.
        const qsizetype close = s_.indexOf(u']', i_);
        // A missing "]" is rejected, and so is a distance of more than 16 units from "[" to "]".
        if (close < 0 || close - i_ > 16) {
            return fail(ErrorKind::BadArgument, at, QStringLiteral("\\\\[ needs a length and ]"));
        }
        const QString inside = s_.mid(i_ + 1, close - i_ - 1).trimmed().toString();
        // Each unit's factor converts a length into mu. For example, "[2pt]" gives 2 × 1.8 = 3.6
        // mu and "[1em]" gives 18 mu.
        static constexpr std::array<std::pair<std::u16string_view, double>, 8> units{{
            {u"em", 18},
            {u"ex", 7.76},
            {u"pt", 1.8},
            {u"mm", 5.12},
            {u"cm", 51.2},
            {u"in", 130.1},
            {u"mu", 1},
            {u"px", 1.8},
        }};
        // Every unit has two letters, which chopped(2) below relies on. A unit that matches the
        // suffix but leaves no valid number lets the loop try the remaining units before failing.
        for (auto [unit, scale] : units) {
            const QString u = QString::fromRawData(reinterpret_cast<const QChar*>(unit.data()),
                                                   qsizetype(unit.size()));
            if (inside.endsWith(u)) {
                bool ok = false;
                // A comma is accepted as the decimal sign: "[0,5em]" reads 0.5, which gives 9 mu.
                QString number = inside.chopped(2).trimmed();
                number.replace(QLatin1Char(','), QLatin1Char('.'));
                const double value = number.toDouble(&ok);
                // Only values strictly between -100 and 100 are accepted. A length without a unit,
                // such as "[5]", matches no suffix and fails below.
                if (ok && value > -100 && value < 100) {
                    mu = value * scale;
                    // The cursor moves past the "]".
                    i_ = close + 1;
                    return true;
                }
            }
        }
        return fail(ErrorKind::BadArgument, at,
                    QStringLiteral("\\\\[%1] is not a length").arg(inside));
    }

    // A lone surrogate or control character is no character of a formula.
    bool badCharacter(char16_t c, int position) {
        // Controls and surrogates are shown as a hex code: a tab shows as "U+0009". Any other
        // character is shown as itself.
        QString shown = isControl(c) || QChar::isSurrogate(c)
                            ? QStringLiteral("U+%1").arg(int(c), 4, 16, QChar(u'0')).toUpper()
                            : QString(QChar(c));
        return fail(ErrorKind::UnexpectedCharacter, position,
                    QStringLiteral("Unexpected character %1").arg(shown));
    }

    // Reads one character at the cursor as it stands: a surrogate pair is one character.
    bool readCharacter(QString& out) {
        // A high surrogate followed by a low one is read as a single two-unit character. A lone
        // surrogate or a control fails at the cursor. Anything else is read as one unit.
        const char16_t c = peek();
        if (QChar::isHighSurrogate(c) && i_ + 1 < s_.size() &&
            QChar::isLowSurrogate(s_[i_ + 1].unicode())) {
            out = s_.mid(i_, 2).toString();
            i_ += 2;
            return true;
        }
        if (QChar::isSurrogate(c) || isControl(c)) {
            return badCharacter(c, pos());
        }
        out = QString(QChar(c));
        ++i_;
        return true;
    }

    // A symbol in the font of the \math... command around it.
    Node styled(Node n) const {
        // Only single-unit Symbol nodes are restyled. A surrogate pair, a multi-letter symbol or a
        // non-symbol node passes through unchanged, except that \boldsymbol still bolds it.
        if (font_ == MathFont::Normal || n.kind != Node::Kind::Symbol || n.text.size() != 1) {
            if (font_ == MathFont::BoldSymbol) {
                n.bold = true;
            }
            return n;
        }
        const char16_t c = n.text.front().unicode();
        const bool letter = isAsciiLetter(c);
        const bool digit = isAsciiDigit(c);
        switch (font_) {
        case MathFont::Normal:
            break;
        // Only ASCII letters turn upright: in \mathrm{\alpha} the alpha keeps the italic flag its
        // table entry gave it.
        case MathFont::Roman:
            if (letter) {
                n.italic = false;
            }
            break;
        // Letters, digits and Greek capitals turn bold and upright. Small Greek letters and other
        // symbols keep their look.
        case MathFont::Bold:
            if (letter || digit || isGreekCapital(c)) {
                n.bold = true;
                n.italic = false;
            }
            break;
        case MathFont::Italic:
            if (letter || digit || isGreekCapital(c)) {
                n.italic = true;
            }
            break;
        // Bolds the symbol and keeps its italic flag, so \bm{x} stays italic.
        case MathFont::BoldSymbol:
            n.bold = true;
            break;
        // Letters and digits take the sans or mono family and turn upright.
        case MathFont::Sans:
        case MathFont::Mono:
            if (letter || digit) {
                n.family = font_ == MathFont::Sans ? Node::Family::Sans : Node::Family::Mono;
                n.italic = false;
            }
            break;
        // The letter is replaced by the code point of its alphabet: \mathbb{R} takes its code from
        // the holes table, and \mathcal{1} stays a plain "1" because Cal skips digits.
        case MathFont::Cal:
        case MathFont::Blackboard:
            if (letter || (digit && font_ == MathFont::Blackboard)) {
                n.text = alphabetLetter(c, font_ == MathFont::Cal);
                n.family = Node::Family::Math;
                n.italic = false;
            }
            break;
        }
        return n;
    }

    // Every symbol made from a table entry or a typed character passes through styled(), so the
    // current font applies to it.
    void addSymbol(NodeList& out, QString text, AtomType atom, bool italic, int at) {
        out.push_back(styled(symbolNode(std::move(text), atom, italic, at)));
    }

    // One character of math (not a brace, script sign or backslash).
    bool character(NodeList& out) {
        // Called with the cursor on a character that list() has not already handled. argument()
        // can also send "'" here, so x^' gives a prime symbol as the superscript.
        const int at = pos();
        const char16_t c = peek();
        // Adds a symbol and advances the cursor by exactly one unit, which is why a surrogate pair
        // takes the readCharacter() path below instead.
        auto add = [&](QString text, AtomType atom, bool italic = false) {
            addSymbol(out, std::move(text), atom, italic, at);
            ++i_;
            return true;
        };
        // ASCII letters are italic Ord atoms. Other letters, such as "é", reach the default path
        // below and stay upright.
        if (isAsciiLetter(c)) {
            return add(QString(QChar(c)), AtomType::Ord, true);
        }
        switch (c) {
        // These are binary operators. An ASCII '-' becomes the minus sign U+2212, and '*' becomes
        // U+2217.
        case u'+':
        case u'\u00D7':
        case u'\u00F7':
        case u'\u00B1':
        case u'\u2213':
        case u'\u00B7':
        case u'\u2212':
        case u'\u2217':
            return add(QString(QChar(c)), AtomType::Bin);
        case u'-':
            return add(QString(QChar(u'\u2212')), AtomType::Bin);
        case u'*':
            return add(QString(QChar(u'\u2217')), AtomType::Bin);
        // These are relations. A typed ':' is a Rel atom, unlike \colon, which is Punct.
        case u'=':
        case u'<':
        case u'>':
        case u':':
        case u'\u2264':
        case u'\u2265':
        case u'\u2260':
        case u'\u2248':
        case u'\u2261':
        case u'\u2192':
        case u'\u2190':
        case u'\u21D2':
        case u'\u223C':
        case u'\u2208':
            return add(QString(QChar(c)), AtomType::Rel);
        case u',':
            // A decimal comma between digits ("0,10") is part of the number.
            if (i_ > 0 && i_ + 1 < s_.size() && QChar(s_[i_ - 1]).isDigit() &&
                QChar(s_[i_ + 1]).isDigit())
                return add(QString(QChar(c)), AtomType::Ord);
            // Any other comma is punctuation, so "f(a,b)" is spaced as a list.
            return add(QString(QChar(c)), AtomType::Punct);
        case u';':
            return add(QString(QChar(c)), AtomType::Punct);
        // Typed brackets open and close. \{ and \} are handled as control symbols instead.
        case u'(':
        case u'[':
            return add(QString(QChar(c)), AtomType::Open);
        case u')':
        case u']':
        // '!' and '?' take the Close atom type, as a closing bracket does.
        case u'!':
        case u'?':
            return add(QString(QChar(c)), AtomType::Close);
        // Reached only through argument(); list() sends "'" to prime().
        case u'\'':
            return add(QString(QChar(u'\u2032')), AtomType::Ord);
        // "~" is a 6 mu space, the same as backslash-space.
        case u'~':
            out.push_back(spaceNode(6, at));
            ++i_;
            return true;
        // Rejected here. Inside an environment cell, list() consumes "&" before character() is
        // called, so this case applies only outside cells.
        case u'&':
        case u'#':
        case u'$':
            return badCharacter(c, at);
        default:
            break;
        }
        // Everything else becomes an upright Ord. Surrogate pairs are read whole, and control
        // characters fail.
        QString text;
        if (!readCharacter(text)) {
            return false;
        }
        addSymbol(out, std::move(text), AtomType::Ord, false, at);
        return true;
    }

    // Reported at the "\left" that was never closed.
    bool missingRight(int openPos) {
        return fail(ErrorKind::UnbalancedLeftRight, openPos,
                    QStringLiteral("\\left without \\right"));
    }

    // Reported at the "{" that was never closed, whose position also appears in the message.
    bool missingBrace(int openPos) {
        return fail(ErrorKind::UnbalancedBraces, openPos,
                    QStringLiteral("Missing } for the { at position %1").arg(openPos));
    }

    // The message names environment_, the innermost environment still open.
    bool missingEnd(int openPos) {
        return fail(ErrorKind::BadEnvironment, openPos,
                    QStringLiteral("\\begin{%1} without \\end{%1}").arg(environment_));
    }

    // A list of math up to the end the caller expects: the end of the text, the "}" of a group
    // (consumed), a "\right" (consumed; its delimiter is left to the caller) or the end of a
    // cell (consumed; stop_ says which).
    bool list(NodeList& out, End end, int depth, int openPos) {
        // Each nested group, \left, \color, script or cell adds to depth. Going past maxDepth
        // fails at the opening that went too deep.
        if (depth > maxDepth) {
            return tooDeep(openPos);
        }
        for (;;) {
            skipSpaces();
            if (atEnd()) {
                // What the end of the text means depends on the expected end: success at the top
                // level, and otherwise the error for whatever is still open.
                switch (end) {
                case End::Input:
                    return true;
                case End::Brace:
                    return missingBrace(openPos);
                case End::Right:
                    return missingRight(openPos);
                case End::Cell:
                    return missingEnd(openPos);
                }
            }
            const char16_t c = peek();
            const int at = pos();
            // A "}" ends only a group. It decrements braces_ because the "{" that opened the group
            // incremented it.
            if (c == u'}') {
                if (end == End::Brace) {
                    ++i_;
                    --braces_;
                    return true;
                }
                // Inside a \left with a group still open outside it, as in "{\left( x}", the
                // missing \right is reported at the \left.
                if (end == End::Right && braces_ > 0) {
                    return fail(
                        ErrorKind::UnbalancedLeftRight, openPos,
                        QStringLiteral("Missing \\right before the } at position %1").arg(at));
                }
                return fail(ErrorKind::UnbalancedBraces, at, QStringLiteral("Unexpected }"));
            }
            // "&" ends a cell only inside an environment. Elsewhere it reaches character() and is
            // rejected.
            if (c == u'&' && end == End::Cell) {
                ++i_;
                stop_ = Stop::Ampersand;
                return true;
            }
            // A braced group becomes a Group node. braces_ counts it until the inner list consumes
            // the "}".
            if (c == u'{') {
                Node group = groupNode(at);
                ++i_;
                ++braces_;
                if (!list(group.body, End::Brace, depth + 1, at)) {
                    return false;
                }
                out.push_back(std::move(group));
                continue;
            }
            if (c == u'^' || c == u'_') {
                if (!script(out, c == u'^', depth)) {
                    return false;
                }
                continue;
            }
            if (c == u'\'') {
                if (!prime(out)) {
                    return false;
                }
                continue;
            }
            if (c == u'\\') {
                // A "\\" ends the list only at the top level or in a cell, and stop_ tells the
                // caller that a row ended. Inside a group or a \left it is misplaced.
                if (i_ + 1 < s_.size() && s_[i_ + 1] == u'\\') {
                    if (end == End::Input || end == End::Cell) {
                        i_ += 2;
                        stop_ = Stop::RowBreak;
                        return true;
                    }
                    return fail(ErrorKind::Misplaced, at,
                                QStringLiteral("A line break (\\\\) stands only between rows"));
                }
                const QStringView name = peekName(i_ + 1);
                // "\right" is consumed (6 units), and the delimiter after it is left for the \left
                // branch of command() to read.
                if (name == u"right") {
                    if (end == End::Right) {
                        i_ += 6;
                        return true;
                    }
                    // With a \left open outside an unclosed group, as in "\left( {x \right)", the
                    // fault is the missing "}".
                    if (end == End::Brace && lefts_ > 0) {
                        return missingBrace(openPos);
                    }
                    return fail(ErrorKind::UnbalancedLeftRight, at,
                                QStringLiteral("\\right without \\left"));
                }
                // Only "\end" itself is consumed (4 units); environment() reads the {name} that
                // follows.
                if (name == u"end") {
                    if (end == End::Cell) {
                        i_ += 4;
                        stop_ = Stop::EndEnvironment;
                        return true;
                    }
                    if (end == End::Brace && environments_ > 0) {
                        return missingBrace(openPos);
                    }
                    if (end == End::Right && environments_ > 0) {
                        return missingRight(openPos);
                    }
                    return fail(ErrorKind::Misplaced, at, QStringLiteral("\\end without \\begin"));
                }
                // The nested list runs to this list's own end, so it consumes the closing "}",
                // "\right" or cell end itself, and this list returns straight after. In "{a
                // \color{red} b c} d" the Color node holds "b c".
                if (name == u"color") {
                    // A switch: the rest of the list is in the colour.
                    i_ += 6;
                    Node colored;
                    colored.kind = Node::Kind::Color;
                    colored.position = at;
                    if (!colorArgument(colored.color) ||
                        !list(colored.body, end, depth + 1, openPos)) {
                        return false;
                    }
                    out.push_back(std::move(colored));
                    return true;
                }
                // Changes the limits of the operator just before it. After a script the last node
                // is Scripts, so "\sum_1\limits" is rejected.
                if (name == u"limits" || name == u"nolimits") {
                    if (out.empty() || out.back().kind != Node::Kind::Operator) {
                        return fail(
                            ErrorKind::Misplaced, at,
                            QStringLiteral("\\%1 must follow an operator").arg(name.toString()));
                    }
                    out.back().limits =
                        name == u"limits" ? Node::Limits::Always : Node::Limits::Never;
                    // Skips the backslash and the name.
                    i_ += 1 + name.size();
                    continue;
                }
                // Every other backslash is handled by command().
                if (!command(out, depth)) {
                    return false;
                }
                continue;
            }
            if (!character(out)) {
                return false;
            }
        }
    }

    // The Scripts node that a script or prime at the cursor attaches to: the last one, or a new
    // one around the node before it.
    Node& scriptTarget(NodeList& out, int at) {
        // A script reuses the Scripts node just before it, so "x^2_1" gives one node with both
        // scripts. Otherwise a new Scripts node takes over the previous node as its base, along
        // with its position. A Space node, or an empty list, leaves the base empty, as in "^2" at
        // the very start.
        if (out.empty() || out.back().kind != Node::Kind::Scripts) {
            Node scripts;
            scripts.kind = Node::Kind::Scripts;
            scripts.position = at;
            if (!out.empty() && out.back().kind != Node::Kind::Space) {
                scripts.position = out.back().position;
                scripts.body.push_back(std::move(out.back()));
                out.pop_back();
            }
            out.push_back(std::move(scripts));
        }
        return out.back();
    }

    // "'" at the cursor: a prime on the node before it (x' is x^{\prime}).
    bool prime(NodeList& out) {
        // Primes add to the superscript count of the Scripts node, so "x''" gives two primes on x.
        const int at = pos();
        const bool attached = !out.empty() && out.back().kind == Node::Kind::Scripts;
        if (attached) {
            const Node& last = out.back();
            // Primes come before a superscript, and together: x'_1' has two superscripts.
            qsizetype before = i_ - 1;
            while (before >= 0 && QChar::isSpace(s_[before].unicode())) {
                --before;
            }
            const bool afterPrime = before >= 0 && s_[before] == u'\'';
            // A prime fails after a superscript, as in "x^2'", after primes cut off by a script,
            // as in "x'_1'", or once 8 primes are reached.
            if (last.hasUpper || (last.primes > 0 && !afterPrime) || last.primes >= 8) {
                return fail(ErrorKind::DoubleSuperscript, at, QStringLiteral("Double superscript"));
            }
        }
        Node& target = scriptTarget(out, at);
        ++target.primes;
        ++i_;
        return true;
    }

    // "^" or "_" at the cursor: attaches a script to the node before it.
    bool script(NodeList& out, bool upper, int depth) {
        // The cursor moves past "^" or "_" before the double-script checks, so the argument is
        // read from the next character.
        const int at = pos();
        ++i_;
        // Doubles are only possible when the previous node is already a Scripts node. Otherwise a
        // new one is made.
        if (!out.empty() && out.back().kind == Node::Kind::Scripts) {
            const Node& last = out.back();
            if (upper && last.hasUpper) {
                return fail(ErrorKind::DoubleSuperscript, at, QStringLiteral("Double superscript"));
            }
            if (!upper && last.hasLower) {
                return fail(ErrorKind::DoubleSubscript, at, QStringLiteral("Double subscript"));
            }
        }
        // The flag is set before the argument is read. On failure the whole parse is abandoned, so
        // the flag's value no longer matters.
        Node& target = scriptTarget(out, at);
        (upper ? target.hasUpper : target.hasLower) = true;
        return argument(upper ? target.upper : target.lower, depth + 1,
                        upper ? QStringLiteral("Superscript") : QStringLiteral("Subscript"));
    }

    // Reported at the place where the argument should start.
    bool missingArgument(const QString& owner, int position) {
        return fail(ErrorKind::MissingArgument, position,
                    QStringLiteral("%1 is missing an argument").arg(owner));
    }

    // One argument: a {group} (its content goes into out), one character, or one command with
    // its own arguments (x^\frac12).
    bool argument(NodeList& out, int depth, const QString& owner) {
        // Spaces before an argument are skipped, so "x^ 2" works.
        skipSpaces();
        if (atEnd()) {
            return missingArgument(owner, pos());
        }
        const char16_t c = peek();
        const int at = pos();
        // A group's contents go straight into out with no Group node around them. The list below
        // consumes the "}" and decrements braces_.
        if (c == u'{') {
            ++i_;
            ++braces_;
            return list(out, End::Brace, depth, at);
        }
        // None of these can start an argument: "x^^2" and "\frac}" fail here.
        if (c == u'}' || c == u'^' || c == u'_' || c == u'&') {
            return missingArgument(owner, at);
        }
        // The group path checks depth inside list(), and this covers the single-character and
        // command paths.
        if (depth > maxDepth) {
            return tooDeep(at);
        }
        // Reads a single character only: "x^23" gives the superscript "2" followed by an ordinary
        // "3".
        if (c != u'\\') {
            return character(out);
        }
        if (i_ + 1 >= s_.size()) {
            return fail(ErrorKind::UnexpectedCharacter, at,
                        QStringLiteral("A backslash ends the formula"));
        }
        const QStringView name = peekName(i_ + 1);
        // A control symbol can be an argument unless it is a space: "x^\{" works, while "x^\," is
        // missing its argument.
        if (name.isEmpty()) {
            const char16_t symbol = s_[i_ + 1].unicode();
            auto node = controlSymbol(symbol, at);
            if (!node || node->kind == Node::Kind::Space) {
                return node ? missingArgument(owner, at) : unknownControlSymbol(symbol, at);
            }
            i_ += 2;
            out.push_back(styled(std::move(*node)));
            return true;
        }
        // These only end a list, change the list around them or make space, so none of them can
        // serve as an argument.
        if (name == u"right" || name == u"end" || name == u"color" || name == u"limits" ||
            name == u"nolimits" || name == u"hline" || lookup(spaceCommands, name)) {
            return fail(ErrorKind::MissingArgument, at,
                        QStringLiteral("%1 is missing an argument (\\%2 cannot be one)")
                            .arg(owner, name.toString()));
        }
        const std::size_t before = out.size();
        if (!command(out, depth)) {
            return false;
        }
        // Commands that push several nodes, such as \iff (three) or \pmod (up to six), are grouped
        // so the script or fraction holds a single argument.
        if (out.size() > before + 1) {
            // \iff, \pmod and the like: one argument all the same.
            Node group = groupNode(at);
            group.body.assign(std::make_move_iterator(out.begin() + qsizetype(before)),
                              std::make_move_iterator(out.end()));
            out.resize(before);
            out.push_back(std::move(group));
        }
        return true;
    }

    bool unknownCommand(QStringView name, int at) {
        return fail(ErrorKind::UnknownCommand, at,
                    QStringLiteral("Unknown command \\%1").arg(name.toString()));
    }

    // A second backslash gets the line-break message. A control or surrogate after the backslash
    // is reported at its own position, one unit after the backslash.
    bool unknownControlSymbol(char16_t c, int at) {
        if (c == u'\\') {
            return fail(ErrorKind::Misplaced, at,
                        QStringLiteral("A line break (\\\\) stands only between rows"));
        }
        if (QChar::isSurrogate(c) || isControl(c)) {
            return badCharacter(c, at + 1);
        }
        return fail(ErrorKind::UnknownCommand, at,
                    QStringLiteral("Unknown command \\%1").arg(QChar(c)));
    }

    // The text between { and } with no nesting: an environment's name, a colour, a column list.
    bool plainArgument(QString& out, const QString& owner, qsizetype longest = 64) {
        // Reads from "{" to the first "}" with no nesting. longest bounds the distance from "{" to
        // "}", so the default of 64 allows up to 63 units inside.
        skipSpaces();
        const int at = pos();
        if (atEnd() || peek() != u'{') {
            return missingArgument(owner, at);
        }
        const qsizetype close = s_.indexOf(u'}', i_);
        if (close < 0) {
            return missingBrace(at);
        }
        if (close - i_ > longest) {
            return fail(ErrorKind::BadArgument, at,
                        QStringLiteral("%1 has too long an argument").arg(owner));
        }
        const QStringView inside = s_.mid(i_ + 1, close - i_ - 1);
        // Catches a nested group, such as "{a{b}", instead of reading "a{b" as the argument.
        if (inside.contains(u'{')) {
            return fail(ErrorKind::BadArgument, at,
                        QStringLiteral("%1 takes a plain argument").arg(owner));
        }
        out = inside.trimmed().toString();
        i_ = close + 1;
        return true;
    }

    // A colour: a name ("red"), "#RRGGBB", or [HTML]{RRGGBB}.
    bool colorArgument(std::uint32_t& out) {
        // The colour is returned as a QRgb value through out, for a Color node.
        skipSpaces();
        bool html = false;
        // An optional model in brackets must be HTML, in any case and with optional spaces. A
        // missing "]" is rejected as well.
        if (!atEnd() && peek() == u'[') {
            const int at = pos();
            const qsizetype close = s_.indexOf(u']', i_);
            if (close < 0 ||
                s_.mid(i_ + 1, close - i_ - 1).trimmed().compare(u"HTML", Qt::CaseInsensitive) !=
                    0) {
                return fail(ErrorKind::BadArgument, at,
                            QStringLiteral("Only the HTML colour model is known"));
            }
            html = true;
            i_ = close + 1;
        }
        const int at = pos();
        QString name;
        // At most 32 units.
        if (!plainArgument(name, QStringLiteral("\\color"), 32)) {
            return false;
        }
        if (html) {
            // The HTML model takes bare hex digits, so [HTML]{FF0000} becomes "#FF0000".
            name.prepend(QLatin1Char('#'));
        }
        // Only a non-empty run of ASCII letters, digits and '#' is passed to QColor::fromString,
        // which accepts Qt's colour names and '#' hex forms.
        bool plain = !name.isEmpty();
        for (QChar ch : name) {
            plain = plain && (ch.isLetterOrNumber() || ch == u'#') && ch.unicode() < 0x80;
        }
        const QColor color = plain ? QColor::fromString(name) : QColor();
        // A name QColor does not know is rejected, and so is a fully transparent colour such as
        // "transparent".
        if (!color.isValid() || color.alpha() == 0) {
            return fail(ErrorKind::BadArgument, at, QStringLiteral("Unknown colour %1").arg(name));
        }
        out = color.rgba();
        return true;
    }

    // The delimiter after \left, \right or \big: ( ) [ ] | / < > \{ \} \| a named one, or "."
    // for none.
    bool delimiter(char16_t& out, const QString& owner) {
        // Stores the chosen delimiter character in out and moves past it. "." is stored as itself
        // and stands for no delimiter.
        skipSpaces();
        const int at = pos();
        auto bad = [&] {
            return fail(ErrorKind::BadDelimiter, at,
                        QStringLiteral("%1 needs a delimiter: ( ) [ ] | \\| \\{ \\} \\langle "
                                       "\\rangle \\lfloor \\rfloor \\lceil \\rceil or .")
                            .arg(owner));
        };
        if (atEnd()) {
            return bad();
        }
        const char16_t c = peek();
        switch (c) {
        case u'(':
        case u')':
        case u'[':
        case u']':
        case u'|':
        case u'/':
        case u'.':
            out = c;
            ++i_;
            return true;
        // Plain "<" and ">" become the angle brackets U+27E8 and U+27E9.
        case u'<':
            out = u'\u27E8';
            ++i_;
            return true;
        case u'>':
            out = u'\u27E9';
            ++i_;
            return true;
        case u'\\': {
            // "\{", "\}" and "\|" (double bar) are read as two-unit escapes before named
            // delimiters are looked up.
            if (i_ + 1 < s_.size() && (s_[i_ + 1] == u'{' || s_[i_ + 1] == u'}')) {
                out = s_[i_ + 1].unicode();
                i_ += 2;
                return true;
            }
            if (i_ + 1 < s_.size() && s_[i_ + 1] == u'|') {
                out = u'\u2016';
                i_ += 2;
                return true;
            }
            const QStringView name = peekName(i_ + 1);
            if (const DelimiterName* known = lookup(delimiterNames, name)) {
                out = known->delimiter;
                i_ += 1 + name.size();
                return true;
            }
            return bad();
        }
        default:
            return bad();
        }
    }

    // A fraction-like command: \frac, \dfrac, \tfrac (level 0 or 1), \binom and its forms.
    bool fraction(NodeList& out, int depth, int at, QStringView name) {
        // Fraction nodes come from \frac, \dfrac, \tfrac and the three \binom forms; the binomials
        // are wrapped in parentheses below.
        Node fraction;
        fraction.kind = Node::Kind::Fraction;
        fraction.position = at;
        // The d forms get level 0 and the t forms level 1. \frac and \binom leave level at the
        // Node default.
        const bool binom = name.endsWith(u"binom");
        if (name.startsWith(u'd')) {
            fraction.level = 0;
        } else if (name.startsWith(u't')) {
            fraction.level = 1;
        }
        // Binomials have no fraction bar.
        fraction.rule = !binom;
        const QString owner = QLatin1Char('\\') + name.toString();
        // Each argument reads one group or one character: "\frac12" gives 1 over 2.
        if (!argument(fraction.upper, depth + 1, owner) ||
            !argument(fraction.lower, depth + 1, owner)) {
            return false;
        }
        if (!binom) {
            out.push_back(std::move(fraction));
            return true;
        }
        // A binomial becomes a LeftRight pair of "(" and ")" around the fraction.
        Node pair;
        pair.kind = Node::Kind::LeftRight;
        pair.position = at;
        pair.open = u'(';
        pair.close = u')';
        pair.body.push_back(std::move(fraction));
        out.push_back(std::move(pair));
        return true;
    }

    // Builds a Radical node: the radicand goes into body, and any index in [...] goes into upper
    // with hasUpper set.
    bool radical(NodeList& out, int depth, int at) {
        Node root;
        root.kind = Node::Kind::Radical;
        root.position = at;
        skipSpaces();
        if (!atEnd() && peek() == u'[') {
            // The index runs to the matching "]" outside braces.
            const int open = pos();
            ++i_;
            root.hasUpper = true;
            NodeList index;
            qsizetype level = 0;
            qsizetype end = i_;
            // A backslash skips the character after it, and brackets inside braces are ignored: in
            // "\sqrt[{]}]{x}" the index is "{]}".
            for (; end < s_.size(); ++end) {
                const char16_t ch = s_[end].unicode();
                if (ch == u'\\') {
                    ++end;
                } else if (ch == u'{') {
                    ++level;
                } else if (ch == u'}') {
                    --level;
                } else if (ch == u']' && level == 0) {
                    break;
                }
            }
            if (end >= s_.size()) {
                return fail(ErrorKind::MissingArgument, open,
                            QStringLiteral("\\sqrt[ is missing its ]"));
            }
            // A second parser reads the index over the text cut off at the "]". It starts at the
            // same cursor, so positions stay relative to the whole formula, and it inherits the
            // current font.
            Parser inner(s_.left(end));
            inner.i_ = i_;
            inner.font_ = font_;
            inner.stop_ = Stop::None;
            // The index is read as a whole list. A "\\" in it ends that list with a row break, and
            // this is rejected here.
            if (!inner.list(root.upper, End::Input, depth + 1, open) || inner.stop_ != Stop::None) {
                if (!inner.error_) {
                    return fail(ErrorKind::Misplaced, open,
                                QStringLiteral("A line break (\\\\) stands only between rows"));
                }
                // The inner parser's first error becomes this parser's error.
                error_ = inner.error_;
                return false;
            }
            // The cursor moves past the "]", and the radicand follows.
            i_ = end + 1;
        }
        if (!argument(root.body, depth + 1, QStringLiteral("\\sqrt"))) {
            return false;
        }
        out.push_back(std::move(root));
        return true;
    }

    // \begin{name} read: the rows and cells up to \end{name}.
    bool environment(NodeList& out, int depth, int at) {
        // Called just after "\begin". The name argument follows, then the rows up to the matching
        // \end.
        QString name;
        if (!plainArgument(name, QStringLiteral("\\begin"))) {
            return false;
        }
        struct Known {
            std::u16string_view name;
            Node::ArrayKind kind;
            char16_t open, close;
        };
        // open and close are 0 when the array gets no delimiters. cases has a "{" on the left and
        // nothing (".") on the right.
        static constexpr std::array known{
            Known{u"matrix", Node::ArrayKind::Matrix, 0, 0},
            Known{u"pmatrix", Node::ArrayKind::Matrix, u'(', u')'},
            Known{u"bmatrix", Node::ArrayKind::Matrix, u'[', u']'},
            Known{u"Bmatrix", Node::ArrayKind::Matrix, u'{', u'}'},
            Known{u"vmatrix", Node::ArrayKind::Matrix, u'|', u'|'},
            Known{u"Vmatrix", Node::ArrayKind::Matrix, u'\u2016', u'\u2016'},
            Known{u"cases", Node::ArrayKind::Cases, u'{', u'.'},
            Known{u"aligned", Node::ArrayKind::Aligned, 0, 0},
            Known{u"array", Node::ArrayKind::Array, 0, 0},
        };
        const Known* kind = lookup(known, name);
        if (!kind) {
            return fail(ErrorKind::BadEnvironment, at,
                        QStringLiteral("Unknown environment %1").arg(name));
        }
        // Cells are read at depth + 3, so the environment needs three levels of room.
        if (depth + 3 > maxDepth) {
            return tooDeep(at);
        }
        Node array;
        array.kind = Node::Kind::Array;
        array.arrayKind = kind->kind;
        array.position = at;
        array.rule = false;
        // An array's column list may contain only l, c, r and "|", with spaces dropped. For
        // example, "{c|c}" gives two columns and is stored as "c|c".
        if (kind->kind == Node::ArrayKind::Array) {
            const int columnFormatAt = pos();
            QString columnFormat;
            if (!plainArgument(columnFormat, QStringLiteral("\\begin{array}"))) {
                return false;
            }
            columnFormat.remove(QLatin1Char(' '));
            int columns = 0;
            for (QChar ch : columnFormat) {
                if (ch == u'l' || ch == u'c' || ch == u'r') {
                    ++columns;
                } else if (ch != u'|') {
                    return fail(ErrorKind::BadArgument, columnFormatAt,
                                QStringLiteral("Unknown column %1 of an array").arg(ch));
                }
            }
            if (columns == 0) {
                return fail(ErrorKind::BadArgument, columnFormatAt,
                            QStringLiteral("An array needs at least one column"));
            }
            array.text = columnFormat;
        }
        // The outer name is saved so that nested environments restore it and missingEnd names the
        // innermost one.
        const QString outer = environment_;
        environment_ = name;
        ++environments_;
        for (;;) {
            Node row = groupNode(pos());
            row.rule = false;
            skipSpaces();
            // Any "\hline" at the start of a row, repeated or not, marks a rule on that row.
            while (peekName(i_ + 1) == u"hline" && !atEnd() && peek() == u'\\') {
                // Skips the 6 units of "\hline".
                i_ += 6;
                row.rule = true;
                skipSpaces();
            }
            for (int column = 0;; ++column) {
                Node cell = groupNode(pos());
                if (array.arrayKind == Node::ArrayKind::Aligned && column % 2 == 1) {
                    // As in TeX, the right column starts with an empty atom, so that a relation
                    // at its start is spaced as one.
                    cell.body.push_back(groupNode(pos()));
                }
                stop_ = Stop::None;
                // A cell runs up to "&", "\\" or "\end". If the text ends first, the error points
                // at this "\begin".
                if (!list(cell.body, End::Cell, depth + 3, at)) {
                    return false;
                }
                row.body.push_back(std::move(cell));
                // "&" starts the next cell, while "\\" or "\end" ends the row.
                if (stop_ != Stop::Ampersand) {
                    break;
                }
                if (row.body.size() >= 256) {
                    return fail(ErrorKind::BadArgument, at,
                                QStringLiteral("More than 256 columns"));
                }
            }
            // Kept in a local, because the next row's cells reset stop_.
            const Stop stop = stop_;
            // "\\[2pt]" inside an environment adds space below the row, as at the top level.
            if (stop == Stop::RowBreak && !rowSpace(row.mu)) {
                return false;
            }
            array.body.push_back(std::move(row));
            if (stop == Stop::EndEnvironment) {
                break;
            }
        }
        // Restored before reading the name after \end, so an outer environment reports its own
        // name again.
        --environments_;
        environment_ = outer;
        const int endAt = pos();
        QString endName;
        if (!plainArgument(endName, QStringLiteral("\\end"))) {
            return false;
        }
        // The names must match: \begin{pmatrix} ... \end{bmatrix} fails at the \end.
        if (endName != name) {
            return fail(ErrorKind::BadEnvironment, endAt,
                        QStringLiteral("\\begin{%1} ended by \\end{%2}").arg(name, endName));
        }
        dropEmptyLastRow(array);
        // Clears the stop left by this \end, so stop_ only describes the list that ended last.
        stop_ = Stop::None;
        // matrix, aligned and array stay bare. The other environments are wrapped in a LeftRight
        // pair with their delimiters, as pmatrix is in "(" and ")".
        if (kind->open == 0) {
            out.push_back(std::move(array));
            return true;
        }
        Node pair;
        pair.kind = Node::Kind::LeftRight;
        pair.position = at;
        pair.open = kind->open;
        pair.close = kind->close;
        pair.body.push_back(std::move(array));
        out.push_back(std::move(pair));
        return true;
    }

    // A backslash at the cursor, in math.
    bool command(NodeList& out, int depth) {
        // Reads one backslash command in math and appends its nodes to out. Precondition: the
        // cursor is on the backslash.
        const int at = pos();
        if (i_ + 1 >= s_.size()) {
            return fail(ErrorKind::UnexpectedCharacter, at,
                        QStringLiteral("A backslash ends the formula"));
        }
        const QStringView name = peekName(i_ + 1);
        // A control symbol ("\," or "\{") is resolved here, and styled applies to it.
        if (name.isEmpty()) {
            const char16_t c = s_[i_ + 1].unicode();
            auto node = controlSymbol(c, at);
            if (!node) {
                return unknownControlSymbol(c, at);
            }
            i_ += 2;
            out.push_back(styled(std::move(*node)));
            return true;
        }
        // The cursor moves past the name before any branch runs, so each branch reads its
        // arguments from the next character.
        i_ += 1 + name.size();
        if (name == u"frac" || name == u"dfrac" || name == u"tfrac" || name == u"binom" ||
            name == u"dbinom" || name == u"tbinom") {
            return fraction(out, depth, at, name);
        }
        if (name == u"sqrt") {
            return radical(out, depth, at);
        }
        // All of these build a single Text node. \textbf sets bold, \textit sets italic, and the
        // others set neither.
        if (name == u"text" || name == u"textrm" || name == u"textnormal" || name == u"mbox" ||
            name == u"textbf" || name == u"textit") {
            Node text;
            text.kind = Node::Kind::Text;
            text.position = at;
            text.bold = name == u"textbf";
            text.italic = name == u"textit";
            if (!textArgument(text.text, depth + 1, name)) {
                return false;
            }
            out.push_back(std::move(text));
            return true;
        }
        // Reads the opening delimiter, then the body up to "\right" with lefts_ counting the open
        // pair, then the closing delimiter.
        if (name == u"left") {
            Node pair;
            pair.kind = Node::Kind::LeftRight;
            pair.position = at;
            if (depth + 1 > maxDepth) {
                return tooDeep(at);
            }
            if (!delimiter(pair.open, QStringLiteral("\\left"))) {
                return false;
            }
            ++lefts_;
            if (!list(pair.body, End::Right, depth + 1, at)) {
                return false;
            }
            --lefts_;
            if (!delimiter(pair.close, QStringLiteral("\\right"))) {
                return false;
            }
            out.push_back(std::move(pair));
            return true;
        }
        if (name == u"begin") {
            return environment(out, depth, at);
        }
        // Named spaces take no argument and add only their width in mu.
        if (const SpaceCommand* space = lookup(spaceCommands, name)) {
            out.push_back(spaceNode(space->mu, at));
            return true;
        }
        if (const SymbolCommand* symbol = findSymbol(name)) {
            addSymbol(out, QString(QChar(symbol->glyph)), symbol->atom, symbol->italic, at);
            return true;
        }
        // The operator turns bold under \boldsymbol or \bm. Integrals keep their scripts beside
        // them, while the rest take limits in display style.
        if (const LargeOperator* op = lookup(largeOperators, name)) {
            Node n;
            n.kind = Node::Kind::Operator;
            n.atom = AtomType::Op;
            n.position = at;
            n.large = true;
            n.bold = font_ == MathFont::BoldSymbol;
            n.text = op->glyph.size() == 1 ? QString(QChar(op->glyph.front())) : QString();
            n.limits = op->integral ? Node::Limits::Never : Node::Limits::Display;
            out.push_back(std::move(n));
            return true;
        }
        if (const OperatorName* op = lookup(operatorNames, name)) {
            Node n;
            n.kind = Node::Kind::Operator;
            n.atom = AtomType::Op;
            n.position = at;
            n.text = QString::fromUtf16(op->text.data(), qsizetype(op->text.size()));
            n.limits = op->limits ? Node::Limits::Display : Node::Limits::Never;
            out.push_back(std::move(n));
            return true;
        }
        // "\operatorname*" takes limits in display style. The name is read in the Roman font so
        // its letters are upright, and the outer font returns whether or not the argument parsed.
        if (name == u"operatorname") {
            Node n;
            n.kind = Node::Kind::Operator;
            n.atom = AtomType::Op;
            n.position = at;
            n.limits = Node::Limits::Never;
            if (!atEnd() && peek() == u'*') {
                ++i_;
                n.limits = Node::Limits::Display;
            }
            const MathFont outer = font_;
            font_ = MathFont::Roman;
            const bool ok = argument(n.body, depth + 1, QStringLiteral("\\operatorname"));
            font_ = outer;
            if (!ok) {
                return false;
            }
            out.push_back(std::move(n));
            return true;
        }
        // The argument becomes a Group read under the new font, and the outer font is restored
        // afterwards, so \mathbf{x}y leaves y normal.
        if (const FontCommand* font = lookup(fontCommands, name)) {
            Node group = groupNode(at);
            const MathFont outer = font_;
            font_ = font->font;
            const bool ok = argument(group.body, depth + 1, QLatin1Char('\\') + name.toString());
            font_ = outer;
            if (!ok) {
                return false;
            }
            out.push_back(std::move(group));
            return true;
        }
        // An Accent node over one argument: the mark and its wide flag come from the table, and
        // the two braces take Limits::Always.
        if (const AccentCommand* accent = lookup(accentCommands, name)) {
            Node n;
            n.kind = Node::Kind::Accent;
            n.position = at;
            n.accent = accent->mark;
            n.large = accent->wide;
            const bool brace = accent->mark == u'\u23DE' || accent->mark == u'\u23DF';
            n.limits = brace ? Node::Limits::Always : Node::Limits::Never;
            if (!argument(n.body, depth + 1, QLatin1Char('\\') + name.toString())) {
                return false;
            }
            out.push_back(std::move(n));
            return true;
        }
        // Unlike \color, which colours the rest of its list, this colours only one argument.
        if (name == u"textcolor") {
            Node colored;
            colored.kind = Node::Kind::Color;
            colored.position = at;
            if (!colorArgument(colored.color) ||
                !argument(colored.body, depth + 1, QStringLiteral("\\textcolor"))) {
                return false;
            }
            out.push_back(std::move(colored));
            return true;
        }
        if (name == u"boxed") {
            Node boxed;
            boxed.kind = Node::Kind::Boxed;
            boxed.position = at;
            if (!argument(boxed.body, depth + 1, QStringLiteral("\\boxed"))) {
                return false;
            }
            out.push_back(std::move(boxed));
            return true;
        }
        // Tries each size prefix on the name together with an empty, l, r or m suffix.
        for (const SizeCommand& size : sizeCommands) {
            const auto sized = view(name);
            if (sized.substr(0, size.name.size()) != size.name) {
                continue;
            }
            const auto rest = sized.substr(size.name.size());
            if (!(rest.empty() || rest == u"l" || rest == u"r" || rest == u"m")) {
                continue;
            }
            Node n;
            n.kind = Node::Kind::Delimiter;
            n.position = at;
            n.size = size.size;
            // The l form opens, r closes, and m acts as a relation. The bare form is an ordinary
            // atom.
            n.atom = rest == u"l"   ? AtomType::Open
                     : rest == u"r" ? AtomType::Close
                     : rest == u"m" ? AtomType::Rel
                                    : AtomType::Ord;
            if (!delimiter(n.open, QLatin1Char('\\') + name.toString())) {
                return false;
            }
            out.push_back(std::move(n));
            return true;
        }
        // Adds a 5 mu space, the long arrow as a relation, and another 5 mu space: three nodes,
        // which argument() groups when \iff stands as an argument.
        if (name == u"iff" || name == u"implies" || name == u"impliedby") {
            const char16_t glyph = name == u"iff"       ? u'\u27FA'
                                   : name == u"implies" ? u'\u27F9'
                                                        : u'\u27F8';
            out.push_back(spaceNode(5, at));
            addSymbol(out, QString(QChar(glyph)), AtomType::Rel, false, at);
            out.push_back(spaceNode(5, at));
            return true;
        }
        // A single binary atom with the text "mod". It is built directly, without styled(), so
        // fonts do not change it.
        if (name == u"bmod") {
            out.push_back(symbolNode(QStringLiteral("mod"), AtomType::Bin, false, at));
            return true;
        }
        // \pmod gives 18 mu, "(", "mod", 6 mu, the argument and ")". \pod leaves out "mod" and its
        // space. \mod gives 12 mu, "mod", 6 mu and the argument, with no parentheses.
        if (name == u"pmod" || name == u"pod" || name == u"mod") {
            Node group = groupNode(at);
            if (!argument(group.body, depth + 1, QLatin1Char('\\') + name.toString())) {
                return false;
            }
            out.push_back(spaceNode(name == u"mod" ? 12 : 18, at));
            if (name != u"mod") {
                out.push_back(symbolNode(QStringLiteral("("), AtomType::Open, false, at));
            }
            if (name != u"pod") {
                out.push_back(symbolNode(QStringLiteral("mod"), AtomType::Ord, false, at));
                out.push_back(spaceNode(6, at));
            }
            out.push_back(std::move(group));
            if (name != u"mod") {
                out.push_back(symbolNode(QStringLiteral(")"), AtomType::Close, false, at));
            }
            return true;
        }
        // \not needs one symbol after it, not a group: "\not{=}" fails, and so does "\not\iff",
        // which argument() turns into a Group.
        if (name == u"not") {
            NodeList next;
            skipSpaces();
            if (atEnd() || peek() == u'{' || peek() == u'}') {
                return missingArgument(QStringLiteral("\\not"), pos());
            }
            if (!argument(next, depth + 1, QStringLiteral("\\not"))) {
                return false;
            }
            if (next.size() != 1 || next.front().kind != Node::Kind::Symbol) {
                return fail(ErrorKind::BadArgument, at,
                            QStringLiteral("\\not needs a symbol after it"));
            }
            Node sign = std::move(next.front());
            bool negated = false;
            // No crossed sign is also a plain one, so at most one entry changes the text. "\not="
            // gives U+2260 and "\not\in" gives U+2209.
            for (auto [plain, crossed] : negations) {
                if (sign.text == QChar(plain)) {
                    sign.text = QChar(crossed);
                    negated = true;
                }
            }
            // A symbol without its own negated form gets the combining long solidus U+0338
            // appended, as in "\not\prec".
            if (!negated) {
                sign.text += QChar(u'\u0338');
            }
            // The sign reports the position of the \not, and keeps the atom type and style it got
            // as a symbol.
            sign.position = at;
            out.push_back(std::move(sign));
            return true;
        }
        // "\hline" is consumed only by environment(), at the start of a row.
        if (name == u"hline") {
            return fail(ErrorKind::Misplaced, at,
                        QStringLiteral("\\hline stands only at the start of a row"));
        }
        return unknownCommand(name, at);
    }

    // The argument of \text: a group or one character, read as text.
    bool textArgument(QString& out, int depth, QStringView owner) {
        // Appends the argument of a text command to out. A group goes to textGroup, a backslash to
        // textCommand, and any other character is added as text.
        skipSpaces();
        const int at = pos();
        const QString who = QLatin1Char('\\') + owner.toString();
        if (atEnd()) {
            return missingArgument(who, at);
        }
        const char16_t c = peek();
        if (c == u'{') {
            ++i_;
            return textGroup(out, depth, at);
        }
        if (c == u'}') {
            return missingArgument(who, at);
        }
        if (depth > maxDepth) {
            return tooDeep(at);
        }
        if (c == u'\\') {
            return textCommand(out, depth);
        }
        return textCharacter(out);
    }

    // The inside of a {...} in text, the "{" already read.
    bool textGroup(QString& out, int depth, int openPos) {
        // Nested braces add no structure and are simply flattened into out. A run of whitespace
        // adds one space unless out already ends with one. Spaces at the start or end are kept.
        if (depth > maxDepth) {
            return tooDeep(openPos);
        }
        for (;;) {
            if (atEnd()) {
                return missingBrace(openPos);
            }
            const char16_t c = peek();
            const int at = pos();
            if (c == u'}') {
                ++i_;
                return true;
            }
            if (c == u'{') {
                ++i_;
                if (!textGroup(out, depth + 1, at)) {
                    return false;
                }
            } else if (c == u'\\') {
                if (!textCommand(out, depth)) {
                    return false;
                }
            } else if (QChar::isSpace(c)) {
                if (!out.endsWith(QChar(u' '))) {
                    out += QChar(u' ');
                }
                ++i_;
            } else if (!textCharacter(out)) {
                return false;
            }
        }
    }

    // Appends one character of text. "~" becomes a no-break space (U+00A0), and the math specials
    // fail. Braces and backslashes are handled by the callers.
    bool textCharacter(QString& out) {
        const char16_t c = peek();
        switch (c) {
        case u'^':
        case u'_':
        case u'&':
        case u'#':
        case u'$':
            return badCharacter(c, pos());
        case u'~':
            out += QChar(u'\u00A0');
            ++i_;
            return true;
        default: {
            QString one;
            if (!readCharacter(one)) {
                return false;
            }
            out += one;
            return true;
        }
        }
    }

    // A backslash at the cursor, in text: \text (nested), "\ ", "\," and escaped specials.
    bool textCommand(QString& out, int depth) {
        // Escaped specials become literal characters, "\," becomes a thin space (U+2009), and
        // backslash-space becomes a plain space. A second backslash gets the line-break error.
        const int at = pos();
        if (i_ + 1 >= s_.size()) {
            return fail(ErrorKind::UnexpectedCharacter, at,
                        QStringLiteral("A backslash ends the formula"));
        }
        const QStringView name = peekName(i_ + 1);
        if (name.isEmpty()) {
            const char16_t c = s_[i_ + 1].unicode();
            switch (c) {
            case u'%':
            case u'&':
            case u'#':
            case u'$':
            case u'_':
            case u'{':
            case u'}':
                out += QChar(c);
                break;
            case u',':
                out += QChar(u'\u2009');
                break;
            default:
                if (!QChar::isSpace(c)) {
                    return unknownControlSymbol(c, at);
                }
                out += QChar(u' ');
                break;
            }
            i_ += 2;
            return true;
        }
        // A nested text command appends to the same string. \textbf and \textit are not allowed
        // here and reach the "cannot stand inside \text" error below.
        if (name == u"text" || name == u"textrm" || name == u"textnormal" || name == u"mbox") {
            i_ += 1 + name.size();
            return textArgument(out, depth + 1, name);
        }
        // A known math command such as \frac or \alpha gets a message saying it cannot be used in
        // text, instead of being reported as unknown.
        if (findSymbol(name) || isStructural(name)) {
            return fail(ErrorKind::UnknownCommand, at,
                        QStringLiteral("\\%1 cannot stand inside \\text").arg(name.toString()));
        }
        return unknownCommand(name, at);
    }

    // The formula text, viewed and not owned.
    QStringView s_;
    // The cursor, in UTF-16 units; every read and error position refers to it.
    qsizetype i_ = 0;
    int braces_ = 0;       // math groups open around the cursor
    int lefts_ = 0;        // \left's open around the cursor
    int environments_ = 0; // environments open around the cursor
    QString environment_;  // the name of the innermost one
    // The font that the innermost \math... or \operatorname applies to new symbols.
    MathFont font_ = MathFont::Normal;
    // Set by list() when a "&", "\\" or "\end" ended it; rows() and environment() reset it before
    // each cell.
    Stop stop_ = Stop::None;
    // The first failure, set only by fail() or copied from the index parser in radical().
    std::optional<ParseError> error_;
};

} // namespace

// Formats the error for display, such as "Unexpected } at position 4".
QString ParseError::text() const {
    return QStringLiteral("%1 at position %2").arg(message).arg(position);
}

// Each call gets a fresh Parser, so no state carries over from one formula to the next.
ParseResult parse(QStringView tex) {
    return Parser(tex).run();
}

// Returns the enumerator's own name as text, or an empty string for a value outside the enum.
QString errorKindName(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::UnknownCommand:
        return QStringLiteral("UnknownCommand");
    case ErrorKind::UnbalancedBraces:
        return QStringLiteral("UnbalancedBraces");
    case ErrorKind::UnbalancedLeftRight:
        return QStringLiteral("UnbalancedLeftRight");
    case ErrorKind::MissingArgument:
        return QStringLiteral("MissingArgument");
    case ErrorKind::DoubleSuperscript:
        return QStringLiteral("DoubleSuperscript");
    case ErrorKind::DoubleSubscript:
        return QStringLiteral("DoubleSubscript");
    case ErrorKind::BadDelimiter:
        return QStringLiteral("BadDelimiter");
    case ErrorKind::UnexpectedCharacter:
        return QStringLiteral("UnexpectedCharacter");
    case ErrorKind::TooDeep:
        return QStringLiteral("TooDeep");
    case ErrorKind::BadEnvironment:
        return QStringLiteral("BadEnvironment");
    case ErrorKind::BadArgument:
        return QStringLiteral("BadArgument");
    case ErrorKind::Misplaced:
        return QStringLiteral("Misplaced");
    }
    return QString();
}

} // namespace tex
