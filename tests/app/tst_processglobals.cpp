// The shared network access manager lives inside the application's lifetime.
#include "processglobals.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

#include <cstdio>

// Returns 1 from the enclosing function, so the first failed check ends the run when used in
// main(). The do-while makes the macro a single statement.
#define CHECK(cond)                                                                   \
    do {                                                                              \
        if (!(cond)) {                                                                \
            std::fprintf(stderr, "FAIL: %s (line %d)\n", #cond, __LINE__);           \
            return 1;                                                                 \
        }                                                                             \
    } while (false)

int main(int argc, char **argv)
{
    CHECK(sharedNetworkAccessManager() == nullptr);

    // QPointer turns null when its object is destroyed, so it can be checked after the application
    // is gone.
    QPointer<QNetworkAccessManager> nam;
    {
        QCoreApplication app(argc, argv);
        nam = sharedNetworkAccessManager();
        CHECK(nam);
        CHECK(sharedNetworkAccessManager() == nam);
    }
    // Gone with the application, not left to the exit handlers.
    CHECK(nam.isNull());
    CHECK(sharedNetworkAccessManager() == nullptr);

    {
        // A second application must get a manager too, so the end of the first may not block
        // creation for good.
        QCoreApplication again(argc, argv);
        CHECK(sharedNetworkAccessManager() != nullptr);
    }

    const QUrl cloud(defaultCloudServerUrl());
    CHECK(cloud.scheme() == QLatin1String("https"));
    // A port of -1 means the URL names none. The empty path rules out even a trailing slash.
    CHECK(!cloud.host().isEmpty() && cloud.port() == -1 && cloud.path().isEmpty());
    CHECK(updateFilePassphrase().size() == 32);
    std::printf("1 passed, 0 failed\n");
    return 0;
}
