#pragma once
// A stand-in for the WebView2 Runtime's client library (stand_in_runtime.cpp):
// what it records beside itself, and what it does when asked for an
// environment, which each build of it chooses by the file it links.

#include <windows.h>

#include <string>

#include "shell/win32/webview2.h"

namespace slm::stand_in {

// The path of a file named `name` beside the library.
std::wstring beside_library(const wchar_t* name);

// Appends a line to "calls.txt" beside the library.
void record_line(const std::wstring& line);

// The runtime's answer to the program's request for an environment.
HRESULT create_environment(PCWSTR user_data_folder,
                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done);

}  // namespace slm::stand_in
