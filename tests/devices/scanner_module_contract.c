/* Compiled as C into the fake scanner modules: the contract header must stay valid C. */
#include "devices/ScannerModule.h"

size_t fakeScannerModuleNotifierSize(void)
{
    return sizeof(ScanNotifier);
}
