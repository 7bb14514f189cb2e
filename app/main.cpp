// The VigiluxWX program: the toolkit's entry creates the application object.
#include "app/VigiluxApp.h"

wxIMPLEMENT_APP(VigiluxApp);
