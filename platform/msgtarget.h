/* Message targets: a thread with a queue of posted messages of our own, in place of the
 * hidden windows through which scanner modules and the scanner bridge notify each
 * other. A target belongs to a class, registered by name with the procedure that runs
 * the target's messages; it has a title and one user-data word. Every target runs its
 * own thread, which takes the posted (message, wParam, lParam) in order and hands each
 * to the class's procedure: that thread is "the target's thread".
 *
 * Scanner modules are built apart from the program and never link it, so a target is
 * handed to them as a handle whose first field points to the operations of the system
 * that made it; a module posts, reads and writes the user data, and creates and
 * destroys targets of the program's classes through that table. A program that hosts
 * modules exports ScanMsgTargetSystem, which a module finds with
 * dlsym(RTLD_DEFAULT, SCAN_MSG_TARGET_SYSTEM_SYMBOL) when it holds no handle yet; a
 * module's own copy of this library has a registry of its own, with none of the
 * program's classes in it.
 *
 * The C part of this header is usable from C. */
#ifndef VIGILUX_PLATFORM_MSGTARGET_H
#define VIGILUX_PLATFORM_MSGTARGET_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ScanMsgTarget_ ScanMsgTarget;

/* A class's procedure: runs on the target's thread, one message at a time, in the order
 * the messages were posted. Its result is not read. */
typedef intptr_t (*ScanMsgProc)(ScanMsgTarget* target, uint32_t message, uintptr_t wParam, intptr_t lParam);

typedef struct ScanMsgTargetOps_ {
    /* Queues a message for the target's thread; nonzero when queued, 0 once the target
     * is being destroyed or when memory runs out (what lParam owns stays the caller's). */
    int32_t (*Post)(ScanMsgTarget* target, uint32_t message, uintptr_t wParam, intptr_t lParam);
    intptr_t (*GetUserData)(ScanMsgTarget* target);
    /* Sets the user-data word; returns the previous one. */
    intptr_t (*SetUserData)(ScanMsgTarget* target, intptr_t value);
    /* A new target of a registered class with its thread running; NULL when no class of
     * that name is registered or no thread can be started. */
    ScanMsgTarget* (*Create)(const char* className, const char* title);
    /* Runs the messages posted before the call, ends the target's thread and frees the
     * target; later posts are refused. From another thread it returns once all of that
     * is done; from the target's own thread (inside its procedure) the thread finishes
     * the queue and frees the target after the procedure returns. NULL does nothing. */
    void (*Destroy)(ScanMsgTarget* target);
} ScanMsgTargetOps;

/* The handle of a target. */
struct ScanMsgTarget_ {
    const ScanMsgTargetOps* Ops; /* the operations of the system that made the target */
    void* System;                /* that system's record of the target */
};

/* The operations of this copy of the library. */
typedef const ScanMsgTargetOps* (*ScanMsgTargetSystemProc)(void);
#define SCAN_MSG_TARGET_SYSTEM_SYMBOL "ScanMsgTargetSystem"
const ScanMsgTargetOps* ScanMsgTargetSystem(void);

/* What a procedure does with a message it does not handle: nothing; 0. */
intptr_t ScanMsgDefaultProc(ScanMsgTarget* target, uint32_t message, uintptr_t wParam, intptr_t lParam);

#ifdef __cplusplus
} /* extern "C" */

namespace platform {

// Registers a class; false when the name is empty or taken or the procedure is NULL.
bool registerTargetClass(const char* className, ScanMsgProc procedure);
// Forgets a class; false when it is not registered or targets of it still exist.
bool unregisterTargetClass(const char* className);

// The operations of ScanMsgTargetOps, for the program's own code.
ScanMsgTarget* createTarget(const char* className, const char* title);
void destroyTarget(ScanMsgTarget* target);
bool postMessage(ScanMsgTarget* target, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t targetUserData(ScanMsgTarget* target);
intptr_t setTargetUserData(ScanMsgTarget* target, intptr_t value);

// Whether the calling thread is the target's own.
bool onTargetThread(const ScanMsgTarget* target);

} // namespace platform
#endif

#endif
