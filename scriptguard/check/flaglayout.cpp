// Built at configure time only, never into the program (cmake/QtPrivateChecks.cmake): the
// facts of Qt's private layout that the guard's watcher relies on when it writes a script's
// flag, as they were verified (Qt 6.4.2, 64-bit). Where one differs this fails to compile, and
// the guard is built without the write.

// Made to fail as on a Qt of another private layout, before the headers: it fails at once.
#ifdef QUORVEL_PRIVATE_QT_CHECK_FAILS
#error "made to fail, as on a Qt of another private layout"
#else

#include <private/qv4context_p.h>
#include <private/qv4engine_p.h>
#include <private/qv4identifiertable_p.h>
#include <private/qv4mm_p.h>
#include <private/qv4value_p.h>

#include <cstddef>
#include <type_traits>

// The flag is a variable of the script's own: a value in the locals of its context, found by
// walking the contexts out from the current one.
static_assert(sizeof(QV4::Value) == 8);
static_assert(QV4::Value::fromInt32(1).rawValue() == 0x0003800000000001ull);
static_assert(QV4::Value::fromInt32(0).rawValue() == 0x0003800000000000ull);
static_assert(sizeof(QV4::Heap::ExecutionContext) == 32);
static_assert(offsetof(QV4::Heap::ExecutionContext, outer) == 8);
static_assert(QV4::Heap::ExecutionContext::Type_BlockContext == 4);
static_assert(QV4::Heap::ExecutionContext::Type_CallContext == 5);
static_assert(offsetof(QV4::Heap::CallContext, locals) == 40);
static_assert(offsetof(QV4::Heap::CallContext, locals.size) == 40);
static_assert(offsetof(QV4::Heap::CallContext, locals.values) == 48);
static_assert(std::is_same_v<decltype(QV4::Heap::CallContext::locals.values[0]), QV4::Value &>);
// What the watcher reads of the collector while the GUI thread runs.
static_assert(offsetof(QV4::MemoryManager, usedSlotsAfterLastFullSweep) == 400);
static_assert(offsetof(QV4::MemoryManager, gcBlocked) == 408);
static_assert(std::is_same_v<decltype(QV4::MemoryManager::gcBlocked), bool>);

// What the guard calls of the engine there.
int main()
{
    QV4::ExecutionEngine *engine = nullptr;
    return engine && engine->identifierTable->asPropertyKey(QString()).isValid() ? 1 : 0;
}

#endif
