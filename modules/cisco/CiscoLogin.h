// The Cisco camera's HTTP login: the camera streams only to a session id that a login
// with the user's password obtains, and forgets it at the logout.
#pragma once

#include "core/YTypes.h"

#include <curl/curl.h>

constexpr size_t CiscoSessionIdSize = 128;

// One camera's login: the easy handle its requests share and the session id.
struct CiscoLoginState {
    CURL* http = nullptr;
    char sessionId[CiscoSessionIdSize] = {};
};

// Logs in to the camera at url (its HTTP base URL without a trailing "/"), then asks
// for its streaming and SRTP key settings as the camera expects before it streams.
// The user name, password and session id go into the queries percent-encoded. A
// failure ("Login failed", "Invalid login", -1; "HTTP transfer failed", -21) leaves the
// state empty.
YResult CiscoLogin(CiscoLoginState* state, const char* url, const char* userName, const char* password);

// Ends the session at the camera, then cleans up the handle and forgets the session id.
// Returns the logout request's result.
YResult CiscoLogout(CiscoLoginState* state, const char* url);

// Checks a login answer (headers and body) and takes its session id: the answer must
// contain ">Success<" ("Login failed", -1) and "sessionID: " ("Invalid login", -1); the
// id is the text after that name up to the first CR, LF or end of text, within
// CiscoSessionIdSize characters of the name's start.
YResult CiscoReadLoginAnswer(const char* answer, char (&sessionId)[CiscoSessionIdSize]);
