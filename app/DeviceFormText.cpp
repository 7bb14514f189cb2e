#include "app/DeviceFormText.h"

namespace {

// Where the authority of the address whose "://" ends at `start` ends.
size_t authorityEnd(const wxString& text, size_t start)
{
    const size_t end = text.find_first_of("/?# ", start);
    return end == wxString::npos ? text.length() : end;
}

} // namespace

wxString CameraIdForDisplay(const wxString& id)
{
    wxString shown = id;
    size_t scheme = shown.find("://");
    while (scheme != wxString::npos) {
        const size_t start = scheme + 3; // so end - 1 below never wraps
        const size_t end = authorityEnd(shown, start);
        // The user information ends at the authority's last '@'; its password follows the
        // first ':'.
        const size_t at = shown.rfind('@', end - 1);
        if (at != wxString::npos && at >= start && at < end) {
            const size_t colon = shown.find(':', start);
            if (colon != wxString::npos && colon < at) shown.replace(colon + 1, at - colon - 1, "***");
        }
        scheme = shown.find("://", start);
    }
    return shown;
}

wxString VideoFormatText(const VideoFormat& format)
{
    return wxString::Format("%dx%d @ %.2f fps", static_cast<int>(format.Width), static_cast<int>(format.Height),
                            static_cast<double>(format.FrameRate));
}

int CurrentFormatIndex(const std::vector<VideoFormat>& formats, const VideoFormat& current)
{
    if (formats.empty()) return -1;
    for (size_t i = formats.size(); i-- > 0;) {
        const VideoFormat& format = formats[i];
        if (format.Width == current.Width && format.Height == current.Height && format.FrameRate == current.FrameRate)
            return static_cast<int>(i);
    }
    return 0;
}
