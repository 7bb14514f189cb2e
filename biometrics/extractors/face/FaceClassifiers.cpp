/*
 * Builds cascade classifiers from rows of a trained table. The general routine creates one and
 * binds it to a row, and the frontal routine builds on it by adding the roll strip's image layout
 * and scale. In both, a scoped holder owns the classifier until the last step has succeeded, and
 * then ownership passes to the caller.
 */
#include "biometrics/extractors/face/FaceClassifiers.h"

#include "biometrics/extractors/face/eyes/RollChoice.h"
#include "core/YCheck.h"
#include "data/face_cascades/FaceClassifierTable.h"

#include <memory>

YResult CreateTableClassifier(const ClassifierDescriptor& row, YUInt32 width, YUInt32 height,
                              CascadeClassifier** ppClassifier)
{
    Y_CHECK_NOT_NULL(ppClassifier);
    *ppClassifier = nullptr;
    CascadeClassifier* created = nullptr;
    Y_RETURN_IF_FAILED(CascadeClassifierCreate(width, height, &created));
    // Takes ownership before the binding step, so a failure there frees the classifier.
    std::unique_ptr<CascadeClassifier, CascadeClassifierDelete> classifier(created);
    Y_RETURN_IF_FAILED(CascadeClassifierInit(classifier.get(), row.Angle, row.WindowWidth, row.WindowHeight,
                                             row.FeatureCount, row.StageCount, row.FeatureCounts, row.Thresholds,
                                             row.TotalErrors, row.CalcFeatures, row.HiddenFeatures, row.Scanner, 0,
                                             0));
    *ppClassifier = classifier.release();
    return Y_OK;
}

YResult CreateFrontalFaceClassifier(CascadeClassifier** ppClassifier)
{
    Y_CHECK_NOT_NULL(ppClassifier);
    CascadeClassifier* created = nullptr;
    Y_RETURN_IF_FAILED(CreateTableClassifier(FaceClassifierTable[0], rollStripWidth, rollTileSize, &created));
    std::unique_ptr<CascadeClassifier, CascadeClassifierDelete> classifier(created);
    // The same value serves as smallest scale, step and largest scale, which leaves a single
    // scale.
    Y_RETURN_IF_FAILED(CascadeClassifierSetImage(classifier.get(), rollStripIntegralWidth, rollStripIntegralHeight,
                                                 rollStripMarginX, rollStripMarginY, nullptr, rollStripScale,
                                                 rollStripScale, rollStripScale));
    *ppClassifier = classifier.release();
    return Y_OK;
}
