// The current time on the scale of the engine's time stamps: the binding turns the
// engine's UTC ticks into wxDateTime values shifted so that their local reading is UTC,
// so ages are only right when "now" goes through the same shift.
#pragma once

#include <wx/datetime.h>

#include <functional>

// The instant now, on the scale of the engine's event time stamps.
wxDateTime EngineNow();

// A source of "now" on that scale (tests replace it).
using EngineClock = std::function<wxDateTime()>;
