// The per-user data directory that holds the configuration file and the watch-list
// database, and the configuration over that file.
//
// The directory is $XDG_DATA_HOME (when it is an absolute path; else ~/.local/share),
// then "Yarvelle", then the application name with every "WX" removed ("VigiluxWX" gives
// "Vigilux"). Directories the program creates there are private to the user (0700), and
// so are the files it writes (0600).
#pragma once

#include <wx/string.h>

// Computes and creates the data directory, then creates the configuration. A directory
// that cannot be created is reported through the toolkit's log, once, naming the path,
// and the working directory is used instead. Never throws.
void InitializeDataDirectory();

// Creates the configuration over "<application name>.cfg" in the data directory and
// installs it as the toolkit's current configuration (a configuration installed before
// is deleted, which writes it).
void CreateConfig();

// Takes the current configuration out of the toolkit and deletes it, which writes its
// file when it changed.
void DeleteConfig();

// The data directory; empty before InitializeDataDirectory ran.
wxString GetDataDirectory();

// The application name that names the directory and the configuration file: the
// toolkit's (by default the program's file name).
wxString GetApplicationName();
