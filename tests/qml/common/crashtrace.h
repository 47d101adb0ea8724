#pragma once

// On a fatal signal (segmentation fault, bus error, abort, ...) the run prints the
// signal and the stack of the crashing thread to stderr before it dies, so that a crash
// seen once in a hundred runs names its place. Where gdb is installed it adds a full
// trace of every thread with file and line. Idempotent; does nothing under
// AddressSanitizer, whose own report says more.
void installCrashTrace();
