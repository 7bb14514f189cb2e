#include "modules/common/CameraList.h"

#include "core/YCheck.h"
#include "core/YErrors.h"

#include <cstring>

void CameraListReadLines(std::FILE* file, const CameraListLineProc& onLine)
{
    char line[CameraListMaxLine + 2]; // the kept characters, a line end and the terminator
    while (std::fgets(line, sizeof line, file) != nullptr) {
        size_t length = std::strlen(line);
        bool ended = length > 0 && line[length - 1] == '\n';
        // A line that did not fit: the rest of it up to its line end is not a new line.
        if (!ended && length > CameraListMaxLine) {
            line[CameraListMaxLine] = '\0';
            int c;
            while ((c = std::fgetc(file)) != EOF && c != '\n') {
            }
        }
        line[std::strcspn(line, "\r\n")] = '\0';
        if (!onLine(line)) return;
    }
}

YResult CameraListOpen(const char* const* paths, size_t pathCount, std::FILE** pFile)
{
    for (size_t i = 0; i < pathCount; ++i) {
        *pFile = std::fopen(paths[i], "r");
        if (*pFile != nullptr) return Y_OK;
    }
    return y::raise(Y_ERROR_FAILED, L"No camera list found");
}

int CameraListSplit(char* line, char** fields, int maxFields)
{
    int count = 0;
    fields[count++] = line;
    char* at = line;
    while (count < maxFields) {
        at += std::strcspn(at, " \t");
        if (*at == '\0') break;
        *at++ = '\0';
        fields[count++] = at;
    }
    return count;
}
