#pragma once

// Hashed, with its terminating zero, into every personalization answer; the controllers
// check the answer with the same text. tests/fixtures/simdevice.py reads it from here.
inline constexpr char PersonalizationHandshake[] = "7c3e91a05fd2b648";
