/*
 * Implements the text operations on an optional string, mostly by working on copies from str(),
 * which turns a NULL text into an empty one. Only text() and isNull() still tell the two apart.
 */
#include "modules/mobotix/mxpeg/mxmString.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

mxmString::mxmString() : text_(std::string()) {}

mxmString::mxmString(const char* text)
{
    if (text != nullptr) {
        text_ = text;
    }
}

mxmString::mxmString(const std::string& text) : text_(text) {}

mxmString::mxmString(std::int32_t number) : text_(std::to_string(number)) {}

// The new text is copied before the old one goes, so assigning a string its own text() works.
mxmString& mxmString::operator=(const char* text)
{
    *this = mxmString(text);
    return *this;
}

// The result is never NULL, even when both texts are.
void mxmString::append(const mxmString& other)
{
    text_ = str() + other.str();
}

mxmString mxmString::concat(const mxmString& a, const mxmString& b)
{
    mxmString joined(a.str());
    joined.append(b);
    return joined;
}

bool mxmString::equals(const mxmString& other) const
{
    return str() == other.str();
}

bool mxmString::equalsIgnoringCase(const mxmString& other) const
{
    const std::string a = str();
    const std::string b = other.str();
    // Texts of different length compare unequal. The characters are taken as unsigned because
    // tolower() is undefined for negative values other than EOF.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

int mxmString::length() const
{
    return text_ ? static_cast<int>(text_->size()) : 0;
}

bool mxmString::isContainedIn(const mxmString& other) const
{
    return length() == 0 || other.str().find(str()) != std::string::npos;
}

// The text is copied first, so head or tail may be this very string. "a,b,c" cut at "," gives "a"
// and "b,c"; "a," gives "a" and an empty tail, but still true.
bool mxmString::splitAtFirstOf(const mxmString& separators, mxmString& head, mxmString& tail) const
{
    const std::string whole = str();
    const std::string::size_type at = separators.length() == 0 ? std::string::npos
                                                                : whole.find_first_of(separators.str());
    if (at == std::string::npos) {
        head = mxmString(whole);
        tail = mxmString();
        return false;
    }
    head = mxmString(whole.substr(0, at));
    tail = mxmString(whole.substr(at + 1));
    return true;
}

void mxmString::trim(const mxmString& characters)
{
    // A NULL text stays NULL, while a text made only of trimmed characters becomes empty.
    if (!text_ || characters.length() == 0) {
        return;
    }
    const std::string set = characters.str();
    const std::string::size_type first = text_->find_first_not_of(set);
    if (first == std::string::npos) {
        text_->clear();
        return;
    }
    const std::string::size_type last = text_->find_last_not_of(set);
    *text_ = text_->substr(first, last - first + 1);
}

mxmString mxmString::hexOf(const std::uint8_t bytes[4])
{
    // Eight digits and the terminator; the bytes 00 1a ff 07 give "001aff07".
    char digits[9];
    std::snprintf(digits, sizeof digits, "%02x%02x%02x%02x", bytes[0], bytes[1], bytes[2], bytes[3]);
    return mxmString(digits);
}
