// face_cascades_convert: the detector's trained face tables from OpenCV's frontal-face
// cascade, written as C++ sources into data/face_cascades/.
//
//   face_cascades_convert <haarcascade_frontalface_default.xml> <output folder>
//   face_cascades_convert --measure <cascade.xml> <media folder> <face_truth.tsv>
//
// The first form writes the upright family's tables, rewrites the tilted family's from its
// row 1 as built into this program, and prints what the conversion chose; the second
// prints the measurements on which the fixed recipe below rests.
#include "RecipeMeasurement.h"
#include "FamilyTables.h"
#include "TableWriter.h"
#include "TiltedFamily.h"
#include "UprightConversion.h"
#include "data/face_cascades/FaceClassifierTable.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

namespace {

using namespace facecascades;

// The recipe. The first four values are measured with --measure on the marked stills
// (data/README.md) and rounded: the median deviation of OpenCV's detection windows (inner
// 22 x 22 pixels), the mean eye midpoint in them and 8 over the mean eye distance. Stages
// 15 to 24 are merged pairwise into 5, so that 20 stages remain; the last one asks for
// 60 percent of its largest sum instead of OpenCV's 58.
constexpr ConversionRecipe recipe{41.7, 11.45, 9.07, 0.905, 15, 0.60};

int convert(const std::string& cascadePath, const std::string& outDir)
{
    const HaarCascade cascade = readHaarCascade(cascadePath);
    const UprightTables tables = convertUprightCascade(cascade, recipe);
    writeUprightFamily(outDir, tables, "The upright frontal-face cascade (row 0), converted from OpenCV's.");
    // The tilted family comes from the trainer: its row 1 is kept as compiled in, and the
    // rows derived from it are derived again.
    writeTiltedFamily(outDir, cascadeOfRow(FaceClassifierTable[1]));
    writeFile(outDir + "/LICENSE.haarcascade_frontalface_default.txt",
              "The upright face tables in this folder are converted from OpenCV's\n"
              "haarcascade_frontalface_default.xml, distributed under this notice:\n" +
                  cascade.notice + "\n");

    std::cout << "upright cascade: " << cascade.stages.size() << " OpenCV stages into " << tables.stageCount
              << " stages of " << tables.calcFeatures.size() << " features\n";
    for (const std::string& note : tables.notes) std::cout << "  " << note << "\n";
    std::cout << "intervals limited to mean differences -236 to 236; clipped further: " << tables.clipped.size()
              << " of " << tables.calcFeatures.size() << "\n";
    for (const ClippedInterval& c : tables.clipped) {
        std::cout << "  stage " << c.stage << " feature " << c.feature << ": " << c.misplacedValues
                  << " differences vote the other way\n";
    }

    return 0;
}

int measure(const std::string& cascadePath, const std::string& mediaDir, const std::string& truthPath)
{
    const RecipeMeasurement m = measureRecipe(cascadePath, mediaDir, truthPath);
    std::printf("OpenCV found %d of %d marked faces\n", m.faces, m.marked);
    std::printf("median window deviation %.2f\n", m.deviation);
    std::printf("mean eye midpoint (%.2f, %.2f), eye distance %.3f: scale %.4f\n", m.eyeMidpointX, m.eyeMidpointY,
                m.eyeDistance, m.eyeDistance > 0 ? 8 / m.eyeDistance : 0.0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const std::string first = argc > 1 ? argv[1] : "";
        if (first == "--measure" && argc == 5) return measure(argv[2], argv[3], argv[4]);
        if (argc == 3 && first != "--measure") return convert(argv[1], argv[2]);
        std::cerr << "usage: face_cascades_convert <cascade.xml> <output folder>\n"
                     "       face_cascades_convert --measure <cascade.xml> <media folder> <face_truth.tsv>\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "face_cascades_convert: " << e.what() << "\n";
        return 1;
    }
}
