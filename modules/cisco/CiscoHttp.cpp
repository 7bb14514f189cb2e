#include "modules/cisco/CiscoHttp.h"

#include "core/YCheck.h"
#include "core/YErrors.h"

#include <string.h>

#include <new>

namespace {

constexpr char userAgent[] = "CameraMan-agent/1.0";
constexpr char webProtocols[] = "http,https";

// Appends a received piece; a piece that would pass the limit fails the transfer.
size_t gather(char* data, size_t size, size_t count, void* target)
{
    auto* answer = static_cast<std::string*>(target);
    size_t length = size * count;
    if (length > CiscoHttpMaxAnswer - answer->size()) return 0;
    answer->append(data, length);
    return length;
}

// A new handle with what every request shares. NOSIGNAL: the module runs beside the
// host's threads, so libcurl must not use signals for its time-outs. TLS verification
// stays at libcurl's defaults (on).
CURL* makeHandle()
{
    CURL* handle = curl_easy_init();
    if (handle == nullptr) return nullptr;
    bool set = curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, CiscoHttpConnectTimeout) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_TIMEOUT, CiscoHttpTransferTimeout) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, webProtocols) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, webProtocols) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, gather) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_USERAGENT, userAgent) == CURLE_OK;
    if (!set) {
        curl_easy_cleanup(handle);
        return nullptr;
    }
    return handle;
}

YResult perform(CURL* handle, const char* url, std::string* answer, bool withHeaders)
{
    answer->clear();
    bool set = curl_easy_setopt(handle, CURLOPT_WRITEDATA, answer) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_HEADER, withHeaders ? 1L : 0L) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_UPLOAD, 0L) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_URL, url) == CURLE_OK;
    // libcurl's own message is not recorded: it may quote the URL, which can carry a
    // password.
    if (!set || curl_easy_perform(handle) != CURLE_OK) {
        answer->clear();
        return y::raise(Y_ERROR_FILE_NOT_FOUND, L"HTTP transfer failed");
    }
    return Y_OK;
}

} // namespace

YResult CiscoHttpGet(CURL** slot, const char* url, std::string* answer, bool withHeaders)
{
    Y_CHECK_NOT_NULL(url);
    Y_CHECK_NOT_NULL(answer);
    CURL* handle = slot != nullptr ? *slot : nullptr;
    if (handle == nullptr) {
        handle = makeHandle();
        if (handle == nullptr) return y::raise(Y_ERROR_FAILED, L"Could not create HTTP object");
        if (slot != nullptr) *slot = handle;
    }
    YResult result = perform(handle, url, answer, withHeaders);
    if (slot == nullptr) curl_easy_cleanup(handle);
    return result;
}

void CiscoHttpClose(CURL** slot)
{
    if (slot == nullptr || *slot == nullptr) return;
    curl_easy_cleanup(*slot);
    *slot = nullptr;
}

void CiscoHttpAppendEscaped(WipedText* target, const char* text)
{
    size_t length = strlen(text);
    char* encoded = curl_easy_escape(nullptr, text, static_cast<int>(length));
    if (encoded == nullptr) throw std::bad_alloc();
    *target += encoded;
    explicit_bzero(encoded, strlen(encoded)); // the text may be a password
    curl_free(encoded);
}
