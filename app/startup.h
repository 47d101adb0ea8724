#pragma once

// The program's start-up: single instance, services, log, QML types, main page.
// Returns the process exit code.
int quorvelMain(int argc, char *argv[]);
