#pragma once
// Read before nlohmann/json (the build includes it into every file that may
// use the library). The program checks each value's type before it reads one
// and parses without exceptions, so the library's throws are never reached:
// each ends the program as a failed assertion would, without first building
// the library's message, which it does inline at every throw of every
// instantiation. Messages and throws took some 20 KiB of the executable.
#include <cstdlib>

#define JSON_THROW_USER(exception) std::abort()
