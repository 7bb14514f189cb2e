// The four parts of the template container, described once so that every container
// function treats them alike: their magics, their slots, the texts of their messages
// and the functions of their template types.
#pragma once

#include "biometrics/templates/YTemplate.h"

namespace y::templates {

// The parts in the order writers put them.
enum TemplatePartIndex { fingersPart, facesPart, irisesPart, palmsPart, templatePartCount };

struct TemplatePart {
    const char* magic;         // "YFT"
    HYObject YTemplate::*slot; // &YTemplate::fingers
    // A finger template's palm flag that the slot requires; -1 for the other types.
    int requiredPalmFlag;

    // Argument names of the functions over saved bytes and of the add functions.
    const YWChar* pointerName; // "pFingersTemplate"
    const YWChar* outName;     // "pHFingers"
    const YWChar* sourceName;  // "hSrcFingers"

    const YWChar* sizeBelowMinimum; // "fingersTemplateSize is less than minimal possible value"
    const YWChar* notThisKind;      // "pFingersTemplate does not specify a finger YFingerTemplate"
    const YWChar* sizeMismatch;     // "fingersTemplateSize value is not equal to finger YFingerTemplate stored size"
    const YWChar* moreThanOne;      // "More than one finger YFingerTemplate in a YTemplate"
    const YWChar* alreadyContains;  // "YTemplate already contains fingers"
    const YWChar* otherKind;        // "Can not add palm YFingerTemplate as fingers to the YTemplate"; NULL

    YResult (*check)(const void* pBuffer, YSizeType bufferSize);
    YResult (*createEmpty)(YTemplateFlags flags, HYObject* pHPart);
    // Builds the part from its saved bytes; with a container read info given, a
    // zero-filled read info of the part's type is hung on it and filled.
    YResult (*createFromMemory)(const void* pBuffer, YSizeType bufferSize, YTemplateFlags flags,
                                YTemplateReadInfo* pReadInfo, HYObject* pHPart);
    // Disposes, frees and clears the part's read info hung on the container's.
    void (*disposeReadInfo)(YTemplateReadInfo& readInfo);
    YResult (*clone)(HYObject hPart, HYObject* pHClone);
    YResult (*save)(HYObject hPart, void* pBuffer, YSizeType bufferSize, YTemplateFlags flags, YSizeType* pSize);
};

extern const TemplatePart templateParts[templatePartCount];

// The parts located in saved bytes, indexed as templateParts: NULL and 0 for an absent
// part.
struct LocatedParts {
    const void* bytes[templatePartCount] = {};
    YSizeType sizes[templatePartCount] = {};
};

// YTemplateGetPartsMem into one record; pHeader (may be NULL) receives the header
// fields.
YResult locateParts(const void* pBuffer, YSizeType bufferSize, YTemplateReadInfo* pHeader, LocatedParts* pParts);

} // namespace y::templates
