#include "platform/tex/tex_parser.h"

#include <array>
#include <string_view>
#include <utility>

namespace tex {

namespace {

struct SymbolCommand {
    std::u16string_view name;
    char16_t glyph;
    AtomType atom;
    bool italic;
};

// The symbol commands: a few Greek letters (small ones italic, capitals upright, as TeX sets
// them), the usual binary operators and relations, and some ordinary symbols.
constexpr std::array symbolCommands{
    SymbolCommand{u"alpha", u'\u03B1', AtomType::Ord, true},
    SymbolCommand{u"beta", u'\u03B2', AtomType::Ord, true},
    SymbolCommand{u"gamma", u'\u03B3', AtomType::Ord, true},
    SymbolCommand{u"delta", u'\u03B4', AtomType::Ord, true},
    SymbolCommand{u"epsilon", u'\u03B5', AtomType::Ord, true},
    SymbolCommand{u"theta", u'\u03B8', AtomType::Ord, true},
    SymbolCommand{u"lambda", u'\u03BB', AtomType::Ord, true},
    SymbolCommand{u"mu", u'\u03BC', AtomType::Ord, true},
    SymbolCommand{u"pi", u'\u03C0', AtomType::Ord, true},
    SymbolCommand{u"rho", u'\u03C1', AtomType::Ord, true},
    SymbolCommand{u"sigma", u'\u03C3', AtomType::Ord, true},
    SymbolCommand{u"tau", u'\u03C4', AtomType::Ord, true},
    SymbolCommand{u"phi", u'\u03C6', AtomType::Ord, true},
    SymbolCommand{u"omega", u'\u03C9', AtomType::Ord, true},
    SymbolCommand{u"Gamma", u'\u0393', AtomType::Ord, false},
    SymbolCommand{u"Delta", u'\u0394', AtomType::Ord, false},
    SymbolCommand{u"Theta", u'\u0398', AtomType::Ord, false},
    SymbolCommand{u"Lambda", u'\u039B', AtomType::Ord, false},
    SymbolCommand{u"Pi", u'\u03A0', AtomType::Ord, false},
    SymbolCommand{u"Sigma", u'\u03A3', AtomType::Ord, false},
    SymbolCommand{u"Phi", u'\u03A6', AtomType::Ord, false},
    SymbolCommand{u"Omega", u'\u03A9', AtomType::Ord, false},
    SymbolCommand{u"times", u'\u00D7', AtomType::Bin, false},
    SymbolCommand{u"cdot", u'\u00B7', AtomType::Bin, false},
    SymbolCommand{u"div", u'\u00F7', AtomType::Bin, false},
    SymbolCommand{u"pm", u'\u00B1', AtomType::Bin, false},
    SymbolCommand{u"mp", u'\u2213', AtomType::Bin, false},
    SymbolCommand{u"ast", u'\u2217', AtomType::Bin, false},
    SymbolCommand{u"le", u'\u2264', AtomType::Rel, false},
    SymbolCommand{u"leq", u'\u2264', AtomType::Rel, false},
    SymbolCommand{u"ge", u'\u2265', AtomType::Rel, false},
    SymbolCommand{u"geq", u'\u2265', AtomType::Rel, false},
    SymbolCommand{u"ne", u'\u2260', AtomType::Rel, false},
    SymbolCommand{u"neq", u'\u2260', AtomType::Rel, false},
    SymbolCommand{u"approx", u'\u2248', AtomType::Rel, false},
    SymbolCommand{u"equiv", u'\u2261', AtomType::Rel, false},
    SymbolCommand{u"sim", u'\u223C', AtomType::Rel, false},
    SymbolCommand{u"in", u'\u2208', AtomType::Rel, false},
    SymbolCommand{u"to", u'\u2192', AtomType::Rel, false},
    SymbolCommand{u"rightarrow", u'\u2192', AtomType::Rel, false},
    SymbolCommand{u"leftarrow", u'\u2190', AtomType::Rel, false},
    SymbolCommand{u"Rightarrow", u'\u21D2', AtomType::Rel, false},
    SymbolCommand{u"infty", u'\u221E', AtomType::Ord, false},
    SymbolCommand{u"prime", u'\u2032', AtomType::Ord, false},
    SymbolCommand{u"ldots", u'\u2026', AtomType::Ord, false},
    SymbolCommand{u"cdots", u'\u22EF', AtomType::Ord, false},
};

// Commands that take arguments or make space: known, but never a single-token argument.
constexpr std::array structuralCommands{
    std::u16string_view{u"frac"},  std::u16string_view{u"text"}, std::u16string_view{u"left"},
    std::u16string_view{u"right"}, std::u16string_view{u"quad"}, std::u16string_view{u"qquad"},
};

std::u16string_view view(QStringView s) {
    return {s.utf16(), static_cast<std::size_t>(s.size())};
}

const SymbolCommand* findSymbol(QStringView name) {
    for (const auto& symbol : symbolCommands) {
        if (symbol.name == view(name)) {
            return &symbol;
        }
    }
    return nullptr;
}

bool isStructural(QStringView name) {
    for (auto known : structuralCommands) {
        if (known == view(name)) {
            return true;
        }
    }
    return false;
}

bool isAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isControl(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

Node symbolNode(QString text, AtomType atom, bool italic, int position) {
    Node n;
    n.kind = Node::Kind::Symbol;
    n.text = std::move(text);
    n.atom = atom;
    n.italic = italic;
    n.position = position;
    return n;
}

Node spaceNode(double mu, int position) {
    Node n;
    n.kind = Node::Kind::Space;
    n.mu = mu;
    n.position = position;
    return n;
}

// The math meaning of a control symbol (a backslash and one non-letter), if it has one.
std::optional<Node> controlSymbol(char16_t c, int position) {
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
        if (QChar::isSpace(c)) {
            return spaceNode(6, position);
        }
        return std::nullopt;
    }
}

class Parser {
public:
    explicit Parser(QStringView s)
        : s_(s) {}

