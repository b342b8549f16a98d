#include "utils/json_text.h"

#include "utils/json_scan.h"

#include <QStringDecoder>

#include <boost/json/basic_parser_impl.hpp>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace json = boost::json;

namespace json_text {

namespace {

// ---------------------------------------------------------------------------------------------
// Lone surrogates

bool isSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// The three bytes that hold a lone surrogate inside a boost::json::string.
void appendSurrogateBytes(std::string& out, char16_t unit) {
    // For U+D83D: 0xED, then 0xA0 | (0x360 & 0x1F) = 0xA0, then 0x80 | 0x3D = 0xBD. The 0xA0
    // supplies bit 11, which every surrogate has set.
    out += char(0xED);
    out += char(0xA0 | ((unit >> 6) & 0x1F));
    out += char(0x80 | (unit & 0x3F));
}

// Whether the bytes at p (n of them left) hold a lone surrogate; sets unit.
bool surrogateAt(const char* p, std::size_t n, char16_t& unit) {
    // A lead byte of 0xED followed by 0x80..0x9F is ordinary UTF-8 for U+D000..U+D7FF, so only
    // 0xA0..0xBF counts.
    if (n < 3 || static_cast<unsigned char>(p[0]) != 0xED)
        return false;
    const auto b1 = static_cast<unsigned char>(p[1]);
    const auto b2 = static_cast<unsigned char>(p[2]);
    if (b1 < 0xA0 || b1 > 0xBF || (b2 & 0xC0) != 0x80)
        return false;
    // This is the inverse of appendSurrogateBytes. For ED A0 BD, the result is 0xD000 | (0x20 <<
    // 6) | 0x3D, which is 0xD83D.
    unit = char16_t(0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The code unit of the "\uXXXX" escape whose backslash is at i; -1 when there is none.
int escapedUnit(std::string_view t, std::size_t i) {
    if (i + 6 > t.size() || t[i] != '\\' || t[i + 1] != 'u')
        return -1;
    int unit = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        const int h = hexValue(t[k]);
        if (h < 0)
            return -1;
        unit = unit * 16 + h;
    }
    return unit;
}

// A lone surrogate escape that the text held: Boost.JSON refuses those, so the escape is read as
// "\uFFFD" (six bytes as well, so the offsets of errors stay right) and the parser's handler puts
// the code unit back. It finds the place as the ordinal-th U+FFFD of the string-th string (keys
// included) of the document, a count that real U+FFFD characters share.
struct LoneSurrogate {
    std::size_t string = 0;
    std::size_t ordinal = 0;
    char16_t unit = 0;
};

// Surrogate pairs also answer true, so this only decides whether the copy and the rewrite pass are
// made at all.
bool mayHoldLoneSurrogate(std::string_view t) {
    for (std::size_t i = t.find('\\'); i != std::string_view::npos; i = t.find('\\', i + 1)) {
        const int unit = escapedUnit(t, i);
        if (unit >= 0 && isSurrogate(char16_t(unit)))
            return true;
    }
    return false;
}

// Rewrites the lone surrogate escapes of text and lists them, in document order.
std::vector<LoneSurrogate> rewriteLoneSurrogates(std::string& text) {
    std::vector<LoneSurrogate> out;
    const std::string_view t(text);
    bool inString = false;
    std::size_t string = 0;
    std::size_t replacements = 0; // U+FFFD met so far in this string
    // Each rewrite swaps four hex digits for four, so text keeps its length and every position in
    // t stays where the scan saw it.
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (!inString) {
            if (c == '"') {
                inString = true;
                replacements = 0;
            }
            continue;
        }
        // Keys count as strings too, matching the Handler's string_, which advances on both on_key
        // and on_string.
        if (c == '"') {
            inString = false;
            ++string;
        } else if (c == '\\') {
            const int unit = escapedUnit(t, i);
            if (unit < 0) {
                ++i; // the escaped character
                continue;
            }
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                const int next = escapedUnit(t, i + 6);
                if (next >= 0xDC00 && next <= 0xDFFF) {
                    i += 11; // a pair
                    continue;
                }
            }
            if (isSurrogate(char16_t(unit))) {
                text.replace(i + 2, 4, "FFFD");
                out.push_back({string, replacements, char16_t(unit)});
                ++replacements;
            } else if (unit == 0xFFFD) {
                ++replacements;
            }
            // Together with the loop's ++i this passes the six bytes of the escape.
            i += 5;
        } else if (static_cast<unsigned char>(c) == 0xEF && i + 2 < t.size() &&
                   static_cast<unsigned char>(t[i + 1]) == 0xBF &&
                   static_cast<unsigned char>(t[i + 2]) == 0xBD) {
            ++replacements;
            i += 2;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Reading

// Builds the document as Boost.JSON's own parser does, with two changes: doubles are read to the
// nearest double from their text, and the lone surrogates are put back.
class Handler {
public:
    // basic_parser requires these limits from its handler; they are the limits of Boost.JSON's own
    // containers.
    static constexpr std::size_t max_object_size = json::object::max_size();
    static constexpr std::size_t max_array_size = json::array::max_size();
    static constexpr std::size_t max_key_size = json::string::max_size();
    static constexpr std::size_t max_string_size = json::string::max_size();

    json::value_stack st;
    // Points at parse's local vector, which lives as long as the parser. It may be empty when
    // nothing was rewritten.
    const std::vector<LoneSurrogate>* lone = nullptr;

    bool on_document_begin(json::error_code&) { return true; }
    bool on_document_end(json::error_code&) { return true; }
    bool on_object_begin(json::error_code&) { return true; }
    // n is the number of pairs the parser counted; push_object takes that many from the stack.
    bool on_object_end(std::size_t n, json::error_code&) {
        st.push_object(n);
        return true;
    }
    bool on_array_begin(json::error_code&) { return true; }
    bool on_array_end(std::size_t n, json::error_code&) {
        st.push_array(n);
        return true;
    }
    bool on_key_part(json::string_view s, std::size_t, json::error_code&) {
        part(s);
        return true;
    }
    bool on_key(json::string_view s, std::size_t, json::error_code&) {
        complete(s, [this](json::string_view text) { st.push_key(text); });
        return true;
    }
    bool on_string_part(json::string_view s, std::size_t, json::error_code&) {
        part(s);
        return true;
    }
    bool on_string(json::string_view s, std::size_t, json::error_code&) {
        complete(s, [this](json::string_view text) { st.push_string(text); });
        return true;
    }
    bool on_number_part(json::string_view s, json::error_code&) {
        // A number can arrive in pieces, so they are gathered here; nearest needs the whole text,
        // while the integer cases only discard it.
        number_.append(s.data(), s.size());
        return true;
    }
    bool on_int64(std::int64_t i, json::string_view, json::error_code&) {
        number_.clear();
        st.push_int64(i);
        return true;
    }
    bool on_uint64(std::uint64_t u, json::string_view, json::error_code&) {
        number_.clear();
        st.push_uint64(u);
        return true;
    }
    bool on_double(double d, json::string_view s, json::error_code&) {
        // The last piece is appended here, so number_ holds the full text of the number.
        number_.append(s.data(), s.size());
        st.push_double(nearest(number_, d));
        number_.clear();
        return true;
    }
    bool on_bool(bool b, json::error_code&) {
        st.push_bool(b);
        return true;
    }
    bool on_null(json::error_code&) {
        st.push_null();
        return true;
    }
    bool on_comment_part(json::string_view, json::error_code&) { return true; }
    bool on_comment(json::string_view, json::error_code&) { return true; }

private:
    // The double nearest to a JSON number's text; beyond the double range, the infinity or the
    // zero that ECMAScript reads (Boost.JSON's approximate value tells which of the two).
    static double nearest(const std::string& text, double approximate) {
        double d = 0;
        // from_chars fails for texts beyond the double range, such as "1e400" or "1e-400", and
        // those fall through to the cases below.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
        if (ec == std::errc() && end == text.data() + text.size())
            return d;
        const bool negative = !text.empty() && text.front() == '-';
        // The approximate value tells overflow from underflow. "1e400" comes out at 1 or more and
        // gives infinity, while "1e-400" comes out below 1 and gives zero. The sign is taken from
        // the text, so "-1e-400" gives -0.0.
        const double magnitude =
            std::abs(approximate) >= 1 ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -magnitude : magnitude;
    }

    bool patched() const {
        // True while the next record belongs to the string or key being read. string_ counts in
        // document order, as the scan did.
        return lone && next_ < lone->size() && (*lone)[next_].string == string_;
    }

    // The last part of a key or a string: the whole text, its lone surrogates put back, goes to
    // push.
    template <class Push> void complete(json::string_view s, Push push) {
        if (patched()) {
            text_.append(s.data(), s.size());
            patch();
            push(text_);
            text_.clear();
        } else {
            push(s);
        }
        ++string_;
    }

    void part(json::string_view s) {
        if (patched())
            text_.append(s.data(), s.size());
        else
            st.push_chars(s);
    }

    // Puts this string's lone surrogates in place of their stand-ins: a U+FFFD and a surrogate
    // both take three bytes.
    void patch() {
        std::size_t ordinal = 0;
        for (std::size_t at = text_.find("\xEF\xBF\xBD"); at != std::string::npos;
             at = text_.find("\xEF\xBF\xBD", at + 3), ++ordinal) {
            if (!patched())
                return;
            const LoneSurrogate& l = (*lone)[next_];
            if (l.ordinal != ordinal)
                continue;
            std::string bytes;
            appendSurrogateBytes(bytes, l.unit);
            // Both forms take three bytes, so at + 3 still steps just past the replaced character.
            text_.replace(at, 3, bytes);
            ++next_;
        }
        // Every stand-in was found where the scan saw it; should one be missing, the next
        // string does not inherit it.
        while (patched())
            ++next_;
    }

    // string_ counts the strings and keys completed so far, and next_ indexes the next record in
    // *lone. text_ gathers a patched string, and number_ gathers a number's text.
    std::size_t string_ = 0;
    std::size_t next_ = 0;
    std::string text_;
    std::string number_;
};

ParseError errorAt(std::string_view text, std::size_t offset, json::error_code code) {
    ParseError e;
    e.code = code;
    // parse passes the original text, whose length the rewrite kept, so the offset applies to it
    // unchanged.
    e.offset = std::min(offset, text.size());
    e.line = 1;
    e.column = 1;
    for (std::size_t i = 0; i < e.offset; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++e.line;
            e.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++e.column;
        }
    }
    return e;
}

// ---------------------------------------------------------------------------------------------
// Writing

void writeNumber(std::string& out, double d) {
    if (std::isnan(d)) {
        // NaN has no JSON form and is written as null.
        out += "null";
        return;
    }
    if (std::isinf(d)) {
        // An out-of-range literal reads back as the same infinity through Handler::nearest.
        out += d > 0 ? "1e999" : "-1e999";
        return;
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
    const std::string_view text(buffer, std::size_t(result.ptr - buffer));
    out += text;
    // to_chars writes the shortest text that reads back to the same value. 1.0 comes out as "1"
    // and gets ".0" so it reads back as a double and not an int64, while "1e+20" already has an
    // exponent.
    if (text.find_first_of(".e") == std::string_view::npos)
        out += ".0";
}

template <class Integer> void writeInteger(std::string& out, Integer i) {
    // 24 bytes hold any 64-bit integer in decimal, sign included.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, i);
    out.append(buffer, result.ptr);
}

void writeString(std::string& out, json::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    const char* p = s.data();
    const std::size_t n = s.size();
    // Bytes from copied up to i are pending and go out in one append when an escape interrupts
    // them.
    std::size_t copied = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        char16_t unit = 0;
        const char* escape = nullptr;
        switch (c) {
        case '"':
            escape = "\\\"";
            break;
        case '\\':
            escape = "\\\\";
            break;
        case '\b':
            escape = "\\b";
            break;
        case '\f':
            escape = "\\f";
            break;
        case '\n':
            escape = "\\n";
            break;
        case '\r':
            escape = "\\r";
            break;
        case '\t':
            escape = "\\t";
            break;
        default:
            break;
        }
        // Bytes of 0x20 and above pass through unchanged, UTF-8 sequences included, unless they
        // begin a lone surrogate's three bytes.
        if (!escape && c >= 0x20 && !(c == 0xED && surrogateAt(p + i, n - i, unit)))
            continue;
        out.append(p + copied, i - copied);
        if (escape) {
            out += escape;
            copied = i + 1;
            continue;
        }
        if (c < 0x20)
            unit = c;
        else
            i += 2; // the three bytes of a lone surrogate
        out += "\\u";
        out += hex[(unit >> 12) & 0xF];
        out += hex[(unit >> 8) & 0xF];
        out += hex[(unit >> 4) & 0xF];
        out += hex[unit & 0xF];
        copied = i + 1;
    }
    out.append(p + copied, n - copied);
    out += '"';
}

void writeScalar(std::string& out, const json::value& v) {
    switch (v.kind()) {
    case json::kind::null:
        out += "null";
        break;
    case json::kind::bool_:
        out += v.get_bool() ? "true" : "false";
        break;
    case json::kind::int64:
        writeInteger(out, v.get_int64());
        break;
    case json::kind::uint64:
        writeInteger(out, v.get_uint64());
        break;
    case json::kind::double_:
        writeNumber(out, v.get_double());
        break;
    case json::kind::string:
        writeString(out, v.get_string());
        break;
    case json::kind::array:
    case json::kind::object:
        // Arrays and objects are written by writeStructured, so nothing is written for them here.
        break;
    }
}

// Takes a value apart so that its destruction recurses no deeper than one level: every nested
// array and object is moved out of its parent before the parent goes.
void dismantle(json::object& object) {
    // Structured values wait on this vector instead of the call stack. Each popped value hands its
    // nested containers over before it goes out of scope at the end of its pass.
    std::vector<json::value> pending;
    for (json::key_value_pair& entry : object)
        if (entry.value().is_structured())
            pending.push_back(std::move(entry.value()));
    while (!pending.empty()) {
        json::value v = std::move(pending.back());
        pending.pop_back();
        if (json::array* a = v.if_array()) {
            for (json::value& element : *a)
                if (element.is_structured())
                    pending.push_back(std::move(element));
        } else if (json::object* o = v.if_object()) {
            for (json::key_value_pair& entry : *o)
                if (entry.value().is_structured())
                    pending.push_back(std::move(entry.value()));
        }
    }
}

} // namespace

std::string ParseError::message() const {
    return code.message() + " at line " + std::to_string(line) + ", column " +
           std::to_string(column);
}

QString toQString(json::string_view s) {
    // Stateless and keeping an initial U+FEFF: QString::fromUtf8 would drop one at the start.
    const auto decode = [](const char* p, std::size_t n) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                         QStringConverter::Flag::Stateless);
        return QString(decoder(QByteArrayView(p, qsizetype(n))));
    };
    const char* p = s.data();
    const std::size_t n = s.size();
    // Empty, as most nodes' titles are: what the decoder gives for no bytes (an empty text that
    // is not null), without making one.
    if (n == 0)
        return QString(0, Qt::Uninitialized);
    // ASCII, as ids, types and numbers mostly are, reads the same as Latin-1, without a decoder.
    unsigned char highBits = 0;
    // OR-ing all the bytes leaves the high bit clear only when every byte is ASCII.
    for (std::size_t i = 0; i < n; ++i)
        highBits |= static_cast<unsigned char>(p[i]);
    if (n > 0 && highBits < 0x80)
        return QString::fromLatin1(p, qsizetype(n));
    // Only 0xED can begin a lone surrogate's bytes; without one, the whole text is decoded at
    // once.
    const void* ed = n ? std::memchr(p, 0xED, n) : nullptr;
    if (!ed)
        return decode(p, n);
    QString out;
    std::size_t copied = 0;
    // The scan starts at the first 0xED. Each lone surrogate splits the text: the run before it is
    // decoded, the unit is appended as a QChar, and its three bytes are skipped.
    for (std::size_t i = std::size_t(static_cast<const char*>(ed) - p); i < n; ++i) {
        char16_t unit = 0;
        if (!surrogateAt(p + i, n - i, unit))
            continue;
        out += decode(p + copied, i - copied);
        out += QChar(unit);
        i += 2;
        copied = i + 1;
    }
    out += decode(p + copied, n - copied);
    return out;
}

