#pragma once

// A path given on the command line, as the program's exact text form.

#include <QString>

namespace platform {

// The argument's bytes made absolute (against the working folder) with "."
// and ".." taken out and no trailing "/" (except the root "/"). Bytes that
// are not UTF-8 are kept (see FileNames.h). Empty when a relative path meets
// a working folder that cannot be told (removed meanwhile); `error` then
// holds the errno value.
QString AbsolutePathArgument(const char *arg, int *error = nullptr);

} // namespace platform
