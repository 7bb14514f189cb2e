// libjpeg's error handling for every JPEG operation: nothing is printed, and a fatal
// error returns to the operation's recovery point.
#include "images/formats/jpeg/YJpegLib.h"

namespace y::images::jpeg {
namespace {

// libjpeg's messages are formatted, as its output routine must, and then dropped: the
// operation reports its own result code and no codec writes to the console.
void dropMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, text);
}

[[noreturn]] void leaveToRecoveryPoint(j_common_ptr cinfo)
{
    cinfo->err->output_message(cinfo);
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->recovery, 1);
}

} // namespace

jpeg_error_mgr* useQuietErrorManager(ErrorManager* manager)
{
    jpeg_error_mgr* err = jpeg_std_error(&manager->pub);
    err->error_exit = leaveToRecoveryPoint;
    err->output_message = dropMessage;
    return err;
}

} // namespace y::images::jpeg