json::string toJson(const QString& s) {
    if (QStringView(s).isValidUtf16()) {
        const QByteArray utf8 = s.toUtf8();
        return json::string(json::string_view(utf8.constData(), std::size_t(utf8.size())));
    }
    std::string bytes;
    // One UTF-16 unit never takes more than three UTF-8 bytes.
    bytes.reserve(std::size_t(s.size()) * 3);
    const QChar* d = s.constData();
    const qsizetype n = s.size();
    qsizetype copied = 0;
    const auto flush = [&](qsizetype end) {
        const QByteArray utf8 = QStringView(d + copied, end - copied).toUtf8();
        bytes.append(utf8.constData(), std::size_t(utf8.size()));
    };
    for (qsizetype i = 0; i < n; ++i) {
        if (d[i].isHighSurrogate() && i + 1 < n && d[i + 1].isLowSurrogate()) {
            // A valid pair is left in the pending run, and flush encodes it with the rest.
            ++i;
        } else if (d[i].isSurrogate()) {
            // The run before a lone surrogate goes out first. The surrogate is then written as its
            // three bytes, which toUtf8 would not produce.
            flush(i);
            appendSurrogateBytes(bytes, d[i].unicode());
            copied = i + 1;
        }
    }
    flush(n);
    return json::string(json::string_view(bytes.data(), bytes.size()));
}

