/*
 * Builds and looks into JSON values, and parses text into them by recursive descent. The parser
 * moves one position through the text: a parse function starts on the first character of its value
 * and, on success, leaves the position just past it. On failure the first message and its position
 * are kept while false travels up to the document level. An array is read as packed bytes until an
 * element is no integer from 0 to 255, then goes on as a list of values; size and element access
 * hide which form it has. Object members are sorted by key once, when the object is built, and
 * lookup relies on that.
 */
#include "contract/json_value.h"

#include "contract/byte_arrays.h"
#include "lib/text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

JsonValue JsonValue::object(std::vector<JsonMember> members)
{
    std::stable_sort(members.begin(), members.end(), [](JsonMember const& a, JsonMember const& b) { return a.key < b.key; });
    // Of equal keys the stable sort keeps the text order: the last one wins.
    std::vector<JsonMember> unique;
    unique.reserve(members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        // Skips a member whose successor has the same key: a:1, b:2, a:3 is sorted to a:1, a:3,
        // b:2, and a:3, b:2 remain.
        if (i + 1 < members.size() && members[i + 1].key == members[i].key)
            continue;
        unique.push_back(std::move(members[i]));
    }
    return JsonValue(Data(std::in_place_index<8>, std::move(unique)));
}

JsonValue::Kind JsonValue::kind() const
{
    // The numbers are the positions of the variant's alternatives, which the accessors below and
    // object() also use; a change in their order must be made in all of them. A list of values (6)
    // and packed bytes (7) are both arrays to the caller.
    switch (m_data.index()) {
    case 0: return Kind::Null;
    case 1: return Kind::Boolean;
    case 2: return Kind::PositiveInteger;
    case 3: return Kind::NegativeInteger;
    case 4: return Kind::Float;
    case 5: return Kind::String;
    case 6:
    case 7: return Kind::Array;
    default: return Kind::Object;
    }
}

// Throws std::bad_variant_access if the value is not an array.
size_t JsonValue::array_size() const
{
    if (auto const* bytes = std::get_if<7>(&m_data))
        return bytes->bytes.size();
    return std::get<6>(m_data).size();
}

// Answers by value, because a packed byte has no stored JsonValue to refer to. `index` must be
// below array_size().
JsonValue JsonValue::array_element(size_t index) const
{
    if (auto const* bytes = std::get_if<7>(&m_data))
        return positive_integer(bytes->bytes[index]);
    return std::get<6>(m_data)[index];
}

// The span points into this value, so it must not outlive it. Empty for a list of values, even if
// its elements would all fit a byte.
std::optional<std::span<uint8_t const>> JsonValue::array_bytes() const
{
    if (auto const* bytes = std::get_if<7>(&m_data))
        return std::span<uint8_t const>(bytes->bytes);
    return std::nullopt;
}

// Null also for an array held as bytes: a caller that wants every array must ask array_bytes() as
// well.
std::vector<JsonValue> const* JsonValue::array_items() const { return std::get_if<6>(&m_data); }

JsonValue const* JsonValue::find(std::string_view key) const
{
    auto const& list = members();
    // Halving the list works only because object() sorted it and left each key once. The search
    // gives the first key not less than the wanted one, hence the test for equality after it.
    auto it = std::lower_bound(list.begin(), list.end(), key, [](JsonMember const& m, std::string_view k) { return std::string_view(m.key) < k; });
    if (it == list.end() || it->key != key)
        return nullptr;
    return &it->value;
}

namespace {

// Bounds the recursion and so the stack. The outermost array or object has depth 1: 128 may stand
// inside one another, the next one fails.
constexpr int max_depth = 128;

// Parses one document per object. It only views the text and the sent arrays, so both must stay
// alive while it works; the values it makes hold their own copies.
class Parser {
public:
    explicit Parser(std::string_view text, std::span<std::span<uint8_t const> const> sent = {}) : m_text(text), m_sent(sent) {}

