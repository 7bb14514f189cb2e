/*
 * Makes face-free grayscale pictures, either by degrading a given picture or by drawing text on a
 * blank page. Both ways work in OpenCV matrices and end in grayImageOf, which copies the pixels
 * into a GrayImage of its own. Randomness comes from the caller's key.
 */
#include "SyntheticNegatives.h"

#include "tools/face_cascades/training/FaintCopy.h"
#include "tools/face_cascades/training/TrainingRandom.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace facecascades {

namespace {

GrayImage grayImageOf(const cv::Mat& gray)
{
    GrayImage image{gray.cols, gray.rows, {}};
    image.pixels.reserve(static_cast<size_t>(gray.cols) * static_cast<size_t>(gray.rows));
    // Goes row by row because a matrix may have padding between rows, while GrayImage is packed.
    for (int y = 0; y < gray.rows; ++y) image.pixels.insert(image.pixels.end(), gray.ptr(y), gray.ptr(y) + gray.cols);
    return image;
}

// A word has 1 to 9 characters. Letters repeated in the string are drawn more often.
std::string randomWord(TrainingRandom& random)
{
    static const std::string letters = "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzeeeaaoiinnrrsstt"
                                       "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,;:-()'!?%&/";
    std::string word;
    const int length = 1 + random.below(9);
    for (int i = 0; i < length; ++i) word += letters[static_cast<size_t>(random.below(static_cast<int>(letters.size())))];
    return word;
}

} // namespace

GrayImage cameraLikeCopy(const GrayImage& picture, double contrast, double noise, int quality, uint64_t key)
{
    GrayImage faint = faintNoisyCopy(picture, contrast, noise, key);
    // The matrix only borrows faint's pixels, so faint must live until the encoding is done.
    const cv::Mat pixels(faint.height, faint.width, CV_8UC1, faint.pixels.data());
    std::vector<uint8_t> jpeg;
    cv::imencode(".jpg", pixels, jpeg, {cv::IMWRITE_JPEG_QUALITY, quality});
    return grayImageOf(cv::imdecode(jpeg, cv::IMREAD_GRAYSCALE));
}

GrayImage printedTextPage(int width, int height, uint64_t key)
{
    static const int fonts[] = {cv::FONT_HERSHEY_SIMPLEX, cv::FONT_HERSHEY_PLAIN,   cv::FONT_HERSHEY_DUPLEX,
                                cv::FONT_HERSHEY_COMPLEX, cv::FONT_HERSHEY_TRIPLEX, cv::FONT_HERSHEY_COMPLEX_SMALL};
    // The page depends on the order of the draws: adding, removing or moving one changes the page
    // that a given key yields.
    TrainingRandom random(0x7072696e74ULL, key);
    // Paper is at least 170 and ink at most 89, so the ink is always at least 81 levels darker.
    const int paper = 170 + random.below(86), ink = random.below(90);
    cv::Mat page(height, width, CV_8UC1, cv::Scalar(paper));
    const int font = fonts[random.below(6)] | (random.below(4) == 0 ? cv::FONT_ITALIC : 0);
    // Letters of 5 to 48 pixels: at the larger sizes a line's letters fill a window.
    const int letterHeight = static_cast<int>(std::lround(5.0 * std::pow(48.0 / 5.0, random.uniform())));
    const double scale = cv::getFontScaleFromHeight(font, letterHeight, 1);
    // Letters of 14 pixels or less keep strokes of 1, and no number is drawn for them.
    const int thickness = 1 + (letterHeight > 14 ? random.below(3) : 0);
    const int lineHeight = static_cast<int>(letterHeight * random.uniform(1.4, 2.2)) + 1;
    // The max keeps the bound at 1 or more for pages narrower than 8 pixels.
    const int margin = random.below(std::max(width / 8, 1));
    for (int baseline = margin / 2 + letterHeight; baseline < height; baseline += lineHeight) {
        int x = margin;
        while (x < width) {
            const std::string word = randomWord(random);
            int base = 0;
            const cv::Size size = cv::getTextSize(word, font, scale, thickness, &base);
            cv::putText(page, word, {x, baseline}, font, scale, cv::Scalar(ink), thickness, cv::LINE_AA);
            // The gap scales with the letters, and the added 1 makes x advance every time, so the
            // loop ends. The last word may run over the right edge, where it is cut off.
            x += size.width + static_cast<int>(letterHeight * random.uniform(0.3, 0.8)) + 1;
        }
    }
    const double blur = random.uniform(0.3, 1.2);
    // A kernel size of zero lets OpenCV derive it from the blur's sigma.
    cv::GaussianBlur(page, page, {0, 0}, blur);
    return grayImageOf(page);
}

} // namespace facecascades
