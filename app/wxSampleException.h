// The application's own exception: a failure of the application itself, such as a data
// directory it cannot create. Thrown and caught by pointer like the binding's.
#pragma once

#include "gui/wxYException.h"

class wxSampleException : public Yarvelle::wxYException {
public:
    explicit wxSampleException(const wxString& message) : wxYException(message) {}

    [[noreturn]] static void Raise(const wxString& message);
};
