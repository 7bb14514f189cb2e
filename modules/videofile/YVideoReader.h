/* The video file reader: one video file opened for real-time playback (running mode)
 * or for stepping frame by frame (suspended mode), its frame size, rate and frame
 * count, and the current frame as a new image. Every function clears the calling
 * thread's error record first and records its failures there. */
#ifndef VIGILUX_MODULES_VIDEOFILE_YVIDEOREADER_H
#define VIGILUX_MODULES_VIDEOFILE_YVIDEOREADER_H

#include "core/YObject.h"
#include "images/YImage.h"

typedef HYObject HYVideoReader;

Y_BEGIN_C_DECLS

HYType YVideoReaderTypeDescriptor(void);

/* Opens in running mode: set up, not yet playing. -21 when the file is missing or not
 * a video; -1 for the other opening failures. */
YResult YVideoReaderOpen(const YWChar* fileName, HYVideoReader* pHReader);
/* Opens in suspended mode: each YVideoReaderSeekNextFrame shows the next frame. */
YResult YVideoReaderOpenSuspended(const YWChar* fileName, HYVideoReader* pHReader);
/* Running mode only: starts or stops playback. */
YResult YVideoReaderStart(HYVideoReader hReader);
YResult YVideoReaderStop(HYVideoReader hReader);
/* Suspended mode only: moves to the next frame; -15 after the last one. */
YResult YVideoReaderSeekNextFrame(HYVideoReader hReader);
/* The current frame as a new image (the caller frees it); in running mode *pHImage is
 * NULL with success while no frame has arrived yet. -14 when no frame comes later on;
 * -15 in running mode once playback has reached the end of the file. */
YResult YVideoReaderReadFrame(HYVideoReader hReader, HYImage* pHImage);

Y_END_C_DECLS

#endif