    ParseResult run() {
        ParseResult result;
        if (!list(result.nodes, End::Input, 0, 0)) {
            result.nodes.clear();
            result.error = std::move(error_);
        }
        return result;
    }

private:
    enum class End { Input, Brace, Right };

    bool atEnd() const { return i_ >= s_.size(); }
    char16_t peek() const { return s_[i_].unicode(); }
    int pos() const { return static_cast<int>(i_); }

    bool fail(ErrorKind kind, int position, QString message) {
        if (!error_) {
            error_ = ParseError{kind, position, std::move(message)};
        }
        return false;
    }

    bool tooDeep(int position) {
        return fail(ErrorKind::TooDeep, position,
                    QStringLiteral("Formula nested more than %1 levels deep").arg(maxDepth));
    }

    void skipSpaces() {
        while (!atEnd() && QChar::isSpace(peek())) {
            ++i_;
        }
    }

    // The letters of a command name after its backslash (none for a control symbol).
    QStringView peekName(qsizetype from) const {
        qsizetype end = from;
        while (end < s_.size() && isAsciiLetter(s_[end].unicode())) {
            ++end;
        }
        return s_.mid(from, end - from);
    }

    // A lone surrogate or control character is no character of a formula.
    bool badCharacter(char16_t c, int position) {
        QString shown = isControl(c) || QChar::isSurrogate(c)
                            ? QStringLiteral("U+%1").arg(int(c), 4, 16, QChar(u'0')).toUpper()
                            : QString(QChar(c));
        return fail(ErrorKind::UnexpectedCharacter, position,
                    QStringLiteral("Unexpected character %1").arg(shown));
    }

