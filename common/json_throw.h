#pragma once
// Read before nlohmann/json (the build includes it into every file that may
// use the library). The program checks each value's type before it reads one
// and parses without exceptions, so the library's throws are not reached;
// should one be, it still throws, but without first building the library's
// message, which it does inline at every throw of every instantiation.
#include <stdexcept>

#define JSON_THROW_USER(exception) \
  throw std::runtime_error("JSON value of an unexpected type or shape")
