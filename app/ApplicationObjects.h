// The objects the whole program shares: the one engine wrapper and the pool of subject-id
// strings under which templates enter the engine's watch list.
#pragma once

#include <wx/string.h>

namespace Yarvelle::Surveillance {
class wxYSurveillance;
}

// The engine wrapper; null before SetSurveillance.
Yarvelle::Surveillance::wxYSurveillance* GetSurveillance();
// Installs the engine wrapper, which the program then owns; the one installed before is
// deleted (unless it is the same one). It is deleted at the latest at process exit.
void SetSurveillance(Yarvelle::Surveillance::wxYSurveillance* surveillance);

// A string with that subject id that stays at its address until the process ends: the
// engine's best matches point at the id a template was added with, for as long as the
// engine holds the template, and the engine wrapper lives until process exit.
const wxString* KeepSubjectId(const wxString& subjectId);