    // Reads one character at the cursor as it stands: a surrogate pair is one character.
    bool readCharacter(QString& out) {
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

    // One character of math (not a brace, script sign or backslash).
    bool character(NodeList& out) {
        const int at = pos();
        const char16_t c = peek();
        auto add = [&](QString text, AtomType atom, bool italic = false) {
            out.push_back(symbolNode(std::move(text), atom, italic, at));
            ++i_;
            return true;
        };
        if (isAsciiLetter(c)) {
            return add(QString(QChar(c)), AtomType::Ord, true);
        }
        switch (c) {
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
            return add(QString(QChar(c)), AtomType::Punct);
        case u';':
            return add(QString(QChar(c)), AtomType::Punct);
        case u'(':
        case u'[':
            return add(QString(QChar(c)), AtomType::Open);
        case u')':
        case u']':
        case u'!':
        case u'?':
            return add(QString(QChar(c)), AtomType::Close);
        case u'\'':
            return add(QString(QChar(u'\u2032')), AtomType::Ord);
        case u'~':
            out.push_back(spaceNode(6, at));
            ++i_;
            return true;
        case u'&':
        case u'#':
        case u'$':
            return badCharacter(c, at);
        default:
            break;
        }
        QString text;
        if (!readCharacter(text)) {
            return false;
        }
        out.push_back(symbolNode(std::move(text), AtomType::Ord, false, at));
        return true;
    }

    // A list of math up to the end the caller expects: the end of the text, the "}" of a group
    // (consumed) or a "\right" (consumed; its delimiter is left to the caller).
    bool list(NodeList& out, End end, int depth, int openPos) {
        if (depth > maxDepth) {
            return tooDeep(openPos);
        }
        for (;;) {
            skipSpaces();
            if (atEnd()) {
                switch (end) {
                case End::Input:
                    return true;
                case End::Brace:
                    return fail(ErrorKind::UnbalancedBraces, openPos,
                                QStringLiteral("Missing } for the { at position %1").arg(openPos));
                case End::Right:
                    return fail(ErrorKind::UnbalancedLeftRight, openPos,
                                QStringLiteral("\\left without \\right"));
                }
            }
            const char16_t c = peek();
            const int at = pos();
            if (c == u'}') {
                if (end == End::Brace) {
                    ++i_;
                    --braces_;
                    return true;
                }
                if (end == End::Right && braces_ > 0) {
                    return fail(
                        ErrorKind::UnbalancedLeftRight, openPos,
                        QStringLiteral("Missing \\right before the } at position %1").arg(at));
                }
                return fail(ErrorKind::UnbalancedBraces, at, QStringLiteral("Unexpected }"));
            }
            if (c == u'{') {
                Node group;
                group.kind = Node::Kind::Group;
                group.position = at;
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
            if (c == u'\\') {
                if (peekName(i_ + 1) == u"right") {
                    if (end == End::Right) {
                        i_ += 6;
                        return true;
                    }
                    if (end == End::Brace && lefts_ > 0) {
                        return fail(
                            ErrorKind::UnbalancedBraces, openPos,
                            QStringLiteral("Missing } for the { at position %1").arg(openPos));
                    }
                    return fail(ErrorKind::UnbalancedLeftRight, at,
                                QStringLiteral("\\right without \\left"));
                }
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

    // "^" or "_" at the cursor: attaches a script to the node before it.
    bool script(NodeList& out, bool upper, int depth) {
        const int at = pos();
        ++i_;
        if (!out.empty() && out.back().kind == Node::Kind::Scripts) {
            const Node& last = out.back();
            if (upper && last.hasUpper) {
                return fail(ErrorKind::DoubleSuperscript, at, QStringLiteral("Double superscript"));
            }
            if (!upper && last.hasLower) {
                return fail(ErrorKind::DoubleSubscript, at, QStringLiteral("Double subscript"));
            }
        } else {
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
        Node& target = out.back();
        (upper ? target.hasUpper : target.hasLower) = true;
        return argument(upper ? target.upper : target.lower, depth + 1,
                        upper ? QStringLiteral("Superscript") : QStringLiteral("Subscript"));
    }

    bool missingArgument(const QString& owner, int position) {
        return fail(ErrorKind::MissingArgument, position,
                    QStringLiteral("%1 is missing an argument").arg(owner));
    }

    // One argument: a {group} (its content goes into out), one character or one symbol command.
    bool argument(NodeList& out, int depth, const QString& owner) {
        skipSpaces();
        if (atEnd()) {
            return missingArgument(owner, pos());
        }
        const char16_t c = peek();
        const int at = pos();
        if (c == u'{') {
            ++i_;
            ++braces_;
            return list(out, End::Brace, depth, at);
        }
        if (c == u'}' || c == u'^' || c == u'_') {
            return missingArgument(owner, at);
        }
        if (depth > maxDepth) {
            return tooDeep(at);
        }
        if (c != u'\\') {
            return character(out);
        }
        if (i_ + 1 >= s_.size()) {
            return fail(ErrorKind::UnexpectedCharacter, at,
                        QStringLiteral("A backslash ends the formula"));
        }
        const QStringView name = peekName(i_ + 1);
        if (name.isEmpty()) {
            const char16_t symbol = s_[i_ + 1].unicode();
            auto node = controlSymbol(symbol, at);
            if (!node || node->kind == Node::Kind::Space) {
                return node ? missingArgument(owner, at) : unknownControlSymbol(symbol, at);
            }
            i_ += 2;
            out.push_back(std::move(*node));
            return true;
        }
        if (const SymbolCommand* symbol = findSymbol(name)) {
            i_ += 1 + name.size();
            out.push_back(
                symbolNode(QString(QChar(symbol->glyph)), symbol->atom, symbol->italic, at));
            return true;
        }
        if (isStructural(name)) {
            return fail(ErrorKind::MissingArgument, at,
                        QStringLiteral("%1 is missing an argument (\\%2 needs braces around it)")
                            .arg(owner, name.toString()));
        }
        return unknownCommand(name, at);
    }

    bool unknownCommand(QStringView name, int at) {
        return fail(ErrorKind::UnknownCommand, at,
                    QStringLiteral("Unknown command \\%1").arg(name.toString()));
    }

    bool unknownControlSymbol(char16_t c, int at) {
        if (c == u'\\') {
            return fail(ErrorKind::UnknownCommand, at,
                        QStringLiteral("Line breaks (\\\\) are not supported"));
        }
        if (QChar::isSurrogate(c) || isControl(c)) {
            return badCharacter(c, at + 1);
        }
        return fail(ErrorKind::UnknownCommand, at,
                    QStringLiteral("Unknown command \\%1").arg(QChar(c)));
    }

    // A backslash at the cursor, in math.
    bool command(NodeList& out, int depth) {
        const int at = pos();
        if (i_ + 1 >= s_.size()) {
            return fail(ErrorKind::UnexpectedCharacter, at,
                        QStringLiteral("A backslash ends the formula"));
        }
        const QStringView name = peekName(i_ + 1);
        if (name.isEmpty()) {
            const char16_t c = s_[i_ + 1].unicode();
            auto node = controlSymbol(c, at);
            if (!node) {
                return unknownControlSymbol(c, at);
            }
            i_ += 2;
            out.push_back(std::move(*node));
            return true;
        }
        i_ += 1 + name.size();
        if (name == u"frac") {
            Node fraction;
            fraction.kind = Node::Kind::Fraction;
            fraction.position = at;
            const QString owner = QStringLiteral("\\frac");
            if (!argument(fraction.upper, depth + 1, owner) ||
                !argument(fraction.lower, depth + 1, owner)) {
                return false;
            }
            out.push_back(std::move(fraction));
            return true;
        }
        if (name == u"text") {
            Node text;
            text.kind = Node::Kind::Text;
            text.position = at;
            if (!textArgument(text.text, depth + 1)) {
                return false;
            }
            out.push_back(std::move(text));
            return true;
        }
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
        if (name == u"quad" || name == u"qquad") {
            out.push_back(spaceNode(name == u"quad" ? 18 : 36, at));
            return true;
        }
        if (const SymbolCommand* symbol = findSymbol(name)) {
            out.push_back(
                symbolNode(QString(QChar(symbol->glyph)), symbol->atom, symbol->italic, at));
            return true;
        }
        return unknownCommand(name, at);
    }

    // The delimiter after \left or \right: ( ) [ ] | \{ \} or "." for none.
    bool delimiter(char16_t& out, const QString& owner) {
        skipSpaces();
        const int at = pos();
        auto bad = [&] {
            return fail(ErrorKind::BadDelimiter, at,
                        QStringLiteral("%1 needs a delimiter: ( ) [ ] | \\{ \\} or .").arg(owner));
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
        case u'.':
            out = c;
            ++i_;
            return true;
        case u'\\':
            if (i_ + 1 < s_.size() && (s_[i_ + 1] == u'{' || s_[i_ + 1] == u'}')) {
                out = s_[i_ + 1].unicode();
                i_ += 2;
                return true;
            }
            return bad();
        default:
            return bad();
        }
    }

    // The argument of \text: a group or one character, read as text.
    bool textArgument(QString& out, int depth) {
        skipSpaces();
        const int at = pos();
        if (atEnd()) {
            return missingArgument(QStringLiteral("\\text"), at);
        }
        const char16_t c = peek();
        if (c == u'{') {
            ++i_;
            return textGroup(out, depth, at);
        }
        if (c == u'}') {
            return missingArgument(QStringLiteral("\\text"), at);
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
        if (depth > maxDepth) {
            return tooDeep(openPos);
        }
        for (;;) {
            if (atEnd()) {
                return fail(ErrorKind::UnbalancedBraces, openPos,
                            QStringLiteral("Missing } for the { at position %1").arg(openPos));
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
        if (name == u"text") {
            i_ += 1 + name.size();
            return textArgument(out, depth + 1);
        }
        if (findSymbol(name) || isStructural(name)) {
            return fail(ErrorKind::UnknownCommand, at,
                        QStringLiteral("\\%1 cannot stand inside \\text").arg(name.toString()));
        }
        return unknownCommand(name, at);
    }

    QStringView s_;
    qsizetype i_ = 0;
    int braces_ = 0; // math groups open around the cursor
    int lefts_ = 0;  // \left's open around the cursor
    std::optional<ParseError> error_;
};

} // namespace

QString ParseError::text() const {
    return QStringLiteral("%1 at position %2").arg(message).arg(position);
}

ParseResult parse(QStringView tex) {
    return Parser(tex).run();
}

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
    }
    return QString();
}

} // namespace tex
