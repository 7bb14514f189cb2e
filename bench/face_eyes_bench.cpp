// Roll refinement and eye location per face, in milliseconds: a drawn face 80 pixels
// wide on a 640 x 480 frame, turned by 7 degrees, and a face 2 pixels wide on a
// 4000 x 3000 frame (enlarged 36 and 84 times, of which only the part the patches read
// is made).
#include "biometrics/extractors/face/eyes/LocateEyes.h"
#include "biometrics/extractors/face/eyes/RefineFaceRoll.h"
#include "biometrics/extractors/face/eyes/eyes_blocks.h"   // the tests' default Eyes block
#include "biometrics/extractors/face/eyes/face_drawings.h" // and drawn faces
#include "images/YImageCopy.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

struct Scene {
    YUInt32 width, height;
    YInt32 faceX, faceY, faceSide;
};

constexpr Scene scenes[] = {{640, 480, 280, 200, 80}, {4000, 3000, 2000, 1500, 2}};

HYImage sceneImage(const Scene& scene)
{
    const std::vector<YByte> pixels =
        ytest::drawnPixels(scene.width, scene.height, scene.faceX + scene.faceSide / 2.0,
                           scene.faceY + scene.faceSide / 2.0, 7, ytest::symmetricFace(scene.faceSide));
    HYImage image = nullptr;
    YImageCreateFromData(ypfGrayscale, scene.width, scene.height, 0, 0, 0, scene.width, pixels.data(), &image);
    return image;
}

// Runs step(image, face) on the scene of the benchmark's argument, whose face is turned
// by 7 degrees.
template <typename Step>
void runOnScene(benchmark::State& state, const char* name, Step step)
{
    const Scene& scene = scenes[state.range(0)];
    HYImage image = sceneImage(scene);
    if (image == nullptr) {
        state.SkipWithError("image creation failed");
        return;
    }
    const YDetectedFace face = ytest::faceBox(scene.faceX, scene.faceY, scene.faceSide, 7);
    for (auto _ : state) {
        if (step(image, face) < 0) {
            state.SkipWithError(name);
            break;
        }
    }
    state.SetLabel(std::to_string(scene.faceSide) + " px face on " + std::to_string(scene.width) + "x" +
                   std::to_string(scene.height));
    YObjectFree(image);
}

void refineFaceRoll(benchmark::State& state)
{
    const EyesBlock eyes = ytest::defaultEyesBlock();
    runOnScene(state, "RefineFaceRoll failed", [&](HYImage image, const YDetectedFace& face) {
        YInt16 yaw = 0, pitch = 0, roll = face.Rotation.Roll;
        const YResult result = RefineFaceRoll(image, &face, &eyes, &yaw, &pitch, &roll);
        benchmark::DoNotOptimize(roll);
        return result;
    });
}

void locateEyes(benchmark::State& state)
{
    const EyesBlock eyes = ytest::defaultEyesBlock();
    runOnScene(state, "LocateEyes failed", [&](HYImage image, const YDetectedFace& face) {
        YEyePoint first{}, second{};
        YDouble firstConfidence = 0, secondConfidence = 0;
        const YResult result = LocateEyes(image, &face, 0, 0, face.Rotation.Roll, &eyes, &first, &second,
                                          &firstConfidence, &secondConfidence);
        benchmark::DoNotOptimize(first);
        return result;
    });
}

BENCHMARK(refineFaceRoll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(locateEyes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
