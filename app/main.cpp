/*
 * Passes the command line to quorvelMain, whose result becomes the process's exit code.
 */
#include "startup.h"

int main(int argc, char *argv[])
{
    return quorvelMain(argc, argv);
}
