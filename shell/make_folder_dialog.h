#pragma once
// The face's folder dialog for `pick_dir` (installer/folder_dialog.h), which
// the shell hands to the application. Each shell has its own: GTK's folder
// chooser (shell/gtk/gtk_folder_dialog.cpp), opened by the run loop on the window
// thread while the job's thread waits for it, and the common file dialog
// (shell/win32/folder_dialog.cpp), shown on the job's own thread in a COM
// apartment of its own.

#include <memory>

#include "installer/folder_dialog.h"

namespace slm::shell {

// The dialog of a program that runs the shell (run() in shell/shell.h).
std::unique_ptr<FolderDialog> make_folder_dialog();

// The dialog of a program that never runs the shell (slm-invoke), from the
// library slm_folder_dialog_without_shell, which brings no more of the shell:
// the same dialog where it needs no run loop (Win32), else none, every choice
// a cancel (GTK, whose chooser opens only from the run loop).
std::unique_ptr<FolderDialog> make_folder_dialog_without_shell();

}  // namespace slm::shell