    // How many sent arrays were taken, counting those taken before a failure.
    size_t used() const { return m_used; }

    Result<JsonValue, JsonParseError> parse_document()
    {
        skip_white_space();
        JsonValue value;
        if (!parse_value(value, 0))
            return fail_result();
        skip_white_space();
        // One value is the whole document: "1 2" fails at offset 2.
        if (m_pos != m_text.size()) {
            fail("trailing characters");
            return fail_result();
        }
        return value;
    }

private:
    std::string_view m_text;
    std::span<std::span<uint8_t const> const> m_sent;
    // Both the count of arrays taken and the index the next mark must carry.
    size_t m_used = 0;
    size_t m_pos = 0;
    std::string m_error;
    size_t m_error_pos = 0;

    JsonParseError fail_result() const { return {m_error, m_error_pos}; }

    // Keeps the first message only, with the position the parser has at that moment, so callers
    // should not move on before failing. Answers false, so that a caller can fail and return in
    // one statement.
    bool fail(char const* message)
    {
        if (m_error.empty()) {
            m_error = message;
            m_error_pos = m_pos;
        }
        return false;
    }

    bool at_end() const { return m_pos >= m_text.size(); }
    // Needs at_end() to be false; nothing is checked here.
    char peek() const { return m_text[m_pos]; }

    void skip_white_space()
    {
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                break;
            ++m_pos;
        }
    }

    bool parse_literal(std::string_view word)
    {
        // Near the end substr() gives a shorter piece, which compares unequal, so "nul" fails
        // without reading past the text. In "nullx" the word is accepted, and whoever reads on
        // refuses the x.
        if (m_text.substr(m_pos, word.size()) != word)
            return fail("expected value");
        m_pos += word.size();
        return true;
    }

    bool parse_value(JsonValue& out, int depth)
    {
        if (at_end())
            return fail("EOF while parsing a value");
        // The first character settles the kind of value. Whatever fits none is left to
        // parse_number(), so the ']' in "[1,]" is reported as an invalid number.
        switch (peek()) {
        case 'n':
            if (!parse_literal("null"))
                return false;
            out = JsonValue();
            return true;
        case 't':
            if (!parse_literal("true"))
                return false;
            out = JsonValue::boolean(true);
            return true;
        case 'f':
            if (!parse_literal("false"))
                return false;
            out = JsonValue::boolean(false);
            return true;
        case '"': {
            // A failed try has moved nothing, so the same text is then read as an ordinary string.
            if (m_used < m_sent.size() && take_byte_array_mark(out))
                return true;
            std::string text;
            if (!parse_string(text))
                return false;
            out = JsonValue::string(std::move(text));
            return true;
        }
        // Only arrays and objects add to the depth; the value inside them is parsed with the depth
        // they were given.
        case '[': return parse_array(out, depth + 1);
        case '{': return parse_object(out, depth + 1);
        default: return parse_number(out);
        }
    }

