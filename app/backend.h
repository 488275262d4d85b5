#pragma once
// Everything behind the page's commands, put together once for a
// program: the face's system interface, the command bodies over it with the
// embedded payload, the threads of blocking jobs and the dispatcher.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/job_threads.h"
#include "app/dispatcher.h"
#include "common/page_call.h"
#include "installer/commands.h"
#include "installer/exit_request.h"
#include "installer/folder_dialog.h"
#include "installer/system.h"

namespace slm {

class Backend {
 public:
  Backend(std::unique_ptr<FolderDialog> dialog, ExitRequester& exit);

  // Hands one page call to the dispatcher; a name outside the command table is
  // rejected with "Command {} not found".
  void handle(const std::string& command, const nlohmann::json& args,
              const Responder& respond) const;

 private:
  std::unique_ptr<System> system_;
  std::unique_ptr<FolderDialog> dialog_;
  Commands commands_;
  JobThreads jobs_;
  Dispatcher dispatcher_;
};

}  // namespace slm
