// The Cisco module's HTTP client over libcurl: GET requests whose answer text is
// gathered in memory, on an easy handle that a camera keeps between its requests.
#pragma once

#include "core/YTypes.h"
#include "modules/cisco/WipedText.h"

#include <curl/curl.h>

#include <string>

// The longest answer taken; a longer one fails the transfer.
constexpr size_t CiscoHttpMaxAnswer = 1024 * 1024;
// A camera that does not connect or answer in time fails the request (seconds).
constexpr long CiscoHttpConnectTimeout = 5;
constexpr long CiscoHttpTransferTimeout = 10;

// GETs url into answer (its response headers first when withHeaders). With a slot the
// slot's handle is used (made when the slot is empty, then kept there); without one a
// handle is made for the request and cleaned up after it. Only http:// and https:// are
// spoken, redirections included. A failed transfer: "HTTP transfer failed", -21; no
// handle: "Could not create HTTP object", -1.
YResult CiscoHttpGet(CURL** slot, const char* url, std::string* answer, bool withHeaders);

// Cleans up the slot's handle and empties the slot (an empty slot does nothing).
void CiscoHttpClose(CURL** slot);

// Appends text percent-encoded for a URL's query (every byte but letters, digits and
// "-._~"), so that no byte of it can end or change the query. Encoding takes at most
// three times the text's length.
void CiscoHttpAppendEscaped(WipedText* target, const char* text);
