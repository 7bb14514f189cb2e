#include "support/ffmpeg_tool.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace ytest {

bool makeWithFfmpeg(const std::string& output, const std::string& arguments)
{
    namespace fs = std::filesystem;
    if (fs::exists(output)) return true;
    std::error_code ignored;
    fs::create_directories(fs::path(output).parent_path(), ignored);
    // The extension stays last, so that the tool picks the container by it.
    fs::path target(output);
    std::string partial = (target.parent_path() / (".partial-" + std::to_string(::getpid()) + "-" +
                                                    target.filename().string()))
                              .string();
    std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments + " '" + partial + "'";
    if (std::system(command.c_str()) != 0) {
        fs::remove(partial, ignored);
        std::fprintf(stderr, "could not make %s with: %s\n", output.c_str(), command.c_str());
        return false;
    }
    fs::rename(partial, output, ignored);
    return !ignored && fs::exists(output);
}

} // namespace ytest
