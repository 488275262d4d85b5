/*
 * Supplies the page's commands with the system, dialog, exit requester and payload that this
 * object refers to but does not own, so all of them must outlive it.
 */
#include "installer/commands.h"

#include "installer/folder_picker.h"
#include "installer/install_procedure.h"
#include "installer/launch.h"

namespace slm {

// The qualifier is needed: inside the class the bare name finds this member, which takes no
// argument.
std::string Commands::default_dir() {
  return slm::default_dir(system_);
}

std::optional<Existing> Commands::existing_install() {
  return slm::existing_install(system_);
}

std::optional<std::string> Commands::pick_dir(const std::string& current) {
  return slm::pick_dir(system_, dialog_, current);
}

Result<void, std::string> Commands::install(const std::string& dir) {
  return run_install(system_, payload_, dir);
}

void Commands::launch_and_exit(const std::string& dir) {
  slm::launch_and_exit(system_, exit_, dir);
}

std::string Commands::app_version() {
  return std::string(product_version_);
}

void Commands::quit() {
  exit_.request_exit();
}

}  // namespace slm