json::value parse(std::string_view text, ParseError& error, json::storage_ptr sp) {
    error = ParseError();
    std::string rewritten;
    std::vector<LoneSurrogate> lone;
    if (mayHoldLoneSurrogate(text)) {
        rewritten.assign(text);
        lone = rewriteLoneSurrogates(rewritten);
    }
    // When only surrogate pairs were found, lone stays empty and the original text is parsed
    // without the copy.
    const std::string_view input = lone.empty() ? text : std::string_view(rewritten);

    json::parse_options options;
    options.max_depth = maxDepth;
    json::basic_parser<Handler> parser(options);
    // The result's storage is sp; an empty storage_ptr selects the default resource.
    parser.handler().st.reset(std::move(sp));
    parser.handler().lone = &lone;
    json::error_code ec;
    // With more set to false the input is complete. Parsing stops after the first value, so
    // consumed falls short when something follows it.
    const std::size_t consumed = parser.write_some(false, input.data(), input.size(), ec);
    if (!ec && consumed < input.size())
        ec = json::error::extra_data;
    if (ec) {
        error = errorAt(text, consumed, ec);
        return nullptr;
    }
    return parser.handler().st.release();
}

json::value parse(const QString& text, ParseError& error) {
    // A lone surrogate standing in the text itself can only stand inside a string: it reads as
    // its escape would.
    QString escaped;
    if (!QStringView(text).isValidUtf16()) {
        const QChar* d = text.constData();
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (d[i].isHighSurrogate() && i + 1 < text.size() && d[i + 1].isLowSurrogate()) {
                escaped += d[i];
                escaped += d[++i];
            } else if (d[i].isSurrogate()) {
                escaped += QStringLiteral("\\u%1").arg(d[i].unicode(), 4, 16, QLatin1Char('0'));
            } else {
                escaped += d[i];
            }
        }
    }
    // escaped stays null for valid UTF-16, and then text is encoded directly.
    const QByteArray utf8 = (escaped.isNull() ? text : escaped).toUtf8();
    return parse(std::string_view(utf8.constData(), std::size_t(utf8.size())), error);
}

