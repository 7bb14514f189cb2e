/*
 * Throws a heap-allocated exception by pointer, so handlers must catch a pointer.
 */
#include "app/wxSampleException.h"

void wxSampleException::Raise(const wxString& message)
{
    throw new wxSampleException(message);
}