    // The next sent array's mark, "\udc00<its index>", taken as its bytes.
    bool take_byte_array_mark(JsonValue& out)
    {
        std::string_view rest = m_text.substr(m_pos + 1);
        if (!rest.starts_with(byte_array_mark))
            return false;
        std::string_view digits = rest.substr(byte_array_mark.size());
        size_t length = 0;
        while (length < digits.size() && length < 10 && digits[length] >= '0' && digits[length] <= '9')
            ++length;
        // One to nine digits, directly followed by the closing quote. A length of ten means too
        // many, and nine cannot overflow the index. Leading zeros are refused, so each index has
        // one spelling. The size is compared before digits[length] is read.
        if (length == 0 || length == 10 || length >= digits.size() || digits[length] != '"' || (length > 1 && digits[0] == '0'))
            return false;
        size_t index = 0;
        std::from_chars(digits.data(), digits.data() + length, index);
        // Marks must come in the order 0, 1, 2, so no sent array is taken twice.
        if (index != m_used)
            return false;
        std::span<uint8_t const> bytes = m_sent[m_used++];
        out = JsonValue::byte_array(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        // Past the opening quote, the mark, the digits and the closing quote.
        m_pos += 1 + byte_array_mark.size() + length + 1;
        return true;
    }

    bool parse_number(JsonValue& out)
    {
        size_t start = m_pos;
        bool negative = false;
        if (peek() == '-') {
            negative = true;
            ++m_pos;
        }
        size_t digits_start = m_pos;
        if (at_end() || peek() < '0' || peek() > '9')
            return fail("invalid number");
        // A leading zero stands alone: in "012" the number ends after the 0 and the caller refuses
        // the 1.
        if (peek() == '0') {
            ++m_pos;
        } else {
            while (!at_end() && peek() >= '0' && peek() <= '9')
                ++m_pos;
        }
        size_t digits_end = m_pos;
        bool is_float = false;
        if (!at_end() && peek() == '.') {
            is_float = true;
            ++m_pos;
            if (at_end() || peek() < '0' || peek() > '9')
                return fail("invalid number");
            while (!at_end() && peek() >= '0' && peek() <= '9')
                ++m_pos;
        }
        if (!at_end() && (peek() == 'e' || peek() == 'E')) {
            is_float = true;
            ++m_pos;
            if (!at_end() && (peek() == '+' || peek() == '-'))
                ++m_pos;
            if (at_end() || peek() < '0' || peek() > '9')
                return fail("invalid number");
            while (!at_end() && peek() >= '0' && peek() <= '9')
                ++m_pos;
        }
        if (!is_float) {
            uint64_t magnitude = 0;
            // Fails beyond 2^64 - 1; the number then falls through to the floating-point reading.
            auto [end, error] = std::from_chars(m_text.data() + digits_start, m_text.data() + digits_end, magnitude);
            if (error == std::errc() && end == m_text.data() + digits_end) {
                if (!negative) {
                    out = JsonValue::positive_integer(magnitude);
                    return true;
                }
                constexpr uint64_t most_negative = uint64_t(1) << 63;
                // The magnitude may reach 2^63, one more than int64_t holds as a positive number,
                // so that case is answered directly and not by negating. -9223372036854775808
                // stays an integer, while one less becomes a double. Zero is left out because only
                // a double keeps the sign of "-0".
                if (magnitude != 0 && magnitude <= most_negative) {
                    out = JsonValue::negative_integer(magnitude == most_negative ? std::numeric_limits<int64_t>::min()
                                                                                 : -static_cast<int64_t>(magnitude));
                    return true;
                }
            }
            // "-0" and integers beyond both ranges are floating point.
        }
        double value = 0;
        // Out of range may mean too large or too small, and from_chars does not tell which. 1e400
        // is refused; 1e-400 is taken as 0, with its sign kept.
        auto [end, error] = std::from_chars(m_text.data() + start, m_text.data() + m_pos, value);
        if (error == std::errc::result_out_of_range && end == m_text.data() + m_pos && below_smallest_subnormal(start))
            value = negative ? -0.0 : 0.0;  // the nearest double, as JSON readers take it
        else if (error != std::errc() || end != m_text.data() + m_pos)
            return fail("number out of range");
        out = JsonValue::floating(value);
        return true;
    }

    // Whether the well-formed number text from `start` to the current
    // position lies below 1 in magnitude (so out of range means underflow,
    // never overflow): its first significant digit's decimal position plus
    // its exponent is negative. The exponent saturates; zero is never below.
    bool below_smallest_subnormal(size_t start) const
    {
        std::string_view number = m_text.substr(start, m_pos - start);
        if (number.front() == '-')
            number.remove_prefix(1);
        size_t exponent_at = number.find_first_of("eE");
        std::string_view mantissa = number.substr(0, exponent_at);
        int64_t exponent = 0;
        if (exponent_at != std::string_view::npos) {
            std::string_view digits = number.substr(exponent_at + 1);
            bool negative_exponent = !digits.empty() && digits.front() == '-';
            if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
                digits.remove_prefix(1);
            // The cap of 2^40 keeps a long exponent from overflowing: even ten times the cap plus
            // a digit fits int64_t. It also leaves the exponent's sign to decide for any number of
            // realistic length.
            for (char c : digits)
                exponent = std::min<int64_t>(exponent * 10 + (c - '0'), int64_t(1) << 40);
            if (negative_exponent)
                exponent = -exponent;
        }
        size_t point = mantissa.find('.');
        std::string_view whole = mantissa.substr(0, point);
        std::string_view fraction = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
        size_t first = whole.find_first_not_of('0');
        // The first significant digit's power of ten, before the exponent, is the count of digits
        // after it. In 250e-5 that is 2, and 2 - 5 = -3, so the number is below 1.
        if (first != std::string_view::npos)
            return int64_t(whole.size() - first) - 1 + exponent < 0;
        size_t first_in_fraction = fraction.find_first_not_of('0');
        if (first_in_fraction == std::string_view::npos)
            return false;  // zero does not underflow
        // Zeros after the point push the first digit down: 0.002e2 gives -2 - 1 + 2 = -1, and the
        // number is indeed 0.2.
        return -int64_t(first_in_fraction) - 1 + exponent < 0;
    }

    // Needs exactly four hex digits at `pos`, in either case. The parser's position is not
    // touched, so the caller steps over them itself. `out` counts only if the answer is true.
    static bool read_hex4(std::string_view text, size_t pos, uint32_t& out)
    {
        if (pos + 4 > text.size())
            return false;
        out = 0;
        for (size_t i = 0; i < 4; ++i) {
            char c = text[pos + i];
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                out |= uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out |= uint32_t(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // Expects a code point up to 0x10FFFF that is no surrogate; parse_string() sees to both by
    // joining pairs and refusing lone halves. 0x20AC takes the third branch and becomes E2 82 AC.
    static void append_utf8(std::string& out, uint32_t c)
    {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }

    // Reads object keys as well as string values. The position must be on the opening quote. Text
    // is added to `out`, which the callers pass empty and drop on failure.
    bool parse_string(std::string& out)
    {
        ++m_pos;  // the opening quote
        while (true) {
            // Copy the plain run in one go.
            size_t run = m_pos;
            while (run < m_text.size()) {
                unsigned char c = static_cast<unsigned char>(m_text[run]);
                // Bytes from 0x80 on end the run so that they are checked as UTF-8 below before
                // they are copied.
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
                    break;
                ++run;
            }
            out.append(m_text.data() + m_pos, run - m_pos);
            m_pos = run;
            if (at_end())
                return fail("EOF while parsing a string");
            unsigned char c = static_cast<unsigned char>(peek());
            if (c == '"') {
                ++m_pos;
                return true;
            }
            if (c < 0x20)
                return fail("control character while parsing a string");
            if (c >= 0x80) {
                size_t length = utf8_sequence_length(m_text.substr(m_pos));
                if (length == 0)
                    return fail("invalid UTF-8 in string");
                out.append(m_text.data() + m_pos, length);
                m_pos += length;
                continue;
            }
            // A backslash.
            ++m_pos;
            if (at_end())
                return fail("EOF while parsing a string");
            char e = peek();
            ++m_pos;
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                uint32_t unit = 0;
                // The position is already behind the 'u', on the first hex digit.
                if (!read_hex4(m_text, m_pos, unit))
                    return fail("invalid escape");
                m_pos += 4;
                // A trailing half is valid only after a leading one, and that case takes both
                // below; one met here stands alone.
                if (unit >= 0xDC00 && unit <= 0xDFFF)
                    return fail("lone trailing surrogate in hex escape");
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    uint32_t low = 0;
                    // The position is now behind the first four digits, where the second escape
                    // must follow at once.
                    if (m_text.substr(m_pos, 2) != "\\u" || !read_hex4(m_text, m_pos + 2, low) || low < 0xDC00 || low > 0xDFFF)
                        return fail("lone leading surrogate in hex escape");
                    m_pos += 6;
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                }
                append_utf8(out, unit);
                break;
            }
            default: return fail("invalid escape");
            }
        }
    }

    // The commas up to the next ']', plus one, when the array starts with a
    // digit: exact for an array of numbers, a mere hint otherwise.
    size_t estimate_elements() const
    {
        // Serves only to reserve room, so a wrong guess cannot change the result. For "[1,[2,3]]"
        // it counts up to the inner bracket and answers 3, though there are two elements.
        if (at_end() || peek() < '0' || peek() > '9')
            return 0;
        char const* begin = m_text.data() + m_pos;
        char const* close = static_cast<char const*>(std::memchr(begin, ']', m_text.size() - m_pos));
        if (!close)
            return 0;
        return size_t(std::count(begin, close, ',')) + 1;
    }

    // The fast path for a byte list written without spaces, as a picture
    // comes to velm-cmd: "12,0,255,". Takes elements of one to three
    // digits, each followed by a comma, while four characters remain. Stops
    // at the first element that is anything else (the last one, before ']',
    // included), leaving it to the careful loop.
    void take_bytes_followed_by_commas(std::vector<uint8_t>& bytes)
    {
        char const* p = m_text.data() + m_pos;
        char const* const end = m_text.data() + m_text.size();
        // Four characters hold the longest element, three digits and a comma, so p[0] to p[3] can
        // be read without a further check.
        while (end - p >= 4) {
            // Characters below '0' wrap round to large numbers, so one comparison refuses both
            // sides.
            unsigned d0 = unsigned(p[0] - '0');
            if (d0 > 9)
                break;
            unsigned value = d0;
            int length = 1;
            unsigned d1 = unsigned(p[1] - '0');
            if (d1 <= 9) {
                // A number such as "01" is left to the careful loop, which passes it on to the
                // general parser to be refused.
                if (d0 == 0)
                    break;
                value = value * 10 + d1;
                length = 2;
                unsigned d2 = unsigned(p[2] - '0');
                if (d2 <= 9) {
                    value = value * 10 + d2;
                    length = 3;
                    if (value > 255)
                        break;
                }
            }
            if (p[length] != ',')
                break;
            // Reached only with the comma seen, so `p` always moves past a whole element and
            // stands at the start of the next.
            bytes.push_back(static_cast<uint8_t>(value));
            p += length + 1;
        }
        // In "12,0,255]" 12 and 0 are taken and the position is left on 255, where the careful
        // loop takes over.
        m_pos = size_t(p - m_text.data());
    }

    bool parse_array(JsonValue& out, int depth)
    {
        // `depth` already counts this array.
        if (depth > max_depth)
            return fail("recursion limit exceeded");
        ++m_pos;  // '['
        skip_white_space();
        std::vector<uint8_t> bytes;
        // The empty array is settled here because the loop below expects an element first; that is
        // also why a ']' after a comma is refused.
        if (!at_end() && peek() == ']') {
            ++m_pos;
            out = JsonValue::array({});
            return true;
        }
        // Byte form while every element is an integer 0..255. Counting the
        // elements first spares the regrowth of a picture-sized buffer.
        bytes.reserve(estimate_elements());
        take_bytes_followed_by_commas(bytes);
        while (true) {
            skip_white_space();
            if (at_end())
                return fail("EOF while parsing a list");
            size_t element_start = m_pos;
            unsigned value = 0;
            size_t length = 0;
            // Reading stops after four digits: enough to see that a number is too long for a byte,
            // and `value` stays at 9999 or less, so it cannot overflow.
            while (m_pos < m_text.size() && length < 4) {
                char c = m_text[m_pos];
                if (c < '0' || c > '9')
                    break;
                value = value * 10 + unsigned(c - '0');
                ++m_pos;
                ++length;
            }
            // A lone 0 passes, 00 does not, nor do 256 or an element with no digit at all, such as
            // a string or a minus sign.
            bool plain_byte = length > 0 && length <= 3 && value <= 255 && !(length > 1 && m_text[element_start] == '0');
            if (plain_byte && !at_end()) {
                // 12.5 and 1e2 begin like a byte but are floating point.
                char c = peek();
                if (c == '.' || c == 'e' || c == 'E' || (c >= '0' && c <= '9'))
                    plain_byte = false;
            }
            if (!plain_byte) {
                // The digits read so far are given back, as the general parser must see the whole
                // element. In "[1,2,300]" it receives 1 and 2 as bytes and reads 300 anew.
                m_pos = element_start;
                return parse_general_array(out, depth, std::move(bytes));
            }
            bytes.push_back(static_cast<uint8_t>(value));
            skip_white_space();
            if (at_end())
                return fail("EOF while parsing a list");
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            if (peek() == ']') {
                ++m_pos;
                out = JsonValue::byte_array(std::move(bytes));
                return true;
            }
            return fail("expected `,` or `]`");
        }
    }

    // Continues an array whose elements so far were all bytes.
    bool parse_general_array(JsonValue& out, int depth, std::vector<uint8_t> leading)
    {
        std::vector<JsonValue> items;
        items.reserve(leading.size() + 4);
        // The same values array_element() makes from packed bytes, so the change of form does not
        // show.
        for (uint8_t b : leading)
            items.push_back(JsonValue::positive_integer(b));
        leading = {};
        while (true) {
            skip_white_space();
            JsonValue element;
            // An array nested here goes through parse_array() again and may itself end as packed
            // bytes. There is no way back for this one, even if the rest are bytes.
            if (!parse_value(element, depth))
                return false;
            items.push_back(std::move(element));
            skip_white_space();
            if (at_end())
                return fail("EOF while parsing a list");
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            if (peek() == ']') {
                ++m_pos;
                out = JsonValue::array(std::move(items));
                return true;
            }
            return fail("expected `,` or `]`");
        }
    }

    bool parse_object(JsonValue& out, int depth)
    {
        if (depth > max_depth)
            return fail("recursion limit exceeded");
        ++m_pos;  // '{'
        std::vector<JsonMember> members;
        skip_white_space();
        // Only directly after the opening brace may the object end without a member. After a comma
        // a key must follow, so {"a":1,} fails with "key must be a string".
        if (!at_end() && peek() == '}') {
            ++m_pos;
            out = JsonValue::object({});
            return true;
        }
        while (true) {
            skip_white_space();
            if (at_end())
                return fail("EOF while parsing an object");
            if (peek() != '"')
                return fail("key must be a string");
            JsonMember member;
            if (!parse_string(member.key))
                return false;
            skip_white_space();
            if (at_end() || peek() != ':')
                return fail("expected `:`");
            ++m_pos;
            skip_white_space();
            // The member's value may nest further; parse_value() adds the level.
            if (!parse_value(member.value, depth))
                return false;
            members.push_back(std::move(member));
            skip_white_space();
            if (at_end())
                return fail("EOF while parsing an object");
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            if (peek() == '}') {
                ++m_pos;
                // Repeated keys are not refused while reading; object() keeps the last of them.
                out = JsonValue::object(std::move(members));
                return true;
            }
            return fail("expected `,` or `}`");
        }
    }
};

}

// With no sent arrays, a mark is read like any other string.
Result<JsonValue, JsonParseError> parse_json(std::string_view text) { return Parser(text).parse_document(); }

Result<JsonValue, JsonParseError> parse_json(std::string_view text, std::span<std::span<uint8_t const> const> sent, size_t& used)
{
    Parser parser(text, sent);
    auto outcome = parser.parse_document();
    // Read after parsing, and set on failure too. Arrays left over are no error here; a caller
    // that needs all of them taken has to compare `used` with the number sent.
    used = parser.used();
    return outcome;
}
