// Roll refinement and eye location per face, in milliseconds: a drawn face 80 pixels
// wide on a 640 x 480 frame, turned by 7 degrees, and a face 2 pixels wide on a
// 4000 x 3000 frame (enlarged 36 and 84 times, of which only the part the patches read
// is made).
#include "biometrics/extractors/face/eyes/LocateEyes.h"
#include "biometrics/extractors/face/eyes/RefineFaceRoll.h"
#include "biometrics/extractors/face/eyes/face_drawings.h" // the tests' drawn faces
#include "images/YImageCopy.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct Scene {
    YUInt32 width, height;
    YInt32 faceX, faceY, faceSide;
};

constexpr Scene scenes[] = {{640, 480, 280, 200, 80}, {4000, 3000, 2000, 1500, 2}};

EyesBlock defaultEyes()
{
    EyesBlock eyes{};
    eyes.UseRadialSymmetry = Y_TRUE;
    eyes.ObserveX = 63;
    eyes.ObserveY = 42;
    eyes.MinRadius = 10;
    eyes.MaxRadius = 12;
    eyes.RsvThreshold = 200000;
    eyes.RsaThreshold = 0.15707964f;
    eyes.RscThreshold = 0.13f;
    return eyes;
}

HYImage sceneImage(const Scene& scene)
{
    const std::vector<YByte> pixels =
        ytest::drawnPixels(scene.width, scene.height, scene.faceX + scene.faceSide / 2.0,
                           scene.faceY + scene.faceSide / 2.0, 7, ytest::symmetricFace(scene.faceSide));
    HYImage image = nullptr;
    YImageCreateFromData(ypfGrayscale, scene.width, scene.height, 0, 0, 0, scene.width, pixels.data(), &image);
    return image;
}

void label(benchmark::State& state, const Scene& scene)
{
    state.SetLabel(std::to_string(scene.faceSide) + " px face on " + std::to_string(scene.width) + "x" +
                   std::to_string(scene.height));
}

void refineFaceRoll(benchmark::State& state)
{
    const Scene& scene = scenes[state.range(0)];
    HYImage image = sceneImage(scene);
    if (image == nullptr) {
        state.SkipWithError("image creation failed");
        return;
    }
    const EyesBlock eyes = defaultEyes();
    const YDetectedFace face = ytest::faceBox(scene.faceX, scene.faceY, scene.faceSide);
    for (auto _ : state) {
        YInt16 yaw = 0, pitch = 0, roll = 0;
        if (RefineFaceRoll(image, &face, &eyes, &yaw, &pitch, &roll) < 0) {
            state.SkipWithError("RefineFaceRoll failed");
            break;
        }
        benchmark::DoNotOptimize(roll);
    }
    label(state, scene);
    YObjectFree(image);
}

void locateEyes(benchmark::State& state)
{
    const Scene& scene = scenes[state.range(0)];
    HYImage image = sceneImage(scene);
    if (image == nullptr) {
        state.SkipWithError("image creation failed");
        return;
    }
    const EyesBlock eyes = defaultEyes();
    const YDetectedFace face = ytest::faceBox(scene.faceX, scene.faceY, scene.faceSide, 7);
    for (auto _ : state) {
        YEyePoint first{}, second{};
        YDouble firstConfidence = 0, secondConfidence = 0;
        if (LocateEyes(image, &face, 0, 0, 7, &eyes, &first, &second, &firstConfidence, &secondConfidence) < 0) {
            state.SkipWithError("LocateEyes failed");
            break;
        }
        benchmark::DoNotOptimize(first);
    }
    label(state, scene);
    YObjectFree(image);
}

BENCHMARK(refineFaceRoll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(locateEyes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
