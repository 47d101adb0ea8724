// Built at configure time only, never into the program (cmake/QtPrivateChecks.cmake): the
// facts of Qt's private layout that the guard's hold-back reads when it keeps a run of a
// description's for later, as they were verified (Qt 6.4.2, 64-bit): the function, `this`,
// new.target and arguments of the frame the engine entered, the scope the function was made in
// and the page's context of that scope. Where one differs this fails to compile, and the guard
// is built without the hold-back.

// Made to fail as on a Qt of another private layout, before the headers: it fails at once.
#ifdef QUORVEL_PRIVATE_QT_CHECK_FAILS
#error "made to fail, as on a Qt of another private layout"
#else

#include <private/qjsvalue_p.h>
#include <private/qqmlcontextdata_p.h>
#include <private/qv4functionobject_p.h>
#include <private/qv4qmlcontext_p.h>
#include <private/qv4stackframe_p.h>

#include <cstddef>
#include <type_traits>

using namespace QV4;

// The frame: where its call's values lie, and what kind of frame it is.
static_assert(std::is_standard_layout_v<CppStackFrameBase>);
static_assert(offsetof(CppStackFrameBase, parent) == 0);
static_assert(offsetof(CppStackFrameBase, v4Function) == 8);
static_assert(offsetof(CppStackFrameBase, originalArgumentsCount) == 16);
static_assert(offsetof(CppStackFrameBase, jsFrame) == 32);
static_assert(offsetof(CppStackFrameBase, originalArguments) == 40);
static_assert(offsetof(CppStackFrameBase, kind) == 80);
static_assert(std::is_same_v<decltype(CppStackFrameBase::jsFrame), CallData *>);
static_assert(std::is_base_of_v<CppStackFrame, JSTypesStackFrame>);
static_assert(sizeof(JSTypesStackFrame) == sizeof(CppStackFrameBase));
static_assert(offsetof(CallData, function) == 0);
static_assert(offsetof(CallData, thisObject) == 24);
static_assert(offsetof(CallData, newTarget) == 32);
static_assert(offsetof(CallData, args) == 48);
static_assert(std::is_same_v<decltype(&CppStackFrame::thisObject), ReturnedValue (CppStackFrame::*)() const>);

// The function's scope, out to the page's context.
static_assert(offsetof(Heap::FunctionObject, scope) == 24);
static_assert(offsetof(Heap::ExecutionContext, outer) == 8);
static_assert(offsetof(Heap::ExecutionContext, activation) == 16);
static_assert(Heap::ExecutionContext::Type_QmlContext == 3);
static_assert(offsetof(Heap::QQmlContextWrapper, context) == 32);
static_assert(sizeof(QQmlContextData) == 200);
static_assert(std::is_same_v<decltype(&QQmlContextData::asQQmlContext), QQmlContext *(QQmlContextData::*)()>);

// A value of the engine's as a QJSValue.
static_assert(sizeof(QJSValue) == sizeof(quintptr));
static_assert(std::is_same_v<decltype(&QJSValuePrivate::fromReturnedValue), QJSValue (*)(ReturnedValue)>);

// What the hold-back calls of the engine.
int main()
{
    JSTypesStackFrame *frame = nullptr;
    QQmlContextData *context = nullptr;
    if (!frame || !context)
        return 0;
    const QJSValue self = QJSValuePrivate::fromReturnedValue(frame->thisObject());
    return self.isUndefined() && context->asQQmlContext() ? 1 : 0;
}

#endif
