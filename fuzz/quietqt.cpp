// The start of a fuzz target whose code under test speaks through Qt's log: the
// application object it needs, and a log kept quiet so that the fuzzer's own output stays
// readable and the run fast.
#include <QCoreApplication>

namespace {
void quiet(QtMsgType, const QMessageLogContext &, const QString &) { }
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    static QCoreApplication app(*argc, *argv);
    return 0;
}
