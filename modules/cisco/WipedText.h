// Text that holds a secret (a password, or a URL that carries one): its bytes are
// overwritten when it goes away. Its room is reserved up front, so that no growth leaves
// an unwiped copy behind.
#pragma once

#include <string.h>

#include <string>

class WipedText {
public:
    explicit WipedText(size_t capacity) { text_.reserve(capacity); }
    ~WipedText() { explicit_bzero(text_.data(), text_.capacity()); }
    WipedText(const WipedText&) = delete;
    WipedText& operator=(const WipedText&) = delete;

    // Appends within the reserved room; more is cut, never reallocated.
    WipedText& operator+=(const char* piece)
    {
        size_t room = text_.capacity() - text_.size();
        size_t length = strnlen(piece, room);
        text_.append(piece, length);
        return *this;
    }
    const char* c_str() const { return text_.c_str(); }
    size_t size() const { return text_.size(); }

private:
    std::string text_;
};
