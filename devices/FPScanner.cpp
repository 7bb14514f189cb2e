// The fingerprint scanner type: creation over a bridge scanner, freeing, the client
// callbacks and what the bridge scanner reports, start and stop.
#include "devices/FPScannerInternal.h"

#include "core/YCheck.h"
#include "core/YMemory.h"
#include "core/YObjectInternal.h"
#include "core/YStrings.h"
#include "devices/DeviceFlags.h"

#include <mutex>
#include <utility>

using y::devices::loadFlag;
using y::devices::scannerOf;
using y::devices::storeFlag;

namespace {

constexpr YSingle scannerResolution = 500; // pixels per inch

// Guards the client callbacks of every scanner: clients set them while the scanner
// modules' threads read them. Never held while a callback runs.
std::mutex callbacksLock;

// Copies a callback and its parameter together under the lock. The arguments are references on
// purpose: passed by value, they would be read before the lock is taken, and a callback could be
// paired with another one's parameter.
template <typename Callback>
std::pair<Callback, void*> callbackOf(const Callback& callback, void* const& parameter)
{
    std::lock_guard guard(callbacksLock);
    return {callback, parameter};
}

const YWChar* idOf(const FPScanner* scanner) { return scanner->Id != nullptr ? scanner->Id : L""; }

void FPScannerFree(HYObject hScanner)
{
    // Also runs for a scanner whose creation failed halfway, when BridgeHandle may still be null
    // and Id unset. Capturing is stopped before the bridge scanner is released, and the instance
    // goes last because the steps above read its fields.
    FPScanner* scanner = scannerOf(hScanner);
    if (scanner->BridgeHandle != nullptr) {
        if (loadFlag(scanner->IsCapturing)) ScannerBridgeStopCapturing(scanner->BridgeHandle);
        ScannerBridgeReleaseScanner(scanner->BridgeHandle);
    }
    YMemFree(scanner->Id);
    YObjectFreeInstance(hScanner);
}

// Checks the handle, refuses a removed scanner and stores a callback with its parameter.
template <typename Callback>
YResult setCallback(HFPScanner hScanner, Callback FPScanner::*callbackField, void* FPScanner::*parameterField,
                    Callback callback, void* parameter)
{
    YErrorClear();
    Y_CHECK_HANDLE(hScanner, FPScannerTypeDescriptor());
    FPScanner* scanner = scannerOf(hScanner);
    if (loadFlag(scanner->IsRemoved)) return y::raise(Y_ERROR_INVALID_OPERATION, L"Scanner is removed");
    // Both fields change under one lock, so callbackOf sees either the old pair or the new one. A
    // scanner thread that has already copied the old pair may still call it after this returns, so
    // the old parameter has to outlive such a call.
    std::lock_guard guard(callbacksLock);
    scanner->*callbackField = callback;
    scanner->*parameterField = parameter;
    return Y_OK;
}

// Callers store the new IsCapturing value first, so a callback that asks FPScannerIsCapturing gets
// the state it is being told about. The lock is already released, which lets the callback set
// callbacks itself.
void notifyCapturingChanged(FPScanner* scanner)
{
    auto [callback, parameter] = callbackOf(scanner->CapturingChanged, scanner->CapturingChangedParameter);
    if (callback != nullptr) callback(&scanner->base, parameter);
}

template <typename BridgeStart>
YResult startCapturing(HFPScanner hScanner, BridgeStart bridgeStart)
{
    // Shared by both start functions, which differ only in the bridge call. The flag is set after
    // the bridge has started, so a failed start leaves the scanner marked as not capturing and
    // sends no notification.
    YErrorClear();
    Y_CHECK_HANDLE(hScanner, FPScannerTypeDescriptor());
    FPScanner* scanner = scannerOf(hScanner);
    if (loadFlag(scanner->IsRemoved)) return y::raise(Y_ERROR_INVALID_OPERATION, L"Scanner is removed");
    if (loadFlag(scanner->IsCapturing)) return y::raise(Y_ERROR_INVALID_OPERATION, L"Scanner is already capturing");
    if (bridgeStart(scanner->BridgeHandle) < 0) return y::raise(Y_ERROR_FAILED);
    storeFlag(scanner->IsCapturing, Y_TRUE);
    notifyCapturingChanged(scanner);
    return Y_OK;
}

} // namespace

