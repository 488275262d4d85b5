// WebView2.h includes "EventToken.h"; mingw-w64 ships the same header in lower
// case, which a case-sensitive file system does not find.
#pragma once
#include <eventtoken.h>
