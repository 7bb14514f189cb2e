// The process-wide next client port, open to tests that walk the port range.
#pragma once

#include "core/YTypes.h"

YInt32 RtpNextClientPort();
void RtpSetNextClientPort(YInt32 port);
