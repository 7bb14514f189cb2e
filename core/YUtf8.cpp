// UTF-8 <-> UTF-32 code units. Ill-formed input is replaced, never refused, as the
// system conversions of the original platform do with no flags.
#include "core/YTextInternal.h"

namespace y::text {
namespace {

constexpr char32_t replacement = 0xFFFD;

int utf8Length(char32_t cp)
{
    if (cp < 0x80) return 1;
    if (cp < 0x800) return 2;
    if (cp < 0x10000) return 3;
    return 4;
}

bool isScalarValue(char32_t cp)
{
    return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

void writeUtf8(char32_t cp, char* out)
{
    auto put = [&](int i, unsigned v) { out[i] = static_cast<char>(v); };
    switch (utf8Length(cp)) {
    case 1: put(0, cp); break;
    case 2: put(0, 0xC0 | (cp >> 6)); put(1, 0x80 | (cp & 0x3F)); break;
    case 3: put(0, 0xE0 | (cp >> 12)); put(1, 0x80 | ((cp >> 6) & 0x3F)); put(2, 0x80 | (cp & 0x3F)); break;
    default:
        put(0, 0xF0 | (cp >> 18)); put(1, 0x80 | ((cp >> 12) & 0x3F));
        put(2, 0x80 | ((cp >> 6) & 0x3F)); put(3, 0x80 | (cp & 0x3F));
        break;
    }
}

// Decodes one character at src (count > 0 bytes left). Returns the bytes consumed:
// a whole well-formed sequence, or the maximal ill-formed prefix (at least one byte),
// in which case *cp is U+FFFD.
size_t readUtf8(const unsigned char* src, size_t count, char32_t* cp)
{
    unsigned char lead = src[0];
    if (lead < 0x80) {
        *cp = lead;
        return 1;
    }
    size_t need;
    char32_t value;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) { need = 1; value = lead & 0x1F; }
    else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2; value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;       // no overlong forms
        if (lead == 0xED) high = 0x9F;      // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3; value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;       // no overlong forms
        if (lead == 0xF4) high = 0x8F;      // nothing above U+10FFFF
    } else {
        *cp = replacement;
        return 1;
    }
    size_t used = 1;
    for (size_t i = 0; i < need; ++i) {
        if (used >= count) { *cp = replacement; return used; }
        unsigned char b = src[used];
        unsigned char lo = i == 0 ? low : 0x80, hi = i == 0 ? high : 0xBF;
        if (b < lo || b > hi) { *cp = replacement; return used; }
        value = (value << 6) | (b & 0x3F);
        ++used;
    }
    *cp = value;
    return used;
}

} // namespace

long long encodeUtf8(const YWChar* src, size_t count, char* dst, size_t capacity)
{
    size_t written = 0;
    for (size_t i = 0; i < count; ++i) {
        auto cp = static_cast<char32_t>(static_cast<uint32_t>(src[i]));
        if (!isScalarValue(cp)) cp = replacement;
        size_t n = utf8Length(cp);
        if (dst != nullptr) {
            if (capacity - written < n) return -1;
            writeUtf8(cp, dst + written);
        }
        written += n;
    }
    return static_cast<long long>(written);
}

long long decodeUtf8(const char* src, size_t count, YWChar* dst, size_t capacity)
{
    auto bytes = reinterpret_cast<const unsigned char*>(src);
    size_t written = 0;
    for (size_t i = 0; i < count;) {
        char32_t cp;
        i += readUtf8(bytes + i, count - i, &cp);
        if (dst != nullptr) {
            if (written >= capacity) return -1;
            dst[written] = static_cast<YWChar>(cp);
        }
        ++written;
    }
    return static_cast<long long>(written);
}

} // namespace y::text
