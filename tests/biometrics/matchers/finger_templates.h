// Saved finger and palm templates for the finger template matcher's tests, fuzz target
// and benchmark: records from the record builders of finger_minutiae_pairs.h at chosen
// positions, composed into "YFT" and "YPT" templates; a ten-finger set with its noisy
// copy (each finger seen again) and an impostor set.
#pragma once

#include "biometrics/matchers/finger_minutiae_pairs.h"
#include "biometrics/templates/YFingerTemplate.h"
#include "biometrics/templates/saved_bytes.h"

#include <vector>

namespace ytest {

using SavedBytes = std::vector<YByte>;

inline SavedBytes savedTemplate(bool palm, const std::vector<SavedBytes>& records)
{
    std::vector<const void*> addresses;
    std::vector<YSizeType> sizes;
    for (const SavedBytes& record : records) {
        addresses.push_back(record.data());
        sizes.push_back(record.size());
    }
    const auto count = static_cast<YInt32>(records.size());
    YSizeType size = 0;
    EXPECT_EQ(YFingerTemplateCalculateSize(palm ? Y_TRUE : Y_FALSE, count, sizes.data(), &size), 0);
    SavedBytes bytes(size);
    EXPECT_EQ(YFingerTemplateSaveMem(palm ? Y_TRUE : Y_FALSE, count, addresses.data(), sizes.data(), bytes.data(),
                                     size, &size),
              0);
    return bytes;
}

// A finger record of count minutiae from seed at a finger position (0-10).
inline SavedBytes fingerRecordAt(YInt32 position, uint64_t seed, int count = 40)
{
    return savedMinutiaeRecord(fingerMinutiae(seed, count), SavedRecordShape{false, 255, true, position});
}

// Fingers 1-10 of one person (seed), as first seen and as seen again.
struct TenFingers {
    SavedBytes enrolled;
    SavedBytes seenAgain;
};

inline TenFingers tenFingerTemplates(uint64_t seed, int minutiaCount = 40)
{
    std::vector<SavedBytes> enrolled, seenAgain;
    for (YInt32 position = 1; position <= 10; ++position) {
        const std::vector<YFingerMinutia> minutiae = fingerMinutiae(seed * 100 + position, minutiaCount);
        const SavedRecordShape shape{false, 255, true, position};
        enrolled.push_back(savedMinutiaeRecord(minutiae, shape));
        seenAgain.push_back(
            savedMinutiaeRecord(noisyCopy(minutiae, seed * 100 + position + 50, fingerImageSize - 1), shape));
    }
    return {savedTemplate(false, enrolled), savedTemplate(false, seenAgain)};
}

// A palm record of palm minutiae crowded as a palm print's are, at a palm position.
inline SavedBytes palmRecordAt(YInt32 position, const std::vector<YFingerMinutia>& minutiae)
{
    return savedMinutiaeRecord(minutiae, SavedRecordShape{true, 255, true, position});
}

} // namespace ytest
