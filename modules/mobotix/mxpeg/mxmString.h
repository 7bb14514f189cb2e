// A text held on the heap, or none at all (a NULL text). A NULL text reads as the
// empty text wherever a text is compared, measured or appended.
#pragma once

#include "modules/mobotix/mxpeg/mxmObject.h"

#include <cstdint>
#include <optional>
#include <string>

class mxmString : public mxmObject {
public:
    // The empty text.
    mxmString();
    // A copy of the C text; NULL gives a NULL text.
    mxmString(const char* text);
    mxmString(const std::string& text);
    // The number formatted with "%d".
    explicit mxmString(std::int32_t number);
    mxmString(const mxmString&) = default;
    mxmString(mxmString&&) noexcept = default;
    mxmString& operator=(const mxmString&) = default;
    mxmString& operator=(mxmString&&) noexcept = default;
    mxmString& operator=(const char* text);

    // The text, NULL for a NULL text.
    const char* text() const { return text_ ? text_->c_str() : nullptr; }
    bool isNull() const { return !text_.has_value(); }
    // The text, empty for a NULL text.
    std::string str() const { return text_.value_or(std::string()); }

    void append(const mxmString& other);
    static mxmString concat(const mxmString& a, const mxmString& b);
    // Exact comparison; NULL equals the empty text.
    bool equals(const mxmString& other) const;
    // Comparison without regard to letter case (ASCII).
    bool equalsIgnoringCase(const mxmString& other) const;
    int length() const;
    // True when this text is empty or occurs in the other.
    bool isContainedIn(const mxmString& other) const;
    // Cuts at the first of the separator characters: head before it, tail after it, true.
    // Without one: head is the whole text, tail the empty text, false.
    bool splitAtFirstOf(const mxmString& separators, mxmString& head, mxmString& tail) const;
    // Removes the given characters from both ends.
    void trim(const mxmString& characters);
    // The four bytes as 8 lower-case hexadecimal digits.
    static mxmString hexOf(const std::uint8_t bytes[4]);

private:
    std::optional<std::string> text_;
};
