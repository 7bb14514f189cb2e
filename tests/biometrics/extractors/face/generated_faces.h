// Test, benchmark and fuzz-seed helper: generated grayscale face images whose faces the
// whole extraction pipeline accepts. A drawn symmetric face (eyes at its box's quarter
// points) with a seeded texture of many grey levels and a slow shading, so that its
// normalised face has the grey levels, the detail and the sharpness the quality measure
// asks for. Free of GoogleTest.
#pragma once

#include "biometrics/extractors/face/YFaceDetection.h"
#include "biometrics/extractors/face/eyes/face_drawings.h"

#include <cstdint>
#include <vector>

namespace ytest {

struct GeneratedFace {
    YUInt32 width = 320;
    YUInt32 height = 240;
    double centerX = 160; // centre of the face box
    double centerY = 120;
    double side = 150;    // face box side: the eyes lie side / 2 apart
    uint32_t seed = 1;
    // Rows of the face from this fraction of its side below the centre down are one flat
    // grey: a face with the grey levels but not the detail of a usable one.
    double flatFrom = 10;
};

// A small deterministic hash of a pixel position: the texture's noise.
inline int textureNoise(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<int>((h ^ (h >> 16)) % 49) - 24;
}

inline std::vector<YByte> generatedFacePixels(const GeneratedFace& face)
{
    const Drawing drawing = symmetricFace(face.side);
    std::vector<YByte> pixels = drawnPixels(face.width, face.height, face.centerX, face.centerY, 0, drawing);
    for (YUInt32 y = 0; y < face.height; ++y) {
        for (YUInt32 x = 0; x < face.width; ++x) {
            YByte& pixel = pixels[size_t(y) * face.width + x];
            if (y - face.centerY >= face.flatFrom * face.side) {
                pixel = 110;
                continue;
            }
            const int shading = static_cast<int>(30.0 * x / face.width) - 15;
            const int value = pixel + shading + textureNoise(x, y, face.seed);
            pixel = static_cast<YByte>(value < 0 ? 0 : value > 255 ? 255 : value);
        }
    }
    return pixels;
}

// Where the face's eyes are drawn (first the left one), rounded to pixels.
inline YFaceDetectionDetails generatedFaceEyes(const GeneratedFace& face)
{
    YFaceDetectionDetails details{};
    details.EyesAvailable = Y_TRUE;
    details.FirstEye = {static_cast<YInt32>(face.centerX - face.side / 4 + 0.5),
                        static_cast<YInt32>(face.centerY - face.side / 4 + 0.5)};
    details.SecondEye = {static_cast<YInt32>(face.centerX + face.side / 4 + 0.5), details.FirstEye.Y};
    details.FirstEyeConfidence = 100;
    details.SecondEyeConfidence = 100;
    return details;
}

// The same with the face box too (its rotation 0, confidence 80).
inline YFaceDetectionDetails generatedFaceDetails(const GeneratedFace& face)
{
    YFaceDetectionDetails details = generatedFaceEyes(face);
    details.FaceAvailable = Y_TRUE;
    details.Face.Rectangle = {static_cast<YInt32>(face.centerX - face.side / 2),
                              static_cast<YInt32>(face.centerY - face.side / 2), static_cast<YInt32>(face.side),
                              static_cast<YInt32>(face.side)};
    details.Face.Confidence = 80;
    return details;
}

} // namespace ytest