namespace {

// Writes an array or an object (exactly one of them given) without recursion.
void writeStructured(std::string& out, const json::array* array, const json::object* object) {
    // The open arrays and objects, each with the index of its next element.
    struct Frame {
        const json::array* array;
        const json::object* object;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    // Writes the opening bracket and pushes a frame whose next element is 0.
    const auto open = [&](const json::array* a, const json::object* o) {
        out += a ? '[' : '{';
        stack.push_back({a, o, 0});
    };
    open(array, object);
    while (!stack.empty()) {
        Frame& top = stack.back();
        const json::value* element = nullptr;
        if (top.array) {
            if (top.next < top.array->size())
                element = &(*top.array)[top.next];
        } else if (top.next < top.object->size()) {
            const json::key_value_pair& entry = *(top.object->begin() + std::ptrdiff_t(top.next));
            // An object's comma goes before its key, while an array's goes before the element
            // below.
            if (top.next > 0)
                out += ',';
            writeString(out, entry.key());
            out += ':';
            element = &entry.value();
        }
        if (!element) {
            out += top.array ? ']' : '}';
            stack.pop_back();
            continue;
        }
        if (top.array && top.next > 0)
            out += ',';
        // next is advanced before open because push_back may move the frames, after which top must
        // not be used.
        ++top.next;
        if (element->is_structured())
            open(element->if_array(), element->if_object()); // `top` may dangle now
        else
            writeScalar(out, *element);
    }
}

QString utf8Text(const std::string& text) {
    // Lone surrogates never reach this point, because writeString escapes them all, keys included.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

std::string serializeUtf8(const json::value& value) {
    std::string out;
    if (value.is_structured())
        writeStructured(out, value.if_array(), value.if_object());
    else
        writeScalar(out, value);
    return out;
}

std::string serializeUtf8(const json::array& array) {
    std::string out;
    writeStructured(out, &array, nullptr);
    return out;
}

std::string serializeUtf8(const json::object& object) {
    std::string out;
    writeStructured(out, nullptr, &object);
    return out;
}

QString serialize(const json::value& value) {
    return utf8Text(serializeUtf8(value));
}

QString serialize(const json::array& array) {
    return utf8Text(serializeUtf8(array));
}

QString serialize(const json::object& object) {
    return utf8Text(serializeUtf8(object));
}

DeepObject& DeepObject::operator=(DeepObject&& other) noexcept {
    if (this != &other) {
        // The old content is dismantled before being replaced, so it too is freed without deep
        // recursion.
        dismantle(object_);
        object_ = std::move(other.object_);
    }
    return *this;
}

DeepObject::~DeepObject() {
    dismantle(object_);
}

std::vector<std::string_view> memberArrayElementTexts(std::string_view t, std::string_view key) {
    using json_scan::npos;
    using json_scan::skipSpace;
    using json_scan::stringEnd;
    using json_scan::valueEnd;
    std::vector<std::string_view> out;
    std::size_t i = skipSpace(t, 0);
    // Anything but an object gives an empty result. Later failures in the member loop return
    // before out is filled, so they give an empty result too.
    if (i >= t.size() || t[i] != '{')
        return out;
    i = skipSpace(t, i + 1);
    std::string_view found;
    while (i < t.size() && t[i] == '"') {
        const std::size_t keyEnd = stringEnd(t, i);
        if (keyEnd == npos)
            return out;
        // The name is the raw text between the quotes, with escapes left as written.
        const std::string_view name = t.substr(i + 1, keyEnd - i - 2);
        i = skipSpace(t, keyEnd);
        if (i >= t.size() || t[i] != ':')
            return out;
        const std::size_t start = skipSpace(t, i + 1);
        const std::size_t end = valueEnd(t, start);
        if (end == npos)
            return out;
        if (name == key)
            found = t.substr(start, end - start); // the last of duplicate keys, as parse() keeps
        i = skipSpace(t, end);
        if (i < t.size() && t[i] == ',')
            i = skipSpace(t, i + 1);
    }
    // found stays empty when no member has the key. For a member whose value is not an array, the
    // first character decides.
    if (found.empty() || found.front() != '[')
        return out;
    std::size_t j = skipSpace(found, 1);
    // For [1, {"a":2}] this gives "1" and {"a":2}.
    while (j < found.size() && found[j] != ']') {
        const std::size_t end = valueEnd(found, j);
        if (end == npos)
            return {};
        out.push_back(found.substr(j, end - j));
        j = skipSpace(found, end);
        if (j < found.size() && found[j] == ',')
            j = skipSpace(found, j + 1);
    }
    return out;
}

} // namespace json_text
