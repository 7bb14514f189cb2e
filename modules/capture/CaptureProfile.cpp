#include "modules/capture/CaptureProfile.h"

// Weak, so that a camera module's own definition takes its place.
[[gnu::weak]] const CaptureProfile& moduleCaptureProfile = directShowCaptureProfile;