// Ties FPScannerFree to the type, which is how YObjectFree comes to release the bridge scanner.
Y_DEFINE_TYPE(FPScanner, YObjectTypeDescriptor, Y_FALSE, FPScanner, FPScannerFree, 0, nullptr, nullptr)

namespace y::devices {

void markRemoved(HFPScanner hScanner)
{
    storeFlag(scannerOf(hScanner)->IsCapturing, Y_TRUE);
    storeFlag(scannerOf(hScanner)->IsRemoved, Y_TRUE);
}

} // namespace y::devices

extern "C" {

YResult FPScannerCreate(const YWChar* id, HFPScanner* pHScanner)
{
    Y_CHECK_NOT_NULL(id);
    Y_CHECK_NOT_NULL(pHScanner);
    *pHScanner = nullptr;
    HYObject hScanner = nullptr;
    Y_RETURN_IF_FAILED(YObjectCreateInstance(FPScannerTypeDescriptor(), &hScanner));
    FPScanner* scanner = scannerOf(hScanner);
    YResult result = Y_OK;
    // The order matters: callbacks are registered only if opening succeeded, since the second call
    // needs the handle from the first. The bridge gets the FPScanner itself as owner, and the
    // callbacks below cast it back to that type.
    if (ScannerBridgeOpenScanner(id, &scanner->BridgeHandle) < 0 ||
        ScannerBridgeSetCallbacks(scanner->BridgeHandle, scanner, FPScannerImageCallback, FPScannerProgressCallback,
                                  FPScannerStatusCallback) < 0)
        result = y::raise(Y_ERROR_FAILED);
    if (result >= 0) result = YStringDuplicateW(id, &scanner->Id);
    if (result < 0) {
        // The owner is not set yet, so the generic free reaches FPScannerFree, which copes with a
        // partly filled scanner.
        YObjectFree(hScanner); // releases the bridge scanner
        return result;
    }
    // The scanner becomes its own owner only once nothing can fail any more. From here on it is
    // freed through destroyDevice, which clears the owner first.
    hScanner->owner = hScanner;
    *pHScanner = hScanner;
    return Y_OK;
}

int32_t FPScannerImageCallback(void* owner, int32_t width, int32_t height, intptr_t pixels)
{
    FPScanner* scanner = static_cast<FPScanner*>(owner);
    auto [callback, parameter] = callbackOf(scanner->ImageScanned, scanner->ImageScannedParameter);
    // Without a client callback the scan is dropped before any image object is made, and the
    // bridge is told 0.
    if (callback == nullptr) return 0;
    // The module's buffer, wrapped for the callback's duration only.
    HYImage hImage = nullptr;
    YResult result = YImageCreateWrapper(ypfGrayscale, static_cast<YUInt32>(width), static_cast<YUInt32>(height),
                                         static_cast<YUInt32>(width), scannerResolution, scannerResolution,
                                         reinterpret_cast<void*>(pixels), Y_FALSE, &hImage);
    // A wrapper that cannot be made is reported to the bridge as the negative result, and the
    // client is not called.
    if (result < 0) return result;
    callback(&scanner->base, hImage, parameter);
    // The image is freed as soon as the callback returns, so a client that needs the pixels later
    // has to copy them during the call.
    YObjectFree(hImage);
    return 0;
}

int32_t FPScannerProgressCallback(void* owner, int32_t code)
{
    FPScanner* scanner = static_cast<FPScanner*>(owner);
    // Starts as a null pair and is filled only for codes 3 and 4. Code 5, for example, leaves it
    // null and returns 0. Unlike the image callback, this one hands the client's own result back
    // to the bridge.
    std::pair<FPScannerProgressCodeCallback, void*> callback{};
    if (code == 3) callback = callbackOf(scanner->ProgressCode3, scanner->ProgressCode3Parameter);
    if (code == 4) callback = callbackOf(scanner->ProgressCode4, scanner->ProgressCode4Parameter);
    // Other codes, and codes without a callback, mean nothing to the client.
    if (callback.first == nullptr) return 0;
    return callback.first(&scanner->base, callback.second);
}

// Accepts each status report and does nothing with it; it exists because it is registered with the
// bridge alongside the other two callbacks.
int32_t FPScannerStatusCallback(void* /*owner*/, int32_t /*code*/)
{
    return 0;
}

YResult FPScannerGetIdW(HFPScanner hScanner, YWChar* szValue)
{
    YErrorClear();
    Y_CHECK_HANDLE(hScanner, FPScannerTypeDescriptor());
    // No buffer length is taken, so the caller has to provide room for the whole id. A scanner
    // without an id gives an empty text.
    return YStringCopyW(idOf(scannerOf(hScanner)), szValue);
}

YResult FPScannerGetIdA(HFPScanner hScanner, char* szValue)
{
    YErrorClear();
    Y_CHECK_HANDLE(hScanner, FPScannerTypeDescriptor());
    // The narrow form is UTF-8, so an id with characters outside ASCII needs more bytes than it
    // has characters.
    return YStringWToUtf8(idOf(scannerOf(hScanner)), szValue);
}

YResult FPScannerIsCapturing(HFPScanner hScanner, YBool* pValue)
{
    YErrorClear();
    Y_CHECK_HANDLE(hScanner, FPScannerTypeDescriptor());
    Y_CHECK_NOT_NULL(pValue);
    *pValue = loadFlag(scannerOf(hScanner)->IsCapturing);
    return Y_OK;
}

YResult FPScannerSetIsCapturingChangedCallback(HFPScanner hScanner, FPScannerCapturingChangedCallback callback,
                                               void* parameter)
{
    return setCallback(hScanner, &FPScanner::CapturingChanged, &FPScanner::CapturingChangedParameter, callback,
                       parameter);
}

YResult FPScannerSetProgressCode3Callback(HFPScanner hScanner, FPScannerProgressCodeCallback callback, void* parameter)
{
    return setCallback(hScanner, &FPScanner::ProgressCode3, &FPScanner::ProgressCode3Parameter, callback, parameter);
}

YResult FPScannerSetProgressCode4Callback(HFPScanner hScanner, FPScannerProgressCodeCallback callback, void* parameter)
{
    return setCallback(hScanner, &FPScanner::ProgressCode4, &FPScanner::ProgressCode4Parameter, callback, parameter);
}

YResult FPScannerSetImageScannedCallback(HFPScanner hScanner, FPScannerImageScannedCallback callback, void* parameter)
{
    return setCallback(hScanner, &FPScanner::ImageScanned, &FPScanner::ImageScannedParameter, callback, parameter);
}

YResult FPScannerStartCapturing(HFPScanner hScanner)
{
    return startCapturing(hScanner, ScannerBridgeStartCapturing);
}

YResult FPScannerStartCapturingEx(HFPScanner hScanner)
{
    // Fits the bridge's two-argument start to the one-argument call that startCapturing makes,
    // with the second argument fixed at 0.
    return startCapturing(hScanner, [](ScannerImpl* handle) { return ScannerBridgeStartCapturingEx(handle, 0); });
}

YResult FPScannerStopCapturing(HFPScanner hScanner)
{
    YErrorClear();
    Y_CHECK_HANDLE(hScanner, FPScannerTypeDescriptor());
    FPScanner* scanner = scannerOf(hScanner);
    // Stopping a scanner that is not capturing succeeds and sends no notification, so repeated
    // stops are harmless to the client.
    if (!loadFlag(scanner->IsCapturing)) return Y_OK;
    // Cleared before the bridge call, so a second stop that arrives while the bridge is still
    // stopping returns at the check above. The client is notified only after the bridge call has
    // returned.
    storeFlag(scanner->IsCapturing, Y_FALSE);
    ScannerBridgeStopCapturing(scanner->BridgeHandle); // its result tells the client nothing more
    notifyCapturingChanged(scanner);
    return Y_OK;
}

} // extern "C"
