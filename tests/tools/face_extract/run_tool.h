// Runs the face_extract program (its path comes in FACE_EXTRACT_TOOL) and collects what
// it prints. Free of GoogleTest.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace ytest {

struct ToolRun {
    int exitStatus = -1;
    std::string output; // standard output and standard error
};

// Arguments are quoted for the shell; none may hold a single quote.
inline ToolRun runFaceExtract(const std::vector<std::string>& arguments)
{
    std::string command = std::string("'") + FACE_EXTRACT_TOOL + "'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    command += " 2>&1";
    ToolRun run;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
    const int status = pclose(pipe);
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace ytest
