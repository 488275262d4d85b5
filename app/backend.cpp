/*
 * Builds the objects behind the page's commands and sends each call through the dispatcher,
 * turning an unknown name into a rejection.
 */
#include "app/backend.h"

#include "app/command_args.h"
#include "installer/payload.h"
#include "os/face_system.h"

namespace slm {

// Members initialise in declaration order: commands_ takes references into system_ and dialog_,
// and dispatcher_ into commands_ and jobs_.
Backend::Backend(std::unique_ptr<FolderDialog> dialog, ExitRequester& exit)
    : system_(make_face_system()),
      dialog_(std::move(dialog)),
      commands_(*system_, *dialog_, exit, payload(), product_version()),
      dispatcher_(commands_, jobs_) {}

void Backend::handle(const std::string& command, const nlohmann::json& args,
                     const Responder& respond) const {
  if (!dispatcher_.dispatch(command, args, respond))
    respond(CallAnswer::reject(command_not_found_text(command)));
}

}  // namespace slm
