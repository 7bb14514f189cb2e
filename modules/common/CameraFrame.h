// Handing a module's picture to the host: frame pixels cross the module boundary only
// by copy, through the host's image factory.
#pragma once

#include "devices/CameraModule.h"

// Copies image (pixels, format, size, stride and resolutions) into a new host image
// through createImage; the module keeps image.
YResult CameraDeliverImage(HYImage image, HYImage* pHImage, CameraCreateImageProc createImage);
