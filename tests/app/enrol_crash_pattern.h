// The rows the kill test's helper writes: each row's template and thumbnail name its
// subject, so that a row mixed from two writes or cut short does not match.
#pragma once

#include "app/WatchListRecord.h"

#include <random>
#include <string>

namespace apptest {

constexpr size_t crashThumbnailSize = 1 << 20;

// The same pseudo-random megabyte for every row, so that each insert costs only the write.
inline const SharedBuffer& crashThumbnailPattern()
{
    static const SharedBuffer pattern = [] {
        SharedBuffer bytes(crashThumbnailSize);
        std::minstd_rand generator(7);
        for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(generator());
        return bytes;
    }();
    return pattern;
}

inline std::string crashTemplateFor(const wxString& subject)
{
    return "template of " + subject.utf8_string() + std::string(200, '#');
}

// Both ends of the thumbnail carry the subject.
inline SharedBuffer crashThumbnailFor(const wxString& subject)
{
    SharedBuffer bytes = crashThumbnailPattern();
    const std::string mark = subject.utf8_string();
    std::copy(mark.begin(), mark.end(), bytes.begin());
    std::copy(mark.begin(), mark.end(), bytes.end() - static_cast<std::ptrdiff_t>(mark.size()));
    return bytes;
}

} // namespace apptest
